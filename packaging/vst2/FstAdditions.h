#pragma once

// What JUCE's VST2 wrapper uses beyond fst's names: the host asking for a MIDI key's name, which
// fst knows only as fst_effGetMidiNoteName (opcode 66), with the layout hosts pass for it.
enum
{
    effGetMidiKeyName = 66,
    kVstMaxNameLen = 64
};

struct MidiKeyName
{
    int thisProgramIndex;
    int thisKeyNumber;
    char keyName[kVstMaxNameLen];
    int reserved;
    int flags;
};
