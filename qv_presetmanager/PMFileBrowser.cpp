#include "qv_presetmanager/PMFileBrowser.h"
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMMessage.h"
#include "qv_presetmanager/PMResources.h"
#include "qv_presetmanager/QVPath.h"

#include <utility>

// JUCE's file browser, whose parts this class lays out again after JUCE's
// own layout: the folder line in place of the hidden path box, and in the
// compact layout the name field beside it.
class PMFileBrowser::Browser : public juce::FileBrowserComponent
{
public:
    Browser(int browserFlags, const juce::File& start, const juce::FileFilter* filter)
        : juce::FileBrowserComponent(browserFlags, start, filter, nullptr)
    {
        // In the look of the name field.
        if (auto* name = findPart<juce::TextEditor>())
        {
            folderLine.setColour(juce::Label::backgroundColourId, name->findColour(juce::TextEditor::backgroundColourId));
            folderLine.setColour(juce::Label::outlineColourId, name->findColour(juce::TextEditor::outlineColourId));
        }
        folderLine.setInterceptsMouseClicks(false, false);
        folderLine.setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(folderLine);
    }

    juce::Component* getFileList() const { return dynamic_cast<juce::Component*>(getDisplayComponent()); }

    template <typename Part>
    Part* findPart() const
    {
        for (auto* child : getChildren())
            if (auto* part = dynamic_cast<Part*>(child))
                return part;
        return nullptr;
    }

    // The "file:" caption of the name field.
    juce::Label* getNameCaption() const
    {
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                if (label != &folderLine && label->getAttachedComponent() != nullptr)
                    return label;
        return nullptr;
    }

    void showFolder()
    {
        folderPath = getRoot().getFullPathName();
        if (folderPath.isEmpty())
            folderPath = juce::File::getSeparatorString();
        fitFolderLine();
    }

    // The folder's path on its line, shortened in its middle when it is too
    // long, so that the folder the user is in still shows at its end.
    void fitFolderLine()
    {
        const auto room = folderLine.getBorderSize().subtractedFrom(folderLine.getLocalBounds()).getWidth();
        // The last folder whole, after as much of the start as there is room for.
        const auto text = room > 0 ? PMMessage::fitInWidth(folderPath, folderLine.getFont(), (float) room, 1)
                                   : folderPath;
        folderLine.setText(text, juce::dontSendNotification);
    }

    void setCompact(bool shouldBeCompact)
    {
        if (compact == shouldBeCompact)
            return;
        compact = shouldBeCompact;
        resized();
    }

    void resized() override
    {
        juce::FileBrowserComponent::resized();
        auto* list = getFileList();
        auto* name = findPart<juce::TextEditor>();
        auto* up = findPart<juce::Button>();
        if (list == nullptr || name == nullptr || up == nullptr)
            return;

        // JUCE's margins and sizes; the name field's caption ("file:") sits
        // left of it, within the gap before it.
        constexpr int upWidth = 50, gap = 6, captionWidth = 20, compactCaptionWidth = 36;
        auto area = getLocalBounds().reduced(20, 5);
        auto top = area.removeFromTop(rowHeight);
        if (compact)
        {
            // Folder, go-up and name on one line, the list under them.
            const int folderWidth = juce::jmax(0, (top.getWidth() - upWidth - gap - compactCaptionWidth) / 2);
            folderLine.setBounds(top.removeFromLeft(folderWidth));
            top.removeFromLeft(gap);
            up->setBounds(top.removeFromLeft(upWidth));
            top.removeFromLeft(compactCaptionWidth);
            name->setBounds(top);
            list->setBounds(area.withTrimmedTop(gap));
            reasonArea = {};
            fitFolderLine();
            return;
        }
        folderLine.setBounds(top.removeFromLeft(juce::jmax(0, top.getWidth() - upWidth - gap)));
        top.removeFromLeft(gap);
        up->setBounds(top);
        auto bottom = area.removeFromBottom(rowHeight);
        name->setBounds(bottom.withTrimmedLeft(captionWidth));
        // The reason line right above the name field, under the list.
        reasonArea = area.removeFromBottom(reasonHeight).withTrimmedLeft(captionWidth);
        list->setBounds(area.withTrimmedTop(10));
        fitFolderLine();
    }

    juce::Label folderLine;
    // The whole path of the folder shown.
    juce::String folderPath;
    // Where the reason line goes (empty in the compact layout).
    juce::Rectangle<int> reasonArea;

private:
    bool compact = false;
};

