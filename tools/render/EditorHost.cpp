/*
 * Hosts a VST plug-in's editor in an X11 window and drives it like a user would. connect opens the
 * display, checks for XTEST and installs the plug-in's resize callback; every later call uses that
 * display, so connect must succeed first. open creates the host window at the size the plug-in
 * reports, hands its id over and idles until the window is viewable. While the window is open, key
 * and pointer input go through XTEST and pixels are read back with XGetImage. Every wait runs
 * through idleFor or idleUntil, so the editor keeps getting effEditIdle and the host window's own
 * events are drained.
 */
#include "EditorHost.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace
{
// The length of one idle pass, and of the pause after each synthetic key event.
constexpr int kIdleIntervalMs = 10;
// The time allowed for a window to become viewable or for a resize to take effect.
constexpr int kMapTimeoutMs = 5000;
// The number of motion events between a drag's press and its release.
constexpr int kDragSteps = 8;
// The largest side accepted, both from effEditGetRect and from the plug-in's own resize requests.
constexpr int kMaxEditorSide = 8192;
// The host's other window: its size and its distance from the screen's
// bottom-right corner, away from the editor, which the window manager places
// at the top.
constexpr int kOtherWidth = 240, kOtherHeight = 80, kOtherMargin = 40;

using Clock = std::chrono::steady_clock;

// The position of a colour channel within a pixel, from the visual's mask.
struct Channel
{
    // The bit index of the channel's lowest bit within a pixel.
    int shift = 0;
    // The mask shifted down to bit 0, which is the channel's largest value; 0 when the visual has
    // no such channel.
    unsigned long max = 0;

    // For example, mask 0xf800 gives shift 11 and max 0x1f; mask 0x00ff00 gives shift 8 and max
    // 0xff.
    explicit Channel(unsigned long mask)
    {
        // A zero mask would make the loop below run forever; returning leaves max at 0, so of()
        // yields 0.
        if (mask == 0)
            return;
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }

    // Scales the channel's value to 0..255: a 5-bit value of 16 with max 31 becomes 16 * 255 / 31
    // = 131.
    juce::uint8 of(unsigned long pixel) const
    {
        return max == 0 ? 0 : (juce::uint8) (((pixel >> shift) & max) * 255 / max);
    }
};
} // namespace

// Only a reference is kept, so the VstHost must outlive this object.
EditorHost::EditorHost(VstHost& h)
    : host(h)
{
}

// close runs first so the plug-in gets effEditClose while the display is still open. The callback
// is cleared because it captures this. Both windows need the display, so it is closed last.
EditorHost::~EditorHost()
{
    close();
    host.onSizeWindow = nullptr;
    if (display != nullptr && otherWindow != 0)
        XDestroyWindow(display, otherWindow);
    if (display != nullptr)
        XCloseDisplay(display);
}

bool EditorHost::connect(juce::String& error)
{
    // XOpenDisplay(nullptr) reads the same variable; checking it here only gives a clearer
    // message.
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0)
    {
        error = "the editor needs an X server, and DISPLAY is not set";
        return false;
    }
    // Called before the first connection is opened, as Xlib's thread support requires.
    XInitThreads();
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "cannot connect to the X server at DISPLAY=" + juce::String(name);
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XTEST no key or pointer input can be synthesised.
    if (! XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        error = "the X server at DISPLAY=" + juce::String(name) + " has no XTEST extension";
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    if ((host.getEffect().flags & effFlagsHasEditor) == 0)
    {
        error = "the plug-in has no editor";
        return false;
    }

    // Handles the plug-in's own size requests: false while no window exists or for a side outside
    // 1..kMaxEditorSide; otherwise the host window takes the size.
    host.onSizeWindow = [this](int width, int height) {
        if (window == 0 || width < 1 || height < 1 || width > kMaxEditorSide || height > kMaxEditorSide)
            return false;
        XResizeWindow(display, window, (unsigned int) width, (unsigned int) height);
        XFlush(display);
        return true;
    };
    return true;
}

