/*
 * Joins typed path text to a starting folder as plain text, folding "." and ".." by name, and
 * tells whether anything (even a broken link) is at a file.
 */
#include "qv_presetmanager/QVPath.h"

juce::File QVPath::resolve(const juce::File& folder, const juce::String& path, const juce::File& home)
{
    auto from = folder.getFullPathName();
    auto rest = path;
    if (path.startsWithChar('/'))
        from = "/";
    else if (home.getFullPathName().isNotEmpty() && (path == "~" || path.startsWith("~/")))
    {
        from = home.getFullPathName();
        rest = path.substring(1);
    }
    // A relative or empty start gives no root, so the result is an empty file.
    if (!from.startsWithChar('/'))
        return {};

    juce::StringArray parts;
    // Start and rest are folded together, so "/a/b" with "../c" gives "/a/c".
    for (const auto* text : { &from, &rest })
        for (const auto& part : juce::StringArray::fromTokens(*text, "/", ""))
        {
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..")
            {
                // A ".." with nothing left to remove stays at the root.
                if (!parts.isEmpty())
                    parts.remove(parts.size() - 1);
                continue;
            }
            parts.add(part);
        }
    // Absolute and free of "." and "..": JUCE keeps such a path as it is.
    return juce::File("/" + parts.joinIntoString("/"));
}

bool QVPath::isEntry(const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}
