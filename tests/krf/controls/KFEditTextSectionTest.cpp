// The edit text's 'ETxt' section and its info block 'TInf': the defaults write only what
// every part writes, each change writes its token in table order, records read in any
// order write back byte for byte, and what reading sets besides the fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "controls/KFEditTextPart.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFEditTextResources.h"
#include "support/KFPartTestSupport.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace kfedittextsectiontest {

// A field made in the program, with none of the adjustments that loading a record makes: its spin
// box is still allowed, and its copy of the multi-line flag stays off even when its info says
// several lines. Tests that need the loaded state have to write the field and read it back.
TKRCountedPtr<TKFEditTextPart> NewField()
{
    TKRCountedPtr<TKFEditTextPart> part;
    TKFEditTextPart::Create(part);
    return part;
}

// The cast is unchecked, so a caller first asserts that the part is there and passes it only where
// the record names TKFEditTextPart as its class.
TKFEditTextPart* AsField(const TKRCountedPtr<TKFLeafPart>& part)
{
    return static_cast<TKFEditTextPart*>(part.Get());
}

// The record of an edit text: the leaf tokens of the part, then its own.
std::string Record(TKFLeafPart* part, const std::string& own)
{
    // The leaf tokens are taken from the part itself, so comparing with this record tests the
    // part's own tokens and not the leaf's. It has to be built from the part in the state that is
    // compared, after its last change.
    return KFPartRecord("TKFEditTextPart", "ETxt {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

// A made part writes version 0 and a part that was read writes version 1. This turns the record of
// a made part into what the part read from it is expected to write, so that the rest can be
// compared byte for byte.
std::string ReadVersion(std::string text)
{
    // The search goes on from the place just replaced: the text there no longer matches, so the
    // loop moves on and ends, and the replacement has the same length, so the rest of the record
    // does not shift.
    for (size_t at = text.find("PVrs 0"); at != std::string::npos; at = text.find("PVrs 0", at))
        text.replace(at, 6, "PVrs 1");
    return text;
}

// Holds the edit text's resources open for the whole of a test. The fatal check in SetUp keeps a
// test body from running when they did not open, which would otherwise show up as unrelated
// failures.
class EditTextSection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fResources.IsOpen()); }
    kfedittext::ResourceFile fResources;
};

TEST_F(EditTextSection, ADefaultFieldWritesItsTextTheAlertFlagAndAnEmptyInfo)
{
    TKRCountedPtr<TKFEditTextPart> field = NewField();
    EXPECT_STREQ(field->GetClassName(), "TKFEditTextPart");
    EXPECT_EQ(field->GetSectionKey(), KFCode("ETxt"));
    const std::string written = KFWrittenRecord(field);
    // Text, Ntfy and TInf are written even when nothing was changed, while the allowed spin box
    // leaves no token. That is why SpnB shows up in the second record below, where loading has
    // switched it off.
    EXPECT_EQ(written, Record(field, "Text \"\"\r\nNtfy 1\r\nTInf {\r\n}\r\n"));

    // Loading switches the spin box off for a text, and the record says so from then
    // on; that record reads and writes byte for byte.
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetClassName(), "TKFEditTextPart");
    const std::string rewritten = KFWrittenRecord(back);
    EXPECT_EQ(rewritten, Record(back, "Text \"\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\n}\r\n"));
    EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(rewritten)), rewritten);
}

// A disabled field does not take the keys, but its record keeps the flag it was given:
// enabled again after a load, it takes them as before.
TEST_F(EditTextSection, ADisabledFieldWritesTheTargetFlagItWasGiven)
{
    for (const bool accepts : {true, false}) {
        TKRCountedPtr<TKFEditTextPart> field = NewField();
        // Set before the field is disabled: the answer of AcceptsFirstResponder joins this flag
        // with the enabled state, and the record must carry the flag rather than that answer.
        field->SetAcceptsFirstResponder(accepts);
        field->SetEnabled(false);
        EXPECT_FALSE(field->AcceptsFirstResponder());
        const std::string written = KFWrittenRecord(field);
        EXPECT_NE(written.find(accepts ? "Targ 1\r\n" : "Targ 0\r\n"), std::string::npos)
            << written;
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
        ASSERT_TRUE(back);
        const std::string read = KFWrittenRecord(back);
        EXPECT_NE(read.find(accepts ? "Targ 1\r\n" : "Targ 0\r\n"), std::string::npos) << read;
        back->SetEnabled(true);
        EXPECT_EQ(AsField(back)->AcceptsFirstResponder(), accepts);
        back->SetEnabled(false);
        // Disabled once more, the part writes the very record it wrote after loading, so switching
        // it on and off has left no trace in the stored flag.
        EXPECT_EQ(KFWrittenRecord(back), read);
    }
}

