#pragma once
#include <cstdint>

namespace SynthBase
{
class Channel;

// The channel's view of a voice: list links used by voice allocation and the
// virtual operations a concrete voice implements.
class Voice
{
public:
    Voice(Channel* owner, double rate) : sampleRate(rate), channel(owner) {}
    virtual ~Voice() = default;

    virtual void setParameter(int id, float value) = 0;
    virtual void setParameter(int id, float value, double seconds) = 0;
    virtual float getParameter(int id) = 0;
    virtual void setSamplerate(double rate) = 0;
    virtual bool isSustained() = 0;
    virtual void noteOn() = 0;
    virtual void noteOff() = 0;
    virtual bool isNoteOn() = 0;
    // Renders one frame; true when the voice has finished.
    virtual bool iterate(int numChannels, float* frame) = 0;
    virtual void renderTailFrame(int numChannels, float* frame) = 0;
    // Renders one frame of this voice into frame and one of other into
    // otherFrame, as iterate on each in turn would; bit 0 of the result is
    // set when this voice has finished, bit 1 when other has. A voice class
    // may interleave the two voices' work when other is of its own kind.
    virtual int iterateTwo(Voice& other, int numChannels, float* frame, float* otherFrame)
    {
        const bool finished = iterate(numChannels, frame);
        const bool otherFinished = other.iterate(numChannels, otherFrame);
        return (finished ? 1 : 0) | (otherFinished ? 2 : 0);
    }

    double sampleRate;
    Channel* channel;

    // Voices of one class with the same non-null address here may be
    // rendered together by iterateTwo.
    const void* renderKind = nullptr;
    int32_t tailCounter = 0;
    int32_t note = 0;
    int32_t isFree = 0;
    Voice* next = nullptr;
    Voice* prev = nullptr;
};
} // namespace SynthBase
