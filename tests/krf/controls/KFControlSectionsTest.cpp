// The part-record sections of the static text, the buttons and the line, rect and frame
// parts: each class's tokens in the order of its table after the leaf part's, records
// that read back and write again byte for byte, keys in any order, and the values a
// reading changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/KFButtonPart.h"
#include "controls/KFEditButtonPart.h"
#include "controls/KFFramePart.h"
#include "controls/KFIconButtonPart.h"
#include "controls/KFLinePart.h"
#include "controls/KFRectPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFButtonResources.h"
#include "support/KFPartTestSupport.h"

namespace kfcontrolsectionstest {

// The search goes on behind each replacement, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the string would grow without end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The node part's own tokens of a frame without children.
const std::string kNodeTokens = "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nCInN 1\r\n";
// Stands before the text button's defaults on purpose: strings at namespace level in one source
// file are built in the order they are written, and the next one is made from this one.
const std::string kButtonDefaults = "Stik 0\r\nTgOf 0\r\nInit 0\r\n";
const std::string kTextButtonDefaults =
    kButtonDefaults +
    "Titl \"\"\r\nOutl 0\r\nRtrn 0\r\nEscp 0\r\nBold 0\r\nFrst 0\r\nImag 10005\r\n";
const std::string kBlackColr = "Colr {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\n}\r\n";

// Makes a part through the class's own Create and returns it as a leaf part, so that one table can
// hold the makers of all the classes.
template <class T> TKRCountedPtr<TKFLeafPart> Made()
{
    TKRCountedPtr<T> part;
    T::Create(part);
    return TKRCountedPtr<TKFLeafPart>(part.Get());
}

// The buttons' resources are there: the text buttons make their images and the icons
// load.
class ControlSections : public ::testing::Test {
protected:
    // An ASSERT here keeps the test body from running, so missing resources show up once and not
    // as a row of wrong records.
    void SetUp() override { ASSERT_TRUE(fResources.IsOpen()); }

    // The record of the class around the section: its key, the leaf tokens of the
    // part, the tokens given (and, for a frame, the node's before them).
    static std::string Record(TKFLeafPart* part, const std::string& own)
    {
        // The key is a number of four characters with the first in the top byte. For 'Butn',
        // 0x4275746E, the shifts 24, 16, 8 and 0 give 'B', 'u', 't' and 'n' in turn.
        std::string key = "    ";
        const uint32_t code = part->GetSectionKey();
        for (int i = 0; i < 4; ++i)
            key[i] = char(code >> (24 - 8 * i));
        // Only a node part has these tokens, and they come between the leaf tokens and the class's
        // own.
        const std::string node = part->IsNodePart() ? kNodeTokens : "";
        return KFPartRecord(part->GetClassName(),
                            key + " {\r\n" + KFLeafTokens(part) + node + own + "}\r\n");
    }