// One change to a default info and the lines it should add to the 'TInf' block. An empty string
// says that the change must leave the block empty.
struct InfoCase {
    const char* name;
    std::function<void(TEditTextInfo&)> change;
    std::string tokens; // inside 'TInf'
};

TEST_F(EditTextSection, EachInfoChangeWritesItsTokenAndAllOfThemComeInTableOrder)
{
    const InfoCase cases[] = {
        {"integer kind", [](TEditTextInfo& i) { i.textKind = 1; }, "TxtK 1\r\n"},
        {"minimum", [](TEditTextInfo& i) { i.minimum = -2.5f; }, "TMin -2.5\r\n"},
        {"maximum", [](TEditTextInfo& i) { i.maximum = 250.0f; }, "TMax 250\r\n"},
        {"display unit", [](TEditTextInfo& i) { i.displayUnit = 3; }, "TBmp 3\r\n"},
        {"length", [](TEditTextInfo& i) { i.maxLength = 12; }, "MaxS 12\r\n"},
        {"decimals", [](TEditTextInfo& i) { i.decimals = 4; }, "TDec 4\r\n"},
        {"negative decimals", [](TEditTextInfo& i) { i.decimals = -1; }, "TDec -1\r\n"},
        {"justification", [](TEditTextInfo& i) { i.justification = 4; }, "Just 4\r\n"},
        {"spacing", [](TEditTextInfo& i) { i.spacing = 1.25f; }, "Spac 1.25\r\n"},
        {"range", [](TEditTextInfo& i) { i.rangeCheck = 1; }, "Rang 1\r\n"},
        {"units", [](TEditTextInfo& i) { i.units = 1; }, "Unit 1\r\n"},
        {"several lines", [](TEditTextInfo& i) { i.multiLine = 1; }, "MLin 1\r\n"},
        {"no unit shown", [](TEditTextInfo& i) { i.showUnit = 0; }, "ShUn 0\r\n"},
        {"multiplier", [](TEditTextInfo& i) { i.multiplier = 0.5f; }, "Mult 0.5\r\n"},
        // Neither stored: they come from the program.
        {"value unit and resolution",
         [](TEditTextInfo& i) {
             i.valueUnit = 7;
             i.resolution = 300;
         },
         ""},
        // Compared exactly: -0 equals 0.
        {"a negative zero spacing", [](TEditTextInfo& i) { i.spacing = -0.0f; }, ""},
        {"every one",
         [](TEditTextInfo& i) {
             // Set from the last token of the table to the first, and to values that differ from
             // the defaults, so each stored field has to show up in the expected order from TxtK
             // to Mult.
             i.multiplier = 3.0f;
             i.showUnit = 0;
             i.multiLine = 1;
             i.units = 1;
             i.rangeCheck = 1;
             i.spacing = 2.0f;
             i.justification = 2;
             i.decimals = 0;
             i.maxLength = 40;
             i.displayUnit = 6;
             i.maximum = 9.0f;
             i.minimum = 1.0f;
             i.textKind = 2;
         },
         "TxtK 2\r\nTMin 1\r\nTMax 9\r\nTBmp 6\r\nMaxS 40\r\nTDec 0\r\nJust 2\r\nSpac 2\r\n"
         "Rang 1\r\nUnit 1\r\nMLin 1\r\nShUn 0\r\nMult 3\r\n"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFEditTextPart> field = NewField();
        TEditTextInfo info;
        c.change(info);
        const std::string tokens = "Ntfy 1\r\nTInf {\r\n" + c.tokens + "}\r\n";
        // A text keeps its empty text; a made part allows a spin box whatever its kind.
        field->SetTextInfo(info);
        if (info.textKind == 0) {
            // This is the made field, before any reading. With several lines it writes MLin 1 in
            // its info but neither SpnB 0 nor FilP 1, because SetTextInfo does not make the
            // adjustments of a load. The other kinds are checked through reading alone.
            EXPECT_EQ(KFWrittenRecord(field), Record(field, "Text \"\"\r\n" + tokens));
        }
        // As read: a kind set by reading leaves the text alone, texts, codes and several
        // lines have no spin box, and several lines fill their parent.
        const bool noSpinBox = info.textKind == 0 || info.textKind == 3 || info.multiLine;
        // The record as a loaded part should write it, apart from its version. The integer kind on
        // one line gets neither extra token; the last case, a real on several lines, gets SpnB 0
        // before Ntfy and FilP 1 after the info block.
        const std::string record =
            Record(field, std::string("Text \"\"\r\n") + (noSpinBox ? "SpnB 0\r\n" : "") + tokens +
                              (info.multiLine ? "FilP 1\r\n" : ""));
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(record);
        ASSERT_TRUE(back);
        TEditTextInfo read;
        AsField(back)->GetTextInfo(read);
        TEditTextInfo expected = info;
        // What is not stored comes back as the defaults.
        expected.valueUnit = TEditTextInfo().valueUnit;
        expected.resolution = TEditTextInfo().resolution;
        EXPECT_EQ(read.textKind, expected.textKind);
        EXPECT_EQ(read.minimum, expected.minimum);
        EXPECT_EQ(read.maximum, expected.maximum);
        EXPECT_EQ(read.displayUnit, expected.displayUnit);
        EXPECT_EQ(read.valueUnit, expected.valueUnit);
        EXPECT_EQ(read.resolution, expected.resolution);
        EXPECT_EQ(read.maxLength, expected.maxLength);
        EXPECT_EQ(read.decimals, expected.decimals);
        EXPECT_EQ(read.justification, expected.justification);
        // For the negative zero no token was written, so 0 comes back where -0 was set; the two
        // compare equal, and the case passes.
        EXPECT_EQ(read.spacing, expected.spacing);
        EXPECT_EQ(read.multiplier, expected.multiplier);
        EXPECT_EQ(read.rangeCheck, expected.rangeCheck);
        EXPECT_EQ(read.units, expected.units);
        EXPECT_EQ(read.multiLine, expected.multiLine);
        EXPECT_EQ(read.showUnit, expected.showUnit);
        const std::string written = KFWrittenRecord(back);
        // The record was built on the leaf tokens of the made field, so its version has to be
        // raised before the two texts can match.
        EXPECT_EQ(written, ReadVersion(record)) << "byte for byte";
    }
}

TEST_F(EditTextSection, AnUnorderedFloatIsWrittenAndThePartsDefaultInfoWritesNone)
{
    TKFEditTextInfo info;
    TKRstrstream none(KRTranscoderUTF8);
    info.WriteTokens(none);
    EXPECT_EQ(WrittenText(none), "");
    EXPECT_EQ(info.GetSectionKey(), KFCode("ETIn"));

    // A NaN is unequal to every number, the default included, so a writer that compares with the
    // default takes it for a change and writes it.
    info.spacing = std::numeric_limits<float>::quiet_NaN();
    TKRstrstream out(KRTranscoderUTF8);
    info.WriteTokens(out);
    // Only the key is compared, as the spelling of a NaN is not what is tested here. Looking at
    // the very start also shows that no other token came before it.
    EXPECT_EQ(WrittenText(out).compare(0, 5, "Spac "), 0) << WrittenText(out);
}

TEST_F(EditTextSection, UnitsAreWrittenWheneverTheyAreOnForOneLineAndSeveral)
{
    // The record read here already holds SpnB 0, as loading would set it for a text, so what is
    // written back differs from what was read by FilP alone, and by that only with several lines.
    for (const bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "several lines" : "one line");
        const std::string own =
            std::string("Text \"\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\nUnit 1\r\n") +
            (lines ? "MLin 1\r\n" : "") + "}\r\n";
        TKRCountedPtr<TKFLeafPart> part =
            KFReadPartRecord(KFPartRecord("TKFEditTextPart", "ETxt {\r\n" + own + "}\r\n"));
        ASSERT_TRUE(part);
        // Several lines fill their parent: that is written too.
        EXPECT_EQ(KFWrittenRecord(part), Record(part, own + (lines ? "FilP 1\r\n" : "")));
    }
}

