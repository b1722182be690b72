// The audio device and its buffers over a host library of our own that records every
// operation: the records handed to it byte for byte, the refusals, and writes that stay
// within the regions the host gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRAudioBuffer.h"
#include "KRGlobals.h"
#include "TWIN_KRAudioBuffer.h"
#include "TWIN_KRPlatformEvent.h"
#include "support/KRScopedLibraryPath.h"
#include "support/KRTempFolder.h"
#include "support/KRTestLibraries.h"
#include "testdlls/sonobridge.h"

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The host library for one test, its script reset, the device made anew.
class AudioHost : public testing::Test {
protected:
    void SetUp() override
    {
        KRReleaseAudioDevice();
        // fRedirect sends Sonobridge.dll to this same path, so this load and the device's own
        // share one module and one script.
        fLibrary = LoadLibraryW(fPath.c_str());
        ASSERT_NE(fLibrary, nullptr);
        auto scriptOf = reinterpret_cast<KRTestAudioScript* (*)()>(
            reinterpret_cast<void*>(GetProcAddress(fLibrary, "KRTestAudioScriptOf")));
        ASSERT_NE(scriptOf, nullptr);
        fScript = scriptOf();
        std::memset(fScript, 0, sizeof *fScript);
        fScript->deviceValue = 0xD0;
        fScript->bufferValue = 0xB0;
        fScript->minRate = 100;
        fScript->maxRate = 100000;
        // The regions stand for the two parts of a wrapped lock: 600 bytes at offset 0 and 400 at
        // offset 700. Bytes 600 to 699 and 1100 to 1199 belong to neither, so a 0xEE missing there
        // shows a stray write.
        fScript->first = fRegion;
        fScript->firstSize = 600;
        fScript->second = fRegion + 700;
        fScript->secondSize = 400;
        std::memset(fRegion, 0xEE, sizeof fRegion);
        fFrameBefore = KRGetMainFrameWindow();
        // The handle is made up and only compared as a number. It must be in place before the
        // device is made, because the device passes it to the host.
        KRSetMainFrameWindow(reinterpret_cast<HWND>(0x4321));
    }
    // The device goes first, while the test still holds the host library. The null check matters
    // because gtest runs this even after a failed ASSERT in SetUp.
    void TearDown() override
    {
        KRReleaseAudioDevice();
        KRSetMainFrameWindow(fFrameBefore);
        if (fLibrary)
            FreeLibrary(fLibrary);
    }

    std::vector<unsigned> Operations() const
    {
        std::vector<unsigned> ops;
        for (unsigned i = 0; i < fScript->callCount && i < KRTEST_AUDIO_CALLS; ++i)
            ops.push_back(fScript->calls[i].operation);
        return ops;
    }
    // Takes i unchecked. Resetting callCount leaves the old records in place, so an index at or
    // past the count gives a stale or zeroed entry.
    const KRTestAudioCall& Call(unsigned i) const { return fScript->calls[i]; }

    std::wstring fPath = KRTestLibraryPath(L"krtest_sonobridge.dll");
    // Members are built in the order declared, so fPath must stay above this line. The redirect
    // lasts until the fixture is destroyed, after TearDown.
    KRScopedLibraryPath fRedirect{L"Sonobridge.dll", fPath};
    HMODULE fLibrary = nullptr;
    KRTestAudioScript* fScript = nullptr;
    HWND fFrameBefore = nullptr;
    uint8_t fRegion[1200];
};

} // namespace

TEST_F(AudioHost, TheDeviceIsSetUpWithTheMainWindow)
{
    KRAudioDevice* device = KRGetAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->device, 0xD0u);
    EXPECT_TRUE(device->bound);
    EXPECT_EQ(fScript->hostRequests, 1u);
    ASSERT_EQ(Operations(), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(Call(1).args[0], 0xD0u);
    EXPECT_EQ(Call(1).args[1], 0x4321u);
    EXPECT_EQ(Call(1).args[2], 2u);
    // Made once for the process.
    EXPECT_EQ(KRGetAudioDevice(), device);
    EXPECT_EQ(fScript->hostRequests, 1u);
}

