/*
 * Produces one synthesiser voice: a morphing oscillator through a high-pass and then a low-pass
 * filter, shaped by an attack-decay-sustain-release envelope, with glide, a fading LFO, two
 * rotation modulators on the oscillator's shape and pulse width, and a filter envelope. noteOn
 * latches the envelope, velocity and wheel settings. iterate runs one frame in stages: beginFrame,
 * the sines, modulateFrame, filter preparation, advanceOscillator, the oscillator sine and
 * finishFrame. iterateTwo runs the same stages for two voices side by side. Each public entry
 * calls syncLanes before it touches voice state, and renderTailFrame fades out the last sample
 * after finish.
 */
#include "engine/InstrumentVoice.h"

#include "engine/ParameterMappings.h"
#include "engine/ParameterTables.h"
#include "engine/SynthBaseChannel.h"
#include "engine/TempoSync.h"
#include "engine/VoiceFrameMath.h"
#include "engine/VoiceLanes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
using VoiceFrameMath::clampCutoff;
using VoiceFrameMath::kTwoPi;
using VoiceFrameMath::wrapRadians;
using VoiceFrameMath::wrapUnit;

// Length in frames of an envelope segment of the given stored value: its
// seconds at the envelope rate, truncated. At least one frame, so that every
// segment can end.
inline int32_t segmentFrames(float value, float rate)
{
    // Example: a value mapped to 0.5 seconds at 88200 Hz gives 44100 frames. The negated compare
    // below also sends NaN to one frame.
    const float frames = ParameterMapping::envelopeSegmentSeconds(value) * rate;
    if (!(frames >= 1.0f))
        return 1;
    if (frames >= (float) INT32_MAX)
        return INT32_MAX / 2;
    return (int32_t) frames;
}
} // namespace

const JSParameter InstrumentVoice::kNoParameters[kNumParameters] = {};
// Only its address matters: every voice of this class points renderKind at it, and iterateTwo
// compares those pointers to know that the other voice is an InstrumentVoice.
const char InstrumentVoice::kRenderKind = 0;

InstrumentVoice::InstrumentVoice(SynthBase::Channel* owner, double rate)
    : SynthBase::Voice(owner, rate)
{
    renderKind = &kRenderKind;
    sampleRate = 0.0;
    // A rate of zero, below zero or not finite falls back to 88200 Hz, so inverseRate and the
    // glide and LFO steps stay finite.
    setSamplerate(rate > 0.0 && std::isfinite(rate) ? rate : 88200.0);
}

InstrumentVoice::~InstrumentVoice() = default;

void InstrumentVoice::unpackLanes() const
{
    lanes->unpack();
}

void InstrumentVoice::setParameter(int id, float value)
{
    syncLanes();
    if (id == kFrequency)
    {
        frequency = value;
        targetFrequency = value;
        // Without a glide time the frequency jumps at once: current and target are equal, so
        // beginFrame skips the glide.
        glideStep = 0.0f;
    }
    else if (id == kVelocity)
    {
        velocity = value;
    }
}

void InstrumentVoice::setParameter(int id, float value, double seconds)
{
    syncLanes();
    if (id != kFrequency)
    {
        setParameter(id, value);
        return;
    }
    targetFrequency = value;
    const float difference = value - frequency;
    // Example: gliding from 440 to 880 Hz over 0.1 s at 88200 Hz gives 8820 frames and a step of
    // 440 / 8820, about 0.05 Hz per frame.
    const double frames = seconds * sampleRate;
    if (difference == 0.0f)
        glideStep = 0.0f;
    else if (!(frames > 0.0))
        // No glide time: an infinite step that the clamp lands exactly on the target.
        glideStep = difference > 0.0f ? INFINITY : -INFINITY;
    else
        glideStep = (float) (difference / frames);
}

float InstrumentVoice::getParameter(int id)
{
    syncLanes();
    // Reports the target, not the frequency part-way through a glide.
    if (id == kFrequency)
        return targetFrequency;
    if (id == kVelocity)
        return velocity;
    return 0.0f;
}

void InstrumentVoice::setSamplerate(double rate)
{
    syncLanes();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    inverseRate = 1.0 / rate;
    oscillator.sampleRate = rate;
    lfo.sampleRate = rate;
    lowPass.sampleRate = (double) (float) rate;
    highPass.sampleRate = rate;
    highPass.clearHistory();
}