bool EditorHost::open(juce::String& error)
{
    // Any earlier editor is closed first, so open can be called again on the same object.
    close();

    ERect* rect = nullptr;
    // The plug-in stores a pointer to its own ERect in rect; if it stays null, the plug-in gave no
    // size.
    host.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
    {
        error = "the plug-in reported no editor size (effEditGetRect)";
        return false;
    }
    // A rect with left 0, top 0, right 400 and bottom 300 gives 400 x 300.
    reportedWidth = rect->right - rect->left;
    reportedHeight = rect->bottom - rect->top;
    if (reportedWidth < 1 || reportedHeight < 1 || reportedWidth > kMaxEditorSide || reportedHeight > kMaxEditorSide)
    {
        error = "the plug-in reported an unusable editor size: " + juce::String(reportedWidth) + " x " + juce::String(reportedHeight);
        return false;
    }

    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    // The window listens only to structure and expose events, which handleOwnEvents discards.
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, (unsigned int) reportedWidth,
                           (unsigned int) reportedHeight, 0, CopyFromParent, InputOutput, nullptr /* the parent's visual */,
                           CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "tamro_render editor");
    // Ask the window manager to place the window where it was created, so
    // that it lies wholly on the screen.
    XSizeHints hints {};
    // Equal minimum and maximum sizes keep the window manager from resizing the window away from
    // the editor's size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = reportedWidth;
    hints.min_height = hints.max_height = reportedHeight;
    XSetWMNormalHints(display, window, &hints);
    // Waits until the server has created the window before its id is handed to the plug-in.
    XSync(display, False);

    // effEditOpen takes the window id as its pointer argument; a zero return counts as refusal,
    // and the window is destroyed again.
    if (host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 0)
    {
        error = "the plug-in did not open its editor (effEditOpen)";
        destroyWindow();
        return false;
    }
    XMapRaised(display, window);
    XFlush(display);

    // Idle until the window manager has shown the window.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kMapTimeoutMs);
    // Each pass idles the editor first, so it can draw while mapping is pending; after
    // kMapTimeoutMs the editor is closed again.
    for (;;)
    {
        host.dispatch(effEditIdle);
        XWindowAttributes a {};
        if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable)
            break;
        if (Clock::now() > deadline)
        {
            error = "the editor window was not shown within " + juce::String(kMapTimeoutMs) + " ms";
            close();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
    }
    // Drains the map and expose events that mapping produced.
    handleOwnEvents();
    return true;
}

// Does nothing when no window exists, so calling it twice or before open has no effect.
void EditorHost::close()
{
    if (window == 0)
        return;
    // The editor is closed while its parent window still exists; the window is destroyed only
    // afterwards.
    host.dispatch(effEditClose);
    destroyWindow();
    handleOwnEvents();
}

// effEditClose is never sent here; the host window is destroyed only after the plug-in has been
// closed.
void EditorHost::closePluginWithEditorOpen()
{
    host.close();
    destroyWindow();
    handleOwnEvents();
}

// The XSync waits until the server has destroyed the window; the zeroed id is what isOpen and the
// other methods test.
void EditorHost::destroyWindow()
{
    if (window == 0)
        return;
    XDestroyWindow(display, window);
    XSync(display, False);
    window = 0;
}

void EditorHost::handleOwnEvents()
{
    // The host window only listens to structure and expose events, which
    // need no answer; they are drained so that they do not pile up.
    while (XPending(display) > 0)
    {
        // Each event is read and dropped without being looked at.
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Always makes at least one pass, even for 0 or negative times. For 25 ms there are about three
// passes of 10 ms, then one final effEditIdle.
void EditorHost::idleFor(int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    do
    {
        if (window != 0)
            host.dispatch(effEditIdle);
        handleOwnEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
    } while (Clock::now() < end);
    if (window != 0)
        host.dispatch(effEditIdle);
    // Returns only once the server has processed every request from this connection.
    XSync(display, False);
}

// The host window's first child is taken as the plug-in's window; without children the result is
// false and 0 x 0.
bool EditorHost::getPluginWindowSize(int& width, int& height) const
{
    width = height = 0;
    if (window == 0)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    if (count > 0)
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes(display, children[0], &a))
        {
            width = a.width;
            height = a.height;
            found = true;
        }
    }
    // XQueryTree allocates the child list, so it is freed whether or not the size could be read.
    if (children != nullptr)
        XFree(children);
    return found;
}