PMFileBrowser::PMFileBrowser()
{
    titleLabel.setFont(PMResources::regularFont(18.0f));
    titleLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFEEEEEE));
    titleLabel.setJustificationType(juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(titleLabel);

    reasonLine.setFont(PMResources::regularFont(12.0f));
    reasonLine.setColour(juce::Label::textColourId, juce::Colour(0xFFE8A09A));
    reasonLine.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(reasonLine);

    cancelButton.setArt({ "Cancel", "temp14", "temp6", "temp14", 48.0f }, this);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(confirmButton);

    // The question before a file is replaced, in the delete confirmation's look.
    overwriteQuestion.titleLabel.setFont(PMResources::regularFont(22.0f));
    overwriteQuestion.messageLabel.setFont(PMResources::regularFont(16.0f));
    overwriteQuestion.titleLabel.setJustificationType(juce::Justification::centredLeft);
    overwriteQuestion.messageLabel.setJustificationType(juce::Justification::centred);
    overwriteQuestion.titleLabel.setText("Replace file?", juce::dontSendNotification);
    // The name is shortened to fit the line, never squeezed.
    overwriteQuestion.messageLabel.setMinimumHorizontalScale(1.0f);
    overwriteQuestion.delegate = this;

    // Keys reach the panel from its parts (Escape, Return), but the panel
    // itself takes no focus, and Tab stays among its parts.
    setWantsKeyboardFocus(false);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

PMFileBrowser::~PMFileBrowser()
{
    cancelPendingUpdate();
    releaseBrowser();
    retired.clear();
}

juce::File PMFileBrowser::withSuffix(const juce::File& file, const juce::String& suffix)
{
    if (file == juce::File() || suffix.isEmpty() || file.getFileName().endsWithIgnoreCase(suffix))
        return file;
    return QVPath::resolve(file.getParentDirectory(), file.getFileName() + suffix);
}

PMFileBrowser::Answer PMFileBrowser::answerFor(const juce::File& folder, const juce::String& typed, bool saving,
                                               const juce::String& suffix, const juce::File& home)
{
    Answer answer;
    const auto text = typed.trim();
    const auto choose = [&answer](const juce::File& file) {
        answer.kind = Answer::Kind::chooseFile;
        answer.file = file;
        return answer;
    };
    const auto moveTo = [&answer](const juce::File& target, const juce::String& nameLeft) {
        answer.kind = Answer::Kind::moveToFolder;
        answer.file = target;
        answer.nameLeft = nameLeft;
        return answer;
    };
    const auto refuse = [&answer](const char* reason) {
        answer.reason = reason;
        return answer;
    };

    if (text.isEmpty())
        return typed.isEmpty() ? answer : refuse(nameNotUsable);
    // Opening, a listed name with spaces at its ends is that file.
    if (!saving && text != typed && !typed.containsChar('/'))
        if (const auto asTyped = QVPath::resolve(folder, typed); QVPath::isEntry(asTyped) && !asTyped.isDirectory())
            return choose(asTyped);

    if (const int slash = text.lastIndexOfChar('/'); slash >= 0)
    {
        // From the folder shown, the root ("/...") or the home folder
        // ("~/..."); never from the host's working folder.
        const auto target = QVPath::resolve(folder, text.substring(0, slash + 1), home);
        if (target == juce::File() || !target.isDirectory())
            return refuse(folderNotFound);
        return moveTo(target, text.substring(slash + 1).trim());
    }
    // A name without a folder part is an entry of the folder shown, whatever
    // its first character.
    const auto named = QVPath::resolve(folder, text);
    if (named.isDirectory())
        return moveTo(named, {});
    if (!saving)
        return QVPath::isEntry(named) ? choose(named) : refuse(fileNotFound);
    if (text.startsWithChar('.'))
        return refuse(nameNotUsable);
    const auto file = withSuffix(named, suffix);
    if (file.isDirectory())
        return refuse(nameNotUsable);
    return choose(file);
}

juce::String PMFileBrowser::suffixOfFilter(const juce::String& filter)
{
    const auto pattern = filter.trim();
    const auto extension = pattern.fromFirstOccurrenceOf("*.", false, false);
    if (!pattern.startsWith("*.") || extension.isEmpty() || extension.containsAnyOf("*?;,| "))
        return {};
    return "." + extension;
}

void PMFileBrowser::open(const juce::String& title, const juce::String& filter, int flags_, Callback callback_,
                         const juce::File& start)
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
    browser = std::make_unique<Browser>(flags, start, fileFilter.get());
    browser->addListener(this);
    adaptBrowser();
    browser->showFolder();
    // Behind the title line and the question.
    addAndMakeVisible(*browser, 0);
    listSelection = juce::File();
    updateAnswer();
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
    removeChildComponent(browser.get());
    Parts parts;
    parts.filter = std::move(fileFilter);
    parts.browser = std::move(browser);
    if (browserCalling == 0)
        return;
    retired.push_back(std::move(parts));
    triggerAsyncUpdate();
}

void PMFileBrowser::handleAsyncUpdate()
{
    if (browserCalling > 0)
    {
        triggerAsyncUpdate();
        return;
    }
    retired.clear();
}