bool InstrumentVoice::isSustained()
{
    return channel->getSustain() >= 0.5f;
}

bool InstrumentVoice::isNoteOn()
{
    syncLanes();
    return held;
}

void InstrumentVoice::noteOn()
{
    syncLanes();
    held = true;

    // Key sync restarts both rotation modulators at phase zero; without it they run on from the
    // previous note.
    if (readTarget(ParameterId::RotationKeySync) > 0.5f)
        rotationPhaseX = rotationPhaseY = 0.0;

    const float a = readTarget(ParameterId::OscAttack);
    const float d = readTarget(ParameterId::OscDecay);
    const float s = readTarget(ParameterId::OscSustain);
    const float r = readTarget(ParameterId::OscRelease);
    attack = ParameterMapping::attackDecayValue(a);
    decay = ParameterMapping::attackDecayValue(d);
    sustain = s * s * s;
    release = ParameterMapping::releaseValue(r);

    envelopeRate = (float) sampleRate;
    attackFrames = segmentFrames(attack, envelopeRate);
    decayFrames = segmentFrames(decay, envelopeRate);
    releaseFrames = segmentFrames(release, envelopeRate);

    // The steps cover 0 to 1 in attackFrames frames and 1 down to sustainLevel in decayFrames
    // frames: attackFrames 1000 gives 0.001 per frame.
    attackStep = 1.0 / attackFrames;
    sustainLevel = ParameterMapping::sustainLevel(s);
    decayStep = -(1.0 - (double) sustainLevel) / decayFrames;

    level = 0.0f;
    envelopeCounter = 0;
    envelopeStage = kAttack;

    const bool keySync = readTarget(ParameterId::LFOKeySync) > 0.5f;
    lfoKeySync = keySync;
    lfoFade = keySync ? 0.0f : 1.0f;
    const float lfoAttack = readTarget(ParameterId::LFOAttack);
    // The fade rises by lfoFadeStep per frame in beginFrame: an LFO attack of 0.5 s at 88200 Hz
    // gives 1/44100, a full fade in 44100 frames.
    lfoFadeStep = lfoAttack > 0.0f ? (float) (1.0 / (lfoAttack * sampleRate)) : 0.0f;

    filterEnvelope = 2.0 * readTarget(ParameterId::LPOffset) - 1.0;
    const float lpTime = readTarget(ParameterId::LPTime);
    filterEnvelopeStep = lpTime > 0.0f ? 1.0 / (lpTime * sampleRate) : 0.0;
    // The start is 2 × offset - 1. A negative start rises to zero by 1/(LPTime × rate) per frame.
    // A positive start and its step are both scaled by 8, with the step falling, so either way the
    // envelope reaches zero after |start| × LPTime seconds. Example: offset 0.75 gives 0.5, then
    // 4.0, which falls by 8/88200 per frame to zero in 44100 frames with an LPTime of 1 s at 88200
    // Hz.
    if (filterEnvelope > 0.0)
    {
        filterEnvelope *= 8.0;
        filterEnvelopeStep *= -8.0;
    }

    // The oscillator restarts at phase zero on every note on; the LFO restarts only with key sync.
    oscillator.phase = 0.0;
    if (keySync)
        lfo.phase = 0.0;

    lowPass.clearHistory();

    velocitySquared = velocity * velocity;
    // Velocity 0.5 gives velocitySquared 0.25 and scaled 0.8 × 0.25 + 0.2 = 0.4; velocity 0 still
    // leaves 0.2.
    const float scaled = 0.8f * velocitySquared + 0.2f;
    gainVelocityFactor = readTarget(ParameterId::GainVelMod) > 0.5f ? scaled : 1.0f;
    lpVelocityFactor = readTarget(ParameterId::LPFreqVelMod) > 0.5f ? scaled : 1.0f;
    envelopeVelocityFactor = readTarget(ParameterId::LPOffsetVelMod) > 0.5f ? velocitySquared : 1.0f;
    // Only the start is scaled, not the step: a velocity factor of 0.25 makes the sweep a quarter
    // as deep and a quarter as long.
    filterEnvelope *= envelopeVelocityFactor;

    lpWheel = readTarget(ParameterId::LFOLPModWheel) > 0.5f;
    hpWheel = readTarget(ParameterId::LFOHPModWheel) > 0.5f;
    gainWheel = readTarget(ParameterId::LFOGainModWheel) > 0.5f;
    pitchWheel = readTarget(ParameterId::LFOPitchModWheel) > 0.5f;
}

