// A buffer of sound samples played by the audio device.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class IKRAudioBuffer : public IKRUnknown {
public:
    virtual int32_t GetSampleRate() = 0;
    virtual int32_t GetBaseFrequency() = 0;
    // -1 when the device does not say.
    virtual int32_t GetMaxFrequency() = 0;
    virtual int32_t GetMinFrequency() = 0;
    // Frequency = the base frequency times the factor, within the limits.
    virtual int32_t SetRelativeFrequency(float factor) = 0;
    // A frequency beyond a limit sets nothing and answers that limit.
    virtual int32_t SetFrequency(int32_t frequency) = 0;
    virtual int32_t Start() = 0;
    virtual int32_t Stop() = 0;
    virtual void IgnoreSlot11() = 0;
    // Silence, then playing again.
    virtual int32_t Clear() = 0;
    virtual int32_t WriteSamples(const void* data, int32_t byteCount) = 0;

protected:
    ~IKRAudioBuffer() = default;
};

class TKRAudioBuffer : public TKRCountedObject, public IKRAudioBuffer {
public:
    TKRAudioBuffer(int32_t sampleRate, int32_t channels, int32_t bitsPerSample);
    ~TKRAudioBuffer() override;

    // The buffer interface by g_KRAudioBufferInterfaceID, with a reference added.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int32_t GetSampleRate() override;
    int32_t GetBaseFrequency() override;
    int32_t GetMaxFrequency() override;
    int32_t GetMinFrequency() override;
    int32_t Start() override;
    int32_t Stop() override;
    void IgnoreSlot11() override;
    int32_t Clear() override;
    int32_t WriteSamples(const void* data, int32_t byteCount) override;

protected:
    int32_t fSampleRate;
    // What relative frequencies are taken from: the sample rate the buffer was made with.
    int32_t fBaseFrequency;
    int32_t fChannels;
    int32_t fBitsPerSample;
};

// The cell holds a new buffer on the process's audio device, or stays null when there
// is no device or the buffer cannot be made; nothing is raised.
void KRNewAudioBuffer(TKRCountedPtr<IKRAudioBuffer>& buffer, int32_t sampleRate, int32_t channels,
                      int32_t bitsPerSample, int32_t byteSize);
// Frees the process's audio device; the next buffer makes it again.
void KRReleaseAudioDevice();
