/*
 * Shows the test editor as a real window on the test's own X display and works it through the
 * window's own event handling. The pointer is moved over the knob, and a drag is then fed to the
 * window's peer. The tooltip must fade in above the knob, and after release it must fade out and
 * stop its timer. The part that needs the display runs only in the child program; the parent
 * starts that child and checks its result.
 */
#include "EditorTestSupport.h"

#include "DesktopTestSupport.h"

using namespace desktoptest;
using namespace editortest;

namespace
{
void sendMouse (juce::ComponentPeer& peer, juce::Point<float> at, bool buttonDown)
{
    // The global modifier state is set to match each event: the left button is held while the
    // mouse is down, and no key or button otherwise.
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

    // Adding a window to the desktop completes only through the message loop, so the loop is run
    // until the window has a peer and is showing.
    ASSERT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return editor.isShowing() && editor.getPeer() != nullptr; }))
        << "the editor never showed";
    auto& peer = *editor.getPeer();
    auto& knob = editor.knob;
    ASSERT_TRUE (knob.isShowing());

    // Hover: the real pointer moves onto the knob.
    const auto centre = knob.getScreenBounds().getCentre().toFloat();
    // Moves the main mouse source, then waits for hover, which comes through the message loop.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (centre);
    EXPECT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return knob.isMouseOver(); })) << "the pointer never reached the knob";

    // Drag upwards through the window's own mouse handling.
    const auto inPeer = editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat();
    sendMouse (peer, inPeer, true);
    // Six steps of 5 points upwards, 30 in all, each followed by 20 ms of messages so that
    // repaints and timers run.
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
    // The bubble sits wholly above the knob.
    EXPECT_LT (tooltip->getBottom(), knob.getY());

    // Released: it fades out and its timer stops.
    sendMouse (peer, inPeer.translated (0.0f, -30.0f), false);
    EXPECT_TRUE (runMessagesFor (kStateDeadlineMs, [&] { return tooltip->getAlpha() == 0.0f && ! tooltip->isTimerRunning(); }))
        << "the tooltip never faded out";

    // Taken off the desktop before the editor goes out of scope.
    editor.removeFromDesktop();
}
} // namespace

// The parent starts the child on a fresh display, and the child runs the display part.
TEST (EditorOnDesktop, HoveredAndDraggedKnobShowsItsTooltip)
{
    if (isDisplayChild())
    {
        showEditorHoverAndDragTheKnob();
        return;
    }
    runInAChildOnItsOwnDisplay();
}
