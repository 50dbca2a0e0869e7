#pragma once

#include "CheckList.h"

#include <string>

/**
    Compares what the 32-bit VST2 module and the 64-bit VST3 module made of the same fixed input
    (EditorCheck::playFixedInput, saved in one folder as vst2-play-* and vst3-play-*): their output
    bit for bit, each against the input it was given, and the pictures of their editors pixel for
    pixel. Differences are counted and the first of them and their extent named.

    [one thread]
*/
class ModulesSameCheck
{
public:
    explicit ModulesSameCheck (CheckList& checks);

    /** Runs the comparison on the files in this folder. */
    void run (const std::wstring& folder);

    /** The names the players give their files in the folder. */
    static constexpr const char* kVst2Name = "vst2-play";
    static constexpr const char* kVst3Name = "vst3-play";

private:
    void compareOutputs (const std::wstring& folder);
    void comparePictures (const std::wstring& folder);

    CheckList& checks;
};
