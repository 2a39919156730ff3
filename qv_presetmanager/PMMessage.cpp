#include "qv_presetmanager/PMMessage.h"
#include "qv_presetmanager/PMFocusKeeper.h"
#include "qv_presetmanager/PMResources.h"

#include <functional>
#include <utility>

namespace
{
// The box as the delete confirmation has it, and what the message adds.
constexpr int boxWidth = 250, boxHeight = 120, wideningStep = 50;
constexpr int titleTop = 10, titleHeight = 26, textTop = 37, textInset = 10;
constexpr int buttonWidth = 48, buttonHeight = 24, buttonMargin = 10;
// Room below the text: the OK button and the margins around it.
constexpr int belowText = 36;
// The box keeps this distance from the edges of the message's area.
constexpr int edge = 4;

const juce::Colour textColour(0xFFEEEEEE);

// Where a word too long for a line may be broken.
bool isBreakAfter(juce::juce_wchar c)
{
    return c == '/' || c == '\\' || c == '-' || c == '_' || c == '.';
}

juce::String ellipsis()
{
    return juce::String::fromUTF8("\xe2\x80\xa6");
}

// The longest part of the text between double quotes (the messages quote
// paths and names), or an empty range.
juce::Range<int> longestQuotedPart(const juce::String& text)
{
    juce::Range<int> longest;
    for (int open = text.indexOfChar('"'); open >= 0;)
    {
        const int close = text.indexOfChar(open + 1, '"');
        if (close < 0)
            break;
        if (close - open - 1 > longest.getLength())
            longest = { open + 1, close };
        open = text.indexOfChar(close + 1, '"');
    }
    return longest;
}

// A path with only keep of its characters left: its start and its end, "…"
// between. The end is the file name (from the last "/") while at least
// startKept characters of the start stay; below that both give way.
juce::String shortenedInTheMiddle(const juce::String& path, int keep, int startKept = 16)
{
    const int nameLength = path.length() - juce::jmax(0, path.lastIndexOfChar('/'));
    int end = juce::jmin(nameLength, juce::jmax(keep - startKept, keep / 2));
    // The whole name but its "/": the "/" too, so that it reads as a name.
    if (end == nameLength - 1 && keep - end > 1)
        ++end;
    return path.substring(0, keep - end) + ellipsis() + path.substring(path.length() - end);
}

// The most characters of a text of that length that can be kept, shortened
// in its middle, so that fits(keep) holds: at most length - 1 (shortening
// keeps fewer than all), 0 when nothing fits.
int mostKept(int length, const std::function<bool(int keep)>& fits)
{
    int low = 0, high = length - 1;
    while (low < high)
    {
        const int keep = (low + high + 1) / 2;
        if (fits(keep))
            low = keep;
        else
            high = keep - 1;
    }
    return low;
}
} // namespace

PMMessage::PMMessage() : textFont(PMResources::regularFont(13.0f))
{
    okButton.setArt({ "OK", "ok", "ok_down", "ok", 48.0f }, this);
    addAndMakeVisible(okButton);

    titleLabel.setFont(PMResources::regularFont(22.0f));
    titleLabel.setColour(juce::Label::textColourId, textColour);
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(titleLabel);
    setWantsKeyboardFocus(true);
}

juce::String PMMessage::fitInWidth(const juce::String& text, const juce::Font& font, float width, int startKept)
{
    const auto fits = [&](const juce::String& s) { return font.getStringWidthFloat(s) <= width; };
    if (fits(text))
        return text;
    const auto shortened = [&](int keep) { return shortenedInTheMiddle(text, keep, startKept); };
    return shortened(mostKept(text.length(), [&](int keep) { return fits(shortened(keep)); }));
}

void PMMessage::setTexts(const juce::String& title, const juce::String& message)
{
    titleLabel.setText(title, juce::dontSendNotification);
    text = message;
    layoutBox();
    repaint();
}

void PMMessage::setAnchor(juce::Rectangle<int> area)
{
    if (anchor == area)
        return;
    anchor = area;
    layoutBox();
    repaint();
}

juce::StringArray PMMessage::wrap(const juce::String& source, const juce::Font& font, float width)
{
    // No room at all: nothing would fit, not even an empty line.
    if (!(width > 0.0f))
        return juce::StringArray(source);
    const auto fits = [&](const juce::String& s) { return font.getStringWidthFloat(s) <= width; };
    juce::StringArray result;
    juce::String line;
    for (const auto& word : juce::StringArray::fromTokens(source, " \t\r\n", ""))
    {
        if (word.isEmpty())
            continue;
        const auto joined = line.isEmpty() ? word : line + " " + word;
        if (fits(joined))
        {
            line = joined;
            continue;
        }
        if (fits(word))
        {
            result.add(line);
            line = word;
            continue;
        }
        // A word wider than a line (a path): it fills the line it starts on
        // and goes on in the next ones, broken after a "/" where one is.
        auto rest = joined;
        int wordStart = line.isEmpty() ? 0 : line.length() + 1;
        while (!fits(rest))
        {
            int fit = 1;
            while (fit < rest.length() && fits(rest.substring(0, fit + 1)))
                ++fit;
            int cut = fit;
            while (cut > wordStart && !isBreakAfter(rest[cut - 1]))
                --cut;
            if (cut <= wordStart)
            {
                if (wordStart > 0)
                {
                    // No place to break at after the line: the word starts a line of its own.
                    result.add(rest.substring(0, wordStart - 1));
                    rest = rest.substring(wordStart);
                    wordStart = 0;
                    continue;
                }
                cut = fit; // none on a line of its own either: broken where the line is full
            }
            result.add(rest.substring(0, cut).trimEnd());
            rest = rest.substring(cut);
            wordStart = 0;
        }
        line = rest;
    }
    if (line.isNotEmpty() || result.isEmpty())
        result.add(line);
    return result;
}

