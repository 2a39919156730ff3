#pragma once
#include <juce_core/juce_core.h>
#include <pluginterfaces/fst/fst.h>

#include <cstdint>
#include <functional>
#include <vector>

// A minimal VST 2.4 host for one plug-in on one thread: loads the shared
// object, answers the plug-in's host callback (version, time info, sample rate,
// block size, process level, capabilities, editor window size, automation) and
// forwards opcodes, MIDI events and audio blocks to it.
class VstHost
{
public:
    // One short MIDI message at a frame offset inside the next block.
    struct MidiEvent
    {
        int deltaFrames = 0;
        unsigned char data[3] = {};
    };

    // Musical position reported through audioMasterGetTime for the next block.
    struct Transport
    {
        double samplePosition = 0.0;
        double tempo = 120.0;
        double ppqPosition = 0.0;
        bool playing = true;
    };

    VstHost() = default;
    ~VstHost();

    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    // Loads the plug-in and calls its entry point. On failure returns false and
    // describes why in error; nothing stays loaded.
    bool load(const juce::File& pluginFile, juce::String& error);

    AEffect& getEffect() const { return *effect; }
    // False before load and after close.
    bool isLoaded() const { return effect != nullptr; }

    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // A string answer of the plug-in (effGetEffectName, effGetParamName, ...).
    juce::String getString(int opcode, int index = 0);

    // effOpen, effSetSampleRate, effSetBlockSize.
    void open(double sampleRate, int maxBlockSize);
    // effMainsChanged 1, effStartProcess.
    void resume();
    // effStopProcess, effMainsChanged 0.
    void suspend();
    // effClose and unloading. Also done by the destructor.
    void close();

    // Program chunk (effGetChunk / effSetChunk with index 1).
    juce::MemoryBlock getChunk();
    void setChunk(const juce::MemoryBlock& chunk);

    // effect->setParameter: the normalised value of parameter index.
    void setParameter(int index, float value);

    // Delivers one block's events (effProcessEvents) and renders the block.
    // outputs: getEffect().numOutputs channels of at least numSamples floats.
    void processBlock(const std::vector<MidiEvent>& events, const Transport& transport,
                      float** outputs, int numSamples);

    // When on, every automation call of the plug-in is printed on stdout as
    // one line, as it arrives:
    //   automation: begin INDEX
    //   automation: automate INDEX VALUE
    //   automation: end INDEX
    void setReportAutomation(bool shouldReport) { reportAutomation = shouldReport; }

    // Answers the plug-in's request to resize its editor window (width,
    // height); without it the host declines. Also makes the host say it can
    // "sizeWindow".
    std::function<bool(int, int)> onSizeWindow;

private:
    static VstIntPtr hostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr handleHostOpcode(int opcode, int index, VstIntPtr value, void* ptr, float opt);
    void unload();

    void* library = nullptr;
    AEffect* effect = nullptr;
    bool opened = false;
    bool running = false;
    bool reportAutomation = false;

    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    VstTimeInfo timeInfo {};

    std::vector<VstMidiEvent> midiEvents;
    std::vector<VstIntPtr> eventList;  // a VstEvents record: count, padding, pointers
    std::vector<std::vector<float>> inputChannels;
    std::vector<float*> inputPointers;
};
