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

PMFocusKeeper::Place PMFocusKeeper::Place::ofFocus(const juce::Component* area)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // No focus while the window has just lost it (a click's focus change in
    // progress): the part the window gives it back to.
    if (auto* peer = area != nullptr && focused == nullptr ? area->getPeer() : nullptr)
        if (auto* last = peer->getLastFocusedSubcomponent(); last->getWantsKeyboardFocus())
            focused = last;
    return at(focused, area);
}

PMFocusKeeper::Place PMFocusKeeper::Place::ofCurrentFocus(const juce::Component* area)
{
    return at(juce::Component::getCurrentlyFocusedComponent(), area);
}

PMFocusKeeper::Place PMFocusKeeper::Place::at(juce::Component* focused, const juce::Component* area)
{
    Place place;
    if (focused == nullptr || (area != nullptr && focused != area && !area->isParentOf(focused)))
        return place;
    place.component = focused;
    if (auto* text = dynamic_cast<juce::TextEditor*>(focused))
    {
        place.caret = text->getCaretPosition();
        place.selection = text->getHighlightedRegion();
    }
    return place;
}

bool PMFocusKeeper::Place::restore() const
{
    auto* c = component.getComponent();
    if (c == nullptr || !c->isShowing())
        return false;
    c->grabKeyboardFocus();
    keep(*c);
    if (auto* text = dynamic_cast<juce::TextEditor*>(component.getComponent()))
    {
        // From the selection's other end to the caret, so that the caret
        // ends where it was.
        if (selection.isEmpty())
            text->setCaretPosition(caret);
        else
        {
            text->setCaretPosition(caret == selection.getStart() ? selection.getEnd() : selection.getStart());
            text->setHighlightedRegion(selection);
        }
    }
    return true;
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
