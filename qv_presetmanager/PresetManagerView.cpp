#include "qv_presetmanager/PresetManagerView.h"
#include "qv_presetmanager/FileErrorText.h"
#include "qv_presetmanager/PMResources.h"

namespace
{
constexpr int categoryListId = 0;
constexpr int presetListId = 1;

// The list columns' geometry (before truncation), from the view's width.
struct Columns
{
    double categoryWidth, presetX, presetWidth;

    explicit Columns(float w)
        : categoryWidth((float) ((w - 32.0) * 0.4) - 2.0f + 10.0f),
          presetX((float) ((w - 32.0) * 0.4) + 39.0f - 3.0f),
          presetWidth((float) ((w - 32.0) * 0.6) - 26.0f)
    {
    }
};
} // namespace

PresetManagerView::Background::Background(BackgroundPlateDelegate* delegate_) : delegate(delegate_)
{
}

void PresetManagerView::Background::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x99000000));
}

void PresetManagerView::Background::mouseDown(const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->dismiss();
}

PresetManagerView::PresetManagerView(PresetManagerModel* model_, juce::Component* mainComponent_,
                                     Delegate* delegate_, const PMRevealButton::Settings& settings)
    : delegate(delegate_),
      revealButton(settings),
      background(this),
      categoryList(this, categoryListId),
      presetList(this, presetListId),
      model(model_),
      mainComponent(mainComponent_)
{
    // The delete confirmation.
    deleteDialogue.titleLabel.setFont(PMResources::regularFont(22.0f));
    deleteDialogue.messageLabel.setFont(PMResources::regularFont(16.0f));
    deleteDialogue.titleLabel.setJustificationType(juce::Justification::centred);
    deleteDialogue.messageLabel.setJustificationType(juce::Justification::centred);
    deleteDialogue.delegate = this;

    // The save-as dialog and its title field.
    saveAsDialog.delegate = this;
    auto& input = saveAsDialog.textInput;
    for (int id : { (int) juce::TextEditor::backgroundColourId, (int) juce::TextEditor::outlineColourId,
                     (int) juce::TextEditor::focusedOutlineColourId, (int) juce::TextEditor::shadowColourId })
        input.setColour(id, juce::Colour(0x00000000));
    for (int id : { (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightColourId,
                    (int) juce::CaretComponent::caretColourId })
        input.setColour(id, juce::Colour(0xFF3D3D3D));
    input.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xFFEEEEEE));
    input.setFont(PMResources::regularFont(18.0f));
    input.setInputRestrictions(PresetManagerModel::maxTitleLength);
    input.setIndents(6, 3);

    revealButton.delegate = this;

    categoryScroller.init(&categoryList);
    presetScroller.init(&presetList);

    panel.delegate = this;

    const auto& categories = model->categories;
    for (int i = 0; i < categories.size(); ++i)
        categoryList.addItem(categories.getReference(i).title, i, false,
                             model->selectedPreset.valid && i == model->selectedPreset.categoryIndex);

    addAndMakeVisible(categoryScroller);
    addAndMakeVisible(presetScroller);

    categoryCaption = PMResources::getImage("temp19");
    presetCaption = PMResources::getImage("temp28");
    frameTop = PMResources::getImage("temp15");
    frameLeft = PMResources::getImage("temp22");
    frameRight = PMResources::getImage("temp25");
    frameBottom = PMResources::getImage("temp23");
    frameTopLeft = PMResources::getImage("temp4");
    frameTopRight = PMResources::getImage("temp8");
    frameBottomLeft = PMResources::getImage("temp21");
    frameBottomRight = PMResources::getImage("temp24");
    frameCentre = PMResources::getImage("temp20");

    // Either way the strip and the buttons show the selection.
    if (model->selectedPreset.valid)
        updateCategory(model->selectedPreset.categoryIndex);
    else
        newPresetWasSet(model->selectedPreset);

    addAndMakeVisible(panel);

    // Every part of the browser, its file browser and its messages lie over
    // the main component.
    focusKeeper.watch(mainComponent != nullptr ? *mainComponent : *static_cast<juce::Component*>(this));
}

