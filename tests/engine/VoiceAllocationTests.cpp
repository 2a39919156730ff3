/*
 * Tests how a TestChannel with four fake voices hands out voices for note on and note off, how it
 * picks a voice to steal, and how the sustain pedal and legato change those choices. Voices come
 * from a free list and sit on a busy list newest first, while a map from key to voice routes note
 * offs. Tests drive the channel through play, release and setSustain. They then read the fakes'
 * counters (noteOns, noteOffs, tailCounter), the list heads and counts, and the key map.
 */
#include "EngineTestDoubles.h"

#include <gtest/gtest.h>

// Four fake voices: fakes[0] was created first, so fakes[3] is the free-list
// head and plays the first note.

TEST(VoiceAllocation, FreeVoicesAreUsedLastCreatedFirst)
{
    TestChannel channel;
    EXPECT_EQ(channel.play(60), channel.fakes[3]);
    EXPECT_EQ(channel.play(62), channel.fakes[2]);
    EXPECT_EQ(channel.busyHead(), channel.fakes[2]);  // newest first
    EXPECT_EQ(channel.fakes[2]->isFree, 0);
    EXPECT_EQ(channel.fakes[2]->note, 62);
    EXPECT_EQ(channel.mapped(62), channel.fakes[2]);
    // Two of the four voices have moved from the free count to the busy count.
    EXPECT_EQ(channel.freeCount(), 2);
    EXPECT_EQ(channel.busyCount(), 2);
}

TEST(VoiceAllocation, KeyStruckAgainWithoutNoteOffGetsTheSameVoice)
{
    TestChannel channel;
    FakeVoice* v = channel.play(60);
    // The held voice is returned as is: noteOns stays 1 and no second voice is taken.
    EXPECT_EQ(channel.play(60), v);
    EXPECT_EQ(v->noteOns, 1);
    EXPECT_EQ(channel.busyCount(), 1);
}

TEST(VoiceAllocation, NoteOffReleasesAndUnmaps)
{
    TestChannel channel;
    FakeVoice* v = channel.play(60);
    EXPECT_EQ(channel.release(60), v);
    EXPECT_FALSE(v->isNoteOn());
    EXPECT_EQ(channel.mapped(60), nullptr);
    EXPECT_EQ(channel.release(60), nullptr);  // a second note off finds nothing
    EXPECT_EQ(channel.release(61), nullptr);
}

TEST(VoiceAllocation, StealingTakesTheOldestReleasedVoice)
{
    TestChannel channel;
    FakeVoice* v60 = channel.play(60);
    FakeVoice* v62 = channel.play(62);
    FakeVoice* v64 = channel.play(64);
    channel.play(65);
    channel.release(62);
    channel.release(64);

    // No voice is free after four notes, so a released voice is taken over the held 60 and 65; it
    // restarts on 67 (noteOns 2), leaving four busy and none free.
    FakeVoice* v = channel.play(67);
    EXPECT_EQ(v, v62);  // older than v64, and v60 is still held
    EXPECT_EQ(v->note, 67);
    EXPECT_EQ(channel.busyHead(), v);
    EXPECT_EQ(v->noteOns, 2);
    EXPECT_TRUE(v60->isNoteOn());
    EXPECT_EQ(v64->noteOffs, 1);
    EXPECT_EQ(channel.busyCount(), 4);
    EXPECT_EQ(channel.freeCount(), 0);
}

