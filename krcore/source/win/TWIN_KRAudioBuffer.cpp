/*
 * Plays PCM sound through a host object obtained from Sonobridge.dll, whose operations are called
 * by their position in a table. KRGetAudioDevice makes one shared device on first use, and
 * KRNewAudioBuffer builds buffers on it that keep the host pointer and device number. A new buffer
 * reads its rate limits, asks the host for storage, is cleared and starts at once. Samples then go
 * in by locking, copying and unlocking.
 */
#include "TWIN_KRAudioBuffer.h"

#include <dsound.h>
#include <mmreg.h>

#include <cmath>
#include <cstring>

#include "KRErrors.h"
#include "KRException.h"
#include "KRRunTimeLibraryWin.h"
#include "TWIN_KRPlatformEvent.h"

// These records are filled here and read by the host, so a different packing would shift the
// fields it sees. The 36 bytes of DSBUFFERDESC also hold only with four-byte pointers, so a 64-bit
// build stops here.
static_assert(sizeof(DSCAPS) == 96, "the host reads the system's capability record");
static_assert(sizeof(DSBUFFERDESC) == 36, "the host reads the system's buffer description");
static_assert(sizeof(WAVEFORMATEX) == 18, "the host reads the system's wave format");

namespace {

// Where the two refusals are reported from.
constexpr const char* kDeviceSource = "krcore/source/win/WIN_KRAudioDevice";
constexpr int32_t kNoDeviceLine = 57;
constexpr const char* kBufferSource = "krcore/source/win/WIN_KRAudioBuffer";
constexpr int32_t kNoBufferLine = 81;

// The parts are 0x10000, 0x100, 0x80 and 0x20, which add up to 0x101A0. The frequency flag is what
// lets SetFrequency change the rate after creation.
constexpr DWORD kBufferFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY |
                               DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
static_assert(kBufferFlags == 0x000101A0, "buffer flags");
constexpr uint32_t kLockFromWritePosition = 1;
constexpr uint32_t kLockEntireBuffer = 2;
constexpr uint32_t kPriorityLevel = 2;

using GetHostProc = int32_t(__stdcall*)(KRAudioHost** host);
using GetDeviceProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t* device);
using SetLevelProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t device, HWND window,
                                         uint32_t level);
using GetCapsProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t device, DSCAPS* caps);
using MakeBufferProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t device,
                                           const DSBUFFERDESC* description, uint32_t* buffer);
using StartProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t buffer, uint32_t flags);
using StopProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t buffer);
using LockProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t buffer, uint32_t offset, uint32_t count,
                                     void** first, uint32_t* firstSize, void** second,
                                     uint32_t* secondSize, uint32_t flags);
using UnlockProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t buffer, void* first,
                                       uint32_t firstSize, void* second, uint32_t secondSize);
using SetFrequencyProc = int32_t(__stdcall*)(KRAudioHost*, uint32_t buffer, uint32_t frequency);

// Position and Proc must be changed together, because the cast hides a mismatch. The positions in
// use are 0 get device, 1 set level, 2 capabilities, 3 make buffer, 4 start, 5 stop, 6 lock, 7
// unlock and 8 set frequency.
template <class Proc> Proc Operation(KRAudioHost* host, int position)
{
    return reinterpret_cast<Proc>(host->operations[position]);
}

KRAudioDevice* g_device = nullptr;

// A missing library, export or host ends this quietly and leaves the device without a host, which
// KRNewAudioBuffer tests for. A host that reports device number 0 is treated as an error and
// throws.
void MakeDevice(KRAudioDevice& d)
{
    d.library = KRLoadProgramLibrary(L"Sonobridge.dll");
    if (!d.library)
        return;
    d.getHost = KRGetProcAddress(d.library, "GetSonobridge");
    d.bound = d.getHost != nullptr;
    if (!d.bound)
        return;
    reinterpret_cast<GetHostProc>(d.getHost)(&d.host);
    if (!d.host)
        return;
    Operation<GetDeviceProc>(d.host, 0)(d.host, &d.device);
    if (d.device == 0)
        KRThrow(KRErrBadParameter, kDeviceSource, kNoDeviceLine);
    // The level is set once the device number is known. The result is not examined, so a refusal
    // does not stop the device from being used.
    Operation<SetLevelProc>(d.host, 1)(d.host, d.device, KRGetMainFrameWindow(), kPriorityLevel);
}

} // namespace

