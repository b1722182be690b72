#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "KRResourceStream.h"
#include "KRResourceStrings.h"
#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "parts/KFLeafPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/StreamTestSupport.h"

namespace kfleafpartsectiontest {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The 'TxtS' block of a new part, as the text-style writer gives it (nothing while the
// standard style is the style of a new record).
std::string StandardStyleText()
{
    TKRstrstream out(KRTranscoderUTF8);
    KRWriteTextStyleToken(out, KFCode("TxtS"), *KRGetStandardTextStyle(2));
    return WrittenText(out);
}

std::string Written(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderUTF8);
    KFWritePart(part, out);
    return WrittenText(out);
}

// What a part made in code writes, with the entries given inserted before 'Targ' and
// kept text after 'PVrs'.
std::string Section(const std::string& first, const std::string& position, const std::string& size,
                    const std::string& beforeTarget, const std::string& target,
                    const std::string& version, const std::string& kept = "")
{
    return "Part {\r\n" + first + "PInT {\r\n" + StandardStyleText() + "}\r\nPPsT " + position +
           "\r\nPSzT " + size + "\r\n" + beforeTarget + "Targ " + target + "\r\nPVrs " + version +
           "\r\n" + kept + "}\r\n";
}

// A part whose parent notices, hooks and sub-part steps are counted.
class CountingPart : public TKFLeafPart {
public:
    void ChildBoundsChanged(const TKRRect&, const TKRRect&, bool) override { ++childNotices; }
    void SetErasesBackground(bool erases) override
    {
        erasesCalls.push_back(erases);
        TKFLeafPart::SetErasesBackground(erases);
    }
    void ReadSubParts(TKRiostream&) override { ++subPartReads; }
    void WriteSubParts(TKRiostream& stream) override
    {
        ++subPartWrites;
        stream.Write("# after\r\n", 9);
    }
    int32_t childNotices = 0;
    std::vector<bool> erasesCalls;
    int32_t subPartReads = 0;
    int32_t subPartWrites = 0;
};

template <class T> TKRCountedPtr<T> New()
{
    TKRCountedPtr<T> part;
    TKRCountedPtrOut<T>(&part).AdoptNew(new T);
    return part;
}

void ReadPart(TKFLeafPart* part, const std::string& text)
{
    TextInput in(text);
    KFReadPart(part, *in);
}

TEST(PartSection, PartMadeInCodeWritesItsDefaults)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    EXPECT_EQ(Written(part), Section("", "0,0", "0,0", "", "0", "0"));
    EXPECT_EQ(Written(part).find("PIDT"), std::string::npos);
    EXPECT_EQ(Written(part).find("wLnk"), std::string::npos);
}

TEST(PartSection, EveryEntryInTheWritingOrder)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    part->SetPartID(12);
    part->SetPosition(TKRPoint(-3, 4), false, false);
    part->SetSize(TKRPoint(50, 60), false, false);
    part->SetAlternatePosition(TKRPoint(7, 8));
    part->SetAlternateSize(TKRPoint(9, 10));
    part->SetWebLink(TKRString255("mailto:a@b.invalid"));
    part->SetAcceptsFirstResponder(true);
    EXPECT_EQ(Written(part),
              Section("PIDT 12\r\n", "-3,4", "50,60",
                      "SwpP 7,8\r\nSwpS 9,10\r\nwLnk \"mailto:a@b.invalid\"\r\n", "1", "0"));
}

