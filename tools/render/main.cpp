// tamro_render: renders a Standard MIDI File through a VST 2.4 plug-in (.so)
// into a WAV file, or prints what the plug-in reports about itself.
//
//   tamro_render --plugin Tamro.so --midi in.mid --out out.wav [options]
//   tamro_render --plugin Tamro.so --info
//   tamro_render --plugin Tamro.so --editor [--editor-png out.png] [--drag x1,y1,x2,y2] ...
//   tamro_render --plugin Tamro.so --editor-sequence open,click=X/Y,close,open,close-plugin
//
// Exit status: 0 on success, 1 when a file or the plug-in cannot be used,
// 2 for a malformed command line.

#include "EditorHost.h"
#include "MidiSchedule.h"
#include "VstHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
// Everything the command line sets; parseOptions fills it and run, render and the editor functions
// only read it.
struct Options
{
    juce::String plugin, midi, out, loadChunk, saveChunk;
    double rate = 44100.0;
    int block = 512;
    bool varyBlocks = false;
    // A positive value replaces the MIDI file's tempo map; parseOptions accepts only 1 to 1000, so
    // 0 keeps its meaning.
    double tempo = 0.0;  // 0: the MIDI file's tempo map (120 without one)
    // Seconds rendered after the schedule's last sample, 0 to the schedule's limit.
    double tail = 0.0;
    // Sample format of the WAV writer, only 24 or 32 after parsing.
    int bits = 32;
    bool info = false;

    bool editor = false;
    bool reportAutomation = false;
    juce::String editorPng;
    // 0 means no open-close rounds.
    int openCloseRounds = 0;
    // Milliseconds of effEditIdle after an open, drag, click, key, text or resize, 0 to
    // kMaxIdleMs.
    int idleMs = 500;
    int waitMs = 30000;  // how long a wait step waits at most
    struct Drag
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    // Each --drag adds one; X1,Y1,X1,Y1 is a click.
    std::vector<Drag> drags;  // in the order given
    // --editor-sequence: the host's editor calls step by step instead of the
    // default open, drags, picture and close.
    struct Step
    {
        enum Kind { open, close, idle, click, png, closePlugin, key, keys, type, size, waitColour, waitNotColour, waitFile,
                    focusOtherWindow, expectOtherWindowFocused } kind = open;
        int x = 0, y = 0, ms = 0;
        // A text field shared by several kinds, read according to kind.
        juce::String file;  // png, wait-file; the key of key, the text of type
        juce::StringArray keyNames;  // keys
        juce::Colour colour;  // wait-colour, wait-not-colour
        // Largest difference allowed in each colour channel, 0 to 255.
        int tolerance = 8;
        // The step exactly as given, echoed in progress lines and error messages.
        juce::String text;  // as written, for the report
    };
    std::vector<Step> sequence;
    // Parameter number and value pairs, applied after any chunk and before resume.
    std::vector<std::pair<int, float>> parameterWrites;  // in command-line order
};

// 65536 samples, the largest block and so the length of every audio buffer.
constexpr int kMaxBlock = 1 << 16;
constexpr int kMaxOpenCloseRounds = 1000;
constexpr int kMaxIdleMs = 60000;
constexpr int kMaxWaitMs = 600000;
// Largest width or height a size step may ask for.
constexpr int kMaxEditorSize = 8192;
constexpr int kMaxSequenceSteps = 1000;
// Coordinates are checked only against this bound, not against the editor's actual size.
constexpr int kMaxCoordinate = 100000;  // of a drag or click, in editor pixels