void InstrumentVoice::startRelease()
{
    envelopeStage = kRelease;
    envelopeCounter = 0;
    // The step is taken from the level reached, so the release reaches zero in releaseFrames
    // frames from any level: level 0.6 over 1000 frames falls 0.0006 per frame.
    releaseStep = releaseFrames > 0 ? (double) (-level / (float) releaseFrames) : (double) -level;
}

void InstrumentVoice::noteOff()
{
    syncLanes();
    held = false;
    // A voice that is idle or already releasing only loses its held flag.
    if (envelopeStage == kIdle || envelopeStage == kRelease)
        return;
    startRelease();
}

float InstrumentVoice::stepEnvelope()
{
    const VoiceFrameMath::EnvelopeSegments segments { attackFrames, attackStep, decayFrames, decayStep,
                                                      sustainLevel, releaseFrames, releaseStep };
    return VoiceFrameMath::stepEnvelope(envelopeCounter, envelopeStage, level, segments);
}

void InstrumentVoice::beginFrame(FrameWork& work)
{
    // Glide.
    if (frequency != targetFrequency)
    {
        // Adding the step and then clamping to the target ends the glide exactly on the target. An
        // infinite step lands there in one frame, and a zero step with a differing target snaps to
        // it at once.
        frequency += glideStep;
        if (glideStep > 0.0f)
            frequency = std::min(frequency, targetFrequency);
        else if (glideStep < 0.0f)
            frequency = std::max(frequency, targetFrequency);
        else
            frequency = targetFrequency;
    }

    // The parameter records, looked up once for the frame's many reads.
    const JSParameter* records = parameterRecords();
    auto real = [records](int id) { return records[id].realValue.f; };
    auto target = [records](int id) { return records[id].realTarget.f; };

    const float mod = (float) channel->getModulation();

    // LFO fade-in.
    if (lfoFade < 1.0f)
    {
        lfoFade += lfoFadeStep;
        if (lfoFade > 1.0f)
            lfoFade = 1.0f;
    }

    // LFO rate and host synchronisation.
    double lfoRate = real(ParameterId::LFOFrequency);
    const double barPhase = channel->barPhase;
    // Host sync needs a known, finite bar position and LFOHostSync turned on. Without key sync,
    // the phase is set from the bar position times the multiplier and the rate is set to zero.
    // With key sync and a host tempo, the rate follows the tempo: 120 bpm with a time multiplier
    // of 1 gives 2 Hz.
    if (barPhase != SynthBase::Channel::kNoBarPosition && std::isfinite(barPhase)
        && target(ParameterId::LFOHostSync) > 0.5f)
    {
        const int i = lengthMultiplierIndex(real(ParameterId::LFOLengthMultiplier));
        if (!lfoKeySync)
        {
            lfo.phase = barPhase * LFOHostMultMap[i];
            lfoRate = 0.0;
        }
        else if (channel->hostTempo != 0.0)
        {
            lfoRate = (channel->hostTempo / 60.0) * (1.0 / TimeMultMap[i]);
        }
    }

    lfo.shape = fold(real(ParameterId::LFOShape));
    lfo.pulseWidth = std::max(fold(1.0f - real(ParameterId::LFOPWM)), kMinPulseWidth);

    lfo.phase = wrapUnit(lfo.phase + lfoIncrement.of(lfoRate, lfo.sampleRate));
    // The phase offset moves only the point read in this frame; the stored phase runs on without
    // it.
    const double readPhase = wrapUnit(lfo.phase + real(ParameterId::LFOPhaseOffset));
    work.records = records;
    work.modulation = mod;
    work.lfoArgument = morphArgument(readPhase, lfo.pulseWidth);

    // Rotation modulators (phases kept within one turn so that their float
    // rounding stays fine however long the plug-in runs).
    rotationStepX = rotationIncrementX.of(target(ParameterId::RotationFreqX) * kTwoPi, sampleRate);
    rotationStepY = rotationIncrementY.of(target(ParameterId::RotationFreqY) * kTwoPi, sampleRate);
    // The arguments are the phases before this frame's step, so the first frame after key sync
    // reads phase zero.
    work.rotationArgumentX = (float) rotationPhaseX;
    work.rotationArgumentY = (float) rotationPhaseY;
    rotationPhaseX = wrapRadians(rotationPhaseX + rotationStepX);
    rotationPhaseY = wrapRadians(rotationPhaseY + rotationStepY);
}

