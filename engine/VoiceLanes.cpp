/*
 * Renders a channel's busy InstrumentVoices side by side: their per-frame state is copied into
 * per-field lane arrays, one vector kernel advances every lane by one frame, and each voice's
 * sample is added into the output. ensurePacked keeps the lanes as long as the busy list still
 * matches the packed voices; otherwise it unpacks and packs again. pack refuses lists that are too
 * short or too long, hold another voice kind or channel, or mix sample rates, and render then
 * returns false so the caller renders scalar voices. While packed, each voice's lanes pointer is
 * set and its changing state lives only in the lanes until unpack writes it back. prepareInputs
 * recomputes the channel-wide values each frame before run picks a kernel.
 */
#include "engine/VoiceLanes.h"

#include "engine/InstrumentVoice.h"
#include "engine/ParameterTables.h"
#include "engine/SynthBaseChannel.h"
#include "engine/TempoSync.h"
#include "engine/VoiceFrameMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Starts on the widest path this CPU runs.
VoiceLanes::VoiceLanes(SynthBase::Channel& owner)
    : channel(owner), path(widestSupportedPath()), state()
{
    // exp2Matches caches its answer in a function-local static, so only the first constructed
    // instance pays for the check.
    inputs.vectorExp2 = exp2Matches();
}

// Writes any packed lanes back so the voices hold their current state once the lanes are gone.
VoiceLanes::~VoiceLanes()
{
    unpack();
}

bool VoiceLanes::exp2Matches()
{
    // The lambda runs once per process; the language makes that first initialisation thread-safe.
    static const bool matches = [] {
        // Every 2^-12 from -4 to 4 and a few far ones; exp2Lanes gives the
        // same on every path (the same operations).
        constexpr int kCount = 32768 + 8;
        // Static so that about 256 KB of floats (2 × 32776 × 4 bytes) stays off the stack.
        static float x[kCount], lanes[kCount];
        for (int i = 0; i < 32768; ++i)
            x[i] = -4.0f + (float) i / 4096.0f;
        const float far[8] = { 127.9f, -127.9f, 200.0f, -200.0f, 1.0e-30f, -1.0e-30f, 0.0f, -0.0f };
        for (int i = 0; i < 8; ++i)
            x[32768 + i] = far[i];
        exp2LanesSSE2(x, lanes, kCount);
        for (int i = 0; i < kCount; ++i)
        {
            const float library = std::exp2(x[i]);
            // Bits, not ==: a -0.0 against +0.0, or two NaNs, must also agree for the paths to
            // give the same samples.
            if (std::memcmp(&library, &lanes[i], sizeof library) != 0)
                return false;
        }
        return true;
    }();
    return matches;
}

bool VoiceLanes::isSupported(VoiceRenderPath p)
{
    // __builtin_cpu_supports is the GCC/Clang runtime CPU query, so this reflects the running
    // machine rather than the build.
    switch (p)
    {
    case VoiceRenderPath::reference:
    case VoiceRenderPath::sse2:
        return true;
    case VoiceRenderPath::avx2:
        return __builtin_cpu_supports("avx2");
    case VoiceRenderPath::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl");
    }
    // Only reached for a value outside the enumerators.
    return false;
}

// Never returns reference: that path is only ever chosen through setPath.
VoiceRenderPath VoiceLanes::widestSupportedPath()
{
    if (isSupported(VoiceRenderPath::avx512))
        return VoiceRenderPath::avx512;
    if (isSupported(VoiceRenderPath::avx2))
        return VoiceRenderPath::avx2;
    return VoiceRenderPath::sse2;
}

VoiceRenderPath VoiceLanes::setPath(VoiceRenderPath p)
{
    // Lanes packed for the old path are written back first, so no voice state is stranded when the
    // kernel changes.
    unpack();
    // Asking for reference always succeeds, and render then declines every frame.
    path = isSupported(p) ? p : widestSupportedPath();
    return path;
}

bool VoiceLanes::ensurePacked(SynthBase::Voice* head, bool listMayHaveChanged)
{
    if (isPacked)
    {
        // Still the same busy voices in the same order? A voice joins the
        // busy list at its head, and none leaves it without being asked
        // (which writes the lanes back), so between events the ends tell.
        // After an event every link is checked, each on its own, so that
        // the loads do not wait for one another.
        bool same = packedCount > 0 ? head == packed[0] && packed[packedCount - 1]->next == nullptr : head == nullptr;
        if (same && listMayHaveChanged)
            for (int i = 0; i + 1 < packedCount; ++i)
                same &= packed[i]->next == packed[i + 1];
        if (same)
            return true;
        unpack();
    }
    return pack(head);
}

