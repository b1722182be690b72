// The framework's part-class registrations as a table, one row per registration in
// construction order: the registered name, whether it is enabled, the class it makes,
// and a sample record of the class. Registry, round-trip and extractor tests go over
// every row of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "KRArray.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFEditorBuild.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "toolbars/KFToolbarDockArea.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFDialog.h"
#include "windows/KFDialogoidPart.h"

struct KFPartTableRow {
    const char* registeredName;
    bool enabled;
    const char* className; // what a default instance of the registration answers
};

// The 94 registrations. Four aliases name a class under a further name; the tool-tip
// window's own registration is disabled and followed by one that makes a windoid.
inline const std::vector<KFPartTableRow>& KFPartTable()
{
    static const std::vector<KFPartTableRow> rows = {
        {"TKFGradientPart", true, "TKFGradientPart"},
        {"TKFAlert", true, "TKFAlert"},
        {"TKFCircularSliderPart", true, "TKFCircularSliderPart"},
        {"TKFCircularSlider", true, "TKFCircularSliderPart"},
        {"TKFBallonPart", true, "TKFBallonPart"},
        {"TKFButtonPart", true, "TKFButtonPart"},
        {"TKFDialog", true, "TKFDialog"},
        {"TKFDialogButtonPart", true, "TKFDialogButtonPart"},
        {"TKFIconButtonPart", true, "TKFIconButtonPart"},
        {"TKFIconPopupPart", true, "TKFIconPopupPart"},
        {"TKFLeafPart", true, "TKFLeafPart"},
        {"TKFLinearSliderPart", true, "TKFLinearSliderPart"},
        {"TKFSliderPart", true, "TKFLinearSliderPart"},
        {"TKFLinearSlider", true, "TKFLinearSliderPart"},
        {"TKFNodePart", true, "TKFNodePart"},
        {"TKFGhostMenuItemPart", true, "TKFGhostMenuItemPart"},
        {"TKFOffscreenPart", true, "TKFOffscreenPart"},
        {"TKFProgressPart", true, "TKFProgressPart"},
        {"TKFProgressWindow", true, "TKFProgressWindow"},
        {"TKFStaticTextPart", true, "TKFStaticTextPart"},
        {"TKFTextButtonPart", true, "TKFTextButtonPart"},
        {"TKFHtmlPart", true, "TKFHtmlPart"},
        {"TKFAutoUpdateMembersFinder", true, "TKFAutoUpdateMembersFinder"},
        {"TKFCheckboxPart", true, "TKFCheckboxPart"},
        {"TKFEditButtonPart", true, "TKFEditButtonPart"},
        {"TKFColorPart", true, "TKFColorPart"},
        {"TKFColorGradientPart", true, "TKFColorGradientPart"},
        {"TKFCurvePart", true, "TKFCurvePart"},
        {"TKFCurveEditorPart", true, "TKFCurveEditorPart"},
        {"TKFCurveDisplayPart", true, "TKFCurveDisplayPart"},
        {"TKFDialPart", true, "TKFDialPart"},
        {"TKFLinePart", true, "TKFLinePart"},
        {"TKFListPart", true, "TKFListPart"},
        {"TKFNameListPart", true, "TKFNameListPart"},
        {"TKFRadioPart", true, "TKFRadioPart"},
        {"TKFRadioCluster", true, "TKFRadioCluster"},
        {"TKFRectPart", true, "TKFRectPart"},
        {"TKFScrollPart", true, "TKFScrollPart"},
        {"TKFScrollbarPart", true, "TKFScrollbarPart"},
        {"TKFSplitBarPart", true, "TKFSplitBarPart"},
        {"TKFEditTextPart", true, "TKFEditTextPart"},
        {"TKFWindow", true, "TKFWindow"},
        {"TKFImagePart", true, "TKFImagePart"},
        {"TKFImageControlPart", true, "TKFImageControlPart"},
        {"TKFTextPopupPart", true, "TKFTextPopupPart"},
        {"TKFLanguagePopupMenu", true, "TKFLanguagePopupMenu"},
        {"TKFSharedWindoidPart", true, "TKFSharedWindoidPart"},
        {"TKFTitleBarIconAdornment", true, "TKFTitleBarIconAdornment"},
        {"TKFTitleBarAdornment", true, "TKFTitleBarAdornment"},
        {"TKFSideBarAdornment", true, "TKFSideBarAdornment"},
        {"TKFResizerAdornment", true, "TKFResizerAdornment"},
        {"TKFShadowAdornment", true, "TKFShadowAdornment"},
        {"TKFFrameAdornment", true, "TKFFrameAdornment"},
        {"TKFMiniDrawerAdornment", true, "TKFMiniDrawerAdornment"},
        {"TKFButtonBarAdornment", true, "TKFButtonBarAdornment"},
        {"TKFDialogoidPart", true, "TKFDialogoidPart"},
        {"TKFTabPart", true, "TKFTabPart"},
        {"TKFTabArea", true, "TKFTabArea"},
        {"TKFCollapsiblePart", true, "TKFCollapsiblePart"},
        {"TKFCollapsibleListPart", true, "TKFCollapsibleListPart"},
        {"TKFSelectableCollapsiblePart", true, "TKFSelectableCollapsiblePart"},
        {"TKFEditableCollapsibleListPart", true, "TKFEditableCollapsibleListPart"},
        {"TKFAutoCenteringPart", true, "TKFAutoCenteringPart"},
        {"TKFSolidColorPart", true, "TKFSolidColorPart"},
        {"TKFStackingPart", true, "TKFStackingPart"},
        {"TKFWindowControllerPart", true, "TKFWindowControllerPart"},
        {"TKFScalableImagePart", true, "TKFScalableImagePart"},
        {"TKFNodeReferencePart", true, "TKFNodeReferencePart"},
        {"TKFOverlayImageControlPart", true, "TKFOverlayImageControlPart"},
        {"TKFImageControlTextPart", true, "TKFImageControlTextPart"},
        {"TKFFramePart", true, "TKFFramePart"},
        {"TKFToolTipWindow", false, "TKFToolTipWindow"},
        {"TKFToolTipWindow", true, "TKFWindoidPart"},
        {"TKFRuledListPart", true, "TKFRuledListPart"},
        {"TKFClockPart", true, "TKFClockPart"},
        {"TKFMonitorChooserPart", true, "TKFMonitorChooserPart"},
        {"TKFPreviewControlerPart", true, "TKFPreviewControlerPart"},
        {"TKFPartSwitcher", true, "TKFPartSwitcher"},
        {"TKFSplit3Part", true, "TKFSplit3Part"},
        {"TKFDrawerPart", true, "TKFDrawerPart"},
        {"TKFToolbarPart", true, "TKFToolbarPart"},
        {"TKFToolbarWindoidPart", true, "TKFToolbarWindoidPart"},
        {"TKFToolbarMenuItemPart", true, "TKFToolbarMenuItemPart"},
        {"TKFWindoidPart", true, "TKFWindoidPart"},
        {"TKFToolbarDrawer", true, "TKFToolbarDrawer"},
        {"TKFDockablePart", true, "TKFDockablePart"},
        {"TKFDockAreaNodePart", true, "TKFDockAreaNodePart"},
        {"TKFToolbarDockArea", true, "TKFToolbarDockArea"},
        {"TKFChooserPart", true, "TKFChooserPart"},
        {"TKFSynchronizerPart", true, "TKFSynchronizerPart"},
        {"TKFCmdBindingsEditPart", true, "TKFCmdBindingsEditPart"},
        {"TKFCmdEditTextPart", true, "TKFCmdEditTextPart"},
        {"TKFHierarchicalListPart", true, "TKFHierarchicalListPart"},
        {"TKFStringListPart", true, "TKFStringListPart"},
    };
    return rows;
}