KRAudioDevice::~KRAudioDevice()
{
    // The host was obtained through this library, so buffers have to be finished with it before
    // the device goes.
    if (library) {
        try {
            FreeLibrary(library);
        } catch (...) {
        }
    }
}

KRAudioDevice* KRGetAudioDevice()
{
    // A device without a host is kept too, so a missing library is looked for once and later calls
    // get the same hostless device. After a throw nothing is kept, and the next call tries again.
    if (g_device)
        return g_device;
    KRAudioDevice* made = new KRAudioDevice;
    try {
        MakeDevice(*made);
    } catch (...) {
        // Deleting the half-made device also frees the library it had already loaded.
        delete made;
        throw;
    }
    g_device = made;
    return g_device;
}

void KRReleaseAudioDevice()
{
    delete g_device;
    // Clearing the pointer lets the next KRGetAudioDevice build a fresh device instead of
    // returning a deleted one.
    g_device = nullptr;
}

// Failures are not reported in detail: with no host, or after any exception, the caller finds
// buffer null and has to test for that.
void KRNewAudioBuffer(TKRCountedPtr<IKRAudioBuffer>& buffer, int32_t sampleRate, int32_t channels,
                      int32_t bitsPerSample, int32_t byteSize)
{
    try {
        buffer = nullptr;
        KRAudioDevice* device = KRGetAudioDevice();
        if (!device->host)
            return;
        TWIN_KRAudioBuffer* made = new TWIN_KRAudioBuffer(sampleRate, channels, bitsPerSample,
                                                          byteSize, device->device, device->host);
        TKRCountedPtrOut<IKRAudioBuffer> out(&buffer);
        out.AdoptNew(made);
    } catch (...) {
        buffer = nullptr;
    }
}

TWIN_KRAudioBuffer::TWIN_KRAudioBuffer(int32_t sampleRate, int32_t channels, int32_t bitsPerSample,
                                       int32_t byteSize, uint32_t device, KRAudioHost* host)
    : TKRAudioBuffer(sampleRate, channels, bitsPerSample), fDevice(device), fHost(host),
      fByteSize(byteSize)
{
    DSCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    // DirectSound records carry their own size, which must be set before the call. The zeroed rest
    // means that a call that fills nothing leaves both rate limits at 0.
    caps.dwSize = sizeof caps;
    Operation<GetCapsProc>(fHost, 2)(fHost, fDevice, &caps);
    fMaxRate = static_cast<int32_t>(caps.dwMaxSecondarySampleRate);
    fMinRate = static_cast<int32_t>(caps.dwMinSecondarySampleRate);

    WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    // For 44100 Hz, 2 channels and 16 bits this is 44100 * 2 * 2 = 176400 bytes a second, and the
    // block below is 4 bytes. The division by 8 drops remainders, so sample sizes should be whole
    // bytes.
    format.nAvgBytesPerSec = static_cast<DWORD>(sampleRate * channels * (bitsPerSample / 8));
    format.nBlockAlign = static_cast<WORD>((bitsPerSample / 8) * channels);
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    format.cbSize = 0;
    DSBUFFERDESC description;
    std::memset(&description, 0, sizeof description);
    description.dwSize = sizeof description;
    description.dwFlags = kBufferFlags;
    description.dwBufferBytes = static_cast<DWORD>(byteSize);
    description.lpwfxFormat = &format;
    Operation<MakeBufferProc>(fHost, 3)(fHost, fDevice, &description, &fBuffer);
    // The buffer number decides success here; the call's own result is not looked at.
    if (fBuffer == 0)
        KRThrow(KRErrBadParameter, kBufferSource, kNoBufferLine);
    Clear();
}

int32_t TWIN_KRAudioBuffer::GetMaxFrequency() { return fMaxRate; }

int32_t TWIN_KRAudioBuffer::GetMinFrequency() { return fMinRate; }

