/*
 * Test doubles for the base channel. FakeVoice writes a fixed level into each frame, finishes once
 * when a test flags it, and records its calls and tail counters. TestChannel builds a channel at
 * 88200 Hz whose FakeVoices have levels 1, 2, 4, 8 and so on; it logs each decoded MIDI call,
 * applied action message and parameter change, and exposes the protected lists and queues. Tests
 * drive it through play, release and render, which call the base class's getVoiceForNoteOn,
 * getVoiceForNoteOff and getFrame.
 */
#pragma once
// Small stand-ins for the base channel's tests: a voice whose state is
// scripted by the test and a channel that records what reaches it.
#include "engine/InstrumentChannel.h"
#include "engine/ParameterTables.h"
#include "engine/SynthBaseChannel.h"

#include <vector>

class FakeVoice : public SynthBase::Voice
{
public:
    FakeVoice(SynthBase::Channel* owner, double rate, float outputLevel)
        : SynthBase::Voice(owner, rate), level(outputLevel)
    {
    }

    // Id 0 sets the frequency and id 1 the velocity, and other ids are ignored. getParameter
    // returns the velocity for any id other than 0.
    void setParameter(int id, float value) override
    {
        if (id == 0)
            frequency = value;
        else if (id == 1)
            velocity = value;
    }
    // Stores the requested seconds so a test can read which ramp time was asked for.
    void setParameter(int id, float value, double seconds) override
    {
        setParameter(id, value);
        glideSeconds = seconds;
    }
    float getParameter(int id) override { return id == 0 ? frequency : velocity; }
    void setSamplerate(double rate) override { sampleRate = rate; }
    // The voice counts as sustained while its owning channel's sustain value is at least 0.5.
    bool isSustained() override { return channel->getSustain() >= 0.5f; }
    void noteOn() override
    {
        held = true;
        ++noteOns;
    }
    void noteOff() override
    {
        held = false;
        ++noteOffs;
    }
    bool isNoteOn() override { return held; }
    // Writes level into each channel. It returns true only on the call after finishOnNextIterate
    // was set, and that call also clears the flag and drops the key, so the channel sees a voice
    // that ended by itself.
    bool iterate(int numChannels, float* frame) override
    {
        ++iterations;
        for (int c = 0; c < numChannels; ++c)
            frame[c] = level;
        const bool finished = finishOnNextIterate;
        finishOnNextIterate = false;
        if (finished)
            held = false;
        return finished;
    }
    void renderTailFrame(int numChannels, float* frame) override
    {
        // Logs the channel's tailCounter on each call, which shows a test how many tail frames ran
        // and how the counter moved.
        tailCountersSeen.push_back(tailCounter);
        for (int c = 0; c < numChannels; ++c)
            frame[c] = tailLevel;
    }

    // The value iterate writes into every channel of the frame.
    float level;
    float tailLevel = 0.0f;
    bool held = false;
    bool finishOnNextIterate = false;
    int noteOns = 0;
    int noteOffs = 0;
    int iterations = 0;
    float frequency = 0.0f;
    float velocity = 0.0f;
    // Stays -1 until the glide overload of setParameter is called.
    double glideSeconds = -1.0;
    std::vector<int> tailCountersSeen;
};

// The product's 55 parameters followed by two extra ones that exercise the
// integer (id 55, -10..10) and squared (id 56, 1..5) mappings.
class TestChannel : public SynthBase::Channel
{
public:
    // Ids just past the product's parameters, answered by getParameterInitValues below.
    static constexpr int kIntegerId = kNumParameters;
    static constexpr int kSquaredId = kNumParameters + 1;

    struct MidiCall
    {
        char kind;  // 'n' on, 'f' off, 'b' bend, 'c' controller
        int channel;
        int number;
        float value;
        int time;
        bool locked;
    };

    // One applied action message: its type, stamped time and note, and the block offset of the
    // frame it was applied on.
    struct Applied
    {
        int32_t type;
        int32_t time;
        int32_t note;
        int32_t rel;
    };

    explicit TestChannel(int numVoices = 4, int tailSamples = 300, SynthBase::LockFunction lock = nullptr,
                         void* context = nullptr)
        : SynthBase::Channel(88200.0, lock, context), tail(tailSamples)
    {
        for (int i = 0; i < numVoices; ++i)
        {
            // Voice i gets output level 2^i, so a summed frame shows which voices played. For
            // example, 12 means voices 2 and 3.
            FakeVoice* v = new FakeVoice(this, 88200.0, (float) (1 << i));
            fakes.push_back(v);
            addVoice(v);
        }
        createParameterBlock();
    }

    int getLegatoState() override { return legato; }

