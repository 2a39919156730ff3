// The busy voices rendered in vector lanes (every path this CPU runs) give
// the samples of the scalar voice bit for bit: the demo phrase, a sweep of
// the filters and the LFO under host sync, and voices stolen, glided and
// released along the way. Rendering as the processor does: engine frames at
// twice a 48000 Hz host rate, every parameter ramped once per block, the
// bar phase set before every frame, flush-to-zero on.
#include "engine/InstrumentChannel.h"
#include "engine/InstrumentVoice.h"
#include "engine/ParameterTables.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr double kHostRate = 48000.0;
constexpr double kEngineRate = 2.0 * kHostRate;
constexpr int kBlockFrames = 1024;  // engine frames: a 512-sample host block

struct Event
{
    long frame;  // engine frame from the start
    unsigned char status, data1, data2;
};

// Normalised value of each parameter for a block (by its index).
using Settings = std::function<float(int id, int block)>;

float defaults(int id, int)
{
    return ParameterDefaultValues[id];
}

// Sets flush-to-zero and denormals-are-zero as the processor does, for the
// scope.
struct FlushToZero
{
    unsigned int saved = _mm_getcsr();
    FlushToZero() { _mm_setcsr(saved | 0x8040); }
    ~FlushToZero() { _mm_setcsr(saved); }
};

std::vector<float> render(VoiceRenderPath path, const std::vector<Event>& events, int blocks, const Settings& settings,
                          double hostTempo)
{
    FlushToZero ftz;
    InstrumentChannel channel(88200.0, nullptr, nullptr);
    channel.setSamplerate(kEngineRate);
    channel.setVoiceRenderPath(path);
    channel.hostTempo = hostTempo;
    const uint64_t barLength = hostTempo > 0.0 ? 4 * (uint64_t) ((60.0 / hostTempo) * kEngineRate) : 0;
    uint64_t barPosition = 0;

    std::vector<float> out;
    out.reserve((size_t) blocks * kBlockFrames * 2);
    size_t next = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const double seconds = kBlockFrames / kEngineRate;
        for (int id = 0; id < kNumParameters; ++id)
            channel.setParameter(id, settings(id, b), seconds);
        const long start = (long) b * kBlockFrames;
        for (; next < events.size() && events[next].frame < start + kBlockFrames; ++next)
            channel.midiIn(events[next].status, events[next].data1, events[next].data2,
                           (int) (events[next].frame - start), true);
        channel.prepareForSampleBuffer(0, kBlockFrames);
        for (int i = 0; i < kBlockFrames; ++i)
        {
            if (barLength > 0)
            {
                barPosition = barPosition % barLength + 1;
                channel.barPhase = (double) barPosition / (double) barLength;
            }
            float frame[2] = { 0.0f, 0.0f };
            channel.getFrame((unsigned long) i, frame);
            out.push_back(frame[0]);
            out.push_back(frame[1]);
        }
    }
    return out;
}

// Index of the first sample whose bits differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return (long) i;
    return -1;
}

double peak(const std::vector<float>& samples)
{
    double p = 0.0;
    for (float v : samples)
        p = std::max(p, (double) std::fabs(v));
    return p;
}

std::vector<VoiceRenderPath> lanePaths()
{
    std::vector<VoiceRenderPath> paths;
    for (VoiceRenderPath p : { VoiceRenderPath::sse2, VoiceRenderPath::avx2, VoiceRenderPath::avx512 })
        if (VoiceLanes::isSupported(p))
            paths.push_back(p);
    return paths;
}

