#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/InstrumentChannel.h"
#include "engine/ParameterTables.h"
#include "processor/TamroParameter.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kNumControllers = 128;
constexpr int kSustainController = 64;
constexpr double kMinHostBpm = 60.0;
constexpr double kMaxHostBpm = 240.0;
// Blocks of up to this many samples get their engine buffer ahead, in
// prepareToPlay; longer announced blocks grow it when they come.
constexpr int kMaxPreparedBlockSamples = 1 << 20;
// Longest block rendered: its engine frames must count in an int. Longer
// blocks (no host has the memory for one) give silence.
constexpr int kMaxBlockSamples = 1 << 29;

// The application-group identifier is a sandbox notion of other platforms;
// on Linux it only identifies the product to the preset manager.
const char* const kPresetGroup = "group.com.quorvanda.tamro";

float absMax(const float* samples, int count)
{
    float m = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float a = std::abs(samples[i]);
        if (a > m)
            m = a;
    }
    return m;
}
} // namespace

TamroAudioProcessor::TamroAudioProcessor(const QVFilemanager::Roots& roots)
    : OrvaneAudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      presetPostFix("tamropreset"),
      presetGroup(kPresetGroup)
{
    // The preset model lists the factory and user categories from disk.
    presetModel = std::make_unique<PresetManagerModel>(getPresetPostFix(), getPresetiOSGroup(),
                                                       getHeaderlessPresetSize(), roots);

    oversampledBuffer = std::make_unique<juce::AudioBuffer<float>>(2, kInitialBufferFrames);
    channel = std::make_unique<InstrumentChannel>(2.0 * hostSampleRate, &TamroAudioProcessor::lockFunc, this);

    parameterToController.assign(ParameterMIDIMapping, ParameterMIDIMapping + kNumParameters);
    controllerToParameter.assign(kNumControllers, -1);
    for (int c = 0; c < kNumControllers; ++c)
        for (int p = 0; p < kNumParameters; ++p)
            if (parameterToController[(size_t) p] == c)
                controllerToParameter[(size_t) c] = p;

    const int count = channel->getNumParameters();
    hostParameters.reserve((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto* parameter = new TamroParameter(juce::ParameterID { ParameterNames[i], 1 }, ParameterNames[i],
                                             ParameterDefaultValues[i]);
        hostParameters.push_back(parameter);
        addParameter(parameter);
    }

    // The initial selection; nothing is loaded, every parameter keeps its default.
    presetModel->selectPresetByTitle("LEAD", "ASIAN LEAD");
}

TamroAudioProcessor::~TamroAudioProcessor()
{
    channel.reset();
    oversampledBuffer.reset();
}

void TamroAudioProcessor::lockFunc(bool lock, void* context)
{
    auto& lockToUse = static_cast<TamroAudioProcessor*>(context)->getCallbackLock();
    if (lock)
        lockToUse.enter();
    else
        lockToUse.exit();
}

void TamroAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Re-rating and growing the buffer free memory that processBlock renders
    // into. A host may start playback on another thread while the audio thread
    // still processes: the callback lock, which the wrapper holds around every
    // processBlock, keeps the two apart. It is taken here, never on the audio
    // path.
    const juce::ScopedLock lock(getCallbackLock());

    // Below the lowest rate the effects' filters turn unstable; above the
    // highest the delay lines would need more memory than is sensible. Such
    // rates are ignored like 0 and NaN: the last usable rate stays.
    if (sampleRate >= kMinHostSampleRate && sampleRate <= kMaxHostSampleRate && sampleRate != hostSampleRate)
    {
        // Re-rating grows the delay lines. Without the memory for them the
        // engine goes back to the previous rate (which needs no more than it
        // has); no exception may reach the host.
        try
        {
            channel->setSamplerate(2.0 * sampleRate);
            hostSampleRate = sampleRate;
        }
        catch (const std::bad_alloc&)
        {
            channel->setSamplerate(2.0 * hostSampleRate);
        }
    }

    // Room for the largest announced block, so that rendering never allocates.
    // A block too large to hold leaves the buffer as it is; processBlock then
    // grows it or renders silence.
    const int announced = std::min(std::max(0, maximumExpectedSamplesPerBlock), kMaxPreparedBlockSamples);
    const int frames = std::max(kInitialBufferFrames, 2 * announced);
    if (frames > oversampledBuffer->getNumSamples())
    {
        try
        {
            oversampledBuffer->setSize(2, frames, false, false, true);
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

void TamroAudioProcessor::releaseResources() {}

double TamroAudioProcessor::getTailLengthSeconds() const { return 0.0; }

juce::AudioProcessorEditor* TamroAudioProcessor::createEditor() { return new TamroAudioProcessorEditor(*this); }

bool TamroAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::String& TamroAudioProcessor::getPresetPostFix() { return presetPostFix; }
juce::String& TamroAudioProcessor::getPresetiOSGroup() { return presetGroup; }
int TamroAudioProcessor::getHeaderlessPresetSize() { return kStateSize; }

int TamroAudioProcessor::getParameterForController(int controller) const
{
    if (controller < 0 || controller >= kNumControllers)
        return -1;
    return controllerToParameter[(size_t) controller];
}

void TamroAudioProcessor::takeMidi(juce::MidiBuffer& midi, int numSamples)
{
    for (const auto event : midi)
    {
        const int size = event.numBytes;
        if (size != 2 && size != 3)
            continue;
        const juce::uint8* d = event.data;
        const juce::uint8 data1 = d[1];
        const juce::uint8 data2 = size == 3 ? d[2] : 0;

        // Data bytes carry seven bits; an event with a higher byte is corrupt
        // and must not index the controller table or the engine's note tables.
        if (((data1 | data2) & 0x80) != 0)
            continue;

        // Events outside the block could never be applied by the engine.
        const int pos = event.samplePosition;
        if (pos >= 0 && pos < numSamples)
        {
            // A full queue would drop the event: the engine first renders up
            // to this event and applies what is queued, so that however many
            // events a block holds, none is lost.
            if (channel->getIncomingCount() >= SynthBase::Channel::kQueueCapacity)
            {
                renderFrames(2 * pos);
                channel->applyRemainingMessages();
            }
            channel->midiIn(d[0], data1, data2, 2 * pos, true);
        }

        if (size == 3 && (d[0] & 0xF0) == 0xB0 && data1 != kSustainController)
        {
            const int p = controllerToParameter[data1];
            if (p >= 0)
            {
                // The engine follows from the next block's ramp.
                const float value = (float) data2 / 127.0f;
                auto* parameter = hostParameters[(size_t) p];
                parameter->setValue(value);
                parameter->sendValueChangedMessageToListeners(value);
            }
        }
    }
}

void TamroAudioProcessor::readPlayHead()
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (! position.hasValue())
    {
        // No play head, or one that knows no position: no tempo for the engine.
        channel->hostTempo = 0.0;
        return;
    }

    // A play head without a tempo is taken at JUCE's customary 120.
    const double bpm = position->getBpm().orFallback(120.0);
    if (std::isfinite(bpm))
        hostBpm = juce::jlimit(kMinHostBpm, kMaxHostBpm, bpm);
    else if (hostBpm <= 0.0)
        hostBpm = 120.0;
    channel->hostTempo = hostBpm;

    if (position->getIsPlaying())
        if (const auto samples = position->getTimeInSamples())
            // Unsigned arithmetic is defined for every position a host may
            // report: exact for every position from 0 to the largest, and the
            // same two's-complement value as before for negative ones.
            barPosition = (int64_t) (2u * (uint64_t) *samples);
}

void TamroAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = std::max(0, buffer.getNumSamples());
    const int numChannels = buffer.getNumChannels();

    // Grows only for a block longer than any announced; otherwise the
    // allocation made in prepareToPlay is reused. Without the memory for the
    // engine's frames the block is silence: no exception may reach the host.
    bool haveEngineBuffer = numSamples <= kMaxBlockSamples;
    if (haveEngineBuffer && oversampledBuffer->getNumSamples() != 2 * numSamples)
    {
        try
        {
            oversampledBuffer->setSize(2, 2 * numSamples, false, false, true);
        }
        catch (const std::bad_alloc&)
        {
            haveEngineBuffer = false;
        }
    }
    if (! haveEngineBuffer)
    {
        buffer.clear();
        return;
    }
    const int numFrames = 2 * numSamples;

    // Every engine parameter moves towards its host value over this block.
    const double rampSeconds = (double) numFrames / hostSampleRate;
    for (size_t i = 0; i < hostParameters.size(); ++i)
        channel->setParameter((int) i, hostParameters[i]->getValue(), rampSeconds);

    readPlayHead();

    // Only a known tempo gives a bar; 60 / 0 is no frame count.
    barLength = 0;
    if (hostBpm > 0.0)
    {
        const auto framesPerBeat = (uint64_t) ((60.0 / hostBpm) * (2.0 * hostSampleRate));
        barLength = 4 * framesPerBeat;
    }

    blockFrames = numFrames;
    renderedFrames = 0;
    engineStereo = numChannels >= 2;
    takeMidi(midi, numSamples);
    renderFrames(numFrames);

    if (numChannels < 1)
        return;

    // Decimation: every even engine frame goes out, every odd one is dropped.
    const float* engineLeft = oversampledBuffer->getReadPointer(0);
    const float* engineRight = oversampledBuffer->getReadPointer(1);
    float* left = buffer.getWritePointer(0);
    const bool writeRight = getTotalNumOutputChannels() > 1 && engineStereo;
    float* right = writeRight ? buffer.getWritePointer(1) : nullptr;
    for (int j = 0; j < numSamples; ++j)
        left[j] = engineLeft[2 * j];
    if (right != nullptr)
        for (int j = 0; j < numSamples; ++j)
            right[j] = engineRight[2 * j];
    for (int c = right != nullptr ? 2 : 1; c < numChannels; ++c)
        buffer.clear(c, 0, numSamples);

    if (numChannels == 2)
        raisePeaks(absMax(left, numSamples), absMax(buffer.getReadPointer(1), numSamples));
    else
        raiseMonoPeak(absMax(left, numSamples));
}

void TamroAudioProcessor::renderFrames(int endFrame)
{
    channel->prepareForSampleBuffer(0, blockFrames);

    float* engineLeft = oversampledBuffer->getWritePointer(0);
    float* engineRight = oversampledBuffer->getWritePointer(1);
    for (int i = renderedFrames; i < endFrame; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };

        if (barPosition != kNoBarPosition && barLength > 0)
        {
            barPosition = (int64_t) (((uint64_t) barPosition % barLength) + 1);
            channel->barPhase = (double) barPosition / (double) barLength;
        }
        else
        {
            channel->barPhase = SynthBase::Channel::kNoBarPosition;
        }

        channel->getFrame((unsigned long) i, frame);
        engineLeft[i] = frame[0];
        if (engineStereo)
            engineRight[i] = frame[1];
    }
    renderedFrames = std::max(renderedFrames, endFrame);
}

