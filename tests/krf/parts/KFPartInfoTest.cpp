/*
 * Checks how a part's record of settings turns into token text and back. Two helpers carry the
 * tests: Read puts entries into a block and loads them into a record, and Written returns the text
 * the record then produces. Comparing that text shows both what reading kept and what writing
 * leaves out. An entry at its default is normally omitted, but not when the part's class started
 * it at another value before the read, so the order of class values first, then reading, then
 * writing matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "KRTokenHandlers.h"
#include "parts/KFPartInfo.h"
#include "support/StreamTestSupport.h"

namespace {

std::string Written(TKFPartInfo& info)
{
    TKRstrstream out(KRTranscoderUTF8);
    info.WriteTokens(out);
    return WrittenText(out);
}

void Read(TKFPartInfo& info, const std::string& entries)
{
    // The entries get their enclosing braces here. WriteTokens puts out none of its own, so text
    // from Written can be handed straight back to Read. Each entry must end with its own line
    // break, or the closing brace would join it.
    TextInput in("{\r\n" + entries + "}\r\n");
    info.ReadBlock(*in);
}

TEST(PartInfo, Defaults)
{
    TKFPartInfo info;
    EXPECT_EQ(info.infoVersion, 2);
    EXPECT_EQ(info.dataFamily, 0);
    EXPECT_EQ(info.enableFamily, 0);
    EXPECT_EQ(info.dataScale, 1.0f);
    // The list and menu ids start at -1, which means none, while the indexes and the cursor id
    // start at 0.
    EXPECT_EQ(info.helpListID, -1);
    EXPECT_EQ(info.helpIndex, 0);
    EXPECT_EQ(info.toolTipListID, -1);
    EXPECT_EQ(info.toolTipIndex, 0);
    EXPECT_EQ(info.textStyle.standardStyle, 2);
    EXPECT_EQ(info.enabled, 1);
    EXPECT_EQ(info.shown, 1);
    EXPECT_EQ(info.delayed, 0);
    EXPECT_EQ(info.embossed, 1);
    // Adding the flags up checks four of them in one line; a failure tells that one is set, but
    // not which.
    EXPECT_EQ(info.sendsData + info.sendsEnable + info.receivesData + info.receivesEnable, 0);
    EXPECT_EQ(info.clipsToParent, 1);
    EXPECT_EQ(info.cursorID, 0);
    EXPECT_FALSE(info.constraints.HasConstraints());
    EXPECT_EQ(info.usesData, 0);
    EXPECT_EQ(info.erasesBackground + info.invalidatesWhole + info.swapsOrientation, 0);
    EXPECT_EQ(info.contextualMenuID, -1);
}

// 'TxtS' is handed to the text-style writer every time; for the style of a new record
// that writer writes nothing, so a record of defaults writes no text at all.
TEST(PartInfo, DefaultsWriteOnlyTheTextStyle)
{
    TKFPartInfo info;
    EXPECT_EQ(Written(info), "");
    // Moving the standard style away from the 2 of a new record makes the style's block appear,
    // with face, size and font name ahead of the style number.
    info.textStyle.standardStyle = -1;
    info.textStyle.face = 2;
    info.textStyle.size = 10;
    info.textStyle.fontName = "Chicago";
    EXPECT_EQ(Written(info), "TxtS {\r\nFace 2\r\nLogS 10\r\nFntN \"Chicago\"\r\nUISt -1\r\n}\r\n");
}

TEST(PartInfo, EveryEntryInTheWritingOrder)
{
    // The fields set here all leave their defaults, since one left alone would be missing from the
    // text. infoVersion is not touched and has no entry below.
    TKFPartInfo info;
    info.dataFamily = 3;
    info.enableFamily = 4;
    info.dataScale = 0.5f;
    info.helpListID = 700;
    info.helpIndex = 2;
    info.toolTipListID = 800;
    info.toolTipIndex = 5;
    info.textStyle.standardStyle = -1;
    info.textStyle.face = 1;
    info.textStyle.size = 12;
    info.textStyle.fontName = "Geneva";
    info.enabled = 0;
    info.shown = 0;
    info.delayed = 1;
    info.embossed = 0;
    info.sendsData = 1;
    info.sendsEnable = 1;
    info.receivesData = 1;
    info.receivesEnable = 1;
    info.clipsToParent = 0;
    info.cursorID = 128;
    // Two of the four edges are enough to bring out the whole constraints block, which lists the
    // edges left at 0 as well.
    info.constraints.stickLeft = 1;
    info.constraints.stickBottom = 1;
    info.usesData = 5;
    info.erasesBackground = 1;
    info.invalidatesWhole = 1;
    info.contextualMenuID = 300;
    info.swapsOrientation = 1;
    const std::string expected = "DatF 3\r\n"
                                 "EnbF 4\r\n"
                                 "DatS 0.5\r\n"
                                 "HlpB 700\r\n"
                                 "HlpI 2\r\n"
                                 "TTpB 800\r\n"
                                 "TTpI 5\r\n"
                                 "TxtS {\r\n"
                                 "Face 1\r\n"
                                 "LogS 12\r\n"
                                 "FntN \"Geneva\"\r\n"
                                 "UISt -1\r\n"
                                 "}\r\n"
                                 "Enab 0\r\n"
                                 "Shwn 0\r\n"
                                 "Dely 1\r\n"
                                 "Embs 0\r\n"
                                 "SndD 1\r\n"
                                 "SndE 1\r\n"
                                 "RcvD 1\r\n"
                                 "RcvE 1\r\n"
                                 "ClpP 0\r\n"
                                 "CrID 128\r\n"
                                 "Cnst {\r\n"
                                 "SLft 1\r\n"
                                 "SRig 0\r\n"
                                 "STop 0\r\n"
                                 "SBot 1\r\n"
                                 "}\r\n"
                                 "UseD 5\r\n"
                                 "PErB 1\r\n"
                                 "MInv 1\r\n"
                                 "CtxM 300\r\n"
                                 "SwpO 1\r\n";
    EXPECT_EQ(Written(info), expected);

    // Read back into a new record, it writes the same text.
    TKFPartInfo copy;
    // The copy starts from the defaults, so whatever it writes must have come from the text.
    Read(copy, expected);
    EXPECT_EQ(Written(copy), expected);
    EXPECT_EQ(copy.usesData, 5);
    EXPECT_EQ(copy.constraints.stickBottom, 1);
}

struct ReadCase {
    const char* name;
    const char* entries;
    const char* written; // what the record then writes
};

TEST(PartInfo, ReadingEdgeCases)
{
    // Worked numbers: 70000 - 65536 = 4464 for the tool-tip list, and 260 - 256 = 4 for uses-data.
    // A tool-tip list brings its index along even at 0, while a help index without a list is
    // dropped. Dely is read before Enab but written after it, because the writing order is fixed.
    const ReadCase cases[] = {
        {"tool-tip list keeps its low 16 bits", "TTpB 70000\r\n", "TTpB 4464\r\nTTpI 0\r\n"},
        {"a cursor id of 0 keeps the earlier one", "CrID 5\r\nCrID 0\r\n", "CrID 5\r\n"},
        {"a scale of 1.0 is not written", "DatS 1.0\r\n", ""},
        {"a scale of 0.5 is", "DatS 0.5\r\n", "DatS 0.5\r\n"},
        {"no help list, no help index", "HlpB -1\r\nHlpI 3\r\n", ""},
        {"uses-data keeps its number", "UseD 5\r\n", "UseD 5\r\n"},
        {"uses-data 1 as ever", "UseD 1\r\n", "UseD 1\r\n"},
        {"uses-data keeps its low 8 bits", "UseD 260\r\n", "UseD 4\r\n"},
        {"the last value wins", "EnbF 1\r\nEnbF 6\r\n", "EnbF 6\r\n"},
        {"any non-zero is true", "Dely 7\r\nEnab 0\r\n", "Enab 0\r\nDely 1\r\n"},
        {"unknown keys are skipped", "Zzzz 5\r\nQqqq {\r\nA 1\r\n}\r\nSwpO 1\r\n", "SwpO 1\r\n"},
        {"contextual menu", "CtxM -1\r\nCtxM 12\r\n", "CtxM 12\r\n"},
    };
    for (const ReadCase& c : cases) {
        TKFPartInfo info;
        Read(info, c.entries);
        EXPECT_EQ(Written(info), c.written) << c.name;
    }
    TKFPartInfo info;
    // The fields are also looked at directly, as the text alone would not show whether a value was
    // cut down on reading or only on writing.
    Read(info, "TTpB 70000\r\nUseD 5\r\nCrID 9\r\nCrID 0\r\nDatS 0.25\r\n");
    EXPECT_EQ(info.toolTipListID, 4464);
    EXPECT_EQ(info.usesData, 5);
    EXPECT_EQ(info.cursorID, 9);
    EXPECT_EQ(info.dataScale, 0.25f);
}

struct ClassStartCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*start)(TKFPartInfo& info); // what the part's class sets before reading
    const char* entries;
    const char* written;
};

// A class may start an entry away from its default (a static text invalidates its
// whole self, a window is hidden); a record that sets it back to the default must say
// so when written, or the next read gives the class's value again. A part whose class
// starts at the defaults writes what it always wrote.
TEST(PartInfo, AnEntryReadAgainstItsClassesStartIsWrittenBack)
{
    const ClassStartCase cases[] = {
        {"invalidates whole", [](TKFPartInfo& i) { i.invalidatesWhole = 1; }, "MInv 0\r\n",
         "MInv 0\r\n"},
        {"hidden", [](TKFPartInfo& i) { i.shown = 0; }, "Shwn 1\r\n", "Shwn 1\r\n"},
        {"not clipped", [](TKFPartInfo& i) { i.clipsToParent = 0; }, "ClpP 1\r\n", "ClpP 1\r\n"},
        {"a data family", [](TKFPartInfo& i) { i.dataFamily = 4; }, "DatF 0\r\n", "DatF 0\r\n"},
        {"a help list", [](TKFPartInfo& i) { i.helpListID = 9; }, "HlpB -1\r\nHlpI 2\r\n",
         "HlpB -1\r\nHlpI 2\r\n"},
        {"the class's own value read again", [](TKFPartInfo& i) { i.invalidatesWhole = 1; },
         "MInv 1\r\n", "MInv 1\r\n"},
        {"nothing read", [](TKFPartInfo& i) { i.invalidatesWhole = 1; }, "", "MInv 1\r\n"},
        {"a class at the defaults", [](TKFPartInfo&) {}, "MInv 0\r\nShwn 1\r\n", ""},
    };
    for (const ClassStartCase& c : cases) {
        SCOPED_TRACE(c.what);
        TKFPartInfo info;
        // The class's values must be in place before the read. In the help list case the record
        // starts at 9, so reading -1 is a change that has to be written; from a new record the
        // same entry writes nothing.
        c.start(info);
        Read(info, c.entries);
        const std::string written = Written(info);
        EXPECT_EQ(written, c.written);
        // Read into a new part of the class, the text comes back.
        TKFPartInfo again;
        // The second part gets the same start as the first. Had the writer left out a value set
        // back to its default, the class's value would survive here and the texts would differ.
        c.start(again);
        Read(again, written);
        EXPECT_EQ(Written(again), written);
    }
}

TEST(PartInfo, AConstraintsEntryWithoutItsBlockIsAFormatError)
{
    TKFPartInfo info;
    // The key is followed by a plain number where a block is needed. Entries go into the record as
    // they are read and nothing is undone on the error, so the family number read first remains.
    const RaisedError raised = Raised([&] { Read(info, "EnbF 3\r\nCnst 5\r\n"); });
    EXPECT_EQ(raised.code, KRErrBadFormat);
    // What was read before stays.
    EXPECT_EQ(info.enableFamily, 3);
}

} // namespace
