#include "engine/InstrumentEffects.h"

#include "engine/ParameterMappings.h"
#include "engine/ParameterTables.h"
#include "engine/SynthBaseChannel.h"
#include "engine/TempoSync.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;
// Keeps the first one-pole stage of each band away from denormals.
constexpr double kAntiDenormal = 1.0 / 4294967295.0;
constexpr double kDelayFilterDamping = (double) 0.7f;
constexpr double kLowBandHz = 600.0;
constexpr double kHighBandHz = 3100.0;

// Truncates a frame count to int32, at least 1 and at most capacity frames.
int32_t toLength(double frames, size_t capacity)
{
    if (!(frames >= 1.0))
        return 1;
    if (frames >= (double) capacity)
        return (int32_t) capacity;
    return (int32_t) frames;
}
} // namespace

namespace
{
double usableRate(double rate)
{
    return rate > 0.0 && std::isfinite(rate) ? rate : 88200.0;
}
} // namespace

InstrumentEffects::InstrumentEffects(double engineRate)
    : sampleRate(usableRate(engineRate)),
      leftChorus((float) sampleRate, 0.0),
      rightChorus((float) sampleRate, kPi)
{
    delayLowPass.damping = kDelayFilterDamping;
    delayHighPass.damping = kDelayFilterDamping;
    applyRate(sampleRate);
}

InstrumentEffects::~InstrumentEffects() = default;

size_t InstrumentEffects::delayCapacityFor(double rate)
{
    // Longest time: 60 / 60 bpm x 4 beats x rate.
    const double longest = 4.0 * rate;
    size_t needed = DelayLine::kDefaultCapacity;
    if (longest + 1.0 > (double) needed)
        needed = (size_t) longest + 1;
    return needed;
}

void InstrumentEffects::setSamplerate(double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || rate == sampleRate)
        return;
    applyRate(rate);
}

void InstrumentEffects::applyRate(double rate)
{
    sampleRate = rate;

    delayHighPass.sampleRate = rate;
    delayHighPass.clearHistory();
    delayLowPass.sampleRate = (double) (float) rate;

    leftChorus.setSamplerate((float) rate);
    rightChorus.setSamplerate((float) rate);

    const double R = (double) (int64_t) rate;
    lowBandCoefficient = 2.0 * std::sin(kPi * kLowBandHz / R);
    highBandCoefficient = 2.0 * std::sin(kPi * kHighBandHz / R);

    const size_t capacity = delayCapacityFor(rate);
    for (DelayLine& line : delayLines)
        line.reserve(capacity);
}

namespace
{
// Four cascaded one-pole low-passes; the first stage carries the
// anti-denormal offset. Returns the last stage.
double runBand(double* s, double coefficient, double x)
{
    s[0] = s[0] + (coefficient * (x - s[0]) + kAntiDenormal);
    s[1] = s[1] + coefficient * (s[0] - s[1]);
    s[2] = s[2] + coefficient * (s[1] - s[2]);
    s[3] = s[3] + coefficient * (s[2] - s[3]);
    return s[3];
}
} // namespace

double InstrumentEffects::equalise(double x, float low, float mid, float high)
{
    const double lowBand = runBand(lowBandStates, lowBandCoefficient, x);
    const double lp3100 = runBand(highBandStates, highBandCoefficient, x);

    const double d3 = inputHistory[2];
    const double highBand = d3 - lp3100;
    const double midBand = d3 - (lowBand + highBand);

    inputHistory[2] = inputHistory[1];
    inputHistory[1] = inputHistory[0];
    inputHistory[0] = x;

    return lowBand * low + midBand * mid + highBand * high;
}

