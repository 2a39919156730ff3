#include "EditorTestSupport.h"

#include "common/Deadlines.h"
#include "common/XvfbSession.h"

#include <cstdlib>

using namespace editortest;

namespace juce
{
// JUCE's own message dispatch (Linux): runs what is queued without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Set for the copy of this program that shows the editor on the private display.
const char* const childMarker = "TAMRO_EDITOR_DESKTOP_CHILD";

// Runs the message loop (X events, timers, repaints) for a while, or until done() holds.
bool runMessagesFor (int milliseconds, const std::function<bool()>& done = {})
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

void sendMouse (juce::ComponentPeer& peer, juce::Point<float> at, bool buttonDown)
{
    const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    juce::ModifierKeys::currentModifiers = mods;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}

// The part that needs a display: run in a child process whose JUCE has
// known the private display from its start.
void showEditorHoverAndDragTheKnob()
{
    PeakProcessor processor;
    TestEditor editor (processor, defaultArchive());
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    ASSERT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return editor.isShowing() && editor.getPeer() != nullptr; }))
        << "the editor never showed";
    auto& peer = *editor.getPeer();
    auto& knob = editor.knob;
    ASSERT_TRUE (knob.isShowing());

    // Hover: the real pointer moves onto the knob.
    const auto centre = knob.getScreenBounds().getCentre().toFloat();
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (centre);
    EXPECT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return knob.isMouseOver(); })) << "the pointer never reached the knob";

    // Drag upwards through the window's own mouse handling.
    const auto inPeer = editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat();
    sendMouse (peer, inPeer, true);
    for (int step = 1; step <= 6; ++step)
    {
        sendMouse (peer, inPeer.translated (0.0f, -5.0f * (float) step), true);
        runMessagesFor (20);
    }

    auto* tooltip = editor.getTooltip();
    ASSERT_NE (tooltip, nullptr);
    EXPECT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return tooltip->getAlpha() >= 1.0f; })) << "the tooltip never faded in";
    EXPECT_EQ (tooltip->getParentComponent(), &editor.getContent());
    EXPECT_TRUE (tooltip->isShowing());
    EXPECT_FALSE (tooltip->getText().isEmpty());
    EXPECT_GT (knob.getValue(), 0.0f);
    EXPECT_LT (tooltip->getBottom(), knob.getY());

    // Released: it fades out and its timer stops.
    sendMouse (peer, inPeer.translated (0.0f, -30.0f), false);
    EXPECT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return tooltip->getAlpha() == 0.0f && ! tooltip->isTimerRunning(); }))
        << "the tooltip never faded out";

    editor.removeFromDesktop();
}
} // namespace

TEST (EditorOnDesktop, HoveredAndDraggedKnobShowsItsTooltip)
{
    if (std::getenv (childMarker) != nullptr)
    {
        showEditorHoverAndDragTheKnob();
        return;
    }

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
