/*
 * Implements the channel's shared engine: MIDI bytes decoded into the derived channel's note,
 * controller and bend handlers; voices kept on a free and a busy doubly linked list plus a
 * 128-entry note map; the parameter block built, set and read through the JSParameter helpers; and
 * a two-queue event system. Messages are appended to the incoming queue under the lock function,
 * moved time-sorted into the working queue by prepareForSampleBuffer, and applied by getFrame on
 * their exact frame. The derived constructor adds its voices with addVoice and then calls
 * createParameterBlock. Each block runs prepareForSampleBuffer, then getFrame once per frame,
 * which renders tail voices before busy voices.
 */
#include "engine/SynthBaseChannel.h"

#include <algorithm>

namespace SynthBase
{
// Indexed by MIDI note number, 0 to 127.
const double MIDIFrequecyMap[128] = {
    8.1757989156, 8.661957218, 9.1770239974, 9.7227182413,
    10.3008611535, 10.9133822323, 11.5623257097, 12.2498573744,
    12.9782717994, 13.75, 14.5676175474, 15.4338531643,
    16.3515978313, 17.3239144361, 18.3540479948, 19.4454364826,
    20.6017223071, 21.8267644646, 23.1246514195, 24.4997147489,
    25.9565435987, 27.5, 29.1352350949, 30.8677063285,
    32.7031956626, 34.6478288721, 36.7080959897, 38.8908729653,
    41.2034446141, 43.6535289291, 46.249302839, 48.9994294977,
    51.9130871975, 55.0, 58.2704701898, 61.735412657,
    65.4063913251, 69.2956577442, 73.4161919794, 77.7817459305,
    82.4068892282, 87.3070578583, 92.4986056779, 97.9988589954,
    103.826174395, 110.0, 116.5409403795, 123.470825314,
    130.8127826503, 138.5913154884, 146.8323839587, 155.563491861,
    164.8137784564, 174.6141157165, 184.9972113558, 195.9977179909,
    207.65234879, 220.0, 233.081880759, 246.9416506281,
    261.6255653006, 277.1826309769, 293.6647679174, 311.1269837221,
    329.6275569129, 349.228231433, 369.9944227116, 391.9954359817,
    415.3046975799, 440.0, 466.1637615181, 493.8833012561,
    523.2511306012, 554.3652619537, 587.3295358348, 622.2539674442,
    659.2551138257, 698.456462866, 739.9888454233, 783.9908719635,
    830.6093951599, 880.0, 932.3275230362, 987.7666025122,
    1046.5022612024, 1108.7305239075, 1174.6590716696, 1244.5079348883,
    1318.5102276515, 1396.912925732, 1479.9776908465, 1567.981743927,
    1661.2187903198, 1760.0, 1864.6550460724, 1975.5332050245,
    2093.0045224048, 2217.461047815, 2349.3181433393, 2489.0158697766,
    2637.020455303, 2793.825851464, 2959.9553816931, 3135.963487854,
    3322.4375806396, 3520.0, 3729.3100921447, 3951.066410049,
    4186.0090448096, 4434.92209563, 4698.6362866785, 4978.0317395533,
    5274.0409106059, 5587.6517029281, 5919.9107633862, 6271.926975708,
    6644.8751612791, 7040.0, 7458.6201842894, 7902.132820098,
    8372.0180896192, 8869.8441912599, 9397.272573357, 9956.0634791066,
    10548.0818212118, 11175.3034058561, 11839.8215267723, 12543.853951416,
};

// lockFunction may be null; the queue code then runs without taking any lock.
Channel::Channel(double rate, LockFunction lock, void* context)
    : baseSampleRate(rate), inverseSampleRate(1.0 / rate), lockContext(context), lockFunction(lock)
{
    // The tail list never holds more than the voices; reserving here keeps
    // the frame loop free of allocation.
    tailVoices.reserve(128);
}

Channel::~Channel()
{
    // The block and its five arrays come from createParameterBlock with new and new[]; a channel
    // that never called it has nothing to free.
    if (parameterBlock != nullptr)
    {
        delete[] parameterBlock->parameters;
        delete[] parameterBlock->changedList;
        delete[] parameterBlock->rampList;
        delete[] parameterBlock->scratch;
        delete[] parameterBlock->movingList;
        delete parameterBlock;
        parameterBlock = nullptr;
    }
    // Every voice given to addVoice is owned here; the free, busy and tail lists only link these
    // same objects, so they are cleared, not freed.
    for (Voice* voice : voices)
        delete voice;
    freeListHead = nullptr;
    busyListHead = nullptr;
    voices.clear();
    tailVoices.clear();
}

// ------------------------------------------------------------------ voice lists

namespace
{
// A voice with no prev is taken to be the head, so voice must be on the list that head starts;
// otherwise that head is overwritten.
void unlink(Voice*& head, Voice* voice)
{
    if (voice->prev != nullptr)
        voice->prev->next = voice->next;
    else
        head = voice->next;
    if (voice->next != nullptr)
        voice->next->prev = voice->prev;
    voice->next = nullptr;
    voice->prev = nullptr;
}

// Pushing at the front keeps the busy list newest first, the order that stealing, legato and
// getBusyVoice rely on.
void pushFront(Voice*& head, Voice* voice)
{
    voice->prev = nullptr;
    voice->next = head;
    if (head != nullptr)
        head->prev = voice;
    head = voice;
}

bool isValidNote(int note)
{
    return note >= 0 && note < 128;
}
} // namespace

void Channel::addVoice(Voice* voice)
{
    voices.push_back(voice);
    voice->isFree = 1;
    pushFront(freeListHead, voice);
}

// The order of choice is: the legato voice, then the voice already mapped to note (a retrigger),
// then a free voice, stealing one when none is free. Null for a note outside 0..127 or when the
// channel has no voices.
Voice* Channel::getVoiceForNoteOn(int note)
{
    if (!isValidNote(note))
        return nullptr;

    // Legato: the newest voice, while held, takes every new note.
    if (getLegatoState() == 1 && busyListHead != nullptr && busyListHead->isNoteOn())
    {
        Voice* head = busyListHead;
        // The old note is unmapped so that its later note off cannot reach the voice now playing
        // the new note.
        if (isValidNote(head->note))
            noteMap[head->note] = nullptr;
        head->note = note;
        noteMap[note] = head;
        return head;
    }

    // A key struck again while still mapped reuses its own voice rather than taking a second one.
    if (noteMap[note] != nullptr)
        return noteMap[note];

    bool stolen = false;
    if (freeListHead == nullptr)
    {
        if (busyListHead == nullptr)
            return nullptr;

        // The oldest released voice, else the oldest voice of all.
        Voice* victim = nullptr;
        Voice* last = nullptr;
        // victim is overwritten on each released voice, so it ends as the oldest one; with busy
        // list A held, B released, C released (newest first), C is stolen.
        for (Voice* v = busyListHead; v != nullptr; v = v->next)
        {
            if (!v->isNoteOn())
                victim = v;
            last = v;
        }
        if (victim == nullptr)
            victim = last;

        // The victim goes onto the free list so that the common path below takes it straight back
        // off.
        victim->tailCounter = 0;
        unlink(busyListHead, victim);
        victim->isFree = 1;
        pushFront(freeListHead, victim);
        stolen = true;
    }

    Voice* v = freeListHead;
    unlink(freeListHead, v);
    v->isFree = 0;
    pushFront(busyListHead, v);

    // A free voice may still be sounding its tail; once reused it must leave the tail list or it
    // would be rendered twice in a frame.
    auto inTail = std::find(tailVoices.begin(), tailVoices.end(), v);
    if (inTail != tailVoices.end())
        tailVoices.erase(inTail);

    noteMap[note] = v;

    // v->note still holds the stolen voice's old note here. That note's mapping is cleared so its
    // later note off finds nothing, and the voice it mapped to is released.
    if (stolen && v->note != note && v->isNoteOn() && isValidNote(v->note))
    {
        Voice* previous = noteMap[v->note];
        if (previous != nullptr && previous->isNoteOn())
            previous->noteOff();
        if (v->isSustained())
            v->noteOff();
        noteMap[v->note] = nullptr;
    }

    v->note = note;
    return v;
}

// The mapping is removed in every case. Null when no voice had the note or when that voice reports
// isSustained, so the caller releases only voices not held by sustain.
Voice* Channel::getVoiceForNoteOff(int note)
{
    if (!isValidNote(note))
        return nullptr;

    Voice* v = noteMap[note];
    noteMap[note] = nullptr;
    if (v == nullptr || v->isSustained())
        return nullptr;
    return v;
}

// Counts only voices with their note on, newest first: with busy list held, released, held, index
// 1 gives the third voice. Null for a negative index or one past the count.
Voice* Channel::getBusyVoice(int index)
{
    int count = 0;
    for (Voice* v = busyListHead; v != nullptr; v = v->next)
    {
        if (!v->isNoteOn())
            continue;
        if (count == index)
            return v;
        ++count;
    }
    return nullptr;
}

void Channel::setSustain(float value)
{
    sustain = value;
    // Above 0.5 is pedal down and is only stored; at or below, every voice with its note on is
    // checked against the note map.
    if (value > 0.5f)
        return;

    for (Voice* v = busyListHead; v != nullptr; v = v->next)
    {
        if (!v->isNoteOn())
            continue;
        // A held voice whose note is no longer mapped had its note off swallowed by
        // getVoiceForNoteOff while the pedal was down.
        if (!isValidNote(v->note) || noteMap[v->note] == nullptr)
        {
            // Its key went up while the pedal held it.
            v->noteOff();
        }
        else
        {
            // Its key is down: older voices of the same note held by the
            // pedal are let go.
            for (Voice* other = busyListHead; other != nullptr; other = other->next)
                if (other != v && other->note == v->note)
                    other->noteOff();
        }
    }
}

float Channel::getSustain()
{
    return sustain;
}

int Channel::getLegatoState()
{
    // With 0 the legato branch of getVoiceForNoteOn is taken only in a channel that overrides
    // this.
    return 0;
}

double Channel::getPitchBend()
{
    return 0.0;
}

float Channel::getPitchBendRange()
{
    return 0.0f;
}

double Channel::getModulation()
{
    return 0.0;
}

// ------------------------------------------------------------------ MIDI intake

void Channel::midiIn(unsigned char status, unsigned char data1, unsigned char data2, int time, bool alreadyLocked)
{
    // Data bytes carry seven bits; anything else is a corrupt event and would
    // index past the note tables.
    if (((data1 | data2) & 0x80) != 0)
        return;

    // High nibble is the message kind, low nibble the MIDI channel; kinds other than note off,
    // note on, controller and pitch bend are ignored.
    const int kind = status >> 4;
    const int channel = status & 0x0F;

    switch (kind)
    {
        case 0x8:
            midiNoteOff(channel, data1, (float) data2 / 127.0f, time, alreadyLocked);
            break;
        case 0x9:
            // A note on with velocity 0 is a note off, passed on at velocity 1.
            if (data2 == 0)
                midiNoteOff(channel, data1, 1.0f, time, alreadyLocked);
            else
                midiNoteOn(channel, data1, (float) data2 / 127.0f, time, alreadyLocked);
            break;
        case 0xB:
            midiControlChange(channel, data1, (float) data2 / 127.0f, time, alreadyLocked);
            break;
        case 0xE:
        {
            // Fourteen bits, data2 the high seven. 0 gives -1 and 16383 gives +1; the centre 8192
            // gives 8192 / 16383 * 2 - 1, about 0.00006.
            const int bend = (data2 << 7) + data1;
            midiPitchBend(channel, (float) bend / 16383.0f * 2.0f - 1.0f, time, alreadyLocked);
            break;
        }
        default:
            break;
    }
}

// ------------------------------------------------------------------ parameters

void Channel::createParameterBlock()
{
    // A negative parameter count is taken as zero.
    const int count = std::max(0, getNumParameters());

    JSParameterBlock* block = new JSParameterBlock();
    // The trailing () zero-fills each array, so every listed flag and count starts clear.
    block->parameters = new JSParameter[(size_t) count]();
    block->changedList = new int32_t[(size_t) count]();
    block->rampList = new int32_t[(size_t) count]();
    block->scratch = new float[(size_t) count]();
    block->movingList = new int32_t[(size_t) count]();
    block->movingCount = 0;
    block->changedCount = 0;
    block->rampCount = 0;
    block->sampleRate = (float) baseSampleRate;
    block->count = (uint32_t) count;
    parameterBlock = block;

    for (int id = 0; id < count; ++id)
    {
        const JSParameterInitValues init = getParameterInitValues(id);
        JSParameter& p = block->parameters[id];
        p.name = init.name;
        p.type = init.type;
        p.min = init.min;
        p.max = init.max;
        p.target = init.defaultValue;
        p.current = init.defaultValue;
        p.increment = 0.0f;
        p.rampTime = 0.0f;
        p.ramping = 0;
        p.rampListed = 0;
        p.changedListed = 0;
        p.movingListed = 0;
        p.realTarget = jspRealFromNormalised(p, init.defaultValue);
        p.realValue = p.realTarget;
        // Each parameter's default is handed to the derived channel here, so its state matches the
        // block before the first block is prepared.
        handleParameterChange(id, p.realValue);
    }
}

namespace
{
// changedListed keeps each id in changedList at most once, so changedCount never exceeds the
// parameter count.
void markChanged(JSParameterBlock* block, int id)
{
    JSParameter& p = block->parameters[id];
    if (p.changedListed == 0)
    {
        p.changedListed = 1;
        block->changedList[block->changedCount++] = id;
    }
}
} // namespace

void Channel::clearChangedList()
{
    JSParameterBlock* block = parameterBlock;
    if (block == nullptr)
        return;
    for (uint32_t i = 0; i < block->changedCount; ++i)
        block->parameters[block->changedList[i]].changedListed = 0;
    block->changedCount = 0;
}

void Channel::setParameter(int id, float value)
{
    if (!hasParameter(id))
        return;
    JSP_Set_Normalised_Value(parameterBlock, (unsigned int) id, 0, value);
    markChanged(parameterBlock, id);
}

void Channel::setParameter(int id, float value, double seconds)
{
    if (!hasParameter(id))
        return;
    JSParameterBlock* block = parameterBlock;
    JSParameter& p = block->parameters[id];

    // Type 1 parameters skip the ramp list and the changed list and take the value through the
    // non-ramped path.
    if (p.type == 1)
    {
        JSP_Set_Normalised_Value(block, (unsigned int) id, 0, value);
        return;
    }
    // rampListed keeps each id in rampList at most once; a second call before the ramp ends only
    // replaces rampTime and the target.
    if (p.rampListed == 0)
    {
        p.rampListed = 1;
        block->rampList[block->rampCount++] = id;
    }
    p.rampTime = (float) seconds;
    JSP_Set_Normalised_Value(block, (unsigned int) id, 1, value);
    markChanged(block, id);
}

void Channel::setParameterReal(int id, JSParameterData value)
{
    if (!hasParameter(id))
        return;
    setParameter(id, jspNormalisedFromReal(parameterBlock->parameters[id], value));
}

void Channel::setParameterReal(int id, JSParameterData value, double seconds)
{
    if (!hasParameter(id))
        return;
    setParameter(id, jspNormalisedFromReal(parameterBlock->parameters[id], value), seconds);
}

float Channel::getParameterNormalised(int id)
{
    if (!hasParameter(id))
        return 0.0f;
    return parameterBlock->parameters[id].target;
}

float Channel::getParameterNormalised(int id, bool fromCurrent)
{
    // The default form returns the normalised target; fromCurrent converts the ramped real value
    // back to normalised instead.
    if (!fromCurrent)
        return getParameterNormalised(id);
    if (!hasParameter(id))
        return 0.0f;
    return jspNormalisedFromReal(parameterBlock->parameters[id], getParameterReal(id));
}

JSParameterData Channel::getParameterRealDest(int id)
{
    if (!hasParameter(id))
        return JSParameterData{0.0f};
    return parameterBlock->parameters[id].realTarget;
}

JSParameterData Channel::getParameterReal(int id)
{
    if (!hasParameter(id))
        return JSParameterData{0.0f};
    return parameterBlock->parameters[id].realValue;
}

// ------------------------------------------------------------------ event queue

void Channel::addActionMessage(ActionMessage message)
{
    addActionMessage(message, false);
}

void Channel::addActionMessage(ActionMessage message, bool alreadyLocked)
{
    if (!alreadyLocked && lockFunction != nullptr)
        lockFunction(true, lockContext);

    // A message arriving while the queue holds kQueueCapacity entries is dropped; getIncomingCount
    // lets the caller see the queue is full.
    if (incomingCount < kQueueCapacity)
        incomingQueue[incomingCount++] = message;

    if (!alreadyLocked && lockFunction != nullptr)
        lockFunction(false, lockContext);
}

// Orders by time alone and returns 0 on a tie; arrival order among ties comes from the stable
// merge, not from this.
int Channel::Compare(const void* a, const void* b)
{
    const int32_t ta = static_cast<const ActionMessage*>(a)->time;
    const int32_t tb = static_cast<const ActionMessage*>(b)->time;
    if (ta == tb)
        return 0;
    return ta > tb ? 1 : -1;
}

int Channel::getNumTailSamples()
{
    return 0;
}

void Channel::prepareForSampleBuffer(unsigned long blockStart, int numFrames)
{
    framesInBlock = (double) numFrames;

    JSParameterBlock* block = parameterBlock;
    if (block != nullptr)
    {
        // Each parameter changed since the last frame end gets one handleParameterChange with its
        // current real value; flags are reset before the calls.
        const uint32_t changed = block->changedCount;
        for (uint32_t i = 0; i < changed; ++i)
            block->parameters[block->changedList[i]].changedListed = 0;
        block->changedCount = 0;
        for (uint32_t i = 0; i < changed; ++i)
        {
            const int id = block->changedList[i];
            handleParameterChange(id, block->parameters[id].realValue);
        }
    }

    blockStartFrame = blockStart;

    if (incomingCount > 0)
    {
        // Sorting is done under the lock so no append lands between the move and the reset of
        // incomingCount.
        if (lockFunction != nullptr)
            lockFunction(true, lockContext);
        const int32_t count = incomingCount;
        sortIncomingIntoWorking(count);
        workingCount = count;
        incomingCount = 0;
        if (lockFunction != nullptr)
            lockFunction(false, lockContext);
    }
    else
    {
        workingCount = 0;
    }
    // getFrame starts reading the working queue from its first message.
    workingReadIndex = 0;
}

void Channel::sortIncomingIntoWorking(int32_t count)
{
    auto earlier = [](const ActionMessage& a, const ActionMessage& b) { return Compare(&a, &b) < 0; };
    ActionMessage* from = incomingQueue;
    ActionMessage* to = workingQueue;

    // Hosts deliver a block's events in time order as a rule: then a copy is all.
    if (std::is_sorted(from, from + count, earlier))
    {
        std::copy(from, from + count, to);
        return;
    }

    // Bottom-up merge sort, the runs doubling on every pass from one queue to
    // the other; std::merge takes the earlier run's message on equal times.
    for (int32_t width = 1; width < count; width *= 2)
    {
        for (int32_t lo = 0; lo < count; lo += 2 * width)
        {
            const int32_t mid = std::min(lo + width, count);
            const int32_t hi = std::min(lo + 2 * width, count);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, earlier);
        }
        std::swap(from, to);
    }
    if (from != workingQueue)
        std::copy(from, from + count, workingQueue);
}

