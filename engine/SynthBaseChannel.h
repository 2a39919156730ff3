#pragma once
#include "engine/JSParameterBlock.h"
#include "engine/SynthBaseVoice.h"

#include <cstdint>
#include <vector>

namespace SynthBase
{
// Frequency of each MIDI note, twelve-tone equal temperament, note 69 = 440 Hz.
extern const double MIDIFrequecyMap[128];

// Locks (true) or unlocks (false) the lock that guards the incoming queue.
using LockFunction = void (*)(bool lock, void* context);

// The centre of the voice engine: event queues, voice lists and note map, the
// parameter block and the frame loop. Runs on the audio thread only, except
// for the appends to the incoming queue, which take the lock function.
class Channel
{
public:
    struct ActionMessage
    {
        int32_t type = 0;      // 0 note on, 1 note off, 2 sustain, 3 pitch bend, 4 modulation
        int32_t time = 0;      // frame offset inside the current block
        int32_t note = 0;
        double value = 0.0;
        double velocity = 0.0;
    };

    enum { kQueueCapacity = 4096, kMaxOutputChannels = 16 };
    static constexpr double kNoBarPosition = -1000000.0;

    Channel(double baseSampleRate, LockFunction lockFunction, void* lockContext);
    virtual ~Channel();

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Voice allocation, sustain and legato.
    virtual Voice* getVoiceForNoteOn(int note);
    virtual Voice* getVoiceForNoteOff(int note);
    virtual Voice* getBusyVoice(int index);
    virtual void setSustain(float value);
    virtual float getSustain();
    virtual int getLegatoState();
    virtual double getPitchBend();
    virtual float getPitchBendRange();
    virtual double getModulation();

    // MIDI intake.
    virtual void midiNoteOn(int channel, int note, float velocity, int time, bool alreadyLocked) = 0;
    virtual void midiNoteOff(int channel, int note, float velocity, int time, bool alreadyLocked) = 0;
    virtual void midiPitchBend(int channel, float value, int time, bool alreadyLocked) = 0;
    virtual void midiControlChange(int channel, int controller, float value, int time, bool alreadyLocked) = 0;
    virtual void midiIn(unsigned char status, unsigned char data1, unsigned char data2, int time, bool alreadyLocked);

    // Parameters.
    virtual void setParameter(int id, float value);
    virtual void setParameter(int id, float value, double seconds);
    virtual void setParameterReal(int id, JSParameterData value);
    virtual void setParameterReal(int id, JSParameterData value, double seconds);
    virtual float getParameterNormalised(int id);
    virtual float getParameterNormalised(int id, bool fromCurrent);
    virtual JSParameterData getParameterRealDest(int id);
    virtual JSParameterData getParameterReal(int id);
    virtual int getNumParameters() = 0;
    virtual JSParameterInitValues getParameterInitValues(int id) = 0;
    virtual void handleParameterChange(int id, JSParameterData realValue) = 0;

    // Event queue and frame loop.
    virtual int parseActionMessage(ActionMessage* message) = 0;
    virtual void addActionMessage(ActionMessage message);
    virtual void addActionMessage(ActionMessage message, bool alreadyLocked);
    virtual int getNumTailSamples();
    virtual void prepareForSampleBuffer(unsigned long blockStart, int numFrames);
    virtual void postProcessFrame(float* frame);
    virtual void setSamplerate(double rate);

    // Renders one engine frame into out (outputChannelCount floats, zeroed by the caller).
    void getFrame(unsigned long frame, float* out);

    // Applies, in order, the messages of the working queue that no frame has
    // applied yet, and empties it. For a block rendered in pieces because the
    // incoming queue filled: the messages left are those of the frame at which
    // the next piece starts, and they must not wait for a frame that the next
    // preparation would never apply them on.
    void applyRemainingMessages();

    static int Compare(const void* a, const void* b);

    // Written by the processor: tempo once per block (0 without a play head),
    // bar phase before every frame (kNoBarPosition without a bar position).
    double hostTempo = 0.0;
    double barPhase = kNoBarPosition;

    JSParameterBlock* getParameterBlock() const { return parameterBlock; }

    // The ramped and the target real value of parameter id as floats: what
    // getParameterReal and getParameterRealDest return, read without a
    // virtual call for the per-frame paths of the voices and effects.
    float realValue(int id) const
    {
        return hasParameter(id) ? parameterBlock->parameters[id].realValue.f : 0.0f;
    }
    float realTarget(int id) const
    {
        return hasParameter(id) ? parameterBlock->parameters[id].realTarget.f : 0.0f;
    }
    int getIncomingCount() const { return incomingCount; }
    int getOutputChannelCount() const { return outputChannelCount; }

protected:
    bool hasParameter(int id) const
    {
        return parameterBlock != nullptr && id >= 0 && (uint32_t) id < parameterBlock->count;
    }

    // Adds a voice (owned) and pushes it onto the free list.
    void addVoice(Voice* voice);
    // Builds the parameter block from getNumParameters()/getParameterInitValues();
    // the derived channel calls it last in its constructor.
    void createParameterBlock();
    // Takes a busy voice that has finished off the busy list: onto the free
    // list, into the tail voices when it has a tail, out of the note map.
    void retireVoice(Voice* v);
    // Renders one frame of every busy voice, newest first, adding each
    // voice's samples into out in list order and retiring the voices that
    // finish. This renders them two at a time through iterateTwo; a channel
    // may render them another way that gives the same samples.
    virtual void renderBusyVoices(int numChannels, float* out);
    // Empties the changed list without notifications (end of every frame).
    void clearChangedList();
    // Moves the count incoming messages into the working queue sorted by time,
    // messages of one frame in arrival order (a stable merge sort between the
    // two queues, so nothing is allocated).
    void sortIncomingIntoWorking(int32_t count);

    ActionMessage incomingQueue[kQueueCapacity];
    ActionMessage workingQueue[kQueueCapacity];
    int32_t incomingCount = 0;
    int32_t workingCount = 0;
    int32_t workingReadIndex = 0;
    uint64_t blockStartFrame = 0;
    uint64_t currentFrame = 0;

    std::vector<Voice*> voices;
    std::vector<Voice*> tailVoices;
    Voice* freeListHead = nullptr;
    Voice* busyListHead = nullptr;

    double baseSampleRate;
    double inverseSampleRate;
    int32_t outputChannelCount = 2;
    Voice* noteMap[128] = {};
    JSParameterBlock* parameterBlock = nullptr;
    double framesInBlock = 0.0;
    float sustain = 0.0f;

    void* lockContext;
    LockFunction lockFunction;
};
} // namespace SynthBase