// The row's own registration: among those of its name, the one with its enabled flag
// (names are upper-cased in the registry). Null when there is none.
inline TClassRegistry* KFTableRegistration(const KFPartTableRow& row)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255(row.registeredName), found);
    for (uint32_t i = 0; i < found.GetCount(); ++i)
        if (found[i]->IsEnabled() == row.enabled)
            return found[i];
    return nullptr;
}

// Makes one row's registration the one that reads its name, as the tip behaviour does
// for the tip's own class, and puts the flags back.
class KFRowReadsItsName {
public:
    explicit KFRowReadsItsName(const KFPartTableRow& row)
    {
        if (row.enabled)
            return;
        TKRArray<TClassRegistry*> found;
        KFFindClassRegistrations(TKRString255(row.registeredName), found);
        for (uint32_t i = 0; i < found.GetCount(); ++i) {
            fSaved.push_back({found[i], found[i]->IsEnabled()});
            found[i]->SetEnabled(found[i] == KFTableRegistration(row));
        }
    }
    ~KFRowReadsItsName()
    {
        for (const auto& saved : fSaved)
            saved.first->SetEnabled(saved.second);
    }
    KFRowReadsItsName(const KFRowReadsItsName&) = delete;
    KFRowReadsItsName& operator=(const KFRowReadsItsName&) = delete;

private:
    std::vector<std::pair<TClassRegistry*, bool>> fSaved;
};

struct KFPartRecordSample {
    std::string className; // the registered name
    uint32_t resourceType; // 'Wind', 'Dlog' or 'Node'
    std::string record;
    // Records of the parts that go beside it in the node that holds it.
    std::vector<std::string> siblings;
};

// The resource kind whose root a part of the class is: windows root a 'Wind', dialogs a
// 'Dlog', every other part sits in a 'Node'.
inline uint32_t KFSampleResourceType(TKFLeafPart* part)
{
    if (dynamic_cast<TKFDialog*>(part) || dynamic_cast<TKFDialogoidPart*>(part))
        return KFCode("Dlog");
    TKRCountedPtr<IKFWindow> window;
    if (part->QueryInterface(g_KFWindowInterfaceID, &window) == KRNoErr && window)
        return KFCode("Wind");
    return KFCode("Node");
}

// A row's record names the class as the row does: an alias keeps its own name in
// 'ClsN' and the class's in 'RClN', as a part read under that name writes itself.
inline std::string KFRecordUnderName(std::string record, const char* registeredName)
{
    const std::string key = "ClsN \"";
    const size_t from = record.find(key);
    if (from == std::string::npos)
        return record;
    const size_t start = from + key.size();
    const size_t end = record.find('"', start);
    if (end != std::string::npos)
        record.replace(start, end - start, registeredName);
    return record;
}

// A default instance of the row's registration with the children its class needs to
// load as intended: a toolbar drawer's dock area, which the editor's build binds when
// it reads one. Parts their parent builds (adornments) write no record of their own;
// made persistent, their class can be tried by name too.
inline TKRCountedPtr<TKFLeafPart> KFTableInstance(const KFPartTableRow& row)
{
    TKRCountedPtr<TKFLeafPart> part;
    TClassRegistry* registration = KFTableRegistration(row);
    if (!registration)
        return part;
    registration->GetFactory()(&part);
    if (!part)
        return part;
    part->SetPersistent(true);
    if (std::string(row.className) == TKFToolbarDrawer::kClassName) {
        auto* drawer = static_cast<TKFToolbarDrawer*>(part.Get());
        TKRCountedPtr<TKFToolbarDockArea> area;
        TKFToolbarDockArea::Create(area);
        area->SetPartID(KFToolbarDrawerAreaID);
        area->SetBounds(TKRRect(0, 0, 800, 35), false, false);
        drawer->SetContentNode(nullptr);
        drawer->SetContentNode(area);
    }
    return part;
}

inline std::string KFMacRomanRecord(TKFLeafPart* part)
{
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, part);
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// The tokens a class writes set away from their defaults in its sample: each line of
// the default instance's record (after its class name) becomes the one given; lines
// the default does not write go in after the part's own version ('PVrs'). Classes
// not listed keep the default instance's record. The ids a class sets after its read
// whatever the record said (a text button's face, a scroll bar's images) stay as they
// are, and an icon button's 'ButF' carries the sticky and toggle-off flags once more.
// Lines every class of a kind writes, set away from their defaults: the image part's
// display and tiling, the node part's flags, a window's information and placement, a
// windoid's options. Joined into the classes' sets below.
using KFSetLines = std::vector<std::pair<std::string, std::string>>;

