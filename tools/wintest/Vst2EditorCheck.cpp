/*
 * Supplies the VST2 side of EditorCheck: an effect made and switched on for each run, its editor
 * opened and closed on the host's window, and audio passed through it. Both public entries pair
 * startEffect() with stopEffect(), even when the start fails. The editorOpen flag ties the
 * overrides together, so that idle time and the close call go only to an editor that opened.
 */
#include "Vst2EditorCheck.h"

#include "HostWindow.h"
#include "Vst2Effect.h"

#include <algorithm>

Vst2EditorCheck::Vst2EditorCheck (CheckList& checksToUse, const std::wstring& folder, const std::string& name)
    : EditorCheck (checksToUse, folder, name)
{
    // The buffers get their full size once; process() copies into them without growing them, so a
    // block may hold at most kBlockSize samples.
    for (auto* channels : { input, output })
        for (int channel = 0; channel < 2; ++channel)
            channels[channel].resize ((size_t) kBlockSize);
}

// Defined here because the header only declares Vst2Effect, and deleting it through the unique_ptr
// needs the whole type.
Vst2EditorCheck::~Vst2EditorCheck() = default;

void Vst2EditorCheck::run (const std::wstring& modulePath)
{
    if (startEffect (modulePath))
        checkEditor();

    stopEffect();
}

void Vst2EditorCheck::playFixedInput (const std::wstring& modulePath, int top)
{
    if (startEffect (modulePath))
        EditorCheck::playFixedInput (top);

    stopEffect();
}

bool Vst2EditorCheck::startEffect (const std::wstring& modulePath)
{
    effect = std::make_unique<Vst2Effect> (modulePath, checks);

    if (effect->get() == nullptr
        || ! checks.expect ((effect->get()->flags & effFlagsHasEditor) != 0, "the effect has an editor"))
        return false;

    // Sample rate and block size are set while the effect is still off; effMainsChanged with 1
    // then switches it on.
    effect->dispatch (effOpen);
    effect->dispatch (effSetSampleRate, 0, 0, nullptr, (float) kSampleRateHz);
    effect->dispatch (effSetBlockSize, 0, kBlockSize);
    effect->dispatch (effMainsChanged, 0, 1);
    return true;
}

void Vst2EditorCheck::stopEffect()
{
    // The same conditions as in startEffect(), so that only an effect that was switched on is
    // switched off. The reset then closes it.
    if (effect != nullptr && effect->get() != nullptr && (effect->get()->flags & effFlagsHasEditor) != 0)
        effect->dispatch (effMainsChanged, 0, 0);

    effect.reset();
}

bool Vst2EditorCheck::openEditor()
{
    // A host sizes its window by the editor's rectangle before it opens the editor.
    const auto size = readEditorSize();

    if (! checks.expect (size.cx > 0 && size.cy > 0,
                         "the effect tells its editor's rectangle before the editor opens")
        || ! openWindow (size.cx, size.cy))
        return false;

    editorOpen = effect->dispatch (effEditOpen, 0, 0, window->getHandle()) != 0;

    if (! checks.expect (editorOpen, "the editor opens on the host's window"))
        return false;

    // The rectangle is read again, as an editor may give another size once it is open.
    const auto opened = readEditorSize();
    expectOpeningSize (opened.cx, opened.cy);
    return true;
}

void Vst2EditorCheck::closeEditor()
{
    if (editorOpen)
    {
        effect->dispatch (effEditClose);
        // Cleared before more audio plays, so that idle() no longer reaches the closed editor.
        editorOpen = false;
        playFor (0.1);
        const auto child = window->getChildSize();
        checks.expect (child.cx == 0 && child.cy == 0,
                       "the editor's window leaves the host's once the editor closes");
    }

    window.reset();
}

void Vst2EditorCheck::process (const float* left, const float* right, int numSamples)
{
    std::copy (left, left + numSamples, input[0].begin());
    std::copy (right, right + numSamples, input[1].begin());
    float* inputs[2] = { input[0].data(), input[1].data() };
    float* outputs[2] = { output[0].data(), output[1].data() };
    effect->get()->processReplacing (effect->get(), inputs, outputs, numSamples);
}

void Vst2EditorCheck::idle()
{
    if (editorOpen)
        effect->dispatch (effEditIdle);
}

SIZE Vst2EditorCheck::readEditorSize() const
{
    ERect* rect = nullptr;
    effect->dispatch (effEditGetRect, 0, 0, &rect);

    if (rect == nullptr)
        return { 0, 0 };

    return { rect->right - rect->left, rect->bottom - rect->top };
}
