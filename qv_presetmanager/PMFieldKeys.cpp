#include "qv_presetmanager/PMFieldKeys.h"

PMFieldKeys::~PMFieldKeys()
{
    detach();
}

void PMFieldKeys::attach(juce::TextEditor& newField, std::function<void()> onReturn_, std::function<void()> onEscape_)
{
    detach();
    field = &newField;
    onReturn = std::move(onReturn_);
    onEscape = std::move(onEscape_);
    newField.addKeyListener(this);
}

void PMFieldKeys::detach()
{
    if (auto* f = field.getComponent())
        f->removeKeyListener(this);
    field = nullptr;
    onReturn = nullptr;
    onEscape = nullptr;
}

bool PMFieldKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    auto* f = field.getComponent();
    if (f == nullptr || origin != f || f->isReadOnly())
        return false;
    // The keys as the field itself tells them apart: Return without
    // modifiers (unless it starts a new line), Escape with any.
    const bool isReturn = key == juce::KeyPress::returnKey && !f->getReturnKeyStartsNewLine();
    const bool isEscape = key.isKeyCode(juce::KeyPress::escapeKey);
    // A copy: the action may detach this or free the field.
    std::function<void()> action;
    if (isReturn)
        action = onReturn;
    else if (isEscape)
        action = onEscape;
    if (action == nullptr)
        return false;
    action();
    return true;
}
