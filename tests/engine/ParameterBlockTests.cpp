/*
 * Exercises the parameter block a TestChannel exposes: defaults, ramped and immediate sets,
 * conversion between normalised and real values, and the changed and ramp lists. Each test builds
 * a fresh channel at 88200 Hz, sets values with setParameter or setParameterReal, and advances
 * ramps one frame per render call. It then reads the JSParameter row and the block counters
 * directly. Ramps move the normalised value, so a ramp time t gives t × 88200 frames and a step of
 * (target − current) / frames. The changed list is emptied by prepareForSampleBuffer, which
 * announces each listed id, and by each rendered frame's end, which announces nothing.
 */
#include "EngineTestDoubles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Number of times id occurs in the first n entries of list.
int occurrences(const int32_t* list, uint32_t n, int id)
{
    int count = 0;
    for (uint32_t i = 0; i < n; ++i)
        count += list[i] == id ? 1 : 0;
    return count;
}
} // namespace

TEST(ParameterBlock, FreshBlockHoldsDefaultsAndAnnouncesEachParameterOnce)
{
    TestChannel channel;
    JSParameterBlock* block = channel.getParameterBlock();
    // The block carries two rows beyond the table's kNumParameters; the loop below checks table
    // values for table rows only, but the notification check covers every row.
    ASSERT_EQ(block->count, (uint32_t) kNumParameters + 2);
    EXPECT_EQ(block->sampleRate, 88200.0f);
    EXPECT_EQ(block->changedCount, 0u);
    EXPECT_EQ(block->rampCount, 0u);

    for (int id = 0; id < kNumParameters; ++id)
    {
        // Every table row is checked against the linear map min + (max − min) × normalised
        // default.
        const float expected = ParameterMinValues[id]
            + (ParameterMaxValues[id] - ParameterMinValues[id]) * ParameterDefaultValues[id];
        EXPECT_FLOAT_EQ(channel.getParameterReal(id).f, expected) << id;
        EXPECT_FLOAT_EQ(channel.getParameterRealDest(id).f, expected) << id;
        EXPECT_EQ(channel.getParameterNormalised(id), ParameterDefaultValues[id]) << id;
        EXPECT_STREQ(channel.param(id).name, ParameterNames[id]);
        EXPECT_EQ(channel.param(id).ramping, 0);
    }
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 114.0f);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::LFOLengthMultiplier).f, 2.0f);

    // Constructing the channel announces every row once, in id order, with its real value;
    // comparing the integer member makes the match exact to the bit.
    ASSERT_EQ(channel.notifications.size(), (size_t) block->count);
    for (uint32_t id = 0; id < block->count; ++id)
    {
        EXPECT_EQ(channel.notifications[id].first, (int) id);
        EXPECT_EQ(channel.notifications[id].second.i, channel.getParameterReal((int) id).i);
    }
}

TEST(ParameterBlock, RampedSetTwiceRetargetsFromCurrentAndListsOnce)
{
    TestChannel channel;
    JSParameterBlock* block = channel.getParameterBlock();
    JSParameter& p = channel.param(ParameterId::MainVolume);  // 0..1, default 0.5

    // 10 / 88200 s is 10 frames at 88200 Hz, so the step is (1.0 − 0.5) / 10 = 0.05 per frame.
    channel.setParameter(ParameterId::MainVolume, 1.0f, 10.0 / 88200.0);
    EXPECT_FLOAT_EQ(p.increment, 0.05f);
    EXPECT_EQ(p.ramping, 1);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::MainVolume).f, 0.5f);  // follows the ramp
    EXPECT_FLOAT_EQ(channel.getParameterRealDest(ParameterId::MainVolume).f, 1.0f);

    for (unsigned long f = 0; f < 4; ++f)
        channel.render(f);
    // Four frames of 0.05 from 0.5 give 0.7.
    EXPECT_NEAR(p.current, 0.7f, 1e-6f);
    EXPECT_NEAR(channel.getParameterReal(ParameterId::MainVolume).f, 0.7f, 1e-6f);

    // Retargeting starts from the current 0.7, not from the old start: over 6 frames the step
    // becomes (0.1 − 0.7) / 6 = −0.1.
    channel.setParameter(ParameterId::MainVolume, 0.1f, 6.0 / 88200.0);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::MainVolume), 0.1f);
    EXPECT_NEAR(p.increment, (0.1f - 0.7f) / 6.0f, 1e-6f);

    // A second ramped set adds no second ramp-list entry, and the rampListed flag stays set beside
    // the single entry.
    EXPECT_EQ(occurrences(block->rampList, block->rampCount, ParameterId::MainVolume), 1);
    EXPECT_EQ(p.rampListed, 1);
    // The test channel's frame ends clear the changed list; set again to see it.
    channel.setParameter(ParameterId::MainVolume, 0.2f, 1.0);
    channel.setParameter(ParameterId::MainVolume, 0.3f, 1.0);
    // Two sets within one frame leave a single changed-list entry.
    EXPECT_EQ(occurrences(block->changedList, block->changedCount, ParameterId::MainVolume), 1);
    EXPECT_EQ(p.changedListed, 1);
}

