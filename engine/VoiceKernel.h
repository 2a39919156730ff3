// The lane kernel: one frame of every packed voice, TAMRO_LANES voices side
// by side. Each VoiceKernel*.cpp sets TAMRO_LANES, TAMRO_TARGET (the
// instruction set, as GCC's target pragma names it) and TAMRO_KERNEL (the
// suffix of its functions' names) and includes this file, so that the
// arithmetic exists once; everything but the two exported functions stays
// private to its file, and only this file's own code is compiled for the
// instruction set (the headers above it are not), so that no shared inline
// function can come out in instructions another CPU lacks.
//
// Every step is the scalar voice's (InstrumentVoice), operation for
// operation and in the same order, so every lane gives the bits the voice
// gives on its own. The rare cases the vector path does not cover (a phase
// outside its usual range, an envelope changing stage, a sine argument out
// of range) are worked out lane by lane with the scalar code.
#include "engine/Sine.h"
#include "engine/TangentRatio.h"
#include "engine/VoiceFrameMath.h"
#include "engine/VoiceLanes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#define TAMRO_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
// Clang has no target pragma; its attribute pragma gives every function
// below the same target attribute.
#define TAMRO_PRAGMA_TARGET(t) TAMRO_PRAGMA(clang attribute push(__attribute__((target(t))), apply_to = function))
TAMRO_PRAGMA_TARGET(TAMRO_TARGET)
#else
#define TAMRO_PRAGMA_TARGET(t) TAMRO_PRAGMA(GCC target(t))
#pragma GCC push_options
TAMRO_PRAGMA_TARGET(TAMRO_TARGET)
#endif

