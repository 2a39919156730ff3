/*
 * Checks the base channel's table of note frequencies, its MIDI byte decoding, its incoming event
 * queue and its per-frame loop, using TestChannel and FakeVoice from the test doubles header.
 * Messages go in through midiIn or addActionMessage. prepareForSampleBuffer sorts the queued
 * messages and moves them into a working set for one block, and each render applies the ones
 * stamped for that frame through parseActionMessage, which TestChannel logs in applied. The voice
 * tests script when a FakeVoice finishes and what its tail outputs, then read the free list, the
 * tail list and the note map through TestChannel's accessors.
 */
#include "EngineTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ActionMessage = SynthBase::Channel::ActionMessage;

namespace
{
// Tallies calls to the lock callback. depth rises on each lock and falls on each unlock, so a
// maxDepth above 1 would show a nested lock, and a depth of 0 after a call shows the lock was
// given back.
struct LockLog
{
    int locks = 0;
    int unlocks = 0;
    int depth = 0;
    int maxDepth = 0;
};

// A lock callback with the signature the channel takes: lock true takes the lock and false
// releases it. context is the LockLog handed to the channel's constructor.
void countingLock(bool lock, void* context)
{
    auto* log = static_cast<LockLog*>(context);
    if (lock)
    {
        ++log->locks;
        log->maxDepth = std::max(log->maxDepth, ++log->depth);
    }
    else
    {
        ++log->unlocks;
        --log->depth;
    }
}

// Builds an action message with only type, time and note set. The queue tests use note to carry an
// arrival index or a key, so the order can be checked after sorting.
ActionMessage message(int type, int time, int note = 0)
{
    ActionMessage m;
    m.type = type;
    m.time = time;
    m.note = note;
    return m;
}
} // namespace

// ------------------------------------------------------------------ frequencies

TEST(MIDIFrequencyMap, EqualTemperamentRoundedToTenDecimals)
{
    // The spot values are compared exactly with the table's stored decimals. The loop then allows
    // 0.51e-10 from 440 * 2^((n-69)/12), just over half a unit in the tenth decimal, so each entry
    // must be the exact pitch rounded to ten places. For example, n = 60 gives 261.62556530059...,
    // which rounds to 261.6255653006.
    EXPECT_EQ(SynthBase::MIDIFrequecyMap[0], 8.1757989156);
    EXPECT_EQ(SynthBase::MIDIFrequecyMap[60], 261.6255653006);
    EXPECT_EQ(SynthBase::MIDIFrequecyMap[69], 440.0);
    EXPECT_EQ(SynthBase::MIDIFrequecyMap[127], 12543.853951416);
    for (int n = 0; n < 128; ++n)
    {
        const double exact = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        EXPECT_NEAR(SynthBase::MIDIFrequecyMap[n], exact, 0.51e-10) << n;
    }
}

// ------------------------------------------------------------------ MIDI decoding

struct DecodeCase
{
    // The three bytes fed to midiIn, then the expected handler kind as in TestChannel::MidiCall,
    // the channel taken from the status byte's low nibble, the note or controller number, and the
    // value scaled to 0..1 or -1..1.
    unsigned char status, data1, data2;
    char kind;  // 0: nothing reaches the handlers
    int channel;
    int number;
    float value;
};

class MidiDecoding : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(MidiDecoding, ReachesTheRightHandler)
{
    const DecodeCase& c = GetParam();
    TestChannel channel;
    // Time 42 and locked true are passed so the test can check that the handler receives both
    // unchanged.
    channel.midiIn(c.status, c.data1, c.data2, 42, true);
    if (c.kind == 0)
    {
        EXPECT_TRUE(channel.midiCalls.empty());
        return;
    }
    ASSERT_EQ(channel.midiCalls.size(), 1u);
    const auto& call = channel.midiCalls[0];
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.channel, c.channel);
    EXPECT_EQ(call.number, c.number);
    EXPECT_EQ(call.value, c.value);  // exact: single-precision arithmetic
    EXPECT_EQ(call.time, 42);
    EXPECT_TRUE(call.locked);
}