// XGetImage on the host window with every X error ignored in between. The first XSync delivers
// earlier errors before the handler is swapped in. The second makes sure a failure of XGetImage
// arrives while the ignoring handler is still installed.
_XImage* EditorHost::grab(int x, int y, int width, int height) const
{
    // A window reaching beyond the screen cannot be read; the X error that
    // says so must not end the process through the default error handler.
    XSync(display, False);
    // The lambda captures nothing, so it converts to the plain function pointer Xlib expects.
    auto* previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(display, window, x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    return image;
}

bool EditorHost::savePng(const juce::File& file, juce::String& error)
{
    XWindowAttributes a {};
    if (window == 0 || ! XGetWindowAttributes(display, window, &a))
    {
        error = "no editor window to save";
        return false;
    }
    // Grabs the whole window at its current size, which may differ from the reported size after a
    // resize.
    XImage* image = grab(0, 0, a.width, a.height);
    if (image == nullptr)
    {
        error = "cannot read the editor window's pixels (is it wholly on the screen?)";
        return false;
    }

    // Converts each pixel to 8-bit RGB through the image's own masks, whatever its depth.
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    juce::Image picture(juce::Image::RGB, a.width, a.height, false);
    {
        // The bitmap data lives in its own block, so its pixels are released before the image is
        // encoded.
        juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const unsigned long p = XGetPixel(image, x, y);
                pixels.setPixelColour(x, y, juce::Colour(red.of(p), green.of(p), blue.of(p)));
            }
    }
    XDestroyImage(image);

    if (! file.getParentDirectory().createDirectory())
    {
        error = "cannot create the folder of " + file.getFullPathName();
        return false;
    }
    // The old file is deleted so that the stream, which writes after any existing content, starts
    // from an empty file.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream(picture, out))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

// The point is checked against the window's current size, then a 1 x 1 area is grabbed.
bool EditorHost::readPixel(int x, int y, juce::Colour& colour, juce::String& error)
{
    XWindowAttributes a {};
    if (window == 0 || ! XGetWindowAttributes(display, window, &a))
    {
        error = "no editor window to read";
        return false;
    }
    if (x < 0 || y < 0 || x >= a.width || y >= a.height)
    {
        error = "point outside the editor: " + juce::String(x) + "," + juce::String(y);
        return false;
    }
    XImage* image = grab(x, y, 1, 1);
    if (image == nullptr)
    {
        error = "cannot read the editor window's pixels (is it wholly on the screen?)";
        return false;
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    const unsigned long p = XGetPixel(image, 0, 0);
    colour = juce::Colour(red.of(p), green.of(p), blue.of(p));
    XDestroyImage(image);
    return true;
}

// holds is tested before any idling, so a condition that is already true returns at once. It is
// tested once more after every pass of about kIdleIntervalMs until the deadline has passed.
bool EditorHost::idleUntil(const std::function<bool()>& holds, int timeoutMilliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMilliseconds));
    for (;;)
    {
        if (holds())
            return true;
        if (Clock::now() > deadline)
            return false;
        idleFor(kIdleIntervalMs);
    }
}