namespace
{
typedef double Doubles __attribute__((vector_size(TAMRO_LANES * 8)));
typedef float Floats __attribute__((vector_size(TAMRO_LANES * 4)));
typedef long long DoubleMask __attribute__((vector_size(TAMRO_LANES * 8)));
typedef int FloatMask __attribute__((vector_size(TAMRO_LANES * 4)));

constexpr int W = TAMRO_LANES;

#define TAMRO_INLINE inline __attribute__((always_inline))

// The W lanes' entries from p on, as one vector.
template <typename Vector, typename Element>
TAMRO_INLINE Vector loadLanes(const Element* p)
{
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TAMRO_INLINE Doubles load(const double* p) { return loadLanes<Doubles>(p); }
TAMRO_INLINE Floats load(const float* p) { return loadLanes<Floats>(p); }
TAMRO_INLINE FloatMask load(const int32_t* p) { return loadLanes<FloatMask>(p); }
TAMRO_INLINE DoubleMask load(const int64_t* p) { return loadLanes<DoubleMask>(p); }
TAMRO_INLINE void store(double* p, Doubles v) { std::memcpy(p, &v, sizeof v); }
TAMRO_INLINE void store(float* p, Floats v) { std::memcpy(p, &v, sizeof v); }
TAMRO_INLINE void store(int32_t* p, FloatMask v) { std::memcpy(p, &v, sizeof v); }

TAMRO_INLINE Doubles splat(double x) { return Doubles {} + x; }
TAMRO_INLINE Floats splat(float x) { return Floats {} + x; }
TAMRO_INLINE DoubleMask splat(long long x) { return DoubleMask {} + x; }
#if TAMRO_LANES == 8
// GCC splits these conversions of eight lanes into halves; each is a single
// instruction (the same conversion) in AVX-512. (The forms with a mask of all
// lanes: the plain ones start from an undefined register, which GCC 12 warns
// about.)
TAMRO_INLINE Doubles widen(Floats v) { return (Doubles) _mm512_maskz_cvtps_pd(0xff, (__m256) v); }
TAMRO_INLINE Floats narrow(Doubles v) { return (Floats) _mm512_maskz_cvtpd_ps(0xff, (__m512d) v); }
TAMRO_INLINE DoubleMask widen(FloatMask m) { return (DoubleMask) _mm512_maskz_cvtepi32_epi64(0xff, (__m256i) m); }
TAMRO_INLINE FloatMask narrow(DoubleMask m) { return (FloatMask) _mm512_maskz_cvtepi64_epi32(0xff, (__m512i) m); }
#elif TAMRO_LANES == 4
// GCC may split these into halves, through memory; AVX2 does each in one
// instruction. A mask narrows to the low half of each of its lanes, as the
// conversion does.
TAMRO_INLINE Doubles widen(Floats v) { return (Doubles) _mm256_cvtps_pd((__m128) v); }
TAMRO_INLINE Floats narrow(Doubles v) { return (Floats) _mm256_cvtpd_ps((__m256d) v); }
TAMRO_INLINE DoubleMask widen(FloatMask m) { return (DoubleMask) _mm256_cvtepi32_epi64((__m128i) m); }
TAMRO_INLINE FloatMask narrow(DoubleMask m)
{
    const __m256i lowHalves = _mm256_permutevar8x32_epi32((__m256i) m, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return (FloatMask) _mm256_castsi256_si128(lowHalves);
}
#else
// Two floats are half a register, which GCC converts lane by lane with
// shuffles; SSE2 converts the low two in one instruction. Lane masks (all
// ones or zero) widen by repeating each half and narrow to the low halves.
TAMRO_INLINE __m128i lowHalf(uint64_t bits) { return _mm_cvtsi64_si128((long long) bits); }
template <typename Half>
TAMRO_INLINE Half fromLowHalf(__m128i v)
{
    const long long bits = _mm_cvtsi128_si64(v);
    Half half;
    std::memcpy(&half, &bits, sizeof half);
    return half;
}
template <typename Half>
TAMRO_INLINE uint64_t bitsOf(Half v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
TAMRO_INLINE Doubles widen(Floats v) { return (Doubles) _mm_cvtps_pd(_mm_castsi128_ps(lowHalf(bitsOf(v)))); }
TAMRO_INLINE Floats narrow(Doubles v) { return fromLowHalf<Floats>(_mm_castps_si128(_mm_cvtpd_ps((__m128d) v))); }
TAMRO_INLINE DoubleMask widen(FloatMask m)
{
    const __m128i halves = lowHalf(bitsOf(m));
    return (DoubleMask) _mm_unpacklo_epi32(halves, halves);
}
TAMRO_INLINE FloatMask narrow(DoubleMask m) { return fromLowHalf<FloatMask>(_mm_shuffle_epi32((__m128i) m, 0x08)); }
#endif

TAMRO_INLINE bool any(DoubleMask m)
{
#if TAMRO_LANES == 8
    return _mm512_test_epi64_mask((__m512i) m, (__m512i) m) != 0;
#elif TAMRO_LANES == 4
    return !_mm256_testz_si256((__m256i) m, (__m256i) m);
#else
    return _mm_movemask_pd((__m128d) m) != 0;
#endif
}

// std::floor of 0 <= x < 2^52: the nearest whole number, less one where it
// lies above x.
TAMRO_INLINE Doubles floorOfNonNegative(Doubles x)
{
    const Doubles shift = splat(4503599627370496.0);
    const Doubles nearest = (x + shift) - shift;
    return nearest > x ? nearest - splat(1.0) : nearest;
}

// VoiceFrameMath::wrapUnit.
TAMRO_INLINE Doubles wrapUnit(Doubles phase, DoubleMask valid)
{
    const DoubleMask outside = (phase >= splat(1.0)) | (phase < splat(0.0));
    if (!any(outside & valid))
        return phase;
    const DoubleMask usual = outside & (phase >= splat(0.0)) & (phase < splat(4503599627370496.0));
    Doubles wrapped = phase - floorOfNonNegative(phase);
    wrapped = wrapped >= splat(1.0) ? splat(0.0) : wrapped;
    Doubles result = usual ? wrapped : phase;
    const DoubleMask rest = outside & ~usual & valid;
    if (any(rest))
        for (int i = 0; i < W; ++i)
            if (rest[i])
                result[i] = VoiceFrameMath::wrapUnit(phase[i]);
    return result;
}

// VoiceFrameMath::wrapRadians.
TAMRO_INLINE Doubles wrapRadians(Doubles phase, DoubleMask valid)
{
    const Doubles turn = splat(VoiceFrameMath::kTwoPi);
    const DoubleMask outside = (phase >= turn) | (phase < splat(0.0));
    if (!any(outside & valid))
        return phase;
    const DoubleMask usual = outside & (phase >= splat(0.0)) & (phase < splat(1.0e15));
    Doubles wrapped = phase - turn * floorOfNonNegative(phase / turn);
    wrapped = ((wrapped >= turn) | (wrapped < splat(0.0))) ? splat(0.0) : wrapped;
    Doubles result = usual ? wrapped : phase;
    const DoubleMask rest = outside & ~usual & valid;
    if (any(rest))
        for (int i = 0; i < W; ++i)
            if (rest[i])
                result[i] = VoiceFrameMath::wrapRadians(phase[i]);
    return result;
}

// exp2f: 2^x as 2^(k/32) from a table times a cubic in the remainder r,
// |r| <= 1/64, worked out in double and rounded to float once. The C
// library's exp2f works it out the same way, and this gives its results bit
// for bit (checked against it for every float in the range the voices use,
// and sampled once at start-up before the kernels use it). |x| of 128 or
// more, infinities and NaN go to the library.
// The table: the bits of 2^(i/32) less i << 47, so that adding k << 47 puts
// k / 32 into the exponent.
alignas(64) const uint64_t kExp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

TAMRO_INLINE Floats exp2(Floats x)
{
    const Doubles xd = widen(x);
    const Doubles shift = splat(0x1.8p+52 / 32);
    Doubles kd = xd + shift;
    const DoubleMask ki = (DoubleMask) kd;
    kd -= shift;
    const Doubles r = xd - kd;
    const DoubleMask index = ki & 31;
#if TAMRO_LANES == 8
    // The table in four registers: two two-register permutes and a pick.
    __m512i table[4];
    std::memcpy(table, kExp2Table, sizeof table);
    const __m512i low = _mm512_permutex2var_epi64(table[0], (__m512i) index, table[1]);
    const __m512i high = _mm512_permutex2var_epi64(table[2], (__m512i) index, table[3]);
    DoubleMask t = (DoubleMask) _mm512_mask_blend_epi64(_mm512_test_epi64_mask((__m512i) index, _mm512_set1_epi64(16)), low, high);
#elif TAMRO_LANES == 4
    DoubleMask t = (DoubleMask) _mm256_i64gather_epi64((const long long*) kExp2Table, (__m256i) index, 8);
#else
    DoubleMask t;
    for (int i = 0; i < W; ++i)
        t[i] = (long long) kExp2Table[index[i]];
#endif
    t += ki << 47;
    const Doubles scale = (Doubles) t;
    const Doubles z = splat(0x1.c6af84b912394p-5) * r + splat(0x1.ebfce50fac4f3p-3);
    const Doubles r2 = r * r;
    Doubles y = splat(0x1.62e42ff0c52d6p-1) * r + splat(1.0);
    y = z * r2 + y;
    y = y * scale;
    Floats result = narrow(y);

    const Floats magnitude = (Floats) ((FloatMask) x & (FloatMask {} + 0x7fffffff));
    const DoubleMask far = widen(~(magnitude < splat(128.0f)));
    if (any(far))
        for (int i = 0; i < W; ++i)
            if (far[i])
                result[i] = std::exp2(x[i]);
    return result;
}

// VoiceFrameMath::clampCutoff.
TAMRO_INLINE Doubles clampCutoff(Doubles v, double lo, double hi)
{
    const Doubles upper = v < splat(hi) ? v : splat(hi);
    return v > splat(lo) ? upper : splat(lo);
}

// InstrumentVoice::fold.
TAMRO_INLINE Floats fold(Floats x)
{
    x = x > splat(1.0f) ? splat(2.0f) - x : x;
    return x < splat(0.0f) ? -x : x;
}

// InstrumentVoice::morphArgument, with the reciprocal of the pulse width.
TAMRO_INLINE Floats morphArgument(Doubles phase, Doubles inversePulseWidth)
{
    const Doubles scaled = phase * inversePulseWidth;
    const Doubles w = splat(0.9999) < scaled ? splat(0.9999) : scaled;
    const Doubles pi = splat(VoiceFrameMath::kPi);
    return narrow(w * pi + w * pi);
}

// InstrumentVoice::morphShape.
TAMRO_INLINE Floats morphShape(Floats v, Floats shape)
{
    const Floats sign = v > splat(0.0f) ? splat(1.0f) : splat(-1.0f);
    return (sign - v) * shape + v;
}

// Sine::of, as Sine::ofPair works it out.
TAMRO_INLINE Floats sine(Floats x, DoubleMask valid)
{
    const Doubles xd = widen(x);
    const Doubles shift = splat(Sine::kRoundingShift);
    const Doubles shifted = xd * splat(Sine::kTwoOverPi) + shift;
    const Doubles quarterTurns = shifted - shift;
    const DoubleMask k = (DoubleMask) shifted;
    const Doubles r = (xd - quarterTurns * splat(Sine::kHalfPiHigh)) - quarterTurns * splat(Sine::kHalfPiLow);
    const Doubles z = r * r;
    const Doubles z2 = z * z;
    const Doubles z4 = z2 * z2;
    // The odd quarters take the cosine polynomial, the even ones the sine's:
    // both are a + b (k4 z + k5 + z2 (k2 z + k3) + z4 (k0 z + k1)), so each
    // lane picks its a, b and k and works out only its own, with the same
    // operations as Sine::of.
    const DoubleMask odd = -(k & 1);
    const Doubles a = odd ? splat(1.0) - splat(0.5) * z : r;
    const Doubles b = odd ? z2 : r * z;
    const Doubles k0 = odd ? splat(Sine::C0) : splat(Sine::S0);
    const Doubles k1 = odd ? splat(Sine::C1) : splat(Sine::S1);
    const Doubles k2 = odd ? splat(Sine::C2) : splat(Sine::S2);
    const Doubles k3 = odd ? splat(Sine::C3) : splat(Sine::S3);
    const Doubles k4 = odd ? splat(Sine::C4) : splat(Sine::S4);
    const Doubles k5 = odd ? splat(Sine::C5) : splat(Sine::S5);
    const DoubleMask v = (DoubleMask) (a + b * ((k4 * z + k5) + z2 * (k2 * z + k3) + z4 * (k0 * z + k1)));
    const DoubleMask sign = (k & 2) << 62;
    Floats result = narrow((Doubles) (v ^ sign));

    // Beyond +-8 (and NaN): the library's sine, as Sine::of does.
    const Doubles magnitude = (Doubles) ((DoubleMask) xd & splat(0x7fffffffffffffffLL));
    const DoubleMask far = ~(magnitude < splat(8.0)) & valid;
    if (any(far))
        for (int i = 0; i < W; ++i)
            if (far[i])
                result[i] = Sine::of(x[i]);
    return result;
}

// The coefficients of Biquad::computeCoefficients for cutoff fc, damping d
// and the reciprocal of the rate, in two steps: the parts and the division
// (coefficientParts), and the products with the division's result
// (coefficients), taken a stage later so that the division is done by then.
struct Coefficients
{
    Doubles b0, a1, a2;
};
struct CoefficientParts
{
    Doubles nn, dnm, mm, scale;
};
TAMRO_INLINE CoefficientParts coefficientParts(Doubles fc, Doubles d, Doubles inverseRate)
{
    constexpr double kPi = VoiceFrameMath::kPi;
    Doubles angle = splat(kPi) * fc * inverseRate;
    angle = !(angle > splat(1.0e-9)) ? splat(1.0e-9) : angle;
    angle = angle > splat(kPi * 0.49) ? splat(kPi * 0.49) : angle;
    d = !(d > splat(1.0e-3)) ? splat(1.0e-3) : d;

    const DoubleMask upper = angle > splat(TangentRatio::kQuarterPi);
    const Doubles y = upper ? (splat(TangentRatio::kHalfPiHigh) - angle) + splat(TangentRatio::kHalfPiLow) : angle;
    const Doubles z = y * y;
    const Doubles z2 = z * z;
    const Doubles p = splat(TangentRatio::P0) * z2 + (splat(TangentRatio::P1) * z + splat(TangentRatio::P2));
    const Doubles q = (z2 + splat(TangentRatio::Q0) * z + splat(TangentRatio::Q1)) * z2
                    + (splat(TangentRatio::Q2) * z + splat(TangentRatio::Q3));
    const Doubles n = y * (q + z * p);
    const Doubles numerator = upper ? q : n;
    const Doubles denominator = upper ? n : q;

    const Doubles nn = numerator * numerator;
    const Doubles mm = denominator * denominator;
    const Doubles dnm = d * numerator * denominator;
    return { nn, dnm, mm, splat(1.0) / (nn + dnm + mm) };
}
TAMRO_INLINE Coefficients coefficients(const CoefficientParts& p)
{
    return { p.nn * p.scale, splat(2.0) * (p.nn - p.mm) * p.scale, (p.nn - p.dnm + p.mm) * p.scale };
}
TAMRO_INLINE void store(VoiceLaneState::CoefficientLanes& lanes, int o, const CoefficientParts& p)
{
    store(lanes.nn + o, p.nn);
    store(lanes.dnm + o, p.dnm);
    store(lanes.mm + o, p.mm);
    store(lanes.scale + o, p.scale);
}
TAMRO_INLINE CoefficientParts load(const VoiceLaneState::CoefficientLanes& lanes, int o)
{
    return { load(lanes.nn + o), load(lanes.dnm + o), load(lanes.mm + o), load(lanes.scale + o) };
}

// Biquad::filter: one sample, rounded to float; the history moves on.
TAMRO_INLINE Floats filter(const Coefficients& k, Floats in, Doubles& x1, Doubles& x2, Doubles& y1, Doubles& y2)
{
    const Doubles input = widen(in);
    const Doubles b1 = splat(2.0) * k.b0;
    const Floats out = narrow(b1 * x1 + k.b0 * x2 - k.a1 * y1 - k.a2 * y2 + k.b0 * input);
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = widen(out);
    return out;
}

TAMRO_INLINE DoubleMask validLanes(int offset, int count)
{
    // Lane i holds voice offset + i.
    const long long laneIndices[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    DoubleMask lanes;
    std::memcpy(&lanes, laneIndices, sizeof lanes);
    return lanes + (long long) offset < splat((long long) count);
}

// A frame in three stages, each run over every group of lanes before the
// next, so that the groups' long chains of dependent operations overlap:
// the LFO, rotations and modulation up to the pitch's exponent; then (after
// the powers of two) the pitch, the filters' settings and coefficients and
// the oscillator's phase; then the oscillator's sine, the envelope and the
// filters, which give the sample. Lanes at count and beyond are padding:
// worked out, never looked at.
TAMRO_INLINE void modulationStage(VoiceLaneState& s, const VoiceLaneInputs& in, int o, int count)
{
    const DoubleMask valid = validLanes(o, count);
    const Floats one = splat(1.0f);

    // Glide.
    Floats frequency = load(s.frequency + o);
    {
        const Floats target = load(s.targetFrequency + o);
        const Floats step = load(s.glideStep + o);
        const Floats moved = frequency + step;
        const Floats up = target < moved ? target : moved;
        const Floats down = moved < target ? target : moved;
        const Floats glided = step > splat(0.0f) ? up : (step < splat(0.0f) ? down : target);
        frequency = frequency != target ? glided : frequency;
    }

    // LFO fade-in.
    Floats fade = load(s.lfoFade + o);
    {
        Floats faded = fade + load(s.lfoFadeStep + o);
        faded = faded > one ? one : faded;
        fade = fade < one ? faded : fade;
    }

    // LFO phase, from the bar for the voices without key sync when the host
    // gives one.
    const DoubleMask keySync = widen(load(s.lfoKeySync + o));
    Doubles lfoPhase = load(s.lfoPhase + o);
    if (in.lfoFromBar)
        lfoPhase = keySync ? lfoPhase : splat(in.lfoBarPhase);
    lfoPhase = wrapUnit(lfoPhase + (keySync ? splat(in.lfoIncrementKeySync) : splat(in.lfoIncrementFree)), valid);
    const Doubles readPhase = wrapUnit(lfoPhase + splat(in.lfoPhaseOffset), valid);
    const Floats lfoArgument = morphArgument(readPhase, splat(in.lfoInversePulseWidth));

    // Rotations.
    Doubles rotationX = load(s.rotationPhaseX + o);
    Doubles rotationY = load(s.rotationPhaseY + o);
    const Floats rotationArgumentX = narrow(rotationX);
    const Floats rotationArgumentY = narrow(rotationY);
    rotationX = wrapRadians(rotationX + splat(in.rotationStepX), valid);
    rotationY = wrapRadians(rotationY + splat(in.rotationStepY), valid);

    const Floats lfoSine = sine(lfoArgument, valid);
    const Floats sx = sine(rotationArgumentX, valid);
    const Floats sy = sine(rotationArgumentY, valid);

    // LFO destinations.
    const Floats lfoValue = morphShape(lfoSine, splat(in.lfoShape)) * fade;
    const Floats modulation = splat(in.modulation);
    const Floats lpFactor = splat(in.lfoToLP) * lfoValue * (load(s.lpWheel + o) ? modulation : one) + one;
    const Floats hpFactor = splat(in.lfoToHP) * lfoValue * (load(s.hpWheel + o) ? modulation : one) + one;
    const Floats gainCut = splat(in.lfoToGain) * (splat(0.5f) * lfoValue + splat(0.5f)) * (load(s.gainWheel + o) ? modulation : one);
    const Floats pitchExponent = splat(in.lfoToPitch * in.lfoToPitch) * lfoValue * (load(s.pitchWheel + o) ? modulation : one) + one;

    const Floats shape = fold(splat(in.rotationMagY) * sy + splat(in.oscillatorShape));
    Floats pulseWidth = fold(splat(in.rotationMagX) * sx + one - splat(in.oscillatorPWM));
    pulseWidth = pulseWidth < splat(VoiceFrameMath::kMinPulseWidth) ? splat(VoiceFrameMath::kMinPulseWidth) : pulseWidth;

    store(s.frequency + o, frequency);
    store(s.lfoFade + o, fade);
    store(s.lfoPhase + o, lfoPhase);
    store(s.rotationPhaseX + o, rotationX);
    store(s.rotationPhaseY + o, rotationY);
    store(s.oscillatorShape + o, shape);
    store(s.oscillatorPulseWidth + o, pulseWidth);
    store(s.lpFactor + o, lpFactor);
    store(s.hpFactor + o, hpFactor);
    store(s.gainCut + o, gainCut);
    if (in.vectorExp2)
        store(s.pitchPower + o, exp2(pitchExponent));
    else
        store(s.pitchExponent + o, pitchExponent);
}

TAMRO_INLINE void filterStage(VoiceLaneState& s, const VoiceLaneInputs& in, int o, int count)
{
    const DoubleMask valid = validLanes(o, count);

    // Pitch.
    const Doubles f = splat(in.bendFactor) * widen(load(s.frequency + o)) * widen(load(s.pitchPower + o));

    // Filter settings.
    const Doubles highCutoff = clampCutoff(widen(load(s.hpFactor + o)) * f * splat(24.0) * splat(in.highFreqSquared), 20.0, 20000.0);
    const Floats lpVelocity = load(s.lpVelocityFactor + o);
    Floats base = narrow(load(s.lpVelocityFactorWide + o) * ((splat(20000.0) - f) * splat(in.lowFreqSquared) + f));
    Doubles envelope = load(s.filterEnvelope + o);
    {
        const Doubles step = load(s.filterEnvelopeStep + o);
        const DoubleMask active = (envelope != splat(0.0)) & (step != splat(0.0));
        base = narrow(active) ? narrow(widen(base) * (splat(1.0) + envelope)) : base;
        Doubles moved = envelope + step;
        moved = ((step > splat(0.0)) & (moved > splat(0.0))) | ((step < splat(0.0)) & (moved < splat(0.0))) ? splat(0.0) : moved;
        envelope = active ? moved : envelope;
    }
    const Doubles lowCutoff = clampCutoff(widen(load(s.lpFactor + o) * base), 60.0, 15000.0);
    Floats lowDamping = splat(in.lowResonance) * lpVelocity;
    lowDamping = lowDamping < splat(0.04f) ? splat(0.04f) : lowDamping;
    const CoefficientParts high = coefficientParts(highCutoff, splat(in.highDamping), splat(in.highInverseRate));
    const CoefficientParts low = coefficientParts(lowCutoff, widen(lowDamping), splat(in.lowInverseRate));

    // Oscillator phase and its sine's argument.
    const Doubles oscillatorPhase = wrapUnit(load(s.oscillatorPhase + o) + f * splat(in.inverseRate), valid);
    const Floats oscillatorArgument = morphArgument(oscillatorPhase, splat(1.0) / widen(load(s.oscillatorPulseWidth + o)));

    store(s.highCutoff + o, highCutoff);
    store(s.lowCutoff + o, lowCutoff);
    store(s.lowDamping + o, widen(lowDamping));
    store(s.filterEnvelope + o, envelope);
    store(s.oscillatorPhase + o, oscillatorPhase);
    store(s.oscillatorArgument + o, oscillatorArgument);
    store(s.highCoefficients, o, high);
    store(s.lowCoefficients, o, low);
}

TAMRO_INLINE bool outputStage(VoiceLaneState& s, int o, int count)
{
    const DoubleMask valid = validLanes(o, count);
    const Floats oscillator = morphShape(sine(load(s.oscillatorArgument + o), valid), load(s.oscillatorShape + o));
    // Envelope: the usual frame of each stage side by side; a lane whose
    // stage changes takes the scalar step.
    Doubles counter = load(s.counter + o);
    Doubles stage = load(s.stage + o);
    Floats level = load(s.level + o);
    {
        const Doubles next = counter < splat((double) INT32_MAX) ? counter + splat(1.0) : counter;
        const DoubleMask attack = stage == splat(1.0);
        const DoubleMask decay = stage == splat(2.0);
        const DoubleMask sustain = stage == splat(3.0);
        const DoubleMask release = stage == splat(4.0);
        const Doubles attackFrames = load(s.attackFrames + o);
        const Doubles decayFrames = load(s.decayFrames + o);
        const Doubles releaseFrames = load(s.releaseFrames + o);
        const Floats sustainLevel = load(s.sustainLevel + o);
        const DoubleMask usual = (attack & (next != attackFrames)) | (decay & (next < decayFrames))
                               | (sustain & load(s.sustaining + o)) | (release & (next < releaseFrames));
        const Doubles attackStep = load(s.attackStep + o);
        const Doubles decayStep = load(s.decayStep + o);
        const Doubles releaseStep = load(s.releaseStep + o);
        const Doubles step = attack ? attackStep : (decay ? decayStep : releaseStep);
        const Floats stepped = narrow(widen(level) + step);
        const Floats usualLevel = narrow(sustain) ? level : stepped;
        const Doubles usualCounter = next;
        level = narrow(usual) ? usualLevel : level;
        counter = usual ? usualCounter : counter;
        const DoubleMask rest = ~usual & valid;
        if (any(rest))
        {
            for (int i = 0; i < W; ++i)
            {
                if (!rest[i])
                    continue;
                const VoiceFrameMath::EnvelopeSegments segments { (int32_t) attackFrames[i], attackStep[i],
                                                                  (int32_t) decayFrames[i], decayStep[i],
                                                                  sustainLevel[i], (int32_t) releaseFrames[i],
                                                                  releaseStep[i] };
                int32_t laneCounter = (int32_t) counter[i];
                int32_t laneStage = (int32_t) stage[i];
                float laneLevel = level[i];
                VoiceFrameMath::stepEnvelope(laneCounter, laneStage, laneLevel, segments);
                counter[i] = laneCounter;
                stage[i] = laneStage;
                level[i] = laneLevel;
            }
        }
    }

    // Voice sample, high-pass (low-pass output minus input), low-pass.
    const Floats x = oscillator * level * load(s.gainVelocityFactor + o) * (splat(1.0f) - load(s.gainCut + o));
    const Coefficients high = coefficients(load(s.highCoefficients, o));
    const Coefficients low = coefficients(load(s.lowCoefficients, o));
    Doubles hx1 = load(s.highX1 + o), hx2 = load(s.highX2 + o), hy1 = load(s.highY1 + o), hy2 = load(s.highY2 + o);
    const Floats yhp = filter(high, x, hx1, hx2, hy1, hy2) - x;
    Doubles lx1 = load(s.lowX1 + o), lx2 = load(s.lowX2 + o), ly1 = load(s.lowY1 + o), ly2 = load(s.lowY2 + o);
    const Floats y = filter(low, yhp, lx1, lx2, ly1, ly2);

    const DoubleMask finished = ((widen(level == splat(0.0f))) | (stage == splat(0.0))) & valid;

    store(s.counter + o, counter);
    store(s.stage + o, stage);
    store(s.level + o, level);
    store(s.highX1 + o, hx1);
    store(s.highX2 + o, hx2);
    store(s.highY1 + o, hy1);
    store(s.highY2 + o, hy2);
    store(s.lowX1 + o, lx1);
    store(s.lowX2 + o, lx2);
    store(s.lowY1 + o, ly1);
    store(s.lowY2 + o, ly2);
    store(s.output + o, y);
    store(s.finished + o, narrow(finished));
    return any(finished);
}

TAMRO_INLINE bool renderAll(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    for (int offset = 0; offset < count; offset += W)
        modulationStage(state, inputs, offset, count);
    // The pitch's powers of two from the library, as the voice takes them,
    // where the lanes' own were not checked to give the same.
    if (!inputs.vectorExp2)
        for (int i = 0; i < count; ++i)
            state.pitchPower[i] = std::exp2(state.pitchExponent[i]);
    for (int offset = 0; offset < count; offset += W)
        filterStage(state, inputs, offset, count);
    bool finished = false;
    for (int offset = 0; offset < count; offset += W)
        finished |= outputStage(state, offset, count);
    return finished;
}

TAMRO_INLINE void exp2All(const float* x, float* result, int count)
{
    int i = 0;
    for (; i + W <= count; i += W)
        store(result + i, exp2(load(x + i)));
    for (; i < count; ++i)
        result[i] = std::exp2(x[i]);
}

#undef TAMRO_INLINE
} // namespace

bool TAMRO_KERNEL(renderVoiceLanes)(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    return renderAll(state, inputs, count);
}

void TAMRO_KERNEL(exp2Lanes)(const float* x, float* result, int count)
{
    exp2All(x, result, count);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef TAMRO_PRAGMA_TARGET
#undef TAMRO_PRAGMA