    // Made anew with the fixture for each test and held until it ends, so images can load at any
    // time in the test body.
    kfbutton::ResourceFile fResources;
};

struct DefaultCase {
    const char* className;
    std::function<TKRCountedPtr<TKFLeafPart>()> make;
    // Written out as text and not taken from the part, so a changed key is noticed here; Record
    // asks the part itself and would follow the change.
    const char* sectionKey;
    std::string tokens;
};

TEST_F(ControlSections, EachClassWritesItsDefaultsInTheOrderOfItsTable)
{
    // The dialog button's tokens are the text button's with one more at the end. The edit button
    // has the key 'Part' and adds nothing, and a default line writes no colour while a default
    // rect writes black.
    const DefaultCase cases[] = {
        {"TKFStaticTextPart", Made<TKFStaticTextPart>, "STxt",
         "Just 8\r\nTitl \"\"\r\nWrap 0\r\nOrie 0\r\n"},
        {"TKFButtonPart", Made<TKFButtonPart>, "Butn", kButtonDefaults},
        {"TKFTextButtonPart", Made<TKFTextButtonPart>, "TBtn", kTextButtonDefaults},
        {"TKFDialogButtonPart", Made<TKFDialogButtonPart>, "dBtn",
         kTextButtonDefaults + "dbID -1\r\n"},
        {"TKFIconButtonPart", Made<TKFIconButtonPart>, "IcnB", kButtonDefaults + "ButF 0\r\n"},
        {"TKFEditButtonPart", Made<TKFEditButtonPart>, "Part", ""},
        {"TKFLinePart", Made<TKFLinePart>, "Line", ""},
        {"TKFRectPart", Made<TKFRectPart>, "RctP", kBlackColr + "Sunk 1\r\nThkB 0\r\nThkn 2\r\n"},
        {"TKFFramePart", Made<TKFFramePart>, "Node", "fWid 1\r\nfKin 15\r\nfShd 0\r\n"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.className);
        TKRCountedPtr<TKFLeafPart> part = c.make();
        ASSERT_TRUE(part);
        EXPECT_STREQ(part->GetClassName(), c.className);
        const std::string node = part->IsNodePart() ? kNodeTokens : "";
        const std::string expected =
            KFPartRecord(c.className, std::string(c.sectionKey) + " {\r\n" + KFLeafTokens(part) +
                                          node + c.tokens + "}\r\n");
        // The expected text takes its leaf tokens from the same part, so what is really compared
        // is the class name, the key and the tokens of the table.
        const std::string written = KFWrittenRecord(part);
        EXPECT_EQ(written, expected);

        // Read back: the same class, and the same text but for the version a read part
        // has; written again it stays.
        TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->GetClassName(), c.className);
        const std::string rewritten = KFWrittenRecord(back);
        // Each version in the record changes from 0 to 1 and nothing else may.
        EXPECT_EQ(rewritten, Replaced(written, "PVrs 0", "PVrs 1"));
        // From the second writing on the text is stable, since the version is then already 1.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(rewritten)), rewritten);
    }
}

struct ReadCase {
    const char* name;
    const char* className;
    const char* sectionKey;
    // Each entry must be a whole token with its line end, blocks in braces included, because the
    // entries are reversed as units and joined without separators.
    std::vector<std::string> lines; // the tokens read, one entry each
    std::string written;            // the class's own tokens written back
    bool anyOrder = true;           // read once more with the lines reversed
};