// The link goes through the stream's string values, so a localising stream takes it
// out of the text.
TEST(PartSection, TheWebLinkIsALocalisableString)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    part->SetWebLink(TKRString255("http://example.invalid/"));
    TKRCountedPtr<TResourceStrings> strings;
    TResourceStrings::Create(strings);
    TKRLocalizedTextResourceStream out(strings);
    KFWritePart(part, out);
    const std::string written = WrittenText(out);
    EXPECT_NE(written.find("PSzT 0,0\r\nwLnk 0\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("example"), std::string::npos) << written;
    ASSERT_EQ(strings->strings.GetCount(), 1u);
    EXPECT_EQ(Text(strings->strings[0]), "http://example.invalid/");
}

TEST(PartSection, ReadingSetsBoundsWithoutInvalidationOrNotice)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(300, 300));
    TKRCountedPtr<CountingPart> parent = New<CountingPart>();
    parent->SetParent(window);
    parent->SetSize(TKRPoint(200, 200), false, false);
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    part->SetParent(parent);
    window->invalidated.clear();

    ReadPart(part, "Part {\r\nPPsT 10,20\r\nPSzT 100,50\r\n}\r\n");
    TKRPoint p;
    part->GetPosition(p);
    EXPECT_EQ(p, TKRPoint(10, 20));
    part->GetSize(p);
    EXPECT_EQ(p, TKRPoint(100, 50));
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_EQ(parent->childNotices, 0);
    // Every part that went through a read writes version 1.
    EXPECT_EQ(part->GetPartVersion(), 1);
    EXPECT_EQ(Written(part), Section("", "10,20", "100,50", "", "0", "1"));
}

TEST(PartSection, AnyReadGivesVersionOne)
{
    const char* records[] = {
        "Part {\r\n}\r\n",
        "Part {\r\nPVrs 7\r\n}\r\n",
        "Part {\r\nPVrs 0\r\n}\r\n",
    };
    for (const char* record : records) {
        TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
        ReadPart(part, record);
        EXPECT_EQ(part->GetPartVersion(), 1) << record;
        EXPECT_NE(Written(part).find("PVrs 1\r\n"), std::string::npos) << record;
    }
}

// While the block is read the version is what the record holds: a sub-part step can
// tell old records from new.
class VersionPart : public TKFLeafPart {
public:
    void ReadSubParts(TKRiostream&) override { seen = GetPartVersion(); }
    int32_t seen = -1;
};

TEST(PartSection, SubPartsSeeTheVersionOfTheRecord)
{
    TKRCountedPtr<VersionPart> old = New<VersionPart>();
    ReadPart(old, "Part {\r\n}\r\n");
    EXPECT_EQ(old->seen, 0);
    TKRCountedPtr<VersionPart> current = New<VersionPart>();
    ReadPart(current, "Part {\r\nPVrs 1\r\n}\r\n");
    EXPECT_EQ(current->seen, 1);
}