// Printed after the message of a usage error on stderr, and alone on stdout for --help.
const char* const kUsage =
    "usage: tamro_render --plugin FILE.so [--info] [--midi FILE.mid] [--out FILE.wav]\n"
    "                    [--rate HZ] [--block N] [--vary-blocks] [--tempo BPM] [--tail SECONDS]\n"
    "                    [--bits 24|32] [--load-chunk FILE] [--save-chunk FILE] [--set-parameter ID=VALUE]...\n"
    "                    [--editor] [--editor-png FILE] [--editor-open-close N] [--drag X1,Y1,X2,Y2]\n"
    "                    [--idle-ms MS] [--report-automation]\n"
    "  --info          print the plug-in's name, vendor, id, version, flags, channels, parameters\n"
    "  --midi          events to play; the render lasts until the file's last event plus --tail\n"
    "  --out           WAV file to write (32-bit float unless --bits 24)\n"
    "  --rate          sample rate, default 44100\n"
    "  --block         block size, default 512; with --vary-blocks the largest block\n"
    "  --vary-blocks   vary the block size from block to block (a fixed sequence)\n"
    "  --tempo         fixed tempo instead of the MIDI file's tempo map\n"
    "  --tail          seconds rendered after the last MIDI event, default 0\n"
    "  --load-chunk    program chunk handed to the plug-in before rendering\n"
    "  --save-chunk    program chunk read from the plug-in after rendering\n"
    "  --set-parameter parameter ID gets VALUE through the host interface before rendering\n"
    "                  (any float, also nan, inf and -inf, as a hostile host might send)\n"
    "  --editor        open the plug-in's editor in an X11 window (needs DISPLAY and a window\n"
    "                  manager), drive it with effEditIdle for --idle-ms, then close it; prints\n"
    "                  'editor: reported size W x H' and 'editor: window W x H'\n"
    "  --editor-png    save the editor window as a PNG file (implies --editor)\n"
    "  --editor-open-close  open and close the editor N times first, printing\n"
    "                  'editor: round K of N, rss KB kB' after each (implies --editor)\n"
    "  --drag          press the mouse at X1,Y1 in the editor, move to X2,Y2 and release\n"
    "                  (implies --editor); repeatable, done in order (X1,Y1,X1,Y1 clicks);\n"
    "                  the PNG is saved after the drags\n"
    "  --idle-ms       how long the editor is idled after opening and after a drag, default 500\n"
    "  --editor-sequence  drive the editor step by step instead (implies --editor); STEPS is a\n"
    "                  comma-separated list of: open (effEditGetRect, effEditOpen, then idle for\n"
    "                  --idle-ms), close (effEditClose), idle=MS, click=X/Y (press and release at\n"
    "                  X,Y, then idle for --idle-ms), png=FILE (save the window as a PNG file),\n"
    "                  close-plugin (effClose with the editor still open, then the host window\n"
    "                  goes; must be the last step), key=NAME (press and release a key: an X keysym\n"
    "                  name such as Tab, Return, Escape, BackSpace or a, shift+NAME with shift),\n"
    "                  type=TEXT (type printable characters key by key), keys=NAME/NAME/... (press\n"
    "                  and release keys named as for key one after another with no idling between\n"
    "                  them, sent to the X server together: they reach the plug-in at once, as a fast\n"
    "                  typist's keys do on a host that lags), size=W/H (resize the host window and\n"
    "                  the plug-in's window); key, keys, type and size idle for --idle-ms after;\n"
    "                  focus-other-window (show a top-level window of the host's own beside the\n"
    "                  editor and give it the input focus; idles until the X server reports that it\n"
    "                  has it, at most --wait-ms), expect-other-window-focused (fails the run (exit\n"
    "                  status 1) naming the window that has the input focus, unless that other\n"
    "                  window still has it; only after focus-other-window);\n"
    "                  wait-colour=X/Y/RRGGBB[/TOLERANCE] (idle until the editor's pixel at X,Y is\n"
    "                  within TOLERANCE, default 8, of the colour in each channel), wait-not-colour=\n"
    "                  X/Y/RRGGBB[/TOLERANCE] (until it is not), wait-file=PATH (until PATH exists);\n"
    "                  a wait that does not hold within --wait-ms fails the run (exit status 1)\n"
    "                  naming the step, and saves a picture of the window; prints\n"
    "                  'editor: step K STEP' after each; an editor left open is closed at the end\n"
    "  --wait-ms       how long a wait step waits at most, default 30000\n"
    "  --report-automation  print the plug-in's automation calls as 'automation: begin INDEX',\n"
    "                  'automation: automate INDEX VALUE', 'automation: end INDEX' (on with --editor)\n";

// Returns 1, the exit status for an unusable file or plug-in, so callers can write return
// fail(...).
int fail(const juce::String& message)
{
    std::fprintf(stderr, "tamro_render: error: %s\n", message.toRawUTF8());
    return 1;
}

// Returns 2, the exit status for a malformed command line.
int usageError(const juce::String& message)
{
    std::fprintf(stderr, "tamro_render: %s\n%s", message.toRawUTF8(), kUsage);
    return 2;
}

bool parseNumber(const juce::String& text, double& value)
{
    auto t = text.trim();
    // Only digits, signs, the point and exponent letters get through, so words such as nan or inf
    // never reach the conversion.
    if (t.isEmpty() || ! t.containsOnly("0123456789.-+eE"))
        return false;
    value = t.getDoubleValue();
    // A conversion that yields a non-finite value is refused.
    return std::isfinite(value);
}

// A whole number from min to max.
bool parseWholeNumber(const juce::String& text, int min, int max, int& value)
{
    double d = 0.0;
    // Whole means no fractional part: "3.0" gives 3, "2.5" and values outside min to max fail.
    if (! parseNumber(text, d) || d != std::floor(d) || d < min || d > max)
        return false;
    value = (int) d;
    return true;
}

// "ID=VALUE": a parameter number and a float, where nan, inf and -inf are
// accepted too.
bool parseParameterWrite(const juce::String& text, std::vector<std::pair<int, float>>& writes)
{
    const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf("=", false, false).trim().toLowerCase();
    // The explicit "=" test is needed because upToFirstOccurrenceOf returns the whole text when
    // there is none, so "5" alone would pass as an id; at most six digits keeps the id inside an
    // int.
    if (id.isEmpty() || ! id.containsOnly("0123456789") || id.length() > 6 || ! text.contains("="))
        return false;
    double value = 0.0;
    // valueText is lower case, so "NaN" and "INF" are accepted too; parseNumber alone would refuse
    // these words.
    if (valueText == "nan")
        value = std::numeric_limits<double>::quiet_NaN();
    else if (valueText == "inf" || valueText == "+inf")
        value = std::numeric_limits<double>::infinity();
    else if (valueText == "-inf")
        value = -std::numeric_limits<double>::infinity();
    else if (! parseNumber(valueText, value))
        return false;
    // The id is not checked against the plug-in's parameter count here; run does that once the
    // plug-in is loaded.
    writes.emplace_back(id.getIntValue(), (float) value);
    return true;
}

