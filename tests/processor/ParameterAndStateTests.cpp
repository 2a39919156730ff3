/*
 * Tests how the processor presents its parameters to the host and how it saves and restores state.
 * The host parameter list is built from the name and default tables, and each entry has a plain
 * linear 0..1 range. The state chunk is a raw array of one 4-byte native float per parameter, 220
 * bytes for the 55 parameters, appended to whatever block the caller passes in. On restore,
 * missing bytes read as 0 and extra bytes are dropped. Non-finite values fall back to defaults,
 * out-of-range ones are clamped, and null or negative-size input changes nothing.
 */
#include "ProcessorTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// The framework base with nothing of the product: shows the base's own answers.
class BareProcessor : public OrvaneAudioProcessor
{
public:
    // Gives the base the product's default output (one enabled stereo bus) and no-op overrides, so
    // any answer checked below must come from the base class itself.
    BareProcessor() : OrvaneAudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)) {}
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    // Both getters return a reference, so they share the member below rather than a temporary; it
    // stays empty.
    juce::String& getPresetPostFix() override { return text; }
    juce::String& getPresetiOSGroup() override { return text; }
    juce::String text;
};
} // namespace

// Host automation indices must line up with the tables: parameter i carries ParameterNames[i] as
// both ID and name, has no label and the generic category, a continuous linear range (interval 0,
// skew 1), and ParameterDefaultValues[i] as both default and current value.
TEST_F(ProcessorTest, HostParametersComeFromTheTables)
{
    const auto& parameters = processor.getParameters();
    // An ASSERT here stops the test before the loop could index past a shorter list.
    ASSERT_EQ(parameters.size(), kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE(i);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterIndex(), i);
        EXPECT_EQ(p->getParameterID(), juce::String(ParameterNames[i]));
        EXPECT_EQ(p->getName(100), juce::String(ParameterNames[i]));
        EXPECT_EQ(p->getLabel(), juce::String());
        EXPECT_EQ(p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ(p->getNormalisableRange().start, 0.0f);
        EXPECT_EQ(p->getNormalisableRange().end, 1.0f);
        EXPECT_EQ(p->getNormalisableRange().interval, 0.0f);
        EXPECT_EQ(p->getNormalisableRange().skew, 1.0f);
        EXPECT_EQ(parameters[i]->getDefaultValue(), ParameterDefaultValues[i]);
        EXPECT_EQ(parameters[i]->getValue(), ParameterDefaultValues[i]);
    }
}

// Both the product and the bare base go through the same checks, so the name, MIDI flags, the
// single program and the zero tail are all answered by the base; only the preset size, postfix and
// group below differ.
TEST(OrvaneProcessor, FixedAnswersOfTheBaseAndTheProduct)
{
    TamroAudioProcessor tamro { sandboxRoots() };
    BareProcessor bare;
    for (OrvaneAudioProcessor* p : { (OrvaneAudioProcessor*) &tamro, (OrvaneAudioProcessor*) &bare })
    {
        EXPECT_EQ(p->getName(), "Tamro");
        EXPECT_TRUE(p->acceptsMidi());
        EXPECT_FALSE(p->producesMidi());
        EXPECT_FALSE(p->isMidiEffect());
        EXPECT_TRUE(p->hasEditor());
        EXPECT_EQ(p->getNumPrograms(), 1);
        EXPECT_EQ(p->getCurrentProgram(), 0);
        // With one program, a request for program 3 is ignored and the current program stays 0.
        p->setCurrentProgram(3);
        EXPECT_EQ(p->getCurrentProgram(), 0);
        EXPECT_EQ(p->getProgramName(0), juce::String());
        EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    }
    EXPECT_EQ(bare.getHeaderlessPresetSize(), 4919);
    // The product's headerless preset size equals the 220-byte state chunk checked in the next
    // test.
    EXPECT_EQ(tamro.getHeaderlessPresetSize(), 220);
    EXPECT_EQ(tamro.getPresetPostFix(), "tamropreset");
    EXPECT_EQ(tamro.getPresetiOSGroup(), "group.com.quorvanda.tamro");

    // The base's state functions and keyboard hooks do nothing.
    juce::MemoryBlock block;
    // The base writes nothing. The set and note calls after it only have to return without effect
    // or crash.
    bare.getStateInformation(block);
    EXPECT_EQ(block.getSize(), 0u);
    bare.setStateInformation("abcd", 4);
    bare.localNoteOn(60, 1.0f);
    bare.localNoteOff(60, 1.0f);
}

// The product has no inputs and one stereo output named "Output". Its layout check accepts only a
// single mono or stereo output and rejects wider sets and a disabled bus.
TEST(OrvaneProcessor, BusLayoutIsOneOutputMonoOrStereo)
{
    TamroAudioProcessor p { sandboxRoots() };
    EXPECT_EQ(p.getTotalNumInputChannels(), 0);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    ASSERT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getBusCount(true), 0);

    // Builds a layout with one output bus and no input buses.
    auto layoutWith = [](const juce::AudioChannelSet& set) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(set);
        return layout;
    };
    EXPECT_TRUE(p.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::mono())));
    EXPECT_TRUE(p.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::stereo())));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::quadraphonic())));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::disabled())));
}

