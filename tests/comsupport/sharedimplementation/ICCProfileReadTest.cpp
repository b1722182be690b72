// Reading profiles: a small profile laid out byte by byte from the format's tables, the
// distribution's free profiles, and broken copies that must fail without reading
// outside the file and leave the file closed; the layout of a profile's tags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ICCProfile.h"
#include "support/KRTempFolder.h"

namespace iccprofilereadtest {

// Packs four characters into the big-endian number that signatures take in the file: "GRAY"
// becomes 0x47524159. All four characters are read without a length check, so a short code needs
// its trailing space, as in "CRT ".
uint32_t Sig(const char* t)
{
    // The step through uint8_t matters where char is signed: a byte of 0x80 or more would be
    // widened with its sign and set the higher bits of the result.
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// Big-endian bytes.
struct Bytes {
    // Raw bytes, zeros included, so the length has to come from size() and not from a C string.
    std::string data;
    void U8(uint8_t v) { data.push_back(static_cast<char>(v)); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v >> 16));
        U16(uint16_t(v));
    }
    void Sig4(const char* t) { U32(Sig(t)); }
    void Text(const std::string& t) { data += t; }
    // Counts from the start of this buffer: 95 bytes gain one zero, 96 gain none. In Profile the
    // buffer is the whole file, so the padding there aligns file offsets.
    void Pad()
    {
        while (data.size() % 4)
            U8(0);
    }
    // Overwrites four bytes already present, highest first (shifts 24, 16, 8, 0), and does not
    // lengthen the buffer, so at + 3 must lie inside it. Profile fills in the file size with it,
    // and the broken copies are damaged with it.
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<char>(v >> (24 - 8 * i));
    }
};

// The builders below leave the signature empty; Named has to set it before Profile runs, because
// Profile reads four characters of it. The data is kept without padding, since its plain size is
// what the directory states.
struct Tag {
    const char* signature;
    std::string data; // type signature first
};

// The numbers are taken as they stand in the file, s15Fixed16, so 0x10000 is 1.0. The tag is 20
// bytes long: 8 for type and reserved word, 12 for the numbers.
Tag XYZTag(uint32_t x, uint32_t y, uint32_t z)
{
    Bytes b;
    b.Sig4("XYZ ");
    b.U32(0);
    b.U32(x);
    b.U32(y);
    b.U32(z);
    return {"", b.data};
}

// Takes 12 bytes and two for each entry, so a single entry gives 14 bytes and is padded to 16 in
// the file. A single entry is a gamma in 256ths: 0x0233 is 563 / 256, about 2.2.
Tag CurveTag(std::vector<uint16_t> entries)
{
    Bytes b;
    b.Sig4("curv");
    b.U32(0);
    b.U32(static_cast<uint32_t>(entries.size()));
    for (uint16_t e : entries)
        b.U16(e);
    return {"", b.data};
}

// No closing zero is added: "none" makes a tag of 12 bytes, and a reader must work out the text's
// length from the tag's size.
Tag TextTag(const std::string& text)
{
    Bytes b;
    b.Sig4("text");
    b.U32(0);
    b.Text(text);
    return {"", b.data};
}

// The ASCII count includes the closing zero, hence the + 1. All the rest comes to 90 bytes, so
// "Grey" gives 90 + 5 = 95.
Tag DescTag(const std::string& ascii)
{
    Bytes b;
    b.Sig4("desc");
    b.U32(0);
    b.U32(static_cast<uint32_t>(ascii.size() + 1));
    b.Text(ascii);
    b.U8(0);
    b.U32(0); // Unicode language
    b.U32(0); // Unicode count
    // Script code and length byte of the third text; its field of 67 bytes is stored even when the
    // text is empty.
    b.U16(0);
    b.U8(0);
    b.Text(std::string(67, '\0'));
    return {"", b.data};
}

// Stores the pointer and not a copy, so the signature must outlive the tag; the string literals
// passed here do.
Tag Named(const char* signature, Tag t)
{
    t.signature = signature;
    return t;
}

