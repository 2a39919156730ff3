#include "qv_presetmanager/DescriptorOutputStream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

DescriptorOutputStream::DescriptorOutputStream(int fileDescriptor) : fd(fileDescriptor) {}

bool DescriptorOutputStream::write(const void* data, size_t numBytes)
{
    // Larger single writes are split by the kernel anyway.
    constexpr size_t maxChunk = size_t(1) << 30;
    auto* bytes = static_cast<const char*>(data);
    while (numBytes > 0 && !failed)
    {
        const ssize_t n = ::write(fd, bytes, std::min(numBytes, maxChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that takes nothing makes no progress: treated as a full disk.
            failed = true;
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        numBytes -= static_cast<size_t>(n);
        bytesWritten += n;
    }
    return !failed;
}