// The host window's first child is taken as the plug-in's window, which is resized directly, as a
// host does that does not wait for the plug-in.
bool EditorHost::resize(int width, int height, juce::String& error)
{
    if (window == 0)
    {
        error = "no editor window to resize";
        return false;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window plugin = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && count > 0)
        plugin = children[0];
    if (children != nullptr)
        XFree(children);
    if (plugin == 0)
    {
        error = "the plug-in made no window of its own to resize";
        return false;
    }
    // The window manager keeps the window to its size hints.
    XSizeHints hints {};
    // The hints are changed before resizing; otherwise the window manager would hold the window to
    // the old fixed size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    XResizeWindow(display, window, (unsigned int) width, (unsigned int) height);
    XResizeWindow(display, plugin, (unsigned int) width, (unsigned int) height);
    XSync(display, False);
    // Succeeds only when both the plug-in's window and the host window report exactly the
    // requested size.
    const bool resized = idleUntil([&] {
        int w = 0, h = 0;
        XWindowAttributes outer {};
        return getPluginWindowSize(w, h) && w == width && h == height && XGetWindowAttributes(display, window, &outer)
            && outer.width == width && outer.height == height;
    }, kMapTimeoutMs);
    if (! resized)
        error = "the editor window did not take the size " + juce::String(width) + " x " + juce::String(height);
    return resized;
}

// Keycode 0 means the keyboard map has no key for that keysym.
bool EditorHost::keyCodesFor(unsigned long keysym, bool shift, unsigned char& code, unsigned char& shiftCode,
                             juce::String& error) const
{
    code = XKeysymToKeycode(display, (KeySym) keysym);
    shiftCode = shift ? XKeysymToKeycode(display, XK_Shift_L) : 0;
    if (code == 0 || (shift && shiftCode == 0))
    {
        error = "the keyboard map has no key for " + juce::String(XKeysymToString((KeySym) keysym));
        return false;
    }
    return true;
}

bool EditorHost::keyCodesFor(const juce::String& name, unsigned char& code, unsigned char& shiftCode,
                             juce::String& error) const
{
    // The prefix is matched case-insensitively; substring(6) drops its six characters, so
    // "shift+Tab" looks up Tab with shift.
    const bool shift = name.startsWithIgnoreCase("shift+");
    const auto keyName = shift ? name.substring(6) : name;
    const KeySym keysym = XStringToKeysym(keyName.toRawUTF8());
    if (keysym == NoSymbol)
    {
        error = "no such key: " + keyName;
        return false;
    }
    return keyCodesFor(keysym, shift, code, shiftCode, error);
}

// Shift goes down before the key and up after it. The idle after the press and after the release
// lets the editor see two separate events.
void EditorHost::strikeKey(unsigned char code, unsigned char shiftCode)
{
    if (shiftCode != 0)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    idleFor(kIdleIntervalMs);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shiftCode != 0)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    XFlush(display);
    idleFor(kIdleIntervalMs);
}

bool EditorHost::pressKey(const juce::String& name, juce::String& error)
{
    KeyCode code = 0, shiftCode = 0;
    if (! keyCodesFor(name, code, shiftCode, error))
        return false;
    strikeKey(code, shiftCode);
    return true;
}

bool EditorHost::pressKeysTogether(const juce::StringArray& names, juce::String& error)
{
    // Every key is looked up first: a lookup may ask the X server, which
    // would send the keys before it on their own.
    std::vector<std::pair<KeyCode, KeyCode>> keys;
    for (const auto& name : names)
    {
        KeyCode code = 0, shiftCode = 0;
        if (! keyCodesFor(name, code, shiftCode, error))
            return false;
        keys.emplace_back(code, shiftCode);
    }
    // Each key goes down and up at once, with no idling, so all of them reach the server in one
    // batch.
    for (const auto& [code, shiftCode] : keys)
    {
        if (shiftCode != 0)
            XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shiftCode != 0)
            XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    }
    // Sent in one go; once the server has answered, it has handled them all.
    XSync(display, False);
    idleFor(kIdleIntervalMs);
    return true;
}

