#include "qv_presetmanager/PMSaveAs.h"
#include "qv_presetmanager/PMResources.h"

PMSaveAs::PMSaveAs() : messageFont(PMResources::regularFont(12.0f))
{
    caption = PMResources::getImage("temp9");

    const std::pair<PMSimpleButton*, PMButtonArt> buttons[] = {
        { &cancelButton, { "Cancel", "temp14", "temp6", "temp14", 48.0f } },
        { &saveButton, { "Save", "temp31", "temp29", "temp16", 56.0f } },
        { &overwriteButton, { "Overwrite", "temp33", "temp30", "temp33", 56.0f } },
    };
    for (const auto& [button, art] : buttons)
    {
        button->setArt(art, this);
        addChildComponent(button);
    }
    cancelButton.setVisible(true);
    saveButton.setVisible(true);
    saveButton.setButtonEnabled(false);

    addAndMakeVisible(textInput);
    textInput.addListener(this);
    // Its right-click menu would be a modal component.
    textInput.setPopupMenuEnabled(false);
    // The field is the one part that takes the keyboard: Tab stays in it
    // (without this, it took focus to a part of the editor behind the
    // dialog, and typing and Escape no longer reached the dialog).
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    fieldKeys.attach(
        textInput, [this] { textEditorReturnKeyPressed(textInput); }, [this] { textEditorEscapeKeyPressed(textInput); });
}

PMSaveAs::~PMSaveAs()
{
    textInput.removeListener(this);
}

void PMSaveAs::open(int category_, const juce::String& title, std::unique_ptr<juce::MemoryBlock> state_)
{
    category = category_;
    state = std::move(state_);
    // Without a change message: JUCE would answer it later by putting this
    // text back, over what the user typed in the meantime. The buttons
    // follow the text here instead.
    textInput.setText(title, false);
    setMessage({});
    validateTextAndSetStates();
}

void PMSaveAs::setMessage(const juce::String& text)
{
    if (message == text)
        return;
    message = text;
    repaint();
}

void PMSaveAs::validateTextAndSetStates()
{
    const auto text = textInput.getText();
    const bool longEnough = text.length() >= 2;
    const bool acceptable = longEnough && delegate != nullptr && delegate->isTitleAcceptable(text);
    const bool exists = acceptable && delegate->doesTitleExist(category, text);

    saveButton.setVisible(!exists);
    saveButton.setButtonEnabled(acceptable && !exists);
    overwriteButton.setVisible(exists);
    setMessage(longEnough && !acceptable ? "Name not usable" : juce::String());
}

void PMSaveAs::save()
{
    if (delegate == nullptr || state == nullptr)
        return;
    // The delegate closes the dialog when the preset was written; the state
    // stays here for another try when it was not.
    if (delegate->saveAsSaveFile(category, textInput.getText(), state.get()))
        state.reset();
    else
        setMessage("Could not save");
}

void PMSaveAs::buttonClick(PMSimpleButton* button)
{
    if (button == &saveButton || button == &overwriteButton)
    {
        save();
    }
    else if (button == &cancelButton)
    {
        state.reset();
        if (delegate != nullptr)
            delegate->saveAsCanceled();
    }
}

void PMSaveAs::textEditorTextChanged(juce::TextEditor&)
{
    validateTextAndSetStates();
}

void PMSaveAs::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return saves a new title; it never overwrites. The buttons may not
    // have followed the last keys yet: they follow the text first.
    validateTextAndSetStates();
    if (saveButton.isVisible() && saveButton.isButtonEnabled())
        buttonClick(&saveButton);
}

void PMSaveAs::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    buttonClick(&cancelButton);
}

void PMSaveAs::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float x0 = w / 2.0f - 100.0f, y0 = h / 2.0f - 9.6f;
    g.fillAll(juce::Colour(0xAA000000));
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(w / 2.0f - 107.0f, h / 2.0f - 28.0f, 214.0f, 78.0f, 4.0f);
    g.setColour(juce::Colour(0xFFEEEEEE));
    g.fillRoundedRectangle(x0, y0, 200.0f, 24.0f, 4.0f);
    if (caption.isValid())
        g.drawImage(caption, { x0, y0 - 11.0f, 53.0f, 7.0f });
    if (message.isNotEmpty())
    {
        g.setColour(juce::Colour(0xFFE8A09A));
        g.setFont(messageFont);
        g.drawText(message, juce::Rectangle<float>(x0, y0 + 24.0f + 5.0f, 200.0f - 56.0f - 48.0f - 12.0f, 24.0f),
                   juce::Justification::centredLeft, true);
    }
}

void PMSaveAs::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float x0 = w / 2.0f - 100.0f, y0 = h / 2.0f - 9.6f;
    textInput.setBounds(juce::roundToInt(x0), juce::roundToInt(y0), 200, 24);
    const int buttonY = (int) (y0 + 24.0f + 5.0f);
    saveButton.setBounds((int) (x0 + 200.0f - 56.0f), buttonY, 56, 24);
    overwriteButton.setBounds((int) (x0 + 200.0f - 56.0f), buttonY, 56, 24);
    cancelButton.setBounds((int) (x0 + 200.0f - 48.0f - 56.0f - 8.0f), buttonY, 48, 24);
}