PresetManagerView::~PresetManagerView()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    if (auto* parent = background.getParentComponent())
        parent->removeChildComponent(&background);
}

void PresetManagerView::markRowsFromSelection()
{
    categoryList.markSelected(shownCategory);
    presetList.markSelected(selectedRowId(shownCategory));
}

void PresetManagerView::updateCategory(int c)
{
    const bool sameCategory = c == shownCategory;
    const int keptScroll = presetScroller.getViewPositionY();
    if (!sameCategory)
    {
        shownCategory = c;
        categoryList.markSelected(c);
        categoryScroller.sizeList();
        categoryScroller.setViewPosition(0, 0);
    }

    presetList.clearItems();
    const int selectedRow = selectedRowId(c);
    if (juce::isPositiveAndBelow(c, model->categories.size()))
        for (const auto& preset : model->categories.getReference(c).presets)
            presetList.addItem(preset.title, preset.presetIndex, preset.isUser, preset.presetIndex == selectedRow);

    newPresetWasSet(model->selectedPreset);

    presetScroller.sizeList();
    presetScroller.setViewPosition(0, sameCategory ? keptScroll : 0);
    presetList.layoutRows();
}

void PresetManagerView::newPresetWasSet(const PresetManagerModel::Preset& preset)
{
    revealButton.setPreset(preset);
    updateArrowsAndSave();
}

void PresetManagerView::updateArrowsAndSave()
{
    revealButton.prevButton.setButtonEnabled(canSelectPrevPreset());
    revealButton.nextButton.setButtonEnabled(canSelectNextPreset());
    revealButton.repaint();
    panel.saveButton.setButtonEnabled(isSavableUserPreset(revealButton.getPreset()));
}

void PresetManagerView::presetWasImported()
{
    newPresetWasSet(model->selectedPreset);
    presetList.markSelected(-1);
}

bool PresetManagerView::isListed(const PresetManagerModel::Preset& preset) const
{
    if (!preset.valid || !juce::isPositiveAndBelow(preset.categoryIndex, model->categories.size()))
        return false;
    const auto& presets = model->categories.getReference(preset.categoryIndex).presets;
    return juce::isPositiveAndBelow(preset.presetIndex, presets.size())
        && presets.getReference(preset.presetIndex).fullPath == preset.fullPath;
}

bool PresetManagerView::isSavableUserPreset(const PresetManagerModel::Preset& preset) const
{
    return preset.isUser && PresetManagerModel::isAcceptableTitle(preset.title) && isListed(preset);
}

int PresetManagerView::selectedRowId(int category) const
{
    const auto& s = model->selectedPreset;
    return s.categoryIndex == category && isListed(s) ? s.presetIndex : -1;
}

// ---------------------------------------------------------------- painting