int32_t TWIN_KRAudioBuffer::SetRelativeFrequency(float factor)
{
    // Converting a double outside the int32_t range is undefined, so the bounds are tested before
    // the cast. A NaN factor fails its comparison with itself and becomes 0. With a base of 44100,
    // a factor of 1.5 asks for 66150, which SetFrequency then checks against the device's limits.
    const double wanted = std::round(static_cast<double>(GetBaseFrequency()) * factor);
    // A factor beyond any frequency still meets a limit.
    const int32_t frequency = !(wanted == wanted)       ? 0
                              : wanted >= 2147483647.0  ? INT32_MAX
                              : wanted <= -2147483648.0 ? INT32_MIN
                                                        : static_cast<int32_t>(wanted);
    return SetFrequency(frequency);
}

int32_t TWIN_KRAudioBuffer::SetFrequency(int32_t frequency)
{
    // A frequency outside the limits returns the limit it crossed without calling the host, so the
    // buffer keeps its present rate. Inside the limits the return value is the host's result.
    if (frequency < GetMinFrequency())
        return GetMinFrequency();
    if (frequency > GetMaxFrequency())
        return GetMaxFrequency();
    return Operation<SetFrequencyProc>(fHost, 8)(fHost, fBuffer, static_cast<uint32_t>(frequency));
}

int32_t TWIN_KRAudioBuffer::Start()
{
    if (!fHost)
        return 0;
    return Operation<StartProc>(fHost, 4)(fHost, fBuffer, 0);
}

int32_t TWIN_KRAudioBuffer::Stop()
{
    if (!fHost)
        return 0;
    return Operation<StopProc>(fHost, 5)(fHost, fBuffer);
}

void TWIN_KRAudioBuffer::IgnoreSlot11() {}

// Stops playback before zeroing so that half-cleared sound is not heard, then starts again even
// when the lock was refused. The value returned is that of Start, not of the lock.
int32_t TWIN_KRAudioBuffer::Clear()
{
    Stop();
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0;
    uint32_t secondSize = 0;
    // A refused lock gives no regions to write or to hand back.
    if (Operation<LockProc>(fHost, 6)(fHost, fBuffer, 0, 0, &first, &firstSize, &second,
                                      &secondSize, kLockEntireBuffer) == 0) {
        // Whole groups of four bytes are cleared: a region of 1002 bytes has its first 1000 set to
        // zero.
        if (first)
            std::memset(first, 0, (firstSize / 4) * 4);
        if (second)
            std::memset(second, 0, (secondSize / 4) * 4);
        Operation<UnlockProc>(fHost, 7)(fHost, fBuffer, first, firstSize, second, secondSize);
    }
    return Start();
}

// Writes at the host's current write position. The lock may hand back two regions, because the
// buffer is circular and the stretch can wrap from its end to its start. A refused lock returns
// its code before anything is copied; otherwise the result is that of the unlock.
int32_t TWIN_KRAudioBuffer::WriteSamples(const void* data, int32_t byteCount)
{
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0;
    uint32_t secondSize = 0;
    const int32_t locked =
        Operation<LockProc>(fHost, 6)(fHost, fBuffer, 0, static_cast<uint32_t>(byteCount), &first,
                                      &firstSize, &second, &secondSize, kLockFromWritePosition);
    if (locked != 0)
        return locked;
    // Never more than the regions hold, nor more than was given; the second region
    // takes the data after the first's reported size.
    const uint32_t count = data && byteCount > 0 ? static_cast<uint32_t>(byteCount) : 0;
    // With 1000 bytes given and regions of 600 and 300, 600 go to the first and 300 to the second,
    // and the last 100 are dropped. Null data makes count 0, so nothing is copied but the lock is
    // still handed back.
    const uint32_t forFirst = count < firstSize ? count : firstSize;
    const uint32_t rest = count - forFirst;
    const uint32_t forSecond = rest < secondSize ? rest : secondSize;
    if (first && forFirst)
        std::memcpy(first, data, forFirst);
    if (second && forSecond)
        std::memcpy(second, static_cast<const uint8_t*>(data) + forFirst, forSecond);
    // The host gets back the pointers and full sizes it reported, not the amounts copied.
    return Operation<UnlockProc>(fHost, 7)(fHost, fBuffer, first, firstSize, second, secondSize);
}
