#pragma once

// A sandboxed preset tree, a fake plug-in state provider and fake file
// dialogs for the preset browser tests.
//
// Categories of the sandbox: 0 "Leads" (Alpha, Beta), 1 "Empty" (none),
// 2 "Bass" (Gamma), 3 "User Presets" (Mine). Each file holds a state chunk
// made from its own seed, so a load shows which file it read.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetTestSupport.h"
#include "qv_presetmanager/PMResources.h"
#include "qv_presetmanager/PresetManagerController.h"
#include "toolkit/WidgetTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own message dispatch (Linux): runs what is queued without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

inline void PrintTo(const StringArray& a, std::ostream* os)
{
    *os << "{" << a.joinIntoString(", ") << "}";
}
}

namespace presetui
{
// Runs the queued messages (the text field reports typing, Return and Escape
// through the message queue).
inline void runPendingMessages()
{
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

enum Seed : unsigned char
{
    alphaSeed = 10,
    betaSeed = 20,
    gammaSeed = 30,
    mineSeed = 40,
    currentStateSeed = 90,
};

// A model whose file writes can be made to fail.
class TestModel : public PresetManagerModel
{
public:
    using PresetManagerModel::PresetManagerModel;
    bool failWrites = false;

protected:
    bool writeStream(juce::OutputStream& out, const juce::MemoryBlock& data) override
    {
        return !failWrites && PresetManagerModel::writeStream(out, data);
    }
};

// Records every state applied; hands out its current state (or null when
// told to fail).
class FakeProvider : public PresetManagerController::PresetDataProvider
{
public:
    FakeProvider() { main.setBounds(0, 0, 1024, 335); }

    std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() override
    {
        if (failStateReads)
            return nullptr;
        return std::make_unique<juce::MemoryBlock>(currentState);
    }
    void setCurrentPresetState(const void* data, int size) override
    {
        loads.emplace_back(data, (size_t) size);
        currentState = loads.back();
    }
    juce::Component* getParentComponentForPresetButton() override { return &main; }
    juce::Component* getMainComponent() override { return &main; }
    void presetWasSelected(unsigned int c, unsigned int p) override { selections.push_back({ c, p }); }

    juce::Component main;
    juce::MemoryBlock currentState = makeChunk(currentStateSeed);
    std::vector<juce::MemoryBlock> loads;
    std::vector<std::pair<unsigned int, unsigned int>> selections;
    bool failStateReads = false;
};

// Answers the file dialogs at once with the files queued in it (no file:
// cancelled) and records every request and message.
class FakeDialogs : public PresetFileDialogs
{
public:
    struct Log
    {
        std::deque<juce::File> answers;
        juce::StringArray requests; // "open <title> <filter>" / "save <title> <filter>"
        juce::StringArray messages; // "<title>: <message>"
    };

    explicit FakeDialogs(Log& l) : log(l) {}

    void chooseFileToOpen(const juce::String& title, const juce::String& filter, FileCallback cb) override
    {
        answer("open " + title + " " + filter, cb);
    }
    void chooseFileToSave(const juce::String& title, const juce::String& filter, FileCallback cb) override
    {
        answer("save " + title + " " + filter, cb);
    }
    void showMessage(const juce::String& title, const juce::String& message) override
    {
        log.messages.add(title + ": " + message);
    }

private:
    void answer(const juce::String& request, const FileCallback& cb)
    {
        log.requests.add(request);
        juce::File f;
        if (!log.answers.empty())
        {
            f = log.answers.front();
            log.answers.pop_front();
        }
        cb(f);
    }

    Log& log;
};

// Where the editor puts the browser's view and strip in its two layouts.
struct EditorLayout
{
    const char* name;
    juce::Rectangle<int> main, view, strip;
};
inline const EditorLayout editorLayouts[] = {
    { "full", { 0, 0, 1024, 335 }, { 1024 - 322, 5, 322, 325 }, { 1024 - 285, 335 - 32, 282, 32 } },
    { "small", { 0, 0, 570, 177 }, { 570 - 322, 5, 322, 167 }, { 570 - 285, 177 - 32, 282, 32 } },
};
inline const EditorLayout& fullLayout = editorLayouts[0];
inline const EditorLayout& smallLayout = editorLayouts[1];

// The fake dialogs that also show each message in the browser, as the real
// ones do.
class ShowingDialogs : public FakeDialogs
{
public:
    using FakeDialogs::FakeDialogs;
    void showMessage(const juce::String& title, const juce::String& message) override
    {
        FakeDialogs::showMessage(title, message);
        PresetFileDialogs::showMessage(title, message);
    }
};

class BrowserFixture : public ::testing::Test
{
protected:
    enum Category { leads = 0, empty = 1, bass = 2, user = 3 };

    BrowserFixture()
    {
        writePreset(alphaFile(), alphaSeed);
        writePreset(betaFile(), betaSeed);
        roots.factory().getChildFile("02_Empty").createDirectory();
        writePreset(gammaFile(), gammaSeed);
        writePreset(mineFile(), mineSeed);
    }

    juce::File alphaFile() const { return roots.factory().getChildFile("01_Leads/01_Alpha.tamropreset"); }
    juce::File betaFile() const { return roots.factory().getChildFile("01_Leads/02_Beta.tamropreset"); }
    juce::File gammaFile() const { return roots.factory().getChildFile("03_Bass/01_Gamma.tamropreset"); }
    juce::File mineFile() const { return roots.userPresets().getChildFile("Mine.tamropreset"); }

    // The model (with the selection at (c, p) when c >= 0) and the
    // controller with its view over the provider's 1024 x 335 main component.
    void open(int c = -1, int p = -1)
    {
        controller.reset();
        model = std::make_unique<TestModel>("tamropreset", "", 220, roots.roots());
        if (c >= 0)
            model->setSelectedPreset(c, p);
        controller = std::make_unique<PresetManagerController>(
            &provider, model.get(), settings(),
            makeDialogs ? makeDialogs() : std::make_unique<FakeDialogs>(dialogLog));
        // Placed as the editor places them.
        view().setBounds(1024 - 322, 5, 322, 325);
        provider.main.addAndMakeVisible(view().revealButton);
        view().revealButton.setBounds(1024 - 285, 335 - 32, 282, 32);
    }

    static PMRevealButton::Settings settings()
    {
        PMRevealButton::Settings s;
        s.font = PMResources::semiBoldFont(14.0f);
        return s;
    }

    PresetManagerView& view() { return controller->getView(); }

    // Places the main component, the view and the strip as in that layout.
    void place(const EditorLayout& layout)
    {
        provider.main.setBounds(layout.main);
        view().setBounds(layout.view);
        view().revealButton.setBounds(layout.strip);
    }

    // A click at the middle of a component (press and release inside it).
    static void click(juce::Component& c)
    {
        const float x = (float) c.getWidth() / 2.0f, y = (float) c.getHeight() / 2.0f;
        c.mouseDown(widgettest::mouseAt(c, x, y));
        c.mouseUp(widgettest::mouseAt(c, x, y));
    }

    // The preset rows' titles, with "*" after a highlighted one.
    juce::StringArray presetRows()
    {
        juce::StringArray rows;
        for (int i = 0; i < view().presetList.getNumItems(); ++i)
        {
            auto* item = view().presetList.getItem(i);
            rows.add(item->getTitle() + (item->isSelected() ? "*" : ""));
        }
        return rows;
    }

    PMList::Item& presetRow(int i) { return *view().presetList.getItem(i); }

    // Where the model's selection is: "c/p" when valid, "invalid <title>" when not.
    juce::String selection() const
    {
        const auto& s = model->selectedPreset;
        return s.valid ? juce::String(s.categoryIndex) + "/" + juce::String(s.presetIndex) : "invalid " + s.title;
    }

    // Breaks a listed file: the list still names it, its bytes no longer pass.
    static void corrupt(const juce::File& f) { writeFile(f, makeChunk(1, 221)); }

    TempRoots roots;
    FakeProvider provider;
    FakeDialogs::Log dialogLog;
    // The dialogs the next open() gives the controller; FakeDialogs when empty.
    std::function<std::unique_ptr<PresetFileDialogs>()> makeDialogs;
    std::unique_ptr<TestModel> model;
    std::unique_ptr<PresetManagerController> controller;
};
} // namespace presetui
