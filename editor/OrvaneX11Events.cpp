// JUCE's X connection is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/OrvaneX11Events.h"

void OrvaneX11Events::wakeForQueuedEvents(juce::ComponentPeer* peer)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || peer == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what is queued already: the socket is JUCE's to read.
    if (x->xEventsQueued(display, QueuedAlready) <= 0)
        return;
    // A client message of no type, which the window ignores; the server
    // sends it back on JUCE's connection, behind the waiting events.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) peer->getNativeHandle();
    wake.xclient.format = 32;
    x->xSendEvent(display, wake.xclient.window, False, NoEventMask, &wake);
    x->xFlush(display);
#else
    juce::ignoreUnused(peer);
#endif
}
