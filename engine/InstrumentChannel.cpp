/*
 * Turns MIDI events into action messages and carries them out on the product's voices. The MIDI
 * handlers queue messages with a type from 0 to 4 through addActionMessage. parseActionMessage
 * then sends each one through actionTable to an action that starts, glides or releases a voice, or
 * that stores sustain, bend or modulation. The pitch-bend range is refreshed once per block. Each
 * frame the effects chain processes the summed voices, and the busy voices are rendered through
 * the vector lanes when they can be.
 */
#include "engine/InstrumentChannel.h"

#include "engine/InstrumentVoice.h"
#include "engine/ParameterMappings.h"
#include "engine/ParameterTables.h"

#include <cmath>

namespace
{
bool isValidNote(int note)
{
    return note >= 0 && note < 128;
}
} // namespace

InstrumentChannel::InstrumentChannel(double engineRate, SynthBase::LockFunction lockFunction, void* lockContext)
    : SynthBase::Channel(engineRate, lockFunction, lockContext), effects(engineRate)
{
    voices.reserve(kNumVoices);
    for (int i = 0; i < kNumVoices; ++i)
        addVoice(new InstrumentVoice(this, engineRate));

    // The table slots follow the message types the handlers queue: 0 note on, 1 note off, 2
    // sustain (controller 64), 3 pitch bend, 4 modulation (controller 1).
    actionTable[0] = &InstrumentChannel::actionNoteOn;
    actionTable[1] = &InstrumentChannel::actionNoteOff;
    actionTable[2] = &InstrumentChannel::actionSustainPedal;
    actionTable[3] = &InstrumentChannel::actionPitchBend;
    actionTable[4] = &InstrumentChannel::actionModulation;

    createParameterBlock();
}

// The effects member frees its buffers before the base destructor deletes the
// voices and the parameter block.
InstrumentChannel::~InstrumentChannel() = default;

int InstrumentChannel::getLegatoState()
{
    return getParameterReal(ParameterId::LegatoMode).f > 0.5f ? 1 : 0;
}

double InstrumentChannel::getPitchBend()
{
    return pitchBend;
}

float InstrumentChannel::getPitchBendRange()
{
    return pitchBendRange;
}

double InstrumentChannel::getModulation()
{
    return modulation;
}

// ------------------------------------------------------------------ MIDI handlers

void InstrumentChannel::queueNote(int type, int note, float velocity, int time, bool alreadyLocked)
{
    if (!isValidNote(note))
        return;
    ActionMessage message;
    message.type = type;
    message.time = time;
    message.note = note;
    // The action reads the note's frequency from value, looked up here from the note number; the
    // note check above keeps the lookup within 0..127.
    message.value = SynthBase::MIDIFrequecyMap[note];
    message.velocity = (double) velocity;
    addActionMessage(message, alreadyLocked);
}

void InstrumentChannel::midiNoteOn(int, int note, float velocity, int time, bool alreadyLocked)
{
    queueNote(0, note, velocity, time, alreadyLocked);
}

void InstrumentChannel::midiNoteOff(int, int note, float velocity, int time, bool alreadyLocked)
{
    queueNote(1, note, velocity, time, alreadyLocked);
}

void InstrumentChannel::midiPitchBend(int, float value, int time, bool)
{
    ActionMessage message;
    message.type = 3;
    message.time = time;
    message.value = (double) value;
    addActionMessage(message);
}

void InstrumentChannel::midiControlChange(int, int controller, float value, int time, bool)
{
    ActionMessage message;
    message.time = time;
    message.value = (double) value;
    // Only controllers 1 and 64 are queued; any other controller returns before anything is
    // queued.
    if (controller == 1)
        message.type = 4;
    else if (controller == 64)
        message.type = 2;
    else
        return;
    addActionMessage(message);
}

// ------------------------------------------------------------------ parameters

int InstrumentChannel::getNumParameters()
{
    return kNumParameters;
}

JSParameterInitValues InstrumentChannel::getParameterInitValues(int id)
{
    return productInitValues(id);
}

JSParameterInitValues InstrumentChannel::productInitValues(int id)
{
    JSParameterInitValues init;
    // id indexes the tables directly with no check, so it must lie within 0..kNumParameters - 1.
    init.name = ParameterNames[id];
    init.type = ParameterTypeMap[id];
    init.defaultValue = ParameterDefaultValues[id];
    init.min.f = ParameterMinValues[id];
    init.max.f = ParameterMaxValues[id];
    return init;
}

