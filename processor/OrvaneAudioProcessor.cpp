/*
 * Gives the host fixed answers for the processor base, provides empty state and on-screen-key
 * hooks for product classes to override, and keeps two lock-free peak meters. The audio thread
 * raises the meters with compare-exchange loops, while other threads read or clear them.
 */
#include "processor/OrvaneAudioProcessor.h"

namespace
{
// Lock-free maximum: the audio thread raises, another thread may clear at any time.
void raiseTo(std::atomic<float>& peak, float level)
{
    float current = peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads current, so the loop ends once the stored peak is
    // at least level or level has been stored. A clear to zero in between simply makes the next
    // try store level.
    while (level > current && ! peak.compare_exchange_weak(current, level, std::memory_order_relaxed))
    {
    }
}
} // namespace

OrvaneAudioProcessor::OrvaneAudioProcessor(const BusesProperties& buses)
    : juce::AudioProcessor(buses)
{
}

const juce::String OrvaneAudioProcessor::getName() const { return "Tamro"; }
bool OrvaneAudioProcessor::acceptsMidi() const { return true; }
bool OrvaneAudioProcessor::producesMidi() const { return false; }
bool OrvaneAudioProcessor::isMidiEffect() const { return false; }
bool OrvaneAudioProcessor::hasEditor() const { return true; }
int OrvaneAudioProcessor::getNumPrograms() { return 1; }
int OrvaneAudioProcessor::getCurrentProgram() { return 0; }
void OrvaneAudioProcessor::setCurrentProgram(int) {}
const juce::String OrvaneAudioProcessor::getProgramName(int) { return {}; }
void OrvaneAudioProcessor::changeProgramName(int, const juce::String&) {}

void OrvaneAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // Host requests forward to the virtual pair with isPreset false.
    getStateInformation(destData, false);
}

void OrvaneAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    setStateInformation(data, sizeInBytes, false);
}

int OrvaneAudioProcessor::getHeaderlessPresetSize() { return 4919; }

void OrvaneAudioProcessor::getStateInformation(juce::MemoryBlock&, bool) {}
void OrvaneAudioProcessor::setStateInformation(const void*, int, bool) {}
void OrvaneAudioProcessor::localNoteOn(int, float) {}
void OrvaneAudioProcessor::localNoteOff(int, float) {}

void OrvaneAudioProcessor::raisePeaks(float left, float right)
{
    raiseTo(peakLeft, left);
    raiseTo(peakRight, right);
}

void OrvaneAudioProcessor::raiseMonoPeak(float level)
{
    raiseTo(peakLeft, level);
    // The two meters are separate atomics, so a reader may see the left one raised before the
    // right one is updated.
    peakRight.store(peakLeft.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