inline KFSetLines KFJoinLines(std::initializer_list<KFSetLines> parts)
{
    KFSetLines joined;
    for (const KFSetLines& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A binding to the parts it updates, written by the classes that have one.
inline std::string KFBindingLine() { return "AUMb {\r\nUMID abcd\r\n}\r\n"; }

// A colour group of the key, as the token layer writes one.
inline std::string KFColourBlock(const char* key, int red, int green, int blue)
{
    return std::string(key) + " {\r\nRedT " + std::to_string(red) + "\r\nGrnT " +
           std::to_string(green) + "\r\nBluT " + std::to_string(blue) + "\r\n}\r\n";
}

inline KFSetLines KFImageLinesSet()
{
    return {{"ImgT {\r\n}\r\n", "ImgT {\r\nImag 5000\r\nHitT 5001\r\nTrns 0.5\r\nChop 2\r\n}\r\n"},
            {"tile 0\r\n", "tile 1\r\n"},
            {"", "gcol {\r\nRedT 1000\r\nGrnT 2000\r\nBluT 3000\r\n}\r\n"}};
}

inline KFSetLines KFNodeLinesSet()
{
    return KFJoinLines({KFImageLinesSet(), {{"OtoF 0\r\n", "OtoF 1\r\n"}}});
}

// 'Strg' is left out: a staggered window shown at its load is placed after the ones
// shown before it, not where its record says.
inline KFSetLines KFWindowLinesSet(bool withPrefsKey = true)
{
    KFSetLines lines = KFJoinLines({KFNodeLinesSet(),
                                    {{"Clos 0\r\n", "Clos 1\r\n"},
                                     {"Resz 0\r\n", "Resz 1\r\n"},
                                     {"RLim 20,20,32767,32767\r\n", "RLim 30,40,900,800\r\n"},
                                     {"Togl 0\r\n", "Togl 1\r\n"},
                                     {"Zoom 0\r\n", "Zoom 1\r\n"},
                                     {"ClkS 0\r\n", "ClkS 1\r\n"},
                                     {"Titl \"\"\r\n", "Titl \"Window title\"\r\n"},
                                     {"GrwS 0\r\n", "GrwS 1\r\n"},
                                     {"", "HSpd 1\r\n"},
                                     {"", "HasM 1\r\nMnuI 128\r\n"},
                                     {"", "WinM 1\r\n"},
                                     {"", "UZmS 300,200\r\n"},
                                     {"", "UZmP 10,20\r\n"},
                                     {"", "ZomS 600,400\r\n"},
                                     {"", "ZomP 5,6\r\n"},
                                     {"", "HCtr 1\r\n"},
                                     {"", "VCtr 1\r\n"},
                                     {"", "Frce 0\r\n"},
                                     {"", "FitW 1\r\n"},
                                     {"", "FRsp frsp\r\n"}}});
    if (withPrefsKey)
        lines.push_back({"", "prkw wpky\r\n"});
    lines.push_back({"", "HCls 1\r\n"});
    lines.push_back({"", "CDoc 0\r\n"});
    return lines;
}

// A plain window's description away from its defaults, where the window keeps it as
// read; it stays hidden at its load ('IniV'), as a part read by the extractor must, and
// shows at its size ('SzSt'), not minimised or zoomed.
inline KFSetLines KFWindowInfoLinesSet()
{
    return {{"WndT 1\r\n", "WndT 2\r\n"},
            {"Dock 0\r\n", "Dock 1\r\n"},
            {"Bnds 20,20,500,500\r\n", "Bnds 30,40,400,600\r\n"}};
}

// The adornment options a windoid has not by its kind ("docu": a title bar and a shadow),
// read after the kind.
inline KFSetLines KFDocumentWindoidOptionsSet()
{
    return {{"@WnLy", "HTtl 0\r\n"},
            {"@WnLy", "HSdb 1\r\n"},
            {"@WnLy", "HFrm 1\r\n"},
            {"@WnLy", "HShd 0\r\n"}};
}

// A shared windoid's preference key is its family: it writes that one.
inline KFSetLines KFWindoidLinesSet(bool withPrefsKey = true)
{
    return KFJoinLines({KFWindowLinesSet(withPrefsKey),
                        {{"", "NorB 5020\r\n"},
                         {"", "MaxB 5021\r\n"},
                         {"", "MinB 5022\r\n"},
                         {"", "DokB 5023\r\n"},
                         {"CanD 0\r\n", "CanD 3\r\n"},
                         {"Ador 1\r\n", "Ador 2\r\n"},
                         {"", "ACMv 2\r\n"},
                         {"", "BnID wbin\r\n"}}});
}

// A dialogoid ("dlog") has no frame of its own already.
inline KFSetLines KFDialogoidLinesSet()
{
    return KFJoinLines({KFWindoidLinesSet(),
                        {{"@WnLy", "HTtl 0\r\n"}, {"@WnLy", "HSdb 1\r\n"}, {"@WnLy", "HShd 0\r\n"}},
                        {{"OkID 0\r\n", "OkID 1\r\n"},
                         {"CnID 0\r\n", "CnID 2\r\n"},
                         {"UDft 1\r\n", "UDft 0\r\n"},
                         {"SkpD 0\r\n", "SkpD 1\r\n"},
                         {"", "BtnS \"Yes\"\r\nBtnS \"No\"\r\nBtnI 7\r\nBtnI 8\r\n"}}});
}

// The face and shadow ids stay the standard ones whatever a record says.
inline KFSetLines KFTextPopupLinesSet()
{
    return {{"", "Menu 200\r\n"},
            {"", "TSty {\r\nFace 1\r\nLogS 14\r\nFntN \"Popup face\"\r\nUISt -1\r\n}\r\n"},
            {"", "MnuT 1\r\n"},
            {"", "Titl \"Pop-up\"\r\n"},
            {"", KFBindingLine()},
            {"", "DrwS 0\r\n"},
            {"", "DrwB 0\r\n"},
            {"", "CPrp 2\r\n"}};
}

inline KFSetLines KFImageControlLinesSet()
{
    return {{"", "Stik 0\r\n"},
            {"", "Togl 0\r\n"},
            {"", "SDCM 1\r\n"},
            {"Unpr {\r\n}\r\n", "Unpr {\r\nImag 5010\r\n}\r\n"},
            {"MOvr {\r\n}\r\n", "MOvr {\r\nImag 5011\r\n}\r\n"},
            {"UPHl {\r\n}\r\n", "UPHl {\r\nImag 5012\r\n}\r\n"},
            {"Prsd {\r\n}\r\n", "Prsd {\r\nImag 5013\r\nTrns 0.25\r\n}\r\n"},
            {"PMOv {\r\n}\r\n", "PMOv {\r\nImag 5014\r\n}\r\n"},
            {"PHil {\r\n}\r\n", "PHil {\r\nImag 5015\r\n}\r\n"},
            {"Disa {\r\n}\r\n", "Disa {\r\nImag 5016\r\nChop 1\r\n}\r\n"},
            {"", KFBindingLine()}};
}

inline KFSetLines KFListLinesSet()
{
    return {{"", "CelH 22\r\n"}, {"", "Sngl 0\r\n"}, {"", "Mult 1\r\n"},
            {"", "Disj 1\r\n"},  {"", "Cust 1\r\n"}, {"", "DrgC 1\r\n"},
            {"", "DDrp 1\r\n"},  {"", "FilP 0\r\n"}, {"", "LCrs 1\r\n"}};
}

inline KFSetLines KFCollapsibleLinesSet()
{
    return KFJoinLines({KFNodeLinesSet(),
                        {{"", "Hnam \"Section\"\r\n"},
                         {"useC 0\r\n", "useC 1\r\n"},
                         {"FilH 1\r\n", "FilH 0\r\n"},
                         {"#ArOf 0\r\n", "ArOf 12\r\n"},
                         {"", "colp 0\r\n"}}});
}

inline KFSetLines KFStackingLinesSet()
{
    return KFJoinLines({KFNodeLinesSet(),
                        {{"LMar 0\r\n", "LMar 7\r\n"},
                         {"VSpc 2\r\n", "VSpc 5\r\n"},
                         {"", "Tree 1\r\n"},
                         {"#SBFP 0\r\n", "SBFP 1\r\n"}}});
}

// What every slider writes: the node part's lines, the binding, two thumbs and their
// values (the minimum, the thumbs, the maximum twice), the display and its texts. The
// thumb images stay the program's whatever a record says.
inline KFSetLines KFSliderLinesSet()
{
    return KFJoinLines({KFNodeLinesSet(),
                        {{"", KFBindingLine()},
                         {"NbTh 1\r\n", "NbTh 2\r\n"},
                         {"Vals 0,100,100,100,100\r\n", "Vals 5,20,60,95,95\r\n"},
                         {"SnpV 0\r\n", "SnpV 1\r\n"},
                         {"DiTy 0\r\n", "DiTy 3\r\n"},
                         {"DiOn 0\r\n", "DiOn 1\r\n"},
                         {"AdRe 0\r\n", "AdRe 1\r\n"},
                         {"DBaT 0\r\n", "DBaT 1\r\n"},
                         {"AlOv 0\r\n", "AlOv 1\r\n"},
                         {"NbDc 0\r\n", "NbDc 2\r\n"},
                         {"DiPa 0\r\n", "DiPa 2\r\n"},
                         {"SlTi \"\"\r\n", "SlTi \"Slider\"\r\n"},
                         {"", "ValF 2.5\r\n"},
                         {"", "TPId 7\r\n"}}});
}

struct KFTokensSet {
    const char* className;
    // (default's line, set line); ("", line) or ("@key", line) to add one; ("#" and the
    // default's line, set line) for a line only the editor's form writes.
    KFSetLines lines;
    // Child records the class needs to load as intended, put at the end of the part's
    // own list of children.
    std::string children;

    KFTokensSet(const char* name, KFSetLines set, std::string childRecords = std::string())
        : className(name), lines(std::move(set)), children(std::move(childRecords))
    {
    }
};

// A part record of the class with the id and the section's further lines.
inline std::string KFPartRecordOf(const char* className, const char* section, uint32_t id,
                                  const std::string& lines = "")
{
    return std::string("PCls {\r\nClsN \"") + className + "\"\r\nPExt ''''\r\nRClN \"" + className +
           "\"\r\n" + section + " {\r\nPIDT " + std::to_string(id) + "\r\n" + lines +
           "PVrs 1\r\n}\r\n}\r\n";
}

// The same as a child record of a node part.
inline std::string KFChildRecord(const char* className, const char* section, uint32_t id,
                                 const std::string& lines = "")
{
    return "Chld {\r\n" + KFPartRecordOf(className, section, id, lines) + "}\r\n";
}

// The parts a class needs beside it in its parent, as records: a split bar's two.
inline std::vector<std::string> KFSampleSiblings(const std::string& className)
{
    if (className == "TKFSplitBarPart")
        return {
            KFPartRecordOf("TKFRectPart", "RctP", KFCode("lftp"), "PSzT 100,20\r\n"),
            KFPartRecordOf("TKFRectPart", "RctP", KFCode("rgtp"), "PPsT 0,26\r\nPSzT 100,20\r\n")};
    return {};
}

inline const std::vector<KFTokensSet>& KFPartTableTokensSet()
{
    static const std::vector<KFTokensSet> sets = {
        {"TKFRectPart",
         {{"RedT 0\r\n", "RedT 12\r\n"},
          {"GrnT 0\r\n", "GrnT 34\r\n"},
          {"BluT 0\r\n", "BluT 56\r\n"},
          {"Sunk 1\r\n", "Sunk 0\r\n"},
          {"ThkB 0\r\n", "ThkB 1\r\n"},
          {"Thkn 2\r\n", "Thkn 5\r\n"}}},
        {"TKFStaticTextPart",
         {{"Just 8\r\n", "Just 2\r\n"},
          {"Titl \"\"\r\n", "Titl \"Static text\"\r\n"},
          {"Wrap 0\r\n", "Wrap 1\r\n"},
          {"Orie 0\r\n", "Orie 1\r\n"},
          {"", KFColourBlock("Fill", 100, 200, 300)}}},
        {"TKFLinePart", {{"", "Colr {\r\nRedT 200\r\nGrnT 100\r\nBluT 50\r\n}\r\n"}}},
        {"TKFCheckboxPart", {{"Titl \"\"\r\n", "Titl \"Check box\"\r\n"}}},
        {"TKFButtonPart",
         {{"Stik 0\r\n", "Stik 1\r\n"},
          {"TgOf 0\r\n", "TgOf 1\r\n"},
          {"Init 0\r\n", "Init 1\r\n"}}},
        {"TKFTextButtonPart",
         {{"Stik 0\r\n", "Stik 1\r\n"},
          {"TgOf 0\r\n", "TgOf 1\r\n"},
          {"Init 0\r\n", "Init 1\r\n"},
          {"Titl \"\"\r\n", "Titl \"Push\"\r\n"},
          {"Outl 0\r\n", "Outl 1\r\n"},
          {"Rtrn 0\r\n", "Rtrn 1\r\n"},
          {"Escp 0\r\n", "Escp 1\r\n"},
          {"Bold 0\r\n", "Bold 1\r\n"},
          {"Frst 0\r\n", "Frst 1\r\n"}}},
        {"TKFDialogButtonPart",
         {{"Stik 0\r\n", "Stik 1\r\n"},
          {"TgOf 0\r\n", "TgOf 1\r\n"},
          {"Init 0\r\n", "Init 1\r\n"},
          {"Titl \"\"\r\n", "Titl \"Push\"\r\n"},
          {"Outl 0\r\n", "Outl 1\r\n"},
          {"Rtrn 0\r\n", "Rtrn 1\r\n"},
          {"Escp 0\r\n", "Escp 1\r\n"},
          {"Bold 0\r\n", "Bold 1\r\n"},
          {"Frst 0\r\n", "Frst 1\r\n"},
          {"dbID -1\r\n", "dbID 3\r\n"}}},
        {"TKFIconButtonPart",
         {{"Stik 0\r\n", "Stik 1\r\n"},
          {"TgOf 0\r\n", "TgOf 1\r\n"},
          {"Init 0\r\n", "Init 1\r\n"},
          {"", "IcOn 5050\r\n"},
          {"", "IcOf 5051\r\n"},
          {"", "HIOn 5052\r\n"},
          {"", "HIOf 5053\r\n"},
          {"ButF 0\r\n", "ButF 6\r\n"}}},
        {"TKFProgressPart",
         {{KFColourBlock("FilC", 0, 0, 65535), KFColourBlock("FilC", 1000, 1500, 30000)},
          {KFColourBlock("EmpC", 65535, 65535, 65535), KFColourBlock("EmpC", 2000, 3000, 4000)},
          {"CurT 0\r\n", "CurT 40\r\n"},
          {"MinT 0\r\n", "MinT 10\r\n"},
          {"MaxT 100\r\n", "MaxT 90\r\n"},
          {"ShwV 0\r\n", "ShwV 1\r\n"},
          {"ShwP 0\r\n", "ShwP 1\r\n"}}},
        {"TKFDialPart",
         {{KFColourBlock("Colr", 0, 0, 65535), KFColourBlock("Colr", 4000, 4500, 5000)},
          {"StAn 0\r\n", "StAn 30\r\n"},
          {"SnAn 0\r\n", "SnAn 15\r\n"},
          {"DrwN 0\r\n", "DrwN 1\r\n"},
          {"CmpA 0\r\n", "CmpA 1\r\n"},
          {"", KFBindingLine()}}},
        {"TKFScrollbarPart",
         {{"CurV 0\r\n", "CurV 20\r\n"},
          {"MinV 0\r\n", "MinV 5\r\n"},
          {"MaxV 100\r\n", "MaxV 50\r\n"},
          {"ArwD 5\r\n", "ArwD 3\r\n"},
          {"PagD 15\r\n", "PagD 9\r\n"},
          {"Fixd 0\r\n", "Fixd 1\r\n"},
          {"", KFBindingLine()},
          {"Vert 1\r\n", "Vert 0\r\n"}}},
        {"TKFColorPart",
         {{KFColourBlock("ClrT", 0, 0, 0), KFColourBlock("ClrT", 300, 600, 900)},
          {"", "Chos 0\r\n"},
          {"", "PSwa 0\r\n"}}},
        {"TKFRadioPart",
         {{"", "Stik 0\r\n"},
          {"", "SDCM 1\r\n"},
          {"Unpr {\r\n}\r\n", "Unpr {\r\nImag 5010\r\n}\r\n"},
          {"MOvr {\r\n}\r\n", "MOvr {\r\nImag 5011\r\n}\r\n"},
          {"UPHl {\r\n}\r\n", "UPHl {\r\nImag 5012\r\n}\r\n"},
          {"Prsd {\r\n}\r\n", "Prsd {\r\nImag 5013\r\nTrns 0.25\r\n}\r\n"},
          {"PMOv {\r\n}\r\n", "PMOv {\r\nImag 5014\r\n}\r\n"},
          {"PHil {\r\n}\r\n", "PHil {\r\nImag 5015\r\n}\r\n"},
          {"Disa {\r\n}\r\n", "Disa {\r\nImag 5016\r\nChop 1\r\n}\r\n"},
          {"", KFBindingLine()},
          {"Togl 0\r\n", "Togl 1\r\n"},
          {"Titl \"\"\r\n", "Titl \"Radio\"\r\n"},
          {"ImOn 10003\r\n", "ImOn 10103\r\n"},
          {"ImOf 10002\r\n", "ImOf 10102\r\n"}}},
        {"TKFBallonPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"Chck 0\r\n", "Chck 1\r\n"}, {"Titl \"\"\r\n", "Titl \"Balloon\"\r\n"}}})},
        {"TKFGradientPart", KFJoinLines({KFNodeLinesSet(),
                                         {{"", KFColourBlock("SrtF", 100, 200, 300)},
                                          {"", "EndF {\r\nCLID MjAc\r\n}\r\n"},
                                          {"SrtT 0\r\n", "SrtT 0.25\r\n"},
                                          {"EndT 0\r\n", "EndT 0.75\r\n"},
                                          {"Vert 0\r\n", "Vert 1\r\n"}}})},
        {"TKFCircularSliderPart",
         KFJoinLines({{{"Zero 0\r\n", "Zero 0.5\r\n"}}, KFSliderLinesSet()})},
        // The rail images stay the program's too.
        {"TKFLinearSliderPart", KFJoinLines({KFSliderLinesSet(),
                                             {{"ScDi 0\r\n", "ScDi 1\r\n"},
                                              {"CstR 0\r\n", "CstR 1\r\n"},
                                              {"MnDp 0\r\n", "MnDp 10\r\n"},
                                              {"MxDp 100\r\n", "MxDp 90\r\n"},
                                              {"", "TDRa 0.125,0.875\r\n"},
                                              {"", "LSVW 48\r\n"}}})},
        {"TKFSolidColorPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"", "Fill {\r\nCLID MADa\r\n}\r\n"}, {"Trns 0\r\n", "Trns 1\r\n"}}})},
        {"TKFOffscreenPart", {{"KpAR 1\r\n", "KpAR 0\r\n"}}},
        {"TKFNodePart", KFNodeLinesSet()},
        {"TKFAutoUpdateMembersFinder", KFNodeLinesSet()},
        {"TKFImagePart", KFImageLinesSet()},
        {"TKFTextPopupPart", KFTextPopupLinesSet()},
        {"TKFIconPopupPart", KFJoinLines({KFTextPopupLinesSet(), {{"", "Icon 130\r\n"}}})},
        {"TKFLanguagePopupMenu", KFTextPopupLinesSet()},
        {"TKFEditTextPart",
         {{"Text \"\"\r\n", "Text \"12.5\"\r\n"},
          {"", "NtyA 1\r\n"},
          {"", "SpnB 0\r\n"},
          {"", "ASSB 1\r\n"},
          {"Ntfy 1\r\n", "Ntfy 0\r\n"},
          {"TInf {\r\n}\r\n",
           "TInf {\r\nTxtK 1\r\nTMin 1\r\nTMax 50\r\nTBmp 2\r\nMaxS 20\r\nTDec 1\r\n"
           "Just 4\r\nSpac 1.5\r\nRang 1\r\nUnit 1\r\nShUn 0\r\nMult 2\r\n}\r\n"},
          {"", KFBindingLine()},
          {"", "FilP 1\r\n"},
          {"", "ColB {\r\nRedT 4000\r\nGrnT 5000\r\nBluT 6000\r\n}\r\n"}}},
        {"TKFImageControlPart", KFImageControlLinesSet()},
        {"TKFOverlayImageControlPart",
         KFJoinLines({KFImageControlLinesSet(),
                      {{"UnpO {\r\n}\r\n", "UnpO {\r\nImag 5030\r\n}\r\n"},
                       {"", "PrsO {\r\nImag 5031\r\n}\r\n"},
                       {"", "OfWP 1\r\n"}}})},
        {"TKFImageControlTextPart",
         KFJoinLines({KFImageControlLinesSet(),
                      {{"Titl \"\"\r\n", "Titl \"Image text\"\r\n"},
                       {"", "PTCo {\r\nRedT 100\r\nGrnT 200\r\nBluT 300\r\n}\r\n"},
                       {"", "UTCo {\r\nCLID MjAc\r\n}\r\n"}}})},
        {"TKFToolbarPart", KFJoinLines({KFImageControlLinesSet(),
                                        {{"Chop 0\r\n", "Chop 1\r\n"},
                                         {"", "ASTb 0\r\n"},
                                         {"HorL 1\r\n", "HorL 0\r\n"},
                                         {"Glob 1\r\n", "Glob 0\r\n"},
                                         {"Cpkt 0\r\n", "Cpkt 1\r\n"},
                                         {"Tint 4294967295\r\n", "Tint 4278255360\r\n"},
                                         {"Scal 1\r\n", "Scal 1.5\r\n"},
                                         {"CCof 1\r\n", "CCof 0.5\r\n"},
                                         {"TlRc ''''\r\n", "TlRc tlrc\r\n"},
                                         {"TBAR 0\r\n", "TBAR 132\r\n"},
                                         {"", "SpSz 9\r\n"},
                                         {"", "RAct 1\r\n"}}})},
        {"TKFListPart", KFListLinesSet()},
        {"TKFNameListPart", KFListLinesSet()},
        {"TKFRuledListPart", KFListLinesSet()},
        {"TKFStringListPart", KFListLinesSet()},
        {"TKFHierarchicalListPart",
         // The editor's form starts its one column at 0.
         {{"NClm 1\r\nCSrt 25\r\n", "NClm 3\r\nCSrt 25,80,140\r\n"},
          {"NClm 1\r\nCSrt 0\r\n", "NClm 3\r\nCSrt 25,80,140\r\n"},
          {"DrwL 0\r\n", "DrwL 1\r\n"},
          {"DrgF CLst\r\n", "DrgF hlst\r\n"},
          {"SlfD 0\r\n", "SlfD 1\r\n"}}},
        {"TKFRadioCluster", KFJoinLines({KFNodeLinesSet(), {{"", "DspF 1\r\n"}}})},
        {"TKFScrollPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"SInc 1,1\r\n", "SInc 4,6\r\n"},
                       {"CHrz 0\r\n", "CHrz 1\r\n"},
                       {"CVrt 0\r\n", "CVrt 1\r\n"},
                       {"ErUn 1\r\n", "ErUn 0\r\n"},
                       {"EClr {\r\nRedT 33833\r\nGrnT 39744\r\nBluT 44113\r\n}\r\n",
                        "EClr {\r\nRedT 100\r\nGrnT 200\r\nBluT 300\r\n}\r\n"},
                       {"", KFBindingLine()}}})},
        // Between its two siblings (KFSampleSiblings), 'lftp' above it and 'rgtp' under it.
        {"TKFSplitBarPart",
         {{"spl1 spl1\r\n", "spl1 lftp\r\n"},
          {"spl2 spl2\r\n", "spl2 rgtp\r\n"},
          {"minS 20\r\n", "minS 35\r\n"},
          {"maxS 20\r\n", "maxS 45\r\n"},
          {"SptM 0\r\n", "SptM 1\r\n"},
          {"SptD 0\r\n", "SptD 1\r\n"},
          {"PPsT 0,0\r\n", "PPsT 0,20\r\n"},
          {"PSzT 0,0\r\n", "PSzT 100,6\r\n"}}},
        {"TKFFramePart", KFJoinLines({KFNodeLinesSet(),
                                      {{"fWid 1\r\n", "fWid 3\r\n"},
                                       {"fKin 15\r\n", "fKin 4\r\n"},
                                       {"fShd 0\r\n", "fShd 1\r\n"},
                                       {"", "fFil MjAc\r\n"},
                                       {"", "fCol MADa\r\n"}}})},
        {"TKFAutoCenteringPart", KFJoinLines({KFNodeLinesSet(), {{"Bord 0\r\n", "Bord 6\r\n"}}})},
        {"TKFNodeReferencePart",
         KFJoinLines(
             {KFNodeLinesSet(), {{"NRes 0\r\n", "NRes 4100\r\n"}, {"NRrs 0\r\n", "NRrs 1\r\n"}}})},
        {"TKFScalableImagePart",
         KFJoinLines({KFNodeLinesSet(), {{"Imag 0\r\n", "Imag 5040\r\n"}}})},
        {"TKFWindowControllerPart",
         KFJoinLines({KFNodeLinesSet(), {{"Imag 0\r\n", "Imag 5041\r\n"}, {"", "SScl 1\r\n"}}})},
        {"TKFTabPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"icoT 0\r\n", "icoT 1\r\n"},
                       {"alNI 0\r\n", "alNI 1\r\n"},
                       {"TABS 0\r\n", "TABS 140\r\n"},
                       {"TabA 0\r\n", "TabA 2\r\n"},
                       {"Page 707406378\r\n", "Page 1\r\n"},
                       {"", "FitH 1,1\r\n"}}}),
         // The host of its pages and its tab area.
         KFChildRecord("TKFNodePart", "Node", KFTabHostID, "PSzT 200,120\r\n") +
             KFChildRecord("TKFTabArea", "Node", KFTabAreaID, "PSzT 200,24\r\n")},
        {"TKFTabArea", KFNodeLinesSet()},
        // Its content, below the header.
        {"TKFCollapsiblePart", KFCollapsibleLinesSet(),
         KFChildRecord("TKFNodePart", "Node", 5, "PSzT 120,40\r\n")},
        {"TKFSelectableCollapsiblePart", KFCollapsibleLinesSet(),
         KFChildRecord("TKFNodePart", "Node", 5, "PSzT 120,40\r\n")},
        {"TKFCollapsibleListPart", KFStackingLinesSet()},
        {"TKFEditableCollapsibleListPart", KFStackingLinesSet()},
        {"TKFStackingPart", KFStackingLinesSet()},
        {"TKFPreviewControlerPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"PVID ''''\r\n", "PVID prvt\r\n"}, {"PVKN ''''\r\n", "PVKN imag\r\n"}}}),
         // The target it names ('prvt').
         KFChildRecord("TKFRectPart", "RctP", 1886549620, "PSzT 40,30\r\n")},
        // Two switched parts, the one not shown hidden and disabled as the switcher
        // leaves it.
        {"TKFPartSwitcher", KFNodeLinesSet(),
         KFChildRecord("TKFNodePart", "Node", 1, "PSzT 80,30\r\n") +
             KFChildRecord("TKFNodePart", "Node", 2,
                           "PInT {\r\nEnab 0\r\nShwn 0\r\n}\r\nPSzT 80,30\r\n")},
        // Its three panes, which a part read adopts when it is given its orientation.
        {"TKFSplit3Part", KFNodeLinesSet(),
         KFChildRecord("TKFNodePart", "Node", 1, "PSzT 100,30\r\n") +
             KFChildRecord("TKFNodePart", "Node", 2, "PSzT 100,20\r\n") +
             KFChildRecord("TKFNodePart", "Node", 3, "PSzT 100,30\r\n")},
        {"TKFMonitorChooserPart", KFNodeLinesSet()},
        {"TKFCurveEditorPart", KFNodeLinesSet()},
        {"TKFCurveDisplayPart", KFNodeLinesSet()},
        {"TKFDockablePart", KFNodeLinesSet()},
        {"TKFDockAreaNodePart", KFNodeLinesSet()},
        {"TKFToolbarDockArea", KFNodeLinesSet()},
        // The eight parts it shows a binding in, by their ids.
        {"TKFCmdBindingsEditPart", KFNodeLinesSet(),
         KFChildRecord("TKFStaticTextPart", "STxt", KFCode("oldc")) +
             KFChildRecord("TKFCmdEditTextPart", "STxt", KFCode("newc")) +
             KFChildRecord("TKFStaticTextPart", "STxt", KFCode("dup1")) +
             KFChildRecord("TKFStaticTextPart", "STxt", KFCode("dup2")) +
             KFChildRecord("TKFCheckboxPart", "Chkb", KFCode("StkS")) +
             KFChildRecord("TKFTextPopupPart", "TxtP", KFCode("ctxt")) +
             KFChildRecord("TKFTextPopupPart", "TxtP", KFCode("catg")) +
             KFChildRecord("TKFListPart", "List", KFCode("List"))},
        {"TKFChooserPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"Trig ''''\r\n", "Trig trig\r\n"},
                       {"Stor ''''\r\n", "Stor stor\r\n"},
                       {"ChKn File\r\n", "ChKn Fold\r\n"},
                       {"Titl \"\"\r\n", "Titl \"Choose\"\r\n"},
                       {"Ftyp 0\r\n", "Ftyp 2,TEXT,PICT\r\n"},
                       {"DFtp ****\r\n", "DFtp TEXT\r\n"}}}),
         // Its trigger and the part that stores what was chosen.
         KFChildRecord("TKFTextButtonPart", "TBtn", KFCode("trig")) +
             KFChildRecord("TKFEditTextPart", "ETxt", KFCode("stor"))},
        {"TKFSynchronizerPart",
         KFJoinLines({KFNodeLinesSet(),
                      {{"SrcP ''''\r\n", "SrcP srcp\r\n"},
                       {"DstP ''''\r\n", "DstP dstp\r\n"},
                       {"DtaT ''''\r\n", "DtaT str\r\n"}}}),
         // The two parts it copies between.
         KFChildRecord("TKFEditTextPart", "ETxt", KFCode("srcp")) +
             KFChildRecord("TKFEditTextPart", "ETxt", KFCode("dstp"))},
        {"TKFCmdEditTextPart",
         {{"Just 8\r\n", "Just 2\r\n"},
          {"Titl \"\"\r\n", "Titl \"Command\"\r\n"},
          {"Wrap 0\r\n", "Wrap 1\r\n"},
          {"Orie 0\r\n", "Orie 1\r\n"}}},
        {"TKFTitleBarIconAdornment", KFNodeLinesSet()},
        {"TKFTitleBarAdornment", KFNodeLinesSet()},
        {"TKFSideBarAdornment", KFNodeLinesSet()},
        {"TKFResizerAdornment", KFNodeLinesSet()},
        {"TKFShadowAdornment", KFNodeLinesSet()},
        {"TKFButtonBarAdornment", KFNodeLinesSet()},
        {"TKFFrameAdornment", KFJoinLines({KFNodeLinesSet(),
                                           {{"fWid 1\r\n", "fWid 2\r\n"},
                                            {"fKin 15\r\n", "fKin 3\r\n"},
                                            {"fShd 0\r\n", "fShd 1\r\n"}}})},
        {"TKFMiniDrawerAdornment", KFJoinLines({KFNodeLinesSet(),
                                                {{"Side 3\r\n", "Side 2\r\n"},
                                                 {"", "DOff 40\r\n"},
                                                 {"", "DWid 160\r\n"},
                                                 {"", "DDep 25\r\n"},
                                                 {"SEnd 0\r\n", "SEnd 1\r\n"}}})},
        {"TKFWindow", KFJoinLines({KFWindowLinesSet(), KFWindowInfoLinesSet()})},
        {"TKFDialog", KFJoinLines({KFWindowLinesSet(),
                                   KFWindowInfoLinesSet(),
                                   {{"OkID 0\r\n", "OkID 1\r\n"}, {"CnID 0\r\n", "CnID 2\r\n"}}})},
        {"TKFWindoidPart", KFJoinLines({KFWindoidLinesSet(), KFDocumentWindoidOptionsSet()})},
        {"TKFSharedWindoidPart", KFJoinLines({KFWindoidLinesSet(false),
                                              KFDocumentWindoidOptionsSet(),
                                              {{"Faml ''''\r\n", "Faml fmly\r\n"}}})},
        {"TKFToolbarWindoidPart",
         KFJoinLines({KFWindoidLinesSet(false),
                      KFDocumentWindoidOptionsSet(),
                      {{"Faml ''''\r\n", "Faml tbfm\r\n"}, {"", "TBAR 131\r\n"}}})},
        // A drawer sets its adornments from its state.
        {"TKFDrawerPart", KFJoinLines({KFWindoidLinesSet(),
                                       {{"DrwT 0\r\n", "DrwT 2\r\n"},
                                        {"DrwS 4294967295\r\n", "DrwS 1\r\n"},
                                        {"TDep 0\r\n", "TDep 60\r\n"},
                                        {"MDep 0\r\n", "MDep 200\r\n"},
                                        {"Cent 0\r\n", "Cent 1\r\n"}}})},
        {"TKFDialogoidPart", KFDialogoidLinesSet()},
        {"TKFAlert", KFDialogoidLinesSet()},
        {"TKFProgressWindow",
         KFJoinLines(
             {KFWindoidLinesSet(), KFDocumentWindoidOptionsSet(), {{"Ador 0\r\n", "Ador 2\r\n"}}})},
        {"TKFToolTipWindow", KFJoinLines({KFWindoidLinesSet(), KFDocumentWindoidOptionsSet()})},
        // The toolbar drawer has no title bar already and writes its own content move mode.
        {"TKFToolbarDrawer",
         KFJoinLines(
             {KFWindoidLinesSet(),
              {{"@WnLy", "HSdb 1\r\n"}, {"@WnLy", "HShd 0\r\n"}, {"ACMv 0\r\n", "ACMv 2\r\n"}}})},
    };
    return sets;
}

