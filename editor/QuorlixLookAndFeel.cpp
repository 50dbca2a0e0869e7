/*
 * Paints text buttons in two steps: a flat face over a hard shadow, then a caption held in a layer
 * that stays with the button. The caption step takes its font from getTextButtonFont and its box
 * from captionBounds, then hands both the box and a key to Canvas, so the text is laid out again
 * only when something in the key changes. No per-button state lives in the look and feel itself,
 * so one instance serves many buttons.
 */
#include "editor/QuorlixLookAndFeel.h"

#include "raster/Canvas.h"
#include "views/FontFallback.h"

#include <array>

namespace
{
/** A button's caption, painted once and composited until it changes; kept with the button, in
    its properties, so that it goes when the button goes. */
struct CaptionLayer final : public juce::ReferenceCountedObject
{
    Canvas::Layer layer;
};

// An Identifier looks its string up in JUCE's pool when it is made, so it is made once and not at
// every paint.
const juce::Identifier kCaptionLayer ("quorlixCaptionLayer");
} // namespace

QuorlixLookAndFeel::QuorlixLookAndFeel()
{
    // JUCE resolves every font through the default look and feel, not through this instance.
    // An empty name leaves JUCE's own default face in place.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (
        FontFallback::typefaceNameFor ("Microsoft Sans Serif"));
}

// Undoes nothing: the default face set by the constructor stays in force after this object is
// gone.
QuorlixLookAndFeel::~QuorlixLookAndFeel() = default;

void QuorlixLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                               juce::Button& button,
                                               const juce::Colour&,
                                               bool,
                                               bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // Capped by the button's own size so that a button under 2 pixels gives an empty shadow, not a
    // negative width.
    const auto dx = juce::jmin (w, 2);
    const auto dy = juce::jmin (h, 2);
    const auto d = shouldDrawButtonAsDown ? 1 : 0;

    const juce::Rectangle<int> shadow (dx, dy, w - dx, h - dy);
    // At 100 x 30 the shadow is 98 x 28 at (2, 2). The face has the same size at (0, 0), or at (1,
    // 1) when pressed, which leaves 2 pixels or 1 of shadow showing at the right and bottom. The
    // shadow must therefore be filled first.
    const auto face = shadow.translated (d - 2, d - 2);

    Canvas canvas (g);
    canvas.fillOpaque (shadow, juce::Colour (kShadowColour));
    canvas.fillOpaque (face, juce::Colour (kFaceColour));
}

juce::Font QuorlixLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (juce::FontOptions (baseFontHeight));
}

juce::Rectangle<int> QuorlixLookAndFeel::captionBounds (int buttonWidth,
                                                        int buttonHeight,
                                                        float fontHeight,
                                                        bool connectedOnLeft,
                                                        bool connectedOnRight,
                                                        bool drawnAsDown) noexcept
{
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) buttonHeight * 0.3f));
    const auto cornerSize = juce::jmin (buttonWidth, buttonHeight) / 2;
    const auto scaledFontHeight = juce::roundToInt (fontHeight * 0.6f);
    // A connected side gets the smaller indent. For 100 x 30 and an 18 high font the corner size
    // is 15 and the cap 11: a free side takes 2 + 7 = 9, a connected one 2 + 3 = 5. With both
    // sides free the text is 82 wide and the box, not pressed, is (10, 5, 82, 18).
    const auto leftIndent = juce::jmin (scaledFontHeight, 2 + cornerSize / (connectedOnLeft ? 4 : 2));
    const auto rightIndent = juce::jmin (scaledFontHeight, 2 + cornerSize / (connectedOnRight ? 4 : 2));
    const auto textWidth = buttonWidth - leftIndent - rightIndent;

    if (textWidth <= 0)
        return {};

    const auto offset = drawnAsDown ? 3 : 1;
    return { leftIndent + offset, yIndent + offset, textWidth, buttonHeight - 2 * yIndent - 4 };
}

void QuorlixLookAndFeel::drawButtonText (juce::Graphics& g,
                                         juce::TextButton& button,
                                         bool,
                                         bool shouldDrawButtonAsDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    // The painting callback below sets a colour but no font; this is the only place the font is
    // set.
    g.setFont (font);
    const juce::Colour colour (button.isEnabled() ? kEnabledTextColour : kDisabledTextColour);

    const auto box = captionBounds (button.getWidth(),
                                    button.getHeight(),
                                    font.getHeight(),
                                    button.isConnectedOnLeft(),
                                    button.isConnectedOnRight(),
                                    shouldDrawButtonAsDown);

    // Leaves before the button's properties are touched, so a button too narrow for text gets no
    // layer.
    if (box.getWidth() <= 0)
        return;

    auto& properties = button.getProperties();
    // A missing property gives a null object, and the cast then gives null too, so the first paint
    // falls into the branch below.
    auto* caption = dynamic_cast<CaptionLayer*> (properties[kCaptionLayer].getObject());

    if (caption == nullptr)
    {
        caption = new CaptionLayer();
        // The property takes a counted reference and becomes the owner; the raw pointer stays good
        // as long as the property is not replaced or removed.
        properties.set (kCaptionLayer, caption);
    }

    const auto text = button.getButtonText();
    const auto textHash = (juce::uint64) text.hashCode64();
    // The 64-bit text hash is split into two halves to fit the 32-bit entries. Whatever else the
    // caption's pixels come to depend on must be added here, or an old caption could stay on
    // screen.
    const std::array<juce::uint32, 7> key{
        (juce::uint32) box.getX(),      (juce::uint32) box.getY(), (juce::uint32) box.getWidth(),
        (juce::uint32) box.getHeight(), colour.getARGB(),          (juce::uint32) textHash,
        (juce::uint32) (textHash >> 32)
    };

    Canvas (g).drawLayer (caption->layer,
                          button.getLocalBounds(), // the caption may reach beyond its box
                          key,
                          [&] (juce::Graphics& target)
                          {
                              target.setColour (colour);
                              target.drawFittedText (text, box, juce::Justification::centred, 2, 0.0f);
                          });
}
