/*
 * Writes a file in two stages: open() checks the target and starts a temporary beside it, the
 * caller fills it through getStream(), close() reports a failed write, and commit() moves it over
 * the target. The calls must come in that order. A caller must stop when close() returns an error,
 * because commit() does not check for one.
 */
#include "PendingFile.h"

PendingFile::~PendingFile()
{
    // The stream goes first, so that the temporary's own destructor can delete a closed file.
    stream.reset();
}

juce::String PendingFile::cannotWrite (const juce::String& reason) const
{
    return "cannot write " + target.getFullPathName() + ": " + reason;
}

juce::String PendingFile::open (const juce::File& file)
{
    jassert (temporary == nullptr);
    target = file;

    if (target.isDirectory())
        return cannotWrite ("it is a folder");

    if (! target.getParentDirectory().isDirectory())
        return cannotWrite ("no folder " + target.getParentDirectory().getFullPathName());

    if (target.exists() && ! target.hasWriteAccess())
        return cannotWrite ("permission denied");

    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());

    if (! stream->openedOk())
        return cannotWrite (stream->getStatus().getErrorMessage());

    return {};
}

juce::OutputStream& PendingFile::getStream() noexcept
{
    jassert (stream != nullptr);
    return *stream;
}

juce::String PendingFile::close()
{
    jassert (stream != nullptr);
    // The status is copied after the flush, since buffered data may only meet a full disk then,
    // and before reset() destroys the stream that holds it.
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    return status.failed() ? cannotWrite (status.getErrorMessage()) : juce::String();
}

juce::String PendingFile::commit()
{
    jassert (temporary != nullptr && stream == nullptr);
    return temporary->overwriteTargetFileWithTemporary() ? juce::String() : cannotWrite ("the rename failed");
}
