/*
 * Resolves a face name in order of preference: the name itself, then a substitute, then an empty
 * string, which font() turns into options that name no face. The choice is made in the
 * two-argument typefaceNameFor(); font() reaches it through the one-argument form, which supplies
 * the list of faces on this machine.
 */
#include "views/FontFallback.h"

namespace
{
// Faces with the same metrics as the Windows faces, so text keeps its width and fits its box.
const juce::StringArray& substitutesFor (const juce::String& preferredName)
{
    static const juce::StringArray arialLike{ "Liberation Sans", "Arimo" };
    static const juce::StringArray none;

    if (preferredName.equalsIgnoreCase ("Arial") || preferredName.equalsIgnoreCase ("Microsoft Sans Serif"))
        return arialLike;

    return none;
}

const juce::StringArray& installedTypefaceNames()
{
    // Filled once per process, so a face installed while the program runs is not noticed.
    static const auto names = juce::Font::findAllTypefaceNames();
    return names;
}
} // namespace

juce::String FontFallback::typefaceNameFor (const juce::String& preferredName,
                                            const juce::StringArray& installed)
{
    if (installed.contains (preferredName, true))
        return preferredName;

    // List order decides: with both installed, "Arial" gives "Liberation Sans".
    for (const auto& substitute : substitutesFor (preferredName))
        if (installed.contains (substitute, true))
            return substitute;

    return {};
}

juce::String FontFallback::typefaceNameFor (const juce::String& preferredName)
{
    return typefaceNameFor (preferredName, installedTypefaceNames());
}

juce::Font FontFallback::font (const juce::String& preferredName, float height, int styleFlags)
{
    const auto name = typefaceNameFor (preferredName);

    if (name.isEmpty())
        return juce::Font (juce::FontOptions (height, styleFlags));

    return juce::Font (juce::FontOptions (name, height, styleFlags));
}