// A grey display profile: header, directory and tags in the order given.
std::string Profile(const std::vector<Tag>& tags, uint32_t space = Sig("GRAY"))
{
    Bytes b;
    b.U32(0); // size, filled below
    b.U32(0);
    b.U32(0x02100000);
    b.Sig4("mntr");
    b.U32(space);
    b.Sig4("XYZ ");
    for (uint16_t d : {2024, 5, 6, 7, 8, 9})
        b.U16(d);
    b.Sig4("acsp");
    b.Sig4("MSFT");
    b.U32(0);
    b.Sig4("none");
    b.Sig4("none");
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(0xF6D6);
    b.U32(0x10000);
    b.U32(0xD32D);
    b.Sig4("test");
    // The reserved zeros carry the header from byte 84 to byte 128, where the tag count must
    // stand.
    b.Text(std::string(44, '\0'));
    b.U32(static_cast<uint32_t>(tags.size()));
    // Tag data begins behind the count and the directory of 12 bytes per tag: with four tags at
    // 132 + 48 = 180.
    uint32_t offset = 132 + 12 * static_cast<uint32_t>(tags.size());
    for (const Tag& t : tags) {
        b.Sig4(t.signature);
        b.U32(offset);
        b.U32(static_cast<uint32_t>(t.data.size()));
        // Must round exactly as Pad does below, or the offsets of the later tags miss their data:
        // a tag of 95 bytes moves the offset by 96, while the directory still says 95.
        offset += (static_cast<uint32_t>(t.data.size()) + 3) & ~3u;
    }
    for (const Tag& t : tags) {
        b.Text(t.data);
        b.Pad();
    }
    // The size is known once all tags are written; it includes the padding of the last one.
    b.Put32(0, static_cast<uint32_t>(b.data.size()));
    return b.data;
}

// The order is relied on: tests change 'wtpt' as entry 1, 'cprt' as entry 2 and the curve as the
// last. The tags take 95, 20, 12 and 14 bytes and start at 180, 276, 296 and 308; the padded file
// has 324 bytes.
std::vector<Tag> GoodTags()
{
    return {Named("desc", DescTag("Grey")), Named("wtpt", XYZTag(0xF6D6, 0x10000, 0xD32D)),
            Named("cprt", TextTag("none")), Named("kTRC", CurveTag({0x0233}))};
}

std::string Text(const TKRString* s)
{
    return s ? std::string(s->GetCString(), s->GetByteLength()) : std::string("(none)");
}

// Whether the file is closed: a file still open cannot be deleted.
bool DeletesCleanly(const std::string& path) { return std::remove(path.c_str()) == 0; }

// The named colours of a 'cset' component: it keeps the tag's bytes and gives them back.
class KeptColors final : public IKRNamedColorSet {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IKRNamedColorSet)
            return KRAnswerInterface<IKRNamedColorSet>(slot, this);
        return KRRefuseInterface(slot);
    }
    // The count starts at 1 for whoever created the object; the Release that brings it to 0
    // deletes it.
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        const uint32_t left = --fCount;
        if (left == 0)
            delete this;
        return left;
    }
    KRErr ReadNamedColors(const uint8_t* data, uint32_t size) override
    {
        // Copies the bytes, so nothing depends on the caller's buffer after the call.
        bytes.assign(reinterpret_cast<const char*>(data), size);
        return KRNoErr;
    }
    KRErr GetEncodedSize(uint32_t& size) override
    {
        size = static_cast<uint32_t>(bytes.size());
        return KRNoErr;
    }
    KRErr EncodeNamedColors(uint8_t* data, uint32_t size) override
    {
        // A buffer of another size is refused before anything is copied, so the caller must first
        // ask GetEncodedSize.
        if (size != bytes.size())
            return KRErrBadParameter;
        std::memcpy(data, bytes.data(), size);
        return KRNoErr;
    }
    std::string bytes;
    // The object made most recently, so a test can look inside the component. It holds no
    // reference and is good just as long as another holder keeps the object alive.
    static inline KeptColors* last = nullptr;

private:
    // Private, so that the object cannot be put on the stack or deleted from outside; its life
    // ends in Release.
    ~KeptColors() = default;
    uint32_t fCount = 1;
};

// The factory handed to RegisterFamily: it makes a component, gives it a fresh KeptColors and
// notes that object in KeptColors::last.
void MakeColorSet(TKRCountedPtr<TComponent>& out)
{
    TComponent::Create(out);
    KeptColors::last = new KeptColors;
    out->SetImplementation(KeptColors::last);
}

