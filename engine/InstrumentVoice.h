#pragma once
#include "engine/Biquad.h"
#include "engine/ParameterTables.h"
#include "engine/Sine.h"
#include "engine/SynthBaseChannel.h"
#include "engine/SynthBaseVoice.h"
#include "engine/VoiceFrameMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class VoiceLanes;

// One synthesizer voice: morphing oscillator with rotation modulators, LFO,
// ADSR envelope, filter envelope, key-tracked high-pass and low-pass stages.
class InstrumentVoice : public SynthBase::Voice
{
public:
    // Voice parameter ids set by the channel.
    enum { kFrequency = 0, kVelocity = 1 };
    // Envelope stages, as VoiceFrameMath::stepEnvelope steps them.
    enum
    {
        kIdle = VoiceFrameMath::kIdle,
        kAttack = VoiceFrameMath::kAttack,
        kDecay = VoiceFrameMath::kDecay,
        kSustain = VoiceFrameMath::kSustain,
        kRelease = VoiceFrameMath::kRelease
    };
    static constexpr float kMinPulseWidth = VoiceFrameMath::kMinPulseWidth;
    static constexpr float kTailStep = 1.0f / 300.0f;
    static constexpr double kPi = VoiceFrameMath::kPi;

    // Phase-accumulating sine-to-pulse oscillator.
    struct Oscillator
    {
        double phase = 0.0;       // cycles, 0..1
        double sampleRate = 88200.0;
        float shape = 1.0f;       // 0 sine .. 1 pulse
        float pulseWidth = 1.0f;  // kMinPulseWidth..1
    };

    InstrumentVoice(SynthBase::Channel* owner, double rate);
    ~InstrumentVoice() override;

    void setParameter(int id, float value) override;
    void setParameter(int id, float value, double seconds) override;
    float getParameter(int id) override;
    void setSamplerate(double rate) override;
    bool isSustained() override;
    void noteOn() override;
    void noteOff() override;
    bool isNoteOn() override;
    bool iterate(int numChannels, float* frame) override;
    int iterateTwo(SynthBase::Voice& other, int numChannels, float* frame, float* otherFrame) override;
    void renderTailFrame(int numChannels, float* frame) override;

    // The waveform shared by oscillator and LFO: one sine cycle squeezed into
    // the first pulseWidth of the period, bent towards a pulse by shape.
    static float morph(double phase, float shape, float pulseWidth)
    {
        return morphShape(Sine::of(morphArgument(phase, pulseWidth)), shape);
    }
    // morph in two halves around its sine: the sine's argument, then the
    // bend of the sine v towards a pulse.
    static float morphArgument(double phase, float pulseWidth)
    {
        // Times the reciprocal rather than divided: the pulse width is known
        // well before the phase, so the division is out of the phase's way.
        const double w = std::min(phase * (1.0 / (double) pulseWidth), 0.9999);
        return (float) (w * kPi + w * kPi);
    }
    static float morphShape(float v, float shape)
    {
        const float sign = v > 0.0f ? 1.0f : -1.0f;
        return (sign - v) * shape + v;
    }
    // Folds x back into 0..1 (x > 1 mirrors at 1, x < 0 mirrors at 0).
    static float fold(float x)
    {
        if (x > 1.0f)
            x = 2.0f - x;
        if (x < 0.0f)
            x = -x;
        return x;
    }

    // Read-only views for diagnostics and tests.
    int getEnvelopeStage() const { syncLanes(); return envelopeStage; }
    float getLevel() const { syncLanes(); return level; }
    int32_t getAttackFrames() const { syncLanes(); return attackFrames; }
    int32_t getDecayFrames() const { syncLanes(); return decayFrames; }
    int32_t getReleaseFrames() const { syncLanes(); return releaseFrames; }
    float getFrequency() const { syncLanes(); return frequency; }
    float getLFOFade() const { syncLanes(); return lfoFade; }
    double getLFOPhase() const { syncLanes(); return lfo.phase; }
    double getOscillatorPhase() const { syncLanes(); return oscillator.phase; }
    float getOscillatorPulseWidth() const { syncLanes(); return oscillator.pulseWidth; }
    float getLFOPulseWidth() const { syncLanes(); return lfo.pulseWidth; }
    double getFilterEnvelope() const { syncLanes(); return filterEnvelope; }
    double getHighPassCutoff() const { syncLanes(); return highPass.cutoff; }
    double getLowPassCutoff() const { syncLanes(); return lowPass.cutoff; }
    float getTailGain() const { syncLanes(); return tailGain; }

