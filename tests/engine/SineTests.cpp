#include "engine/Sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
float fromBits(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

uint32_t bitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Distance in representable floats between two finite floats of one sign.
int64_t ulpsApart(float a, float b)
{
    if (a == b)
        return 0;
    if ((a < 0.0f) != (b < 0.0f))
        return std::numeric_limits<int64_t>::max();
    return std::llabs((int64_t) bitsOf(std::fabs(a)) - (int64_t) bitsOf(std::fabs(b)));
}

struct Comparison
{
    int64_t worstUlps = 0;
    float worstAt = 0.0f;
    int64_t compared = 0;
    int64_t notNearest = 0;

    void add(float x)
    {
        for (float v : { x, -x })
        {
            const float result = Sine::of(v);
            const int64_t d = ulpsApart(result, std::sin(v));
            ++compared;
            // The double sine rounded to float: the float nearest the true
            // sine but for double-rounding ties.
            if (result != (float) std::sin((double) v))
                ++notNearest;
            if (d > worstUlps)
            {
                worstUlps = d;
                worstAt = v;
            }
        }
    }
};
} // namespace

// Every 61st float from 0 up to 8 and every float within 20000 of each
// multiple of pi/2 there (where the reduction and the sign of the result are
// most delicate), both signs: at most one unit in the last place from
// std::sin (which is itself not always the nearest float), and the float
// nearest the true sine nearly everywhere.
TEST(Sine, WithinOneUlpOfTheLibraryOverItsWholeRange)
{
    Comparison c;
    const uint32_t top = bitsOf(8.0f);
    for (uint32_t bits = 0; bits < top; bits += 61)
        c.add(fromBits(bits));
    for (int k = 1; k <= 5; ++k)
    {
        const uint32_t centre = bitsOf((float) (k * 1.5707963267948966));
        for (uint32_t bits = centre - 20000; bits <= centre + 20000; ++bits)
            c.add(fromBits(bits));
    }
    EXPECT_LE(c.worstUlps, 1) << "at " << c.worstAt;
    EXPECT_LE((double) c.notNearest, 1e-6 * (double) c.compared) << c.notNearest << " of " << c.compared;
}

// The oscillators turn a sine into a pulse by its sign, so the sign must be
// the library's on both sides of every zero crossing.
TEST(Sine, SignAndZeroAtTheCrossings)
{
    EXPECT_EQ(Sine::of(0.0f), 0.0f);
    for (float x : { 3.14159274f, 3.14159250f, 6.28318548f, 6.28318501f, 1.0e-30f, -1.0e-30f, 1.0e-45f })
    {
        EXPECT_EQ(Sine::of(x) > 0.0f, std::sin(x) > 0.0f) << x;
        EXPECT_EQ(Sine::of(x) < 0.0f, std::sin(x) < 0.0f) << x;
    }
}

// Outside +-8 the library itself answers, NaN and infinities included.
TEST(Sine, BeyondItsRangeGivesTheLibrarysAnswer)
{
    for (float x : { 8.0f, -8.0f, 100.0f, -1.0e6f, 3.0e38f })
        EXPECT_EQ(Sine::of(x), std::sin(x)) << x;
    EXPECT_TRUE(std::isnan(Sine::of(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(Sine::of(std::numeric_limits<float>::infinity())));
}

// The pair gives, lane by lane, exactly what the single sine gives: over
// every 61st float from -8 to 8 (each paired with a float from the other
// end of the range, so the two lanes sit in different quarters), at the
// quarter-turn boundaries, and beyond the range (NaN included) in either
// lane.
TEST(Sine, PairGivesTheSingleSinesBitForBit)
{
    auto check = [](float a, float b) {
        float sa = 0.0f, sb = 0.0f;
        Sine::ofPair(a, b, sa, sb);
        const float ea = Sine::of(a);
        const float eb = Sine::of(b);
        if (std::isnan(ea))
            EXPECT_TRUE(std::isnan(sa)) << a;
        else
            EXPECT_EQ(bitsOf(sa), bitsOf(ea)) << a;
        if (std::isnan(eb))
            EXPECT_TRUE(std::isnan(sb)) << b;
        else
            EXPECT_EQ(bitsOf(sb), bitsOf(eb)) << b;
    };
    const uint32_t top = bitsOf(8.0f);
    for (uint32_t bits = 0; bits < top; bits += 61)
    {
        const float x = fromBits(bits);
        const float other = fromBits(top - 1 - bits);
        check(x, -other);
        check(-x, other);
    }
    for (int k = -5; k <= 5; ++k)
    {
        const float centre = (float) (k * 1.5707963267948966);
        for (float x : { std::nextafter(centre, -9.0f), centre, std::nextafter(centre, 9.0f) })
            check(x, -x);
    }
    for (float x : { 8.0f, -8.0f, 100.0f, 3.0e38f, INFINITY, -INFINITY, NAN })
    {
        check(x, 1.0f);
        check(-2.0f, x);
    }
}
