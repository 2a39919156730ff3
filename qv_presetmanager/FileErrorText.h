#pragma once
#include <juce_core/juce_core.h>

// Says in a musician's words why a preset file could not be read, written or
// deleted, from the errno of the system call that failed or the file
// manager's own reason (QVFilemanager::ReadFailure).
class FileErrorText
{
public:
    // What was being done to the file: reading it, or changing its folder
    // (writing, replacing or deleting the file).
    enum class Action
    {
        read,
        change
    };

    // One sentence for an errno or a file manager's reason; empty for 0 (no
    // reason known).
    static juce::String describe(int error, Action action);

    // The sentence followed by the reason for the error, when there is one.
    static juce::String withReason(const juce::String& sentence, int error, Action action);
};