void TamroAudioProcessor::getStateInformation(juce::MemoryBlock& destData, bool)
{
    juce::MemoryOutputStream stream(destData, true);
    for (auto* parameter : hostParameters)
    {
        const float value = parameter->getValue();
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        stream.writeInt(bits);
    }
}

void TamroAudioProcessor::setStateInformation(const void* data, int sizeInBytes, bool)
{
    // No data at all is no state; a short chunk sets the missing values to 0.
    if (data == nullptr || sizeInBytes < 0)
        return;

    juce::MemoryInputStream stream(data, (size_t) sizeInBytes, false);
    for (auto* parameter : hostParameters)
    {
        const int32_t bits = stream.readInt();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN or infinity is no position for a parameter: take the default.
        // Finite values outside 0..1 are clamped by the parameter itself.
        if (! std::isfinite(value))
            value = parameter->getDefaultValue();
        parameter->setValue(value);
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
    }
}

void TamroAudioProcessor::localNoteOn(int note, float velocity)
{
    if (note < 0 || note > 127 || ! std::isfinite(velocity))
        return;
    channel->midiNoteOn(1, note, velocity, 0, false);
}

void TamroAudioProcessor::localNoteOff(int note, float velocity)
{
    if (note < 0 || note > 127 || ! std::isfinite(velocity))
        return;
    channel->midiNoteOff(1, note, velocity, 0, false);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamroAudioProcessor();
}