inline const KFTokensSet* KFTokensSetOf(const char* className)
{
    for (const KFTokensSet& set : KFPartTableTokensSet())
        if (std::string(set.className) == className)
            return &set;
    return nullptr;
}

// The record with the class's tokens set; a line that is not where the default writes
// it is left out, which the table's test finds as a set line missing from the sample.
// The lines only the editor's form writes are set in that form only.
inline std::string KFWithTokensSet(std::string record, const char* className)
{
    const KFTokensSet* set = KFTokensSetOf(className);
    if (!set)
        return record;
    const size_t section = record.find("RClN \"");
    if (section == std::string::npos)
        return record;
    for (const auto& line : set->lines) {
        if (line.first.empty() || line.first[0] == '@')
            continue;
        if (line.first[0] == '#' && !KFIsEditorBuild())
            continue;
        const std::string from = line.first[0] == '#' ? line.first.substr(1) : line.first;
        const size_t at = record.find(from, section);
        if (at != std::string::npos)
            record.replace(at, from.size(), line.second);
    }
    // Lines the default does not write go in after the part's version, one after the
    // other in the order given, which is the order the class writes them in.
    const size_t version = record.find("PVrs ", section);
    size_t inserted = version == std::string::npos ? version : record.find("\r\n", version);
    for (const auto& line : set->lines) {
        if (!line.first.empty() || inserted == std::string::npos)
            continue;
        record.insert(inserted + 2, line.second);
        inserted += line.second.size();
    }
    // Lines read only after another one ("@" and its key: a windoid's adornment options
    // after its kind) go in after that line, one after the other.
    std::string anchor;
    size_t after = std::string::npos;
    for (const auto& line : set->lines) {
        if (line.first.empty() || line.first[0] != '@')
            continue;
        if (line.first != anchor) {
            anchor = line.first;
            const size_t at = record.find("\r\n" + anchor.substr(1) + " ", section);
            after = at == std::string::npos ? at : record.find("\r\n", at + 2);
        }
        if (after == std::string::npos)
            continue;
        record.insert(after + 2, line.second);
        after += line.second.size();
    }
    // The part's own count closes its list: the last one in the record.
    const size_t count = record.rfind("CInN 1\r\n");
    if (!set->children.empty() && count != std::string::npos && count > section)
        record.insert(count, set->children);
    return record;
}

