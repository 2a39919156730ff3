/*
 * Hosts one VST 2.4 plug-in from a shared object. load opens the library, calls its VSTPluginMain
 * entry with the static hostCallback and checks the AEffect it returns; open, resume,
 * processBlock, suspend and close then drive the effect through its dispatcher and function
 * pointers. Calls from the plug-in go to hostCallback, which finds the instance through the
 * file-level currentHost pointer and passes them to handleHostOpcode. That method answers from the
 * host's own state, such as the VstTimeInfo that processBlock fills before each block. close
 * undoes resume and open in reverse order and then unloads the library.
 */
#include "VstHost.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace
{
// The plug-in's callback carries no context of its own (the first call comes
// before the effect exists), so the host that is loading or running a plug-in
// is kept here. The tool hosts one plug-in at a time.
VstHost* currentHost = nullptr;

using EntryPoint = AEffect* (*)(audioMasterCallback);

// Upper bound on the channel counts a plug-in may report; load refuses larger or negative counts
// before open sizes the input buffers from them.
constexpr int kMaxChannels = 64;

// Automation lines may come from the plug-in's own message thread as well as
// from the thread that drives it: one line at a time, flushed at once so that
// a reader sees them in order with the host's other output.
void printAutomationLine(const char* what, int index, const float* value)
{
    // A function-local static shared by every caller, so lines printed from different threads
    // never interleave within a line.
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    if (value != nullptr)
        std::printf("automation: %s %d %.9g\n", what, index, (double) *value);
    else
        std::printf("automation: %s %d\n", what, index);
    // The flush happens while the lock is held, so lines reach stdout in the order in which
    // callers took the lock, even when stdout is a buffered pipe.
    std::fflush(stdout);
}

// Answers audioMasterCanDo from the fixed list below; a null string or any other name gets false.
// "sizeWindow" is decided by the caller before this is asked.
bool canDo(const char* what)
{
    static const char* const supported[] = { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                             "receiveVstEvents", "receiveVstMidiEvent" };
    if (what == nullptr)
        return false;
    for (auto* s : supported)
        if (std::strcmp(s, what) == 0)
            return true;
    return false;
}
} // namespace

VstHost::~VstHost()
{
    close();
}

bool VstHost::load(const juce::File& pluginFile, juce::String& error)
{
    // Releases any library from an earlier load first, so a second load never keeps two libraries
    // open.
    unload();

    if (! pluginFile.existsAsFile())
    {
        error = "plug-in not found: " + pluginFile.getFullPathName();
        return false;
    }

    // RTLD_NOW resolves all of the plug-in's symbols here, so a missing one fails the load with a
    // dlerror message instead of crashing a later call; RTLD_LOCAL keeps its symbols out of the
    // global namespace.
    library = dlopen(pluginFile.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = dlerror();
        error = "cannot load " + pluginFile.getFullPathName() + ": " + juce::String(why != nullptr ? why : "unknown error");
        return false;
    }

    auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    if (entry == nullptr)
    {
        error = pluginFile.getFullPathName() + " is not a VST plug-in: it has no VSTPluginMain entry point";
        unload();
        return false;
    }

    // Must be set before the entry point runs, because the plug-in may call the host while it is
    // still building its effect.
    currentHost = this;
    effect = entry(&VstHost::hostCallback);

    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        error = pluginFile.getFullPathName() + " is not a VST plug-in: its entry point returned "
              + (effect == nullptr ? juce::String("no effect") : juce::String("an effect with a wrong magic number"));
        // The effect is cleared before unload so that isLoaded reports false and close never
        // dispatches into a library that is gone.
        effect = nullptr;
        unload();
        return false;
    }

    // The channel counts later size the input buffers here and the output buffers in the caller,
    // so they are bounded; a null dispatcher would crash the first dispatch.
    if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0
        || effect->numOutputs > kMaxChannels || effect->dispatcher == nullptr)
    {
        error = pluginFile.getFullPathName() + " reports an unusable effect (channel counts "
              + juce::String(effect->numInputs) + " in, " + juce::String(effect->numOutputs) + " out)";
        effect = nullptr;
        unload();
        return false;
    }

    return true;
}