void PMMessage::layoutBox()
{
    const auto area = getLocalBounds().reduced(edge);
    if (area.getWidth() < boxWidth / 2 || area.getHeight() < boxHeight / 2)
    {
        // Not placed yet (or nowhere to show it): laid out once it is.
        lines.clear();
        box = {};
        return;
    }
    const auto centre = anchor.isEmpty() ? getLocalBounds().getCentre() : anchor.getCentre();
    const int lineHeight = (int) std::ceil(textFont.getHeight());
    const auto heightFor = [&](int numLines) { return textTop + numLines * lineHeight + 4 + belowText; };

    // As narrow as the confirmation's box when the text fits the height
    // there is; wider only when it does not.
    int width = juce::jmin(boxWidth, area.getWidth());
    lines = wrap(text, textFont, (float) (width - 2 * textInset));
    while (heightFor(lines.size()) > area.getHeight() && width < area.getWidth())
    {
        width = juce::jmin(width + wideningStep, area.getWidth());
        lines = wrap(text, textFont, (float) (width - 2 * textInset));
    }
    // A text that still does not fit has its longest quoted part (a long
    // path, one long word) shortened in its middle, no more than it must be,
    // so that the first sentence's start and the reason after the path show.
    const int maxLines = juce::jmax(1, (area.getHeight() - textTop - 4 - belowText) / lineHeight);
    const auto quoted = longestQuotedPart(text);
    if (lines.size() > maxLines && !quoted.isEmpty())
    {
        const auto path = text.substring(quoted.getStart(), quoted.getEnd());
        const auto wrapKeeping = [&](int keep) {
            return wrap(text.replaceSection(quoted.getStart(), quoted.getLength(), shortenedInTheMiddle(path, keep)),
                        textFont, (float) (width - 2 * textInset));
        };
        const auto fits = [&](int keep) { return wrapKeeping(keep).size() <= maxLines; };
        // The most characters of the path that fit.
        if (fits(0))
            lines = wrapKeeping(mostKept(path.length(), fits));
    }
    // What still does not fit ends in an ellipsis on the last line there is room for.
    if (lines.size() > maxLines)
    {
        lines.removeRange(maxLines, lines.size());
        auto last = lines[maxLines - 1] + ellipsis();
        while (last.length() > 1 && textFont.getStringWidthFloat(last) > (float) (width - 2 * textInset))
            last = last.dropLastCharacters(2) + ellipsis();
        lines.set(maxLines - 1, last);
    }
    const int height = juce::jmin(juce::jmax(boxHeight, heightFor(lines.size())), area.getHeight());

    // The confirmation's box centred over the anchor; a taller box grows
    // upwards from its bottom edge, then down when it meets the top.
    const int bottom = centre.y - boxHeight / 2 + boxHeight;
    box = { centre.x - width / 2, bottom - height, width, height };
    box = box.constrainedWithin(area);

    titleLabel.setBounds(box.getX() + 5, box.getY() + titleTop, box.getWidth() - 10, titleHeight);
    okButton.setBounds(box.getRight() - buttonWidth - buttonMargin, box.getBottom() - buttonHeight - buttonMargin,
                       buttonWidth, buttonHeight);
}

void PMMessage::takeKeyboard()
{
    if (!isShowing())
        return;
    // A second message keeps the place the first one noted.
    const auto before = PMFocusKeeper::Place::ofFocus(getParentComponent());
    if (auto* c = before.getComponent(); c != nullptr && c != this && !isParentOf(c))
        focusBefore = before;
    grabKeyboardFocus();
    PMFocusKeeper::keep(*this);
}

void PMMessage::dismiss()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // Focus goes straight back before the message goes, never through
    // another part of the parent.
    std::exchange(focusBefore, {}).restore();
    parent->removeChildComponent(this);
}

void PMMessage::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xAA000000));
    g.setColour(juce::Colour(0xFF333333));
    g.fillRoundedRectangle(box.toFloat(), 4.0f);

    g.setColour(textColour);
    g.setFont(textFont);
    const int lineHeight = (int) std::ceil(textFont.getHeight());
    // The lines, centred between the title and the button, are no wider than
    // the box: drawn at their natural width.
    const int space = box.getHeight() - textTop - belowText;
    const int top = box.getY() + textTop + (space - lines.size() * lineHeight) / 2;
    for (int i = 0; i < lines.size(); ++i)
        g.drawText(lines[i], box.getX() + textInset, top + i * lineHeight, box.getWidth() - 2 * textInset,
                   lineHeight, juce::Justification::centred, false);
}

void PMMessage::resized()
{
    layoutBox();
}

bool PMMessage::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
        dismiss();
    // Every other key stays here too: none reaches what is behind, and Tab
    // does not move focus there.
    return true;
}

void PMMessage::buttonClick(PMSimpleButton* button)
{
    if (button == &okButton)
        dismiss();
}
