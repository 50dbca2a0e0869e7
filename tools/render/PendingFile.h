#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    An output file written under a hidden temporary name beside its target, which takes the
    target's name only on commit(): a failed or interrupted run leaves no partial file, and an
    earlier file of that name stays as it was until the new one is complete.

    Threads: [one thread] everything.
*/
class PendingFile
{
public:
    PendingFile() = default;

    /** Deletes the temporary unless it was committed. */
    ~PendingFile();

    /**
        Opens the temporary for the target, or returns one sentence saying why the target cannot
        be written (a folder, no such folder, no permission). Call once.
    */
    juce::String open (const juce::File& target);

    /** The temporary's stream; valid between open() and close(). */
    juce::OutputStream& getStream() noexcept;

    /** Flushes and closes the temporary, or returns one sentence saying why that failed. */
    juce::String close();

    /** Gives the closed temporary the target's name, or returns why that failed. */
    juce::String commit();

    const juce::File& getTarget() const noexcept { return target; }

private:
    juce::String cannotWrite (const juce::String& reason) const;

    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingFile)
};
