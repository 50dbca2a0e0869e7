#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The product's look: text buttons with a flat dark face, a hard black shadow and a one-pixel
    press offset, fixed caption colours (white marks the disabled, i.e. selected, button) and a
    fixed caption font. Everything else comes from LookAndFeel_V4's dark scheme.

    Constructing it makes "Microsoft Sans Serif" the default sans-serif face of the whole module
    (on the application's default look and feel, through which JUCE resolves every font); where
    that face is not installed, a substitute that is (see FontFallback).

    Threads: [message thread] only, like all painting.
*/
class QuorlixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 kShadowColour = 0xff000000;
    static constexpr juce::uint32 kFaceColour = 0xff505050;
    static constexpr juce::uint32 kEnabledTextColour = 0xffa0a0a0;
    static constexpr juce::uint32 kDisabledTextColour = 0xffffffff;

    QuorlixLookAndFeel();
    ~QuorlixLookAndFeel() override;

    /** Shadow offset 2 pixels right and down, and the face, 1 pixel further while pressed. */
    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    /** A plain default sans-serif font of baseFontHeight, whatever the button's height. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** The caption in a fixed colour, inside captionBounds(). */
    void drawButtonText (juce::Graphics& g,
                         juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /**
        The box the caption is fitted into, for a button of the given size and a font of the
        given height; empty when the button is too narrow for its indents.
    */
    static juce::Rectangle<int> captionBounds (int buttonWidth,
                                               int buttonHeight,
                                               float fontHeight,
                                               bool connectedOnLeft,
                                               bool connectedOnRight,
                                               bool drawnAsDown) noexcept;

    /** Height of the text-button font. */
    float baseFontHeight = 18.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorlixLookAndFeel)
};
