#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    JUCE's GUI side for a fuzz target, set up once from LLVMFuzzerInitialize and kept to the end
    of the run (fonts, images and the editor need it, though no window opens).

    libFuzzer ends with exit(), so this lives in a static and goes down among the other statics, in
    the reverse order of their construction. JUCE creates some of its own statics lazily, the list
    of what it deletes at shutdown among them; one created after this object would be destroyed
    before it, and its shutdown would then use it freed. So the constructor makes them all first,
    by opening, painting and closing the plug-in's editor once.

    Threads: [message thread] everything; the thread that constructs it becomes that thread.
*/
class FuzzJuceRuntime
{
public:
    /** Sets JUCE up on first use; later calls return the same. */
    static FuzzJuceRuntime& get();

private:
    FuzzJuceRuntime();

    juce::ScopedJuceInitialiser_GUI juce;

    JUCE_DECLARE_NON_COPYABLE (FuzzJuceRuntime)
};