// One sample per row, in the table's order: the record of a default instance of the
// row's registration under the row's name with its class's tokens set (above), read
// and written again as a part that was read writes itself ('PVrs' 1, with what the
// class makes in code when its record lacks it), as resources hold token text (also
// for the classes whose parts are not written with their tree). The instances are
// closed again, so none stays listed as a window.
inline std::vector<KFPartRecordSample> KFPartTableSamples()
{
    std::vector<KFPartRecordSample> samples;
    for (const KFPartTableRow& row : KFPartTable()) {
        TClassRegistry* registration = KFTableRegistration(row);
        if (!registration)
            continue;
        TKRCountedPtr<TKFLeafPart> part = KFTableInstance(row);
        if (!part)
            continue;
        const uint32_t type = KFSampleResourceType(part);
        const std::string made = KFRecordUnderName(
            KFWithTokensSet(KFMacRomanRecord(part), row.className), row.registeredName);
        part->AsPart()->Close();
        KFRowReadsItsName reads(row);
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(made);
        if (!read)
            continue;
        read->SetPersistent(true);
        samples.push_back(
            {row.registeredName, type, KFMacRomanRecord(read), KFSampleSiblings(row.className)});
        read->AsPart()->Close();
    }
    return samples;
}

// The grid the trees of every class lay their parts out in, one cell per part in the
// table's order, so that a person looking at the window sees each class on its own; it
// stays within the window sample's largest width (800).
constexpr int32_t KFEveryClassColumns = 7;
constexpr int32_t KFEveryClassCellWidth = 110;
constexpr int32_t KFEveryClassCellHeight = 56;
constexpr int32_t KFEveryClassMargin = 6;