    // While the voice is rendered in vector lanes its state lives there; any
    // access to the voice first writes the lanes back (VoiceLanes).
    void syncLanes() const
    {
        if (lanes != nullptr)
            unpackLanes();
    }

private:
    friend class VoiceLanes;
    void unpackLanes() const;
    // What a frame that ends the voice does besides rendering: the release
    // when it ends in attack, decay or sustain, the note let go and the
    // tail started from the frame's sample y.
    void finish(float y);
    mutable VoiceLanes* lanes = nullptr;

    // What one frame's first stage hands to its last.
    struct FrameWork
    {
        const JSParameter* records;  // the parameter records
        float modulation;            // the modulation wheel
        float lfoArgument, rotationArgumentX, rotationArgumentY;  // arguments of the sines
        float lfoSine, sineX, sineY;                              // and the sines
        double frequency;            // the sounding pitch, bend and LFO applied
        float gainCut;               // the LFO's cut of the gain
        float oscillatorArgument, oscillatorSine;
    };
    // A frame in stages (iterate runs them in turn, with the sines between
    // them, which iterateTwo works out for two voices at once): the LFO and
    // rotation phases and their sines' arguments; the modulation, pitch and
    // filter settings; the filters' coefficients (Biquad::preparePair); the
    // oscillator phase and its sine's argument; the envelope and filters,
    // which write the frame. True from the last when the voice has finished.
    void beginFrame(FrameWork& work);
    void modulateFrame(FrameWork& work);
    void advanceOscillator(FrameWork& work);
    bool finishFrame(const FrameWork& work, int numChannels, float* frame);
    // The address that marks a voice as an InstrumentVoice (renderKind).
    static const char kRenderKind;

    // Switches a sounding envelope to its release from the current level.
    void startRelease();
    // Advances the envelope by one frame; returns this frame's level.
    float stepEnvelope();
    // The channel's parameter records for reads by id without a check per
    // read; without a parameter block (or with fewer parameters than the
    // product's) records whose every value reads as zero, as the channel's
    // getters give.
    const JSParameter* parameterRecords() const
    {
        const JSParameterBlock* block = channel->getParameterBlock();
        return block != nullptr && block->count >= (uint32_t) kNumParameters ? block->parameters : kNoParameters;
    }
    static const JSParameter kNoParameters[kNumParameters];
    float readTarget(int id) const { return channel->realTarget(id); }

    float frequency = 400.0f;
    float targetFrequency = 400.0f;
    float glideStep = 0.0f;
    float velocity = 0.0f;
    bool held = false;
    Oscillator oscillator;
    Oscillator lfo;
    Biquad lowPass;
    Biquad highPass;
    double inverseRate = 1.0 / 88200.0;
    float attack = 0.1f, decay = 0.1f, sustain = 1.0f, release = 0.9f;
    float envelopeRate = 88200.0f;
    int32_t attackFrames = 0;
    double attackStep = 0.0;
    int32_t decayFrames = 0;
    double decayStep = 0.0;
    float sustainLevel = 0.0f;
    int32_t releaseFrames = 0;
    double releaseStep = 0.0;
    int32_t envelopeCounter = 0;
    int32_t envelopeStage = kIdle;
    float level = 0.0f;
    bool lfoKeySync = false, gainWheel = false, lpWheel = false, hpWheel = false, pitchWheel = false;
    double rotationPhaseX = 0.0, rotationPhaseY = 0.0;
    double rotationStepX = 0.0, rotationStepY = 0.0;
    float velocitySquared = 0.0f;
    float gainVelocityFactor = 1.0f, lpVelocityFactor = 1.0f, envelopeVelocityFactor = 1.0f;
    double filterEnvelope = 0.0;
    double filterEnvelopeStep = 0.0;
    float lfoFade = 1.0f, lfoFadeStep = 0.0f;
    float lastSample = 0.0f;
    float tailGain = 0.0f;

    // Per-frame quantities whose inputs rarely change.
    VoiceFrameMath::CachedQuotient lfoIncrement, rotationIncrementX, rotationIncrementY;
    VoiceFrameMath::CachedPowerOfTwo bendFactor;
};