// A record's tokens in one order, and the single text that this order and its reverse must both
// write.
struct ReadCase {
    const char* name;
    // A block stands whole in one entry. Reversing the entries then moves it as a unit, and the
    // order within it stays: the two UMID lines of a binding are still 7 before 9.
    std::vector<std::string> lines; // the tokens read, one entry each
    std::string written;            // the part's own tokens written back
};

TEST_F(EditTextSection, RecordsReadInAnyOrderWriteTheirTokensBackInTableOrder)
{
    const ReadCase cases[] = {
        {"every option of the part",
         {"FilP 1\r\n", "ColB {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n", "ASSB 1\r\n",
          "AUMb {\r\nUMID 7\r\nUMID 9\r\n}\r\n", "Ntfy 0\r\n", "SpnB 0\r\n", "NtyA 1\r\n",
          "Text \"Width\"\r\n", "TInf {\r\nTxtK 2\r\n}\r\n"},
         "Text \"Width\"\r\nNtyA 1\r\nSpnB 0\r\nASSB 1\r\nNtfy 0\r\nTInf {\r\nTxtK 2\r\n}\r\n"
         "AUMb {\r\nUMID 7\r\nUMID 9\r\n}\r\nFilP 1\r\nColB {\r\nRedT 1\r\nGrnT 2\r\nBluT "
         "3\r\n}\r\n"},
        {"a background of another role",
         {"ColB {\r\nCLID HlCl\r\n}\r\n"},
         "Text \"\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\n}\r\nColB {\r\nCLID HlCl\r\n}\r\n"},
        // Reading clears the role first: channels alone name black without a role.
        {"black channels are not the default background",
         {"ColB {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\n}\r\n"},
         "Text \"\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\n}\r\nColB {\r\nRedT 0\r\nGrnT 0\r\nBluT "
         "0\r\n}\r\n"},
        {"the default role writes no background",
         {"ColB {\r\nCLID TxVL\r\n}\r\n", "Text \"a\"\r\n"},
         "Text \"a\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\n}\r\n"},
        {"a number keeps its spin box, and an unknown key is kept",
         {"SpnB 1\r\n", "Zzzz 4\r\n", "TInf {\r\nTxtK 1\r\n}\r\n"},
         "Text \"\"\r\nNtfy 1\r\nTInf {\r\nTxtK 1\r\n}\r\n"},
        {"a text loses its spin box whatever the record says",
         {"SpnB 1\r\n", "Text \"x\"\r\n"},
         "Text \"x\"\r\nSpnB 0\r\nNtfy 1\r\nTInf {\r\n}\r\n"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the entries are turned round after a pass and the table is constant.
        std::vector<std::string> lines = c.lines;
        std::string previous;
        // The first pass reads the entries as listed, the second reads them reversed. A setting
        // that depended on an earlier token, such as the spin box on the kind in TInf, would come
        // out differently in one of them.
        for (int pass = 0; pass < 2; ++pass) {
            std::string tokens;
            for (const std::string& line : lines)
                tokens += line;
            TKRCountedPtr<TKFLeafPart> part =
                KFReadPartRecord(KFPartRecord("TKFEditTextPart", "ETxt {\r\n" + tokens + "}\r\n"));
            ASSERT_TRUE(part);
            const std::string written = KFWrittenRecord(part);
            EXPECT_EQ(written, Record(part, c.written));
            // What was written is read and written again, so the table order is itself a stable
            // form of the record.
            EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
            if (pass == 1) {
                EXPECT_EQ(written, previous) << "the other order gives the same part";
            }
            previous = written;
            std::reverse(lines.begin(), lines.end());
        }
    }
}

// Each case reads the same text, 12.5, with another info, and checks the state that reading
// derives from the two.
TEST_F(EditTextSection, ReadingSetsTheCopiesTheCachedValueAndTheSpinBoxPermission)
{
    struct Case {
        const char* name;
        std::string info;
        bool spinBox;
        bool multiLine;
        bool fillParent;
        float cached;
    };
    // The cached value is the number in the text divided by the multiplier: 12.5 / 2 = 6.25 for
    // the real, and 12.5 where no multiplier is given. The integer kind does not round it. Several
    // lines take the spin box even from an integer and make the field fill its parent.
    const Case cases[] = {
        {"text", "", false, false, false, 12.5f},
        {"an integer", "TxtK 1\r\n", true, false, false, 12.5f},
        {"a real with a multiplier", "TxtK 2\r\nMult 2\r\n", true, false, false, 6.25f},
        {"a code", "TxtK 3\r\n", false, false, false, 12.5f},
        {"an integer on several lines", "TxtK 1\r\nMLin 1\r\n", false, true, true, 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(
            "TKFEditTextPart", "ETxt {\r\nText \"12.5\"\r\nTInf {\r\n" + c.info + "}\r\n}\r\n"));
        ASSERT_TRUE(part);
        TKFEditTextPart* field = AsField(part);
        EXPECT_EQ(field->IsSpinBoxAllowed(), c.spinBox);
        EXPECT_EQ(field->IsMultiLine(), c.multiLine);
        EXPECT_EQ(field->IsFillParent(), c.fillParent);
        // The exact comparison of floats holds because 12.5 and 6.25 both have exact binary forms.
        EXPECT_EQ(field->GetCachedValue(), c.cached);
        // Setting the text while reading does not count as an edit, and the field is laid out by
        // the time the reader returns it.
        EXPECT_EQ(field->GetPendingEdits(), 0u);
        EXPECT_TRUE(field->IsLaidOut());
    }

    // The copy of the multi-line flag follows reading, not later changes of the info.
    TKRCountedPtr<TKFEditTextPart> field = NewField();
    TEditTextInfo info;
    info.multiLine = 1;
    field->SetTextInfo(info);
    EXPECT_FALSE(field->IsMultiLine());
    EXPECT_FALSE(field->IsFillParent());
}

TEST_F(EditTextSection, ALoadedTextIsBrokenIntoItsLines)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(
        "TKFEditTextPart", "ETxt {\r\nText \"ab\rcd\r\"\r\nTInf {\r\nMLin 1\r\n}\r\n}\r\n"));
    ASSERT_TRUE(part);
    TKFEditTextPart* field = AsField(part);
    ASSERT_EQ(field->CountLines(), 3u);
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(field->GetLineRange(2, start, end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 5u);
    EXPECT_TRUE(field->GetLineRange(3, start, end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 6u);
}

TEST_F(EditTextSection, ATreeLoadedFromAResourceShowsTheSpinBoxesAlwaysShown)
{
    std::string tree;
    {
        // The made tree lives in this block only; what goes on from here is its written text, so
        // the spin boxes checked below come from loading and not from the fields made here.
        TKRCountedPtr<TKFNodePart> root;
        TKFNodePart::Create(root);
        // The integer is set to always show its spin box, and so is the text, which may not have
        // one; the real may have one but is not set to show it. Only the first is therefore shown
        // after the load.
        const uint32_t kinds[] = {KFEditTextKindInteger, KFEditTextKindText, KFEditTextKindReal};
        for (int32_t i = 0; i < 3; ++i) {
            TKRCountedPtr<TKFEditTextPart> field = NewField();
            field->SetPartID(i + 1);
            TEditTextInfo info;
            info.textKind = kinds[i];
            field->SetTextInfo(info);
            // The third may show its spin box but need not.
            field->SetAlwaysShowsSpinBox(i < 2);
            root->AddChild(field);
        }
        tree = KFWrittenRecord(root);
    }
    KRTempFolder folder;
    ResourceFileBuilder b;
    kfedittext::AddEditTextResources(b);
    // The resource's data is the written record itself, byte for byte, with the edit text's own
    // resources in the same file.
    b.Add(FourCC("Node"), 128, std::vector<uint8_t>(tree.begin(), tree.end()));
    TKRResourceFile* file = KROpenResourceImage(folder / "tree.rsrc", b.Build());
    ASSERT_NE(file, nullptr);
    TKRCountedPtr<TKFLeafPart> part;
    KFLoadPartFromResource(KFCode("Node"), 128, &part, true);
    ASSERT_TRUE(part);
    const bool shown[] = {true, false, false};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        auto* field = static_cast<TKFEditTextPart*>(part->FindPartByIDPtr(i + 1, nullptr));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->IsSpinBoxShown(), shown[i]) << "a text never shows one";
        EXPECT_TRUE(field->IsLaidOut());
        // An empty text still has one line.
        EXPECT_EQ(field->CountLines(), 1u);
    }
    // The tree is closed and released before the file it was loaded from is deleted; the test owns
    // both.
    part->Close();
    part = nullptr;
    delete file;
}

TEST_F(EditTextSection, MalformedRecordsRaiseTheirError)
{
    // The first three give a number where a block must open, which is a format error. In the last
    // two the input runs out: the brace added below closes TInf instead of ETxt, and the open
    // quote swallows that brace and all that follows.
    const struct {
        const char* name;
        std::string section;
        KRErr code;
    } cases[] = {
        {"an info that is no block", "TInf 5\r\n", KRErrBadFormat},
        {"a background that is no block", "ColB 3\r\n", KRErrBadFormat},
        {"a binding that is no block", "AUMb 7\r\n", KRErrBadFormat},
        {"an info block never closed", "TInf {\r\nTxtK 1\r\n", KRErrEndOfFile},
        {"a text never closed", "Text \"abc", KRErrEndOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaisedError raised = Raised([&] {
            KFReadPartRecord(KFPartRecord("TKFEditTextPart", "ETxt {\r\n" + c.section + "}\r\n"));
        });
        EXPECT_EQ(raised.code, c.code);
    }
}

} // namespace kfedittextsectiontest