// "open,idle=300,click=20/40,png=a.png,close,close-plugin": steps of the editor
// sequence. Every step but open needs an open editor before it (as far as
// the list says), and nothing may follow close-plugin.
bool parseSequence(const juce::String& text, std::vector<Options::Step>& steps)
{
    using Step = Options::Step;
    // A repeated --editor-sequence replaces the earlier steps rather than adding to them.
    steps.clear();
    // editorOpen follows open and close through the list; otherWindowFocused is set by
    // focus-other-window. idle, wait-file and close-plugin are accepted whether or not the list
    // has opened the editor.
    bool editorOpen = false, otherWindowFocused = false;
    for (const auto& word : juce::StringArray::fromTokens(text, ",", ""))
    {
        const auto item = word.trim();
        const auto name = item.upToFirstOccurrenceOf("=", false, false);
        const auto argument = item.fromFirstOccurrenceOf("=", false, false);
        const bool hasArgument = item.contains("=");
        // Any item after close-plugin fails the whole list, so close-plugin can only come last.
        if (! steps.empty() && steps.back().kind == Step::closePlugin)
            return false;

        Step step;
        step.text = item;
        if (name == "open" && ! hasArgument)
        {
            step.kind = Step::open;
            editorOpen = true;
        }
        else if (name == "close" && ! hasArgument && editorOpen)
        {
            step.kind = Step::close;
            editorOpen = false;
        }
        else if (name == "close-plugin" && ! hasArgument)
            step.kind = Step::closePlugin;
        else if (name == "png" && editorOpen && argument.isNotEmpty())
        {
            step.kind = Step::png;
            step.file = argument;
        }
        else if (name == "idle" && parseWholeNumber(argument, 0, kMaxIdleMs, step.ms))
            step.kind = Step::idle;
        else if (name == "click" && editorOpen)
        {
            // "click=20/40" gives x 20 and y 40; anything but exactly two whole numbers fails the
            // whole list.
            const auto point = juce::StringArray::fromTokens(argument, "/", "");
            if (point.size() != 2 || ! parseWholeNumber(point[0], 0, kMaxCoordinate, step.x)
                || ! parseWholeNumber(point[1], 0, kMaxCoordinate, step.y))
                return false;
            step.kind = Step::click;
        }
        else if ((name == "key" || name == "type") && editorOpen && argument.isNotEmpty())
        {
            step.kind = name == "key" ? Step::key : Step::type;
            step.file = argument;
        }
        else if (name == "keys" && editorOpen && argument.isNotEmpty())
        {
            step.kind = Step::keys;
            step.keyNames = juce::StringArray::fromTokens(argument, "/", "");
            // An empty name, as between two slashes, fails the list.
            if (step.keyNames.contains(""))
                return false;
        }
        else if (name == "focus-other-window" && ! hasArgument && editorOpen)
        {
            step.kind = Step::focusOtherWindow;
            otherWindowFocused = true;
        }
        else if (name == "expect-other-window-focused" && ! hasArgument && otherWindowFocused)
            step.kind = Step::expectOtherWindowFocused;
        else if (name == "size" && editorOpen)
        {
            const auto size = juce::StringArray::fromTokens(argument, "/", "");
            // Width and height must each be from 1 to kMaxEditorSize.
            if (size.size() != 2 || ! parseWholeNumber(size[0], 1, kMaxEditorSize, step.x)
                || ! parseWholeNumber(size[1], 1, kMaxEditorSize, step.y))
                return false;
            step.kind = Step::size;
        }
        else if ((name == "wait-colour" || name == "wait-not-colour") && editorOpen)
        {
            const auto parts = juce::StringArray::fromTokens(argument, "/", "");
            // Three or four slash-separated parts; "wait-colour=10/20/ff8000/4" waits at 10,20 for
            // ff8000 with tolerance 4, and without the fourth part the tolerance stays 8.
            if ((parts.size() != 3 && parts.size() != 4) || ! parseWholeNumber(parts[0], 0, kMaxCoordinate, step.x)
                || ! parseWholeNumber(parts[1], 0, kMaxCoordinate, step.y) || parts[2].length() != 6
                || ! parts[2].containsOnly("0123456789abcdefABCDEF")
                || (parts.size() == 4 && ! parseWholeNumber(parts[3], 0, 255, step.tolerance)))
                return false;
            // Alpha is forced to opaque; coloursMatch compares only red, green and blue anyway.
            step.colour = juce::Colour((juce::uint32) (0xff000000u | (juce::uint32) parts[2].getHexValue32()));
            step.kind = name == "wait-colour" ? Step::waitColour : Step::waitNotColour;
        }
        else if (name == "wait-file" && argument.isNotEmpty())
        {
            step.kind = Step::waitFile;
            step.file = argument;
        }
        else
            return false;
        steps.push_back(step);
    }
    // An empty list or more than kMaxSequenceSteps steps is refused, checked only after every item
    // parsed.
    return ! steps.empty() && steps.size() <= (size_t) kMaxSequenceSteps;
}

