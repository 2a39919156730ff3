#include "qv_presetmanager/PMFileBrowser.h"
#include "qv_presetmanager/PMResources.h"

PMFileBrowser::PMFileBrowser()
{
    titleLabel.setFont(PMResources::regularFont(18.0f));
    titleLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFEEEEEE));
    titleLabel.setJustificationType(juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(titleLabel);

    cancelButton.setArt({ "Cancel", "temp14", "temp6", "temp14", 48.0f }, this);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(confirmButton);

    // The question before a file is replaced, in the delete confirmation's look.
    overwriteQuestion.titleLabel.setFont(PMResources::regularFont(22.0f));
    overwriteQuestion.messageLabel.setFont(PMResources::regularFont(16.0f));
    overwriteQuestion.titleLabel.setJustificationType(juce::Justification::centredLeft);
    overwriteQuestion.messageLabel.setJustificationType(juce::Justification::centred);
    overwriteQuestion.titleLabel.setText("Replace file?", juce::dontSendNotification);
    overwriteQuestion.delegate = this;

    setWantsKeyboardFocus(true);
}

PMFileBrowser::~PMFileBrowser()
{
    releaseBrowser();
}

void PMFileBrowser::open(const juce::String& title, const juce::String& filter, int flags_, Callback callback_,
                         const juce::File& initialFileOrDirectory)
{
    close();
    flags = flags_;
    filterPattern = filter;
    callback = std::move(callback_);
    titleLabel.setText(title, juce::dontSendNotification);

    const bool saving = (flags & juce::FileBrowserComponent::saveMode) != 0;
    if (saving)
        confirmButton.setArt({ "Save", "temp31", "temp29", "temp16", 56.0f }, this);
    else
        confirmButton.setArt({ "Open", "open", "open_down", "open_off", 48.0f }, this);

    fileFilter = std::make_unique<juce::WildcardFileFilter>(filter, "*", title);
    // Without a starting place JUCE would show the host's working folder,
    // which is often "/" or the host's own install folder: start at home.
    const auto start = initialFileOrDirectory != juce::File()
                           ? initialFileOrDirectory
                           : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    browser = std::make_unique<juce::FileBrowserComponent>(flags, start, fileFilter.get(), nullptr);
    browser->addListener(this);
    adaptControls(*browser);
    addAndMakeVisible(*browser);
    updateConfirmButton();
    resized();
}

void PMFileBrowser::close()
{
    callback = nullptr;
    pendingFile = juce::File();
    removeChildComponent(&overwriteQuestion);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    releaseBrowser();
}

void PMFileBrowser::releaseBrowser()
{
    if (browser == nullptr)
        return;
    browser->removeListener(this);
    browser.reset();
}

void PMFileBrowser::adaptControls(juce::Component& c)
{
    if (auto* text = dynamic_cast<juce::TextEditor*>(&c))
    {
        text->setPopupMenuEnabled(false);
        // The field keeps Escape to itself: it cancels here as well.
        text->onEscapeKey = [this] {
            const juce::ScopedValueSetter<bool> inside(insideBrowserCallback, true);
            keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        };
    }
    if (auto* box = dynamic_cast<juce::ComboBox*>(&c))
    {
        box->setInterceptsMouseClicks(false, false);
        box->setWantsKeyboardFocus(false);
        // No arrow: it would promise a menu.
        box->setColour(juce::ComboBox::arrowColourId, box->findColour(juce::ComboBox::backgroundColourId));
    }
    for (auto* child : c.getChildren())
        adaptControls(*child);
}

void PMFileBrowser::updateConfirmButton()
{
    confirmButton.setButtonEnabled(browser != nullptr && browser->currentFileIsValid());
}

void PMFileBrowser::selectionChanged()
{
    updateConfirmButton();
}

void PMFileBrowser::browserRootChanged(const juce::File&)
{
    updateConfirmButton();
}

void PMFileBrowser::fileDoubleClicked(const juce::File&)
{
    // A double click on a file, or Return in the name field.
    const juce::ScopedValueSetter<bool> inside(insideBrowserCallback, true);
    confirm();
}

void PMFileBrowser::confirm()
{
    if (!isOpen() || browser == nullptr || !browser->currentFileIsValid())
        return;
    const auto file = browser->getSelectedFile(0);
    if ((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0 && browser->isSaveMode() && file.exists())
    {
        pendingFile = file;
        overwriteQuestion.messageLabel.setText(file.getFileName(), juce::dontSendNotification);
        overwriteQuestion.setBounds(getLocalBounds());
        addAndMakeVisible(overwriteQuestion);
        return;
    }
    finish(file);
}

void PMFileBrowser::finish(const juce::File& file)
{
    auto done = std::move(callback);
    callback = nullptr;
    pendingFile = juce::File();
    removeChildComponent(&overwriteQuestion);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    // Inside one of its own callbacks the browser stays until the next open
    // or close (or the panel's end); otherwise it goes now, with its thread.
    if (!insideBrowserCallback)
        releaseBrowser();
    if (done != nullptr)
        done(file);
}

void PMFileBrowser::buttonClick(PMSimpleButton* button)
{
    if (button == &confirmButton)
        confirm();
    else if (button == &cancelButton && isOpen())
        finish(juce::File());
}

void PMFileBrowser::modalViewResponse(int response, int, int)
{
    // The question has removed itself.
    const auto file = pendingFile;
    pendingFile = juce::File();
    if (response == 1 && file != juce::File() && isOpen())
        finish(file);
}

bool PMFileBrowser::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (isAskingToReplace())
            overwriteQuestion.buttonClick(&overwriteQuestion.cancelButton);
        else if (isOpen())
            finish(juce::File());
        return true;
    }
    if (key == juce::KeyPress::returnKey && !isAskingToReplace())
    {
        confirm();
        return true;
    }
    return false;
}

void PMFileBrowser::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void PMFileBrowser::resized()
{
    // The title and the answers share the top line, so that the file list
    // keeps some rows also in the small layout.
    const int w = getWidth(), h = getHeight();
    const int confirmWidth = (flags & juce::FileBrowserComponent::saveMode) != 0 ? 56 : 48;
    const int confirmX = w - 8 - confirmWidth, cancelX = confirmX - 8 - 48;
    confirmButton.setBounds(confirmX, 6, confirmWidth, 24);
    cancelButton.setBounds(cancelX, 6, 48, 24);
    titleLabel.setBounds(8, 6, juce::jmax(0, cancelX - 8 - 8), 24);
    if (browser != nullptr)
        browser->setBounds(0, 32, w, juce::jmax(0, h - 32 - 4));
    overwriteQuestion.setBounds(getLocalBounds());
}