void PMFileBrowser::adaptBrowser()
{
    auto* list = getFileList();
    auto* name = getNameField();
    auto* up = getGoUpButton();
    auto* caption = browser->getNameCaption();

    // Nothing of the browser edits text in a label (an edited label is
    // modal) or opens a menu (a modal component).
    std::function<void(juce::Component&)> makeSafe = [&](juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*>(&c))
            label->setEditable(false, false, false);
        if (auto* text = dynamic_cast<juce::TextEditor*>(&c))
            text->setPopupMenuEnabled(false);
        for (auto* child : c.getChildren())
            makeSafe(*child);
    };
    makeSafe(*browser);

    // Every other part is JUCE's path box: hidden and disabled, so that
    // neither clicks nor keys reach it or anything in it. (It makes its label
    // anew, and may want focus again, whenever its parents change: being
    // hidden is what keeps it out of reach.)
    std::function<void(juce::Component&)> makeInert = [&](juce::Component& c) {
        c.setInterceptsMouseClicks(false, false);
        c.setWantsKeyboardFocus(false);
        for (auto* child : c.getChildren())
            makeInert(*child);
    };
    for (auto* child : browser->getChildren())
        if (child != list && child != name && child != up && child != caption && child != &browser->folderLine)
        {
            child->setVisible(false);
            child->setEnabled(false);
            makeInert(*child);
        }

    const std::pair<juce::Component*, int> tabOrder[] = { { list, 1 }, { name, 2 }, { up, 3 } };
    for (const auto& [part, order] : tabOrder)
        if (part != nullptr)
            part->setExplicitFocusOrder(order);

    if (name != nullptr)
    {
        // The field keeps Escape to itself: it cancels here as well.
        name->onEscapeKey = [this] {
            const juce::ScopedValueSetter<int> calling(browserCalling, browserCalling + 1);
            keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        };
        // Return does what Open or Save does (JUCE's browser would move to
        // the folder of any text with a "/", even one that does not exist).
        name->onReturnKey = [this] {
            const juce::ScopedValueSetter<int> calling(browserCalling, browserCalling + 1);
            confirm();
        };
        // Both as they are pressed, on the name as it is then.
        nameKeys.attach(*name, name->onReturnKey, name->onEscapeKey);
        // The field keeps what was typed when it loses focus (JUCE's browser
        // would put the name of the file selected in the list back, and the
        // window loses focus on every click under a click-to-focus window
        // manager).
        name->onFocusLost = nullptr;
    }
}

juce::FileBrowserComponent* PMFileBrowser::getBrowser() const
{
    return browser.get();
}

juce::String PMFileBrowser::getShownFolder() const
{
    return browser != nullptr ? browser->folderPath : juce::String();
}

juce::String PMFileBrowser::getFolderLineText() const
{
    return browser != nullptr ? browser->folderLine.getText() : juce::String();
}

juce::Component* PMFileBrowser::getFileList() const
{
    return browser != nullptr ? browser->getFileList() : nullptr;
}

juce::TextEditor* PMFileBrowser::getNameField() const
{
    return browser != nullptr ? browser->findPart<juce::TextEditor>() : nullptr;
}

juce::Button* PMFileBrowser::getGoUpButton() const
{
    return browser != nullptr ? browser->findPart<juce::Button>() : nullptr;
}

bool PMFileBrowser::isCompact() const
{
    return getHeight() < roomyHeight;
}

PMFileBrowser::Answer PMFileBrowser::getAnswer() const
{
    auto* name = getNameField();
    if (browser == nullptr || name == nullptr)
        return {};
    // A name saved without the suffix would not show when opening.
    return answerFor(browser->getRoot(), name->getText(), browser->isSaveMode(), suffixOfFilter(filterPattern),
                     juce::File::getSpecialLocation(juce::File::userHomeDirectory));
}

juce::File PMFileBrowser::getChosenFile() const
{
    const auto answer = getAnswer();
    return answer.kind == Answer::Kind::chooseFile ? answer.file : juce::File();
}

void PMFileBrowser::focusFirstPart()
{
    auto* part = (flags & juce::FileBrowserComponent::saveMode) != 0 ? static_cast<juce::Component*>(getNameField())
                                                                      : getFileList();
    if (part == nullptr || !part->isShowing())
        return;
    part->grabKeyboardFocus();
    PMFocusKeeper::keep(*part);
}

void PMFileBrowser::updateAnswer()
{
    const auto answer = getAnswer();
    confirmButton.setButtonEnabled(answer.kind != Answer::Kind::nothing);
    reasonLine.setText(answer.reason, juce::dontSendNotification);
}