TEST(PartSection, EntriesReadBack)
{
    TKRCountedPtr<CountingPart> part = New<CountingPart>();
    ReadPart(part, "Node {\r\n" // the section key is not compared
                   "PIDT 0\r\n"
                   "PInT {\r\nEnbF 5\r\nPErB 1\r\n}\r\n"
                   "SwpP 3,4\r\n"
                   "Targ 1\r\n"
                   "wLnk \"\"\r\n"
                   "}\r\n");
    EXPECT_EQ(part->GetPartID(), 0);
    EXPECT_EQ(part->GetPartInfo().enableFamily, 5);
    // The part information's background flag is handed to the virtual setter.
    ASSERT_EQ(part->erasesCalls.size(), 1u);
    EXPECT_TRUE(part->erasesCalls[0]);
    ASSERT_NE(part->GetAlternatePosition(), nullptr);
    EXPECT_EQ(*part->GetAlternatePosition(), TKRPoint(3, 4));
    EXPECT_EQ(part->GetAlternateSize(), nullptr);
    EXPECT_TRUE(part->AcceptsFirstResponder());
    // An empty link read from a record exists and is written.
    ASSERT_NE(part->GetWebLink(), nullptr);
    EXPECT_EQ(part->subPartReads, 1);

    const std::string written = Written(part);
    EXPECT_EQ(written.find("PIDT"), std::string::npos);
    EXPECT_NE(written.find("SwpP 3,4\r\nwLnk \"\"\r\nTarg 1\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("SwpS"), std::string::npos);
    // The sub-parts follow the block.
    EXPECT_EQ(part->subPartWrites, 1);
    EXPECT_EQ(written.substr(written.size() - 12), "}\r\n# after\r\n");
}

// 'GrpP' is a byte the part keeps for the editor: read, written right after 'Targ' only
// when it is not 0 (so a record without it writes back as it was), and read back.
TEST(PartSection, TheGroupByteFollowsTheTargetOnlyWhenSet)
{
    struct Case {
        const char* entries;
        uint8_t flag;
        const char* afterTarget;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"GrpP 0\r\n", 0, ""},
        {"GrpP 1\r\n", 1, "GrpP 1\r\n"},
        {"GrpP 7\r\nTarg 1\r\n", 7, "GrpP 7\r\n"},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
        ReadPart(part, std::string("Part {\r\n") + c.entries + "}\r\n");
        EXPECT_EQ(part->GetGroupFlag(), c.flag) << c.entries;
        EXPECT_TRUE(part->GetKeptTokenText().IsEmpty()) << c.entries << ": read, not kept";
        const std::string target = part->AcceptsFirstResponder() ? "1" : "0";
        const std::string written = Written(part);
        EXPECT_NE(written.find("Targ " + target + "\r\n" + c.afterTarget + "PVrs 1\r\n"),
                  std::string::npos)
            << written;

        TKRCountedPtr<TKFLeafPart> again = New<TKFLeafPart>();
        ReadPart(again, written);
        EXPECT_EQ(again->GetGroupFlag(), c.flag) << c.entries;
        EXPECT_EQ(Written(again), written) << c.entries;
    }
    TKRCountedPtr<TKFLeafPart> made = New<TKFLeafPart>();
    EXPECT_EQ(made->GetGroupFlag(), 0);
    made->SetGroupFlag(1);
    EXPECT_EQ(Written(made), Section("", "0,0", "0,0", "", "0\r\nGrpP 1", "0"));
}

TEST(PartSection, UnknownEntriesAreKeptAndWrittenBackAfterTheVersion)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    ReadPart(part, "Part {\r\nZzzz 5\r\nPPsT 1,2\r\nBlok {\r\nA 1\r\n}\r\n}\r\n");
    TKRPoint p;
    part->GetPosition(p);
    EXPECT_EQ(p, TKRPoint(1, 2));
    // The key, a space, the text as read after the one blank that follows the key, and a CR.
    const std::string kept = "Zzzz 5\rBlok {\r\nA 1\r\n}\r";
    EXPECT_EQ(Text(part->GetKeptTokenText()), kept);
    const std::string written = Written(part);
    EXPECT_EQ(written, Section("", "1,2", "0,0", "", "0", "1", kept));

    // What was written reads back to the same text: no blank is added per round trip.
    TKRCountedPtr<TKFLeafPart> again = New<TKFLeafPart>();
    ReadPart(again, written);
    EXPECT_EQ(Text(again->GetKeptTokenText()), kept);
    EXPECT_EQ(Written(again), written);

    part->SetKeptTokenText(TKRString255("Qqqq 1\r"));
    EXPECT_EQ(Text(part->GetKeptTokenText()), "Qqqq 1\r");
}

// A kept key is written as keys are written, so that it reads back as the same key: a
// key below the four-character range by its bytes (its number would read back as its
// first four digits), a short key without the spaces that pad it.
TEST(PartSection, KeptKeysAreWrittenAsKeys)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    part->AppendKeptToken(0x00414243, TKRString255(" 9"));
    part->AppendKeptToken(KFCode("x10 "), TKRString255("5"));
    part->AppendKeptToken(0x01504A6E, TKRString255("{\r\n}"));
    EXPECT_EQ(Text(part->GetKeptTokenText()), "'ABC  9\rx10 5\r\x01PJn {\r\n}\r");
}

struct KeptCase {
    const char* what;
    const char* entries; // between the block's brace and the one that closes it
    const char* kept;
};

