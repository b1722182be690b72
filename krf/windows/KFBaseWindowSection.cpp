// The base window's 'Wind' section and its preference record.
#include "windows/KFBaseWindow.h"

#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFApplicationLink.h"
#include "core/KFCode.h"
#include "core/KFOwner.h"
#include "core/KFPreferenceServices.h"

namespace {

// Stands for a point that was not set, so a stored (0, 0) is not written.
const TKRPoint kNoPoint(0, 0);

// A square counts as not wider, so it matches a high rectangle when ReadPrefToken compares shapes.
bool IsWiderThanHigh(const TKRRect& r) { return r.right - r.left > r.bottom - r.top; }

} // namespace

// ---- the 'Wind' section

uint32_t TKFBaseWindow::GetSectionKey() { return KFCode("Wind"); }

// Every token only where it differs from a new window's value, in this order, so that
// a section read into a new window and written again comes out as it was.
void TKFBaseWindow::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteWindowInfoToken(stream, KFCode("WInf"), fWindowInfo);
    if (fHideOnSuspend)
        KRWriteBoolToken(stream, KFCode("HSpd"), true);
    // The menu bar's ID is saved only along with the flag; without a menu bar it is dropped.
    if (fHasMenuBar) {
        KRWriteBoolToken(stream, KFCode("HasM"), true);
        KRWriteShortToken(stream, KFCode("MnuI"), fMenuBarID);
    }
    if (fWindowMenuFlag)
        KRWriteBoolToken(stream, KFCode("WinM"), true);
    const struct {
        uint32_t key;
        const TKRPoint& value;
    } points[] = {
        {KFCode("UZmS"), fUserSize},
        {KFCode("UZmP"), fUserPosition},
        {KFCode("ZomS"), fZoomedSize},
        {KFCode("ZomP"), fZoomedPosition},
    };
    // With fUserSize at (640, 480) and the other three at (0, 0), only 'UZmS' is written.
    for (const auto& point : points)
        if (point.value != kNoPoint)
            KRWritePointToken(stream, point.key, point.value);
    if (fCenterH)
        KRWriteBoolToken(stream, KFCode("HCtr"), true);
    if (fCenterV)
        KRWriteBoolToken(stream, KFCode("VCtr"), true);
    // This flag and fClosesDocument are written when false, unlike the other flags here, because a
    // new window has them true.
    if (!fForcePlacement)
        KRWriteBoolToken(stream, KFCode("Frce"), false);
    if (fFitWindow)
        KRWriteBoolToken(stream, KFCode("FitW"), true);
    if (fStagger)
        KRWriteBoolToken(stream, KFCode("Strg"), true);
    // Writes the stored ID, not the responder now in force, and goes by the flag rather than the
    // value, so an ID of 0 is kept too.
    if (fHasFirstResponderID)
        KRWriteKeyToken(stream, KFCode("FRsp"), fFirstResponderID);
    if (GetPrefsKey() != 0)
        KRWriteKeyToken(stream, KFCode("prkw"), GetPrefsKey());
    if (fHideOnClose)
        KRWriteBoolToken(stream, KFCode("HCls"), true);
    if (!fClosesDocument)
        KRWriteBoolToken(stream, KFCode("CDoc"), false);
}