// Returns 0 when the command line is usable, else the exit status.
int parseOptions(const juce::StringArray& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Consumes the next argument as the value whatever it looks like, so "--out --rate" takes
        // "--rate" as the file name; false only at the end of the list.
        auto needValue = [&](juce::String& value) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        juce::String v;
        double d = 0.0;

        if (a == "--info")
            o.info = true;
        else if (a == "--editor")
            o.editor = true;
        else if (a == "--report-automation")
            o.reportAutomation = true;
        else if (a == "--drag")
        {
            if (! needValue(v))
                return usageError("--drag needs four whole numbers X1,Y1,X2,Y2");
            const auto parts = juce::StringArray::fromTokens(v, ",", "");
            if (parts.size() != 4)
                return usageError("--drag needs four whole numbers X1,Y1,X2,Y2");
            int points[4] = {};
            for (int p = 0; p < 4; ++p)
                if (! parseWholeNumber(parts[p], 0, kMaxCoordinate, points[p]))
                    return usageError("--drag needs four whole numbers X1,Y1,X2,Y2");
            o.drags.push_back({ points[0], points[1], points[2], points[3] });
            o.editor = true;
        }
        else if (a == "--editor-sequence")
        {
            // Options that drive the editor also switch it on, so --editor itself is optional with
            // them.
            if (! needValue(v) || ! parseSequence(v, o.sequence))
                return usageError("--editor-sequence needs steps such as open,idle=MS,click=X/Y,close,close-plugin"
                                  " (close-plugin last, open before any other step, focus-other-window before"
                                  " expect-other-window-focused)");
            o.editor = true;
        }
        else if (a == "--editor-png")
        {
            if (! needValue(v) || v.isEmpty())
                return usageError(a + " needs a file name");
            o.editorPng = v;
            o.editor = true;
        }
        else if (a == "--wait-ms")
        {
            // 0 to kMaxWaitMs whole milliseconds; 0 makes every wait step check once at most
            // before failing.
            if (! needValue(v) || ! parseNumber(v, d) || d != std::floor(d) || d < 0.0 || d > kMaxWaitMs)
                return usageError("--wait-ms needs a whole number from 0 to " + juce::String(kMaxWaitMs));
            o.waitMs = (int) d;
        }
        else if (a == "--editor-open-close" || a == "--idle-ms")
        {
            // One whole-number parse for both options, then each checks its own range.
            if (! needValue(v) || ! parseNumber(v, d) || d != std::floor(d))
                return usageError(a + " needs a whole number");
            if (a == "--editor-open-close")
            {
                if (d < 1.0 || d > kMaxOpenCloseRounds)
                    return usageError("--editor-open-close must be between 1 and " + juce::String(kMaxOpenCloseRounds));
                o.openCloseRounds = (int) d;
                o.editor = true;
            }
            else
            {
                if (d < 0.0 || d > kMaxIdleMs)
                    return usageError("--idle-ms must be between 0 and " + juce::String(kMaxIdleMs));
                o.idleMs = (int) d;
            }
        }
        else if (a == "--vary-blocks")
            o.varyBlocks = true;
        else if (a == "--help" || a == "-h")
        {
            std::fputs(kUsage, stdout);
            // -1 tells run to stop with status 0 after the help text.
            return -1;
        }
        else if (a == "--plugin" || a == "--midi" || a == "--out" || a == "--load-chunk" || a == "--save-chunk")
        {
            if (! needValue(v) || v.isEmpty())
                return usageError(a + " needs a file name");
            (a == "--plugin" ? o.plugin : a == "--midi" ? o.midi : a == "--out" ? o.out
                               : a == "--load-chunk" ? o.loadChunk : o.saveChunk) = v;
        }
        else if (a == "--set-parameter")
        {
            if (! needValue(v) || ! parseParameterWrite(v, o.parameterWrites))
                return usageError("--set-parameter needs ID=VALUE, a parameter number and a float");
        }
        else if (a == "--rate" || a == "--block" || a == "--tempo" || a == "--tail" || a == "--bits")
        {
            // These five share one number parse; the rate may have a fraction, the block and bits
            // must be whole.
            if (! needValue(v) || ! parseNumber(v, d))
                return usageError(a + " needs a number");
            if (a == "--rate")
            {
                if (d < 8000.0 || d > 768000.0)
                    return usageError("--rate must be between 8000 and 768000");
                o.rate = d;
            }
            else if (a == "--block")
            {
                if (d < 1.0 || d > kMaxBlock || d != std::floor(d))
                    return usageError("--block must be a whole number from 1 to " + juce::String(kMaxBlock));
                o.block = (int) d;
            }
            else if (a == "--tempo")
            {
                if (d < 1.0 || d > 1000.0)
                    return usageError("--tempo must be between 1 and 1000");
                o.tempo = d;
            }
            else if (a == "--tail")
            {
                if (d < 0.0 || d > MidiSchedule::kMaxSeconds)
                    return usageError("--tail must be between 0 and " + juce::String((int) MidiSchedule::kMaxSeconds));
                o.tail = d;
            }
            else
            {
                if (d != 24.0 && d != 32.0)
                    return usageError("--bits must be 24 or 32");
                o.bits = (int) d;
            }
        }
        else
            return usageError("unknown option: " + a);
    }

    // Checked after the loop, so option order does not matter; repeated options overwrite, except
    // drags and parameter writes, which accumulate.
    if (o.plugin.isEmpty())
        return usageError("--plugin is required");
    // A sequence is the whole editor session, so it cannot be combined with the default session's
    // options.
    if (! o.sequence.empty() && (! o.drags.empty() || o.editorPng.isNotEmpty() || o.openCloseRounds > 0))
        return usageError("--editor-sequence replaces --drag, --editor-png and --editor-open-close");
    // After close-plugin no plug-in remains to render or give a chunk, so a run that would need
    // one is refused up front.
    if (! o.sequence.empty() && o.sequence.back().kind == Options::Step::closePlugin
        && (o.out.isNotEmpty() || o.midi.isNotEmpty() || o.saveChunk.isNotEmpty()))
        return usageError("an editor sequence that ends in close-plugin leaves no plug-in to render or save");
    return 0;
}

