// The body of the lane kernel: one frame of every packed voice, TAMRO_LANES
// voices side by side. Each VoiceKernel*.cpp includes it inside an unnamed
// namespace, with TAMRO_LANES set and its instruction set switched on, so
// that the arithmetic exists once and each copy stays private to its file.
//
// Every step is the scalar voice's (InstrumentVoice), operation for
// operation and in the same order, so every lane gives the bits the voice
// gives on its own. The rare cases the vector path does not cover (a phase
// outside its usual range, an envelope changing stage, a sine argument out
// of range) are worked out lane by lane with the scalar code.
//
// Needs, included before: engine/VoiceLanes.h, engine/VoiceFrameMath.h,
// engine/Sine.h, engine/TangentRatio.h, <cmath>, <cstring>, <climits>.

typedef double Doubles __attribute__((vector_size(TAMRO_LANES * 8)));
typedef float Floats __attribute__((vector_size(TAMRO_LANES * 4)));
typedef long long DoubleMask __attribute__((vector_size(TAMRO_LANES * 8)));
typedef int FloatMask __attribute__((vector_size(TAMRO_LANES * 4)));

constexpr int W = TAMRO_LANES;

#define TAMRO_INLINE inline __attribute__((always_inline))

TAMRO_INLINE Doubles load(const double* p)
{
    Doubles v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TAMRO_INLINE Floats load(const float* p)
{
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TAMRO_INLINE FloatMask load(const int32_t* p)
{
    FloatMask v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TAMRO_INLINE void store(double* p, Doubles v) { std::memcpy(p, &v, sizeof v); }
TAMRO_INLINE void store(float* p, Floats v) { std::memcpy(p, &v, sizeof v); }
TAMRO_INLINE void store(int32_t* p, FloatMask v) { std::memcpy(p, &v, sizeof v); }

TAMRO_INLINE Doubles splat(double x) { return Doubles {} + x; }
TAMRO_INLINE Floats splat(float x) { return Floats {} + x; }
TAMRO_INLINE DoubleMask splat(long long x) { return DoubleMask {} + x; }
TAMRO_INLINE Doubles widen(Floats v) { return __builtin_convertvector(v, Doubles); }
TAMRO_INLINE Floats narrow(Doubles v) { return __builtin_convertvector(v, Floats); }
TAMRO_INLINE DoubleMask widen(FloatMask m) { return __builtin_convertvector(m, DoubleMask); }
TAMRO_INLINE FloatMask narrow(DoubleMask m) { return __builtin_convertvector(m, FloatMask); }

TAMRO_INLINE bool any(DoubleMask m)
{
    long long r = 0;
    for (int i = 0; i < W; ++i)
        r |= m[i];
    return r != 0;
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
    wrapped = (wrapped >= turn) | (wrapped < splat(0.0)) ? splat(0.0) : wrapped;
    Doubles result = usual ? wrapped : phase;
    const DoubleMask rest = outside & ~usual & valid;
    if (any(rest))
        for (int i = 0; i < W; ++i)
            if (rest[i])
                result[i] = VoiceFrameMath::wrapRadians(phase[i]);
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
    const Doubles c = (splat(1.0) - splat(0.5) * z)
                    + z2 * ((splat(Sine::C4) * z + splat(Sine::C5)) + z2 * (splat(Sine::C2) * z + splat(Sine::C3))
                            + z4 * (splat(Sine::C0) * z + splat(Sine::C1)));
    const Doubles s = r + (r * z) * ((splat(Sine::S4) * z + splat(Sine::S5)) + z2 * (splat(Sine::S2) * z + splat(Sine::S3))
                                     + z4 * (splat(Sine::S0) * z + splat(Sine::S1)));
    const DoubleMask odd = -(k & 1);
    const DoubleMask v = ((DoubleMask) c & odd) | ((DoubleMask) s & ~odd);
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
// and the reciprocal of the rate.
struct Coefficients
{
    Doubles b0, a1, a2;
};
TAMRO_INLINE Coefficients coefficients(Doubles fc, Doubles d, Doubles inverseRate)
{
    const double kPi = 3.141592653589793;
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
    const Doubles scale = splat(1.0) / (nn + dnm + mm);
    return { nn * scale, splat(2.0) * (nn - mm) * scale, (nn - dnm + mm) * scale };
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

// One frame of the voices in lanes offset .. offset + W - 1 (those at count
// and beyond are padding: worked out, never looked at).
TAMRO_INLINE void renderGroup(VoiceLaneState& s, const VoiceLaneInputs& in, int offset, int count)
{
    const int o = offset;
    DoubleMask valid;
    for (int i = 0; i < W; ++i)
        valid[i] = o + i < count ? -1 : 0;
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
    const Floats lfoArgument = morphArgument(readPhase, splat(1.0 / (double) in.lfoPulseWidth));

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
    pulseWidth = pulseWidth < splat(0.015f) ? splat(0.015f) : pulseWidth;

    // Pitch.
    Floats power;
    for (int i = 0; i < W; ++i)
        power[i] = o + i < count ? std::exp2(pitchExponent[i]) : 1.0f;
    const Doubles f = splat(in.bendFactor) * widen(frequency) * widen(power);

    // Filter settings.
    const Doubles highCutoff = clampCutoff(widen(hpFactor) * f * splat(24.0) * splat(in.highFreqSquared), 20.0, 20000.0);
    const Floats lpVelocity = load(s.lpVelocityFactor + o);
    Floats base = narrow(widen(lpVelocity) * ((splat(20000.0) - f) * splat(in.lowFreqSquared) + f));
    Doubles envelope = load(s.filterEnvelope + o);
    {
        const Doubles step = load(s.filterEnvelopeStep + o);
        const DoubleMask active = (envelope != splat(0.0)) & (step != splat(0.0));
        base = narrow(active) ? narrow(widen(base) * (splat(1.0) + envelope)) : base;
        Doubles moved = envelope + step;
        moved = ((step > splat(0.0)) & (moved > splat(0.0))) | ((step < splat(0.0)) & (moved < splat(0.0))) ? splat(0.0) : moved;
        envelope = active ? moved : envelope;
    }
    const Doubles lowCutoff = clampCutoff(widen(lpFactor * base), 60.0, 15000.0);
    Floats lowDamping = splat(in.lowResonance) * lpVelocity;
    lowDamping = lowDamping < splat(0.04f) ? splat(0.04f) : lowDamping;
    const Coefficients high = coefficients(highCutoff, splat(in.highDamping), splat(in.highInverseRate));
    const Coefficients low = coefficients(lowCutoff, widen(lowDamping), splat(in.lowInverseRate));

    // Oscillator.
    const Doubles oscillatorPhase = wrapUnit(load(s.oscillatorPhase + o) + f * splat(in.inverseRate), valid);
    const Floats oscillatorArgument = morphArgument(oscillatorPhase, splat(1.0) / widen(pulseWidth));
    const Floats oscillator = morphShape(sine(oscillatorArgument, valid), shape);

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
                               | (sustain & widen(sustainLevel > splat(0.0f))) | (release & (next < releaseFrames));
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
    const Floats x = oscillator * level * load(s.gainVelocityFactor + o) * (one - gainCut);
    Doubles hx1 = load(s.highX1 + o), hx2 = load(s.highX2 + o), hy1 = load(s.highY1 + o), hy2 = load(s.highY2 + o);
    const Floats yhp = filter(high, x, hx1, hx2, hy1, hy2) - x;
    Doubles lx1 = load(s.lowX1 + o), lx2 = load(s.lowX2 + o), ly1 = load(s.lowY1 + o), ly2 = load(s.lowY2 + o);
    const Floats y = filter(low, yhp, lx1, lx2, ly1, ly2);

    const DoubleMask finished = ((widen(level == splat(0.0f))) | (stage == splat(0.0))) & valid;

    store(s.frequency + o, frequency);
    store(s.lfoFade + o, fade);
    store(s.lfoPhase + o, lfoPhase);
    store(s.rotationPhaseX + o, rotationX);
    store(s.rotationPhaseY + o, rotationY);
    store(s.oscillatorShape + o, shape);
    store(s.oscillatorPulseWidth + o, pulseWidth);
    store(s.highCutoff + o, highCutoff);
    store(s.lowCutoff + o, lowCutoff);
    store(s.lowDamping + o, widen(lowDamping));
    store(s.filterEnvelope + o, envelope);
    store(s.oscillatorPhase + o, oscillatorPhase);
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
}

TAMRO_INLINE void renderAll(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count)
{
    for (int offset = 0; offset < count; offset += W)
        renderGroup(state, inputs, offset, count);
}

#undef TAMRO_INLINE