TEST_F(ControlSections, RecordsReadInAnyOrderWriteTheirValuesBackInTableOrder)
{
    // One letter repeated, so that the length of the title that is kept shows where it was cut.
    const std::string flatTitle(62, 'x');
    // 62 bytes, then a character of two bytes that would end at byte 64, then more.
    const std::string longTitle = flatTitle + "\xC3\xA9" + "abcdef";
    // 62 + 2 + 6 bytes. The letters after the accented character are a literal of their own
    // because a hex escape takes in every hex digit that follows, and 'a' to 'f' are such digits.
    ASSERT_EQ(longTitle.size(), 70u);
    // Icon numbers carry a flag above the id: 65664 is 65536 + 128, icon 128 to be kept, while 130
    // is an icon without the flag. 'ButF 4' turns 'TgOf' on and leaves 'Stik' off; 'ButF 6' turns
    // both on. That case is read in one order only, because reversed, the two zeros would come
    // after 'ButF' and count instead. A colour given by its index, 'CInd 1', is written back as
    // the role 'MAVL'.
    const ReadCase cases[] = {
        {"a label coloured by role 1 on black",
         "TKFStaticTextPart",
         "STxt",
         {"Titl \"Total\"\r\n", "Just 2\r\n",
          "Fill {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\nCInd 1\r\n}\r\n", "Orie 1\r\n", "Wrap 1\r\n"},
         "Just 2\r\nTitl \"Total\"\r\nWrap 1\r\nOrie 1\r\nFill {\r\nCLID MAVL\r\n}\r\n"},
        {"black by its channels writes no fill",
         "TKFStaticTextPart",
         "STxt",
         {"Fill {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\n}\r\n"},
         "Just 8\r\nTitl \"\"\r\nWrap 0\r\nOrie 0\r\n"},
        {"a sticky button that announces its activation",
         "TKFButtonPart",
         "Butn",
         {"Init 1\r\n", "TgOf 0\r\n", "Stik 1\r\n"},
         "Stik 1\r\nTgOf 0\r\nInit 1\r\n"},
        {"a text button's face is always the standard one",
         "TKFTextButtonPart",
         "TBtn",
         {"Imag 300\r\n", "Titl \"OK\"\r\n", "Rtrn 1\r\n", "Frst 1\r\n"},
         kButtonDefaults +
             "Titl \"OK\"\r\nOutl 0\r\nRtrn 1\r\nEscp 0\r\nBold 0\r\nFrst 1\r\nImag 10005\r\n"},
        {"a title of 70 bytes is cut at a whole character",
         "TKFTextButtonPart",
         "TBtn",
         {"Titl \"" + longTitle + "\"\r\n"},
         kButtonDefaults + "Titl \"" + flatTitle +
             "\"\r\nOutl 0\r\nRtrn 0\r\nEscp 0\r\nBold 0\r\nFrst 0\r\nImag 10005\r\n"},
        {"a dialog button keeps its id",
         "TKFDialogButtonPart",
         "dBtn",
         {"dbID 2\r\n", "Escp 1\r\n", "Titl \"Cancel\"\r\n"},
         kButtonDefaults + "Titl \"Cancel\"\r\nOutl 0\r\nRtrn 0\r\nEscp 1\r\nBold 0\r\nFrst "
                           "0\r\nImag 10005\r\ndbID 2\r\n"},
        {"an icon kept and one not",
         "TKFIconButtonPart",
         "IcnB",
         {"HIOf 130\r\n", "IcOn 65664\r\n", "ButF 4\r\n"},
         "Stik 0\r\nTgOf 1\r\nInit 0\r\nIcOn 65664\r\nHIOf 130\r\nButF 4\r\n"},
        {"'ButF' after 'Stik' and 'TgOf' wins",
         "TKFIconButtonPart",
         "IcnB",
         {"Stik 0\r\n", "TgOf 0\r\n", "ButF 6\r\n"},
         "Stik 1\r\nTgOf 1\r\nInit 0\r\nButF 6\r\n",
         false},
        {"a line keeps the colour of its record",
         "TKFLinePart",
         "Line",
         {"Colr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n"},
         "Colr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n"},
        {"a thick border",
         "TKFRectPart",
         "RctP",
         {"Thkn 4\r\n", "ThkB 1\r\n", "Sunk 0\r\n",
          "Colr {\r\nRedT 9\r\nGrnT 8\r\nBluT 7\r\n}\r\n"},
         "Colr {\r\nRedT 9\r\nGrnT 8\r\nBluT 7\r\n}\r\nSunk 0\r\nThkB 1\r\nThkn 4\r\n"},
        {"a frame's roles",
         "TKFFramePart",
         "Node",
         // Without 'CInN' a node's children would follow its block.
         {"fCol BkCl\r\n", "fShd 1\r\n", "fKin 5\r\n", "CInN 1\r\n", "fFil BkVL\r\n", "fWid 3\r\n"},
         "fWid 3\r\nfKin 5\r\nfShd 1\r\nfFil BkVL\r\nfCol BkCl\r\n"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = c.lines;
        std::string previous;
        // The first pass reads the tokens as listed and the second reversed; a case where the
        // order matters gets the first pass only.
        for (int pass = 0; pass < (c.anyOrder ? 2 : 1); ++pass) {
            std::string tokens;
            for (const std::string& line : lines)
                tokens += line;
            TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
                KFPartRecord(c.className, std::string(c.sectionKey) + " {\r\n" + tokens + "}\r\n"));
            ASSERT_TRUE(part);
            EXPECT_STREQ(part->GetClassName(), c.className);
            const std::string written = KFWrittenRecord(part);
            // Record takes the leaf tokens from the part just read, so its version and other leaf
            // values agree by themselves and only the class's own tokens are under test.
            EXPECT_EQ(written, Record(part, c.written));
            EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
            if (pass == 1) {
                EXPECT_EQ(written, previous) << "the other order gives the same part";
            }
            // Kept for the next pass, which must write the same text from the reversed lines.
            previous = written;
            std::reverse(lines.begin(), lines.end());
        }
    }
}

