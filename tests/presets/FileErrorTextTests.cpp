/*
 * Checks that FileErrorText::describe turns an error code into a sentence that depends on whether
 * the file was being read or its folder changed, and that withReason appends that sentence to a
 * message. A table covers groups of errno values that share one wording, plus the file manager's
 * own codes, whose wording is the same for both actions. Any other errno falls back to the
 * system's own text, and zero yields nothing.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "qv_presetmanager/FileErrorText.h"
#include "qv_presetmanager/QVFilemanager.h"

#include <cerrno>
#include <cstring>

// Why a file could not be read, written or deleted, in words, from the errno
// of the call that failed or the file manager's own reason.
TEST(FileErrorText, EachGroupOfErrorsHasItsOwnWordsForReadingAndForChangingAFolder)
{
    using Action = FileErrorText::Action;
    // Each row gives an error and the exact sentence expected for each action. Rows in one group,
    // such as EACCES, EPERM and EROFS, expect identical text, so a mapping that splits a group
    // fails here.
    const struct
    {
        int error;
        const char* whenReading;
        const char* whenChanging;
    } cases[] = {
        { EACCES, "There is no permission to read it.", "There is no permission to write to its folder." },
        { EPERM, "There is no permission to read it.", "There is no permission to write to its folder." },
        { EROFS, "There is no permission to read it.", "There is no permission to write to its folder." },
        { ENOSPC, "The file is too large to be a preset.", "The disk is full." },
        { EDQUOT, "The file is too large to be a preset.", "The disk is full." },
        { EFBIG, "The file is too large to be a preset.", "The disk is full." },
        { ENOENT, "The file is missing.", "Its folder is missing or was moved." },
        { ENOTDIR, "The file is missing.", "Its folder is missing or was moved." },
        { EISDIR, "It is a folder, not a file.", "There is a folder in its place." },
        { ENOTEMPTY, "It is a folder, not a file.", "There is a folder in its place." },
        { ENAMETOOLONG, "Its name is too long for the disk.", "Its name is too long for the disk." },
        { EIO, "The disk reported an error.", "The disk reported an error." },
        { ELOOP, "Its links lead in a loop, never to a file.", "Links on the way to its folder lead in a loop." },
        // The file manager's own reasons, which no errno names.
        { QVFilemanager::danglingLink, "It is a link that points nowhere.", "It is a link that points nowhere." },
        { QVFilemanager::emptyFile, "The file is empty.", "The file is empty." },
        { QVFilemanager::notAFile, "It is a pipe, a device or a socket, not a file.",
          "It is a pipe, a device or a socket, not a file." },
        { QVFilemanager::tooLarge, "It is larger than 64 KiB, too large for a preset.",
          "It is larger than 64 KiB, too large for a preset." },
    };
    for (const auto& c : cases)
    {
        // Labels any failing expectation in this pass with the system's text for the code, so the
        // report shows which row broke.
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(FileErrorText::describe(c.error, Action::read), c.whenReading);
        EXPECT_EQ(FileErrorText::describe(c.error, Action::change), c.whenChanging);
    }

    // Any other error in the system's words; none at all adds nothing.
    EXPECT_EQ(FileErrorText::describe(EMFILE, Action::change),
              "The system says: " + juce::String(std::strerror(EMFILE)) + ".");
    // Zero means no error, so describe returns an empty string and withReason returns the message
    // unchanged. With ENOSPC the sentence follows after one space, as in "Not saved. The disk is
    // full."
    EXPECT_EQ(FileErrorText::describe(0, Action::read), "");
    EXPECT_EQ(FileErrorText::withReason("Not saved.", 0, Action::change), "Not saved.");
    EXPECT_EQ(FileErrorText::withReason("Not saved.", ENOSPC, Action::change), "Not saved. The disk is full.");
}