TEST_F(AudioHost, ANewBufferDescribesItselfAndStartsSilent)
{
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    ASSERT_NE(buffer.Get(), nullptr);
    // The list holds operation codes, while Call takes a position: Call(5) is the lock, code 6,
    // and Call(6) the unlock, code 7. Codes 0 and 1 appear because this buffer is the first to
    // need a device.
    EXPECT_EQ(Operations(), (std::vector<unsigned>{0, 1, 2, 3, 5, 6, 7, 4}));
    EXPECT_EQ(Call(2).args[1], 96u) << "the capability record's size is set";
    // Little-endian fields: tag 1, 2 channels, rate 0xAC44 = 44100, then 0x2B110 = 176400 bytes a
    // second, which is 44100 times the 4-byte frame, then the frame size, 16 bits a sample and a
    // closing zero.
    const uint8_t format[18] = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10,
                                0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(fScript->format, format, 18), 0);
    uint32_t words[4];
    std::memcpy(words, fScript->description, 16);
    EXPECT_EQ(words[0], 36u);
    EXPECT_EQ(words[1], 0x000101A0u);
    EXPECT_EQ(words[2], 8820u);
    EXPECT_EQ(words[3], 0u);
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(fScript->description + 20, zeros, 16), 0) << "no algorithm";
    // Stop, the whole buffer locked (flags 2) and zeroed, unlocked, started with 0.
    EXPECT_EQ(Call(5).args[3], 2u);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(fRegion[i], 0) << i;
    for (int i = 600; i < 700; ++i)
        ASSERT_EQ(fRegion[i], 0xEE) << i;
    for (int i = 700; i < 1100; ++i)
        ASSERT_EQ(fRegion[i], 0) << i;
    EXPECT_EQ(fRegion[1100], 0xEE);
    EXPECT_EQ(Call(6).args[2], 600u);
    EXPECT_EQ(Call(6).args[4], 400u);
    EXPECT_EQ(Call(7).args[1], 0u);
    EXPECT_EQ(buffer->GetSampleRate(), 44100);
    EXPECT_EQ(buffer->GetMaxFrequency(), 100000);
    EXPECT_EQ(buffer->GetMinFrequency(), 100);
}

TEST_F(AudioHost, FrequenciesStayWithinTheDevicesLimits)
{
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    ASSERT_NE(buffer.Get(), nullptr);
    fScript->callCount = 0;
    fScript->frequencyResult = 7;
    EXPECT_EQ(buffer->SetFrequency(200000), 100000);
    EXPECT_EQ(buffer->SetFrequency(50), 100);
    EXPECT_EQ(fScript->callCount, 0u) << "a refused frequency reaches no host";
    EXPECT_EQ(buffer->GetBaseFrequency(), 44100);
    EXPECT_EQ(buffer->SetRelativeFrequency(0.5f), 7);
    ASSERT_EQ(Operations(), (std::vector<unsigned>{8}));
    EXPECT_EQ(Call(0).args[1], 22050u);
    // The product, about 4.4e34, is far beyond a 32-bit integer and must still come back as the
    // upper limit.
    EXPECT_EQ(buffer->SetRelativeFrequency(1e30f), 100000);
}

TEST_F(AudioHost, WritesFillTheRegionsTheHostGivesAndNoMore)
{
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    ASSERT_NE(buffer.Get(), nullptr);
    std::vector<uint8_t> data(1000);
    // The pattern repeats only after 256 bytes, so data copied from a slightly wrong offset does
    // not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);

    // The first pair has room for all 1000 bytes; the second holds only 500, so the rest must be
    // left unwritten.
    const struct {
        unsigned firstSize, secondSize;
    } cases[] = {{600, 400}, {300, 200}};
    for (const auto& c : cases) {
        std::memset(fRegion, 0xEE, sizeof fRegion);
        fScript->firstSize = c.firstSize;
        fScript->secondSize = c.secondSize;
        fScript->unlockResult = 5;
        fScript->callCount = 0;
        EXPECT_EQ(buffer->WriteSamples(data.data(), 1000), 5);
        ASSERT_EQ(Operations(), (std::vector<unsigned>{6, 7}));
        EXPECT_EQ(Call(0).args[2], 1000u);
        EXPECT_EQ(Call(0).args[3], 1u) << "from the write position";
        // For 300 and 200, 700 bytes remain after the first region and are cut to the 200 the
        // second can take; for 600 and 400, both figures are 400.
        const unsigned second = c.firstSize < 1000 ? 1000 - c.firstSize : 0;
        const unsigned intoSecond = second < c.secondSize ? second : c.secondSize;
        EXPECT_EQ(std::memcmp(fRegion, data.data(), c.firstSize), 0);
        EXPECT_EQ(std::memcmp(fRegion + 700, data.data() + c.firstSize, intoSecond), 0);
        for (unsigned i = c.firstSize; i < 700; ++i)
            ASSERT_EQ(fRegion[i], 0xEE) << c.firstSize << ": " << i;
        for (unsigned i = 700 + intoSecond; i < sizeof fRegion; ++i)
            ASSERT_EQ(fRegion[i], 0xEE) << c.firstSize << ": " << i;
    }

    // A null region gets nothing.
    fScript->second = nullptr;
    fScript->firstSize = 600;
    // The size stays 400 beside the null pointer, so a write guided by the size alone would go
    // through null.
    fScript->secondSize = 400;
    std::memset(fRegion, 0xEE, sizeof fRegion);
    buffer->WriteSamples(data.data(), 1000);
    for (unsigned i = 600; i < sizeof fRegion; ++i)
        ASSERT_EQ(fRegion[i], 0xEE) << i;
}