void PresetManagerView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto draw = [&g](const juce::Image& image, float x, float y, float iw, float ih) {
        if (image.isValid() && iw > 0.0f && ih > 0.0f)
            g.drawImage(image, { x, y, iw, ih });
    };
    // The nine-piece frame. The stretched pieces are flat along their
    // stretch and are sampled without smoothing; each reaches 1 point under
    // its neighbours, so that at display scales where a join falls inside a
    // pixel no line of the editor shows through.
    struct Piece
    {
        const juce::Image& image;
        float x, y, width, height;
        bool stretched;
    };
    const Piece frame[] = {
        { frameTopLeft, 0, 0, 16, 16, false },          { frameTop, 15, 0, w - 30, 16, true },
        { frameTopRight, w - 16, 0, 16, 16, false },    { frameRight, w - 16, 15, 16, h - 30, true },
        { frameBottomRight, w - 16, h - 16, 16, 16, false }, { frameBottom, 15, h - 16, w - 30, 16, true },
        { frameBottomLeft, 0, h - 16, 16, 16, false },  { frameLeft, 0, 15, 16, h - 30, true },
        { frameCentre, 15, 15, w - 30, h - 30, true },
    };
    for (const auto& piece : frame)
    {
        g.setImageResamplingQuality(piece.stretched ? juce::Graphics::lowResamplingQuality
                                                    : juce::Graphics::mediumResamplingQuality);
        draw(piece.image, piece.x, piece.y, piece.width, piece.height);
    }
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);

    // The header behind the button bar: rounded at the top only.
    const float headerWidth = w - 24.0f;
    if (headerWidth > 0.0f)
    {
        juce::Path header;
        const float r = juce::jmin(2.0f, headerWidth / 2.0f);
        header.addRoundedRectangle(12.0f, 12.0f, headerWidth, 40.0f, r, r, true, true, false, false);
        g.setColour(juce::Colour(0xFF141414));
        g.fillPath(header);
    }

    const Columns columns(w);
    draw(categoryCaption, 19, 60, 41, 7);
    draw(presetCaption, (float) columns.presetX, 60, 30, 7);

    g.setColour(juce::Colour(0xFF2B2B2B));
    g.fillRoundedRectangle(19.0f, 70.0f, (float) columns.categoryWidth + 2.0f, h - 91.0f, 2.0f);
    g.fillRoundedRectangle((float) columns.presetX, 70.0f, (float) columns.presetWidth + 2.0f, h - 91.0f, 2.0f);
}

void PresetManagerView::resized()
{
    const int w = getWidth(), h = getHeight();
    const Columns columns((float) w);
    if (mainComponent != nullptr)
        background.setBounds(mainComponent->getLocalBounds());
    panel.setBounds(23, 20, w - 32 - 3 - 10, 24);
    categoryScroller.setBounds(19, 71, (int) columns.categoryWidth, h - 91);
    presetScroller.setBounds((int) columns.presetX, 71, (int) columns.presetWidth, h - 91);
    saveAsDialog.setBounds(dialogBounds());
    deleteDialogue.setBounds(dialogBounds());
    placeFileBrowser();
    placeMessage();
}

void PresetManagerView::moved()
{
    placeFileBrowser();
    placeMessage();
}

juce::Rectangle<int> PresetManagerView::dialogBounds() const
{
    return { 13, 13, juce::roundToInt(getWidth() - 24.0 - 2.0), juce::roundToInt(getHeight() - 24.0 - 2.0) };
}

// ---------------------------------------------------------------- file browser

void PresetManagerView::openFileBrowser(const juce::String& title, const juce::String& filter, int browserFlags,
                                        PMFileBrowser::Callback callback, const juce::File& start)
{
    saveAsDialog.discardState();
    removeChildComponent(&saveAsDialog);
    removeChildComponent(&deleteDialogue);
    if (!isOpen())
        revealButtonClicked();
    fileBrowser.open(title, filter, browserFlags, std::move(callback), start);
    placeFileBrowser();
    fileBrowser.focusFirstPart();
}

void PresetManagerView::placeFileBrowser()
{
    if (!fileBrowser.isOpen())
        return;
    // Over the whole browser but its rim: the file list needs the room. Where
    // that leaves the list too few rows, over the whole main component.
    const auto own = getLocalBounds().reduced(4);
    const bool overMain = mainComponent != nullptr && own.getHeight() < PMFileBrowser::roomyHeight;
    auto* parent = overMain ? mainComponent : static_cast<juce::Component*>(this);
    fileBrowser.setBounds(overMain ? mainComponent->getLocalBounds().reduced(4) : own);
    if (fileBrowser.getParentComponent() == parent)
        return;
    // Moving it takes focus from it: the part that had focus gets it back as
    // it was (a name field with its caret and selection), so that typing
    // goes on where it was. Only when a part of it has focus now: while the
    // window is without focus the user may be typing in another window, and
    // asking for focus would take the keyboard from there. The window gives
    // focus back to that part itself when it gets the focus again.
    const auto focus = PMFocusKeeper::Place::ofCurrentFocus(&fileBrowser);
    parent->addAndMakeVisible(fileBrowser);
    // A message that is up stays in front.
    if (isMessageShown())
        message.toFront(false);
    focus.restore();
}