// The demo phrase (four bars of chords held by the sustain pedal over a bass
// line, pitch-bend scoops, a closing chord with a fall-off) at 120 beats per
// minute: 480 ticks a beat, one tick is 100 engine frames.
std::vector<Event> demoPhrase()
{
    std::vector<Event> events;
    auto at = [&events](int tick, unsigned char s, int d1, int d2) {
        events.push_back({ (long) tick * 100, s, (unsigned char) d1, (unsigned char) d2 });
    };
    auto note = [&at](int n, int velocity, int start, int length) {
        at(start, 0x90, n, velocity);
        at(start + length, 0x80, n, 0);
    };
    auto wheel = [&at](int tick, int value) { at(tick, 0xE0, value & 0x7F, value >> 7); };
    const int beat = 480, bar = 4 * beat, eighth = beat / 2;
    const int chords[4][2] = { { 60, 64 }, { 57, 60 }, { 55, 64 }, { 59, 62 } };
    const int roots[4] = { 45, 41, 48, 43 };
    const int bass[][3] = { { 0, 0, 2 }, { 7, 4, 1 }, { 12, 5, 1 }, { 0, 6, 1 }, { 10, 7, 1 } };
    for (int b = 0; b < 4; ++b)
    {
        for (int n : chords[b])
            note(n, 80, b * bar, beat);
        for (const auto& n : bass)
            note(roots[b] + n[0], 100, b * bar + n[1] * eighth, n[2] * eighth - 20);
        at(b * bar + 30, 0xB0, 64, 127);
        at(b * bar + 2 * beat - 30, 0xB0, 64, 0);
    }
    for (int scoop : { bar, 3 * bar })
        for (int i = 0; i <= 8; ++i)
            wheel(scoop + eighth * i / 8, 8192 * i / 8);
    const int end = 4 * bar;
    for (int n : { 45, 60, 64 })
        note(n, 90, end, beat);
    for (int i = 1; i <= 8; ++i)
        wheel(end + eighth + eighth * i / 8, 8192 - 4096 * i / 8);
    wheel(end + 3 * beat / 2, 8192);
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return events;
}

void expectEveryPathMatchesTheReference(const std::vector<Event>& events, int blocks, const Settings& settings,
                                        double hostTempo)
{
    const std::vector<float> reference = render(VoiceRenderPath::reference, events, blocks, settings, hostTempo);
    ASSERT_GT(peak(reference), 0.01);
    for (VoiceRenderPath path : lanePaths())
    {
        const std::vector<float> lanes = render(path, events, blocks, settings, hostTempo);
        const long at = firstDifference(reference, lanes);
        EXPECT_EQ(at, -1) << "path " << (int) path << " differs at sample " << at << " (frame " << at / 2 << "): "
                          << (at >= 0 ? reference[(size_t) at] : 0.0f) << " against "
                          << (at >= 0 && (size_t) at < lanes.size() ? lanes[(size_t) at] : 0.0f);
    }
}
} // namespace

TEST(VoiceLanes, PathsThisCPULacksFallBackToTheWidestItHas)
{
    InstrumentChannel channel(88200.0, nullptr, nullptr);
    EXPECT_EQ(channel.getVoiceRenderPath(), VoiceLanes::widestSupportedPath());
    EXPECT_TRUE(VoiceLanes::isSupported(VoiceRenderPath::sse2));
    for (VoiceRenderPath p : { VoiceRenderPath::reference, VoiceRenderPath::sse2, VoiceRenderPath::avx2, VoiceRenderPath::avx512 })
        EXPECT_EQ(channel.setVoiceRenderPath(p), VoiceLanes::isSupported(p) ? p : VoiceLanes::widestSupportedPath());
}

TEST(VoiceLanes, EveryPathRendersTheDemoPhraseBitForBit)
{
    // Nine seconds: the phrase and its release.
    expectEveryPathMatchesTheReference(demoPhrase(), (int) (9.0 * kEngineRate / kBlockFrames), defaults, 120.0);
}