void PMFileBrowser::selectionChanged()
{
    // The list or the name field changed. JUCE's browser puts the name of a
    // file selected in the list into the field only when the file exists:
    // a link that points nowhere is named here, so that it can be chosen.
    if (auto* list = browser != nullptr ? browser->getDisplayComponent() : nullptr)
    {
        const auto selected = list->getNumSelectedFiles() > 0 ? list->getSelectedFile(0) : juce::File();
        if (selected != listSelection)
        {
            listSelection = selected;
            if (auto* name = getNameField(); name != nullptr && selected.isSymbolicLink() && !selected.exists())
                name->setText(selected.getFileName(), false);
        }
    }
    updateAnswer();
}

void PMFileBrowser::browserRootChanged(const juce::File&)
{
    if (browser != nullptr)
        browser->showFolder();
    updateAnswer();
}

void PMFileBrowser::fileDoubleClicked(const juce::File&)
{
    // A double click on a file, or Return in the list or the name field.
    const juce::ScopedValueSetter<int> calling(browserCalling, browserCalling + 1);
    confirm();
}

void PMFileBrowser::confirm()
{
    if (!isOpen() || browser == nullptr || isAskingToReplace())
        return;
    const auto answer = getAnswer();
    if (answer.kind == Answer::Kind::nothing)
        return;
    if (answer.kind == Answer::Kind::moveToFolder)
    {
        // The name after the folder part stays in the field, the caret after it.
        browser->setRoot(answer.file);
        if (auto* name = getNameField())
        {
            name->setText(answer.nameLeft, false);
            name->moveCaretToEnd();
        }
        updateAnswer();
        return;
    }
    const auto& file = answer.file;
    // Any entry of that name is replaced, also a link that points nowhere.
    if ((flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0 && browser->isSaveMode()
        && QVPath::isEntry(file))
    {
        pendingFile = file;
        overwriteQuestion.setBounds(getLocalBounds());
        // A long name keeps its end (what tells it apart, and the suffix).
        auto& label = overwriteQuestion.messageLabel;
        label.setText(PMMessage::fitInWidth(file.getFileName(), label.getFont(),
                                            (float) label.getBorderSize().subtractedFrom(label.getLocalBounds()).getWidth()),
                      juce::dontSendNotification);
        overwriteQuestion.ask(*this);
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
    // While the question is up, it answers every key.
    if (isAskingToReplace())
        return overwriteQuestion.keyPressed(key);
    if (key == juce::KeyPress::escapeKey)
    {
        if (isOpen())
            finish(juce::File());
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        confirm();
        return true;
    }
    return false;
}

void PMFileBrowser::focusOfChildComponentChanged(FocusChangeType cause)
{
    // Called when focus comes into the panel or leaves it.
    auto* name = getNameField();
    const auto away = std::exchange(nameWhenAway, {});
    if (name == nullptr)
        return;
    if (name->hasKeyboardFocus(false))
    {
        // Given back by the window (a click selects all, as JUCE's field does).
        if (cause == focusChangedDirectly && away.getComponent() == name)
            away.restore();
        return;
    }
    // The window has lost focus while the field had it.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        nameWhenAway = PMFocusKeeper::Place::ofFocus(name);
}

void PMFileBrowser::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
}

void PMFileBrowser::paintOverChildren(juce::Graphics& g)
{
    for (auto* part : { getFileList(), static_cast<juce::Component*>(getGoUpButton()) })
        if (part != nullptr && part->hasKeyboardFocus(true))
            PMFocusRing::paint(g, getLocalArea(part, part->getLocalBounds()));
}

void PMFileBrowser::resized()
{
    // The title and the answers share the top line, so that the file list
    // keeps its rows also on a low panel.
    const int w = getWidth(), h = getHeight();
    const int confirmWidth = (flags & juce::FileBrowserComponent::saveMode) != 0 ? 56 : 48;
    const int confirmX = w - 8 - confirmWidth, cancelX = confirmX - 8 - 48;
    confirmButton.setBounds(confirmX, 6, confirmWidth, 24);
    cancelButton.setBounds(cancelX, 6, 48, 24);
    titleLabel.setBounds(8, 6, juce::jmax(0, cancelX - 8 - 8), 24);
    if (browser != nullptr)
    {
        browser->setCompact(isCompact());
        browser->setBounds(0, 32, w, juce::jmax(0, h - 32 - 4));
    }
    placeReason();
    overwriteQuestion.setBounds(getLocalBounds());
}

void PMFileBrowser::placeReason()
{
    if (browser != nullptr && !browser->reasonArea.isEmpty())
    {
        reasonLine.setJustificationType(juce::Justification::centredLeft);
        reasonLine.setBounds(browser->reasonArea + browser->getPosition());
        return;
    }
    // In the title line, at the right end of the title's room.
    reasonLine.setJustificationType(juce::Justification::centredRight);
    reasonLine.setBounds(titleLabel.getBounds());
}
