// The smallest part trees that once crashed the reader, wrote what does not read back, or
// grew at every load: each is refused with a TKRException or loads, writes, reads back and
// writes the same again, in plain token text and in the extractor's localized form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PartTreeMutation.h"
#include "core/KFCode.h"

using namespace mutation;

namespace {

// A tree in a short notation, one record per class name: "TKFNodePart Node{ PIDT 5
// Chld{ TKFLeafPart Part{ PIDT 6 } } }" holds a node with one leaf. A word that starts
// with "TKF" opens a record of that class (the next word opens its section); "Key{"
// opens a block; "}" closes one (and the record whose section it closes); any other
// word is a key and the word after it its value.
std::string Record(const std::string& notation)
{
    // Splitting is at whitespace alone, so each brace has to stand apart from the next word, and a
    // name has to touch the "{" it opens. A pair such as "30,40" stays one word as long as it
    // holds no space.
    std::istringstream words(notation);
    std::string text, word;
    // For every open block, whether closing it also closes a record.
    std::vector<bool> open;
    // Set by a class name and spent by the next "Key{". It carries the link between the two words,
    // since the record's own "PCls {" never gets an entry in open.
    bool sectionOpensRecord = false;
    while (words >> word) {
        // With open at {true, false, true}, for a leaf's section in a Chld in a node's section,
        // three "}" words write two, one and two closing lines: five in all, for three sections or
        // blocks and two records.
        if (word == "}") {
            text += "}\r\n";
            if (!open.empty() && open.back())
                text += "}\r\n";
            // A "}" too many still writes its closing line, but pop_back on an empty vector would
            // be undefined behaviour. This way an unbalanced notation gives unbalanced text, not a
            // crash of the test.
            if (!open.empty())
                open.pop_back();
        } else if (word.compare(0, 3, "TKF") == 0) {
            // The class is written both as ClsN and as RClN, so the notation cannot express a
            // record whose ancestor differs from its class. The extension is the same for every
            // record; a test that needs another one edits the finished text.
            text += "PCls {\r\nClsN \"" + word + "\"\r\nPExt ''''\r\nRClN \"" + word + "\"\r\n";
            sectionOpensRecord = true;
        } else if (word.size() > 1 && word.back() == '{') {
            // The length test above keeps a lone "{" out of this branch, where it would open a
            // block with an empty name; it is taken as a key instead.
            text += word.substr(0, word.size() - 1) + " {\r\n";
            open.push_back(sectionOpensRecord);
            // Cleared so that blocks inside the section, such as Chld, close with one line and not
            // two.
            sectionOpensRecord = false;
        } else {
            std::string value;
            // The value is taken unseen, whatever it is: a key left without one would swallow the
            // "}" or class name after it and shift the rest of the tree. At the end of the
            // notation the read fails, value stays empty and the outer loop ends too.
            words >> value;
            text += word + " " + value + "\r\n";
        }
    }
    return text;
}

// Pins the exact text, line ends included, because the other tests here build their input with
// Record: a slip in the helper would otherwise show up as a fault of the reader.
TEST(TreeFaults, TheNotationMakesTheRecordItNames)
{
    EXPECT_EQ("PCls {\r\nClsN \"TKFNodePart\"\r\nPExt ''''\r\nRClN \"TKFNodePart\"\r\n"
              "Node {\r\nPIDT 5\r\nChld {\r\n"
              "PCls {\r\nClsN \"TKFLeafPart\"\r\nPExt ''''\r\nRClN \"TKFLeafPart\"\r\n"
              "Part {\r\nPIDT 6\r\n}\r\n}\r\n}\r\n}\r\n}\r\n",
              Record("TKFNodePart Node{ PIDT 5 Chld{ TKFLeafPart Part{ PIDT 6 } } }"));
}

// One row of the table: the notation, the resource type it is tried as, and which of the two
// permitted outcomes is expected. The tree is kept as notation and expanded by Record only when
// the test runs.
struct TreeCase {
    const char* fault;
    uint32_t type;
    const char* tree;
    bool refused; // a malformed tree no class can stand
};

// Found by googletest when it prints a parameter, so a failing case is named by its fault and not
// by a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const TreeCase& c) { return os << c.fault; }

// Keys reach the record in the order written here, and some cases depend on it: the preview
// controller has DynS after its children. Adjacent literals are joined, so a piece that ends
// between two words needs its trailing space. Googletest numbers the cases by position, so a row
// inserted in the middle renames those after it.
const TreeCase kTrees[] = {
    {"a window inside a window whose content id names no child", KFCode("Wind"),
     "TKFWindoidPart Wind{ Chld{ TKFWindoidPart SIPt{ CInN 1 } } CInN 1 WVrs 1 Cont 30 }", false},
    {"a window inside a window whose content id names the inner window", KFCode("Wind"),
     "TKFWindoidPart Wind{ Chld{ TKFWindoidPart Wind{ PIDT 30 CInN 1 WVrs 1 } } CInN 1 WVrs 1 "
     "Cont 30 }",
     false},
    {"a stacking part over a name list", KFCode("Node"),
     "TKFStackingPart Node{ Chld{ TKFNameListPart List{ } } CInN 1 }", false},
    {"a stacking part with a margin over a name list", KFCode("Node"),
     "TKFStackingPart Node{ Chld{ TKFNameListPart List{ PSzT 30,10 } } CInN 1 LMar 7 }", false},
    {"a windoid whose content is an adornment", KFCode("Wind"),
     "TKFWindoidPart Wind{ Chld{ TKFFrameAdornment Node{ PIDT 30 CInN 1 } } CInN 1 WVrs 1 Cont 30 "
     "}",
     false},
    {"a windoid whose content is a title bar", KFCode("Wind"),
     "TKFWindoidPart Wind{ Chld{ TKFTitleBarAdornment Node{ PIDT 30 CInN 1 } } CInN 1 WVrs 1 "
     "Cont 30 }",
     false},
    {"a kept key holding a comment sign", KFCode("Node"), "TKFRectPart RctP{ PIDT 5 \"VSp#\" 2 }",
     false},
    {"a node over a collapsible list", KFCode("Node"),
     "TKFNodePart Node{ Chld{ TKFCollapsibleListPart Node{ PSzT 50,20 CInN 1 } } CInN 1 }", false},
    {"a balloon without part information", KFCode("Node"), "TKFBallonPart Baln{ PIDT 5 }", false},
    {"a tool tip without part information", KFCode("Wind"),
     "TKFToolTipWindow Wind{ CInN 1 WVrs 1 }", false},
    {"a windoid whose content is a column", KFCode("Wind"),
     "TKFWindoidPart Wind{ PSzT 48,20 Chld{ TKFStackingPart Node{ PIDT 30 PPsT 15,11 PSzT 24,0 "
     "CInN 1 } } CInN 1 WVrs 1 Cont 30 HSdb 1 }",
     false},
    {"a toolbar drawer whose content is a collapsible column", KFCode("Wind"),
     "TKFToolbarDrawer Wind{ PSzT 848,20 Chld{ TKFEditableCollapsibleListPart Node{ PIDT 30 "
     "PPsT 15,11 PSzT 824,0 CInN 1 } } CInN 1 WInf{ Resz 1 } WVrs 1 Cont 30 HSdb 1 }",
     false},
    {"a windoid whose content centres a part", KFCode("Wind"),
     "TKFWindoidPart Wind{ PPsT -15,-11 PSzT 24,20 Chld{ TKFAutoCenteringPart Node{ PIDT 30 "
     "PPsT 15,11 Chld{ TKFRectPart RctP{ PSzT 20,10 } } CInN 1 } } CInN 1 WVrs 1 Cont 30 "
     "HSdb 1 }",
     false},
    {"a drawer whose controller is wider than its content, a section", KFCode("Wind"),
     "TKFToolbarDrawer Wind{ PSzT 824,44 Chld{ TKFWindowControllerPart SIPt{ PIDT 31 "
     "PPsT 15,0 PSzT 800,35 CInN 1 } } Chld{ TKFSelectableCollapsiblePart Node{ PIDT 30 "
     "PPsT 15,0 PSzT 800,35 CInN 1 } } CInN 1 WInf{ Resz 1 } WVrs 1 Cont 30 Cntr 31 HSdb 1 }",
     false},
    {"a dialog that fits its children", KFCode("Wind"),
     "TKFDialog Dlog{ Chld{ TKFRectPart RctP{ PPsT 5,6 PSzT 20,10 } } DynS 1 CInN 1 "
     "WInf{ WndT 2 Bnds 30,40,400,600 } }",
     false},
    {"a section that fills its header over a column, sized round its header", KFCode("Node"),
     "TKFCollapsiblePart Node{ PSzT 120,56 Chld{ TKFEditableCollapsibleListPart Node{ PIDT 5 "
     "PPsT 0,16 PSzT 120,40 CInN 1 } } CInN 1 FilH 1 }",
     false},
    {"a section whose content centres a part", KFCode("Node"),
     "TKFCollapsiblePart Node{ PSzT 120,56 Chld{ TKFAutoCenteringPart Node{ PIDT 5 PPsT 0,16 "
     "Chld{ TKFRectPart RctP{ PSzT 20,10 } } CInN 1 } } CInN 1 useC 1 }",
     false},
    {"a progress window whose content column takes a part read beside it", KFCode("Wind"),
     "TKFProgressWindow Wind{ Chld{ TKFLeafPart Part{ PIDT 31 } } Chld{ "
     "TKFEditableCollapsibleListPart Node{ PIDT 30 CInN 1 } } CInN 1 WVrs 1 Cont 30 Cntr 31 }",
     false},
    {"a preview controller that fits its children, told so after them", KFCode("Node"),
     "TKFPreviewControlerPart PCPt{ Chld{ TKFRectPart RctP{ PIDT 1886549620 PSzT 40,30 } } "
     "Chld{ TKFRectPart RctP{ PPsT 5,6 PSzT 20,0 } } DynS 1 CInN 1 PVID prvt PVKN imag }",
     false},
    {"a tool tip whose content is a section that fills its header", KFCode("Wind"),
     "TKFToolTipWindow Wind{ PSzT 33,26 Chld{ TKFCollapsiblePart Node{ PIDT 30 PPsT 15,1 "
     "PSzT 9,16 CInN 1 FilH 1 } } CInN 1 WInf{ Resz 1 } WVrs 1 Cont 30 HSdb 1 }",
     false},
    {"a section whose content is a section without content", KFCode("Node"),
     "TKFCollapsiblePart Node{ PSzT 120,56 Chld{ TKFCollapsiblePart Node{ PIDT 5 PPsT 0,16 "
     "PSzT 120,40 CInN 1 } } CInN 1 useC 1 }",
     false},
    {"a section whose content is a list", KFCode("Node"),
     "TKFCollapsiblePart Node{ PSzT 120,56 Chld{ TKFStringListPart List{ PIDT 5 PPsT 0,16 "
     "PSzT 120,40 CInN 1 } } CInN 1 useC 1 }",
     false},
    {"a column over an adornment", KFCode("Node"),
     "TKFStackingPart Node{ Chld{ TKFSideBarAdornment Node{ PIDT 5 PPsT 5,6 PSzT 20,10 CInN 1 } "
     "} CInN 1 LMar 7 }",
     false},
    {"a preview controller whose target is an adornment", KFCode("Node"),
     "TKFPreviewControlerPart PCPt{ Chld{ TKFTitleBarIconAdornment RctP{ PIDT 1886549620 "
     "PSzT 40,30 } } CInN 1 PVID prvt PVKN imag }",
     true},
    {"a column over a part and a list", KFCode("Node"),
     "TKFStackingPart Node{ Chld{ TKFRectPart RctP{ PSzT 20,16 } } Chld{ TKFListPart List{ "
     "PIDT 5 PSzT 20,0 CInN 1 } } CInN 1 }",
     false},
    {"a section whose content is an adornment", KFCode("Node"),
     "TKFCollapsiblePart Node{ PSzT 120,56 Chld{ TKFSideBarAdornment Node{ PIDT 5 PPsT 0,16 "
     "PSzT 120,40 CInN 1 } } CInN 1 useC 1 }",
     false},
    {"an overlay control whose pressed look differs and whose pressed overlay does not",
     KFCode("Node"),
     "TKFOverlayImageControlPart ImgO{ PrsO{ Imag 5030 } UnpO{ Imag 5031 } PMOO{ Imag 5031 } }",
     false},
    {"a dialog at the edge of where the system places a window", KFCode("Wind"),
     "TKFDialog Dlog{ CInN 1 WInf{ WndT 2 Bnds 32000,-32000,32700,-31000 } }", false},
    {"a progress window whose content is 32768 narrower than nothing", KFCode("Wind"),
     "TKFProgressWindow Wind{ PPsT -15,-11 PSzT 24,20 Chld{ TKFNodePart Node{ PIDT 30 "
     "PInT{ Cnst{ SLft 1 SRig 1 STop 1 SBot 1 } } PPsT 15,11 PSzT -32768,0 DynS 1 CInN 1 } } "
     "CInN 1 WInf{ Resz 1 Bnds 0,0,20,24 } WVrs 1 Cont 30 FitW 1 }",
     true},
};

class SmallestTrees : public testing::TestWithParam<TreeCase> {};

// Each row makes two trips, plain and localized, and both have to end the same way. These are
// EXPECT checks, so a failure in the plain form does not keep the localized one from running.
TEST_P(SmallestTrees, AreRefusedOrReadBackAsWritten)
{
    const TreeCase& c = GetParam();
    const uint32_t type = c.type;
    TRoundTripper tripper;
    for (const TForm form : {TForm::Plain, TForm::Localized}) {
        SCOPED_TRACE(form == TForm::Plain ? "plain" : "localized");
        std::string text = Record(c.tree);
        // Made anew for each form. The plain trip passes it on as constructed; for the localized
        // one Localize has to run first, as Try takes both the text it returns and these strings.
        TKRCountedPtr<TResourceStrings> strings;
        if (form == TForm::Localized)
            text = tripper.Localize(type, text, strings);
        const TRoundTrip trip = tripper.Try(type, text, strings, form);
        // Has to be empty for refused trees as well: a refusal is an outcome of its own, not a
        // failure.
        EXPECT_EQ("", trip.failure);
        EXPECT_EQ(c.refused, trip.refused) << std::hex << trip.code;
        // Checked apart from refused, so a trip that reports neither outcome, or both, does not
        // pass.
        EXPECT_EQ(!c.refused, trip.loaded) << trip.firstWrite;
    }
}

INSTANTIATE_TEST_SUITE_P(TreeFaults, SmallestTrees, testing::ValuesIn(kTrees));

// Makes one trip, in the form given; the callers loop over the two forms. It takes a finished
// record and not the notation, so that a test can alter the text between Record and the trip.
TRoundTrip TryBothForms(TRoundTripper& tripper, uint32_t type, const std::string& record,
                        TForm form)
{
    TKRCountedPtr<TResourceStrings> strings;
    const std::string text =
        form == TForm::Plain ? record : tripper.Localize(type, record, strings);
    return tripper.Try(type, text, strings, form);
}

// An extension of one zero byte reads as a key whose first byte is zero: written as the
// apostrophe that stands for it, it reads back as the same key.
TEST(TreeFaults, AnExtensionOfOneZeroByteIsWrittenSoThatItReadsBack)
{
    TRoundTripper tripper;
    for (const char* tree : {"TKFRectPart RctP{ PIDT 5 }",
                             "TKFNodePart Node{ Chld{ TKFRectPart RctP{ PIDT 5 } } CInN 1 }"})
        for (const TForm form : {TForm::Plain, TForm::Localized}) {
            SCOPED_TRACE(std::string(tree) + (form == TForm::Plain ? ", plain" : ", localized"));
            std::string record = Record(tree);
            // Finds the first extension, which in the second tree is the outer node's; the part
            // inside keeps its four apostrophes.
            const size_t at = record.find("PExt ''''");
            ASSERT_NE(std::string::npos, at);
            // Skips the five characters of "PExt " and puts one byte in place of the four
            // apostrophes. The count constructor is needed, since a "\0" literal would convert to
            // an empty string.
            record.replace(at + 5, 4, std::string(1, '\0'));
            const TRoundTrip trip = TryBothForms(tripper, KFCode("Node"), record, form);
            EXPECT_TRUE(trip.loaded);
            EXPECT_EQ("", trip.failure);
            // The line end right after the apostrophe matters: an extension still written as four
            // apostrophes, like the inner part's, does not match.
            EXPECT_NE(std::string::npos, trip.firstWrite.find("PExt '\r\n")) << trip.firstWrite;
        }
}

// Node levels around a window with no child of its own in the record: the content the
// window makes is one level below it when written. A tree whose written form nests
// deeper than a record may is refused as it loads; one level less loads and reads back.
TEST(TreeFaults, AWindowWhoseContentWouldBeWrittenTooDeepIsRefused)
{
    TRoundTripper tripper;
    // With 254 nodes the window is the 255th part down and the content it makes the 256th. With
    // 255 the window itself is the 256th, a depth the first case has shown to be readable, so it
    // is the added content that brings the refusal.
    for (const int levels : {254, 255})
        for (const TForm form : {TForm::Plain, TForm::Localized}) {
            SCOPED_TRACE(std::to_string(levels) + (form == TForm::Plain ? " plain" : " localized"));
            std::string tree;
            for (int i = 0; i < levels; ++i)
                tree += "TKFNodePart Node{ Chld{ ";
            tree += "TKFWindoidPart Wind{ CInN 1 WVrs 1 }";
            // The first "}" closes Chld and the second the node's section with its record, so CInN
            // lands in the node, after its child.
            for (int i = 0; i < levels; ++i)
                tree += " } CInN 1 }";
            const TRoundTrip trip = TryBothForms(tripper, KFCode("Node"), Record(tree), form);
            EXPECT_EQ("", trip.failure);
            // Both outcomes are derived from levels, so the limit is held from both sides: a
            // change that moves it by one either way fails here.
            EXPECT_EQ(levels == 255, trip.refused) << std::hex << trip.code;
            EXPECT_EQ(levels == 254, trip.loaded);
        }
}

} // namespace
