#include "KRCharacterTable.h"

#include <cstring>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRString.h"
#include "KRStringUtils.h"

namespace {

TKRCharacterTable* gCharacterTable = nullptr;

constexpr uint32_t kMapsSize = 512;

// Checks that the list of n entry bytes at list splits into whole entries (input
// byte, text, 0), as FindExpansion walks them.
void CheckList(const uint8_t* list, uint32_t n)
{
    uint32_t at = 0;
    while (at < n) {
        uint32_t end = at + 1; // the text starts after the input byte
        while (end < n && list[end] != 0)
            ++end;
        if (end >= n)
            KR_THROW(KRErrBadFormat); // an entry without its terminating 0
        at = end + 1;
    }
}

// A copy of the length byte and its entries; null for an empty list.
uint8_t* CopyList(const uint8_t* list)
{
    if (list[0] == 0)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(KRAllocate(std::size_t(list[0]) + 1));
    std::memcpy(copy, list, std::size_t(list[0]) + 1);
    return copy;
}

} // namespace

TKRCharacterTable::TKRCharacterTable() : fReadList(nullptr), fWriteList(nullptr)
{
    // Until loaded, every byte stands for itself.
    for (int i = 0; i < 256; ++i)
        fReadMap[i] = fWriteMap[i] = static_cast<uint8_t>(i);
}

TKRCharacterTable::~TKRCharacterTable()
{
    KRFree(fReadList);
    KRFree(fWriteList);
}

void TKRCharacterTable::Load(const uint8_t* data, uint32_t size)
{
    // Offsets: the two maps, the reading list at 512, the writing list after it.
    if (!data || size < kMapsSize + 1)
        KR_THROW(KRErrBadFormat);
    const uint32_t readLength = data[kMapsSize];
    const uint32_t writeAt = kMapsSize + 1 + readLength;
    if (writeAt >= size)
        KR_THROW(KRErrBadFormat);
    const uint32_t writeLength = data[writeAt];
    if (writeAt + 1 + writeLength > size)
        KR_THROW(KRErrBadFormat);
    CheckList(data + kMapsSize + 1, readLength);
    CheckList(data + writeAt + 1, writeLength);

    uint8_t* readList = CopyList(data + kMapsSize);
    uint8_t* writeList = nullptr;
    try {
        writeList = CopyList(data + writeAt);
    } catch (...) {
        KRFree(readList);
        throw;
    }
    // The maps are stored column by column: the output for 16 r + c is at 16 c + r.
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            fReadMap[16 * r + c] = data[16 * c + r];
            fWriteMap[16 * r + c] = data[256 + 16 * c + r];
        }
    }
    KRFree(fReadList);
    KRFree(fWriteList);
    fReadList = readList;
    fWriteList = writeList;
}

const char* TKRCharacterTable::FindExpansion(uint8_t byte, int32_t direction) const
{
    const uint8_t* list = direction ? fWriteList : fReadList;
    if (!list)
        return nullptr;
    uint32_t n = list[0];
    const uint8_t* entry = list + 1;
    while (n != 0) {
        if (entry[0] == byte)
            return reinterpret_cast<const char*>(entry + 1);
        // Load checked that every entry ends inside the list.
        const uint32_t size =
            2 + static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(entry + 1)));
        n -= size;
        entry += size;
    }
    return nullptr;
}

void KRInstallCharacterTable(const uint8_t* data, uint32_t size)
{
    auto* table = new TKRCharacterTable;
    try {
        table->Load(data, size);
    } catch (...) {
        delete table;
        throw;
    }
    delete gCharacterTable;
    gCharacterTable = table;
}

void KRDisposeCharacterTable()
{
    delete gCharacterTable;
    gCharacterTable = nullptr;
}

TKRCharacterTable* KRGetCharacterTable() { return gCharacterTable; }

bool KRCharacterTableDisabled() { return false; }

// ---------------------------------------------------------------------------------
// The conversions of TKRString

void TKRString::TransliterateWithTable(int32_t direction)
{
    const TKRCharacterTable* table = KRGetCharacterTable();
    char* buffer = GetBuffer();
    if (!table || !buffer)
        return;
    const uint8_t* map = table->GetMap(direction);
    uint32_t length = fByteLength;
    uint32_t o = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(buffer[i]);
        const uint8_t m = map[b];
        if (m == TKRCharacterTable::kDrop)
            continue;
        if (m != TKRCharacterTable::kExpand) {
            buffer[o++] = static_cast<char>(m);
            continue;
        }
        const char* text = table->FindExpansion(b, direction);
        if (!text)
            continue;
        const uint32_t k = static_cast<uint32_t>(std::strlen(text));
        if (k > i - o + 1) {
            // The text needs more room than the bytes dropped so far have freed.
            const uint32_t extra = k - 1 - (i - o);
            const uint32_t needed = length + extra;
            if (needed > fCapacity) {
                SetCapacity(needed + fCapacity / 100); // only a dynamic string grows
                buffer = GetBuffer();
                if (!buffer || needed > fCapacity) {
                    if (buffer)
                        continue; // a fixed string drops the byte
                    fByteLength = fCharCount = 0;
                    return;
                }
            }
            // The rest after b, NUL included, moves up to make the room.
            std::memmove(buffer + o + k, buffer + i + 1, length - i);
            i += extra;
            length += extra;
        }
        std::memcpy(buffer + o, text, k);
        o += k;
    }
    buffer[o] = 0;
    SetLength(o);
    fCharCount = CountChars(buffer, fByteLength);
}

void TKRString::Transliterate() { TransliterateWithTable(0); }

void TKRString::TransliterateIfNeeded()
{
    if (KRInitCodePageInfo())
        TransliterateWithTable(0);
}

void TKRString::CopyTransliterated(TKRString& destination) const
{
    if (&destination == this)
        return;
    destination = *this;
    if (KRInitCodePageInfo())
        destination.TransliterateWithTable(1);
}
