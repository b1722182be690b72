/*
 * Converts text between bytes and 16-bit units for Windows-1252, Mac Roman, UTF-8 and Japanese
 * code page 932. Decoding takes one byte a call and answers KRIncompleteSequence while no unit is
 * ready; encoding takes one unit and returns its bytes in an array owned by the transcoder. The
 * two single-byte pages share a table lookup, while the UTF-8 and Japanese classes keep unfinished
 * input between calls, so one object should decode one text at a time. The KRNew functions at the
 * end create the objects and hand them over in counted pointers.
 */
#include "KRTranscoder.h"

#include "KRErrors.h"
#include "KRGlobals.h"
#include "KRHash.h"
#include "KRPlatform.h"
#include "KRString.h"

// The one id that QueryInterface of the transcoders answers.
const KRInterfaceId g_KRTranscoderInterfaceID =
    KRMakeInterfaceId(0x83EA30CF, 0x7D91, 0x4914, 0xAA, 0xB4, 0x9E, 0x65, 0x6C, 0x01, 0x27, 0x3E);

namespace {

// 0x80-0x9F; the five bytes the code page leaves free stand for the C1 controls of
// the same value.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 0x80-0xFF, with the euro sign at 0xDB.
const uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Reference counting shared by the four transcoders: atomic counts, deleted when
// the last reference goes.
class TCountedTranscoder : public ITranscoder {
public:
    // The slot has to point to a TKRCountedPtr<ITranscoder>, not to a bare pointer, since it is
    // cast to that type. The id is checked first, so a foreign id gives KRErrNoInterface even with
    // a null slot.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != g_KRTranscoderInterfaceID)
            return KRErrNoInterface;
        if (!slot)
            return KRErrBadParameter;
        // The new reference comes first: the cell may hold this transcoder's last one.
        KRAssignCountedRef<ITranscoder>(static_cast<TKRCountedPtr<ITranscoder>*>(slot)->GetCell(),
                                        this);
        return 0;
    }

    uint32_t AddRef() override { return static_cast<uint32_t>(KRInterlockedIncrement(&fRefCount)); }

    uint32_t Release() override
    {
        // The result of the decrement is kept, because fRefCount is gone once the object is
        // deleted.
        const int32_t count = KRInterlockedDecrement(&fRefCount);
        if (count == 0)
            delete this;
        return static_cast<uint32_t>(count);
    }

    // Null means that the encoding has no signature; the UTF-8 class overrides this.
    const char* GetSignature() const override { return nullptr; }

protected:
    TCountedTranscoder() { fBytes.SetCapacity(4); }
    // Protected, so that outside code can't delete a transcoder and has to go through Release.
    virtual ~TCountedTranscoder() = default;

    // Puts the unit's UTF-8 bytes in the byte array.
    const TKRArray<uint8_t>& SetUTF8Bytes(uint16_t unit)
    {
        char bytes[3];
        const uint32_t n = KREncodeUTF8Char(unit, bytes);
        fBytes.SetCount(n);
        for (uint32_t i = 0; i < n; ++i)
            fBytes.SetElem(i, static_cast<uint8_t>(bytes[i]));
        return fBytes;
    }

    const TKRArray<uint8_t>& SetOneByte(uint8_t byte)
    {
        fBytes.SetCount(1);
        fBytes.SetElem(0, byte);
        return fBytes;
    }

    // EncodeChar returns a reference to this array, so its result holds only until the next call
    // on the same object.
    TKRArray<uint8_t> fBytes;

private:
    // A new object starts with the reference of whoever created it.
    volatile int32_t fRefCount = 1;
};

using TReverseMap = TKRHashMap<uint16_t, uint8_t>;

// A single-byte code page: bytes from 0x80 on through a table of units, the
// others their own unit. Units outside the code page are written as UTF-8.
class TTableTranscoder : public TCountedTranscoder {
public:
    uint16_t DecodeByte(uint8_t byte) override
    {
        // For bytes below 0x80 the subtraction wraps round, which is why the next line tests the
        // byte as well. In Windows-1252, 0x80 gives 0x20AC, while 0xE9 lies past the 32 entries
        // and stands for itself.
        const uint32_t i = static_cast<uint32_t>(byte) - 0x80;
        return byte >= 0x80 && i < fTableSize ? fTable[i] : byte;
    }

