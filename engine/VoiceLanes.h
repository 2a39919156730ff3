#pragma once
#include "engine/SynthBaseVoice.h"
#include "engine/VoiceFrameMath.h"

#include <cstdint>

namespace SynthBase { class Channel; }
class InstrumentVoice;

// How the channel renders its busy voices: the scalar voice one by one (the
// reference), or all of them side by side in vector lanes of two (SSE2),
// four (AVX2) or eight (AVX-512) doubles. Every path gives the same samples
// bit for bit.
enum class VoiceRenderPath
{
    reference = 0,
    sse2 = 1,
    avx2 = 2,
    avx512 = 3,
};

// The state of the busy voices laid out lane by lane (one array per field,
// one entry per voice), as the kernels read it.
struct alignas(64) VoiceLaneState
{
    static constexpr int kCapacity = 32;

    // Doubles.
    double lfoPhase[kCapacity], oscillatorPhase[kCapacity];
    double rotationPhaseX[kCapacity], rotationPhaseY[kCapacity];
    double filterEnvelope[kCapacity], filterEnvelopeStep[kCapacity];
    double highX1[kCapacity], highX2[kCapacity], highY1[kCapacity], highY2[kCapacity];
    double lowX1[kCapacity], lowX2[kCapacity], lowY1[kCapacity], lowY2[kCapacity];
    double highCutoff[kCapacity], lowCutoff[kCapacity], lowDamping[kCapacity];
    double attackStep[kCapacity], decayStep[kCapacity], releaseStep[kCapacity];
    // Whole numbers, held as doubles so that they share the lanes' width.
    double counter[kCapacity], stage[kCapacity];
    double attackFrames[kCapacity], decayFrames[kCapacity], releaseFrames[kCapacity];
    // Floats.
    float frequency[kCapacity], targetFrequency[kCapacity], glideStep[kCapacity];
    float lfoFade[kCapacity], lfoFadeStep[kCapacity], level[kCapacity], sustainLevel[kCapacity];
    float gainVelocityFactor[kCapacity], lpVelocityFactor[kCapacity];
    float oscillatorShape[kCapacity], oscillatorPulseWidth[kCapacity];
    // Copies kept for the double lanes: the low-pass velocity factor, and all
    // ones where the sustain level is above zero.
    double lpVelocityFactorWide[kCapacity];
    int64_t sustaining[kCapacity];
    // Flags: all ones when set, zero when not.
    int32_t lfoKeySync[kCapacity], lpWheel[kCapacity], hpWheel[kCapacity], gainWheel[kCapacity], pitchWheel[kCapacity];
    // Passed from one stage of the frame to the next.
    float lpFactor[kCapacity], hpFactor[kCapacity], gainCut[kCapacity];
    float pitchExponent[kCapacity], pitchPower[kCapacity], oscillatorArgument[kCapacity];
    // The filters' coefficients as parts and the reciprocal that scales them.
    struct CoefficientLanes
    {
        double nn[kCapacity], dnm[kCapacity], mm[kCapacity], scale[kCapacity];
    };
    CoefficientLanes highCoefficients, lowCoefficients;
    // The frame's results: the sample, and all ones where the voice finished.
    float output[kCapacity];
    int32_t finished[kCapacity];
};

// What one frame of every voice shares: the channel's parameters, wheel,
// bend, tempo and bar phase, worked out once for all the lanes.
struct VoiceLaneInputs
{
    float modulation;
    double lfoIncrementKeySync, lfoIncrementFree;  // for voices with and without LFO key sync
    bool lfoFromBar;                               // voices without key sync take the LFO phase from the bar
    double lfoBarPhase;
    float lfoShape, lfoPulseWidth;
    double lfoInversePulseWidth;  // 1 / pulse width
    double lfoPhaseOffset;
    double rotationStepX, rotationStepY;
    float lfoToLP, lfoToHP, lfoToGain, lfoToPitch;
    float rotationMagX, rotationMagY, oscillatorShape, oscillatorPWM;
    double bendFactor;
    double highFreqSquared, highDamping;
    double lowFreqSquared;
    float lowResonance;  // 3 - "Osc 1 LP reso"
    double inverseRate, highInverseRate, lowInverseRate;
    bool vectorExp2;  // the kernel's own exp2f gives the library's (VoiceLanes::exp2Matches, set once)
};