inline TKRRect KFEveryClassCell(size_t index)
{
    const int32_t at = static_cast<int32_t>(index);
    const int32_t left = (at % KFEveryClassColumns) * KFEveryClassCellWidth + KFEveryClassMargin;
    const int32_t top = (at / KFEveryClassColumns) * KFEveryClassCellHeight + KFEveryClassMargin;
    return TKRRect(left, top, left + KFEveryClassCellWidth - 2 * KFEveryClassMargin,
                   top + KFEveryClassCellHeight - 2 * KFEveryClassMargin);
}

// The sample's part in its cell: alone, or in a node part of its own with the parts it
// needs beside it (a split bar between its two siblings), or filling it when the part
// takes its parent's size (an edit text that fills its parent).
inline TKRCountedPtr<TKFLeafPart> KFSampleInCell(const KFPartRecordSample& sample, size_t index)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(sample.record);
    const bool fills = sample.record.find("\r\nFilP 1\r\n") != std::string::npos;
    if (!part || (sample.siblings.empty() && !fills)) {
        if (part)
            part->SetBounds(KFEveryClassCell(index), false, false);
        return part;
    }
    TKRCountedPtr<TKFNodePart> holder;
    TKFNodePart::Create(holder);
    holder->SetPersistent(true);
    holder->SetBounds(KFEveryClassCell(index), false, false);
    holder->AddChild(part);
    if (fills) {
        TKRRect area;
        holder->GetLocalBounds(area);
        part->SetBounds(area, false, false);
    }
    for (const std::string& record : sample.siblings) {
        TKRCountedPtr<TKFLeafPart> sibling = KFReadPartRecord(record);
        if (sibling)
            holder->AddChild(sibling);
    }
    return TKRCountedPtr<TKFLeafPart>(holder.Get());
}

