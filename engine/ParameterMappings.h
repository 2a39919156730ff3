#pragma once
#include "engine/ParameterTables.h"

#include <algorithm>
#include <cmath>

// How the engine turns parameter values into what it plays, as pure
// functions: the engine and the editor's value texts share them, so that a
// text always shows what is heard. Each function keeps the engine's own
// single-precision arithmetic and order of operations.
//
// Call them from code compiled for the baseline instruction set only, never
// from the voice kernel units (VoiceKernel*.cpp): an inline function those
// emit could be built with instructions another CPU lacks, and the linker
// keeps one copy of it for every caller.
namespace ParameterMapping
{
// The real value of parameter id at a normalised value: the linear mapping
// (max - min) x n + min that every parameter of this product uses. id is
// 0 to kNumParameters - 1.
inline float realValue(int id, float normalised)
{
    return (ParameterMaxValues[id] - ParameterMinValues[id]) * normalised + ParameterMinValues[id];
}

// Envelope settings as stored at note on, from the real values 0..1 of
// attack, decay and release: 6 x^3 for attack and decay, 6 r^2 for release,
// never below 0.0001.
constexpr float kShortestEnvelopeValue = 0.0001f;

inline float attackDecayValue(float x)
{
    return std::max(6.0f * x * x * x, kShortestEnvelopeValue);
}

inline float releaseValue(float r)
{
    return std::max(6.0f * r * r, kShortestEnvelopeValue);
}

// Seconds an envelope segment lasts for its stored value: the square root
// of the value (0.01 s at the least, 2.449 s for a setting of 1).
inline float envelopeSegmentSeconds(float value)
{
    return std::sqrt(value);
}

// Sustain level 0..1 from the real sustain setting s: sqrt(s^3).
inline float sustainLevel(float s)
{
    return std::sqrt(std::max(s * s * s, 0.0f));
}

// Cutoff in Hz of the delay path's high-pass stage for the real value of
// "Delay HP" (0..0.8): 20000 x hp^2, kept to 20..20000 Hz (20 Hz to 12.8 kHz
// over the parameter's range).
inline double delayHighPassCutoff(float hp)
{
    return std::min(20000.0, (double) std::max(20.0f, hp * hp * 20000.0f));
}

// Cutoff in Hz of the delay path's low-pass stage for the real value of
// "Delay LP" (0.07..1): 20000 x lp^2, kept to 60..15000 Hz (98 Hz to 15 kHz
// over the parameter's range).
inline float delayLowPassCutoff(float lp)
{
    return std::max(60.0f, std::min(15000.0f, lp * lp * 20000.0f));
}

// Whole semitones of the pitch-bend range for the real value of "Pitch Bend
// range" (1..12): rounded half away from zero.
inline float pitchBendRangeSemitones(float real)
{
    return std::roundf(real);
}
} // namespace ParameterMapping