TEST(VoiceAllocation, WithAllVoicesHeldTheOldestIsReleasedAndRestarted)
{
    TestChannel channel;
    FakeVoice* oldest = channel.play(60);
    channel.play(62);
    channel.play(64);
    channel.play(65);
    // A nonzero tail counter shows that restarting the stolen voice resets it to 0.
    oldest->tailCounter = 17;

    // With all four keys held, the first note's voice is released (noteOffs 1), unmapped from 60
    // and restarted on 67.
    FakeVoice* v = channel.play(67);
    EXPECT_EQ(v, oldest);
    EXPECT_EQ(v->noteOffs, 1);
    EXPECT_EQ(v->noteOns, 2);
    EXPECT_EQ(v->tailCounter, 0);
    EXPECT_EQ(channel.mapped(60), nullptr);
    EXPECT_EQ(channel.mapped(67), v);
    EXPECT_EQ(channel.release(60), nullptr);  // the old key's note off no longer reaches it
    EXPECT_TRUE(v->isNoteOn());
}

TEST(VoiceAllocation, StealingTheSameNoteRestartsNothingExtra)
{
    TestChannel channel;
    FakeVoice* oldest = channel.play(60);
    channel.play(62);
    channel.play(64);
    channel.play(65);
    channel.release(60);
    FakeVoice* released = oldest;
    // The released voice is taken; its note differs but it is not held, so
    // no other voice is touched.
    FakeVoice* v = channel.play(70);
    // The only note off is from the voice's own release; stealing adds none, and fakes[0] to
    // fakes[2] stay untouched.
    EXPECT_EQ(v, released);
    EXPECT_EQ(v->noteOffs, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(channel.fakes[(size_t) i]->noteOffs, 0);
}

TEST(VoiceAllocation, ReusingAVoiceCutsItsTail)
{
    TestChannel channel;
    FakeVoice* v = channel.play(60);
    // The fake finishes on its next iterate, so after one frame it sits on the tail list.
    v->finishOnNextIterate = true;
    channel.render(0);
    ASSERT_EQ(channel.tailList().size(), 1u);

    // Restriking takes that same voice off the tail list, so the next frame gives it no tail
    // counter.
    EXPECT_EQ(channel.play(72), v);
    EXPECT_TRUE(channel.tailList().empty());
    channel.render(1);
    EXPECT_TRUE(v->tailCountersSeen.empty());
}

TEST(VoiceAllocation, BusyVoiceCountsHeldVoicesNewestFirst)
{
    TestChannel channel;
    EXPECT_EQ(channel.getBusyVoice(0), nullptr);
    FakeVoice* a = channel.play(60);
    FakeVoice* b = channel.play(62);
    FakeVoice* c = channel.play(64);
    channel.release(62);
    // The released 62 is skipped: index 0 is the newest held voice and index 1 the next held one.
    EXPECT_EQ(channel.getBusyVoice(0), c);
    EXPECT_EQ(channel.getBusyVoice(1), a);
    EXPECT_EQ(channel.getBusyVoice(2), nullptr);
    channel.release(60);
    channel.release(64);
    EXPECT_EQ(channel.getBusyVoice(0), nullptr);
    (void) b;
}

TEST(VoiceAllocation, NotesOutsideTheMapAreRefused)
{
    TestChannel channel;
    // Keys below 0 or above 127 get no voice for either event and leave the busy list empty.
    for (int note : {-1, 128, 255, 100000})
    {
        EXPECT_EQ(channel.getVoiceForNoteOn(note), nullptr) << note;
        EXPECT_EQ(channel.getVoiceForNoteOff(note), nullptr) << note;
    }
    EXPECT_EQ(channel.busyCount(), 0);
}

// ------------------------------------------------------------------ sustain

TEST(Sustain, PedalHoldsAReleasedKeyUntilItGoesUp)
{
    TestChannel channel;
    // 64/127 is just above one half, so the pedal holds: the note off returns no voice, yet the
    // key is unmapped.
    channel.setSustain(64.0f / 127.0f);
    FakeVoice* v = channel.play(60);
    EXPECT_EQ(channel.release(60), nullptr);
    EXPECT_TRUE(v->isNoteOn());
    EXPECT_EQ(channel.mapped(60), nullptr);

    // 63/127 is just below one half; lowering the pedal there releases the held voice once.
    channel.setSustain(63.0f / 127.0f);
    EXPECT_FLOAT_EQ(channel.getSustain(), 63.0f / 127.0f);
    EXPECT_FALSE(v->isNoteOn());
    EXPECT_EQ(v->noteOffs, 1);
}

TEST(Sustain, PedalUpKeepsKeysThatAreStillDown)
{
    TestChannel channel;
    // A key still down when the pedal goes up gets no note off.
    channel.setSustain(1.0f);
    FakeVoice* v = channel.play(60);
    channel.setSustain(0.0f);
    EXPECT_TRUE(v->isNoteOn());
    EXPECT_EQ(v->noteOffs, 0);
}

TEST(Sustain, RestruckKeyGetsANewVoiceAndPedalUpReleasesTheOlder)
{
    TestChannel channel;
    channel.setSustain(1.0f);
    FakeVoice* older = channel.play(60);
    channel.release(60);
    // Restriking a key held only by the pedal takes a fresh voice; the older keeps sounding until
    // the pedal goes up, and the map points at the newer.
    FakeVoice* newer = channel.play(60);
    ASSERT_NE(older, newer);
    EXPECT_TRUE(older->isNoteOn());

    channel.setSustain(0.0f);
    EXPECT_FALSE(older->isNoteOn());
    EXPECT_TRUE(newer->isNoteOn());
    EXPECT_EQ(channel.mapped(60), newer);
}

TEST(Sustain, HalfIsHeldForVoicesButUpForTheReleaseWalk)
{
    TestChannel channel;
    FakeVoice* v = channel.play(60);
    channel.setSustain(0.5f);
    // At exactly 0.5 voices count as sustained, so the note off is held back.
    EXPECT_TRUE(v->isSustained());
    EXPECT_EQ(channel.release(60), nullptr);  // held by the pedal at 0.5
    EXPECT_TRUE(v->isNoteOn());

    channel.setSustain(0.5f);  // the walk still runs: 0.5 is not above 0.5
    EXPECT_FALSE(v->isNoteOn());
}

TEST(Sustain, StealingAHeldSustainedVoiceReleasesItBeforeReuse)
{
    TestChannel channel;
    channel.setSustain(1.0f);
    FakeVoice* oldest = channel.play(60);
    channel.play(62);
    channel.play(64);
    channel.play(65);
    FakeVoice* v = channel.play(67);
    EXPECT_EQ(v, oldest);
    // Once as the voice mapped under 60 and once more because the pedal holds it.
    EXPECT_EQ(v->noteOffs, 2);
    EXPECT_EQ(v->noteOns, 2);
    EXPECT_EQ(channel.mapped(60), nullptr);
}

// ------------------------------------------------------------------ legato

TEST(Legato, HeldNewestVoiceTakesEveryNewNote)
{
    TestChannel channel;
    // With legato on, a note struck while the newest voice is held moves that voice to 64 and
    // remaps it, taking no second voice.
    channel.legato = 1;
    FakeVoice* v = channel.play(60);
    EXPECT_EQ(channel.getVoiceForNoteOn(64), v);
    EXPECT_EQ(v->note, 64);
    EXPECT_EQ(channel.mapped(60), nullptr);
    EXPECT_EQ(channel.mapped(64), v);
    EXPECT_EQ(channel.busyCount(), 1);

    // Releasing the first key does nothing; the new key's note off releases.
    EXPECT_EQ(channel.release(60), nullptr);
    EXPECT_TRUE(v->isNoteOn());
    EXPECT_EQ(channel.release(64), v);
}

TEST(Legato, ReleasedNewestVoiceMeansANewVoice)
{
    TestChannel channel;
    channel.legato = 1;
    FakeVoice* a = channel.play(60);
    channel.release(60);
    // The newest voice was released, so legato does not apply and the note gets another voice,
    // which becomes the busy head.
    FakeVoice* b = channel.play(64);
    EXPECT_NE(a, b);
    EXPECT_EQ(channel.busyHead(), b);
}