void Channel::applyRemainingMessages()
{
    // Messages are applied in sorted order and none is skipped for its time, unlike getFrame.
    while (workingReadIndex < workingCount)
    {
        ActionMessage& message = workingQueue[workingReadIndex];
        ++workingReadIndex;
        parseActionMessage(&message);
    }
    workingCount = 0;
    workingReadIndex = 0;
}

// ------------------------------------------------------------------ frame loop

void Channel::getFrame(unsigned long frame, float* out)
{
    if (parameterBlock != nullptr)
        jspStepRamps(parameterBlock);

    currentFrame = frame;
    // The unsigned subtraction wraps, so the offset stays right when the frame count passes 2^32.
    const int32_t rel = (int32_t) ((uint32_t) frame - (uint32_t) blockStartFrame);

    // Messages apply on exactly their frame. One whose time already lies
    // behind (a negative time) is dropped so that it cannot hold back the
    // rest of the block.
    while (workingReadIndex < workingCount && workingQueue[workingReadIndex].time <= rel)
    {
        ActionMessage& message = workingQueue[workingReadIndex];
        ++workingReadIndex;
        // Messages whose time is below rel are consumed without being applied.
        if (message.time == rel)
            parseActionMessage(&message);
    }

    // Clamped to 0..kMaxOutputChannels so the scratch buffers below can never overflow.
    const int numChannels = std::min<int>(std::max<int>(outputChannelCount, 0), kMaxOutputChannels);
    float scratch[kMaxOutputChannels];

    // Tail voices: count down, drop the spent ones, then render the rest.
    for (size_t i = tailVoices.size(); i-- > 0;)
    {
        Voice* v = tailVoices[i];
        const int32_t before = v->tailCounter;
        v->tailCounter = before - 1;
        if (before <= 1)
            tailVoices.erase(tailVoices.begin() + (std::ptrdiff_t) i);
    }
    for (Voice* v : tailVoices)
    {
        std::fill(scratch, scratch + numChannels, 0.0f);
        v->renderTailFrame(numChannels, scratch);
        for (int c = 0; c < numChannels; ++c)
            out[c] += scratch[c];
    }

    renderBusyVoices(numChannels, out);

    postProcessFrame(out);
}