// Worked values: velocity 64 gives 64/127. Bend bytes 0x00, 0x40 form 0x40 << 7 = 8192, and
// 8192/16383*2-1 lands slightly above zero, while 0x7F, 0x7F form 16383 and give 1.0. The statuses
// 0x93 and 0xB5 check that the low nibble becomes the channel number.
INSTANTIATE_TEST_SUITE_P(
    Channel, MidiDecoding,
    ::testing::Values(
        DecodeCase{0x90, 60, 127, 'n', 0, 60, 1.0f},
        DecodeCase{0x93, 61, 64, 'n', 3, 61, 64.0f / 127.0f},
        DecodeCase{0x9F, 62, 0, 'f', 15, 62, 1.0f},  // velocity 0 is a note off at full velocity
        DecodeCase{0x80, 60, 100, 'f', 0, 60, 100.0f / 127.0f},
        DecodeCase{0xB0, 64, 127, 'c', 0, 64, 1.0f},
        DecodeCase{0xB5, 1, 63, 'c', 5, 1, 63.0f / 127.0f},
        DecodeCase{0xB0, 20, 10, 'c', 0, 20, 10.0f / 127.0f},
        DecodeCase{0xE0, 0x00, 0x00, 'b', 0, 0, -1.0f},
        DecodeCase{0xE0, 0x7F, 0x7F, 'b', 0, 0, 1.0f},
        DecodeCase{0xE0, 0x00, 0x40, 'b', 0, 0, 8192.0f / 16383.0f * 2.0f - 1.0f},
        DecodeCase{0xA0, 60, 50, 0, 0, 0, 0.0f},   // polyphonic aftertouch
        DecodeCase{0xC0, 5, 0, 0, 0, 0, 0.0f},     // program change
        DecodeCase{0xD0, 50, 0, 0, 0, 0, 0.0f},    // channel pressure
        DecodeCase{0xF8, 0, 0, 0, 0, 0, 0.0f},     // system
        DecodeCase{0x40, 60, 100, 0, 0, 0, 0.0f},  // not a status byte
        // Data bytes with the high bit set are corrupt and never decoded.
        DecodeCase{0x90, 200, 100, 0, 0, 0, 0.0f},
        DecodeCase{0x90, 60, 0x80, 0, 0, 0, 0.0f},
        DecodeCase{0x80, 0xFF, 0, 0, 0, 0, 0.0f},
        DecodeCase{0xE0, 0x00, 0xC0, 0, 0, 0, 0.0f}));

// The bend scale maps 0..16383 onto -1..1 in 16383 steps, so the centre value 8192 lands at
// 8192/16383*2-1 = 1/16383 rather than at 0.
TEST(MidiDecoding, CentreBendIsJustAboveZero)
{
    TestChannel channel;
    channel.midiIn(0xE0, 0x00, 0x40, 0, true);
    ASSERT_EQ(channel.midiCalls.size(), 1u);
    EXPECT_NEAR(channel.midiCalls[0].value, 1.0f / 16383.0f, 1e-7f);
    EXPECT_GT(channel.midiCalls[0].value, 0.0f);
}

TEST(MidiDecoding, PassesTheLockFlagThrough)
{
    TestChannel channel;
    // locked false must reach the handler as false.
    channel.midiIn(0x90, 60, 1, 0, false);
    ASSERT_EQ(channel.midiCalls.size(), 1u);
    EXPECT_FALSE(channel.midiCalls[0].locked);
}

// ------------------------------------------------------------------ queue

TEST(EventQueue, LockIsTakenOnlyWhenTheCallerDoesNotHoldIt)
{
    LockLog log;
    // Four voices, a 300-sample tail and the counting lock.
    TestChannel channel(4, 300, countingLock, &log);
    // Without the flag the channel takes and releases the lock around the push. With true it takes
    // no lock, since the caller is taken to hold it already.
    channel.addActionMessage(message(0, 1));
    EXPECT_EQ(log.locks, 1);
    EXPECT_EQ(log.unlocks, 1);
    channel.addActionMessage(message(0, 2), true);
    EXPECT_EQ(log.locks, 1);
    channel.addActionMessage(message(0, 3), false);
    EXPECT_EQ(log.locks, 2);
    EXPECT_EQ(channel.getIncomingCount(), 3);

    channel.prepareForSampleBuffer(0, 8);  // sort and move under the lock
    EXPECT_EQ(log.locks, 3);
    EXPECT_EQ(log.unlocks, 3);
    // depth back at 0 shows every lock taken was released.
    EXPECT_EQ(log.depth, 0);

    channel.prepareForSampleBuffer(8, 8);  // nothing queued: no lock
    EXPECT_EQ(log.locks, 3);
}