juce::File fileFromArgument(const juce::String& path)
{
    // Relative paths are taken from the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Most significant byte first; bytes outside printable ASCII show as "?", so bytes 0x41 0x42 0x00
// 0x43 read "AB?C".
juce::String fourCharacters(int32_t id)
{
    juce::String s;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) ((id >> shift) & 0xff);
        s += (c >= 32 && c < 127) ? juce::String::charToString((juce::juce_wchar) c) : juce::String("?");
    }
    return s;
}

void printInfo(VstHost& host)
{
    auto& e = host.getEffect();
    const auto flags = (long) e.flags;
    juce::StringArray flagNames;
    if (flags & effFlagsHasEditor)          flagNames.add("editor");
    if (flags & effFlagsCanReplacing)       flagNames.add("replacing");
    if (flags & effFlagsProgramChunks)      flagNames.add("chunks");
    if (flags & effFlagsIsSynth)            flagNames.add("synth");
    if (flags & effFlagsNoSoundInStop)      flagNames.add("nosoundinstop");
    // Only these six flags get names; the hex value printed below shows all bits.
    if (flags & effFlagsCanDoubleReplacing) flagNames.add("doublereplacing");

    std::printf("name: %s\n", host.getString(effGetEffectName).toRawUTF8());
    std::printf("vendor: %s\n", host.getString(effGetVendorString).toRawUTF8());
    std::printf("product: %s\n", host.getString(effGetProductString).toRawUTF8());
    std::printf("unique id: '%s' %d\n", fourCharacters(e.uniqueID).toRawUTF8(), (int) e.uniqueID);
    std::printf("version: %d\n", (int) e.version);
    std::printf("vendor version: %ld\n", (long) host.dispatch(effGetVendorVersion));
    std::printf("category: %ld\n", (long) host.dispatch(effGetPlugCategory));
    std::printf("flags: %s (0x%lx)\n", flagNames.joinIntoString(" ").toRawUTF8(), flags);
    std::printf("inputs: %d\n", (int) e.numInputs);
    std::printf("outputs: %d\n", (int) e.numOutputs);
    std::printf("programs: %d\n", (int) e.numPrograms);
    std::printf("parameters: %d\n", (int) e.numParams);
    // Values come straight from the effect's getParameter, names through effGetParamName.
    for (int i = 0; i < e.numParams; ++i)
        std::printf("parameter %d: %s = %.9g\n", i, host.getString(effGetParamName, i).toRawUTF8(),
                    (double) e.getParameter(&e, i));
}

// The next block length: the fixed size, or with varying blocks a fixed
// pseudo-random sequence of lengths from 1 to the largest block.
struct BlockSizer
{
    int maxBlock;
    bool vary;
    // A fixed seed, so every run with --vary-blocks sees the same sequence of block lengths.
    uint32_t state = 0x2545F491u;

    int next()
    {
        if (! vary)
            return maxBlock;
        // A linear congruential step that wraps modulo 2^32 in unsigned arithmetic.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped before the modulo; the result runs from 1 to maxBlock, e.g. 1
        // to 512 for the default block, and so never exceeds the buffers sized from --block.
        return 1 + (int) ((state >> 8) % (uint32_t) maxBlock);
    }
};