void TKFBaseWindow::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("WInf"): {
        // Read into a local and passed to SetWindowInfo instead of straight into the field, so the
        // setter sees the old and the new values.
        TKRWindowInfo info;
        KRReadWindowInfoToken(stream, info);
        SetWindowInfo(info);
        return;
    }
    case KFCode("HSpd"):
        fHideOnSuspend = KRReadTokenBool(stream);
        return;
    case KFCode("HasM"):
        fHasMenuBar = KRReadTokenBool(stream);
        return;
    case KFCode("MnuI"):
        fMenuBarID = KRReadTokenShort(stream);
        return;
    case KFCode("WinM"):
        fWindowMenuFlag = KRReadTokenBool(stream);
        return;
    case KFCode("UZmS"):
        fUserSize = KRReadTokenPoint(stream);
        return;
    case KFCode("UZmP"):
        fUserPosition = KRReadTokenPoint(stream);
        return;
    case KFCode("ZomS"):
        fZoomedSize = KRReadTokenPoint(stream);
        return;
    case KFCode("ZomP"):
        fZoomedPosition = KRReadTokenPoint(stream);
        return;
    case KFCode("HCtr"):
        fCenterH = KRReadTokenBool(stream);
        return;
    case KFCode("VCtr"):
        fCenterV = KRReadTokenBool(stream);
        return;
    case KFCode("Frce"):
        fForcePlacement = KRReadTokenBool(stream);
        return;
    case KFCode("FitW"):
        fFitWindow = KRReadTokenBool(stream);
        return;
    case KFCode("Strg"):
        fStagger = KRReadTokenBool(stream);
        return;
    case KFCode("FRsp"):
        // The ID cannot be resolved yet, as the subparts may not have been read; ReadSubParts
        // looks the part up.
        fFirstResponderID = KRReadTokenKey(stream);
        fHasFirstResponderID = 1;
        return;
    case KFCode("prkw"):
        // The token carries the key alone, so the index already set is handed back unchanged.
        SetPrefsKey(KRReadTokenKey(stream), GetPrefsIndex());
        return;
    case KFCode("HCls"):
        fHideOnClose = KRReadTokenBool(stream);
        return;
    case KFCode("CDoc"):
        fClosesDocument = KRReadTokenBool(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
    }
}

void TKFBaseWindow::ReadSubParts(TKRiostream& stream)
{
    // The subparts must exist before FindPartByIDPtr can search them. Entering the window list
    // comes ahead of the early return, so a window without a stored ID is listed too.
    TKFNodePart::ReadSubParts(stream);
    EnterWindowList(this);
    if (!fHasFirstResponderID)
        return;
    TKFLeafPart* part = FindPartByIDPtr(static_cast<int32_t>(fFirstResponderID), nullptr);
    // An ID that matches no part gives null, which makes the window its own first responder.
    SetFirstResponderPart(part ? part->AsResponder() : nullptr);
}

// ---- the preference record

TKFOwner* TKFBaseWindow::GetPrefsOwner()
{
    return fPrefsKeptByApplication ? KFGetApplicationOwner() : fOwner.Get();
}

void TKFBaseWindow::WritePrefTokens(TKRiostream& stream)
{
    TKRRect bounds;
    GetClientRectOf(bounds);
    // Written ahead of the position flags: on reading, restored bounds clear the active flags, and
    // a 'dfps' that follows then changes the default flags alone.
    KRWriteRectToken(stream, KFCode("bnds"), bounds);
    if (fDefaultPositionFlags != 0)
        KRWriteULongToken(stream, KFCode("dfps"), fDefaultPositionFlags);
    if (fPositionOffset != kNoPoint)
        KRWritePointToken(stream, KFCode("dpof"), fPositionOffset);
}

void TKFBaseWindow::ReadPrefToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("bnds"): {
        // Read before the test, so the stream moves past the rectangle even when it is ignored.
        const TKRRect bounds = KRReadTokenRect(stream);
        if (!KFGetWindowPlacementSwitch() || fBoundsRestored)
            return;
        if (!bounds.IsEmpty()) {
            if (GetPartInfo().swapsOrientation) {
                TKRRect current;
                GetClientRect(current);
                // Saved bounds of 400 by 300 against a current 300 by 400 differ in shape, so the
                // window is turned first. SetPlatformBounds then gives the exact size and place,
                // which the swap alone would not.
                if (IsWiderThanHigh(bounds) != IsWiderThanHigh(current))
                    SwapOrientation();
            }
            SetPlatformBounds(bounds, true, true);
        }
        // Restored once, also by an empty rectangle: the position flags are then spent.
        fBoundsRestored = 1;
        fActivePositionFlags = 0;
        return;
    }
    case KFCode("dfps"):
        fDefaultPositionFlags = KRReadTokenULong(stream);
        // The flags take effect only if no bounds were restored, for instance with the placement
        // switch off; otherwise they would compete with the restored position.
        if (!fBoundsRestored)
            fActivePositionFlags = fDefaultPositionFlags;
        return;
    case KFCode("dpof"):
        fPositionOffset = KRReadTokenPoint(stream);
        return;
    default:
        TKFPrefsWriter::ReadPrefToken(key, stream);
    }
}