class ProfileRead : public testing::Test {
protected:
    // The profile read from the bytes; the file is deleted afterwards, which fails while
    // the reader still holds it open.
    KRErr ReadBytes(const std::string& bytes, TKRICCProfile& profile, bool& closed)
    {
        const std::string path = folder / "profile.icc";
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // returns a status.
        EXPECT_TRUE(KRWriteWholeFile(path, bytes));
        const KRErr status = profile.Read(path.c_str());
        // The profile belongs to the caller and is still alive here, so a file that it kept open
        // would be noticed as well. Deleting also clears the path for the next call in the same
        // test.
        closed = DeletesCleanly(path);
        return status;
    }

    KRTempFolder folder;
};

TEST_F(ProfileRead, AProfileLaidOutByTheTablesReadsTagByTag)
{
    TKRICCProfile profile;
    bool closed = false;
    ASSERT_EQ(ReadBytes(Profile(GoodTags()), profile, closed), KRNoErr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(profile.header.version, 0x02100000u);
    EXPECT_EQ(profile.header.colorSpace, Sig("GRAY"));
    EXPECT_EQ(profile.header.date[0], 2024);
    EXPECT_EQ(profile.header.date[5], 9);
    EXPECT_EQ(profile.header.creator, Sig("test"));
    // An XYZ number is held with 15 fraction bits against 16 in the file, so it is halved on
    // reading: 0xF6D6 becomes 0x7B6B, 0x10000 becomes 0x8000, and the odd 0xD32D loses its last
    // bit and becomes 0x6996.
    EXPECT_EQ(profile.header.illuminant, TKRColorXYZ::FromValues(0x7B6B, 0x8000, 0x6996));
    ASSERT_EQ(profile.GetTagCount(), 4);
    EXPECT_EQ(profile.GetTagEntry(0).signature, Sig("desc"));
    EXPECT_EQ(profile.GetTagEntry(0).offset, 132u + 48u);
    ASSERT_NE(profile.description, nullptr);
    EXPECT_EQ(Text(profile.description->ascii), std::string("Grey", 5));
    ASSERT_NE(profile.whitePoint, nullptr);
    EXPECT_EQ(*profile.whitePoint, TKRColorXYZ::FromValues(0x7B6B, 0x8000, 0x6996));
    EXPECT_EQ(Text(profile.copyright), "none");
    ASSERT_NE(profile.grayCurve, nullptr);
    ASSERT_EQ(profile.grayCurve->count, 1u);
    EXPECT_EQ(profile.grayCurve->entries[0], 0x0233);
    // A grey curve and a white point are not enough; the three colorants are lacking.
    EXPECT_FALSE(profile.HasMatrixAndCurves());
}

// A null or empty path counts as nothing to read and succeeds. A file that cannot be found gives
// KRErrBadFormat, which differs from the KRErrBadProfile of a damaged file.
TEST_F(ProfileRead, NothingForAnEmptyPathAndABadFormatForAMissingFile)
{
    TKRICCProfile profile;
    EXPECT_EQ(profile.Read(nullptr), KRNoErr);
    EXPECT_EQ(profile.Read(""), KRNoErr);
    EXPECT_EQ(profile.Read((folder / "missing.icc").c_str()), KRErrBadFormat);
    EXPECT_EQ(profile.GetTagCount(), 0);
}

TEST_F(ProfileRead, TagsOfOtherSignaturesAreSkipped)
{
    std::vector<Tag> tags = GoodTags();
    Bytes odd;
    odd.Sig4("chrm");
    odd.U32(0);
    odd.U32(0xFFFFFFFF); // counts nothing it could be trusted for
    // The two foreign tags stand between 'desc' and 'wtpt', so the reader has to pass over them to
    // reach the grey curve at the end. They still count in the directory: 4 + 2 = 6.
    tags.insert(tags.begin() + 1, Named("chrm", Tag{"", odd.data}));
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    tags.insert(tags.begin() + 2, Named("A2B0", Tag{"", std::string("mft2\0\0\0\0", 8)}));
    TKRICCProfile profile;
    bool closed = false;
    ASSERT_EQ(ReadBytes(Profile(tags), profile, closed), KRNoErr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(profile.GetTagCount(), 6);
    EXPECT_NE(profile.grayCurve, nullptr);
}

// Each broken copy fails with the profile code, keeps the tags read before the damage
// and leaves the file closed.
TEST_F(ProfileRead, BrokenCopiesFailKeepingWhatWasReadBefore)
{
    const std::string good = Profile(GoodTags());
    struct Case {
        const char* name;
        std::string bytes;
        bool descriptionKept;
        bool whitePointKept;
    };
    std::vector<Case> cases;
    {
        std::vector<Tag> tags = GoodTags();
        tags[1].data.replace(0, 4, "curv"); // 'wtpt' stored as a curve
        cases.push_back({"type mismatch", Profile(tags), true, false});
    }
    // The curve's entry lies at 320 and 321 and two bytes of padding follow, so cutting four bytes
    // takes away real data and not just the padding.
    cases.push_back({"truncated in the last tag", good.substr(0, good.size() - 4), true, true});
    // The tag count occupies bytes 128 to 131, so a file of 131 bytes lacks its last byte.
    cases.push_back({"shorter than a header and a count", good.substr(0, 131), false, false});
    {
        Bytes b{good};
        // Each directory entry holds signature, offset and size, four bytes apiece, so + 4 reaches
        // the offset of entry 1, at byte 148. The new value, 340, lies beyond the 324 bytes of the
        // file.
        b.Put32(132 + 12 * 1 + 4, static_cast<uint32_t>(good.size()) + 16); // 'wtpt' offset
        cases.push_back({"offset past the end", b.data, true, false});
    }
    {
        Bytes b{good};
        b.Put32(128, 0x7FFFFFFF);
        cases.push_back({"tag count 0x7FFFFFFF", b.data, false, false});
    }
    {
        Bytes b{good};
        // Four bytes cannot hold even the type signature and the reserved word, which take 8; a
        // text length worked out as size minus 8 would be negative. 'desc' and 'wtpt' come earlier
        // and are kept.
        b.Put32(132 + 12 * 2 + 8, 4); // 'cprt' size 4
        cases.push_back({"'text' size 4", b.data, true, true});
    }
    {
        Bytes b{good};
        // The first tag starts at 132 + 48 = 180 and its count lies 8 bytes further. 256
        // characters are claimed in a tag of 95 bytes, and since this is the first tag, nothing is
        // kept.
        b.Put32(132 + 48 + 8, 0x100); // the ASCII count of 'desc'
        cases.push_back({"'desc' count past its tag", b.data, false, false});
    }
    {
        std::vector<Tag> tags = GoodTags();
        // Two entries make the tag exactly 16 bytes, so no padding follows and its start can be
        // found by counting back from the end of the file.
        tags[3] = Named("kTRC", CurveTag({1, 2}));
        Bytes b{Profile(tags)};
        const size_t curve = b.data.size() - 4 - 12; // the curve's count
        // At two bytes an entry this count asks for 0x80000000 bytes.
        b.Put32(curve + 8, 0x40000000);
        cases.push_back({"curve count past the file", b.data, true, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRICCProfile profile;
        bool closed = false;
        EXPECT_EQ(ReadBytes(c.bytes, profile, closed), KRErrBadProfile);
        EXPECT_TRUE(closed);
        EXPECT_EQ(profile.description != nullptr, c.descriptionKept);
        EXPECT_EQ(profile.whitePoint != nullptr, c.whitePointKept);
        // Holds for all the cases, because the curve is the last tag and the damage lies in it or
        // before it.
        EXPECT_EQ(profile.grayCurve, nullptr);
    }
}

// No component server is set up here, so the tag finds no reader and the call ends with
// KRErrNotImplemented. 'desc' stands before the tag and is kept; 'wtpt' stands behind it and is
// not reached.
TEST_F(ProfileRead, NamedColoursNeedAColourSetComponent)
{
    std::vector<Tag> tags = GoodTags();
    Bytes named;
    named.Sig4("ncl2");
    named.U32(0);
    named.U32(0);
    named.U32(0);
    named.U32(0);
    named.Text(std::string(64, '\0'));
    tags.insert(tags.begin() + 1, Named("ncl2", Tag{"", named.data}));
    TKRICCProfile profile;
    bool closed = false;
    EXPECT_EQ(ReadBytes(Profile(tags), profile, closed), KRErrNotImplemented);
    EXPECT_TRUE(closed);
    EXPECT_NE(profile.description, nullptr);
    EXPECT_EQ(profile.whitePoint, nullptr);
}

// With a 'cset' class registered for the profile's colour space the component reads the
// tag, and the writer lays its bytes out again as 'ncl2'.
TEST_F(ProfileRead, NamedColoursGoToTheColourSetOfTheColourSpace)
{
    KRStartResourceFiles();
    TComponentServer* server = KRCreateComponentServer();
    server->RegisterFamily(TKRString63("Colour sets"), nullptr, KRColorSetFamily, MakeColorSet, 0,
                           -1, 0, false);
    TCOMPRecord record;
    record.familyId = KRColorSetFamily;
    record.classId = Sig("rgbs");
    record.name = TKRString63("RGB colours");
    record.classVersion = 1; // a class of version 0 is never chosen
    TComponentClass* rgb = server->RegisterClass(record, nullptr, TComponentIdentifiers(), nullptr,
                                                 0, nullptr, nullptr);
    ASSERT_NE(rgb, nullptr);
    // Ties the class to the colour space in the profile's header: the same tag is refused in a
    // 'GRAY' profile and read in an 'RGB ' one.
    rgb->SetSecondCode(Sig("RGB "));

    std::vector<Tag> tags = GoodTags();
    Bytes named;
    named.Sig4("ncl2");
    named.U32(0);
    named.Text("colours of the profile");
    tags.insert(tags.begin() + 1, Named("ncl2", Tag{"", named.data}));
    {
        TKRICCProfile grey;
        bool closed = false;
        EXPECT_EQ(ReadBytes(Profile(tags), grey, closed), KRErrNotImplemented)
            << "no class for 'GRAY'";
    }
    TKRICCProfile profile;
    bool closed = false;
    ASSERT_EQ(ReadBytes(Profile(tags, Sig("RGB ")), profile, closed), KRNoErr);
    EXPECT_TRUE(closed);
    ASSERT_NE(profile.namedColors.Get(), nullptr);
    EXPECT_EQ(profile.namedColorsTag, Sig("ncl2"));
    ASSERT_NE(KeptColors::last, nullptr);
    // The component is given the whole tag, type signature and reserved word included, and not
    // just what follows them.
    EXPECT_EQ(KeptColors::last->bytes, named.data);
    // Replaces the directory that was read with the one the writer will use, so the entry has to
    // be looked up again by its signature.
    ASSERT_EQ(profile.ComputeLayout(), KRNoErr);
    bool found = false;
    for (int32_t i = 0; i < profile.GetTagCount(); ++i)
        if (profile.GetTagEntry(i).signature == Sig("ncl2")) {
            found = true;
            // The size is the plain one, 8 + 22 = 30 bytes, without the two bytes of padding.
            EXPECT_EQ(profile.GetTagEntry(i).size, named.data.size());
            TKRstrstream out(KRTranscoderWindows1252);
            ASSERT_EQ(profile.Write(out), KRNoErr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetStart()) +
                                      profile.GetTagEntry(i).offset,
                                  named.data.size()),
                      named.data);
        }
    EXPECT_TRUE(found);
    // The profile outlives the server in this scope, so its reference to the component is dropped
    // by hand before the server goes.
    profile.namedColors = nullptr;
    KRDeleteComponentServer();
}

// Every kind of tag the profile keeps, laid out from the format's tables, comes out of
// the writer with the same bytes (in the writer's order).
TEST_F(ProfileRead, EveryKeptTagWritesBackItsBytes)
{
    // Puts the type signature and a reserved zero in front of whatever the given function appends.
    // The function runs at once, so capturing desc by reference below is sound.
    auto typed = [](const char* type, const std::function<void(Bytes&)>& body) {
        Bytes b;
        b.Sig4(type);
        b.U32(0);
        body(b);
        return Tag{"", b.data};
    };
    const Tag desc = DescTag("Maker");
    std::vector<Tag> tags = {
        Named("calt", typed("dtim",
                            [](Bytes& b) {
                                for (uint16_t v : {2023, 12, 31, 23, 59, 58})
                                    b.U16(v);
                            })),
        Named("meas", typed("meas",
                            [](Bytes& b) {
                                // The XYZ numbers in this test are even on purpose of the
                                // comparison: a number is held at half its value in the file, so
                                // an odd one such as 0xD32D would come back as 0xD32C.
                                for (uint32_t v : {1u, 0x8000u, 0x10000u, 0x4000u, 2u, 0x1000u, 3u})
                                    b.U32(v);
                            })),
        Named("pseq", typed("pseq",
                            [&](Bytes& b) {
                                b.U32(1);
                                for (uint32_t v : {Sig("APPL"), Sig("modl"), 0u, 1u, Sig("CRT ")})
                                    b.U32(v);
                                // Both descriptions are embedded as complete 'desc' structures
                                // with their own type signatures. With names of five letters each
                                // takes 96 bytes, a multiple of four, so the question of padding
                                // between them does not arise.
                                b.Text(desc.data);
                                b.Text(DescTag("Model").data);
                            })),
        Named("scrn", typed("scrn",
                            [](Bytes& b) {
                                b.U32(1);
                                // The number of channels; three values follow for each, hence six
                                // below.
                                b.U32(2);
                                for (uint32_t v : {10u, 20u, 30u, 40u, 50u, 60u})
                                    b.U32(v);
                            })),
        Named("tech", typed("sig ", [](Bytes& b) { b.Sig4("CRT "); })),
        Named("dmnd", desc),
        Named("cprt", TextTag("Copyright")),
        Named("bfd ", typed("bfd ",
                            [](Bytes& b) {
                                b.U32(2);
                                b.U16(1);
                                b.U16(2);
                                b.U32(1);
                                b.U16(3);
                                b.Text("UCR");
                            })),
        Named("view", typed("view",
                            [](Bytes& b) {
                                for (uint32_t v : {2u, 4u, 6u, 8u, 10u, 12u, 1u})
                                    b.U32(v);
                            })),
        Named("lumi", XYZTag(2, 80, 4)),
        Named("bkpt", XYZTag(0, 0, 0)),
    };
    TKRICCProfile profile;
    bool closed = false;
    ASSERT_EQ(ReadBytes(Profile(tags), profile, closed), KRNoErr);
    EXPECT_TRUE(profile.hasSequence);
    EXPECT_TRUE(profile.hasScreening);
    ASSERT_NE(profile.ucrBg, nullptr);
    EXPECT_EQ(Text(profile.ucrBg->description), "UCR");
    TKRstrstream out(KRTranscoderWindows1252);
    ASSERT_EQ(profile.Write(out), KRNoErr);
    const std::string written(reinterpret_cast<const char*>(out.GetStart()),
                              static_cast<size_t>(out.GetOffset()));
    ASSERT_EQ(profile.GetTagCount(), static_cast<int32_t>(tags.size()));
    for (const Tag& t : tags) {
        SCOPED_TRACE(t.signature);
        bool found = false;
        // Looked up by signature, because the writer sets the order and not the list above.
        for (int32_t i = 0; i < profile.GetTagCount(); ++i) {
            const TKRICCTagEntry& e = profile.GetTagEntry(i);
            if (e.signature != Sig(t.signature))
                continue;
            found = true;
            // The sum is taken in size_t and checked first, since substr throws when the offset
            // lies past the end.
            ASSERT_LE(size_t(e.offset) + e.size, written.size());
            EXPECT_EQ(written.substr(e.offset, e.size), t.data);
        }
        EXPECT_TRUE(found);
    }
    // The writer's order: 'calt' before 'meas', the XYZ tags last.
    EXPECT_EQ(profile.GetTagEntry(0).signature, Sig("calt"));
    EXPECT_EQ(profile.GetTagEntry(profile.GetTagCount() - 1).signature, Sig("bkpt"));
}

// The distribution's free profiles, whose folder and names the test command hands over.
TEST(ProfileReadDistribution, EveryFreeProfileReads)
{
    const char* folder = std::getenv("KR_ICC_PROFILES");
    const char* names = std::getenv("KR_ICC_PROFILE_NAMES");
    if (!folder || !*folder || !names || !*names)
        GTEST_SKIP() << "KR_ICC_PROFILES and KR_ICC_PROFILE_NAMES unset (tools/test.sh sets them)";
    std::vector<std::string> files;
    // Splits at semicolons. A semicolon at the end adds no name, but two in a row give an empty
    // one, which the loop below passes over though it counts in files.size().
    for (std::string rest = names; !rest.empty();) {
        const size_t bar = rest.find(';');
        files.push_back(rest.substr(0, bar));
        rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
    }
    ASSERT_GE(files.size(), 2u);
    bool sawAdobe = false;
    for (const std::string& name : files) {
        if (name.empty())
            continue;
        SCOPED_TRACE(name);
        // The folder follows the drive letter directly, so it must begin with a slash to be found
        // from the root of Z:.
        const std::string path = std::string("Z:") + folder + "/" + name;
        TKRICCProfile profile;
        ASSERT_EQ(profile.Read(path.c_str()), KRNoErr);
        EXPECT_GT(profile.GetTagCount(), 0);
        const bool rgbMonitor = profile.header.deviceClass == KRICCDisplayClass &&
                                profile.header.colorSpace == KRICCSpaceRGB;
        if (profile.header.colorSpace == KRICCSpaceGray) {
            EXPECT_FALSE(profile.HasMatrixAndCurves());
        } else if (rgbMonitor) {
            EXPECT_TRUE(profile.HasMatrixAndCurves());
        }
        if (name.find("AdobeRGB") != std::string::npos) {
            sawAdobe = true;
            ASSERT_NE(profile.redCurve, nullptr);
            ASSERT_EQ(profile.redCurve->count, 1u);
            // A single entry is a gamma in 256ths; the tolerance admits 561 to 565, and 563 gives
            // 2.199.
            EXPECT_NEAR(profile.redCurve->entries[0] / 256.0, 2.2, 0.01);
        }
    }
    EXPECT_TRUE(sawAdobe);
}

// The writer's order and offsets: 'desc' and 'wtpt' alone give two entries, 'desc'
// first, its data at 132 + 24; a 'crdi' record cannot be written.
TEST(ProfileLayout, DescriptionAndWhitePointAlone)
{
    TKRICCProfile profile;
    profile.whitePoint = new TKRColorXYZ(TKRColorXYZ::FromValues(0x8000, 0x8000, 0x8000));
    profile.description = new TICCTextTag;
    ASSERT_EQ(profile.ComputeLayout(), KRNoErr);
    ASSERT_EQ(profile.GetTagCount(), 2);
    EXPECT_EQ(profile.GetTagEntry(0).signature, Sig("desc"));
    EXPECT_EQ(profile.GetTagEntry(0).offset, 156u);
    // An empty text tag takes 90 bytes. They are padded to 92 in the file, so 'wtpt' begins at 156
    // + 92 = 248 and its 20 bytes end the file at 268.
    EXPECT_EQ(profile.GetTagEntry(0).size, 90u);
    EXPECT_EQ(profile.GetTagEntry(1).signature, Sig("wtpt"));
    EXPECT_EQ(profile.GetTagEntry(1).offset, 156u + 92u);
    EXPECT_EQ(profile.header.size, 156u + 92u + 20u);

    TKRstrstream out(KRTranscoderWindows1252);
    ASSERT_EQ(profile.Write(out), KRNoErr);
    ASSERT_EQ(out.GetOffset(), 268);
    const uint8_t* bytes = out.GetStart();
    // XYZ 1.0 as s15Fixed16 in the file.
    EXPECT_EQ(bytes[248 + 8], 0x00);
    EXPECT_EQ(bytes[248 + 9], 0x01);
    EXPECT_EQ(bytes[248 + 10], 0x00);

    profile.hasCRDInfo = true;
    EXPECT_EQ(profile.ComputeLayout(), KRErrNotImplemented);
    TKRstrstream refused(KRTranscoderWindows1252);
    EXPECT_EQ(profile.Write(refused), KRErrNotImplemented);
    // The refusal comes before the first byte, so a failed write leaves no partial profile in the
    // stream.
    EXPECT_EQ(refused.GetOffset(), 0);
}

} // namespace iccprofilereadtest