// The sample of the row named root (the plain window's for a 'Wind', the plain dialog's
// for a 'Dlog') holding a part of every class that sits in a node part, as a window
// nests them: in a node part (id 2) as the window's content, each in its cell. Written
// as a tree read back writes itself (UTF-8 token text); empty when there is no such root.
inline std::string KFEveryClassTreeRecord(const std::vector<KFPartRecordSample>& samples,
                                          const char* rootName)
{
    TKRCountedPtr<TKFLeafPart> root;
    TKRCountedPtr<TKFNodePart> content;
    TKFNodePart::Create(content);
    content->SetPartID(2);
    content->SetPersistent(true);
    size_t cells = 0;
    for (const KFPartRecordSample& sample : samples) {
        if (sample.className == rootName && !root)
            root = KFReadPartRecord(sample.record);
        if (sample.resourceType != KFCode("Node"))
            continue;
        TKRCountedPtr<TKFLeafPart> part = KFSampleInCell(sample, cells);
        if (!part)
            continue;
        content->AddChild(part);
        ++cells;
    }
    const int32_t rows =
        static_cast<int32_t>((cells + KFEveryClassColumns - 1) / KFEveryClassColumns);
    content->SetBounds(
        TKRRect(0, 0, KFEveryClassColumns * KFEveryClassCellWidth, rows * KFEveryClassCellHeight),
        false, false);
    TKRCountedPtr<TKFNodePart> node;
    if (root)
        root->QueryInterface(g_KFNodePartInterfaceID, &node);
    if (!node) {
        if (root)
            root->AsPart()->Close();
        content->Close();
        return "";
    }
    node->AddChild(content);
    const std::string written = KFWrittenRecord(root);
    root->AsPart()->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    if (!read)
        return "";
    read->SetPersistent(true);
    const std::string again = KFWrittenRecord(read);
    read->AsPart()->Close();
    return again;
}