TEST(ParameterBlock, RampStopsExactlyOnTargetAndRestarts)
{
    TestChannel channel;
    JSParameter& p = channel.param(ParameterId::MainVolume);
    // 0.5 -> 0.8 with a step of 0.3 / 2.5: the third step would pass 0.8.
    channel.setParameter(ParameterId::MainVolume, 0.8f, 2.5 / 88200.0);
    for (unsigned long f = 0; f < 3; ++f)
        channel.render(f);
    // Exact equality: the steps of 0.12 give 0.62 and 0.74, and the third lands on 0.8 itself
    // instead of 0.86, with ramping and increment reset.
    EXPECT_EQ(p.current, 0.8f);
    EXPECT_EQ(p.ramping, 0);
    EXPECT_EQ(p.increment, 0.0f);
    EXPECT_EQ(channel.getParameterReal(ParameterId::MainVolume).f, 0.8f);

    // Frames after arrival leave the value untouched.
    channel.render(3);
    EXPECT_EQ(p.current, 0.8f);

    // A new ramp from 0.8 to 0.4 over 4 frames steps −0.1, so one frame gives 0.7.
    channel.setParameter(ParameterId::MainVolume, 0.4f, 4.0 / 88200.0);
    EXPECT_EQ(p.ramping, 1);
    channel.render(4);
    EXPECT_NEAR(p.current, 0.7f, 1e-6f);
}

TEST(ParameterBlock, RampWithNothingToDoKeepsItsFlagAndChangesNothing)
{
    TestChannel channel;
    JSParameter& p = channel.param(ParameterId::MainVolume);
    // The target equals the current 0.5: the increment is zero, and the ramping flag stays set
    // even after a frame.
    channel.setParameter(ParameterId::MainVolume, 0.5f, 1.0);
    channel.render(0);
    EXPECT_EQ(p.ramping, 1);
    EXPECT_EQ(p.current, 0.5f);
    EXPECT_EQ(p.increment, 0.0f);
}

TEST(ParameterBlock, ImmediateSetCancelsRampAndIsChangeListed)
{
    TestChannel channel;
    JSParameter& p = channel.param(ParameterId::DelayTempo);
    // A one-second ramp is started and advanced once so the row is mid-ramp.
    channel.setParameter(ParameterId::DelayTempo, 1.0f, 1.0);
    channel.render(0);
    ASSERT_EQ(p.ramping, 1);

    // Without a ramp time the set is immediate: current jumps to 0.25 and the ramp is dropped.
    channel.setParameter(ParameterId::DelayTempo, 0.25f);
    EXPECT_EQ(p.ramping, 0);
    EXPECT_EQ(p.increment, 0.0f);
    EXPECT_EQ(p.current, 0.25f);
    // Both readings give 60 + 180 × 0.25 = 105, from the 60..240 range the conversions below show.
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 105.0f);
    EXPECT_FLOAT_EQ(channel.getParameterRealDest(ParameterId::DelayTempo).f, 105.0f);
    EXPECT_EQ(p.changedListed, 1);
    // The next frame does not resume the cancelled ramp.
    channel.render(1);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 105.0f);
}