// Entries no class knows, as a flipped byte or a cut line leaves them: each is kept as
// it was, or not at all, and what is written reads back to the same kept text.
TEST(PartSection, KeptEntriesReadBackAsTheyWereWritten)
{
    const KeptCase cases[] = {
        {"a key with a byte below the code range (once written as 22038894)",
         "\x01PJn {\r\nA 1\r\n}\r\n", "\x01PJn {\r\nA 1\r\n}\r"},
        {"a key that begins with a zero byte", "'ABC 9\r\n", "'ABC 9\r"},
        {"a short key", "x10 5\r\n", "x10 5\r"},
        {"a number read in place of a key", "22038894 7\r\n", "2203 7\r"},
        {"a key left without its value", "x10  \r\n", ""},
        {"a value on the next line", "Zzzz\r\n7\r\n", "Zzzz \r\n7\r"},
        {"a value that takes the next entry's key", "e308\r\nTarg 1\r\n", "e308 \r\nTarg\r"},
        {"a key followed by a comment alone", "Zzzz # a note\r\n", ""},
        {"a key, blanks and comments alone", "Zzzz\t# one\r\n  # two\r\n", ""},
        {"a value followed by a comment", "Zzzz 5 # a note\r\n", "Zzzz 5\r"},
        {"a comment before the value", "Zzzz # a note\r\n7\r\n", "Zzzz # a note\r\n7\r"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
        ReadPart(part, std::string("Part {\r\n") + c.entries + "}\r\n");
        EXPECT_EQ(Text(part->GetKeptTokenText()), c.kept);
        const std::string written = Written(part);
        TKRCountedPtr<TKFLeafPart> again = New<TKFLeafPart>();
        ReadPart(again, written);
        EXPECT_EQ(Text(again->GetKeptTokenText()), c.kept);
        EXPECT_EQ(Written(again), written);
    }
}

class ReadingDelegate : public IKFPartDelegate {
public:
    bool ReadToken(TKFLeafPart*, uint32_t key, TKRiostream& stream) override
    {
        if (key != KFCode("Dlgt"))
            return false;
        value = KRReadTokenLong(stream);
        return true;
    }
    void PartWasRead(TKFLeafPart* part) override { readParts.push_back(part); }
    int32_t value = 0;
    std::vector<TKFLeafPart*> readParts;
};

TEST(PartSection, ADelegateReadsFirstAndItsKeysAreStillKept)
{
    ReadingDelegate delegate;
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    part->SetDelegate(&delegate);
    ReadPart(part, "Part {\r\nDlgt 42\r\nOthr 3\r\n}\r\n");
    EXPECT_EQ(delegate.value, 42);
    // Kept as the bytes the delegate read: its number reader took the line end too.
    EXPECT_EQ(Text(part->GetKeptTokenText()), "Dlgt 42\r\rOthr 3\r");
    ASSERT_EQ(delegate.readParts.size(), 1u);
    EXPECT_EQ(delegate.readParts[0], part.Get());
}

TEST(PartSection, MalformedValuesRaiseAndKeepWhatWasRead)
{
    TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
    const RaisedError raised =
        Raised([&] { ReadPart(part, "Part {\r\nPIDT 8\r\nPPsT 1;2\r\n}\r\n"); });
    EXPECT_EQ(raised.code, KRErrBadFormat);
    EXPECT_EQ(part->GetPartID(), 8);
    EXPECT_EQ(part->GetPartVersion(), 0);

    TKRCountedPtr<TKFLeafPart> empty = New<TKFLeafPart>();
    EXPECT_NE(Raised([&] { ReadPart(empty, ""); }).code, KRNoErr);
    EXPECT_EQ(Raised([&] { KFReadPart(nullptr, *TextInput("Part {\r\n}\r\n")); }).code,
              KRErrBadParameter);
}

// A position or size beyond 2^24 on either axis, of either sign, is refused as it is
// read: the geometry adds them along the tree and around windows, and a sum that wraps
// moved a windoid of y 2^31 - 1 to -23 at the next load.
TEST(PartSection, CoordinatesBeyondWhatTheGeometryAddsUpAreRefused)
{
    const std::string keys[] = {"PPsT", "PSzT", "SwpP", "SwpS"};
    const struct {
        const char* value;
        bool held;
    } cases[] = {
        {"16777216,-16777216", true}, {"0,16777217", false},    {"-16777217,0", false},
        {"0,2147483647", false},      {"-2147483648,0", false}, {"30123,65535", true},
    };
    for (const std::string& key : keys)
        for (const auto& c : cases) {
            SCOPED_TRACE(key + " " + c.value);
            TKRCountedPtr<TKFLeafPart> part = New<TKFLeafPart>();
            const RaisedError raised =
                Raised([&] { ReadPart(part, "Part {\r\n" + key + " " + c.value + "\r\n}\r\n"); });
            EXPECT_EQ(raised.code, c.held ? KRNoErr : KRErrBadFormat);
            if (c.held) {
                EXPECT_NE(Written(part).find(key + " " + c.value + "\r\n"), std::string::npos)
                    << Written(part);
            }
        }
}

} // namespace kfleafpartsectiontest
