/*
 * Builds rows for titles and routes their clicks. A row reports to the list through
 * PMListItemDelegate, and the list highlights it and passes its own list id and the item id on to
 * its delegate. A click counts only when the row was unselected, the release passes pmIsInside and
 * the list's y moved under 2 points since the press.
 */
#include "qv_presetmanager/PMList.h"
#include "qv_presetmanager/PMResources.h"

PMList::Item::Item(const juce::Font& font_, const juce::String& title_, int itemId_, bool deletable_,
                   bool selected_, PMListItemDelegate* delegate_)
    : font(font_), delegate(delegate_), title(title_), itemId(itemId_), deletable(deletable_), selected(selected_)
{
    if (deletable)
    {
        deleteButton.label = "x";
        deleteButton.delegate = this;
        addAndMakeVisible(deleteButton);
    }
}

int PMList::Item::listY() const
{
    auto* list = getParentComponent();
    return list != nullptr ? list->getY() : 0;
}

void PMList::Item::mouseDown(const juce::MouseEvent&)
{
    // The list's y is noted so that mouseUp can tell a press the list was dragged or scrolled
    // under from a click.
    pressListY = listY();
    pressed = true;
}

void PMList::Item::mouseUp(const juce::MouseEvent& e)
{
    if (!pressed)
        return;
    pressed = false;
    const bool inside = pmIsInside(*this, e);
    // A press that ended after the list was dragged or scrolled is no click.
    if (inside && !selected && std::abs(listY() - pressListY) < 2 && delegate != nullptr)
        delegate->listItemSelected(itemId);
    repaint();
}

void PMList::Item::paint(juce::Graphics& g)
{
    if (selected)
        g.fillAll(juce::Colour(0xFF555555));
    g.setColour(juce::Colours::white);
    g.setFont(font);
    // A deletable row leaves its right 20 points to the delete button; the title starts at x 5,
    // and its width is clipped at zero on narrower rows.
    const int textRight = deletable ? getWidth() - 20 : getWidth();
    g.drawText(title, juce::Rectangle<int>(5, 0, juce::jmax(0, textRight - 5), getHeight()),
               juce::Justification::centredLeft, true);
}

void PMList::Item::resized()
{
    if (deletable)
        deleteButton.setBounds(getWidth() - 20, (getHeight() - 18) / 2, 20, 18);
}

void PMList::Item::buttonClick(PMSimpleButton*)
{
    if (delegate != nullptr)
        delegate->listItemRemoved(itemId);
}

void PMList::Item::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

PMList::PMList(Delegate* delegate_, int listId_)
    : font(PMResources::semiBoldFont(14.0f)), listId(listId_), delegate(delegate_)
{
}

PMList::~PMList()
{
    clearItems();
}

void PMList::addItem(const juce::String& title, int itemId, bool deletable, bool selected)
{
    // Set to 13 points before each row copies it, so rows and "[EMPTY]" use that height.
    font.setHeight(13.0f);
    auto* row = rows.add(new Item(font, title, itemId, deletable, selected, this));
    if (deletable)
    {
        // Decoded once per list, not for every row it ever shows.
        if (!deleteImage.isValid())
        {
            deleteImage = PMResources::getImage("temp13");
            deletePressedImage = PMResources::getImage("temp27");
        }
        row->getDeleteButton().setImages(deleteImage, deletePressedImage, deleteImage, 18.0f, 18.0f);
    }
    addAndMakeVisible(row);
}

void PMList::clearItems()
{
    // Children are detached before the owned rows are deleted, so the list never holds deleted
    // rows as children.
    removeAllChildren();
    rows.clear();
    repaint();
}

void PMList::markSelected(int itemId)
{
    for (auto* row : rows)
        row->setSelected(row->getItemId() == itemId);
}

void PMList::layoutRows()
{
    // Row i sits at y = i * 24: for example, row 3 sits at 72.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds(0, i * rowHeight, getWidth(), rowHeight);
    repaint();
}

void PMList::paint(juce::Graphics& g)
{
    if (!rows.isEmpty())
        return;
    g.setColour(juce::Colour(0xFF7A7A7A));
    g.setFont(font);
    g.drawText("[EMPTY]", getLocalBounds(), juce::Justification::centred, true);
}

void PMList::resized()
{
    layoutRows();
}

void PMList::listItemSelected(int itemId)
{
    // The row is highlighted before the delegate is told, so the delegate sees the list in its new
    // state.
    markSelected(itemId);
    if (delegate != nullptr)
        delegate->userSelectedListItem(listId, itemId);
}

void PMList::listItemRemoved(int itemId)
{
    if (delegate != nullptr)
        delegate->userRemovedListItem(listId, itemId);
}
