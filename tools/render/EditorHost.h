#pragma once
#include "VstHost.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

// Opens a plug-in's editor the way Linux hosts do: the host creates an X11
// window, asks the plug-in for its size (effEditGetRect), hands it the
// window's id (effEditOpen), maps the window and then drives the editor by
// calling effEditIdle regularly from the same thread until effEditClose.
//
// Pointer input is synthesised with the XTEST extension: the X server moves
// the real pointer and delivers presses, motion and releases exactly as for a
// physical mouse (crossing events, the implicit grab of a pressed button, the
// window under the pointer), which is what the plug-in's toolkit relies on.
class EditorHost
{
public:
    explicit EditorHost(VstHost& host);
    ~EditorHost();

    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Connects to the X server named by DISPLAY.
    bool connect(juce::String& error);

    // Creates the host window at the size the plug-in reports, opens the
    // editor in it and waits until the window is shown.
    bool open(juce::String& error);
    // Calls effEditClose and destroys the host window.
    void close();
    // Closes the plug-in (effClose) while its editor is still open, as a
    // host does that never sends effEditClose, then destroys the host
    // window. The plug-in is gone afterwards.
    void closePluginWithEditorOpen();
    bool isOpen() const { return window != 0; }

    // Calls effEditIdle about every 10 ms for the given time and handles the
    // host window's own X events.
    void idleFor(int milliseconds);

    // The size effEditGetRect reported at the last open.
    int getReportedWidth() const { return reportedWidth; }
    int getReportedHeight() const { return reportedHeight; }
    // The size of the plug-in's own window inside the host window (0 x 0
    // when the plug-in made none).
    bool getPluginWindowSize(int& width, int& height) const;

    // Saves the host window's content as a PNG file.
    bool savePng(const juce::File& file, juce::String& error);

    // Presses the first button at (x1, y1), moves in even steps to (x2, y2)
    // and releases it there, idling between the steps. Coordinates are in
    // the editor's pixels from its top-left corner.
    bool drag(int x1, int y1, int x2, int y2, int idleMilliseconds, juce::String& error);

    // Presses and releases one key through XTEST, as a keyboard does: name
    // is an X keysym name (Tab, Return, Escape, BackSpace, a), optionally
    // after "shift+". The key goes wherever the X server sends keys (the
    // window with the input focus).
    bool pressKey(const juce::String& name, juce::String& error);
    // Types text key by key (letters, digits, space and the printable
    // characters of the keyboard map), with shift where a character needs it.
    bool typeText(const juce::String& text, juce::String& error);
    // Presses and releases the keys (names as for pressKey) one after another
    // with no idling in between and sends them to the X server together: they
    // reach the plug-in at once, as a fast typist's keys do on a host that
    // lags for a moment.
    bool pressKeysTogether(const juce::StringArray& names, juce::String& error);

    // Makes a top-level window of the host's own beside the editor (the first
    // time), shows it, gives it the input focus and idles the editor until
    // the X server reports that it has the focus, or until
    // timeoutMilliseconds passed.
    bool focusOtherWindow(int timeoutMilliseconds, juce::String& error);
    // Whether that window has the input focus; when it has not, focusedInstead
    // names the window that has it.
    bool otherWindowHasFocus(juce::String& focusedInstead) const;

    // Resizes the host window and the plug-in's own window inside it, as a
    // host does whose user resizes the editor, and waits until the plug-in's
    // window has the new size.
    bool resize(int width, int height, juce::String& error);

    // The colour of one pixel of the editor window (editor pixels).
    bool readPixel(int x, int y, juce::Colour& colour, juce::String& error);

    // Idles the editor until holds() or until timeoutMilliseconds passed;
    // true when it held.
    bool idleUntil(const std::function<bool()>& holds, int timeoutMilliseconds);

private:
    void destroyWindow();
    // Reads the window's pixels (the area given, in editor pixels); null when
    // they cannot be read. The caller frees the image with XDestroyImage.
    struct _XImage* grab(int x, int y, int width, int height) const;
    // Presses and releases a key (with shift when shiftCode is not 0),
    // idling after each.
    void strikeKey(unsigned char code, unsigned char shiftCode);
    // The key codes of a key name as pressKey takes it, and of shift when
    // the name asks for it (0 otherwise).
    bool keyCodesFor(const juce::String& name, unsigned char& code, unsigned char& shiftCode, juce::String& error) const;
    bool keyCodesFor(unsigned long keysym, bool shift, unsigned char& code, unsigned char& shiftCode,
                     juce::String& error) const;
    // What a window is, for messages: the editor's window, the plug-in's
    // window in it, or another one by its name.
    juce::String describeWindow(unsigned long w) const;
    bool pointerIsOverEditor() const;
    void handleOwnEvents();

    VstHost& host;
    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
    // The host's other top-level window (focusOtherWindow); 0 until made.
    unsigned long otherWindow = 0;
    int reportedWidth = 0, reportedHeight = 0;
};