    void midiNoteOn(int channel, int note, float velocity, int time, bool locked) override
    {
        midiCalls.push_back({'n', channel, note, velocity, time, locked});
    }
    void midiNoteOff(int channel, int note, float velocity, int time, bool locked) override
    {
        midiCalls.push_back({'f', channel, note, velocity, time, locked});
    }
    void midiPitchBend(int channel, float value, int time, bool locked) override
    {
        midiCalls.push_back({'b', channel, 0, value, time, locked});
    }
    void midiControlChange(int channel, int controller, float value, int time, bool locked) override
    {
        midiCalls.push_back({'c', channel, controller, value, time, locked});
    }

    int getNumParameters() override { return kNumParameters + 2; }
    // The integer entry keeps its range in min.i and max.i, the squared entry in min.f and max.f.
    // Every other id takes the product's own table.
    JSParameterInitValues getParameterInitValues(int id) override
    {
        JSParameterInitValues init;
        if (id == kIntegerId)
        {
            init.name = "Integer";
            init.type = 1;
            init.defaultValue = 0.5f;
            init.min.i = -10;
            init.max.i = 10;
        }
        else if (id == kSquaredId)
        {
            init.name = "Squared";
            init.type = 2;
            init.defaultValue = 0.5f;
            init.min.f = 1.0f;
            init.max.f = 5.0f;
        }
        else
        {
            init = InstrumentChannel::productInitValues(id);
        }
        return init;
    }
    void handleParameterChange(int id, JSParameterData realValue) override
    {
        notifications.push_back({id, realValue});
    }

    // Records every message with the block offset of the frame it was applied on.
    int parseActionMessage(ActionMessage* message) override
    {
        // currentFrame - blockStartFrame is cut to int32, so a block that crosses a 32-bit wrap
        // still gives a small offset.
        const int32_t rel = (int32_t) (currentFrame - blockStartFrame);
        applied.push_back({message->type, message->time, message->note, rel});
        return 0;
    }

    int getNumTailSamples() override { return tail; }
    // Records the mixed frame and then runs the base class's post-processing, so lastOut holds the
    // frame after that step.
    void postProcessFrame(float* frame) override
    {
        ++postProcessCalls;
        lastFrameBeforeEffects[0] = frame[0];
        lastFrameBeforeEffects[1] = frame[1];
        SynthBase::Channel::postProcessFrame(frame);
    }

    // Starts a note the way the product's note-on action does.
    FakeVoice* play(int note)
    {
        // noteOn is skipped when the returned voice is already on, so playing a held key neither
        // restarts the voice nor counts a second noteOn.
        auto* v = static_cast<FakeVoice*>(getVoiceForNoteOn(note));
        if (v != nullptr && !v->isNoteOn())
            v->noteOn();
        return v;
    }
    FakeVoice* release(int note)
    {
        // Returns null when no voice is mapped to the note, which the tests use to show that a key
        // is unmapped.
        auto* v = static_cast<FakeVoice*>(getVoiceForNoteOff(note));
        if (v != nullptr)
            v->noteOff();
        return v;
    }
    void render(unsigned long frame)
    {
        // Renders one frame into a zeroed stereo buffer and keeps the result in lastOut.
        float out[2] = {0.0f, 0.0f};
        getFrame(frame, out);
        lastOut[0] = out[0];
        lastOut[1] = out[1];
    }

    // Read access to the protected state for the tests.
    SynthBase::Voice* mapped(int note) const { return noteMap[note]; }
    SynthBase::Voice* freeHead() const { return freeListHead; }
    SynthBase::Voice* busyHead() const { return busyListHead; }
    const std::vector<SynthBase::Voice*>& tailList() const { return tailVoices; }
    std::size_t tailCapacity() const { return tailVoices.capacity(); }
    int workingCountNow() const { return workingCount; }
    const ActionMessage& incoming(int i) const { return incomingQueue[i]; }
    JSParameter& param(int id) { return parameterBlock->parameters[id]; }
    double baseRate() const { return baseSampleRate; }

    int busyCount() const
    {
        int n = 0;
        // Walks the singly linked list through next; freeCount does the same for the free list.
        for (auto* v = busyListHead; v != nullptr; v = v->next)
            ++n;
        return n;
    }
    int freeCount() const
    {
        int n = 0;
        for (auto* v = freeListHead; v != nullptr; v = v->next)
            ++n;
        return n;
    }

    int legato = 0;
    int tail;
    std::vector<FakeVoice*> fakes;  // owned by the base channel
    std::vector<MidiCall> midiCalls;
    std::vector<Applied> applied;
    std::vector<std::pair<int, JSParameterData>> notifications;
    int postProcessCalls = 0;
    float lastFrameBeforeEffects[2] = {0.0f, 0.0f};
    float lastOut[2] = {0.0f, 0.0f};
};