void Channel::renderBusyVoices(int numChannels, float* out)
{
    // Two at a time: a voice's frame depends on no other voice's, so the
    // pair gives what the two would one by one; their outputs are added in
    // list order.
    float scratch[kMaxOutputChannels];
    float otherScratch[kMaxOutputChannels];
    Voice* v = busyListHead;
    while (v != nullptr)
    {
        // The next voice is read before rendering, since retireVoice unlinks v and clears its
        // links.
        Voice* following = v->next;
        std::fill(scratch, scratch + numChannels, 0.0f);
        // The last voice of an odd count renders alone through iterate.
        if (following == nullptr)
        {
            const bool finished = v->iterate(numChannels, scratch);
            for (int c = 0; c < numChannels; ++c)
                out[c] += scratch[c];
            if (finished)
                retireVoice(v);
            break;
        }
        // Read before either voice can be retired for the same reason.
        Voice* afterPair = following->next;
        std::fill(otherScratch, otherScratch + numChannels, 0.0f);
        // Bit 1 reports the first voice finished, bit 2 the second.
        const int finished = v->iterateTwo(*following, numChannels, scratch, otherScratch);
        for (int c = 0; c < numChannels; ++c)
            out[c] += scratch[c];
        if ((finished & 1) != 0)
            retireVoice(v);
        for (int c = 0; c < numChannels; ++c)
            out[c] += otherScratch[c];
        if ((finished & 2) != 0)
            retireVoice(following);
        v = afterPair;
    }
}

