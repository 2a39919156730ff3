#include "qv_presetmanager/PMFocusKeeper.h"

PMFocusKeeper::~PMFocusKeeper()
{
    if (watched != nullptr)
        watched->removeMouseListener(this);
}

void PMFocusKeeper::watch(juce::Component& component)
{
    if (watched != nullptr)
        watched->removeMouseListener(this);
    watched = &component;
    component.addMouseListener(this, true);
}

void PMFocusKeeper::keep(juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr || !c.hasKeyboardFocus(false) || peer->getLastFocusedSubcomponent() == &c)
        return;
    // The window remembers the component that has focus when it loses
    // focus; losing it here also takes focus from c, so c takes it again.
    const juce::Component::SafePointer<juce::Component> safe(&c);
    peer->handleFocusLoss();
    if (safe != nullptr && safe->isShowing())
        safe->grabKeyboardFocus();
}

void PMFocusKeeper::mouseDown(const juce::MouseEvent& e)
{
    // JUCE has moved focus before the listeners hear of the click. Only a
    // click inside the part that has focus now counts: a click on something
    // that takes no focus (an image button) leaves focus where it was.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* clicked = e.originalComponent;
    if (focused != nullptr && clicked != nullptr && (focused == clicked || focused->isParentOf(clicked)))
        keep(*focused);
}