// ---------------------------------------------------------------- messages

void PresetManagerView::placeMessage()
{
    // The message dims the whole of its parent (the main component: the
    // preset strip and the pages stay whole behind it); its box sits over the
    // browser's dialog area, where the browser is or would be.
    auto* parent = message.getParentComponent();
    if (parent == nullptr)
        return;
    message.setBounds(parent->getLocalBounds());
    message.setAnchor(parent == this ? dialogBounds() : dialogBounds() + getPosition());
}

void PresetManagerView::showMessage(const juce::String& title, const juce::String& text)
{
    message.setTexts(title, text);
    // Over the main component, where the view is or would be: seen whether
    // the browser is open or not, and above the browser's own dialogs.
    auto* parent = mainComponent != nullptr ? mainComponent : static_cast<juce::Component*>(this);
    parent->addAndMakeVisible(message);
    message.toFront(false);
    placeMessage();
    message.takeKeyboard();
}

// ---------------------------------------------------------------- lists

void PresetManagerView::userSelectedListItem(int listId, int itemId)
{
    if (listId == categoryListId)
    {
        const int keptScroll = categoryScroller.getViewPositionY();
        updateCategory(itemId);
        categoryScroller.setViewPosition(0, keptScroll);
        return;
    }

    if (listId != presetListId)
        return;
    if (itemId >= 0 && delegate != nullptr && delegate->userSelectedPreset(shownCategory, itemId))
    {
        model->setSelectedPreset(shownCategory, itemId);
        newPresetWasSet(model->selectedPreset);
    }
    // The list marked the clicked row; the marks follow the selection.
    markRowsFromSelection();
}

void PresetManagerView::userRemovedListItem(int listId, int itemId)
{
    if (listId != presetListId)
        return;
    const auto& categories = model->categories;
    if (!juce::isPositiveAndBelow(shownCategory, categories.size()))
        return;
    const auto& presets = categories.getReference(shownCategory).presets;
    if (!juce::isPositiveAndBelow(itemId, presets.size()) || !presets.getReference(itemId).isUser)
        return;

    const auto& preset = presets.getReference(itemId);
    deleteDialogue.first = shownCategory;
    deleteDialogue.second = itemId;
    deleteDialogue.subjectPath = preset.fullPath;
    deleteDialogue.titleLabel.setText("Delete preset?", juce::dontSendNotification);
    deleteDialogue.messageLabel.setText(preset.title, juce::dontSendNotification);
    removeChildComponent(&saveAsDialog);
    deleteDialogue.ask(*this);
}

void PresetManagerView::modalViewResponse(int response, int first, int second)
{
    if (response == 1 && delegate != nullptr)
        delegate->removePreset(first, second, deleteDialogue.subjectPath);
}

// ---------------------------------------------------------------- saving

bool PresetManagerView::doesTitleExist(int category, juce::String title)
{
    // Decided by the file that a save would replace, not by the list.
    return model->presetFileExists(category, title);
}

bool PresetManagerView::isTitleAcceptable(const juce::String& title)
{
    return PresetManagerModel::isAcceptableTitle(title);
}

void PresetManagerView::saveAsCanceled()
{
    removeChildComponent(&saveAsDialog);
}

bool PresetManagerView::saveAsSaveFile(int category, juce::String title, juce::MemoryBlock* state)
{
    if (state == nullptr)
        return false;
    // The model writes its header into the block: a copy keeps the dialog's
    // state whole for another try.
    juce::MemoryBlock copy(*state);
    const bool saved = model->createPreset(&copy, title, category);
    const auto failure = saved ? juce::String() : notSavedText(title);
    // The model rebuilt the category's list either way.
    updateCategory(saved ? category : shownCategory);
    if (saved)
        removeChildComponent(&saveAsDialog);
    else if (model->getLastWriteError() != 0 && delegate != nullptr)
        // The dialog stays for another try; the message in front says why.
        delegate->presetOperationFailed(failure);
    return saved;
}