// Renders from sample 0 to the schedule's end plus the tail in blocks, sending each block's events
// with offsets inside it and writing the outputs to the WAV file when --out is set. Without --out
// it still renders, only nothing is written.
int render(VstHost& host, const Options& o, const MidiSchedule& schedule)
{
    auto& effect = host.getEffect();
    const int numOutputs = effect.numOutputs;
    if (numOutputs < 1)
        return fail("the plug-in has no outputs");

    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::File outFile;
    if (o.out.isNotEmpty())
    {
        outFile = fileFromArgument(o.out);
        if (! outFile.getParentDirectory().createDirectory())
            return fail("cannot create the folder of " + outFile.getFullPathName());
        // The old file is deleted first, so the stream starts on an empty file instead of adding
        // to it.
        outFile.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(outFile);
        if (! stream->openedOk())
            return fail("cannot write " + outFile.getFullPathName());
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), o.rate, (unsigned int) numOutputs, o.bits, {}, 0));
        if (writer == nullptr)
            return fail("cannot write a WAV file to " + outFile.getFullPathName());
        // Ownership passes only once the writer exists; on failure the unique_ptr still owns and
        // frees the stream.
        stream.release();  // the writer owns it now
    }

    // Buffers hold the largest block; every n below is at most o.block.
    std::vector<std::vector<float>> channels((size_t) numOutputs, std::vector<float>((size_t) o.block, 0.0f));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());

    // Samples in the render, e.g. an end at 88200 with --tail 0.5 at 44100 Hz gives 88200 + 22050
    // = 110250. With no MIDI file and no tail it is 0 and no block runs.
    const int64_t total = schedule.getEndSample() + (int64_t) std::llround(o.tail * o.rate);
    const auto& events = schedule.getEvents();
    size_t nextEvent = 0;
    std::vector<VstHost::MidiEvent> blockEvents;
    BlockSizer sizer { o.block, o.varyBlocks };

    for (int64_t pos = 0; pos < total;)
    {
        // The last block is cut short to end exactly at total.
        const int n = (int) std::min<int64_t>(sizer.next(), total - pos);

        blockEvents.clear();
        // Events are sorted by sample, so nextEvent only moves forward and each event goes into
        // the one block that contains it.
        while (nextEvent < events.size() && events[nextEvent].sample < pos + n)
        {
            VstHost::MidiEvent e;
            // The offset inside the block, e.g. an event at sample 700 in a block starting at 512
            // gets 188.
            e.deltaFrames = (int) (events[nextEvent].sample - pos);
            std::memcpy(e.data, events[nextEvent].data, 3);
            blockEvents.push_back(e);
            ++nextEvent;
        }

        VstHost::Transport transport;
        transport.samplePosition = (double) pos;
        // Tempo and quarter position are taken at the block start only; a tempo change inside a
        // block shows in the time info from the next block on.
        transport.tempo = schedule.getTempoAt(pos);
        transport.ppqPosition = schedule.getPpqAt(pos);

        // Cleared every block so that samples the plug-in leaves unwritten are silence rather than
        // the previous block's audio.
        for (auto& c : channels)
            std::fill(c.begin(), c.end(), 0.0f);
        host.processBlock(blockEvents, transport, pointers.data(), n);

        // Exactly n frames are written per block, so the file holds total frames.
        if (writer != nullptr && ! writer->writeFromFloatArrays(pointers.data(), numOutputs, n))
            return fail("writing " + outFile.getFullPathName() + " failed");
        pos += n;
    }

    if (writer != nullptr)
    {
        writer.reset();  // flushes and closes the file
        std::printf("rendered %lld samples (%.3f s) at %g Hz, %d channels, to %s\n", (long long) total,
                    (double) total / o.rate, o.rate, numOutputs, outFile.getFullPathName().toRawUTF8());
    }
    return 0;
}