TEST(EventQueue, HoldsExactly4096MessagesPerBlock)
{
    // The incoming queue holds 4096 messages. A 4097th is dropped rather than written over the
    // last slot, so slot 4095 still holds time 4095. Once prepareForSampleBuffer moves all 4096
    // into the working set, the queue accepts messages again.
    TestChannel channel;
    for (int i = 0; i < 4096; ++i)
        channel.addActionMessage(message(3, i), true);
    EXPECT_EQ(channel.getIncomingCount(), 4096);
    EXPECT_EQ(channel.incoming(4095).time, 4095);

    channel.addActionMessage(message(3, 9999), true);
    EXPECT_EQ(channel.getIncomingCount(), 4096);
    EXPECT_EQ(channel.incoming(4095).time, 4095);

    channel.prepareForSampleBuffer(0, 4096);
    EXPECT_EQ(channel.getIncomingCount(), 0);
    EXPECT_EQ(channel.workingCountNow(), 4096);
    channel.addActionMessage(message(3, 0), true);
    EXPECT_EQ(channel.getIncomingCount(), 1);
}

TEST(EventQueue, CompareOrdersByTimeOnly)
{
    const struct
    {
        int a, b, expected;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {1, 2, -1}, {-5, 3, -1}, {INT32_MAX, INT32_MIN, 1}};
    for (const auto& c : cases)
    {
        ActionMessage a = message(0, c.a, 10);
        ActionMessage b = message(4, c.b, 90);
        EXPECT_EQ(SynthBase::Channel::Compare(&a, &b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(EventQueue, AFullQueueInAnyOrderIsSortedByTimeKeepingArrivalOrderWithinAFrame)
{
    // 4096 messages scattered over 61 frames; the note carries the arrival index.
    TestChannel channel;
    // Since 37 and 61 share no factor, (i*37)%61 scatters the arrivals over frames 0..60 out of
    // arrival order. Frames 0..29 are rendered, applyRemainingMessages applies the rest at once,
    // and frames 30..63 must then apply nothing more.
    for (int i = 0; i < 4096; ++i)
        channel.addActionMessage(message(i % 5, (i * 37) % 61, i), true);
    channel.prepareForSampleBuffer(0, 64);
    for (unsigned long f = 0; f < 30; ++f)
        channel.render(f);

    // What the frames left is applied at once, in order, when a block goes on
    // in a further piece; then nothing is left to apply.
    const size_t appliedByFrames = channel.applied.size();
    channel.applyRemainingMessages();
    for (unsigned long f = 30; f < 64; ++f)
        channel.render(f);

    ASSERT_EQ(channel.applied.size(), 4096u);
    for (size_t i = 0; i < channel.applied.size(); ++i)
    {
        const auto& a = channel.applied[i];
        // Messages applied during rendering must land on the offset equal to their time. Those
        // applied by applyRemainingMessages have time 30 or later.
        if (i < appliedByFrames)
            EXPECT_EQ(a.rel, a.time) << i;
        else
            EXPECT_GE(a.time, 30) << i;
        if (i > 0)
        {
            const auto& before = channel.applied[i - 1];
            // The messages must be in time order, and within one frame in strictly rising note,
            // which here is arrival order: the sort must keep equal times in the order they
            // arrived.
            ASSERT_TRUE(before.time < a.time || (before.time == a.time && before.note < a.note)) << i;
        }
    }
}

// ------------------------------------------------------------------ frame loop

TEST(FrameLoop, MessagesApplyOnExactlyTheirFrameInTimeOrder)
{
    TestChannel channel;
    // Six messages arrive out of order for an 8-frame block. Times 8 and 100 fall outside offsets
    // 0..7 and are never applied. The two messages at time 3 may come in either order, so their
    // notes are compared as a sorted pair.
    channel.addActionMessage(message(1, 7), true);
    channel.addActionMessage(message(0, 3, 60), true);
    channel.addActionMessage(message(4, 8), true);  // at the frame count: never applied
    channel.addActionMessage(message(2, 0), true);
    channel.addActionMessage(message(0, 3, 61), true);
    channel.addActionMessage(message(3, 100), true);

    const unsigned long start = 1000;
    channel.prepareForSampleBuffer(start, 8);
    for (unsigned long f = start; f < start + 8; ++f)
        channel.render(f);

    ASSERT_EQ(channel.applied.size(), 4u);
    EXPECT_EQ(channel.applied[0].type, 2);
    EXPECT_EQ(channel.applied[0].rel, 0);
    EXPECT_EQ(channel.applied[1].rel, 3);
    EXPECT_EQ(channel.applied[2].rel, 3);
    std::vector<int> notesAtThree = {channel.applied[1].note, channel.applied[2].note};
    std::sort(notesAtThree.begin(), notesAtThree.end());
    EXPECT_EQ(notesAtThree, (std::vector<int>{60, 61}));
    EXPECT_EQ(channel.applied[3].type, 1);
    EXPECT_EQ(channel.applied[3].rel, 7);

    // The late ones vanish with the next block.
    channel.applied.clear();
    // A 200-frame block would cover times 8 and 100 if they were still queued. Nothing being
    // applied shows they were dropped with the previous block.
    channel.prepareForSampleBuffer(start + 8, 200);
    for (unsigned long f = start + 8; f < start + 208; ++f)
        channel.render(f);
    EXPECT_TRUE(channel.applied.empty());
}

TEST(FrameLoop, MessagesAddedWhileRenderingWaitForTheNextBlock)
{
    TestChannel channel;
    channel.prepareForSampleBuffer(0, 4);
    channel.render(0);
    // Added after prepareForSampleBuffer, this message goes to the incoming queue rather than the
    // working set. It waits even though its time, 2, is still ahead in this block.
    channel.addActionMessage(message(0, 2, 60), true);
    for (unsigned long f = 1; f < 4; ++f)
        channel.render(f);
    EXPECT_TRUE(channel.applied.empty());

    // The next prepare picks it up, and it applies on offset 2 of the new block.
    channel.prepareForSampleBuffer(0, 4);
    for (unsigned long f = 0; f < 4; ++f)
        channel.render(f);
    ASSERT_EQ(channel.applied.size(), 1u);
    EXPECT_EQ(channel.applied[0].rel, 2);
}

// A message stamped before the block (a negative time) must not hold back
// the note offs that follow it.
TEST(FrameLoop, MessageTimedBeforeTheBlockIsDroppedWithoutBlockingOthers)
{
    TestChannel channel;
    // After sorting, the message at time -4 sits ahead of the others. The frame loop must skip it
    // and still apply notes 61 and 62 on offsets 0 and 2.
    channel.addActionMessage(message(0, -4, 60), true);
    channel.addActionMessage(message(1, 0, 61), true);
    channel.addActionMessage(message(1, 2, 62), true);
    channel.prepareForSampleBuffer(0, 4);
    for (unsigned long f = 0; f < 4; ++f)
        channel.render(f);
    ASSERT_EQ(channel.applied.size(), 2u);
    EXPECT_EQ(channel.applied[0].note, 61);
    EXPECT_EQ(channel.applied[1].note, 62);
}

TEST(FrameLoop, FrameOffsetIsComputedInThirtyTwoBits)
{
    TestChannel channel;
    const unsigned long start = 0x1FFFFFFFEul;  // wraps in the low 32 bits
    channel.addActionMessage(message(0, 3, 60), true);
    // The low 32 bits of start are 0xFFFFFFFE, so the frame numbers cross the 32-bit wrap two
    // frames into the block. The message at 3 must still land on offset 3.
    channel.prepareForSampleBuffer(start, 5);
    for (unsigned long f = start; f < start + 5; ++f)
        channel.render(f);
    ASSERT_EQ(channel.applied.size(), 1u);
    EXPECT_EQ(channel.applied[0].rel, 3);
}

TEST(FrameLoop, SumsBusyVoicesThenHandsTheFrameToPostProcessing)
{
    TestChannel channel;
    channel.play(60);  // voice 3, level 8
    channel.play(62);  // voice 2, level 4
    channel.render(0);
    EXPECT_EQ(channel.postProcessCalls, 1);
    // Voices 3 and 2 give 8 + 4 = 12 on both channels before postProcessFrame runs.
    EXPECT_EQ(channel.lastFrameBeforeEffects[0], 12.0f);
    EXPECT_EQ(channel.lastFrameBeforeEffects[1], 12.0f);
    EXPECT_EQ(channel.fakes[0]->iterations, 0);  // free voices are not rendered
}

TEST(FrameLoop, FinishedVoiceTailsFor299FramesThenLeavesTheList)
{
    TestChannel channel;
    FakeVoice* v = channel.play(60);
    // finishOnNextIterate makes iterate return true on frame 0. The voice then goes to the head of
    // the free list and onto the tail list, with tailCounter set to the channel's 300 tail
    // samples.
    v->tailLevel = 0.5f;
    v->finishOnNextIterate = true;
    channel.render(0);
    EXPECT_EQ(v->isFree, 1);
    EXPECT_EQ(channel.freeHead(), v);
    ASSERT_EQ(channel.tailList().size(), 1u);
    EXPECT_EQ(v->tailCounter, 300);

    // renderTailFrame runs on frames 1..299 and sees counters 299 down to 1, each giving 0.5. From
    // frame 300 the voice has left the tail list and the output is 0, so a count of 300 yields 299
    // tail frames.
    for (unsigned long f = 1; f < 400; ++f)
    {
        channel.render(f);
        if (f <= 299)
            EXPECT_EQ(channel.lastOut[0], 0.5f) << f;
        else
            EXPECT_EQ(channel.lastOut[0], 0.0f) << f;
    }
    ASSERT_EQ(v->tailCountersSeen.size(), 299u);
    EXPECT_EQ(v->tailCountersSeen.front(), 299);
    EXPECT_EQ(v->tailCountersSeen.back(), 1);
    EXPECT_TRUE(channel.tailList().empty());
}

TEST(FrameLoop, WithoutTailSamplesAFinishedVoiceGoesStraightToTheFreeList)
{
    // With 0 tail samples, a finished voice never enters the tail list.
    TestChannel channel(4, 0);
    FakeVoice* v = channel.play(60);
    v->finishOnNextIterate = true;
    channel.render(0);
    EXPECT_TRUE(channel.tailList().empty());
    EXPECT_EQ(channel.freeHead(), v);
    EXPECT_EQ(channel.busyCount(), 0);
}

TEST(FrameLoop, TailListNeverGrowsPastItsReservation)
{
    // All 32 voices finish in each of four renders. The tail list holds 32 each time, and its
    // capacity, at least 128, stays the same, so the frame loop never reallocates it.
    TestChannel channel(32);
    const std::size_t capacity = channel.tailCapacity();
    EXPECT_GE(capacity, 128u);
    for (int round = 0; round < 4; ++round)
    {
        for (int n = 0; n < 32; ++n)
            channel.play(40 + n)->finishOnNextIterate = true;
        channel.render((unsigned long) round);
        EXPECT_EQ(channel.tailList().size(), 32u);
        EXPECT_EQ(channel.freeCount(), 32);
    }
    EXPECT_EQ(channel.tailCapacity(), capacity);
}

// A voice whose sound ends while its key is still down is given back to the
// free list; its note must not keep pointing at it, or the key's note off
// would release the voice after it has been reused for another note.
TEST(FrameLoop, VoiceEndingWhileHeldIsUnmapped)
{
    TestChannel channel;
    FakeVoice* a = channel.play(60);
    a->finishOnNextIterate = true;
    // Frame 0 ends voice a while key 60 is still down, and the note map must drop it.
    channel.render(0);
    EXPECT_EQ(channel.mapped(60), nullptr);

    FakeVoice* b = channel.play(64);
    EXPECT_EQ(b, a);  // the voice freed last is reused first
    // A note off for 60 finds no voice, so b, now playing 64, keeps its note.
    EXPECT_EQ(channel.release(60), nullptr);
    EXPECT_TRUE(b->isNoteOn());
    EXPECT_EQ(channel.mapped(64), b);

    // A pedal release must not cut it either.
    channel.setSustain(1.0f);
    channel.setSustain(0.0f);
    EXPECT_TRUE(b->isNoteOn());
}

TEST(FrameLoop, FinishedVoiceLeavesOtherNotesMapped)
{
    TestChannel channel;
    FakeVoice* a = channel.play(60);
    channel.release(60);
    // Releasing and striking key 60 again gives it a second voice. When the first voice ends, the
    // map entry for 60 must stay on b, because ending a voice clears only an entry that still
    // names that voice.
    FakeVoice* b = channel.play(60);  // a new voice for the struck-again key
    ASSERT_NE(a, b);
    a->finishOnNextIterate = true;
    channel.render(0);
    EXPECT_EQ(channel.mapped(60), b);
}