TEST(ParameterBlock, RealValueConversionsFollowTheMappingType)
{
    TestChannel channel;

    channel.setParameterReal(ParameterId::DelayTempo, JSParameterData{180.0f});
    // (180 − 60) / (240 − 60) = 0.6666667.
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::DelayTempo), 0.6666667f);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 180.0f);

    // Outside the range: stored unclamped.
    channel.setParameterReal(ParameterId::DelayTempo, JSParameterData{240.0f + 180.0f});
    // (420 − 60) / 180 = 2.0, rather than 1.
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::DelayTempo), 2.0f);

    // Squared, 1..5: real 2 is normalised sqrt(0.25) = 0.5.
    EXPECT_FLOAT_EQ(channel.getParameterReal(TestChannel::kSquaredId).f, 2.0f);
    channel.setParameterReal(TestChannel::kSquaredId, JSParameterData{5.0f});
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(TestChannel::kSquaredId), 1.0f);
    // 0.25 squared is 0.0625, and 1 + 4 × 0.0625 = 1.25.
    channel.setParameter(TestChannel::kSquaredId, 0.25f);
    EXPECT_FLOAT_EQ(channel.getParameterReal(TestChannel::kSquaredId).f, 1.25f);

    // Integer, -10..10: truncation towards zero.
    EXPECT_EQ(channel.getParameterReal(TestChannel::kIntegerId).i, 0);
    channel.setParameter(TestChannel::kIntegerId, 0.79f);  // -10 + 15.8
    EXPECT_EQ(channel.getParameterReal(TestChannel::kIntegerId).i, 5);
    channel.setParameter(TestChannel::kIntegerId, 0.46f);  // -10 + 9.2 = -0.8
    EXPECT_EQ(channel.getParameterReal(TestChannel::kIntegerId).i, 0);
    JSParameterData three;
    three.i = 3;
    // Integer rows are set through the integer member; (3 + 10) / 20 = 0.65 as both target and
    // current, since the set is immediate.
    channel.setParameterReal(TestChannel::kIntegerId, three);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(TestChannel::kIntegerId), 0.65f);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(TestChannel::kIntegerId, true), 0.65f);
}

TEST(ParameterBlock, IntegerParameterJumpsAtOnceAndStaysOffTheLists)
{
    TestChannel channel;
    JSParameter& p = channel.param(TestChannel::kIntegerId);
    // Although a five-second ramp is asked for, the integer row takes 10 at once and goes on
    // neither list.
    channel.setParameter(TestChannel::kIntegerId, 1.0f, 5.0);
    EXPECT_EQ(channel.getParameterReal(TestChannel::kIntegerId).i, 10);
    EXPECT_EQ(p.ramping, 0);
    EXPECT_EQ(p.rampListed, 0);
    EXPECT_EQ(p.changedListed, 0);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 0u);
}

TEST(ParameterBlock, NormalisedFromCurrentFollowsTheRampWhileTargetIsFinal)
{
    TestChannel channel;
    // 0.5 to 0.9 over 4 frames steps 0.1, so after one frame the current normalised value is 0.6
    // while the target reads 0.9; leaving out the flag acts as false.
    channel.setParameter(ParameterId::MainVolume, 0.9f, 4.0 / 88200.0);
    channel.render(0);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::MainVolume), 0.9f);
    EXPECT_NEAR(channel.getParameterNormalised(ParameterId::MainVolume, true), 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::MainVolume, false), 0.9f);

    // Squared mapping: the inverse of the current real value.
    channel.setParameter(TestChannel::kSquaredId, 1.0f, 2.0 / 88200.0);
    channel.render(1);
    EXPECT_NEAR(channel.getParameterNormalised(TestChannel::kSquaredId, true), 0.75f, 1e-6f);
}

// An empty host block gives a ramp time of zero; the value must still arrive
// and never turn into NaN.
TEST(ParameterBlock, ZeroRampTimeNeitherPoisonsNorStallsTheValue)
{
    TestChannel channel;
    JSParameter& p = channel.param(ParameterId::MainVolume);

    // Zero time with a target equal to the current value must not put NaN in the row.
    channel.setParameter(ParameterId::MainVolume, 0.5f, 0.0);  // value equals current
    channel.render(0);
    EXPECT_EQ(p.current, 0.5f);
    EXPECT_FALSE(std::isnan(channel.getParameterReal(ParameterId::MainVolume).f));

    // A real move with zero time arrives by the next frame, and the ramp flag is cleared after the
    // frame that follows.
    channel.setParameter(ParameterId::MainVolume, 0.75f, 0.0);
    channel.render(1);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::MainVolume).f, 0.75f);
    channel.render(2);
    EXPECT_EQ(p.current, 0.75f);
    EXPECT_EQ(p.ramping, 0);

    // A normal ramp afterwards still moves, so zero-time sets leave no stuck state.
    channel.setParameter(ParameterId::MainVolume, 0.25f, 1.0);
    channel.render(3);
    EXPECT_LT(p.current, 0.75f);
    EXPECT_GT(p.current, 0.25f);
}

TEST(ParameterBlock, NonFiniteValuesAreIgnored)
{
    TestChannel channel;
    channel.setParameter(ParameterId::MainVolume, 0.8f, 1.0);
    const float nan = std::nanf("");
    // NaN on a ramped set, infinity on an immediate one and NaN through setParameterReal all leave
    // the earlier values: the 0.8 target and DelayTempo's default 114.
    channel.setParameter(ParameterId::MainVolume, nan, 1.0);
    channel.setParameter(ParameterId::MainVolume, INFINITY);
    channel.setParameterReal(ParameterId::DelayTempo, JSParameterData{nan});
    channel.render(0);
    EXPECT_FLOAT_EQ(channel.getParameterNormalised(ParameterId::MainVolume), 0.8f);
    EXPECT_FALSE(std::isnan(channel.getParameterReal(ParameterId::MainVolume).f));
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 114.0f);
}