void Channel::retireVoice(Voice* v)
{
    // The tail list never grows past its reserved capacity, so it never reallocates; when full, a
    // retiring voice's tail is skipped. With getNumTailSamples returning 0 here, no voice enters
    // it.
    v->tailCounter = getNumTailSamples();
    if (v->tailCounter > 0 && tailVoices.size() < tailVoices.capacity())
        tailVoices.push_back(v);
    unlink(busyListHead, v);
    v->isFree = 1;
    pushFront(freeListHead, v);
    // A voice that ends while its key is still down must not stay
    // mapped: a later note off or pedal release would reach it after
    // it has been given to another note.
    if (isValidNote(v->note) && noteMap[v->note] == v)
        noteMap[v->note] = nullptr;
}

void Channel::postProcessFrame(float*)
{
    // Changes marked during a frame are dropped here without notice, so prepareForSampleBuffer
    // notifies only those made after the last frame ended.
    clearChangedList();
}

void Channel::setSamplerate(double rate)
{
    // The same rate, zero, negative or NaN rates are ignored.
    if (rate == baseSampleRate || !(rate > 0.0))
        return;
    baseSampleRate = rate;
    inverseSampleRate = 1.0 / rate;

    JSParameterBlock* block = parameterBlock;
    if (block == nullptr)
        return;
    block->sampleRate = (float) rate;
    // Every ramp ends at once: each current value jumps to its target and the real values are
    // rebuilt from it.
    for (uint32_t id = 0; id < block->count; ++id)
        block->scratch[id] = block->parameters[id].target;
    for (uint32_t id = 0; id < block->count; ++id)
    {
        JSParameter& p = block->parameters[id];
        p.current = block->scratch[id];
        p.increment = 0.0f;
        p.ramping = 0;
        p.realTarget = jspRealFromNormalised(p, p.current);
        p.realValue = p.realTarget;
    }
}
} // namespace SynthBase