void InstrumentVoice::modulateFrame(FrameWork& work)
{
    const JSParameter* records = work.records;
    auto real = [records](int id) { return records[id].realValue.f; };
    const float mod = work.modulation;
    const float lfoValue = morphShape(work.lfoSine, lfo.shape) * lfoFade;

    // LFO destinations.
    const float lpFactor = real(ParameterId::LFOToLP) * lfoValue * (lpWheel ? mod : 1.0f) + 1.0f;
    const float hpFactor = real(ParameterId::LFOToHP) * lfoValue * (hpWheel ? mod : 1.0f) + 1.0f;
    // The LFO is moved to 0.5 × lfo + 0.5 before it is scaled; finishFrame multiplies the output
    // by 1 - gainCut.
    const float gainCut = real(ParameterId::LFOToGain) * (0.5f * lfoValue + 0.5f) * (gainWheel ? mod : 1.0f);
    const float pitchDepth = real(ParameterId::LFOToPitch);
    const float pitchExponent = pitchDepth * pitchDepth * lfoValue * (pitchWheel ? mod : 1.0f) + 1.0f;

    const float sx = work.sineX;
    const float sy = work.sineY;
    oscillator.shape = fold(real(ParameterId::RotationMagY) * sy + real(ParameterId::OscShape));
    oscillator.pulseWidth =
        std::max(fold(real(ParameterId::RotationMagX) * sx + 1.0f - real(ParameterId::OscPWM)), kMinPulseWidth);

    // Pitch: bend and LFO; the exponent's constant 1 sounds an octave up.
    const float bendSemitones = (float) (channel->getPitchBendRange() * channel->getPitchBend() / 12.0);
    const double f = (double) bendFactor.of(bendSemitones) * (double) frequency * (double) std::exp2(pitchExponent);

    // Filter settings: their coefficients (a tangent and a division each)
    // are worked out here, ahead of the oscillator and envelope.
    // High-pass stage: cutoff tracking the pitch.
    const float hpFreq = real(ParameterId::HPFreq);
    // Example: f 880 Hz, HP Freq 0.5 and no LFO give 880 × 24 × 0.25 = 5280 Hz.
    highPass.cutoff = clampCutoff(hpFactor * f * 24.0 * (double) (hpFreq * hpFreq), 20.0, 20000.0);
    highPass.damping = 3.0f - real(ParameterId::HPReso);

    // Low-pass stage with its filter envelope.
    const float lpFreq = real(ParameterId::LPFreq);
    // The cutoff runs from f at LP Freq 0 to 20000 Hz at LP Freq 1, along LP Freq squared: f 880
    // Hz and LP Freq 0.5 give 19120 × 0.25 + 880 = 5660 Hz before the velocity factor.
    float base = (float) (lpVelocityFactor * ((20000.0 - f) * (double) (lpFreq * lpFreq) + f));
    // The envelope multiplies the cutoff by 1 + envelope and is set to zero once it crosses zero.
    // An LPTime of zero gives a zero step, so the envelope is then never applied.
    if (filterEnvelope != 0.0 && filterEnvelopeStep != 0.0)
    {
        base = (float) (base * (1.0 + filterEnvelope));
        filterEnvelope += filterEnvelopeStep;
        if ((filterEnvelopeStep > 0.0 && filterEnvelope > 0.0) || (filterEnvelopeStep < 0.0 && filterEnvelope < 0.0))
            filterEnvelope = 0.0;
    }
    lowPass.cutoff = clampCutoff((double) (lpFactor * base), 60.0, 15000.0);
    lowPass.damping = std::max((3.0f - real(ParameterId::LPReso)) * lpVelocityFactor, 0.04f);
    work.frequency = f;
    work.gainCut = gainCut;
}