// No check of effect: callers need a successful load and no close since.
VstIntPtr VstHost::dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

juce::String VstHost::getString(int opcode, int index)
{
    // The plug-in writes into this zeroed buffer; forcing the last byte to zero afterwards bounds
    // the text even if the plug-in wrote no terminator within the 512 bytes.
    char text[512] = {};
    dispatch(opcode, index, 0, text, 0.0f);
    text[sizeof(text) - 1] = 0;
    return juce::String::fromUTF8(text);
}

void VstHost::open(double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;

    // effOpen comes first, then sample rate and block size, all before resume; opened is set right
    // after effOpen so that close knows to send effClose.
    dispatch(effOpen);
    opened = true;
    dispatch(effSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch(effSetBlockSize, 0, blockSize);

    // numInputs zeroed buffers of blockSize floats each, handed to the plug-in as silent input by
    // processBlock.
    inputChannels.assign((size_t) effect->numInputs, std::vector<float>((size_t) blockSize, 0.0f));
    inputPointers.clear();
    for (auto& c : inputChannels)
        inputPointers.push_back(c.data());
    // Keeps the pointer array non-empty for a plug-in with no inputs, so processReplacing is never
    // given an empty array.
    if (inputPointers.empty())
        inputPointers.push_back(nullptr);
}

void VstHost::resume()
{
    // Switches the plug-in on, then starts processing; running lets suspend undo this exactly
    // once.
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running = true;
}

void VstHost::suspend()
{
    // Does nothing unless resume ran, so close may call it in any state; stop and switch-off go in
    // the reverse order of resume.
    if (! running)
        return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running = false;
}

void VstHost::close()
{
    if (effect != nullptr)
    {
        // Order: suspend, effClose only if effOpen was sent, then unload; calling close a second
        // time reaches only unload.
        suspend();
        if (opened)
            dispatch(effClose);
        opened = false;
        effect = nullptr;  // effClose deletes it
    }
    unload();
}

void VstHost::unload()
{
    // currentHost is cleared only if it points here, after which hostCallback answers 0 to
    // everything but audioMasterVersion.
    if (library != nullptr)
        dlclose(library);
    library = nullptr;
    if (currentHost == this)
        currentHost = nullptr;
}

juce::MemoryBlock VstHost::getChunk()
{
    void* data = nullptr;
    // The plug-in points data at memory it keeps; the MemoryBlock built below copies those bytes
    // so the caller owns them. Null or a size of zero or less gives an empty block.
    auto size = dispatch(effGetChunk, 1, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    return juce::MemoryBlock(data, (size_t) size);
}

void VstHost::setChunk(const juce::MemoryBlock& chunk)
{
    // The plug-in may keep the pointer for the duration of the call only.
    juce::MemoryBlock copy(chunk);
    // The byte count goes in value and the pointer in ptr.
    dispatch(effSetChunk, 1, (VstIntPtr) copy.getSize(), copy.getData());
}

void VstHost::setParameter(int index, float value)
{
    effect->setParameter(effect, index, value);
}

void VstHost::processBlock(const std::vector<MidiEvent>& events, const Transport& transport,
                           float** outputs, int numSamples)
{
    // timeInfo is rebuilt from zero every block, so no field survives from the previous one; the
    // plug-in reads it through audioMasterGetTime.
    timeInfo = {};
    timeInfo.samplePos = transport.samplePosition;
    timeInfo.sampleRate = sampleRate;
    timeInfo.ppqPos = transport.ppqPosition;
    timeInfo.tempo = transport.tempo;
    // Fixed 4/4 metre: the bar start is the quarter position rounded down to a multiple of 4, e.g.
    // ppq 9.5 gives floor(2.375) * 4 = 8.
    timeInfo.barStartPos = std::floor(transport.ppqPosition / 4.0) * 4.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid
                   | (transport.playing ? kVstTransportPlaying : 0);

    // effProcessEvents is sent only for blocks with events. The records and the list are members,
    // so they outlive the dispatch and keep their capacity from block to block.
    if (! events.empty())
    {
        midiEvents.assign(events.size(), VstMidiEvent {});
        // Two zeroed words for the header named beside eventList, then one pointer per event.
        eventList.assign(2 + events.size(), 0);
        auto* list = reinterpret_cast<VstEvents*>(eventList.data());
        list->numEvents = (int) events.size();

        for (size_t i = 0; i < events.size(); ++i)
        {
            auto& e = midiEvents[i];
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof(VstMidiEvent);
            e.deltaFrames = events[i].deltaFrames;
            // Always three bytes; shorter messages carry the zeros the caller left after them.
            std::memcpy(e.midiData, events[i].data, 3);
            list->events[i] = reinterpret_cast<VstEvent*>(&e);
        }
        dispatch(effProcessEvents, 0, 0, list);
    }

    // Cleared every block so the plug-in always reads silence, whatever it wrote into these
    // buffers during the previous call.
    for (auto& c : inputChannels)
        std::fill(c.begin(), c.end(), 0.0f);

    // numSamples must not exceed the block size given to open, since each input buffer holds only
    // that many floats.
    effect->processReplacing(effect, inputPointers.data(), outputs, numSamples);
}

VstIntPtr VstHost::hostCallback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // Answered before the host check, so the plug-in gets the version even when no host is
    // current.
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (currentHost == nullptr)
        return 0;
    return currentHost->handleHostOpcode(opcode, index, value, ptr, opt);
}

VstIntPtr VstHost::handleHostOpcode(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case audioMasterBeginEdit:
            // The three automation opcodes print only while reporting is on and always answer 0.
            if (reportAutomation)
                printAutomationLine("begin", index, nullptr);
            return 0;
        case audioMasterAutomate:
            if (reportAutomation)
                printAutomationLine("automate", index, &opt);
            return 0;
        case audioMasterEndEdit:
            if (reportAutomation)
                printAutomationLine("end", index, nullptr);
            return 0;
        case audioMasterSizeWindow:
            // 1 only when a handler is installed and accepts the size, index being the width and
            // value the height.
            return onSizeWindow != nullptr && onSizeWindow(index, (int) value) ? 1 : 0;
        case audioMasterGetTime:
            // The address of the member itself; its contents are those of the latest processBlock,
            // all zero before the first block.
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case audioMasterGetSampleRate:
            // Rounded to the nearest whole number, e.g. 44100.0 gives 44100.
            return (VstIntPtr) std::llround(sampleRate);
        case audioMasterGetBlockSize:
            return maxBlockSize;
        case audioMasterGetCurrentProcessLevel:
            // Rendering is never tied to real time, so the plug-in is told it runs offline.
            return kVstProcessLevelOffline;
        case audioMasterCanDo:
            // "sizeWindow" is claimed only when a handler is installed, matching what
            // audioMasterSizeWindow would answer.
            if (onSizeWindow != nullptr && ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
                return 1;
            return canDo(static_cast<const char*>(ptr)) ? 1 : 0;
        case audioMasterGetVendorString:
            // Fixed strings copied into the plug-in's buffer; the answer is 1 even when ptr is
            // null.
            if (ptr != nullptr)
                std::strcpy(static_cast<char*>(ptr), "Quorvanda");
            return 1;
        case audioMasterGetProductString:
            if (ptr != nullptr)
                std::strcpy(static_cast<char*>(ptr), "tamro_render");
            return 1;
        case audioMasterGetVendorVersion:
            return 1;
        default:
            return 0;
    }
}