bool VoiceLanes::pack(SynthBase::Voice* head)
{
    int count = 0;
    double rate = 0.0;
    // First pass only validates, so a refusal leaves every voice untouched and nothing packed.
    for (SynthBase::Voice* v = head; v != nullptr; v = v->next, ++count)
    {
        // A 33rd voice finds count already at 32 and rejects the whole list.
        if (count == VoiceLaneState::kCapacity || v->renderKind != &InstrumentVoice::kRenderKind || v->channel != &channel)
            return false;
        const InstrumentVoice& voice = static_cast<const InstrumentVoice&>(*v);
        if (count == 0)
            rate = voice.sampleRate;
        // One rate for all: the lanes share their rates.
        if (voice.sampleRate != rate || voice.lfo.sampleRate != rate || voice.oscillator.sampleRate != rate
            || voice.highPass.sampleRate != rate || voice.lowPass.sampleRate != (double) (float) rate
            || voice.inverseRate != 1.0 / rate)
            return false;
    }

    // One or two voices: the scalar voice is as fast.
    if (count < kFewestVoices)
        return false;

    int i = 0;
    // Second pass copies; lane i follows list position i, which render relies on to add samples in
    // list order.
    for (SynthBase::Voice* v = head; v != nullptr; v = v->next, ++i)
    {
        InstrumentVoice& voice = static_cast<InstrumentVoice&>(*v);
        packed[i] = &voice;
        exchange(voice, i, true);
        state.lpVelocityFactorWide[i] = voice.lpVelocityFactor;
        // An int64 mask matching the width of the double lanes.
        state.sustaining[i] = voice.sustainLevel > 0.0f ? -1 : 0;
        state.output[i] = 0.0f;
        state.finished[i] = 0;
        // Marks the voice as held here; unpack clears it.
        voice.lanes = this;
    }
    packedCount = count;
    isPacked = true;
    return true;
}

namespace
{
// Copies a voice's field into its lane (toLanes) or back.
template <typename Field, typename Lane>
void move(bool toLanes, Field& field, Lane& lane)
{
    // The cast narrows or widens, e.g. a double counter into a double lane or a float into a float
    // lane.
    if (toLanes)
        lane = (Lane) field;
    else
        field = (Field) lane;
}

// A flag as a lane mask (all ones when set) and back.
void move(bool toLanes, bool& field, int32_t& lane)
{
    // Any nonzero lane reads back as true.
    if (toLanes)
        lane = field ? -1 : 0;
    else
        field = lane != 0;
}
} // namespace

void VoiceLanes::exchange(InstrumentVoice& voice, int i, bool toLanes)
{
    VoiceLaneState& s = state;
    const bool in = toLanes;
    // What the frames change.
    move(in, voice.frequency, s.frequency[i]);
    move(in, voice.lfoFade, s.lfoFade[i]);
    move(in, voice.lfo.phase, s.lfoPhase[i]);
    move(in, voice.rotationPhaseX, s.rotationPhaseX[i]);
    move(in, voice.rotationPhaseY, s.rotationPhaseY[i]);
    move(in, voice.oscillator.shape, s.oscillatorShape[i]);
    move(in, voice.oscillator.pulseWidth, s.oscillatorPulseWidth[i]);
    move(in, voice.oscillator.phase, s.oscillatorPhase[i]);
    move(in, voice.filterEnvelope, s.filterEnvelope[i]);
    move(in, voice.highPass.cutoff, s.highCutoff[i]);
    move(in, voice.highPass.x1, s.highX1[i]);
    move(in, voice.highPass.x2, s.highX2[i]);
    move(in, voice.highPass.y1, s.highY1[i]);
    move(in, voice.highPass.y2, s.highY2[i]);
    move(in, voice.lowPass.cutoff, s.lowCutoff[i]);
    move(in, voice.lowPass.damping, s.lowDamping[i]);
    move(in, voice.lowPass.x1, s.lowX1[i]);
    move(in, voice.lowPass.x2, s.lowX2[i]);
    move(in, voice.lowPass.y1, s.lowY1[i]);
    move(in, voice.lowPass.y2, s.lowY2[i]);
    move(in, voice.envelopeCounter, s.counter[i]);
    move(in, voice.envelopeStage, s.stage[i]);
    move(in, voice.level, s.level[i]);
    // Writing back stops here: the fields below are only read by the frames, so the voices' own
    // copies are still current.
    if (!toLanes)
        return;
    // What stays as the note set it: into the lanes only.
    move(in, voice.filterEnvelopeStep, s.filterEnvelopeStep[i]);
    move(in, voice.attackStep, s.attackStep[i]);
    move(in, voice.decayStep, s.decayStep[i]);
    move(in, voice.releaseStep, s.releaseStep[i]);
    move(in, voice.attackFrames, s.attackFrames[i]);
    move(in, voice.decayFrames, s.decayFrames[i]);
    move(in, voice.releaseFrames, s.releaseFrames[i]);
    move(in, voice.targetFrequency, s.targetFrequency[i]);
    move(in, voice.glideStep, s.glideStep[i]);
    move(in, voice.lfoFadeStep, s.lfoFadeStep[i]);
    move(in, voice.sustainLevel, s.sustainLevel[i]);
    move(in, voice.gainVelocityFactor, s.gainVelocityFactor[i]);
    move(in, voice.lpVelocityFactor, s.lpVelocityFactor[i]);
    move(in, voice.lfoKeySync, s.lfoKeySync[i]);
    move(in, voice.lpWheel, s.lpWheel[i]);
    move(in, voice.hpWheel, s.hpWheel[i]);
    move(in, voice.gainWheel, s.gainWheel[i]);
    move(in, voice.pitchWheel, s.pitchWheel[i]);
}

