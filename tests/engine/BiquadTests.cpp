#include "engine/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.141592653589793;

struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// The filter as it is defined: c = 1 / tan(pi fc / fs), a0 = 1 / (d c + 1 + c^2),
// b0 = a0, b1 = 2 a0, b2 = a0, a1 = 2 (1 - c^2) a0, a2 = (1 - d c + c^2) a0.
Coefficients reference(double fc, double d, double fs)
{
    const double c = 1.0 / std::tan(kPi * fc / fs);
    const double a0 = 1.0 / (d * c + 1.0 + c * c);
    return { a0, 2.0 * a0, a0, 2.0 * (1.0 - c * c) * a0, (1.0 - d * c + c * c) * a0 };
}

// Relative to the coefficient, with an absolute floor far below anything
// audible: a2 = (c - 1)^2 a0 at damping 2 and a cutoff of a quarter of the
// rate cancels to near zero, where either formula keeps only its rounding.
void expectClose(double actual, double expected, const char* name, double fc, double d, double fs)
{
    EXPECT_LE(std::fabs(actual - expected), 1.0e-12 * std::fabs(expected) + 1.0e-15)
        << name << " fc " << fc << " d " << d << " fs " << fs << ": " << actual << " vs " << expected;
}
} // namespace

// Cutoffs from 20 Hz to 20 kHz, the dampings the voices and the delay use and
// the engine rates of common host rates: every coefficient within a relative
// 1e-12 (or 1e-15 absolute) of the defining formula with std::tan.
TEST(Biquad, CoefficientsFollowTheDefiningFormula)
{
    for (double fs : { 44100.0, 88200.0, 96000.0, 192000.0, 384000.0 })
        for (double d : { 0.04, (double) 0.7f, 1.0, 2.0, 3.0 })
            for (double fc = 20.0; fc <= 20000.0; fc *= 1.01)
            {
                if (kPi * fc / fs > 0.49 * kPi)
                    continue;
                Biquad filter;
                filter.cutoff = fc;
                filter.damping = d;
                filter.sampleRate = fs;
                filter.prepare();
                const Coefficients r = reference(fc, d, fs);
                expectClose(filter.b0, r.b0, "b0", fc, d, fs);
                expectClose(filter.b1, r.b1, "b1", fc, d, fs);
                expectClose(filter.b2, r.b2, "b2", fc, d, fs);
                expectClose(filter.a1, r.a1, "a1", fc, d, fs);
                expectClose(filter.a2, r.a2, "a2", fc, d, fs);
            }
}

// Settings outside the stable range are held inside it: the output of a
// long run stays finite.
TEST(Biquad, ClampedSettingsStayFinite)
{
    for (double fc : { 0.0, -5.0, 1.0e9, std::nan("") })
        for (double d : { 0.0, -1.0, 1.0 })
        {
            Biquad filter;
            filter.cutoff = fc;
            filter.damping = d;
            filter.sampleRate = 88200.0;
            float y = 0.0f;
            for (int i = 0; i < 10000; ++i)
                y = filter.process(i % 100 < 50 ? 1.0 : -1.0);
            EXPECT_TRUE(std::isfinite(y)) << fc << " " << d;
        }
}

// Two filters prepared together get exactly the coefficients each gets on
// its own, whichever of them changed, clamped settings included.
TEST(Biquad, PairedPreparationEqualsSinglePreparation)
{
    const double settings[][3] = {
        { 440.0, 0.7, 88200.0 }, { 20.0, 3.0, 96000.0 }, { 15000.0, 0.04, 88200.0 }, { 19999.0, 2.0, 44100.0 },
        { 0.0, 0.0, 88200.0 },   { 1.0e9, -1.0, 88200.0 }, { 11025.0, 2.0, 44100.0 }, { std::nan(""), 1.0, 88200.0 },
    };
    auto set = [](Biquad& f, const double* s) {
        f.cutoff = s[0];
        f.damping = s[1];
        f.sampleRate = s[2];
    };
    auto same = [](const Biquad& a, const Biquad& b) {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    };
    for (const auto& first : settings)
        for (const auto& second : settings)
        {
            Biquad pairedA, pairedB, singleA, singleB;
            set(pairedA, first);
            set(pairedB, second);
            set(singleA, first);
            set(singleB, second);
            Biquad::preparePair(pairedA, pairedB);
            singleA.prepare();
            singleB.prepare();
            EXPECT_TRUE(same(pairedA, singleA)) << first[0] << " " << second[0];
            EXPECT_TRUE(same(pairedB, singleB)) << first[0] << " " << second[0];

            // Then only the second one moves.
            pairedB.cutoff = singleB.cutoff = 1234.5;
            Biquad::preparePair(pairedA, pairedB);
            singleB.prepare();
            EXPECT_TRUE(same(pairedA, singleA));
            EXPECT_TRUE(same(pairedB, singleB));
        }
}
