// What the image library's tests share: a tile store of a test's own with its scratch file
// in a folder of its own, a host that records the messages posted to it, the library's
// string lists in a resource file, channel samples written and read as rows, and calls by
// place through an interface's table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRResourceFile.h"
#include "sharedimplementation/ChangeRecord.h"
#include "sharedimplementation/Channel.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ScratchFile.h"
#include "sharedimplementation/ShUtilities.h"
#include "sharedimplementation/TileStore.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace imagetest {

// 64 x 64 tiles of 16-bit samples: 8 KiB a tile.
inline TKRTileFormat Format16(int16_t log2Size = 6)
{
    return TKRTileFormat::Make(log2Size, log2Size, 16);
}
constexpr uint32_t kTileBytes = 64 * 64 * 2;

class TestStore {
public:
    explicit TestStore(uint32_t budget = 64u << 20, bool plain = false)
    {
        TKRTileStore::Create(store, budget, plain);
        store->NewClient(client);
        TKRScratchFile::Create(scratch, folder.Path());
        store->SetScratchFile(scratch);
    }
    // A tile of the client, 64 x 64 16-bit samples unless said.
    TKRTile* NewTile(uint32_t size = kTileBytes, uint32_t version = KRTileCurrentVersion)
    {
        return store->NewTile(client, nullptr, 0, size, 128, version, nullptr, false);
    }

    KRTempFolder folder;
    TKRCountedPtr<TKRTileStore> store;
    TKRCountedPtr<TKRTileStoreClient> client;
    TKRCountedPtr<TKRScratchFile> scratch;
};

// Words of a tile: its own pattern per seed, never one value throughout.
inline uint32_t PatternWord(uint32_t seed, uint32_t i)
{
    return seed * 0x9E3779B9u + i * 2654435761u;
}

inline void WriteTile(TKRTileStore* store, TKRTile* tile, uint32_t seed)
{
    TKRTileHandle* handle = nullptr;
    ASSERT_GE(store->LockTile(tile, KRTileLockWrite, KRTileCurrentVersion, handle), 0);
    auto* words = static_cast<uint32_t*>(handle->data);
    for (uint32_t i = 0; i < tile->size / 4; ++i)
        words[i] = PatternWord(seed, i);
    KRReleaseTileHandle(handle, true);
}

// The words that differ from the seed's pattern (0: the tile came back whole).
inline uint32_t CountWrongWords(TKRTileStore* store, TKRTile* tile, uint32_t seed,
                                uint32_t version = KRTileCurrentVersion)
{
    TKRTileHandle* handle = nullptr;
    if (store->LockTile(tile, KRTileLockRead, version, handle) < 0)
        return 0xFFFFFFFF;
    uint32_t wrong = 0;
    const auto* words = static_cast<const uint32_t*>(handle->data);
    for (uint32_t i = 0; i < tile->size / 4; ++i)
        wrong += words[i] != PatternWord(seed, i);
    store->UnlockTile(handle);
    return wrong;
}

// The host whose message operation records instead of posting; the shared host's global
// while it lives.
class RecordingHost : public ShUtilities {
public:
    struct Message {
        int32_t severity;
        std::string text, p0, p1, p2;
    };
    std::vector<Message> messages;

    void PostMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                     const TKRString& p1, const TKRString& p2) override
    {
        messages.push_back(Message{severity, Text(message), Text(p0), Text(p1), Text(p2)});
    }

private:
    static std::string Text(const TKRString& s)
    {
        return std::string(s.GetCString(), s.GetByteLength());
    }
};

class HostScope {
public:
    HostScope() : fHost(new RecordingHost), fBefore(gShUtilities) { gShUtilities = fHost; }
    ~HostScope()
    {
        gShUtilities = fBefore;
        fHost->Release();
    }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
    RecordingHost& Host() { return *fHost; }

private:
    RecordingHost* fHost;
    ShUtilities* fBefore;
};

