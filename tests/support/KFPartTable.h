// The framework's part-class registrations as a table, one row per registration in
// construction order: the registered name, whether it is enabled, the class it makes,
// and a sample record of the class. Registry, round-trip and extractor tests go over
// every row of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KRArray.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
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
// the default instance's record (after its class name) becomes the one given; a line
// the default does not write goes in after the part's own version ('PVrs'). Classes
// not listed keep the default instance's record. The ids a class sets after its read
// whatever the record said (a text button's face, a scroll bar's images) stay as they
// are, and an icon button's 'ButF' carries the sticky and toggle-off flags once more.
struct KFTokensSet {
    const char* className;
    std::vector<std::pair<std::string, std::string>> lines; // (default's line, set line)
};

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
          {"Orie 0\r\n", "Orie 1\r\n"}}},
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
          {"ButF 0\r\n", "ButF 6\r\n"}}},
        {"TKFProgressPart",
         {{"RedT 0\r\n", "RedT 1000\r\n"},
          {"BluT 65535\r\n", "BluT 30000\r\n"},
          {"RedT 65535\r\n", "RedT 2000\r\n"},
          {"CurT 0\r\n", "CurT 40\r\n"},
          {"MinT 0\r\n", "MinT 10\r\n"},
          {"MaxT 100\r\n", "MaxT 90\r\n"},
          {"ShwV 0\r\n", "ShwV 1\r\n"},
          {"ShwP 0\r\n", "ShwP 1\r\n"}}},
        {"TKFDialPart",
         {{"RedT 0\r\n", "RedT 4000\r\n"},
          {"BluT 65535\r\n", "BluT 5000\r\n"},
          {"StAn 0\r\n", "StAn 30\r\n"},
          {"SnAn 0\r\n", "SnAn 15\r\n"},
          {"DrwN 0\r\n", "DrwN 1\r\n"},
          {"CmpA 0\r\n", "CmpA 1\r\n"}}},
        {"TKFScrollbarPart",
         {{"CurV 0\r\n", "CurV 20\r\n"},
          {"MinV 0\r\n", "MinV 5\r\n"},
          {"MaxV 100\r\n", "MaxV 50\r\n"},
          {"ArwD 5\r\n", "ArwD 3\r\n"},
          {"PagD 15\r\n", "PagD 9\r\n"},
          {"Fixd 0\r\n", "Fixd 1\r\n"},
          {"Vert 1\r\n", "Vert 0\r\n"}}},
        {"TKFColorPart",
         {{"RedT 0\r\n", "RedT 300\r\n"},
          {"GrnT 0\r\n", "GrnT 600\r\n"},
          {"BluT 0\r\n", "BluT 900\r\n"}}},
        {"TKFRadioPart",
         {{"Togl 0\r\n", "Togl 1\r\n"},
          {"Titl \"\"\r\n", "Titl \"Radio\"\r\n"},
          {"ImOn 10003\r\n", "ImOn 10103\r\n"},
          {"ImOf 10002\r\n", "ImOf 10102\r\n"}}},
        {"TKFBallonPart",
         {{"Chck 0\r\n", "Chck 1\r\n"}, {"Titl \"\"\r\n", "Titl \"Balloon\"\r\n"}}},
        {"TKFGradientPart",
         {{"SrtT 0\r\n", "SrtT 0.25\r\n"},
          {"EndT 0\r\n", "EndT 0.75\r\n"},
          {"Vert 0\r\n", "Vert 1\r\n"}}},
        {"TKFCircularSliderPart",
         {{"SnpV 0\r\n", "SnpV 1\r\n"},
          {"DiOn 0\r\n", "DiOn 1\r\n"},
          {"AdRe 0\r\n", "AdRe 1\r\n"},
          {"AlOv 0\r\n", "AlOv 1\r\n"},
          {"SlTi \"\"\r\n", "SlTi \"Slider\"\r\n"}}},
        {"TKFLinearSliderPart",
         {{"SnpV 0\r\n", "SnpV 1\r\n"},
          {"DiOn 0\r\n", "DiOn 1\r\n"},
          {"AdRe 0\r\n", "AdRe 1\r\n"},
          {"AlOv 0\r\n", "AlOv 1\r\n"},
          {"SlTi \"\"\r\n", "SlTi \"Slider\"\r\n"},
          {"ScDi 0\r\n", "ScDi 1\r\n"},
          {"CstR 0\r\n", "CstR 1\r\n"},
          {"MnDp 0\r\n", "MnDp 5\r\n"},
          {"MxDp 100\r\n", "MxDp 90\r\n"}}},
        {"TKFSolidColorPart",
         {{"Trns 0\r\n", "Trns 1\r\n"}}},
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
inline std::string KFWithTokensSet(std::string record, const char* className)
{
    const KFTokensSet* set = KFTokensSetOf(className);
    if (!set)
        return record;
    const size_t section = record.find("RClN \"");
    if (section == std::string::npos)
        return record;
    for (const auto& line : set->lines) {
        if (line.first.empty()) {
            const size_t at = record.find("PVrs ", section);
            const size_t end = at == std::string::npos ? at : record.find("\r\n", at);
            if (end != std::string::npos)
                record.insert(end + 2, line.second);
            continue;
        }
        const size_t at = record.find(line.first, section);
        if (at != std::string::npos)
            record.replace(at, line.first.size(), line.second);
    }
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
        samples.push_back({row.registeredName, type, KFMacRomanRecord(read)});
        read->AsPart()->Close();
    }
    return samples;
}