// The resident set size of this process in kB, 0 when unknown.
long residentKilobytes()
{
    // The VmRSS line of /proc/self/status reads like "VmRSS:  12345 kB"; getLargeIntValue takes
    // the leading number.
    const auto status = juce::File("/proc/self/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines(status))
        if (line.startsWith("VmRSS:"))
            return line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
    return 0;
}

// Ends the process with a message when the editor session outlives its time
// budget (a plug-in that hangs in an editor call), so that a caller never
// waits forever.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::milliseconds budget)
        : thread([this, budget] {
              std::unique_lock<std::mutex> lock(mutex);
              if (! done.wait_for(lock, budget, [this] { return finished; }))
              {
                  std::fprintf(stderr, "tamro_render: error: the editor session did not end within %lld s\n",
                               (long long) std::chrono::duration_cast<std::chrono::seconds>(budget).count());
                  std::fflush(stderr);
                  // _exit ends the process at once, without destructors or atexit handlers, so a
                  // plug-in stuck in an editor call cannot hold up the exit.
                  _exit(1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared last, so the mutex, condition variable and flag exist before the thread that uses
    // them starts in the constructor.
    std::thread thread;
};

// Opens the editor, prints its sizes and idles it for idleMs.
bool openAndShow(EditorHost& editor, int idleMs, juce::String& error)
{
    // On failure the sizes are not printed and nothing idles; error holds the reason.
    if (! editor.open(error))
        return false;
    int width = 0, height = 0;
    editor.getPluginWindowSize(width, height);
    std::printf("editor: reported size %d x %d\n", editor.getReportedWidth(), editor.getReportedHeight());
    std::printf("editor: window %d x %d\n", width, height);
    std::fflush(stdout);
    editor.idleFor(idleMs);
    return true;
}

// The time budget of a session: each open may wait up to 5 s for the window
// and idles once; each drag or click idles twice at most; keys, text and
// resizes idle once and waits wait at most --wait-ms, each with 5 s to
// spare; focusing the other window may wait 5 s for it to show and then
// --wait-ms for the focus, with 5 s to spare, and checking its focus has
// 5 s; 30 s more cover everything else.
std::chrono::milliseconds editorBudget(const Options& o)
{
    // One open beyond the rounds is counted for the default session's final open; a sequence's
    // opens add to that, and all sums are in long long milliseconds.
    long long opens = (long long) o.openCloseRounds + 1, clicks = (long long) o.drags.size(), idles = 0;
    using Step = Options::Step;
    for (const auto& step : o.sequence)
    {
        opens += step.kind == Step::open ? 1 : 0;
        clicks += step.kind == Step::click ? 1 : 0;
        idles += step.ms;
        // A key, keys, the text and a resize idle once; each typed key a
        // little more.
        if (step.kind == Step::key || step.kind == Step::keys || step.kind == Step::type || step.kind == Step::size)
            idles += o.idleMs + 5000LL + (step.kind == Step::type ? 100LL * step.file.length() : 0LL);
        if (step.kind == Step::waitColour || step.kind == Step::waitNotColour || step.kind == Step::waitFile)
            idles += o.waitMs + 5000LL;
        if (step.kind == Step::focusOtherWindow)
            idles += 5000LL + o.waitMs + 5000LL;
        if (step.kind == Step::expectOtherWindowFocused)
            idles += 5000LL;
    }
    // E.g. the default session with --idle-ms 500, no rounds and no drags: 30000 + 1 * 5500 =
    // 35500 ms; three rounds and two drags add 3 * 5500 + 2 * 2 * 500 = 18500 more.
    return std::chrono::milliseconds(30000 + opens * (5000LL + o.idleMs) + clicks * 2LL * o.idleMs + idles);
}

// Whether two colours are within tolerance of each other in each channel.
bool coloursMatch(juce::Colour a, juce::Colour b, int tolerance)
{
    // Alpha is ignored; e.g. 255,128,0 and 250,130,3 match with the default tolerance 8.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Idles the editor until the wait step holds or --wait-ms passed. On a
// timeout error says what was awaited and what was seen, and a picture of
// the window is saved next to the report.
bool runWait(EditorHost& editor, const Options::Step& step, int number, const Options& o, juce::String& error)
{
    using Step = Options::Step;
    juce::Colour seen;
    juce::String readError;
    bool readable = true;
    // The check is called again and again by idleUntil until it holds or waitMs passes; it records
    // the last pixel and read result for the message below.
    const bool held = editor.idleUntil([&] {
        if (step.kind == Step::waitFile)
            return fileFromArgument(step.file).exists();
        readable = editor.readPixel(step.x, step.y, seen, readError);
        // A failed read never counts as holding, for wait-colour and wait-not-colour alike;
        // otherwise a match is wanted for wait-colour and a mismatch for wait-not-colour.
        return readable && coloursMatch(seen, step.colour, step.tolerance) == (step.kind == Step::waitColour);
    }, o.waitMs);
    if (held)
        return true;

    error = "step " + juce::String(number) + " " + step.text + ": ";
    if (step.kind == Step::waitFile)
        error << "the file " << fileFromArgument(step.file).getFullPathName() << " did not appear";
    else if (! readable)
        error << readError;
    else
        error << "the pixel at " << step.x << "," << step.y << " stayed "
              << (step.kind == Step::waitColour ? "other than " : "") << step.colour.toDisplayString(false)
              << " (it was " << seen.toDisplayString(false) << ")";
    error << " within " << o.waitMs << " ms";
    if (editor.isOpen())
    {
        // The process id and step number in the name keep pictures of parallel runs and of
        // different steps apart.
        const auto picture = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("tamro_render-" + juce::String((int) getpid()) + "-step"
                                               + juce::String(number) + ".png");
        juce::String pngError;
        error << "; " << (editor.savePng(picture, pngError) ? "the window then: " + picture.getFullPathName() : pngError);
    }
    return false;
}

int runSequence(EditorHost& editor, const Options& o)
{
    using Step = Options::Step;
    juce::String error;
    int number = 0;
    // number counts finished steps, so number + 1 in a failure message is the failing step's
    // position counted from 1.
    for (const auto& step : o.sequence)
    {
        switch (step.kind)
        {
            case Step::open:
                if (! openAndShow(editor, o.idleMs, error))
                    return fail(error);
                break;
            case Step::close:
                editor.close();
                break;
            case Step::idle:
                editor.idleFor(step.ms);
                break;
            // A click is a drag that starts and ends at the same point, followed by one more idle.
            case Step::click:
                if (! editor.drag(step.x, step.y, step.x, step.y, o.idleMs, error))
                    return fail(error);
                editor.idleFor(o.idleMs);
                break;
            case Step::png:
                if (! editor.savePng(fileFromArgument(step.file), error))
                    return fail(error);
                break;
            // The effect is closed here with the editor open; run then sees no loaded plug-in and
            // returns.
            case Step::closePlugin:
                editor.closePluginWithEditorOpen();
                break;
            case Step::key:
            case Step::type:
                if (! (step.kind == Step::key ? editor.pressKey(step.file, error) : editor.typeText(step.file, error)))
                    return fail("step " + juce::String(number + 1) + " " + step.text + ": " + error);
                editor.idleFor(o.idleMs);
                break;
            case Step::keys:
                if (! editor.pressKeysTogether(step.keyNames, error))
                    return fail("step " + juce::String(number + 1) + " " + step.text + ": " + error);
                editor.idleFor(o.idleMs);
                break;
            case Step::focusOtherWindow:
                if (! editor.focusOtherWindow(o.waitMs, error))
                    return fail("step " + juce::String(number + 1) + " " + step.text + ": " + error);
                break;
            case Step::expectOtherWindowFocused:
            {
                juce::String focusedInstead;
                if (! editor.otherWindowHasFocus(focusedInstead))
                    return fail("step " + juce::String(number + 1) + " " + step.text + ": the input focus is on "
                                + focusedInstead + ", not on the other window");
                break;
            }
            case Step::size:
                if (! editor.resize(step.x, step.y, error))
                    return fail("step " + juce::String(number + 1) + " " + step.text + ": " + error);
                editor.idleFor(o.idleMs);
                break;
            case Step::waitColour:
            case Step::waitNotColour:
            case Step::waitFile:
                if (! runWait(editor, step, number + 1, o, error))
                    return fail(error);
                break;
        }
        // Printed only once a step succeeded, so the last line shows how far a failed run got.
        std::printf("editor: step %d %s\n", ++number, step.text.toRawUTF8());
        std::fflush(stdout);
    }
    // Closes an editor the list left open.
    editor.close();
    return 0;
}

int runEditor(VstHost& host, const Options& o)
{
    // Built first, so its budget covers connecting as well; it is destroyed at any return below,
    // which stops its thread.
    const Watchdog watchdog(editorBudget(o));

    EditorHost editor(host);
    juce::String error;
    if (! editor.connect(error))
        return fail(error);

    if (! o.sequence.empty())
        return runSequence(editor, o);

    // The resident set size after each round shows whether memory grows from one open-close to the
    // next.
    for (int round = 1; round <= o.openCloseRounds; ++round)
    {
        if (! editor.open(error))
            return fail(error);
        editor.idleFor(o.idleMs);
        editor.close();
        std::printf("editor: round %d of %d, rss %ld kB\n", round, o.openCloseRounds, residentKilobytes());
        std::fflush(stdout);
    }

    // With only rounds asked for, the session ends here without the final open.
    if (o.openCloseRounds > 0 && o.editorPng.isEmpty() && o.drags.empty())
        return 0;

    if (! openAndShow(editor, o.idleMs, error))
        return fail(error);

    for (const auto& d : o.drags)
    {
        if (! editor.drag(d.x1, d.y1, d.x2, d.y2, o.idleMs, error))
            return fail(error);
        std::printf("editor: dragged from %d,%d to %d,%d\n", d.x1, d.y1, d.x2, d.y2);
        std::fflush(stdout);
        editor.idleFor(o.idleMs);
    }

    if (o.editorPng.isNotEmpty())
    {
        const auto f = fileFromArgument(o.editorPng);
        if (! editor.savePng(f, error))
            return fail(error);
        std::printf("editor: saved %s\n", f.getFullPathName().toRawUTF8());
    }
    editor.close();
    return 0;
}

int run(const juce::StringArray& args)
{
    Options o;
    // Any status ends the run: -1 after --help becomes exit status 0, usage errors keep their 2.
    if (const int status = parseOptions(args, o))
        return status < 0 ? 0 : status;

    MidiSchedule schedule;
    juce::String error;
    // The MIDI and chunk files are read before the plug-in is loaded, so a bad input file fails
    // without loading it.
    if (o.midi.isNotEmpty())
    {
        if (! schedule.load(fileFromArgument(o.midi), o.rate, o.tempo, error))
            return fail(error);
    }
    else
        schedule.makeEmpty(o.rate, o.tempo);

    juce::MemoryBlock chunkToLoad;
    if (o.loadChunk.isNotEmpty())
    {
        auto f = fileFromArgument(o.loadChunk);
        if (! f.existsAsFile())
            return fail("chunk file not found: " + f.getFullPathName());
        if (! f.loadFileAsData(chunkToLoad))
            return fail("cannot read chunk file " + f.getFullPathName());
        if (chunkToLoad.getSize() == 0)
            return fail("chunk file is empty: " + f.getFullPathName());
    }

    VstHost host;
    if (! host.load(fileFromArgument(o.plugin), error))
        return fail(error);

    // Automation is always reported while the editor runs.
    host.setReportAutomation(o.reportAutomation || o.editor);
    // effOpen, rate and block size come before the information, the chunk and the parameters,
    // which all need an open effect.
    host.open(o.rate, o.block);
    if (o.info)
        printInfo(host);
    if (chunkToLoad.getSize() > 0)
        host.setChunk(chunkToLoad);
    for (const auto& [id, value] : o.parameterWrites)
    {
        // Each id is checked against the plug-in's count only now; earlier writes in the list have
        // already been applied when a later one fails.
        if (id >= host.getEffect().numParams)
        {
            // Closed before failing so the plug-in still gets effClose and the library is
            // unloaded.
            host.close();
            return fail("the plug-in has no parameter " + juce::String(id));
        }
        host.setParameter(id, value);
    }

    // The plug-in stays switched on through both the editor session and the render.
    host.resume();
    int status = 0;
    if (o.editor)
        status = runEditor(host, o);
    // Only a sequence ending in close-plugin leaves the host unloaded here.
    if (! host.isLoaded())
        return status;  // the editor sequence closed the plug-in
    // Renders when audio or MIDI was asked for, or when neither --info nor an editor was; nothing
    // renders after a failed editor session.
    if (status == 0 && (o.out.isNotEmpty() || o.midi.isNotEmpty() || ! (o.info || o.editor)))
        status = render(host, o, schedule);
    // Processing stops before the chunk is read, so it reflects the state at the end of the
    // render.
    host.suspend();

    if (status == 0 && o.saveChunk.isNotEmpty())
    {
        auto chunk = host.getChunk();
        auto f = fileFromArgument(o.saveChunk);
        if (chunk.getSize() == 0)
            status = fail("the plug-in returned no chunk");
        else if (! f.getParentDirectory().createDirectory() || ! f.replaceWithData(chunk.getData(), chunk.getSize()))
            status = fail("cannot write chunk file " + f.getFullPathName());
    }

    // Reached whatever the status, so the plug-in is closed and unloaded before exit.
    host.close();
    return status;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    // argv[0] is skipped; each argument is read as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return run(args);
}