void InstrumentEffects::process(float* frame, SynthBase::Channel& channel)
{
    // What getParameterReal and getParameterRealDest return, without a
    // virtual call for each read: from the parameter records, checked once
    // for the frame (a channel without the product's parameters reads
    // through its checked getters).
    const JSParameterBlock* block = channel.getParameterBlock();
    const JSParameter* records = block != nullptr && block->count >= (uint32_t) kNumParameters ? block->parameters : nullptr;
    auto real = [&channel, records](int id) { return records != nullptr ? records[id].realValue.f : channel.realValue(id); };
    auto target = [&channel, records](int id) { return records != nullptr ? records[id].realTarget.f : channel.realTarget(id); };

    // Equaliser (mono: the left voice sum).
    const float eq = (float) equalise((double) frame[0], real(ParameterId::EQLow), real(ParameterId::EQMid),
                                      real(ParameterId::EQHigh));

    // Delay time from the host's or the delay's own tempo.
    double tempo = (double) target(ParameterId::DelayTempo);
    if (channel.hostTempo != 0.0 && target(ParameterId::DelayHostSync) >= 0.5f)
        tempo = channel.hostTempo;
    // The lengths change with the tempo, the multiplier's setting or the
    // rate, which change per block at most.
    const float multiplierSetting = target(ParameterId::DelayLengthMultiplier);
    if (tempo != delayTime.tempo || multiplierSetting != delayTime.multiplierSetting || sampleRate != delayTime.rate)
    {
        delayTime.tempo = tempo;
        delayTime.multiplierSetting = multiplierSetting;
        delayTime.rate = sampleRate;
        const float multiplier = TimeMultMap[lengthMultiplierIndex(multiplierSetting)];
        const double frames = (60.0 / tempo) * multiplier * sampleRate;
        const size_t capacity = delayLines[0].getCapacity();
        const int32_t length = toLength(frames, capacity);
        const int32_t halfLength = toLength((double) (float) length * 0.5, capacity);
        // Only setLength changes a line's length, so between changes of
        // these inputs the lines keep what they were given.
        delayLines[0].setLength(halfLength);
        delayLines[1].setLength(length);
        delayLines[2].setLength(length);
        delayLines[3].setLength(length);
    }

    const float fb = real(ParameterId::DelayFeedback);
    delayLines[2].feedback = fb;
    delayLines[3].feedback = fb;

    // Delay path filters: high-pass (low-pass output minus input), then low-pass.
    const float hp = real(ParameterId::DelayHP);
    delayHighPass.cutoff = ParameterMapping::delayHighPassCutoff(hp);
    const float h = delayHighPass.process(eq) - eq;
    const float lp = real(ParameterId::DelayLP);
    delayLowPass.cutoff = ParameterMapping::delayLowPassCutoff(lp);
    const float b = delayLowPass.process(h);
    const float in = fb * b;

    // The lines in the order 3, 1, 4, 2; only 3 and 4 feed back.
    const float o3 = delayLines[2].step(in);
    const float o1 = delayLines[0].step(o3 + b);
    const float o4 = delayLines[3].step(in);
    const float o2 = delayLines[1].step(o4 + b);
    const float r = o2 * fb;

    // Width and mix.
    const float w = real(ParameterId::DelayWidth);
    const float k = real(ParameterId::DelayMix);
    const float wetL = o1 * w + (o1 + r) * (1.0f - w);
    const float wetR = r * w + (r + wetL) * (1.0f - w);
    frame[0] = wetL * k + (1.0f - k) * eq;
    frame[1] = wetR * k + (1.0f - k) * eq;

    // Chorus, the two channels half a cycle apart.
    const float depth = real(ParameterId::ChorusDepth);
    const double chorusRate = (double) real(ParameterId::ChorusFreq);
    const float chorusLevel = real(ParameterId::ChorusLevel);
    frame[0] = leftChorus.process(frame[0], depth, chorusRate, chorusLevel);
    frame[1] = rightChorus.process(frame[1], depth, chorusRate, chorusLevel);

    if (real(ParameterId::DelaySwapChannels) > 0.5f)
        std::swap(frame[0], frame[1]);

    const float volume = (float) ((double) real(ParameterId::MainVolume) * kVolumeScale);
    frame[0] *= volume;
    frame[1] *= volume;
}
