#pragma once

// JUCE 7 has no juce::FontOptions, which the sources make their fonts from. A font made from
// these options is the font JUCE 7's constructor of the same arguments makes.
#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace juce
{
class FontOptions
{
public:
    template <typename... Args>
    explicit FontOptions (Args&&... args)
        : font (std::forward<Args> (args)...)
    {
    }

    operator Font() const { return font; }

private:
    Font font;
};
} // namespace juce
