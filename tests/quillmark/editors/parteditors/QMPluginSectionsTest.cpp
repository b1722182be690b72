// The property plug-ins: each control its panel lacks names the plug-in's own source
// and line, and each plug-in shows its chain's sections, general first.
#include <gtest/gtest.h>

#include "QMPluginTestSupport.h"
#include "editors/parteditors/QMBalloonPEP.h"
#include "editors/parteditors/QMCheckboxPEP.h"
#include "editors/parteditors/QMColorPEP.h"
#include "editors/parteditors/QMDialogButtonPEP.h"
#include "editors/parteditors/QMDialogPEP.h"
#include "editors/parteditors/QMEditTextPEP.h"
#include "editors/parteditors/QMHierarchicalListPEP.h"
#include "editors/parteditors/QMImageControlPEP.h"
#include "editors/parteditors/QMListPEP.h"
#include "editors/parteditors/QMNodeReferencePEP.h"
#include "editors/parteditors/QMRadioPEP.h"
#include "editors/parteditors/QMScrollPEP.h"
#include "editors/parteditors/QMScrollbarPEP.h"
#include "editors/parteditors/QMSlidersPEP.h"
#include "editors/parteditors/QMStaticTextPEP.h"
#include "editors/parteditors/QMTextButtonPEP.h"
#include "editors/parteditors/QMTextPopupPEP.h"
#include "editors/parteditors/QMWindowPEP.h"

