#include "PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::unique_ptr<PrivateFile> PrivateFile::create (const juce::File& folder, juce::String& error)
{
    const auto path = folder.getFullPathName();
    int descriptor = -1;

#ifdef O_TMPFILE
    descriptor = ::open (path.toRawUTF8(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif

    // A file system without unnamed files (EOPNOTSUPP, or EISDIR from an older kernel): a name
    // of mkstemp's, which makes the file 0600 and exclusively, for the moment before the unlink.
    // Where the folder itself is at fault, this fails for the same reason, which is then told.
    if (descriptor < 0)
    {
        auto pattern = (path + "/dravlin-render-XXXXXX").toStdString();
        descriptor = ::mkostemp (pattern.data(), O_CLOEXEC);

        if (descriptor >= 0)
            ::unlink (pattern.c_str());
    }

    if (descriptor < 0)
    {
        error = "cannot make a private file in " + path + " (" + juce::String (std::strerror (errno)) + ")";
        return {};
    }

    return std::unique_ptr<PrivateFile> (new PrivateFile (descriptor));
}

PrivateFile::PrivateFile (int fd) noexcept
    : descriptor (fd)
{
}

PrivateFile::~PrivateFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool PrivateFile::write (const void* data, size_t size) noexcept
{
    jassert (descriptor >= 0);
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (descriptor, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;

            return false;
        }

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

int PrivateFile::release() noexcept
{
    jassert (descriptor >= 0);
    ::lseek (descriptor, 0, SEEK_SET);
    return std::exchange (descriptor, -1);
}
