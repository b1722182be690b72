/*
 * Carries an audio format and answers the audio buffer interface without playing anything. The
 * constructor's sample rate also becomes the base frequency, while written samples are dropped and
 * the transport calls answer 0.
 */
#include "KRAudioBuffer.h"

#include "KRGlobals.h"

TKRAudioBuffer::TKRAudioBuffer(int32_t sampleRate, int32_t channels, int32_t bitsPerSample)
    : fSampleRate(sampleRate), fBaseFrequency(sampleRate), fChannels(channels),
      fBitsPerSample(bitsPerSample)
{
}

TKRAudioBuffer::~TKRAudioBuffer() {}

KRErr TKRAudioBuffer::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Any other id goes to the base class before the slot is looked at.
    if (id != g_KRAudioBufferInterfaceID)
        return TKRCountedObject::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    // The cast is unchecked: the slot must be a TKRCountedPtr<IKRAudioBuffer>, whose cell takes
    // the new reference.
    KRAssignCountedRef<IKRAudioBuffer>(static_cast<TKRCountedPtr<IKRAudioBuffer>*>(slot)->GetCell(),
                                       this);
    return 0;
}

uint32_t TKRAudioBuffer::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKRAudioBuffer::Release() { return TKRCountedObject::Release(); }

int32_t TKRAudioBuffer::GetSampleRate() { return fSampleRate; }

int32_t TKRAudioBuffer::GetBaseFrequency() { return fBaseFrequency; }

int32_t TKRAudioBuffer::GetMaxFrequency() { return -1; }

int32_t TKRAudioBuffer::GetMinFrequency() { return -1; }

int32_t TKRAudioBuffer::Start() { return 0; }

int32_t TKRAudioBuffer::Stop() { return 0; }

void TKRAudioBuffer::IgnoreSlot11() {}

int32_t TKRAudioBuffer::Clear() { return 0; }

int32_t TKRAudioBuffer::WriteSamples(const void*, int32_t) { return 0; }
