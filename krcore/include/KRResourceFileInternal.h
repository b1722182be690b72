// What the files of the resource-file engine share: the handle word of a reference,
// the map reader's view of an open file and the state of the layer.
#pragma once

#include <cstdint>

#include "KRResourceFile.h"
#include "KRResourceFormat.h"

// Handles live in the 32-bit reserved word of their reference.
static_assert(sizeof(void*) == 4, "resource handles are stored in 32-bit map words");

constexpr uint32_t KRStringListType = 0x53545223; // 'STR#'

inline uint32_t KRResHandleWord(const TKRResourceHandle* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

inline TKRResourceHandle* KRResHandleOf(const uint8_t* reference)
{
    return reinterpret_cast<TKRResourceHandle*>(
        static_cast<uintptr_t>(KRResGet32(reference, KRResRefHandle)));
}

// The map reader's (and the writer's) view of an open resource file.
class TKRResourceFileSource : public IKRResourceSource {
public:
    explicit TKRResourceFileSource(TKRResourceFile& file) : fFile(file) {}
    KRErr GetSourceSize(uint32_t& size) override { return fFile.GetFile()->GetSize(size); }
    KRErr ReadAt(uint32_t position, uint32_t count, void* buffer) override
    {
        return fFile.ReadAt(position, count, buffer);
    }

private:
    TKRResourceFile& fFile;
};

// True between KRStartResourceFiles and KRStopResourceFiles.
bool KRResourceFilesStarted();
