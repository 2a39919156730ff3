#pragma once

// A window for keyboard tests without a display: a top-level component with
// a window peer of its own that does nothing on screen. Components inside it
// can take keyboard focus, and keys reach them through the peer as they do
// from a real window (to the focused component, then its parents, and Tab
// moving focus when nobody takes it). The window can lose and regain focus
// as a real one does when a click-to-focus window manager gives the focus
// to the host's window and back.

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>

namespace presetui
{
class KeyboardWindow : public juce::Component
{
public:
    // Shows content (the editor's main component in the tests) in the window.
    explicit KeyboardWindow(juce::Component& content)
    {
        setBounds(content.getBounds().withZeroOrigin());
        addAndMakeVisible(content);
        setVisible(true);
        addToDesktop(0);
    }

    ~KeyboardWindow() override
    {
        removeFromDesktop();
        // The content belongs to the test: only taken out of the window.
        removeAllChildren();
    }

    juce::ComponentPeer& peer() const { return *getPeer(); }

    // A key pressed and released, as the window hands it on.
    bool press(const juce::KeyPress& key) { return peer().handleKeyPress(key); }
    // Typing: each printable character as a key press of its own.
    void type(const juce::String& text)
    {
        for (auto c : text)
            press(juce::KeyPress((int) c, juce::ModifierKeys(), c));
    }

    // The window manager gives the focus to another window (the host's), and
    // later back to this one.
    void loseFocus()
    {
        fakePeer().focused = false;
        peer().handleFocusLoss();
    }
    void regainFocus()
    {
        fakePeer().focused = true;
        peer().handleFocusGain();
    }

    // Whether the window has the focus. Once lost, it has it again only when
    // the window manager gives it back (regainFocus) or when the plug-in asks
    // for it, as X grants such a request: which takes the keyboard from the
    // window the user is typing in.
    bool hasFocus() const { return fakePeer().focused; }

    // The areas of the window asked to be repainted since the last call:
    // what a real window would draw again.
    juce::RectangleList<int> takeRepainted() { return std::exchange(fakePeer().repainted, {}); }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer(juce::Component& c, int flags) : juce::ComponentPeer(c, flags) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible(bool) override {}
        void setTitle(const juce::String&) override {}
        void setBounds(const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;
        void setMinimised(bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen(bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon(const juce::Image&) override {}
        bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop(bool) override { return false; }
        void toFront(bool) override {}
        void toBehind(juce::ComponentPeer*) override {}
        // As X does: asking for the focus gets it.
        bool isFocused() const override { return focused; }
        void grabFocus() override { focused = true; }
        void repaint(const juce::Rectangle<int>& area) override { repainted.add(area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha(float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
        void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}

        juce::Rectangle<int> bounds;
        bool focused = true;
        juce::RectangleList<int> repainted;
    };

    juce::ComponentPeer* createNewPeer(int styleFlags, void*) override { return new Peer(*this, styleFlags); }
    Peer& fakePeer() const { return static_cast<Peer&>(peer()); }
};
} // namespace presetui
