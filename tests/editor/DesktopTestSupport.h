#pragma once

// Tests with real windows: their part that needs a display runs in a copy of
// the test program started on an X server of the test's own (JUCE's X11
// state belongs to the process and takes DISPLAY at its start), and drives
// JUCE's message loop itself.
//
//   TEST (Suite, Name)
//   {
//       if (desktoptest::isDisplayChild())
//       {
//           showTheWindowsAndCheck();
//           return;
//       }
//       desktoptest::runInAChildOnItsOwnDisplay();
//   }

#include "common/Deadlines.h"
#include "common/XvfbSession.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace juce
{
// JUCE's own message dispatch (Linux): runs what is queued without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace desktoptest
{
// Set in the environment of the copy that runs the display part.
inline const char* const childMarker = "TAMRO_EDITOR_DESKTOP_CHILD";

inline bool isDisplayChild() { return std::getenv (childMarker) != nullptr; }

// Runs the message loop (X events, timers, repaints) for a while, or until done() holds.
inline bool runMessagesFor (int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (done && done())
            return true;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return done && done();
}

// Runs the message loop until done() holds; false when it does not within the deadline.
inline bool runMessagesUntil (const std::function<bool()>& done) { return runMessagesFor (kStateDeadlineMs, done); }

// Runs the current test again in a copy of this program, on an X server with
// openbox of its own, and checks that it passed without a JUCE assertion.
// Skips the test when no X server can be started.
inline void runInAChildOnItsOwnDisplay()
{
    XvfbSession display;
    if (! display.isRunning())
        GTEST_SKIP() << "no X display: " << display.getError();

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String filter = juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name();

    setenv (childMarker, "1", 1);
    juce::ChildProcess child;
    const bool started = child.start (juce::StringArray { self.getFullPathName(), filter });
    unsetenv (childMarker);
    ASSERT_TRUE (started);

    // Reads until the child closes its output, that is, until it ends.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (kStateDeadlineMs)) << "the child never ended";

    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << output;
}
} // namespace desktoptest