// The default chunk is one native float per parameter in table order. The first four bytes are
// pinned individually, so a change in byte order or encoding fails here even where floatFromBytes,
// which reads native order, would agree.
TEST_F(ProcessorTest, DefaultStateChunkIsTheDefaultsTable)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    ASSERT_EQ(block.getSize(), 220u);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x3F);
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(floatFromBytes(static_cast<const char*>(block.getData()) + 4 * i), ParameterDefaultValues[i]) << i;

    // The preset request writes the same chunk.
    juce::MemoryBlock presetBlock;
    // The preset flag must not change the format: the chunk is byte-identical to the plain one.
    processor.getStateInformation(presetBlock, true);
    EXPECT_EQ(presetBlock, block);
}

// The chunk is appended, not written over: 4 existing bytes + 220 = 224. Parameter 0's default,
// 0.5, then sits at offset 4.
TEST_F(ProcessorTest, StateAppendsToTheGivenBlock)
{
    juce::MemoryBlock block("head", 4);
    processor.getStateInformation(block);
    ASSERT_EQ(block.getSize(), 224u);
    EXPECT_EQ(std::memcmp(block.getData(), "head", 4), 0);
    EXPECT_EQ(floatFromBytes(static_cast<const char*>(block.getData()) + 4), 0.5f);
}

// The values i/54 run from 0 to exactly 1 at i = 54. Every value is therefore in range and
// distinct from the others, so each notification can be matched to its parameter.
TEST_F(ProcessorTest, StateRoundTripsAndNotifiesEveryParameter)
{
    std::vector<float> values;
    for (int i = 0; i < kNumParameters; ++i)
        values.push_back((float) i / 54.0f);
    const auto chunk = chunkOf(values);

    ValueRecorder recorder;
    for (auto* p : processor.getParameters())
        p->addListener(&recorder);
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    for (auto* p : processor.getParameters())
        p->removeListener(&recorder);

    // Exactly one notification per parameter, in index order, each carrying the restored value.
    // Saving afterwards must reproduce the input chunk byte for byte.
    ASSERT_EQ(recorder.changes.size(), (size_t) kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
    {
        EXPECT_EQ(value(i), values[(size_t) i]) << i;
        EXPECT_EQ(recorder.changes[(size_t) i].first, i);
        EXPECT_EQ(recorder.changes[(size_t) i].second, values[(size_t) i]);
    }

    juce::MemoryBlock saved;
    processor.getStateInformation(saved, true);
    EXPECT_EQ(saved, chunk);
}

// Chunk length decides what is read. Whole floats present are taken. A partial trailing float and
// everything missing read as 0, not as defaults. Anything past 220 bytes is ignored.
TEST_F(ProcessorTest, ShortChunkZeroesTheRestAndLongChunkIsCut)
{
    // 100 bytes: parameters 0..24 from the data, 25..54 become 0.
    std::vector<float> values(25, 0.75f);
    auto shortChunk = chunkOf(values);
    processor.setStateInformation(shortChunk.getData(), (int) shortChunk.getSize());
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(value(i), i < 25 ? 0.75f : 0.0f) << i;

    // A 102-byte chunk: parameter 25 sees only two bytes and reads 0 as well.
    shortChunk.append("\x01\x02", 2);
    processor.setStateInformation(shortChunk.getData(), (int) shortChunk.getSize());
    EXPECT_EQ(value(ParameterId::LFOToPitch), 0.0f);

    // 300 bytes: the first 220 count.
    std::vector<float> longValues(75, 0.25f);
    // The 0.9 values from index 55 onward lie past the 220 bytes, so none may reach a parameter.
    for (size_t i = 55; i < longValues.size(); ++i)
        longValues[i] = 0.9f;
    const auto longChunk = chunkOf(longValues);
    processor.setStateInformation(longChunk.getData(), (int) longChunk.getSize());
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(value(i), 0.25f) << i;
}

// NaN, +inf and -inf at indices 3, 10 and 20 fall back to those parameters' defaults. 5 clamps to
// 1, -2 clamps to 0, and the rest keep 0.3.
TEST_F(ProcessorTest, NonFiniteChunkValuesGiveDefaultsFiniteOnesAreClamped)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values(kNumParameters, 0.3f);
    values[3] = std::numeric_limits<float>::quiet_NaN();
    values[10] = inf;
    values[20] = -inf;
    values[30] = 5.0f;
    values[40] = -2.0f;
    const auto chunk = chunkOf(values);
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());

    for (int i = 0; i < kNumParameters; ++i)
    {
        float expected = 0.3f;
        if (i == 3 || i == 10 || i == 20)
            expected = ParameterDefaultValues[i];
        if (i == 30)
            expected = 1.0f;
        if (i == 40)
            expected = 0.0f;
        EXPECT_EQ(value(i), expected) << i;
    }

    // The engine never sees a non-finite value either.
    auto out = render(256);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < out.getNumSamples(); ++j)
            ASSERT_TRUE(std::isfinite(out.getSample(c, j)));
}

// A short chunk zeroes whatever is missing, so null data or a negative size must not be treated as
// an empty chunk. The directly set 0.42 and MainVolume's default 0.5 both survive.
TEST_F(ProcessorTest, MissingStateDataChangesNothing)
{
    processor.getParameters()[ParameterId::OscSustain]->setValue(0.42f);
    processor.setStateInformation(nullptr, 220);
    const char bytes[8] = {};
    processor.setStateInformation(bytes, -8);
    EXPECT_EQ(value(ParameterId::OscSustain), 0.42f);
    EXPECT_EQ(value(ParameterId::MainVolume), 0.5f);
}
