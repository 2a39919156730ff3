#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <vector>

namespace
{
// Keeps the compiler from eliding an allocation whose result is never used.
void* volatile sink = nullptr;
} // namespace

// The counter must see allocations at all, or a zero below proves nothing.
TEST(AllocationCounter, SeesNewAndMalloc)
{
    AllocationCounter::start();
    auto* p = new std::vector<int>(100);
    sink = p;
    sink = p->data();
    juce::HeapBlock<float> block(64);
    sink = block.get();
    const auto n = AllocationCounter::stop();
    delete p;
    EXPECT_EQ(n, 3u);
}

TEST(ProcessorAllocation, SteadyStateRenderingDoesNotAllocate)
{
    constexpr int kPrepared = 1024;
    TamroAudioProcessor processor { sandboxRoots() };
    processor.prepareToPlay(48000.0, kPrepared);
    FakePlayHead head;
    head.set(128.0, 0, true);
    processor.setPlayHead(&head);

    // Varying block lengths up to the prepared size, with notes, controllers,
    // pitch bend and sustain, prepared before counting starts.
    const int sizes[] = { kPrepared, 1, 37, 512, 333, 64, kPrepared - 1, 2, 700, 128 };
    std::vector<juce::MidiBuffer> midi(std::size(sizes));
    for (size_t b = 0; b < midi.size(); ++b)
    {
        const int n = sizes[b];
        const int note = 40 + (int) b * 3;
        midi[b].addEvent(juce::MidiMessage::noteOn(1, note, 0.9f), 0);
        midi[b].addEvent(juce::MidiMessage::noteOn(2, note + 7, 0.7f), n / 2);
        midi[b].addEvent(juce::MidiMessage::controllerEvent(1, 7, 100 + (int) b), n - 1);
        midi[b].addEvent(juce::MidiMessage::controllerEvent(1, 20 + (int) b, 64), n / 3);
        midi[b].addEvent(juce::MidiMessage::pitchWheel(1, 4000 + (int) b * 900), n / 4);
        midi[b].addEvent(juce::MidiMessage::controllerEvent(1, 64, b % 2 == 0 ? 127 : 0), n / 5);
        if (b >= 4)
            midi[b].addEvent(juce::MidiMessage::noteOff(1, note - 12), n / 2);
    }
    juce::AudioBuffer<float> buffer(2, kPrepared);
    juce::MidiBuffer empty;

    // Warm-up: every block length once, so the engine reaches its steady state.
    for (int n : sizes)
    {
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        processor.processBlock(view, empty);
    }

    for (int round = 0; round < 3; ++round)
    {
        size_t allocations = 0;
        for (size_t b = 0; b < midi.size(); ++b)
        {
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, sizes[b]);
            head.set(128.0, (juce::int64) (round * 10000 + (int) b * kPrepared), true);
            AllocationCounter::start();
            processor.processBlock(view, midi[b]);
            allocations += AllocationCounter::stop();
        }
        EXPECT_EQ(allocations, 0u) << "round " << round;
    }
    EXPECT_GT(processor.getPeakLeft(), 0.0f);
    processor.setPlayHead(nullptr);
}

TEST(ProcessorAllocation, BlocksHoldingMoreEventsThanTheQueueDoNotAllocate)
{
    TamroAudioProcessor processor { sandboxRoots() };
    processor.prepareToPlay(48000.0, 1024);
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer empty;
    processor.processBlock(buffer, empty);

    // 6000 events in one block (notes, wheel, bend, pedal), prepared before
    // counting starts; and a full queue of messages in falling time order
    // queued directly, which the block must sort before it renders.
    juce::MidiBuffer storm;
    for (int i = 0; i < 6000; ++i)
    {
        const int pos = i / 6;
        switch (i % 6)
        {
            case 0: storm.addEvent(juce::MidiMessage::noteOn(1, 36 + i % 48, 0.8f), pos); break;
            case 1: storm.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), pos); break;
            case 2: storm.addEvent(juce::MidiMessage::pitchWheel(1, (i * 13) % 16384), pos); break;
            case 3: storm.addEvent(juce::MidiMessage::controllerEvent(1, 64, (i / 6) % 2 == 0 ? 127 : 0), pos); break;
            case 4: storm.addEvent(juce::MidiMessage::noteOff(1, 36 + (i - 4) % 48), pos); break;
            default: storm.addEvent(juce::MidiMessage::controllerEvent(1, 1, 127 - i % 128), pos); break;
        }
    }
    storm.addEvent(juce::MidiMessage::noteOn(1, 90, 1.0f), 1023);

    AllocationCounter::start();
    auto& channel = processor.getChannel();
    for (int i = 0; i < SynthBase::Channel::kQueueCapacity; ++i)
        channel.midiIn(0xB0, 1, (unsigned char) (i % 128), 2047 - i % 2048, true);
    processor.processBlock(buffer, storm);
    const auto allocations = AllocationCounter::stop();

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(channel.getIncomingCount(), 0);
    // The block's last event was not lost.
    bool lastNoteOn = false;
    for (int v = 0; v < InstrumentChannel::kNumVoices; ++v)
        lastNoteOn = lastNoteOn || (channel.getVoice(v)->isNoteOn() && channel.getVoice(v)->note == 90);
    EXPECT_TRUE(lastNoteOn);
}