TEST_F(ControlSections, ReadingSetsTheFieldsTheTokensName)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
        KFPartRecord("TKFTextButtonPart", "TBtn {\r\nImag 300\r\nTitl \"OK\"\r\n}\r\n"));
    // The cast is not checked at run time; it relies on the class name in the record above, as do
    // the two further down.
    auto* button = static_cast<TKFTextButtonPart*>(part.Get());
    EXPECT_EQ(button->GetFaceImageID(), 10005);
    ASSERT_NE(button->GetFaceImage(), nullptr) << "made after reading";
    EXPECT_EQ(button->GetFaceImage()->GetResourceID(), 10005);
    ASSERT_NE(button->GetFocusImage(), nullptr);
    // The focus image has an id of its own, one below the face's, and no token in the record names
    // it.
    EXPECT_EQ(button->GetFocusImage()->GetResourceID(), 10004);

    part = KFReadPartRecord(KFPartRecord("TKFIconButtonPart", "IcnB {\r\nIcOn 65664\r\n}\r\n"));
    auto* icon = static_cast<TKFIconButtonPart*>(part.Get());
    TKFIconButtonPart::IconEntry entry;
    ASSERT_TRUE(TKFIconButtonPart::GetIconEntry(icon->GetIcon(TKFIconButtonPart::kIconOn), entry));
    // 65664 less the flag of 65536 leaves 128.
    EXPECT_EQ(entry.id, 128);
    EXPECT_TRUE(entry.keep);

    // The frame's colour role is looked up while reading; a later scheme is not followed.
    const TKRColorScheme saved = g_KRColorScheme;
    part = KFReadPartRecord(KFPartRecord("TKFFramePart", "Node {\r\nfCol BkCl\r\nCInN 1\r\n}\r\n"));
    auto* frame = static_cast<TKFFramePart*>(part.Get());
    TKRColorRGB16 colour;
    frame->GetFrameColor(colour);
    EXPECT_EQ(colour, KFSchemeColor(KFCode("BkCl")));
    g_KRColorScheme.SetBackgroundColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
    frame->GetFrameColor(colour);
    // The scheme now gives the new background while the frame still holds the one it read, so the
    // two must differ.
    EXPECT_NE(colour, KFSchemeColor(KFCode("BkCl")));
    g_KRColorScheme = saved;
    // A colour set directly is drawn but never written.
    frame->SetFrameColor(TKRColorRGB16(1, 2, 3));
    // The role read from the record is still written after the direct colour replaced it on
    // screen, so 'BkCl' appears and 1, 2, 3 do not.
    EXPECT_EQ(KFWrittenRecord(frame),
              Record(frame, "fWid 1\r\nfKin 15\r\nfShd 0\r\nfCol BkCl\r\n"));
}

TEST_F(ControlSections, AFrameWritesItsTokensAfterItsChildren)
{
    TKRCountedPtr<TKFFramePart> frame;
    TKFFramePart::Create(frame);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetTitle(TKRString15("Name"));
    frame->AddChild(label);
    // The label's record as written alone is expected unchanged inside the frame's 'Chld' block.
    const std::string child = KFWrittenRecord(label);
    // The node tokens are spelled out here because the children stand in their midst, between
    // 'OtoF' and 'CInN'; the constant above holds only for a frame without any.
    const std::string expected = KFPartRecord(
        "TKFFramePart", "Node {\r\n" + KFLeafTokens(frame) +
                            "ImgT {\r\n}\r\ntile 0\r\nDynS 0\r\nOtoF 0\r\nChld {\r\n" + child +
                            "}\r\nCInN 1\r\nfWid 1\r\nfKin 15\r\nfShd 0\r\n}\r\n");
    EXPECT_EQ(KFWrittenRecord(frame), expected);
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(expected);
    ASSERT_TRUE(back);
    auto* node = static_cast<TKFFramePart*>(back.Get());
    // Must hold before the first child is used below.
    ASSERT_EQ(node->GetChildCount(), 1);
    EXPECT_STREQ(node->GetChildren()[0]->GetClassName(), "TKFStaticTextPart");
}

} // namespace kfcontrolsectionstest
