// Sound through the program's companion audio library: it hands out a host object
// whose operations work the device and its buffers.
#pragma once

#include <windows.h>

#include "KRAudioBuffer.h"

// The host's table of operations, by position; every one takes the host first.
struct KRAudioHost {
    void** operations;
};

// The process's one audio device, made on first use.
struct KRAudioDevice {
    KRAudioDevice() = default;
    KRAudioDevice(const KRAudioDevice&) = delete;
    KRAudioDevice& operator=(const KRAudioDevice&) = delete;
    // Frees the library; host and device belong to it.
    ~KRAudioDevice();

    uint32_t device = 0;
    KRAudioHost* host = nullptr;
    HMODULE library = nullptr;
    void* getHost = nullptr;
    uint8_t bound = 0;
};

// Raises 0x80010005 when the library yields no device; the next call tries again.
KRAudioDevice* KRGetAudioDevice();

class TWIN_KRAudioBuffer : public TKRAudioBuffer {
public:
    // Raises 0x80010005 when the host makes no buffer.
    TWIN_KRAudioBuffer(int32_t sampleRate, int32_t channels, int32_t bitsPerSample,
                       int32_t byteSize, uint32_t device, KRAudioHost* host);

    int32_t GetMaxFrequency() override;
    int32_t GetMinFrequency() override;
    int32_t SetRelativeFrequency(float factor) override;
    int32_t SetFrequency(int32_t frequency) override;
    int32_t Start() override;
    int32_t Stop() override;
    void IgnoreSlot11() override;
    int32_t Clear() override;
    int32_t WriteSamples(const void* data, int32_t byteCount) override;

private:
    uint32_t fDevice;
    uint32_t fBuffer = 0;
    KRAudioHost* fHost;
    int32_t fByteSize;
    int32_t fMaxRate = 0;
    int32_t fMinRate = 0;
};