void InstrumentChannel::handleParameterChange(int, JSParameterData)
{
}

// ------------------------------------------------------------------ message actions

int InstrumentChannel::parseActionMessage(ActionMessage* message)
{
    // Types outside 0..4 are ignored, which also keeps the table index in range.
    if (message->type < 0 || message->type > 4)
        return 0;
    return (this->*actionTable[message->type])(message);
}

int InstrumentChannel::actionNoteOn(ActionMessage* message)
{
    SynthBase::Voice* voice = getVoiceForNoteOn(message->note);
    if (voice == nullptr)
        return 0;

    const float frequency = (float) message->value;
    const float velocity = (float) message->velocity;

    // With legato on, a note whose voice is held glides that voice; a voice that is not held is
    // started in either mode; a held voice with legato off is left untouched.
    if (getLegatoState() == 1 && voice->isNoteOn())
    {
        // Glide the held voice to the new pitch; its envelope runs on.
        const double glideSeconds = (double) getParameterReal(ParameterId::LegatoTime).f;
        // The three-argument form spreads the pitch change over LegatoTime seconds and works out
        // the per-frame step in the voice.
        voice->setParameter(InstrumentVoice::kFrequency, frequency, glideSeconds);
        voice->setParameter(InstrumentVoice::kVelocity, velocity);
    }
    else if (!voice->isNoteOn())
    {
        voice->setParameter(InstrumentVoice::kFrequency, frequency);
        voice->setParameter(InstrumentVoice::kVelocity, velocity);
        voice->noteOn();
    }
    return 0;
}

int InstrumentChannel::actionNoteOff(ActionMessage* message)
{
    SynthBase::Voice* voice = getVoiceForNoteOff(message->note);
    if (voice != nullptr)
        voice->noteOff();
    return 0;
}

int InstrumentChannel::actionSustainPedal(ActionMessage* message)
{
    setSustain((float) message->value);
    return 0;
}

int InstrumentChannel::actionPitchBend(ActionMessage* message)
{
    // The bend is stored raw; each voice multiplies it by the bend range in every frame.
    pitchBend = message->value;
    return 0;
}

int InstrumentChannel::actionModulation(ActionMessage* message)
{
    modulation = message->value;
    return 0;
}

// ------------------------------------------------------------------ block and frame

int InstrumentChannel::getNumTailSamples()
{
    return 300;
}

void InstrumentChannel::prepareForSampleBuffer(unsigned long blockStart, int numFrames)
{
    SynthBase::Channel::prepareForSampleBuffer(blockStart, numFrames);
    // The range is read once per block, after the base preparation and from the parameter's
    // destination value, so the voices see one range for the whole block.
    pitchBendRange = ParameterMapping::pitchBendRangeSemitones(getParameterRealDest(ParameterId::PitchBendRange).f);
}

void InstrumentChannel::postProcessFrame(float* frame)
{
    effects.process(frame, *this);
    clearChangedList();
}

void InstrumentChannel::renderBusyVoices(int numChannels, float* out)
{
    auto retire = [](void* context, SynthBase::Voice* v) { static_cast<InstrumentChannel*>(context)->retireVoice(v); };
    // Events change the busy voices; so may anything done between blocks.
    const bool listMayHaveChanged = workingReadIndex != lanesReadIndex || currentFrame != lanesFrame + 1;
    lanesReadIndex = workingReadIndex;
    lanesFrame = currentFrame;
    // When the lanes do not render, the base class renders the busy voices instead.
    if (!lanes.render(busyListHead, listMayHaveChanged, numChannels, out, retire, this))
        SynthBase::Channel::renderBusyVoices(numChannels, out);
}

void InstrumentChannel::setSamplerate(double rate)
{
    // A rate of zero, below or not a number would poison every voice and
    // effect with infinities.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    // The effects' rate stands for the channel's current rate, so an equal rate leaves the voices
    // and the effects as they are.
    if (rate == effects.getSampleRate())
        return;
    for (SynthBase::Voice* voice : voices)
        voice->setSamplerate(rate);
    effects.setSamplerate(rate);
}