// The kernels, one per instruction set: one frame of count lanes; true when
// a voice has finished.
bool renderVoiceLanesSSE2(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count);
bool renderVoiceLanesAVX2(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count);
bool renderVoiceLanesAVX512(VoiceLaneState& state, const VoiceLaneInputs& inputs, int count);

// The kernels' exp2f for count floats (tests and the start-up check).
void exp2LanesSSE2(const float* x, float* result, int count);
void exp2LanesAVX2(const float* x, float* result, int count);
void exp2LanesAVX512(const float* x, float* result, int count);

// Renders a channel's busy InstrumentVoices in lanes. The voices' state is
// copied into the lanes when the busy voices change and stays there from
// frame to frame; any access to a voice (a note, a parameter, a getter)
// first copies every lane back (unpack), and the next frame packs again.
// Holds no allocation: everything lives in fixed arrays.
class VoiceLanes
{
public:
    explicit VoiceLanes(SynthBase::Channel& channel);
    ~VoiceLanes();

    VoiceLanes(const VoiceLanes&) = delete;
    VoiceLanes& operator=(const VoiceLanes&) = delete;

    // The widest path this CPU runs.
    static VoiceRenderPath widestSupportedPath();
    static bool isSupported(VoiceRenderPath path);
    // Whether the kernels' exp2f gives the C library's exp2f on a sample of
    // inputs across and beyond the range the voices use (checked once);
    // where not, the kernels call the library.
    static bool exp2Matches();

    // Selects a path; one the CPU does not run gives the widest it does.
    // Returns the path now in use.
    VoiceRenderPath setPath(VoiceRenderPath path);
    VoiceRenderPath getPath() const { return path; }

    // Renders one frame of the busy list from head (newest first) and adds
    // each voice's sample into out[0..numChannels - 1] in list order.
    // Voices that finish are written back and passed, in list order, to
    // retire after their sample has been added. False when these voices
    // cannot be rendered in lanes (nothing was rendered then).
    // listMayHaveChanged: events were applied (or frames skipped) since the
    // last frame, so every link of the busy list is compared with the lanes.
    using Retire = void (*)(void* context, SynthBase::Voice* voice);
    bool render(SynthBase::Voice* head, bool listMayHaveChanged, int numChannels, float* out, Retire retire,
                void* context);

    // Writes every lane back into its voice.
    void unpack();

private:
    // Fewer busy voices than this are rendered by the scalar voice.
    static constexpr int kFewestVoices = 3;

    bool ensurePacked(SynthBase::Voice* head, bool listMayHaveChanged);
    bool pack(SynthBase::Voice* head);
    // Copies voice's state into lane i (toLanes) or what the frames change back.
    void exchange(InstrumentVoice& voice, int i, bool toLanes);
    void prepareInputs();
    bool run();

    SynthBase::Channel& channel;
    VoiceRenderPath path;
    VoiceLaneState state;
    VoiceLaneInputs inputs {};
    InstrumentVoice* packed[VoiceLaneState::kCapacity] = {};
    int packedCount = 0;
    bool isPacked = false;
    // Per-frame quantities whose inputs rarely change, as the voice keeps them.
    VoiceFrameMath::CachedQuotient keySyncIncrement, freeIncrement, rotationIncrementX, rotationIncrementY;
    VoiceFrameMath::CachedQuotient inverseLFOPulseWidth, highInverseRate, lowInverseRate;
    VoiceFrameMath::CachedPowerOfTwo bendFactor;
};