bool EditorHost::typeText(const juce::String& text, juce::String& error)
{
    for (auto c : text)
    {
        // The keysyms of the printable Latin-1 characters are their codes.
        if (c < 0x20 || c > 0x7e)
        {
            error = "cannot type the character " + juce::String::charToString(c);
            return false;
        }
        // Only this range is allowed, so the character's code can be used directly as its keysym.
        const auto keysym = (KeySym) c;
        const KeyCode key = XKeysymToKeycode(display, keysym);
        // Shifted when the key's unshifted symbol is another one; a
        // character on neither level (one that needs another modifier)
        // cannot be typed here, rather than typing another one.
        const bool shift = key != 0 && XkbKeycodeToKeysym(display, key, 0, 0) != keysym;
        if (shift && XkbKeycodeToKeysym(display, key, 0, 1) != keysym)
        {
            error = "the keyboard map has no key for " + juce::String::charToString(c);
            return false;
        }
        KeyCode code = 0, shiftCode = 0;
        if (! keyCodesFor(keysym, shift, code, shiftCode, error))
            return false;
        strikeKey(code, shiftCode);
    }
    return true;
}

// XQueryPointer's child is 0 once the pointer is in no deeper child, which ends the walk.
bool EditorHost::pointerIsOverEditor() const
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // Walk down from the root to the deepest window under the pointer; the
    // editor is hit when the host window is on that path.
    Window current = DefaultRootWindow(display);
    while (current != 0)
    {
        if (current == window)
            return true;
        if (! XQueryPointer(display, current, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        current = child;
    }
    return false;
}

bool EditorHost::drag(int x1, int y1, int x2, int y2, int idleMilliseconds, juce::String& error)
{
    XWindowAttributes a {};
    if (window == 0 || ! XGetWindowAttributes(display, window, &a))
    {
        error = "no editor window to drag in";
        return false;
    }
    // Both end points must lie inside the window's current size.
    for (const int x : { x1, x2 })
        if (x < 0 || x >= a.width)
        {
            error = "drag point outside the editor: x " + juce::String(x);
            return false;
        }
    for (const int y : { y1, y2 })
        if (y < 0 || y >= a.height)
        {
            error = "drag point outside the editor: y " + juce::String(y);
            return false;
        }

    int originX = 0, originY = 0;
    Window child = 0;
    // XTEST motion uses root coordinates, so editor pixels are offset by the host window's
    // position on the root.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
    const int screen = DefaultScreen(display);
    // The requested idle time is spread over the pauses: 500 ms gives 500 / 10 = 50 ms each, never
    // less than kIdleIntervalMs.
    const int stepIdle = std::max(kIdleIntervalMs, idleMilliseconds / (kDragSteps + 2));

    auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(display, screen, originX + x, originY + y, CurrentTime);
        XFlush(display);
        idleFor(stepIdle);
    };

    moveTo(x1, y1);
    // Checked after moving and before pressing, so a window lying over the editor never receives
    // the press.
    if (! pointerIsOverEditor())
    {
        error = "another window covers the editor at " + juce::String(x1) + "," + juce::String(y1);
        return false;
    }
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    idleFor(stepIdle);
    for (int step = 1; step <= kDragSteps; ++step)
        moveTo(x1 + (x2 - x1) * step / kDragSteps, y1 + (y2 - y1) * step / kDragSteps);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    idleFor(stepIdle);
    return true;
}

