#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "qv_presetmanager/PMSimpleButton.h"

// What a list row reports to its list.
class PMListItemDelegate
{
public:
    virtual ~PMListItemDelegate() = default;
    virtual void listItemSelected(int itemId) = 0;
    virtual void listItemRemoved(int itemId) = 0;
};

// A column of 24-point rows of titles (categories or presets) that reports
// clicks on its rows and on their delete buttons. Shows "[EMPTY]" without
// rows.
class PMList : public juce::Component, public PMListItemDelegate
{
public:
    static constexpr int rowHeight = 24;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void userSelectedListItem(int listId, int itemId) = 0;
        virtual void userRemovedListItem(int listId, int itemId) = 0;
    };

    class Item : public juce::Component, public PMSimpleButton::Delegate
    {
    public:
        Item(const juce::Font& font, const juce::String& title, int itemId, bool deletable, bool selected,
             PMListItemDelegate* delegate);

        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
        void resized() override;
        void buttonClick(PMSimpleButton* button) override;

        void setSelected(bool shouldBeSelected);
        bool isSelected() const { return selected; }
        int getItemId() const { return itemId; }
        const juce::String& getTitle() const { return title; }
        PMSimpleButton& getDeleteButton() { return deleteButton; }

    private:
        int listY() const;

        juce::Font font;
        int pressListY = 0;
        bool pressed = false;
        PMListItemDelegate* delegate;
        PMSimpleButton deleteButton;
        juce::String title;
        int itemId;
        bool deletable;
        bool selected;
    };

    PMList(Delegate* delegate, int listId);
    ~PMList() override;

    void addItem(const juce::String& title, int itemId, bool deletable, bool selected);
    void clearItems();
    int getNumItems() const { return rows.size(); }
    Item* getItem(int index) const { return rows[index]; }

    // Highlights exactly the rows with this item id (none for -1).
    void markSelected(int itemId);

    // Places the rows at 24-point steps.
    void layoutRows();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void listItemSelected(int itemId) override;
    void listItemRemoved(int itemId) override;

    const juce::Font& getFont() const { return font; }

private:
    juce::Font font;
    // The delete buttons' images, shared by the rows.
    juce::Image deleteImage, deletePressedImage;
    int listId;
    Delegate* delegate;
    juce::OwnedArray<Item> rows;
};