TEST(ParameterBlock, OutOfRangeIdsAreHarmless)
{
    TestChannel channel;
    const int count = channel.getNumParameters();
    // Below zero, exactly the count, and far beyond: sets do nothing and every getter answers
    // zero.
    for (int id : {-1, count, 100000})
    {
        channel.setParameter(id, 0.5f);
        channel.setParameter(id, 0.5f, 1.0);
        channel.setParameterReal(id, JSParameterData{1.0f});
        EXPECT_EQ(channel.getParameterNormalised(id), 0.0f);
        EXPECT_EQ(channel.getParameterNormalised(id, true), 0.0f);
        EXPECT_EQ(channel.getParameterReal(id).f, 0.0f);
        EXPECT_EQ(channel.getParameterRealDest(id).f, 0.0f);
    }
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 0u);
    EXPECT_EQ(channel.getParameterBlock()->rampCount, 0u);
}

TEST(ParameterBlock, BlockPreparationAnnouncesChangedIdsInOrderAndEmptiesTheList)
{
    TestChannel channel;
    // Drops the construction announcements so only this test's are counted.
    channel.notifications.clear();
    channel.setParameter(ParameterId::OscSustain, 0.1f, 1.0);
    channel.setParameter(ParameterId::OscPWM, 0.2f);
    channel.setParameter(ParameterId::OscSustain, 0.3f, 1.0);
    // Announcements follow first listing: OscSustain (id 5) before OscPWM (id 2), and OscSustain
    // once despite two sets.
    channel.prepareForSampleBuffer(0, 16);

    ASSERT_EQ(channel.notifications.size(), 2u);
    EXPECT_EQ(channel.notifications[0].first, 5);
    EXPECT_EQ(channel.notifications[1].first, 2);
    // The value announced is the real one, which for this row is 0.2 × 0.92 at normalised 0.2.
    EXPECT_FLOAT_EQ(channel.notifications[1].second.f, 0.2f * 0.92f);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 0u);
    EXPECT_EQ(channel.param(ParameterId::OscSustain).changedListed, 0);
    EXPECT_EQ(channel.param(ParameterId::OscPWM).changedListed, 0);

    // The ramp list is kept.
    EXPECT_EQ(channel.getParameterBlock()->rampCount, 1u);
    // Setting again after preparation lists the row anew, so its changedListed flag must have been
    // reset.
    channel.setParameter(ParameterId::OscSustain, 0.9f, 1.0);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 1u);
}

TEST(ParameterBlock, FrameEndClearsChangedListWithoutNotifying)
{
    TestChannel channel;
    channel.notifications.clear();
    channel.setParameter(ParameterId::RotationFreqX, 0.5f, 1.0);
    // A rendered frame empties the changed list and resets the flag, yet adds no announcement.
    channel.render(0);
    EXPECT_EQ(channel.getParameterBlock()->changedCount, 0u);
    EXPECT_EQ(channel.param(ParameterId::RotationFreqX).changedListed, 0);
    EXPECT_TRUE(channel.notifications.empty());
}

TEST(ParameterBlock, BaseRateChangeJumpsEveryParameterToItsTarget)
{
    TestChannel channel;
    channel.setParameter(ParameterId::MainVolume, 0.9f, 1.0);
    channel.setParameter(ParameterId::DelayTempo, 0.0f, 1.0);
    channel.render(0);

    // The current rate given again changes nothing, so the running ramp continues.
    channel.setSamplerate(88200.0);  // same rate: nothing happens
    EXPECT_EQ(channel.param(ParameterId::MainVolume).ramping, 1);

    // A different rate updates the base rate and the block's float copy and ends every ramp at its
    // target: 0.9 for MainVolume and 60, the bottom of the range, for DelayTempo.
    channel.setSamplerate(96000.0);
    EXPECT_EQ(channel.baseRate(), 96000.0);
    EXPECT_EQ(channel.getParameterBlock()->sampleRate, 96000.0f);
    EXPECT_EQ(channel.param(ParameterId::MainVolume).ramping, 0);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::MainVolume).f, 0.9f);
    EXPECT_FLOAT_EQ(channel.getParameterReal(ParameterId::DelayTempo).f, 60.0f);
}
