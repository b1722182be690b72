/*
 * Holds and streams settings that are global to the process: the colour scheme, a list of windoid
 * marks and a placement flag. Setting and querying a mark both go through FindWindoidMark, so a
 * kind has at most one record. Saving gathers the marked kinds into a plain list, and loading
 * passes each listed kind back through KFMarkWindoidKind.
 */
#include "KFPreferenceServices.h"

#include "KFCode.h"
#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "KRStreamBased.h"
#include "KRTokenArray.h"
#include "KRUIImage.h"

namespace {

// The scheme's roles whose colours the interface images take, by image colour index.
constexpr int32_t kImageColorRoles[] = {3, 8, 13, 18, 23, 26, 1, 2, 22};

struct WindoidMark {
    uint32_t kind;
    uint8_t marked;
};

// Process-wide, user-interface thread only; records are never removed.
TKRValueArray<WindoidMark>& WindoidMarks()
{
    static TKRValueArray<WindoidMark> marks;
    return marks;
}

// The result points into the array, so it must not be kept across an Append, which may move the
// records.
WindoidMark* FindWindoidMark(uint32_t kind)
{
    TKRValueArray<WindoidMark>& marks = WindoidMarks();
    for (uint32_t i = 0; i < marks.GetCount(); ++i)
        if (marks[i].kind == kind)
            return &marks[i];
    return nullptr;
}

bool gWindowPlacementSwitch = true;

} // namespace

// ---- the current colour scheme

void KFWriteColorSchemeBlock(TKRiostream& stream, uint32_t key)
{
    KRWriteStreamBasedBlock(g_KRColorScheme, stream, key);
}

void KFReadColorSchemeBlock(TKRiostream& stream)
{
    // A block that raises midway leaves the current scheme as it was.
    TKRColorScheme scheme;
    scheme.ReadBlock(stream);
    g_KRColorScheme = scheme;
}

void KFSetUIImageColorsFromScheme()
{
    uint32_t index = 0;
    for (int32_t role : kImageColorRoles)
        KRSetUIImageColor(index++, &g_KRColorScheme.GetRoleColor(role));
}

// ---- the windoid registry

void KFMarkWindoidKind(uint32_t kind, bool marked)
{
    if (WindoidMark* mark = FindWindoidMark(kind)) {
        mark->marked = marked;
        return;
    }
    // Unmarking an unknown kind also adds a record, and that fixes its place in the order: unmark
    // A, mark B, then mark A, and the marked list reads A, B.
    if (!WindoidMarks().Append(WindoidMark{kind, static_cast<uint8_t>(marked)}))
        KR_THROW(KRErrOutOfMemory);
}

bool KFIsWindoidKindMarked(uint32_t kind)
{
    const WindoidMark* mark = FindWindoidMark(kind);
    return mark && mark->marked;
}

void KFGetMarkedWindoidKinds(TKRValueArray<uint32_t>& out)
{
    // Emptied before the marks are gathered, so if Append fails the caller is left with a partial
    // list, not its old contents.
    out.SetCount(0);
    const TKRValueArray<WindoidMark>& marks = WindoidMarks();
    for (uint32_t i = 0; i < marks.GetCount(); ++i)
        if (marks[i].marked && !out.Append(marks[i].kind))
            KR_THROW(KRErrOutOfMemory);
}

void KFWriteMarkedWindoidKinds(TKRiostream& stream)
{
    TKRValueArray<uint32_t> kinds;
    KFGetMarkedWindoidKinds(kinds);
    KRWriteTokenArray(stream, KFCode("MxDc"), kinds, false);
}

void KFReadMarkedWindoidKinds(TKRiostream& stream)
{
    TKRValueArray<uint32_t> kinds;
    KRReadTokenArray(stream, kinds, false);
    // Loading only adds marks: if A is marked and the stream lists B alone, both are marked
    // afterwards.
    for (uint32_t i = 0; i < kinds.GetCount(); ++i)
        KFMarkWindoidKind(kinds[i], true);
}

// ---- the window-placement switch

void KFSetWindowPlacementSwitch(bool on) { gWindowPlacementSwitch = on; }

bool KFGetWindowPlacementSwitch() { return gWindowPlacementSwitch; }
