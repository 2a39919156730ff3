#pragma once
#include <juce_core/juce_core.h>

// Files named by text that users type or that dialogs and lists hand over.
// JUCE's own path functions read a leading "~" as a home folder ("~name" as
// that user's), place what they cannot resolve in the process's working
// folder, and assert on more ".." than a path is deep: none of that may
// happen to a name a user typed. This works on the text alone.
class QVPath
{
public:
    // Where path leads from folder: an absolute path from the root; "~" or
    // a path starting with "~/" from home, when home has a path; any other
    // from folder (a "~" anywhere else is part of a name, so "~draft" is an
    // entry of folder). "." and ".." are taken by name, and ".." at the root
    // stays there. An empty file when the path starts from a folder that has
    // no absolute path.
    static juce::File resolve(const juce::File& folder, const juce::String& path, const juce::File& home = {});

    // Whether there is an entry at file: a file, a folder, anything else, or
    // a symbolic link (also one that points nowhere or into a loop).
    static bool isEntry(const juce::File& file);
};
