/*
 * Turns an errno, or one of the file manager's own reasons, into one sentence a user can act on.
 * The sentence depends on whether the file was being read or its folder changed. describe searches
 * a fixed table row by row, and any code the table lacks falls back to the system's own message.
 * withReason appends that sentence to a caller's sentence.
 */
#include "qv_presetmanager/FileErrorText.h"
#include "qv_presetmanager/QVFilemanager.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace
{
// errors lists the codes that share one row; whenReading is returned for Action::read and
// whenChanging for Action::change.
struct Reason
{
    std::initializer_list<int> errors;
    const char* whenReading;
    const char* whenChanging;
};

// Ties the "64 KiB" wording below to the limit, so a changed limit stops the build until the
// sentences match it.
static_assert(QVFilemanager::maxFileSize == 64 * 1024, "the words below name the file manager's limit");

// One row per group of errors that a user can do the same thing about; the
// file manager's own reasons, which no errno names, have a row each.
const Reason reasons[] = {
    { { EACCES, EPERM, EROFS }, "There is no permission to read it.", "There is no permission to write to its folder." },
    { { ENOSPC, EDQUOT, EFBIG }, "The file is too large to be a preset.", "The disk is full." },
    { { ENOENT, ENOTDIR }, "The file is missing.", "Its folder is missing or was moved." },
    { { EISDIR, ENOTEMPTY }, "It is a folder, not a file.", "There is a folder in its place." },
    { { ENAMETOOLONG }, "Its name is too long for the disk.", "Its name is too long for the disk." },
    { { EIO }, "The disk reported an error.", "The disk reported an error." },
    { { ELOOP }, "Its links lead in a loop, never to a file.", "Links on the way to its folder lead in a loop." },
    { { QVFilemanager::danglingLink }, "It is a link that points nowhere.", "It is a link that points nowhere." },
    { { QVFilemanager::emptyFile }, "The file is empty.", "The file is empty." },
    { { QVFilemanager::notAFile }, "It is a pipe, a device or a socket, not a file.",
      "It is a pipe, a device or a socket, not a file." },
    { { QVFilemanager::tooLarge }, "It is larger than 64 KiB, too large for a preset.",
      "It is larger than 64 KiB, too large for a preset." },
};
} // namespace

juce::String FileErrorText::describe(int error, Action action)
{
    // 0 means no reason is known, and withReason then returns the caller's sentence alone.
    if (error == 0)
        return {};
    // The first row holding the code wins; for example, EROFS with Action::change gives "There is
    // no permission to write to its folder."
    for (const auto& reason : reasons)
        for (const int e : reason.errors)
            if (e == error)
                return action == Action::read ? reason.whenReading : reason.whenChanging;
    // Anything else in the system's own words.
    return "The system says: " + juce::String(std::strerror(error)) + ".";
}

juce::String FileErrorText::withReason(const juce::String& sentence, int error, Action action)
{
    const auto reason = describe(error, action);
    // For example, "Could not save." with ENOENT and Action::change gives "Could not save. Its
    // folder is missing or was moved."
    return reason.isEmpty() ? sentence : sentence + " " + reason;
}