void VoiceLanes::unpack()
{
    // Safe to call repeatedly; the destructor, setPath and ensurePacked all rely on this.
    if (!isPacked)
        return;
    for (int i = 0; i < packedCount; ++i)
    {
        InstrumentVoice& voice = *packed[i];
        // Cleared before the copy so the voice is no longer marked as held in lanes while its
        // state is restored.
        voice.lanes = nullptr;
        exchange(voice, i, false);
        // What all lanes share.
        voice.lfo.shape = inputs.lfoShape;
        voice.lfo.pulseWidth = inputs.lfoPulseWidth;
        voice.rotationStepX = inputs.rotationStepX;
        voice.rotationStepY = inputs.rotationStepY;
        voice.highPass.damping = inputs.highDamping;
        packed[i] = nullptr;
    }
    packedCount = 0;
    isPacked = false;
}

void VoiceLanes::prepareInputs()
{
    // What InstrumentVoice's frame reads from the channel, once for all.
    const InstrumentVoice& first = *packed[0];
    // Parameters and rate are read through packed[0], so this needs at least one packed voice.
    const JSParameter* records = first.parameterRecords();
    auto real = [records](int id) { return records[id].realValue.f; };
    auto target = [records](int id) { return records[id].realTarget.f; };
    const double rate = first.sampleRate;
    VoiceLaneInputs& in = inputs;

    in.modulation = (float) channel.getModulation();

    const double freeRate = real(ParameterId::LFOFrequency);
    double keySyncRate = freeRate;
    in.lfoFromBar = false;
    in.lfoBarPhase = 0.0;
    const double barPhase = channel.barPhase;
    // The LFO follows the bar only when a finite bar position is known and host sync is switched
    // on.
    if (barPhase != SynthBase::Channel::kNoBarPosition && std::isfinite(barPhase)
        && target(ParameterId::LFOHostSync) > 0.5f)
    {
        const int i = lengthMultiplierIndex(real(ParameterId::LFOLengthMultiplier));
        in.lfoFromBar = true;
        in.lfoBarPhase = barPhase * LFOHostMultMap[i];
        if (channel.hostTempo != 0.0)
            keySyncRate = (channel.hostTempo / 60.0) * (1.0 / TimeMultMap[i]);
    }
    in.lfoIncrementKeySync = keySyncIncrement.of(keySyncRate, rate);
    // Zero while following the bar, since those voices take their phase from lfoBarPhase instead.
    in.lfoIncrementFree = freeIncrement.of(in.lfoFromBar ? 0.0 : freeRate, rate);

    in.lfoShape = InstrumentVoice::fold(real(ParameterId::LFOShape));
    in.lfoPulseWidth =
        std::max(InstrumentVoice::fold(1.0f - real(ParameterId::LFOPWM)), InstrumentVoice::kMinPulseWidth);
    in.lfoInversePulseWidth = inverseLFOPulseWidth.of(1.0, (double) in.lfoPulseWidth);
    in.lfoPhaseOffset = real(ParameterId::LFOPhaseOffset);
    in.rotationStepX = rotationIncrementX.of(target(ParameterId::RotationFreqX) * VoiceFrameMath::kTwoPi, rate);
    in.rotationStepY = rotationIncrementY.of(target(ParameterId::RotationFreqY) * VoiceFrameMath::kTwoPi, rate);

    in.lfoToLP = real(ParameterId::LFOToLP);
    in.lfoToHP = real(ParameterId::LFOToHP);
    in.lfoToGain = real(ParameterId::LFOToGain);
    in.lfoToPitch = real(ParameterId::LFOToPitch);
    in.rotationMagX = real(ParameterId::RotationMagX);
    in.rotationMagY = real(ParameterId::RotationMagY);
    in.oscillatorShape = real(ParameterId::OscShape);
    in.oscillatorPWM = real(ParameterId::OscPWM);

    // Range times bend over twelve, e.g. 2 × 0.5 / 12 ≈ 0.0833.
    const float bendSemitones = (float) (channel.getPitchBendRange() * channel.getPitchBend() / 12.0);
    in.bendFactor = (double) bendFactor.of(bendSemitones);

    const float hpFreq = real(ParameterId::HPFreq);
    // Squared in float, then widened, so the rounding matches float arithmetic.
    in.highFreqSquared = (double) (hpFreq * hpFreq);
    in.highDamping = 3.0f - real(ParameterId::HPReso);
    const float lpFreq = real(ParameterId::LPFreq);
    in.lowFreqSquared = (double) (lpFreq * lpFreq);
    in.lowResonance = 3.0f - real(ParameterId::LPReso);

    in.inverseRate = first.inverseRate;
    in.highInverseRate = highInverseRate.of(1.0, rate);
    // The rate goes through float to match lowPass.sampleRate, which pack requires to equal
    // (double)(float)rate.
    in.lowInverseRate = lowInverseRate.of(1.0, (double) (float) rate);
}