    const TKRArray<uint8_t>& EncodeChar(uint16_t unit) override
    {
        // These units are their own byte. For Windows-1252 that includes 0xA0 to 0xFF; the Mac
        // table reaches up to 0xFF, so there the second condition never holds and the map decides
        // from 0x80 on.
        if (unit < 0x80 || (unit >= 0x80 + fTableSize && unit <= 0xFF))
            return SetOneByte(static_cast<uint8_t>(unit));
        // The map from unit to table index is built on the first unit that needs it, so a
        // transcoder used just for decoding never pays for it.
        if (!fReverse) {
            TReverseMap* map = new TReverseMap(fBucketCount);
            for (uint32_t i = 0; i < fTableSize; ++i) {
                uint8_t found = 0;
                const uint8_t index = static_cast<uint8_t>(i);
                map->FindOrAdd(fTable[i], index, &found, 1);
            }
            fReverse = map;
        }
        // The map holds the index, not the byte: in Mac Roman 0x20AC is found at 0x5B, and 0x80 +
        // 0x5B gives 0xDB.
        if (const uint8_t* index = fReverse->Find(unit, 1))
            return SetOneByte(static_cast<uint8_t>(0x80 + *index));
        return SetUTF8Bytes(unit);
    }

    int32_t GetEncodingKind() const override { return fKind; }

protected:
    // Keeps the pointer and doesn't copy the table, which therefore has to outlive the object. The
    // tables used here are static.
    TTableTranscoder(const uint16_t* table, uint32_t tableSize, uint32_t bucketCount, int32_t kind)
        : fTable(table), fTableSize(tableSize), fBucketCount(bucketCount), fKind(kind)
    {
    }
    // The map may never have been built; deleting a null pointer does nothing.
    ~TTableTranscoder() override { delete fReverse; }

private:
    TReverseMap* fReverse = nullptr;
    const uint16_t* fTable;
    uint32_t fTableSize;
    uint32_t fBucketCount;
    int32_t fKind;
};

class TAnsiTranscoder final : public TTableTranscoder {
public:
    TAnsiTranscoder() : TTableTranscoder(kWindows1252High, 32, 80, KRTranscoderWindows1252) {}
};

class TMacTranscoder final : public TTableTranscoder {
public:
    TMacTranscoder() : TTableTranscoder(kMacRomanHigh, 128, 256, KRTranscoderMacRoman) {}
};

class TUTF8Transcoder final : public TCountedTranscoder {
public:
    uint16_t DecodeByte(uint8_t byte) override
    {
        // A lead byte starts afresh and drops any unfinished sequence. For E2 82 AC the first two
        // calls return KRIncompleteSequence and the third 0x20AC.
        if (KRIsUTF8LeadByte(byte)) {
            fSequence[0] = byte;
            fLastIndex = 0;
            fLength = static_cast<uint8_t>(KRUTF8SequenceLength(byte));
            return fLength == 1 ? byte : KRIncompleteSequence;
        }
        // A continuation byte counts only inside an open sequence; stray bytes and
        // the bytes that never start a character are dropped.
        if (byte >= 0x80 && byte <= 0xBF && fLastIndex + 1 < fLength) {
            fSequence[++fLastIndex] = byte;
            // Once the sequence is full, fLastIndex + 1 equals fLength, so another continuation
            // byte fails the test above and is dropped.
            if (fLastIndex + 1 == fLength)
                return KRDecodeUTF8Char(reinterpret_cast<const char*>(fSequence));
        }
        return KRIncompleteSequence;
    }

    const TKRArray<uint8_t>& EncodeChar(uint16_t unit) override { return SetUTF8Bytes(unit); }

    int32_t GetEncodingKind() const override { return KRTranscoderUTF8; }
    // The three bytes of the UTF-8 byte order mark.
    const char* GetSignature() const override { return "\xEF\xBB\xBF"; }

private:
    uint8_t fLastIndex = 0;
    uint8_t fLength = 0;
    uint8_t fSequence[4] = {};
};