TEST_F(AudioHost, ARefusedLockWritesNothingAndUnlocksNothing)
{
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 22050, 1, 8, 4000);
    ASSERT_NE(buffer.Get(), nullptr);
    std::memset(fRegion, 0xEE, sizeof fRegion);
    // Set only after the buffer is made, since creation locks too. The high bit makes the code
    // negative as an int32_t, hence the cast below.
    fScript->lockResult = 0x88780096;
    fScript->callCount = 0;
    std::vector<uint8_t> data(100, 1);
    EXPECT_EQ(buffer->WriteSamples(data.data(), 100), static_cast<int32_t>(0x88780096));
    EXPECT_EQ(Operations(), (std::vector<unsigned>{6}));
    fScript->callCount = 0;
    fScript->startResult = 3;
    EXPECT_EQ(buffer->Clear(), 3);
    // Clear skips the zeroing and the unlock, still starts the buffer again, and returns the
    // start's 3 and not the lock's failure.
    EXPECT_EQ(Operations(), (std::vector<unsigned>{5, 6, 4}));
    for (uint8_t b : fRegion)
        ASSERT_EQ(b, 0xEE);
}

TEST_F(AudioHost, NoDeviceOrNoBufferLeavesThePointerNull)
{
    fScript->bufferValue = 0;
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    EXPECT_EQ(buffer.Get(), nullptr);

    KRReleaseAudioDevice();
    fScript->deviceValue = 0;
    fScript->bufferValue = 0xB0;
    try {
        KRGetAudioDevice();
        ADD_FAILURE() << "a device value of 0 is refused";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), static_cast<KRErr>(0x80010005));
        EXPECT_STREQ(e.GetSourceFile(), "krcore/source/win/WIN_KRAudioDevice");
        EXPECT_EQ(e.GetLine(), 57);
    }
    // The exception just caught from KRGetAudioDevice must not come out of this call; the refusal
    // shows only as a null pointer.
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    EXPECT_EQ(buffer.Get(), nullptr);
    // Not kept: the next call asks the host again.
    const unsigned requests = fScript->hostRequests;
    fScript->deviceValue = 0xD1;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    EXPECT_NE(buffer.Get(), nullptr);
    EXPECT_EQ(fScript->hostRequests, requests + 1);
}

TEST_F(AudioHost, TheBufferInterfaceIsAnsweredWithAReference)
{
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    ASSERT_NE(buffer.Get(), nullptr);
    TKRCountedPtr<IKRAudioBuffer> again;
    EXPECT_EQ(buffer->QueryInterface(g_KRAudioBufferInterfaceID, &again), 0);
    EXPECT_EQ(again.Get(), buffer.Get());
    // buffer and again hold one reference each and this makes the third; the Release below gives
    // it back before the pointers drop theirs.
    EXPECT_EQ(buffer->AddRef(), 3u);
    buffer->Release();
    TKRCountedPtr<IKRAudioBuffer> other;
    EXPECT_NE(buffer->QueryInterface(g_KRTranscoderInterfaceID, &other), 0);
    EXPECT_EQ(other.Get(), nullptr);
}

TEST(AudioWithoutLibrary, NoBufferAndNothingRaised)
{
    KRTempFolder tmp;
    KRScopedLibraryPath missing(L"Sonobridge.dll", Wide(tmp / "Sonobridge.dll"));
    KRReleaseAudioDevice();
    TKRCountedPtr<IKRAudioBuffer> buffer;
    KRNewAudioBuffer(buffer, 44100, 2, 16, 8820);
    EXPECT_EQ(buffer.Get(), nullptr);
    // With no library the device object is still returned, its host null, whereas a loaded host
    // answering 0 makes the same call throw.
    EXPECT_EQ(KRGetAudioDevice()->host, nullptr);
    KRReleaseAudioDevice();
}
