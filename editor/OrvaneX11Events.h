#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Wakes JUCE's reading of the X connection for events that sit in its queue
// unseen.
//
// JUCE reads the X connection only when its socket is readable. Any X call
// that waits for a reply (a focus query, a property read, a picture sync)
// reads whatever events have arrived by then into Xlib's queue, where they
// stay until more data arrives on the socket. A mouse button released or a
// key pressed right then waits for the next pointer motion or key: a click
// on a still mouse never completes, the last key typed does not arrive. The
// editor's timer calls this to have such events handled.
class OrvaneX11Events
{
public:
    // When events wait in the queue, sends the window of peer an empty
    // message, whose arrival makes JUCE read and handle everything queued
    // before it. Never reads the socket or blocks; does nothing without an
    // X connection or a peer.
    static void wakeForQueuedEvents(juce::ComponentPeer* peer);
};