void InstrumentVoice::advanceOscillator(FrameWork& work)
{
    oscillator.phase = wrapUnit(oscillator.phase + work.frequency * inverseRate);
    work.oscillatorArgument = morphArgument(oscillator.phase, oscillator.pulseWidth);
}

bool InstrumentVoice::finishFrame(const FrameWork& work, int numChannels, float* frame)
{
    const float gainCut = work.gainCut;
    const float o = morphShape(work.oscillatorSine, oscillator.shape);

    const float frameLevel = stepEnvelope();
    const float x = o * frameLevel * gainVelocityFactor * (1.0f - gainCut);

    // The high-pass is the low-pass output minus its input.
    const float yhp = highPass.filter(x) - x;
    const float y = lowPass.filter(yhp);

    if (numChannels == 2)
    {
        frame[0] = y;
        frame[1] = y;
    }
    else
    {
        for (int ch = 0; ch < numChannels; ++ch)
            frame[ch] = y;
    }

    // A zero level or an idle stage ends the voice: finish starts a release from any stage from
    // kAttack to kSustain and keeps y for the tail.
    if (frameLevel == 0.0f || envelopeStage == kIdle)
    {
        finish(y);
        return true;
    }
    return false;
}

void InstrumentVoice::finish(float y)
{
    if (envelopeStage >= kAttack && envelopeStage <= kSustain)
        startRelease();
    held = false;
    lastSample = y;
    tailGain = 1.0f;
}

bool InstrumentVoice::iterate(int numChannels, float* frame)
{
    syncLanes();
    FrameWork work;
    beginFrame(work);
    work.lfoSine = Sine::of(work.lfoArgument);
    Sine::ofPair(work.rotationArgumentX, work.rotationArgumentY, work.sineX, work.sineY);
    modulateFrame(work);
    Biquad::preparePair(highPass, lowPass);
    advanceOscillator(work);
    work.oscillatorSine = Sine::of(work.oscillatorArgument);
    return finishFrame(work, numChannels, frame);
}

int InstrumentVoice::iterateTwo(SynthBase::Voice& other, int numChannels, float* frame, float* otherFrame)
{
    syncLanes();
    if (other.renderKind != renderKind)
        return SynthBase::Voice::iterateTwo(other, numChannels, frame, otherFrame);
    // Each stage for both voices before the next stage, so that the two
    // voices' long chains of dependent operations overlap. The voices share
    // no state, so each gives what it gives on its own.
    InstrumentVoice& second = static_cast<InstrumentVoice&>(other);
    second.syncLanes();
    FrameWork work, otherWork;
    beginFrame(work);
    second.beginFrame(otherWork);
    Sine::ofPair(work.lfoArgument, otherWork.lfoArgument, work.lfoSine, otherWork.lfoSine);
    Sine::ofPair(work.rotationArgumentX, otherWork.rotationArgumentX, work.sineX, otherWork.sineX);
    Sine::ofPair(work.rotationArgumentY, otherWork.rotationArgumentY, work.sineY, otherWork.sineY);
    modulateFrame(work);
    second.modulateFrame(otherWork);
    Biquad::preparePair(highPass, lowPass);
    Biquad::preparePair(second.highPass, second.lowPass);
    advanceOscillator(work);
    second.advanceOscillator(otherWork);
    Sine::ofPair(work.oscillatorArgument, otherWork.oscillatorArgument, work.oscillatorSine, otherWork.oscillatorSine);
    const bool finished = finishFrame(work, numChannels, frame);
    const bool otherFinished = second.finishFrame(otherWork, numChannels, otherFrame);
    // Bit 1 reports that this voice finished and bit 2 that the other did; both finishing gives 3.
    return (finished ? 1 : 0) | (otherFinished ? 2 : 0);
}

void InstrumentVoice::renderTailFrame(int numChannels, float* frame)
{
    syncLanes();
    const float sample = lastSample * tailGain;
    for (int ch = 0; ch < numChannels; ++ch)
        frame[ch] = sample;
    // The tail repeats the last sample, with its gain falling by kTailStep per frame.
    tailGain -= kTailStep;
}