// 'STR#' 9000 (the channel names, by kind) and 'STR#' 9005 (the scratch failure) in a
// file of a folder of its own, the current file while the object lives.
inline std::vector<std::string> ChannelNames()
{
    // A new list each call: a static one is a data section every unit emits for itself,
    // aligned and so padded differently in some units, which the linker reports.
    return {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Black", "Grey", "Alpha ^0 (^0)"};
}
constexpr const char* kScratchFailureText = "The scratch disk is full";

class LibraryStrings {
public:
    LibraryStrings()
    {
        KRStartResourceFiles();
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), 9000, KRStringListBytes(ChannelNames()));
        b.Add(FourCC("STR#"), 9005, KRStringListBytes({kScratchFailureText, "second"}));
        fFile = KROpenResourceImage(fFolder / "library.rsrc", b.Build());
        EXPECT_NE(fFile, nullptr);
    }
    ~LibraryStrings()
    {
        delete fFile;
        KRStartResourceFiles();
    }
    LibraryStrings(const LibraryStrings&) = delete;
    LibraryStrings& operator=(const LibraryStrings&) = delete;

private:
    KRTempFolder fFolder;
    TKRResourceFile* fFile = nullptr;
};

// Samples of a 16-bit channel over a rectangle, row by row.
using SampleAt = std::function<int16_t(int32_t x, int32_t y)>;

inline void WriteSamples(IKRImageChannel* channel, const TKRRect& rect, const SampleAt& sample)
{
    TKRChannelData data;
    ASSERT_GE(channel->LockRect(rect, KRLockRectWrite | KRLockRectCopy, data), 0);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        auto* row = reinterpret_cast<int16_t*>(static_cast<uint8_t*>(data.data) +
                                               data.rowBytes * (y - rect.top));
        for (int32_t x = rect.left; x < rect.right; ++x)
            row[x - rect.left] = sample(x, y);
    }
    ASSERT_EQ(channel->CommitRect(data, true), KRNoErr);
}

inline std::vector<int16_t> ReadSamples(IKRImageChannel* channel, const TKRRect& rect,
                                        uint32_t flags = KRLockRectRead | KRLockRectCopy)
{
    TKRChannelData data;
    std::vector<int16_t> samples;
    if (channel->LockRect(rect, flags, data) < 0 || !data.data)
        return samples;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const auto* row = reinterpret_cast<const int16_t*>(static_cast<const uint8_t*>(data.data) +
                                                           data.rowBytes * (y - rect.top));
        samples.insert(samples.end(), row, row + (rect.right - rect.left));
    }
    channel->CommitRect(data, false);
    return samples;
}

// The samples a function gives over a rectangle, in the same order.
inline std::vector<int16_t> Expected(const TKRRect& rect, const SampleAt& sample)
{
    std::vector<int16_t> samples;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x)
            samples.push_back(sample(x, y));
    return samples;
}

// What a change channel says, in order.
class RecordingListener : public IChangeListener {
public:
    struct Heard {
        IChangeChannel* channel;
        uint32_t kind;
        IKRUnknown* data;
        bool hasRecord;
        TKRRect rect;
        uint32_t mask;
    };
    std::vector<Heard> heard;

    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrNoInterface; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override
    {
        Heard h{channel, kind, data, false, TKRRect(0, 0, 0, 0), 0};
        TKRCountedPtr<IKRChangeRecord> record;
        if (data && data->QueryInterface(IID_IKRChangeRecord, &record) == KRNoErr && record) {
            h.hasRecord = true;
            record->GetRect(h.rect);
            h.mask = record->GetChannelMask();
        }
        heard.push_back(h);
    }
    std::vector<uint32_t> Kinds() const
    {
        std::vector<uint32_t> kinds;
        for (const Heard& h : heard)
            kinds.push_back(h.kind);
        return kinds;
    }
};

// A listener on a channel for a scope.
class Listening {
public:
    Listening(IChangeChannel* channel, IChangeListener* listener)
        : fChannel(channel), fListener(listener)
    {
        fChannel->AddListener(fListener);
    }
    ~Listening() { fChannel->RemoveListener(fListener); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    TKRCountedPtr<IChangeChannel> fChannel;
    IChangeListener* fListener;
};

// An operation by its place in the interface's table: what a module compiled elsewhere
// calls.
template <class R, class I, class... A> R CallPlace(I* object, int place, A... arguments)
{
    using Entry = R(__thiscall*)(I*, A...);
    void** table = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Entry>(table[place])(object, arguments...);
}

} // namespace imagetest
