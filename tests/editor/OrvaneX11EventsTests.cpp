// JUCE's X connection is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "EditorTestSupport.h"

#include "DesktopTestSupport.h"

#include <X11/extensions/XTest.h>

#include <poll.h>

using namespace desktoptest;
using namespace editortest;

namespace
{
// The editor with its timer's ticks counted.
class TickCountingEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;
    void tick() override { ++ticks; }
    int ticks = 0;
};

// A timer of the editor's period that only counts.
class TickCounter : public juce::Timer
{
public:
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// The presses and releases that reach the editor or any of its parts.
class ClickRecorder : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

// JUCE's own X connection, as its message loop reads it: only when its
// socket is readable.
class JuceConnection
{
public:
    explicit JuceConnection (juce::ComponentPeer& p)
        : peer (p), display (juce::XWindowSystem::getInstance()->getDisplay()), window ((::Window) p.getNativeHandle())
    {
    }

    // Events that Xlib has read off the socket and JUCE has not handled yet.
    int queuedEvents() const
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return XEventsQueued (display, QueuedAlready);
    }

    bool socketReadable() const
    {
        pollfd p { XConnectionNumber (display), POLLIN, 0 };
        return poll (&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
    }

    // A call that waits for the server's reply, such as JUCE makes many (a
    // focus query): Xlib reads every event that arrived before the reply
    // into its queue and leaves the socket empty.
    void waitForAReply() const
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        ::Window focus = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focus, &revertTo);
    }

    // Nothing of JUCE's is under way on the connection: no picture waits
    // for the server, no area waits to be painted, every request JUCE made
    // is done and every event it caused is handled. Events still queued are
    // handed to JUCE's loop through the other connection (see nudge).
    bool isQuiet (::Display* other) const
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        if (windowSystem->getNumPaintsPendingForWindow (window) > 0)
            return false;
        peer.performAnyPendingRepaintsNow();
        if (windowSystem->getNumPaintsPendingForWindow (window) > 0)
            return false;

        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync (display, False);
        }
        if (queuedEvents() > 0)
        {
            nudge (other);
            return false;
        }
        return ! socketReadable();
    }

private:
    // A client message of no type from the other connection, which the
    // window ignores: its arrival has JUCE's loop read and handle what is
    // queued before it.
    void nudge (::Display* other) const
    {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.format = 32;
        XSendEvent (other, window, False, NoEventMask, &message);
        XFlush (other);
    }

    juce::ComponentPeer& peer;
    ::Display* display;
    ::Window window;
};

// The test's own connection to the display: the mouse, through XTEST (the
// server moves and clicks the real pointer, as a physical mouse does).
class Mouse
{
public:
    Mouse() : display (XOpenDisplay (nullptr)) {}
    ~Mouse()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Display* getDisplay() const noexcept { return display; }

    bool isUsable() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    // Returns once the server has moved the pointer.
    void moveTo (juce::Point<int> screen) const
    {
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XSync (display, False);
    }

    // Presses and releases the left button where the pointer rests; returns
    // once the server has sent both events to the window's client.
    void click() const
    {
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

private:
    ::Display* display;
};

// Ticks of the editor's period without the wake before the check.
constexpr int kTicksWithoutTheWake = 8;

// The part that needs a display: run in a child process whose JUCE has
// known the private display from its start.
void clickAStillMouseWhileAReplyIsAwaited()
{
    PeakProcessor processor;
    TickCountingEditor editor (processor, defaultArchive());
    ClickRecorder clicks;
    editor.addMouseListener (&clicks, true);
    editor.setTopLeftPosition (40, 40);
    // Without a window manager's frame, nothing but JUCE and the test acts
    // on the window, and nothing else arrives on JUCE's connection.
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);

    ASSERT_TRUE (runMessagesUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }))
        << "the editor never showed";
    JuceConnection connection (*editor.getPeer());
    Mouse mouse;
    ASSERT_TRUE (mouse.isUsable()) << "no second connection with XTEST to the display";

    // The pointer rests on a bare part of the editor (no widget that would
    // repaint when hovered), JUCE has seen it arrive, and all is quiet.
    const juce::Point<int> bareSpot { 500, 60 };
    ASSERT_EQ (editor.getComponentAt (bareSpot), &editor.getContent());
    mouse.moveTo (editor.localPointToGlobal (bareSpot));
    ASSERT_TRUE (runMessagesUntil ([&] { return editor.getContent().isMouseOver(); }))
        << "the pointer never reached the editor";
    ASSERT_TRUE (runMessagesUntil ([&] { return connection.isQuiet (mouse.getDisplay()); }))
        << "JUCE's connection never went quiet";

    // The click comes while JUCE's loop is not running; a call on JUCE's
    // connection that waits for a reply then reads both events into Xlib's queue.
    editor.stopTimer();
    mouse.click();
    connection.waitForAReply();
    ASSERT_GE (connection.queuedEvents(), 2) << "the press and the release are not in Xlib's queue";
    ASSERT_FALSE (connection.socketReadable());

    // Ticks without the wake: the loop never learns of the click.
    TickCounter withoutTheWake;
    withoutTheWake.startTimer (OrvaneEditor::timerPeriodMs);
    ASSERT_TRUE (runMessagesUntil ([&] { return withoutTheWake.ticks >= kTicksWithoutTheWake; }));
    withoutTheWake.stopTimer();
    EXPECT_EQ (clicks.downs, 0);
    EXPECT_EQ (clicks.ups, 0);
    EXPECT_GE (connection.queuedEvents(), 2) << "something else had JUCE read its connection";

    // The editor's timer wakes the loop: the click completes at one of its ticks.
    editor.ticks = 0;
    editor.startTimer (OrvaneEditor::timerPeriodMs);
    EXPECT_TRUE (runMessagesUntil ([&] { return clicks.ups > 0; })) << "the click never completed";
    EXPECT_EQ (clicks.downs, 1);
    EXPECT_EQ (clicks.ups, 1);
    EXPECT_GE (editor.ticks, 1);

    editor.removeMouseListener (&clicks);
    editor.removeFromDesktop();
}
} // namespace

TEST (X11QueuedEvents, AClickLeftInXlibsQueueWaitsWithoutTheWakeAndCompletesAtTheEditorsTick)
{
    if (isDisplayChild())
    {
        clickAStillMouseWhileAReplyIsAwaited();
        return;
    }
    runInAChildOnItsOwnDisplay();
}