bool EditorHost::focusOtherWindow(int timeoutMilliseconds, juce::String& error)
{
    const int screen = DefaultScreen(display);
    // The window is created once and reused by every later call; the destructor destroys it.
    if (otherWindow == 0)
    {
        // On a screen 1920 pixels wide this gives x = 1920 - 240 - 40 = 1640.
        const int x = DisplayWidth(display, screen) - kOtherWidth - kOtherMargin;
        const int y = DisplayHeight(display, screen) - kOtherHeight - kOtherMargin;
        XSetWindowAttributes attributes {};
        attributes.background_pixel = WhitePixel(display, screen);
        otherWindow = XCreateWindow(display, RootWindow(display, screen), x, y, kOtherWidth, kOtherHeight, 0,
                                    CopyFromParent, InputOutput, nullptr, CWBackPixel, &attributes);
        XStoreName(display, otherWindow, "tamro_render other window");
        // Where it was made, at its size; it takes the input focus.
        XSizeHints hints {};
        hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
        hints.x = x;
        hints.y = y;
        hints.min_width = hints.max_width = kOtherWidth;
        hints.min_height = hints.max_height = kOtherHeight;
        XSetWMNormalHints(display, otherWindow, &hints);
        XWMHints wmHints {};
        // InputHint set to True tells the window manager that the window takes keyboard focus.
        wmHints.flags = InputHint;
        wmHints.input = True;
        XSetWMHints(display, otherWindow, &wmHints);
    }
    XMapRaised(display, otherWindow);
    XFlush(display);
    const bool shown = idleUntil([this] {
        XWindowAttributes a {};
        return XGetWindowAttributes(display, otherWindow, &a) && a.map_state == IsViewable;
    }, kMapTimeoutMs);
    if (! shown)
    {
        error = "the other window was not shown within " + juce::String(kMapTimeoutMs) + " ms";
        return false;
    }

    // It must leave the editor whole: a covered editor cannot be read.
    if (window != 0)
    {
        // The window's rectangle in root coordinates, or an empty rectangle when it cannot be
        // queried.
        const auto onScreen = [this](Window w) {
            XWindowAttributes a {};
            int x = 0, y = 0;
            Window child = 0;
            if (! XGetWindowAttributes(display, w, &a)
                || ! XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child))
                return juce::Rectangle<int>();
            return juce::Rectangle<int>(x, y, a.width, a.height);
        };
        if (onScreen(otherWindow).intersects(onScreen(window)))
        {
            error = "the other window would cover the editor";
            return false;
        }
    }

    // The focus is set directly; the wait that follows keeps idling the editor, so it can react to
    // losing the focus.
    XSetInputFocus(display, otherWindow, RevertToParent, CurrentTime);
    XFlush(display);
    juce::String focusedInstead;
    if (idleUntil([&] { return otherWindowHasFocus(focusedInstead); }, timeoutMilliseconds))
    {
        // The editor hears that its window lost the focus.
        idleFor(kIdleIntervalMs);
        return true;
    }
    error = "the other window did not get the input focus within " + juce::String(timeoutMilliseconds)
          + " ms (it is on " + focusedInstead + ")";
    return false;
}

bool EditorHost::otherWindowHasFocus(juce::String& focusedInstead) const
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    // When the focus is elsewhere, focusedInstead is filled in for the caller's message.
    if (otherWindow != 0 && focus == otherWindow)
        return true;
    focusedInstead = describeWindow(focus);
    return false;
}

// Checks the special values first, then the host and root windows, then walks up from w.
juce::String EditorHost::describeWindow(unsigned long w) const
{
    if (w == None)
        return "no window";
    if (w == PointerRoot)
        return "the window under the pointer (PointerRoot)";
    const auto id = "0x" + juce::String::toHexString((juce::int64) w);
    if (w == window)
        return "the editor's host window " + id;
    if (w == DefaultRootWindow(display))
        return "the root window " + id;
    // The window or the first of its parents that has a name.
    juce::String name;
    bool insideEditor = false;
    // Walks the parents up to the root. The name comes from the first window that has one, and
    // insideEditor becomes true if the host window lies on the path.
    for (Window current = w; current != 0 && current != DefaultRootWindow(display);)
    {
        insideEditor = insideEditor || (window != 0 && current == window);
        char* text = nullptr;
        // XFetchName allocates the name; it is freed even after an earlier name was already kept.
        if (name.isEmpty() && XFetchName(display, current, &text) && text != nullptr)
            name = text;
        if (text != nullptr)
            XFree(text);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree(display, current, &root, &parent, &children, &count))
            break;
        if (children != nullptr)
            XFree(children);
        current = parent;
    }
    if (insideEditor)
        return "the plug-in's window " + id + " in the editor's host window";
    return "window " + id + (name.isNotEmpty() ? " (\"" + name + "\")" : juce::String());
}
