// Laying a profile out, writing it, building a monitor profile and saving one where the
// person chooses.
#include <cstring>

#include "KRByteSwapStream.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRReplacingFile.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "core/KFApplication.h"
#include "sharedimplementation/ICCProfile.h"
#include "sharedimplementation/ImageSupport.h"

namespace {

// Turns a profile held in memory into ICC file bytes. ComputeLayout finds the tags that are
// present, sizes them with SizeOf and fills the tag directory and header.size. Write runs that
// layout first, encodes header, directory and tags into a memory stream through TProfileWriter and
// WriteTag, and hands the result to the caller's stream in one piece. SizeOf and WriteTag have to
// agree on every tag, because Write compares the bytes produced with header.size.
// BuildDisplayProfile fills the records of an RGB display profile, and SaveProfileAs writes a
// profile to a chosen file by way of a temporary one.
constexpr uint32_t Sig(const char (&t)[5])
{
    // The first letter lands in the highest byte, so Sig("XYZ ") is 0x58595A20. The cast to
    // uint8_t keeps a char above 0x7F from sign-extending into the other letters. Short names need
    // their trailing blank, as the parameter takes exactly four characters and the zero.
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

// The writer's order of the tags.
constexpr uint32_t kLayoutOrder[] = {
    Sig("bTRC"), Sig("gTRC"), Sig("rTRC"), Sig("kTRC"), Sig("calt"), Sig("meas"), Sig("ncl2"),
    Sig("pseq"), Sig("scrn"), Sig("tech"), Sig("dmnd"), Sig("dmdd"), Sig("desc"), Sig("scrd"),
    Sig("vued"), Sig("targ"), Sig("cprt"), Sig("bfd "), Sig("view"), Sig("bXYZ"), Sig("gXYZ"),
    Sig("rXYZ"), Sig("lumi"), Sig("bkpt"), Sig("wtpt"),
};

// Counts bytes, not characters; a missing text counts as 0, which matches Text writing nothing for
// it.
uint32_t Length(const TKRString* text) { return text ? text->GetByteLength() : 0; }

uint32_t DescriptionSize(const TICCTextTag* tag)
{
    // A missing description is still written as an empty one: 8 bytes of type and reserved word, 4
    // for the ASCII count, 4 and 4 for the Unicode language and count, 2 and 1 for the script code
    // and count, and the 67-byte script field, 90 in all.
    return tag ? static_cast<uint32_t>(tag->GetStoredSize()) : 90;
}

// Type and reserved word take 8 bytes and the entry count 4, then 2 per entry: 256 entries give
// 524 bytes.
uint32_t CurveSize(const TKRICCCurve* c) { return 12 + 2 * c->count; }

// Whether the slot of the signature holds a record.
bool IsPresent(const TKRICCProfile& p, uint32_t signature)
{
    switch (signature) {
    case Sig("bTRC"):
        return p.blueCurve;
    case Sig("gTRC"):
        return p.greenCurve;
    case Sig("rTRC"):
        return p.redCurve;
    case Sig("kTRC"):
        return p.grayCurve;
    case Sig("calt"):
        return p.calibrationDate;
    case Sig("meas"):
        return p.measurement;
    case Sig("ncl2"):
        return p.namedColors.Get() != nullptr;
    case Sig("pseq"):
        // The sequence and the screening are held by value, so a flag and not a pointer tells
        // whether they are there. A sequence flagged present with no entries still becomes a
        // 12-byte tag.
        return p.hasSequence;
    case Sig("scrn"):
        return p.hasScreening;
    case Sig("tech"):
        return p.technology;
    case Sig("dmnd"):
        return p.manufacturerDescription;
    case Sig("dmdd"):
        return p.modelDescription;
    case Sig("desc"):
        return p.description;
    case Sig("scrd"):
        return p.screeningDescription;
    case Sig("vued"):
        return p.viewingDescription;
    case Sig("targ"):
        return p.target;
    case Sig("cprt"):
        return p.copyright;
    case Sig("bfd "):
        return p.ucrBg;
    case Sig("view"):
        return p.viewing;
    case Sig("bXYZ"):
        return p.blueColorant;
    case Sig("gXYZ"):
        return p.greenColorant;
    case Sig("rXYZ"):
        return p.redColorant;
    case Sig("lumi"):
        return p.luminance;
    case Sig("bkpt"):
        return p.blackPoint;
    case Sig("wtpt"):
        return p.whitePoint;
    }
    // A signature without a case counts as absent, so a new entry in kLayoutOrder stays out of the
    // file until it gets a case here, in SizeOf and in WriteTag.
    return false;
}

// The bytes the tag takes before padding; KRErrNotImplemented when it cannot be encoded.
KRErr SizeOf(const TKRICCProfile& p, uint32_t signature, uint32_t& size)
{
    // Must be called only for a slot that IsPresent accepts, since the records are dereferenced
    // without a null test.
    switch (signature) {
    case Sig("bTRC"):
        size = CurveSize(p.blueCurve);
        break;
    case Sig("gTRC"):
        size = CurveSize(p.greenCurve);
        break;
    case Sig("rTRC"):
        size = CurveSize(p.redCurve);
        break;
    case Sig("kTRC"):
        size = CurveSize(p.grayCurve);
        break;
    case Sig("calt"):
        size = 20;
        break;
    case Sig("meas"):
    case Sig("view"):
        size = 36;
        break;
    case Sig("ncl2"):
        // The named colours report their own encoded size. Anything under 8 bytes could not even
        // hold the type and the reserved word, so it is refused.
        if (p.namedColors->GetEncodedSize(size) != KRNoErr || size < 8)
            return KRErrNotImplemented;
        break;
    case Sig("pseq"): {
        // Summed in 64 bits so that a long sequence cannot wrap before the limit is tested. An
        // entry with neither description takes 20 + 90 + 90 = 200 bytes, so two such entries make
        // a tag of 412.
        uint64_t total = 12;
        for (int32_t i = 0; i < p.sequence.count; ++i)
            total += 20 + DescriptionSize(p.sequence.manufacturerDescriptions[i]) +
                     DescriptionSize(p.sequence.modelDescriptions[i]);
        if (total > 0x7FFFFFFF)
            return KRErrNotImplemented;
        size = static_cast<uint32_t>(total);
        break;
    }
    case Sig("scrn"):
        // Type, reserved word, flags and channel count make 16 bytes, and each channel adds three
        // words: four channels give 64.
        size = 16 + 12 * static_cast<uint32_t>(p.screening.count);
        break;
    case Sig("tech"):
        size = 12;
        break;
    case Sig("dmnd"):
        size = DescriptionSize(p.manufacturerDescription);
        break;
    case Sig("dmdd"):
        size = DescriptionSize(p.modelDescription);
        break;
    case Sig("desc"):
        size = DescriptionSize(p.description);
        break;
    case Sig("scrd"):
        size = DescriptionSize(p.screeningDescription);
        break;
    case Sig("vued"):
        size = DescriptionSize(p.viewingDescription);
        break;
    case Sig("targ"):
        // The text goes out exactly as held. A terminating zero is in the tag only if the stored
        // text includes one.
        size = 8 + Length(p.target);
        break;
    case Sig("cprt"):
        size = 8 + Length(p.copyright);
        break;
    case Sig("bfd "):
        // The description bytes that followed the curves go back with them.
        size = 16 + 2 * (p.ucrBg->ucrCount + p.ucrBg->bgCount) + Length(p.ucrBg->description);
        break;
    default: // the colorants, the white and black points, the luminance
        // The 8 bytes of type and reserved word plus three 4-byte numbers. A signature with no
        // case of its own also gets this size, so a new tag of another shape needs its own case.
        size = 20;
        break;
    }
    return KRNoErr;
}

// Big-endian numbers into the profile's bytes.
class TProfileWriter {
public:
    explicit TProfileWriter(TKRByteSwapStream& out) : fOut(out) {}
    void U8(uint8_t v) { fOut.WriteUChar(v); }
    void U16(uint16_t v) { fOut.WriteUShort(v); }
    void U32(uint32_t v) { fOut.WriteULong(v); }
    // Starts a tag's data with its type and a zero reserved word, the 8 bytes counted at the front
    // of the sizes in SizeOf.
    void Type(uint32_t type)
    {
        U32(type);
        U32(0);
    }
    void XYZ(const TKRColorXYZ& v)
    {
        U32(KRFixed16FromXYZComponent(v.X));
        U32(KRFixed16FromXYZComponent(v.Y));
        U32(KRFixed16FromXYZComponent(v.Z));
    }
    // With a count of 0 the data pointer is not used, so it may be null, as it is for a
    // description without Unicode text.
    void Bytes(const void* data, uint32_t count)
    {
        if (count)
            fOut.Write(data, static_cast<int32_t>(count));
    }
    void Text(const TKRString* text)
    {
        if (text)
            Bytes(text->GetCString(), text->GetByteLength());
    }
    void Zeros(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            U8(0);
    }
    void Curve(const TKRICCCurve* c)
    {
        Type(Sig("curv"));
        U32(c->count);
        for (uint32_t i = 0; i < c->count; ++i)
            U16(c->entries[i]);
    }
    // The count precedes its values, which is how the two curves of 'bfd ' can follow each other
    // without a separator.
    void Values(const uint16_t* values, uint32_t count)
    {
        U32(count);
        for (uint32_t i = 0; i < count; ++i)
            U16(values[i]);
    }
    void Description(const TICCTextTag* tag)
    {
        Type(Sig("desc"));
        const TICCTextTag empty;
        // A null tag is written from a default-made one, so that a sequence entry keeps both its
        // description fields; DescriptionSize allows for this with its 90 bytes.
        const TICCTextTag& t = tag ? *tag : empty;
        U32(Length(t.ascii));
        Text(t.ascii);
        U32(t.unicodeLanguage);
        // The count is in two-byte characters and the data in bytes. Halving the length and
        // clearing its lowest bit keep the two in step: 7 stored bytes give a count of 3 and 6
        // bytes written.
        U32(Length(t.unicode) / 2);
        Bytes(t.unicode ? t.unicode->GetCString() : nullptr, Length(t.unicode) & ~1u);
        U16(t.scriptCode);
        U8(t.scriptCount);
        // The whole fixed field is written whatever scriptCount says, so the size of a description
        // depends only on its ASCII and Unicode texts.
        Bytes(t.scriptText, sizeof t.scriptText);
    }
    int32_t Offset() const { return fOut.GetOffset(); }

private:
    // Held by reference, so the stream has to outlive the writer.
    TKRByteSwapStream& fOut;
};

// The signature selects the record, but the type written at the front of the data may differ from
// it: 'calt' is stored as 'dtim', 'tech' as 'sig ', 'targ' and 'cprt' as 'text', and the colorants
// as 'XYZ '. Only 'ncl2' uses the size argument.
void WriteTag(const TKRICCProfile& p, uint32_t signature, TProfileWriter& w, uint32_t size)
{
    switch (signature) {
    case Sig("bTRC"):
        w.Curve(p.blueCurve);
        break;
    case Sig("gTRC"):
        w.Curve(p.greenCurve);
        break;
    case Sig("rTRC"):
        w.Curve(p.redCurve);
        break;
    case Sig("kTRC"):
        w.Curve(p.grayCurve);
        break;
    case Sig("calt"):
        w.Type(Sig("dtim"));
        for (uint16_t field : p.calibrationDate->fields)
            w.U16(field);
        break;
    case Sig("meas"):
        w.Type(Sig("meas"));
        w.U32(p.measurement->observer);
        w.XYZ(p.measurement->backing);
        w.U32(p.measurement->geometry);
        w.U32(p.measurement->flare);
        w.U32(p.measurement->illuminant);
        break;
    case Sig("ncl2"): {
        // The named colours encode their whole tag, type included, so no Type call comes first.
        // The block has exactly the size that the layout recorded.
        uint8_t* bytes = static_cast<uint8_t*>(KRAllocate(size));
        const KRErr status = p.namedColors->EncodeNamedColors(bytes, size);
        if (status == KRNoErr)
            w.Bytes(bytes, size);
        // Freed before the status is looked at, so the failing path below does not leave the block
        // behind.
        KRFree(bytes);
        if (status != KRNoErr)
            KR_THROW(KRErrNotImplemented);
        break;
    }
    case Sig("pseq"):
        w.Type(Sig("pseq"));
        w.U32(static_cast<uint32_t>(p.sequence.count));
        for (int32_t i = 0; i < p.sequence.count; ++i) {
            w.U32(p.sequence.manufacturers[i]);
            w.U32(p.sequence.models[i]);
            // The attributes are two words per entry in one array, so entry 3 uses words 6 and 7.
            w.U32(p.sequence.attributes[2 * i]);
            w.U32(p.sequence.attributes[2 * i + 1]);
            w.U32(p.sequence.technologies[i]);
            w.Description(p.sequence.manufacturerDescriptions[i]);
            w.Description(p.sequence.modelDescriptions[i]);
        }
        break;
    case Sig("scrn"):
        w.Type(Sig("scrn"));
        w.U32(p.screening.flags);
        w.U32(static_cast<uint32_t>(p.screening.count));
        // The values sit in three parallel arrays in memory but are interleaved channel by channel
        // in the tag.
        for (int32_t i = 0; i < p.screening.count; ++i) {
            w.U32(p.screening.frequencies[i]);
            w.U32(p.screening.angles[i]);
            w.U32(p.screening.spotShapes[i]);
        }
        break;
    case Sig("tech"):
        w.Type(Sig("sig "));
        w.U32(*p.technology);
        break;
    case Sig("dmnd"):
        w.Description(p.manufacturerDescription);
        break;
    case Sig("dmdd"):
        w.Description(p.modelDescription);
        break;
    case Sig("desc"):
        w.Description(p.description);
        break;
    case Sig("scrd"):
        w.Description(p.screeningDescription);
        break;
    case Sig("vued"):
        w.Description(p.viewingDescription);
        break;
    case Sig("targ"):
        w.Type(Sig("text"));
        w.Text(p.target);
        break;
    case Sig("cprt"):
        w.Type(Sig("text"));
        w.Text(p.copyright);
        break;
    case Sig("bfd "):
        w.Type(Sig("bfd "));
        w.Values(p.ucrBg->ucr, p.ucrBg->ucrCount);
        w.Values(p.ucrBg->bg, p.ucrBg->bgCount);
        w.Text(p.ucrBg->description);
        break;
    case Sig("view"):
        w.Type(Sig("view"));
        w.XYZ(p.viewing->illuminant);
        w.XYZ(p.viewing->surround);
        w.U32(p.viewing->illuminantType);
        break;
    case Sig("bXYZ"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.blueColorant);
        break;
    case Sig("gXYZ"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.greenColorant);
        break;
    case Sig("rXYZ"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.redColorant);
        break;
    case Sig("lumi"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.luminance);
        break;
    case Sig("bkpt"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.blackPoint);
        break;
    case Sig("wtpt"):
        w.Type(Sig("XYZ "));
        w.XYZ(*p.whitePoint);
        break;
    }
}

// Makes a deep copy with its own entries, so the profile does not depend on the caller's curve
// afterwards. An empty curve gets no block.
TKRICCCurve* CopyCurve(const TKRICCCurve& from)
{
    TKRICCCurve* curve = new TKRICCCurve;
    if (from.count) {
        curve->entries = static_cast<uint16_t*>(KRAllocate(from.count * sizeof(uint16_t)));
        std::memcpy(curve->entries, from.entries, from.count * sizeof(uint16_t));
    }
    curve->count = from.count;
    return curve;
}

// The new object is built as the call's argument, before the old one is deleted here, so it may be
// copied from the very record it replaces.
template <class T> void Replace(T*& slot, T* made)
{
    delete slot;
    slot = made;
}

} // namespace

KRErr TKRICCProfile::ComputeLayout()
{
    // kLayoutOrder has no place for this record, so a profile that holds it is refused rather than
    // written without it.
    if (hasCRDInfo)
        return KRErrNotImplemented;
    int32_t count = 0;
    for (uint32_t signature : kLayoutOrder)
        if (IsPresent(*this, signature))
            ++count;
    // Every size is found before the directory is allocated, so a tag that cannot be encoded makes
    // the call fail with the old directory still in place.
    uint32_t sizes[sizeof kLayoutOrder / sizeof kLayoutOrder[0]] = {};
    for (size_t i = 0; i < sizeof kLayoutOrder / sizeof kLayoutOrder[0]; ++i) {
        if (!IsPresent(*this, kLayoutOrder[i]))
            continue;
        const KRErr status = SizeOf(*this, kLayoutOrder[i], sizes[i]);
        if (status != KRNoErr)
            return status;
    }
    const KRErr allocated = AllocateTagDirectory(count);
    if (allocated != KRNoErr)
        return allocated;
    // Tag data starts after the header, the 4-byte tag count and the directory. With the ICC
    // format's 128-byte header and 12-byte entries, eight tags put the first data at 128 + 4 + 96
    // = 228.
    uint64_t offset = KRICCHeaderSize + 4 + KRICCTagEntrySize * uint64_t(count);
    int32_t index = 0;
    for (size_t i = 0; i < sizeof kLayoutOrder / sizeof kLayoutOrder[0]; ++i) {
        if (!IsPresent(*this, kLayoutOrder[i]))
            continue;
        uint32_t size = sizes[i];
        SetTagEntry(index++, kLayoutOrder[i], static_cast<uint32_t>(offset), size);
        offset += size;
        // Offsets are summed in 64 bits and held to the signed 32-bit range, which is also what
        // the memory stream's offsets can express.
        if (offset > 0x7FFFFFFF)
            return KRErrNotImplemented;
    }
    header.size = static_cast<uint32_t>(offset);
    return KRNoErr;
}

KRErr TKRICCProfile::Write(TKRiostream& stream)
{
    // The layout is redone on each write because records may have changed since the last one;
    // header.size and the directory below come from it.
    const KRErr laid = ComputeLayout();
    if (laid != KRNoErr)
        return laid;
    // All is encoded in memory first, so an encoding failure returns before the caller's stream
    // receives a byte.
    TKRByteSwapStream bytes;
    TProfileWriter w(bytes);
    const TKRICCHeader& h = header;
    // The header has no tags of its own to mark the fields: their order and widths here are the
    // file format, and moving one shifts all that follow.
    for (uint32_t v :
         {h.size, h.cmmType, h.version, h.deviceClass, h.colorSpace, h.connectionSpace})
        w.U32(v);
    for (uint16_t field : h.date)
        w.U16(field);
    for (uint32_t v : {h.signature, h.platform, h.flags, h.manufacturer, h.model, h.attributes[0],
                       h.attributes[1], h.intent})
        w.U32(v);
    for (int component = 0; component < 3; ++component)
        w.U32(h.IlluminantFixed16(component));
    w.U32(h.creator);
    w.Zeros(KRICCReservedBytes);
    w.U32(static_cast<uint32_t>(fTagCount));
    for (int32_t i = 0; i < fTagCount; ++i) {
        w.U32(fTags[i].signature);
        w.U32(fTags[i].offset);
        w.U32(fTags[i].size);
    }
    try {
        // Goes by the directory, so the data follows in the order in which the offsets were given
        // out.
        for (int32_t i = 0; i < fTagCount; ++i) {
            WriteTag(*this, fTags[i].signature, w, fTags[i].size);
            w.Zeros(((fTags[i].size + 3) & ~3u) - fTags[i].size);
        }
    } catch (const TKRException& e) {
        // WriteTag has no return value and reports failure by throwing; here that becomes the code
        // this method returns.
        return e.GetCode();
    }
    // Catches a disagreement between SizeOf and WriteTag, or a failed memory stream, before
    // anything is passed on.
    if (bytes.Failed() || static_cast<uint32_t>(bytes.GetOffset()) != header.size)
        return KRErrNotImplemented;
    stream.Write(bytes.GetStart(), bytes.GetOffset());
    // Whatever made the stream fail, the caller sees KRErrDiskFull.
    return stream.Failed() ? KRErrDiskFull : KRNoErr;
}

void TKRICCProfile::BuildDisplayProfile(const TKRColorXYZ& red, const TKRColorXYZ& green,
                                        const TKRColorXYZ& blue, const TKRColorXYZ& white,
                                        const TKRICCCurve& redTone, const TKRICCCurve& greenTone,
                                        const TKRICCCurve& blueTone, const TKRString& text)
{
    // Only the header, the colorants, the white point, the three curves and the description are
    // set here. Other records are not touched by the lines below.
    InitHeader(KRICCDisplayClass, KRICCSpaceRGB, KRICCSpaceXYZ);
    header.illuminant = white;
    Replace(redColorant, new TKRColorXYZ(red));
    Replace(greenColorant, new TKRColorXYZ(green));
    Replace(blueColorant, new TKRColorXYZ(blue));
    Replace(whitePoint, new TKRColorXYZ(white));
    Replace(redCurve, CopyCurve(redTone));
    Replace(greenCurve, CopyCurve(greenTone));
    Replace(blueCurve, CopyCurve(blueTone));
    TICCTextTag* tag = new TICCTextTag;
    // The ASCII count includes the terminating zero.
    const uint32_t length = text.GetByteLength();
    // One byte more than the text for the zero: a text of 3 bytes is stored with a count of 4.
    char* bytes = static_cast<char*>(KRAllocate(length + 1));
    std::memcpy(bytes, text.GetCString(), length);
    bytes[length] = 0;
    // Neither the buffer nor the tag has an owner yet, so both are released before the exception
    // goes on.
    try {
        tag->ascii = new TKRDynamicString(bytes, length + 1);
    } catch (...) {
        KRFree(bytes);
        delete tag;
        throw;
    }
    KRFree(bytes);
    tag->scriptCount = 66;
    std::memset(tag->scriptText, ' ', 66);
    tag->scriptText[66] = 0;
    Replace(description, tag);
    // Leaves header.size and the directory ready for a caller that reads them without calling
    // Write.
    const KRErr laid = ComputeLayout();
    if (laid != KRNoErr)
        KR_THROW(laid);
}

void TKRICCProfile::SaveProfileAs(TKRCountedPtr<IKRFile>& out)
{
    // Cleared first, so out stays null after a cancel or an exception and holds a file only once
    // the profile is in place.
    out = nullptr;
    // Run before the dialog, so a profile that cannot be laid out fails without first asking for a
    // file name. Write lays it out again.
    const KRErr laid = ComputeLayout();
    if (laid != KRNoErr)
        KR_THROW(laid);
    TKFApplication* application = KFGetApplication();
    if (!application)
        KR_THROW(KRErrBadParameter);
    TKRFileTypeList types;
    TKRFileTypeRecord record(KRICCFileType, 0);
    record.name = TKRString31("ICC Profiles");
    record.AddExtension(TKRString31("icm"));
    types.Add(record);
    TKRCountedPtr<IKRFile> chosen;
    KRNewFile(&chosen);
    uint32_t type = KRICCFileType;
    // A cancelled dialog is no error: the method returns normally with out null.
    if (!application->ChooseFileToSave(KRICCSaveCommand, chosen, &types, type, nullptr, nullptr,
                                       nullptr, nullptr))
        return;
    // Into a temporary file beside the chosen one, which takes its place once whole.
    TKRReplacingFile replacing(chosen);
    {
        TKRfstreamFromFile stream(replacing.GetTemporary(), 2, KRTranscoderWindows1252,
                                  KRFileStreamWindowSize, nullptr);
        if (stream.Failed())
            KR_THROW(KRErrCannotCreate);
        const KRErr written = Write(stream);
        if (written != KRNoErr)
            KR_THROW(written);
        // Closed explicitly because the last bytes may fail only now, and the code must be seen
        // before the file is put in place.
        const KRErr closed = stream.Close();
        if (closed != KRNoErr)
            KR_THROW(closed);
    }
    // Comes after the inner block, so the stream on the temporary file is already gone. A throw
    // further up never reaches this line.
    replacing.PutInPlace();
    out = chosen;
}