namespace qmpluginsectionstest {

// One expected refusal: with the given control hidden in the given panel, the factory must throw,
// and the exception must carry this source and line. The test feeds the first three members in and
// compares the last two with what it catches.
struct Missing {
    // This need not be the class that reports the error. A derived plug-in is refused by the base
    // in its chain that looks for the control: QMDialogButtonPEP with control 4 of panel 134
    // hidden expects QMTextButtonPEP and 156, the same as the QMTextButtonPEP row for that
    // control.
    QMPartKind::PluginFactory factory;
    // ID of the 'Node' resource that HideControl copies and changes. For a derived plug-in it can
    // be the panel of a base, as in the QMDialogPEP row that hides a control of panel 145 and
    // expects QMWindowPEP.
    int16_t panel;
    // HideControl searches the panel's text for this ID written as a decimal number, so a KFCode
    // value is looked up by its integer form and not by its four letters. An ID that the panel
    // doesn't hold fails the assertion there.
    int32_t control;
    // Source path without a file extension, exactly as the exception reports it.
    const char* source;
    // Compared for equality with the line in the exception, so when a plug-in starts to report
    // another line for a control, its rows here must change with it, including rows that reach it
    // through a derived factory.
    int32_t line;
};

// Adjacent string literals are joined at compile time, so SRC "QMListPEP" becomes
// "quillmark/editors/parteditors/QMListPEP". The macro is dropped right after the table; the rows
// for QMImageInfoNode spell out their path because it lies in another directory.
#define SRC "quillmark/editors/parteditors/"
// Rows are independent, since each one hides its own control and builds its own plug-in. Two
// controls may share a line: 'TVRa' and 2 in panel 148 both expect 727. Where a factory is paired
// with the panel of a base, the row checks that the base's own check still runs when the derived
// plug-in is built.
const Missing kMissing[] = {
    {&QMStaticTextPEP::Create, 130, 1, SRC "QMStaticTextPEP", 197},
    {&QMStaticTextPEP::Create, 130, KFCode("TJst"), SRC "QMStaticTextPEP", 200},
    {&QMStaticTextPEP::Create, 130, KFCode("TCut"), SRC "QMStaticTextPEP", 204},
    {&QMStaticTextPEP::Create, 130, KFCode("Wrap"), SRC "QMStaticTextPEP", 207},
    {&QMStaticTextPEP::Create, 130, KFCode("Orie"), SRC "QMStaticTextPEP", 210},
    {&QMStaticTextPEP::Create, 130, KFCode("TxtC"), SRC "QMStaticTextPEP", 213},
    {&QMRadioPEP::Create, 132, 1, SRC "QMRadioPEP", 176},
    {&QMCheckboxPEP::Create, 129, KFCode("CTtl"), SRC "QMCheckboxPEP", 172},
    {&QMTextButtonPEP::Create, 134, 1, SRC "QMTextButtonPEP", 147},
    {&QMTextButtonPEP::Create, 134, 2, SRC "QMTextButtonPEP", 150},
    {&QMTextButtonPEP::Create, 134, 3, SRC "QMTextButtonPEP", 153},
    {&QMTextButtonPEP::Create, 134, 4, SRC "QMTextButtonPEP", 156},
    {&QMTextButtonPEP::Create, 134, 5, SRC "QMTextButtonPEP", 159},
    {&QMTextButtonPEP::Create, 134, 6, SRC "QMTextButtonPEP", 162},
    {&QMDialogButtonPEP::Create, 150, KFCode("RsID"), SRC "QMDialogButtonPEP", 167},
    {&QMDialogButtonPEP::Create, 134, 4, SRC "QMTextButtonPEP", 156},
    {&QMTextPopupPEP::Create, 138, KFCode("PopT"), SRC "QMTextPopupPEP", 198},
    {&QMTextPopupPEP::Create, 138, KFCode("MnID"), SRC "QMTextPopupPEP", 201},
    {&QMTextPopupPEP::Create, 138, KFCode("MnuT"), SRC "QMTextPopupPEP", 204},
    {&QMTextPopupPEP::Create, 138, KFCode("DrwS"), SRC "QMTextPopupPEP", 207},
    {&QMEditTextPEP::Create, 131, KFCode("ETtl"), SRC "QMEditTextPEP", 247},
    {&QMEditTextPEP::Create, 131, KFCode("TxtT"), SRC "QMEditTextPEP", 261},
    {&QMEditTextPEP::Create, 131, KFCode("Just"), SRC "QMEditTextPEP", 278},
    {&QMEditTextPEP::Create, 131, KFCode("MaxL"), SRC "QMEditTextPEP", 281},
    {&QMEditTextPEP::Create, 131, KFCode("Rang"), SRC "QMEditTextPEP", 284},
    {&QMEditTextPEP::Create, 131, KFCode("MinV"), SRC "QMEditTextPEP", 287},
    {&QMEditTextPEP::Create, 131, KFCode("MaxV"), SRC "QMEditTextPEP", 290},
    {&QMEditTextPEP::Create, 131, KFCode("Four"), SRC "QMEditTextPEP", 293},
    {&QMEditTextPEP::Create, 131, KFCode("Mult"), SRC "QMEditTextPEP", 296},
    {&QMEditTextPEP::Create, 131, KFCode("ShUn"), SRC "QMEditTextPEP", 299},
    {&QMEditTextPEP::Create, 131, KFCode("FilP"), SRC "QMEditTextPEP", 302},
    {&QMImagePEP::Create, 139, KFCode("ImID"), SRC "QMImagePEP", 144},
    {&QMImagePEP::Create, 139, KFCode("ImTr"), SRC "QMImagePEP", 147},
    {&QMImagePEP::Create, 139, KFCode("ImCP"), SRC "QMImagePEP", 150},
    {&QMImagePEP::Create, 139, KFCode("HTID"), SRC "QMImagePEP", 153},
    {&QMImagePEP::Create, 139, KFCode("Tile"), SRC "QMImagePEP", 156},
    {&QMImagePEP::Create, 139, KFCode("GryC"), SRC "QMImagePEP", 159},
    {&QMNodePEP::Create, 151, KFCode("DynS"), SRC "QMNodePEP", 119},
    {&QMNodePEP::Create, 151, KFCode("OtoF"), SRC "QMNodePEP", 125},
    {&QMStackingPEP::Create, 139, KFCode("Tile"), SRC "QMImagePEP", 156},
    {&QMNodeReferencePEP::Create, 142, KFCode("NPRI"), SRC "QMNodeReferencePEP", 167},
    {&QMNodeReferencePEP::Create, 142, KFCode("NPRR"), SRC "QMNodeReferencePEP", 170},
    {&QMScrollPEP::Create, 136, 3, SRC "QMScrollPEP", 189},
    {&QMScrollPEP::Create, 136, 6, SRC "QMScrollPEP", 192},
    {&QMScrollPEP::Create, 136, 4, SRC "QMScrollPEP", 195},
    {&QMScrollPEP::Create, 136, 7, SRC "QMScrollPEP", 198},
    {&QMScrollPEP::Create, 136, 5, SRC "QMScrollPEP", 201},
    {&QMScrollPEP::Create, 136, KFCode("UMBN"), SRC "QMScrollPEP", 204},
    {&QMBalloonPEP::Create, 133, KFCode("BTtl"), SRC "QMBalloonPEP", 174},
    {&QMBalloonPEP::Create, 151, KFCode("DynS"), SRC "QMNodePEP", 119},
    {&QMWindowPEP::Create, 145, KFCode("WndK"), SRC "QMWindowPEP", 182},
    {&QMWindowPEP::Create, 145, KFCode("DLoc"), SRC "QMWindowPEP", 212},
    {&QMWindowPEP::Create, 145, KFCode("DRgt"), SRC "QMWindowPEP", 224},
    {&QMWindowPEP::Create, 145, KFCode("HSBr"), SRC "QMWindowPEP", 230},
    {&QMWindowPEP::Create, 145, KFCode("Wiod"), SRC "QMWindowPEP", 248},
    {&QMWindowPEP::Create, 145, KFCode("MaxH"), SRC "QMWindowPEP", 260},
    {&QMDialogPEP::Create, 146, KFCode("OkID"), SRC "QMDialogPEP", 210},
    {&QMDialogPEP::Create, 146, KFCode("BtnL"), SRC "QMDialogPEP", 219},
    {&QMDialogPEP::Create, 146, KFCode("DelB"), SRC "QMDialogPEP", 234},
    {&QMDialogPEP::Create, 145, KFCode("MinW"), SRC "QMWindowPEP", 251},
    {&QMScrollbarPEP::Create, 137, KFCode("CurV"), SRC "QMScrollbarPEP", 181},
    {&QMScrollbarPEP::Create, 137, KFCode("Deac"), SRC "QMScrollbarPEP", 196},
    {&QMScrollbarPEP::Create, 137, KFCode("UMBN"), SRC "QMScrollbarPEP", 205},
    {&QMCircularSliderPEP::Create, 147, KFCode("SlTi"), SRC "QMSlidersPEP", 431},
    {&QMCircularSliderPEP::Create, 147, KFCode("SNbT"), SRC "QMSlidersPEP", 449},
    {&QMCircularSliderPEP::Create, 147, KFCode("NBDC"), SRC "QMSlidersPEP", 471},
    {&QMLinearSliderPEP::Create, 147, KFCode("SMax"), SRC "QMSlidersPEP", 446},
    {&QMLinearSliderPEP::Create, 148, KFCode("SR1I"), SRC "QMSlidersPEP", 703},
    {&QMLinearSliderPEP::Create, 148, KFCode("SDSc"), SRC "QMSlidersPEP", 712},
    {&QMLinearSliderPEP::Create, 148, KFCode("MxDp"), SRC "QMSlidersPEP", 721},
    {&QMLinearSliderPEP::Create, 148, KFCode("TVRa"), SRC "QMSlidersPEP", 727},
    {&QMLinearSliderPEP::Create, 148, 2, SRC "QMSlidersPEP", 727},
    {&QMListPEP::Create, 135, 1, SRC "QMListPEP", 184},
    {&QMListPEP::Create, 135, 4, SRC "QMListPEP", 193},
    {&QMListPEP::Create, 135, 6, SRC "QMListPEP", 199},
    {&QMListPEP::Create, 135, 7, SRC "QMListPEP", 202},
    {&QMColorPEP::Create, 143, KFCode("DClr"), SRC "QMColorPEP", 163},
    {&QMColorPEP::Create, 143, KFCode("CClr"), SRC "QMColorPEP", 166},
    {&QMColorPEP::Create, 143, KFCode("HPop"), SRC "QMColorPEP", 169},
    {&QMHierarchicalListPEP::Create, 141, KFCode("NumC"), SRC "QMHierarchicalListPEP", 209},
    {&QMHierarchicalListPEP::Create, 141, KFCode("CSts"), SRC "QMHierarchicalListPEP", 211},
    {&QMHierarchicalListPEP::Create, 141, KFCode("DrwL"), SRC "QMHierarchicalListPEP", 213},
    {&QMHierarchicalListPEP::Create, 141, KFCode("DrgF"), SRC "QMHierarchicalListPEP", 215},
    {&QMImageControlPEP::Create, 140, KFCode("Stik"), SRC "QMImageControlPEP", 181},
    {&QMImageControlPEP::Create, 140, KFCode("Tggl"), SRC "QMImageControlPEP", 183},
    {&QMImageControlPEP::Create, 140, KFCode("ImgL"), SRC "QMImageControlPEP", 186},
    // A state row without its own controls is refused by the row itself.
    {&QMImageControlPEP::Create, 200, KFCode("Stat"), "quillmark/editors/support/QMImageInfoNode",
     72},
    {&QMImageControlPEP::Create, 200, KFCode("ImgC"), "quillmark/editors/support/QMImageInfoNode",
     108},
};
#undef SRC

using PluginSections = QMPluginTest;

// Each row hides one control, runs the factory and inspects the exception. The checks here are
// non-fatal, so one wrong row doesn't keep the later ones from running.
TEST_F(PluginSections, EachMissingControlNamesTheMembersSourceAndLine)
{
    // HideControl removes the panel of the row before and then reads the bytes afresh, so changes
    // don't add up: while a row runs, just its own control is missing. The last changed panel
    // stays in front until TearDown deletes it.
    for (const Missing& row : kMissing) {
        // The source alone would not identify a row, as many rows share one, so the line is added.
        // The std::string in the middle is needed because two plain character pointers can't be
        // joined with +.
        SCOPED_TRACE(row.source + std::string(" ") + std::to_string(row.line));
        // For the first row, "PIDT 1\r" in panel 130 becomes "PIDT 999999\r". The closing \r is
        // part of the search, so control 1 is not mistaken for an ID that merely starts with 1. A
        // fatal assertion inside HideControl ends that function but not this loop; the factory
        // below still runs for the row.
        HideControl(row.panel, row.control);
        // A new pointer for each row, so nothing built for an earlier row is reused.
        TKRCountedPtr<QMPartEditorPlugin> made;
        try {
            // The exception is expected from the factory itself: the control is looked for while
            // the plug-in is built, before any part is given to it.
            row.factory(made);
            // Reached only when the factory returned normally. It records a failure without
            // leaving the loop, so the plug-in can still be closed.
            ADD_FAILURE() << "built without the control";
            made->Close();
        } catch (const TKRException& e) {
            // The code is the same for every row; what tells the refusals apart is the source and
            // line below.
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            // Compares the characters and not the pointers, since the two strings come from
            // different places and equal text need not share an address.
            EXPECT_STREQ(e.GetSourceFile(), row.source);
            EXPECT_EQ(e.GetLine(), row.line);
        }
    }
}

// No control is hidden in this test, so the plug-ins are built from the panels as they stand. The
// section titles show which classes of the chain added a section, and in what order.
TEST_F(PluginSections, EachPluginShowsItsChainGeneralFirst)
{
    // Titles accumulate down the chain: QMDialogPEP shows those of QMWindowPEP and adds "Dialog"
    // at the end. QMStackingPEP and QMRadioClusterPEP expect the same list as QMNodePEP, so they
    // must not bring a section of their own.
    const struct {
        QMPartKind::PluginFactory factory;
        // QMSectionTitles collects these from the direct children that are collapsible parts, in
        // child order, and skips other children. The text must match exactly, shortened forms such
        // as "Circular Sld" included.
        std::vector<std::string> titles;
    } rows[] = {
        {&QMStaticTextPEP::Create, {"Leaf Part", "Static Text"}},
        {&QMRadioPEP::Create, {"Leaf Part", "Radio Button"}},
        {&QMCheckboxPEP::Create, {"Leaf Part", "Checkbox"}},
        {&QMTextButtonPEP::Create, {"Leaf Part", "Text Button"}},
        {&QMDialogButtonPEP::Create, {"Leaf Part", "Text Button", "DialogButton"}},
        {&QMTextPopupPEP::Create, {"Leaf Part", "Text Popup"}},
        {&QMEditTextPEP::Create, {"Leaf Part", "Edit Text"}},
        {&QMImagePEP::Create, {"Leaf Part", "Image"}},
        {&QMNodePEP::Create, {"Leaf Part", "Image", "Node"}},
        {&QMStackingPEP::Create, {"Leaf Part", "Image", "Node"}},
        {&QMRadioClusterPEP::Create, {"Leaf Part", "Image", "Node"}},
        {&QMNodeReferencePEP::Create, {"Leaf Part", "Image", "Node", "Node Reference"}},
        {&QMScrollPEP::Create, {"Leaf Part", "Image", "Node", "Scroll Part"}},
        {&QMBalloonPEP::Create, {"Leaf Part", "Image", "Node", "Balloon"}},
        {&QMWindowPEP::Create, {"Leaf Part", "Image", "Node", "Window"}},
        {&QMDialogPEP::Create, {"Leaf Part", "Image", "Node", "Window", "Dialog"}},
        {&QMScrollbarPEP::Create, {"Leaf Part", "Scrollbar"}},
        {&QMCircularSliderPEP::Create, {"Leaf Part", "Slider", "Circular Sld"}},
        {&QMLinearSliderPEP::Create, {"Leaf Part", "Slider", "Linear Sld"}},
        {&QMListPEP::Create, {"Leaf Part", "List"}},
        {&QMColorPEP::Create, {"Leaf Part", "Color Part"}},
        {&QMHierarchicalListPEP::Create, {"Leaf Part", "Hierarchical List"}},
        {&QMImageControlPEP::Create, {"Leaf Part", "Image Control"}},
    };
    for (const auto& row : rows) {
        TKRCountedPtr<QMPartEditorPlugin> made;
        row.factory(made);
        // Comparing whole vectors also checks the number of sections, so an extra, missing or
        // swapped one fails the row.
        EXPECT_EQ(QMSectionTitles(made), row.titles);
        // Runs even when the comparison failed, because EXPECT_EQ doesn't leave the function.
        made->Close();
    }
}

// The dialog-button and node plug-ins refuse to be filled from no part.
TEST_F(PluginSections, FillingFromNoPartIsRefusedWhereTheChainSaysSo)
{
    // The source and line show which class of the chain refuses. QMScrollPEP expects the same
    // place as QMNodePEP, so the refusal comes from the node level, while the two sliders are
    // refused at different lines of one source.
    const struct {
        QMPartKind::PluginFactory factory;
        const char* source;
        int32_t line;
    } rows[] = {
        {&QMDialogButtonPEP::Create, "quillmark/editors/parteditors/QMDialogButtonPEP", 172},
        {&QMNodePEP::Create, "quillmark/editors/parteditors/QMNodePEP", 132},
        {&QMScrollPEP::Create, "quillmark/editors/parteditors/QMNodePEP", 132},
        {&QMCircularSliderPEP::Create, "quillmark/editors/parteditors/QMSlidersPEP", 852},
        {&QMLinearSliderPEP::Create, "quillmark/editors/parteditors/QMSlidersPEP", 733},
    };
    for (const auto& row : rows) {
        TKRCountedPtr<QMPartEditorPlugin> made;
        // The factory stays outside the try block, so an exception thrown while building is not
        // taken for the refusal under test.
        row.factory(made);
        try {
            made->UpdatePanelFromPart(nullptr);
            // This loop sets no trace, so the message names the source to show which row was
            // filled without being refused.
            ADD_FAILURE() << row.source;
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            EXPECT_STREQ(e.GetSourceFile(), row.source);
            EXPECT_EQ(e.GetLine(), row.line);
        }
        // Unlike in the missing-control test, the plug-in exists whether or not the call threw, so
        // it is closed after the try block on both paths.
        made->Close();
    }
}

} // namespace qmpluginsectionstest