TEST(VoiceLanes, EveryPathRendersAFilterAndLFOSweepBitForBit)
{
    // Cutoffs, resonances, the LFO's depths, shape and rate and the filter
    // envelope moving block by block; LFO host sync switched on half way;
    // legato with a glide in one stretch; more notes than voices, so voices
    // are stolen; the modulation wheel and the pedal moving.
    const Settings sweep = [](int id, int b) -> float {
        const double t = b;
        switch (id)
        {
        case ParameterId::HPFreq: return (float) (0.3 + 0.25 * std::sin(t * 0.031));
        case ParameterId::HPReso: return (float) (0.5 + 0.45 * std::sin(t * 0.017));
        case ParameterId::LPFreq: return (float) (0.5 + 0.48 * std::sin(t * 0.05));
        case ParameterId::LPReso: return (float) (0.5 + 0.45 * std::sin(t * 0.02));
        case ParameterId::LPOffset: return (b / 60) % 2 ? 0.9f : 0.1f;
        case ParameterId::LPTime: return 0.05f;
        case ParameterId::LFOShape: return (float) (0.5 + 0.5 * std::sin(t * 0.013));
        case ParameterId::LFOPWM: return 0.3f;
        case ParameterId::LFOFrequency: return (float) (0.3 + 0.3 * std::sin(t * 0.01));
        case ParameterId::LFOToLP: return (b / 100) % 2 ? 0.8f : 0.1f;
        case ParameterId::LFOToHP: return 0.4f;
        case ParameterId::LFOToPitch: return 0.3f;
        case ParameterId::LFOKeySync: return (b / 150) % 2 ? 1.0f : 0.0f;
        case ParameterId::LFOLPModWheel: case ParameterId::LFOPitchModWheel: return 1.0f;
        case ParameterId::LegatoMode: return b >= 200 && b < 260 ? 1.0f : 0.0f;
        case ParameterId::LegatoTime: return 0.1f;
        case ParameterId::LFOHostSync: return b >= 300 ? 1.0f : 0.0f;
        case ParameterId::LFOLengthMultiplier: return (float) ((b / 40) % 6) / 5.0f;
        default: return ParameterDefaultValues[id];
        }
    };
    std::vector<Event> events;
    for (int b = 0; b < 450; b += 20)
    {
        const long start = (long) b * kBlockFrames;
        for (int n = 0; n < 12; ++n)
            events.push_back({ start + n * 37, 0x90, (unsigned char) (36 + n * 3 + (b / 20) % 5), (unsigned char) (40 + n * 7) });
        for (int n = 0; n < 12; n += 2)
            events.push_back({ start + 12 * kBlockFrames + n * 11, 0x80, (unsigned char) (36 + n * 3 + (b / 20) % 5), 0 });
        events.push_back({ start + 3 * kBlockFrames, 0xE0, (unsigned char) ((b * 13) & 0x7F), (unsigned char) ((b * 5) & 0x7F) });
        events.push_back({ start + 5 * kBlockFrames + 500, 0xB0, 1, (unsigned char) ((b * 3) & 0x7F) });
        events.push_back({ start + 7 * kBlockFrames, 0xB0, 64, (unsigned char) (b % 40 == 0 ? 127 : 0) });
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    expectEveryPathMatchesTheReference(events, 480, sweep, 97.0);
}

TEST(VoiceLanes, VoicesReadBetweenFramesShowTheStateTheLanesReached)
{
    // The lanes keep the voices' state from frame to frame; reading a voice
    // writes them back, so the voice shows what the scalar voice would.
    FlushToZero ftz;
    InstrumentChannel reference(kEngineRate, nullptr, nullptr);
    InstrumentChannel lanes(kEngineRate, nullptr, nullptr);
    reference.setVoiceRenderPath(VoiceRenderPath::reference);
    ASSERT_NE(lanes.getVoiceRenderPath(), VoiceRenderPath::reference);
    for (InstrumentChannel* channel : { &reference, &lanes })
    {
        for (int n = 0; n < 20; ++n)
            channel->midiIn(0x90, (unsigned char) (40 + n), 100, n * 10, true);
        channel->midiIn(0x80, 45, 0, 700, true);
        channel->prepareForSampleBuffer(0, 4000);
        for (int i = 0; i < 4000; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            channel->getFrame((unsigned long) i, frame);
        }
    }
    for (int v = 0; v < InstrumentChannel::kNumVoices; ++v)
    {
        const auto* a = static_cast<const InstrumentVoice*>(reference.getVoice(v));
        const auto* b = static_cast<const InstrumentVoice*>(lanes.getVoice(v));
        EXPECT_EQ(a->getEnvelopeStage(), b->getEnvelopeStage()) << v;
        EXPECT_EQ(a->getLevel(), b->getLevel()) << v;
        EXPECT_EQ(a->getOscillatorPhase(), b->getOscillatorPhase()) << v;
        EXPECT_EQ(a->getLFOPhase(), b->getLFOPhase()) << v;
        EXPECT_EQ(a->getLowPassCutoff(), b->getLowPassCutoff()) << v;
        EXPECT_EQ(a->getHighPassCutoff(), b->getHighPassCutoff()) << v;
        EXPECT_EQ(a->getOscillatorPulseWidth(), b->getOscillatorPulseWidth()) << v;
        EXPECT_EQ(a->getFilterEnvelope(), b->getFilterEnvelope()) << v;
    }
}

TEST(VoiceLanes, Exp2GivesTheLibrarysExp2ForEveryFloatTheVoicesUse)
{
    // The pitch's exponent is "LFO 1 PITCH" squared times the LFO (and the
    // wheel) plus one: 0 to 2. Every float there, on every path.
    ASSERT_TRUE(VoiceLanes::exp2Matches());
    using Exp2 = void (*)(const float*, float*, int);
    std::vector<Exp2> kernels { exp2LanesSSE2 };
    if (VoiceLanes::isSupported(VoiceRenderPath::avx2))
        kernels.push_back(exp2LanesAVX2);
    if (VoiceLanes::isSupported(VoiceRenderPath::avx512))
        kernels.push_back(exp2LanesAVX512);

    constexpr int kChunk = 1 << 16;
    std::vector<float> x(kChunk), library(kChunk), lanes(kChunk);
    uint32_t bits = 0;  // 0.0f
    uint32_t last;
    const float two = 2.0f;
    std::memcpy(&last, &two, sizeof last);
    long mismatches = 0;
    float firstMismatch = 0.0f;
    while (bits <= last)
    {
        int n = 0;
        for (; n < kChunk && bits <= last; ++n, ++bits)
        {
            std::memcpy(&x[(size_t) n], &bits, sizeof bits);
            library[(size_t) n] = std::exp2(x[(size_t) n]);
        }
        for (Exp2 kernel : kernels)
        {
            kernel(x.data(), lanes.data(), n);
            if (std::memcmp(lanes.data(), library.data(), (size_t) n * sizeof(float)) == 0)
                continue;
            for (int i = 0; i < n; ++i)
                if (std::memcmp(&lanes[(size_t) i], &library[(size_t) i], sizeof(float)) != 0 && mismatches++ == 0)
                    firstMismatch = x[(size_t) i];
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at " << firstMismatch;
}

TEST(VoiceLanes, AVoiceStartedBetweenFramesWithoutAnEventJoinsTheLanes)
{
    // Within a block the lanes look only at the busy list's ends unless an
    // event came: a voice taken straight from the channel joins at the head
    // and must be rendered from the next frame, as the scalar voices do.
    FlushToZero ftz;
    std::vector<float> outputs[2];
    int index = 0;
    for (VoiceRenderPath path : { VoiceRenderPath::reference, VoiceLanes::widestSupportedPath() })
    {
        InstrumentChannel channel(kEngineRate, nullptr, nullptr);
        channel.setVoiceRenderPath(path);
        for (int n = 0; n < 5; ++n)
            channel.midiIn(0x90, (unsigned char) (50 + n), 90, 0, true);
        channel.prepareForSampleBuffer(0, 3000);
        for (int i = 0; i < 3000; ++i)
        {
            if (i == 1500)
            {
                SynthBase::Voice* v = channel.getVoiceForNoteOn(70);
                ASSERT_NE(v, nullptr);
                v->setParameter(InstrumentVoice::kFrequency, 880.0f);
                v->setParameter(InstrumentVoice::kVelocity, 1.0f);
                v->noteOn();
            }
            float frame[2] = { 0.0f, 0.0f };
            channel.getFrame((unsigned long) i, frame);
            outputs[index].push_back(frame[0]);
        }
        ++index;
    }
    EXPECT_EQ(firstDifference(outputs[0], outputs[1]), -1);
}