// Code page 932: the platform converts a character of one or two bytes. Units come
// out one byte behind: a byte is held until the next one shows whether they belong
// together.
class TJpnTranscoder final : public TCountedTranscoder {
public:
    // Room for the held byte and the one that follows it.
    TJpnTranscoder() : fInput(2, true) {}

    uint16_t DecodeByte(uint8_t byte) override
    {
        // With nothing held, a zero can't belong to a longer character and comes out at once.
        if (fPending == 0 && byte == 0)
            return 0;
        // A zero that was held comes out now, and the byte passed in with it is not kept. To end a
        // text, zero is therefore passed until zero comes back: "A", 0, 0 gives
        // KRIncompleteSequence, "A" and 0.
        if (fPending == 1 && fInput[0] == 0) {
            fPending = 0;
            return 0;
        }
        fInput.SetElem(fPending++, byte);
        if (fPending < 2)
            return KRIncompleteSequence;
        fPending = 0;
        uint16_t unit = 0;
        // The return value is the number of bytes used: 0x82 0xA0 is one character and uses both,
        // while of two plain letters just the first is used.
        const uint32_t used = KRPlatformDecodeJapanese(fInput.GetStorage(), 2, &unit);
        if (used == 2)
            return unit;
        // The second byte starts the next character. A first byte that makes no
        // character (a lead byte without its trail) is dropped.
        fInput.SetElem(0, fInput[1]);
        fPending = 1;
        return used == 1 ? unit : KRIncompleteSequence;
    }

    const TKRArray<uint8_t>& EncodeChar(uint16_t unit) override
    {
        uint8_t bytes[2] = {0, 0};
        const uint32_t n = KRPlatformEncodeJapanese(unit, bytes);
        // A unit with no place in the code page is written as UTF-8, as in the table transcoders.
        if (n == 0)
            return SetUTF8Bytes(unit);
        fBytes.SetCount(n);
        for (uint32_t i = 0; i < n; ++i)
            fBytes.SetElem(i, bytes[i]);
        return fBytes;
    }

    int32_t GetEncodingKind() const override { return KRTranscoderJapanese; }

private:
    // Between calls this is 0 or 1; a second byte is resolved within the call that brings it.
    uint8_t fPending = 0;
    TKRArray<uint8_t> fInput;
};

template <class T> void AdoptNewTranscoder(TKRCountedPtr<ITranscoder>* transcoder)
{
    // With no place to put it, no transcoder is created.
    if (!transcoder)
        return;
    TKRCountedPtrOut<ITranscoder> out(transcoder);
    out.AdoptNew(new T);
}

} // namespace

void KRNewAnsiTranscoder(TKRCountedPtr<ITranscoder>* transcoder)
{
    AdoptNewTranscoder<TAnsiTranscoder>(transcoder);
}

void KRNewMacTranscoder(TKRCountedPtr<ITranscoder>* transcoder)
{
    AdoptNewTranscoder<TMacTranscoder>(transcoder);
}

void KRNewUTF8Transcoder(TKRCountedPtr<ITranscoder>* transcoder)
{
    AdoptNewTranscoder<TUTF8Transcoder>(transcoder);
}

void KRNewJpnTranscoder(TKRCountedPtr<ITranscoder>* transcoder)
{
    AdoptNewTranscoder<TJpnTranscoder>(transcoder);
}

void KRNewTranscoder(TKRCountedPtr<ITranscoder>* transcoder, int32_t kind)
{
    switch (kind) {
    case KRTranscoderWindows1252:
    // Both kinds give the same class, whose GetEncodingKind reports KRTranscoderWindows1252 in
    // either case.
    case KRTranscoderWindows1252Too:
        KRNewAnsiTranscoder(transcoder);
        break;
    case KRTranscoderMacRoman:
        KRNewMacTranscoder(transcoder);
        break;
    case KRTranscoderUTF8:
        KRNewUTF8Transcoder(transcoder);
        break;
    case KRTranscoderJapanese:
        KRNewJpnTranscoder(transcoder);
        break;
    // An unknown kind leaves the caller's pointer as it was and reports nothing, so the caller has
    // to look at the pointer itself.
    default:
        break;
    }
}