juce::String PresetManagerView::notSavedText(const juce::String& title) const
{
    return FileErrorText::withReason("The preset \"" + title + "\" could not be saved.", model->getLastWriteError(),
                                     FileErrorText::Action::change);
}

void PresetManagerView::panelSaveAsClicked()
{
    if (delegate == nullptr)
        return;
    int target = -1;
    for (const auto& category : model->categories)
        if (category.isUser)
        {
            target = category.index;
            break;
        }
    removeChildComponent(&deleteDialogue);
    saveAsDialog.open(target, model->selectedPreset.title, delegate->getStateForSave());
    addAndMakeVisible(saveAsDialog);
    if (saveAsDialog.isShowing())
    {
        saveAsDialog.textInput.grabKeyboardFocus();
        PMFocusKeeper::keep(saveAsDialog.textInput);
        saveAsDialog.textInput.selectAll();
    }
}

void PresetManagerView::panelSaveClicked()
{
    if (!isSavableUserPreset(model->selectedPreset) || delegate == nullptr)
    {
        updateCategory(shownCategory);
        return;
    }
    const auto selected = model->selectedPreset;
    auto state = delegate->getStateForSave();
    const bool saved = state != nullptr && model->createPreset(state.get(), selected.title, selected.categoryIndex);
    updateCategory(shownCategory);
    if (!saved)
        delegate->presetOperationFailed(notSavedText(selected.title));
}

void PresetManagerView::panelImportClicked()
{
    if (delegate != nullptr)
        delegate->importPreset();
}

void PresetManagerView::panelExportClicked()
{
    if (delegate != nullptr)
        delegate->exportPreset();
}

// ---------------------------------------------------------------- opening

void PresetManagerView::revealButtonClicked()
{
    if (mainComponent == nullptr)
        return;
    background.setBounds(mainComponent->getLocalBounds());
    mainComponent->addAndMakeVisible(background);
    mainComponent->addAndMakeVisible(this);
    // A message that is up stays in front.
    if (isMessageShown())
        message.toFront(false);
}

void PresetManagerView::dismiss()
{
    fileBrowser.close();
    saveAsDialog.discardState();
    removeChildComponent(&saveAsDialog);
    removeChildComponent(&deleteDialogue);
    if (mainComponent != nullptr)
    {
        mainComponent->removeChildComponent(this);
        mainComponent->removeChildComponent(&background);
    }
}

// ---------------------------------------------------------------- stepping

bool PresetManagerView::findStep(int direction, int& c, int& p) const
{
    const auto& selected = model->selectedPreset;
    const auto& categories = model->categories;
    if (!selected.valid || !juce::isPositiveAndBelow(selected.categoryIndex, categories.size()))
        return false;
    c = selected.categoryIndex;
    p = selected.presetIndex + direction;
    while (juce::isPositiveAndBelow(c, categories.size()))
    {
        const int n = categories.getReference(c).presets.size();
        if (juce::isPositiveAndBelow(p, n))
            return true;
        c += direction;
        if (juce::isPositiveAndBelow(c, categories.size()))
            p = direction > 0 ? 0 : categories.getReference(c).presets.size() - 1;
    }
    return false;
}

void PresetManagerView::step(int direction)
{
    int c = 0, p = 0;
    if (!findStep(direction, c, p) || delegate == nullptr)
        return;
    // Load first; the selection, the lists and the strip move only when the
    // preset was applied.
    if (!delegate->userSelectedPreset(c, p))
        return;
    model->setSelectedPreset(c, p);
    if (c != shownCategory)
        updateCategory(c);
    markRowsFromSelection();
    newPresetWasSet(model->selectedPreset);
}

void PresetManagerView::nextPresetButtonClicked()
{
    step(+1);
}

void PresetManagerView::prevPresetButtonClicked()
{
    step(-1);
}

bool PresetManagerView::canSelectNextPreset()
{
    int c = 0, p = 0;
    return findStep(+1, c, p);
}

bool PresetManagerView::canSelectPrevPreset()
{
    int c = 0, p = 0;
    return findStep(-1, c, p);
}
