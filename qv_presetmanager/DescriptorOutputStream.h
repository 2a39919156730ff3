#pragma once
#include <juce_core/juce_core.h>

// An unbuffered output stream on an open POSIX file descriptor, which it does
// not own. Every write hands its bytes to the kernel at once, retrying after
// interruptions and short writes; the first failure (a full disk, a file size
// limit, an I/O error) is kept and every later write fails too, so that a
// caller can tell a complete write from a partial one.
class DescriptorOutputStream : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream(int fileDescriptor);

    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return bytesWritten; }
    bool write(const void* data, size_t numBytes) override;

    bool hasFailed() const { return failed; }
    // The errno of the first failure, 0 while none happened.
    int getError() const { return error; }

private:
    int fd;
    juce::int64 bytesWritten = 0;
    bool failed = false;
    int error = 0;

    JUCE_DECLARE_NON_COPYABLE(DescriptorOutputStream)
};
