// The plain values of images and channels: channel identifiers, the tile format, the
// description of a locked rectangle, the change kinds and the lock flags.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRRect.h"
#include "core/KFCode.h"

struct TKRTileHandle;

// A channel's kind and instance; the first channel of a kind has instance 1.
struct TKRChannelID {
    int32_t kind = 14;
    int32_t instance = 0;

    TKRChannelID() = default;
    constexpr TKRChannelID(int32_t k, int32_t i) : kind(k), instance(i) {}
    bool operator==(const TKRChannelID& o) const
    {
        return kind == o.kind && instance == o.instance;
    }
    bool operator!=(const TKRChannelID& o) const { return !(*this == o); }
};

// Channel kinds.
enum : int32_t {
    KRChannelRed = 1,
    KRChannelGreen = 2,
    KRChannelBlue = 3,
    KRChannelCyan = 4,
    KRChannelMagenta = 5,
    KRChannelYellow = 6,
    KRChannelBlack = 7,
    KRChannelGrey = 8,
    KRChannelAlpha = 9,
    KRChannelUnnamed = 14, // a channel that has not been given an identifier
};

// Data types of channels, which Clear knows; the others of 0 to 20 have only a clear value.
enum : int32_t {
    KRDataTypeOther = 0,
    KRDataTypeColour16 = 13, // 16-bit channels of kinds 1 to 13
    KRDataType16 = 14,       // other 16-bit channels
    KRDataType8 = 16,
};

// The tile geometry and sample size, copied into every image and channel laid out with it.
struct TKRTileFormat {
    int16_t log2Width = 6;
    int16_t log2Height = 6;
    int16_t log2Bytes = 1;
    uint8_t bitsPerSample = 16; // 8, 16, or 32 for four interleaved 8-bit samples
    int32_t width = 64;
    int32_t height = 64;
    int32_t bytesPerSample = 2; // the low 16 bits are used

    // The logarithm becomes the larger of 0 and floor(log2 bits) - 3, the bytes 2 to it.
    void SetBitsPerSample(uint8_t bits);
    static TKRTileFormat Make(int16_t log2Width, int16_t log2Height, uint8_t bits);
    uint32_t TileBytes() const
    {
        return uint32_t(width) * uint32_t(height) * uint32_t(bytesPerSample);
    }
    bool operator==(const TKRTileFormat& o) const;
    bool operator!=(const TKRTileFormat& o) const { return !(*this == o); }
};

// LockRect's flags.
enum : uint32_t {
    KRLockRectRead = 0x1,
    KRLockRectWrite = 0x2,
    KRLockRectCopy = 0x10,          // never served straight from a tile
    KRLockRectCompleteEdges = 0x20, // the outside from the nearest inside sample
    KRLockRectCallerBuffer = 0x40,  // the description holds the caller's buffer
    KRLockRectMirror = 0x80,        // the outside from mirrored copies of the bounds
};

// A locked rectangle of one channel: straight in a tile, or a buffer of copied samples.
struct TKRChannelData {
    TKRRect rect = TKRRect(0, 0, 0, 0); // where it lies in the channel, as asked
    void* data = nullptr;               // the rectangle's first sample
    int32_t rowBytes = 0;
    uint8_t bitsPerSample = 0;     // of the buffer; 0 takes the channel's
    float gamma = 1.0f;            // of a depth conversion (below 1 or above 3.5: 1)
    uint32_t flags = 0;            // the lock's
    TKRTileHandle* tile = nullptr; // the tile it points into
    bool ownsBuffer = false;
};

// Change kinds of images and channels.
constexpr uint32_t KRChangeBounds = KFCode("Boun");
constexpr uint32_t KRChangeVisible = KFCode("layv");
constexpr uint32_t KRChangeChannelAdded = KFCode("AChn");
constexpr uint32_t KRChangeChannelRemoved = KFCode("DChn");
constexpr uint32_t KRChangeContent = KFCode("Cont");
constexpr uint32_t KRChangeChannelPixels = KFCode("IChn");
constexpr uint32_t KRChangeChannelAttributes = KFCode("PChn");
constexpr uint32_t KRChangeChannelVisible = KFCode("VChn");
constexpr uint32_t KRChangeChannelActive = KFCode("BChn");
constexpr uint32_t KRChangeChannelInactive = KFCode("NChn");
constexpr uint32_t KRChangeLayer = KFCode("layr");
// The registered change channel that hears of removed channels.
constexpr int32_t KRRemovedChannelsID = static_cast<int32_t>(KFCode("ActD"));

// The source file channel errors name.
constexpr const char* KRChannelSourceFile = "krimage/sharedimplementation/Channel";
