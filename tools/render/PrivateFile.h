#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    A scratch file that only this process can reach and that leaves nothing behind, however the
    process ends (a signal, a crash): made without a name where the file system can (O_TMPFILE),
    otherwise made with mode 0600, exclusively (never an existing file or a link planted under its
    name), and unlinked at once. It lives as long as its descriptor.

    Threads: [one thread] everything.
*/
class PrivateFile
{
public:
    /** Makes one in folder, or returns nullptr and sets error to one sentence saying why not. */
    static std::unique_ptr<PrivateFile> create (const juce::File& folder, juce::String& error);

    /** Closes the descriptor unless it was released. */
    ~PrivateFile();

    /** Writes all of size bytes at the current position; false, with errno set, when that fails. */
    bool write (const void* data, size_t size) noexcept;

    /** Hands the descriptor over, positioned at the start, to a new owner, who closes it. */
    int release() noexcept;

private:
    explicit PrivateFile (int descriptor) noexcept;

    int descriptor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrivateFile)
};
