// Reading a profile. The file is never trusted: every count, offset and size is held
// against the bytes the file (and, inside a tag, the tag) really has before anything is
// allocated or read.
#include <cstring>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ICCProfile.h"
#include "sharedimplementation/ImageSupport.h"

namespace {

// Packs four characters with the first in the top byte, so "curv" becomes 0x63757276 and compares
// directly with a U32 read from the file. The array of 5 is four characters and their terminator,
// and constexpr lets the results serve as case labels.
constexpr uint32_t Sig(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

constexpr int32_t kScriptTextBytes = 67;

// Reads inside a window of the file: [position, limit). A read the window does not hold
// fails with KRErrBadProfile before the stream is touched.
class TProfileReader {
public:
    TProfileReader(TKRiostream& stream, uint32_t fileSize)
        : fStream(stream), fFileSize(fileSize), fPosition(0), fLimit(fileSize)
    {
    }

    // A window of size bytes at offset, which the file must hold.
    void Enter(uint32_t offset, uint32_t size)
    {
        // Subtracting after the offset check avoids a sum that could wrap: in a file of 1000
        // bytes, offset 900 with size 200 fails because only 100 bytes are left. It also keeps the
        // limit set below within the file.
        if (offset > fFileSize || size > fFileSize - offset)
            KR_THROW(KRErrBadProfile);
        fStream.Seek(static_cast<int32_t>(offset), 0);
        fPosition = offset;
        fLimit = offset + size;
    }
    uint32_t Remaining() const { return fLimit - fPosition; }
    // Whether count items of itemSize bytes fit what is left.
    void Need(uint64_t count, uint32_t itemSize = 1) const
    {
        // count is 64 bits wide, so the product does not wrap; in 32 bits, 0x80000001 items of 2
        // bytes would come out as 2 and pass.
        if (count * itemSize > Remaining())
            KR_THROW(KRErrBadProfile);
    }
    void Bytes(void* buffer, uint32_t count)
    {
        Need(count);
        if (count == 0)
            return;
        fStream.Read(buffer, static_cast<int32_t>(count));
        // The window check cannot foresee a short read, so the stream's own count is compared too,
        // and the position advances only on success.
        if (fStream.GetLastCount() != static_cast<int32_t>(count))
            KR_THROW(KRErrBadProfile);
        fPosition += count;
    }
    uint8_t U8()
    {
        uint8_t b;
        Bytes(&b, 1);
        return b;
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] << 8 | b[1]);
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Bytes(b, 4);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    // An s15Fixed16 number kept as 1.15.
    uint16_t Fixed() { return static_cast<uint16_t>(U32() >> 1); }
    // Takes 12 bytes. The shift in Fixed turns 1.0, stored as 0x00010000, into 0x8000. The three
    // locals fix the reading order, which would be unspecified among the arguments of one call.
    TKRColorXYZ XYZ()
    {
        const uint16_t x = Fixed();
        const uint16_t y = Fixed();
        const uint16_t z = Fixed();
        return TKRColorXYZ::FromValues(x, y, z);
    }
    // count bytes as a new text in place of the one held.
    void Text(TKRString*& text, uint32_t count)
    {
        Need(count);
        TKRString* made = nullptr;
        if (count == 0) {
            made = new TKRDynamicString();
        } else {
            uint8_t* block = static_cast<uint8_t*>(KRAllocate(count));
            try {
                Bytes(block, count);
                made = new TKRDynamicString(reinterpret_cast<const char*>(block), count);
            } catch (...) {
                KRFree(block);
                throw;
            }
            KRFree(block);
        }
        // The old text goes only once the new one exists, so a failed read leaves the slot as it
        // was, and a repeated tag replaces the text without a leak.
        delete text;
        text = made;
    }
    // count 16-bit values into a new block.
    uint16_t* Values(uint32_t count)
    {
        Need(count, 2);
        if (count == 0)
            return nullptr;
        // The caller owns the block and must release it with KRFree; if a read throws midway it is
        // freed here, because nobody else has seen it yet.
        uint16_t* values = static_cast<uint16_t*>(KRAllocate(count * sizeof(uint16_t)));
        try {
            for (uint32_t i = 0; i < count; ++i)
                values[i] = U16();
        } catch (...) {
            KRFree(values);
            throw;
        }
        return values;
    }

private:
    TKRiostream& fStream;
    uint32_t fFileSize;
    uint32_t fPosition;
    uint32_t fLimit;
};

// Callers finish building made before the call, so a tag that fails halfway leaves the slot's
// earlier value in place. A null made just empties the slot.
template <class T> void Replace(T*& slot, T* made)
{
    delete slot;
    slot = made;
}

TKRColorXYZ* ReadXYZ(TProfileReader& r) { return new TKRColorXYZ(r.XYZ()); }

TKRICCCurve* ReadCurve(TProfileReader& r)
{
    const uint32_t count = r.U32();
    r.Need(count, 2);
    TKRICCCurve* curve = new TKRICCCurve;
    try {
        curve->entries = r.Values(count);
        curve->count = count;
    } catch (...) {
        delete curve;
        throw;
    }
    return curve;
}

// The fields after the type signature. A strict read wants the whole script-code part;
// otherwise a tag cut short inside it (some writers store only the text they have)
// keeps what is there.
TICCTextTag* ReadTextDescription(TProfileReader& r, bool strict)
{
    TICCTextTag* tag = new TICCTextTag;
    try {
        const uint32_t asciiCount = r.U32();
        r.Text(tag->ascii, asciiCount);
        tag->unicodeLanguage = r.U32();
        const uint32_t unicodeCount = r.U32();
        r.Need(unicodeCount, 2);
        // The check above bounds unicodeCount by half the remaining bytes, so doubling it cannot
        // wrap.
        r.Text(tag->unicode, unicodeCount * 2);
        // A strict read throws when fewer than 3 + 67 = 70 bytes are left, so a description in a
        // sequence is either complete or refused.
        if (strict)
            r.Need(3 + kScriptTextBytes);
        // With 23 bytes left, 3 go to the code and the count and 20 to scriptText, whose other 47
        // bytes keep their initial zeros. With fewer than 3 left, all the script fields stay zero.
        if (r.Remaining() >= 3) {
            tag->scriptCode = r.U16();
            tag->scriptCount = r.U8();
            const uint32_t text =
                r.Remaining() < uint32_t(kScriptTextBytes) ? r.Remaining() : kScriptTextBytes;
            r.Bytes(tag->scriptText, text);
        }
    } catch (...) {
        delete tag;
        throw;
    }
    return tag;
}

// Consumes 8 bytes: the type signature and a reserved word that is read only to move past it.
// Afterwards the reader stands at the type's own first field.
void ReadTypeHeader(TProfileReader& r, uint32_t type)
{
    const uint32_t stored = r.U32();
    r.U32(); // reserved
    if (stored != type)
        KR_THROW(KRErrBadProfile);
}

void ReadSequence(TKRICCProfile& p, TProfileReader& r)
{
    // The bound of 200 is 20 + 2 x 90, where 90 is the 8-byte type header, three 4-byte fields and
    // the 70-byte script part. It also keeps count small enough for the int32_t cast below.
    const uint32_t count = r.U32();
    // Each entry takes at least its 20 fixed bytes and two descriptions of 90.
    r.Need(count, 200);
    // The descriptions of a sequence read before are the profile's to delete.
    for (int32_t i = 0; i < p.sequence.count; ++i) {
        if (p.sequence.manufacturerDescriptions)
            Replace(p.sequence.manufacturerDescriptions[i], static_cast<TICCTextTag*>(nullptr));
        if (p.sequence.modelDescriptions)
            Replace(p.sequence.modelDescriptions[i], static_cast<TICCTextTag*>(nullptr));
    }
    KRFreeProfileSequence(p.sequence);
    p.hasSequence = false;
    const KRErr made = KRAllocateProfileSequence(p.sequence, static_cast<int32_t>(count));
    if (made != KRNoErr) {
        KRFreeProfileSequence(p.sequence);
        KR_THROW(made);
    }
    p.hasSequence = true;
    for (uint32_t i = 0; i < count; ++i) {
        p.sequence.manufacturers[i] = r.U32();
        p.sequence.models[i] = r.U32();
        p.sequence.attributes[2 * i] = r.U32();
        p.sequence.attributes[2 * i + 1] = r.U32();
        p.sequence.technologies[i] = r.U32();
        ReadTypeHeader(r, Sig("desc"));
        p.sequence.manufacturerDescriptions[i] = ReadTextDescription(r, true);
        ReadTypeHeader(r, Sig("desc"));
        p.sequence.modelDescriptions[i] = ReadTextDescription(r, true);
    }
}

void ReadScreening(TKRICCProfile& p, TProfileReader& r)
{
    const uint32_t flags = r.U32();
    const uint32_t count = r.U32();
    // Each item takes three 4-byte values, so 5 of them need 60 bytes after the count. The check
    // comes before the old screening is freed.
    r.Need(count, 12);
    KRFreeScreening(p.screening);
    p.hasScreening = false;
    const KRErr made = KRAllocateScreening(p.screening, static_cast<int32_t>(count));
    if (made != KRNoErr) {
        KRFreeScreening(p.screening);
        KR_THROW(made);
    }
    p.hasScreening = true;
    p.screening.flags = flags;
    for (uint32_t i = 0; i < count; ++i) {
        p.screening.frequencies[i] = r.U32();
        p.screening.angles[i] = r.U32();
        p.screening.spotShapes[i] = r.U32();
    }
}

void ReadUcrBg(TKRICCProfile& p, TProfileReader& r)
{
    // Filled apart from the profile, so a short tag destroys only this record and leaves p.ucrBg
    // alone.
    TKRICCUcrBg* record = new TKRICCUcrBg;
    try {
        record->ucrCount = r.U32();
        record->ucr = r.Values(record->ucrCount);
        record->bgCount = r.U32();
        record->bg = r.Values(record->bgCount);
        if (r.Remaining() > 0)
            r.Text(record->description, r.Remaining());
    } catch (...) {
        delete record;
        throw;
    }
    Replace(p.ucrBg, record);
}

void ReadCRDInfo(TKRICCProfile& p, TProfileReader& r)
{
    // The old record goes first, unlike the slots that are replaced after a complete read: an
    // error in a later name leaves the names read before it, with the flag set.
    KRReleaseCRDInfo(p.crdInfo);
    p.hasCRDInfo = true;
    r.Text(p.crdInfo.productName, r.U32());
    for (TKRString*& name : p.crdInfo.intentNames)
        r.Text(name, r.U32());
}

// The named colours go to a 'cset' component whose class names the profile's colour
// space; without one they cannot be kept.
void ReadNamedColors(TKRICCProfile& p, TProfileReader& r, uint32_t signature, uint32_t offset,
                     uint32_t size)
{
    TComponentServer* server = KRGetComponentServer();
    TComponentFamily* family = server ? server->FindFamily(KRColorSetFamily) : nullptr;
    TComponentClass* record = nullptr;
    // Takes the first class whose second code equals the header's colour space, so the header must
    // have been read before this tag. A missing server or family leaves record null and ends in
    // the same error as no match.
    for (int32_t i = 0; family && !record && i < family->CountClasses(); ++i) {
        TComponentClass* candidate = family->GetClassAt(i);
        if (candidate && candidate->GetSecondCode() == p.header.colorSpace)
            record = candidate;
    }
    if (!record)
        KR_THROW(KRErrNotImplemented);
    TKRCountedPtr<TComponent> component;
    server->CreateInstance(component, KRColorSetFamily, record->GetClassID());
    TKRCountedPtr<IKRNamedColorSet> colors;
    if (!component || component->QueryInterface(IID_IKRNamedColorSet, &colors) != KRNoErr ||
        !colors)
        KR_THROW(KRErrNotImplemented);
    // The whole tag, type signature first, as the component reads it.
    r.Enter(offset, size);
    // ReadTag has already taken the 8-byte type header, hence the return to the tag's start above;
    // it also means that size is at least 8 here.
    uint8_t* bytes = static_cast<uint8_t*>(KRAllocate(size));
    KRErr status;
    try {
        r.Bytes(bytes, size);
        status = colors->ReadNamedColors(bytes, size);
    } catch (...) {
        KRFree(bytes);
        throw;
    }
    KRFree(bytes);
    if (status != KRNoErr)
        KR_THROW(status);
    // The profile takes the component only after it has accepted the data, so a refusal leaves
    // earlier named colours in place. The signature is kept because both 'ncol' and 'ncl2' come
    // here.
    p.namedColors = colors;
    p.namedColorsTag = signature;
}

// One tag whose entry the file holds; false for a signature the profile keeps nothing of.
bool ReadTag(TKRICCProfile& p, TProfileReader& r, const TKRICCTagEntry& entry)
{
    struct Kind {
        uint32_t signature;
        uint32_t type;
    };
    static const Kind kinds[] = {
        {Sig("rTRC"), Sig("curv")}, {Sig("gTRC"), Sig("curv")}, {Sig("bTRC"), Sig("curv")},
        {Sig("kTRC"), Sig("curv")}, {Sig("rXYZ"), Sig("XYZ ")}, {Sig("gXYZ"), Sig("XYZ ")},
        {Sig("bXYZ"), Sig("XYZ ")}, {Sig("wtpt"), Sig("XYZ ")}, {Sig("bkpt"), Sig("XYZ ")},
        {Sig("lumi"), Sig("XYZ ")}, {Sig("calt"), Sig("dtim")}, {Sig("cprt"), Sig("text")},
        {Sig("targ"), Sig("text")}, {Sig("desc"), Sig("desc")}, {Sig("dmnd"), Sig("desc")},
        {Sig("dmdd"), Sig("desc")}, {Sig("scrd"), Sig("desc")}, {Sig("vued"), Sig("desc")},
        {Sig("meas"), Sig("meas")}, {Sig("scrn"), Sig("scrn")}, {Sig("tech"), Sig("sig ")},
        {Sig("bfd "), Sig("bfd ")}, {Sig("view"), Sig("view")}, {Sig("pseq"), Sig("pseq")},
        {Sig("ncol"), Sig("ncol")}, {Sig("ncl2"), Sig("ncl2")}, {Sig("crdi"), Sig("crdi")},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (k.signature == entry.signature)
            kind = &k;
    if (!kind)
        return false;
    // From here the tag's own size is the limit, so a count inside it cannot reach into the bytes
    // of the next tag.
    r.Enter(entry.offset, entry.size);
    ReadTypeHeader(r, kind->type);
    switch (entry.signature) {
    case Sig("rTRC"):
        Replace(p.redCurve, ReadCurve(r));
        break;
    case Sig("gTRC"):
        Replace(p.greenCurve, ReadCurve(r));
        break;
    case Sig("bTRC"):
        Replace(p.blueCurve, ReadCurve(r));
        break;
    case Sig("kTRC"):
        Replace(p.grayCurve, ReadCurve(r));
        break;
    case Sig("rXYZ"):
        Replace(p.redColorant, ReadXYZ(r));
        break;
    case Sig("gXYZ"):
        Replace(p.greenColorant, ReadXYZ(r));
        break;
    case Sig("bXYZ"):
        Replace(p.blueColorant, ReadXYZ(r));
        break;
    case Sig("wtpt"):
        Replace(p.whitePoint, ReadXYZ(r));
        break;
    case Sig("bkpt"):
        Replace(p.blackPoint, ReadXYZ(r));
        break;
    case Sig("lumi"):
        Replace(p.luminance, ReadXYZ(r));
        break;
    // Read into a local first, so a short tag throws before anything is on the heap and the old
    // date stays.
    case Sig("calt"): {
        TKRICCDateTime date;
        for (uint16_t& field : date.fields)
            field = r.U16();
        Replace(p.calibrationDate, new TKRICCDateTime(date));
        break;
    }
    case Sig("cprt"):
        // The text has no length field of its own: a tag of 40 bytes gives 40 - 8 = 32 bytes of
        // text, including a closing zero if the file has one.
        r.Text(p.copyright, r.Remaining());
        break;
    case Sig("targ"):
        r.Text(p.target, r.Remaining());
        break;
    case Sig("desc"):
        Replace(p.description, ReadTextDescription(r, false));
        break;
    case Sig("dmnd"):
        Replace(p.manufacturerDescription, ReadTextDescription(r, false));
        break;
    case Sig("dmdd"):
        Replace(p.modelDescription, ReadTextDescription(r, false));
        break;
    case Sig("scrd"):
        Replace(p.screeningDescription, ReadTextDescription(r, false));
        break;
    case Sig("vued"):
        Replace(p.viewingDescription, ReadTextDescription(r, false));
        break;
    case Sig("meas"): {
        TKRICCMeasurement m;
        m.observer = r.U32();
        m.backing = r.XYZ();
        m.geometry = r.U32();
        m.flare = r.U32();
        m.illuminant = r.U32();
        Replace(p.measurement, new TKRICCMeasurement(m));
        break;
    }
    case Sig("scrn"):
        ReadScreening(p, r);
        break;
    case Sig("tech"):
        Replace(p.technology, new uint32_t(r.U32()));
        break;
    case Sig("bfd "):
        ReadUcrBg(p, r);
        break;
    case Sig("view"): {
        TKRICCViewingConditions v;
        v.illuminant = r.XYZ();
        v.surround = r.XYZ();
        v.illuminantType = r.U32();
        Replace(p.viewing, new TKRICCViewingConditions(v));
        break;
    }
    case Sig("pseq"):
        ReadSequence(p, r);
        break;
    case Sig("ncol"):
    case Sig("ncl2"):
        ReadNamedColors(p, r, entry.signature, entry.offset, entry.size);
        break;
    case Sig("crdi"):
        ReadCRDInfo(p, r);
        break;
    }
    return true;
}

// The order of these reads is the file's layout: 24 bytes through the connection space, 12 of
// date, 48 through the creator and 44 reserved make 128, which leaves the reader on the tag count.
void ReadHeader(TKRICCHeader& h, TProfileReader& r)
{
    h.size = r.U32();
    h.cmmType = r.U32();
    h.version = r.U32();
    h.deviceClass = r.U32();
    h.colorSpace = r.U32();
    h.connectionSpace = r.U32();
    for (uint16_t& field : h.date)
        field = r.U16();
    h.signature = r.U32();
    h.platform = r.U32();
    h.flags = r.U32();
    h.manufacturer = r.U32();
    h.model = r.U32();
    h.attributes[0] = r.U32();
    h.attributes[1] = r.U32();
    h.intent = r.U32();
    h.illuminant = r.XYZ();
    h.creator = r.U32();
    r.Bytes(h.reserved, KRICCReservedBytes);
}

} // namespace

KRErr TKRICCProfile::Read(const char* path)
{
    if (!path || !*path)
        return KRNoErr;
    TKRfstreamFromPath stream(path, KRTranscoderWindows1252, 1, KRFileStreamWindowSize, nullptr);
    if (stream.Failed())
        return KRErrBadFormat;
    // The stream closes the file however the read ends.
    try {
        const uint32_t fileSize = stream.GetLength();
        if (fileSize < KRICCHeaderSize + 4)
            return KRErrBadProfile;
        // The window follows the file's real length, not the size the header claims.
        TProfileReader r(stream, fileSize);
        ReadHeader(header, r);
        const uint32_t count = r.U32();
        // Three tags need 36 bytes here. The check also keeps count within int32_t for the cast
        // that follows.
        r.Need(count, KRICCTagEntrySize);
        const KRErr allocated = AllocateTagDirectory(static_cast<int32_t>(count));
        if (allocated != KRNoErr)
            return allocated;
        // The whole directory is read before any tag, because the first Enter moves the window
        // away from it.
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t signature = r.U32();
            const uint32_t offset = r.U32();
            uint32_t size = r.U32();
            SetTagEntry(static_cast<int32_t>(i), signature, offset, size);
        }
        for (int32_t i = 0; i < fTagCount; ++i) {
            const TKRICCTagEntry entry = fTags[i];
            // The result is ignored, since an unknown signature is not an error. If two entries
            // share a known signature, the later one replaces what the earlier one stored.
            ReadTag(*this, r, entry);
        }
    } catch (const TKRException& e) {
        // Errors thrown by the readers end here as a return code; the header, the directory and
        // the tags stored so far stay in the profile. Exceptions of other types are not caught.
        return e.GetCode();
    }
    return KRNoErr;
}
