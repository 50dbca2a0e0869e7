#pragma once

#include "EditorCheck.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

class Vst2Effect;

/**
    Opens a VST2 module's editor as a Windows host does and checks what a user sees (EditorCheck):
    the editor's rectangle (effEditGetRect) before it opens, which sizes the host's window, the
    editor opened on that window (effEditOpen with its handle) and given idle time (effEditIdle),
    and its window gone from the host's once closed (effEditClose).

    [one thread: the host's message thread, which also plays the audio between messages]
*/
class Vst2EditorCheck : public EditorCheck
{
public:
    /** Checks that save their pictures in this folder, under names that begin with `pictureName`. */
    Vst2EditorCheck (CheckList& checks, const std::wstring& pictureFolder, const std::string& pictureName);
    ~Vst2EditorCheck() override;

    /** Runs every check on the module at this path. */
    void run (const std::wstring& modulePath);

    /** Plays the fixed input through the module at this path (EditorCheck::playFixedInput). */
    void playFixedInput (const std::wstring& modulePath, int top);

private:
    bool openEditor() override;
    void closeEditor() override;
    void process (const float* left, const float* right, int numSamples) override;
    const float* getOutput (int channel) const override { return output[channel].data(); }
    void idle() override;

    /** The editor's rectangle as the effect gives it; 0 x 0 when it gives none. */
    SIZE readEditorSize() const;

    /** Makes the effect and readies it to play, as a host has it before any audio flows; true when it has an
     * editor. */
    bool startEffect (const std::wstring& modulePath);
    void stopEffect();

    std::unique_ptr<Vst2Effect> effect;
    bool editorOpen = false;
    std::vector<float> input[2], output[2];
};