bool VoiceLanes::render(SynthBase::Voice* head, bool listMayHaveChanged, int numChannels, float* out, Retire retire,
                        void* context)
{
    // False here means nothing was rendered and the caller must render the voices itself.
    if (path == VoiceRenderPath::reference || !ensurePacked(head, listMayHaveChanged))
        return false;
    if (packedCount == 0)
        return true;
    prepareInputs();
    const bool anyFinished = run();

    if (!anyFinished)
    {
        // Added in list order, as the voices one by one add them. Every
        // channel gets the same sample from each voice, so channels that
        // hold the same value on entry hold the same sums.
        if (numChannels <= 0)
            return true;
        // Starting from out[0] gives ((out[0] + v0) + v1) + …, the same order and rounding as
        // adding voice by voice.
        float sum = out[0];
        for (int i = 0; i < packedCount; ++i)
            sum += state.output[i];
        const float first = out[0];
        for (int c = 0; c < numChannels; ++c)
        {
            // Compares bits so that a channel holding -0.0 is not given the sum built from +0.0.
            if (std::memcmp(&out[c], &first, sizeof first) == 0)
            {
                out[c] = sum;
                continue;
            }
            for (int i = 0; i < packedCount; ++i)
                out[c] += state.output[i];
        }
        return true;
    }

    // A voice has finished: back to the voices, which the channel retires.
    // Unpacking leaves the frame's results in the lanes.
    InstrumentVoice* voices[VoiceLaneState::kCapacity];
    // A copy is needed because unpack nulls packed[].
    const int count = packedCount;
    std::copy(packed, packed + count, voices);
    // unpack leaves state.output and state.finished intact, so the loop below can still read them.
    unpack();
    for (int i = 0; i < count; ++i)
    {
        // Each sample is added before the voice is retired, matching the order of the scalar path.
        for (int c = 0; c < numChannels; ++c)
            out[c] += state.output[i];
        if (state.finished[i] != 0)
        {
            voices[i]->finish(state.output[i]);
            retire(context, voices[i]);
        }
    }
    return true;
}

bool VoiceLanes::run()
{
    // A few voices fill no more than the narrower lanes: those do the same
    // work with less waste.
    const int count = packedCount;
    // Example: 6 voices on the avx512 path use the 8-wide kernel, while 4 use the 4-wide AVX2
    // kernel.
    if (path == VoiceRenderPath::avx512 && count > 4)
        return renderVoiceLanesAVX512(state, inputs, count);
    // Relies on avx2 = 2 being below avx512 = 3 in the enum order.
    if (path >= VoiceRenderPath::avx2)
        return renderVoiceLanesAVX2(state, inputs, count);
    return renderVoiceLanesSSE2(state, inputs, count);
}
