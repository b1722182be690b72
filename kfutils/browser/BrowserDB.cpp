/*
 * Keeps the browser's families and groups together with the current group, view kind and layout,
 * and reads and writes them as keyed tokens. GetBrowserDB makes the one shared database on first
 * use. Groups have to be added before the stream is read, because ReadToken hands each block to a
 * group already there. The free functions run the name and comment dialog, give the cell and image
 * sizes, and turn layouts into keys and back.
 */
#include "browser/BrowserDB.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "lists/KFStringListPart.h"
#include "parts/KFLeafPart.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDialogCalls.h"

namespace {

constexpr uint32_t kCurrentKey = KFCode("Curr");
constexpr uint32_t kTypeKey = KFCode("Type");
constexpr uint32_t kLayoutKey = KFCode("DMod");
constexpr uint32_t kDialogType = KFCode("Dlog");

// Released by the program's static destructors.
TKRCountedPtr<TBrowserDB>& DatabaseCell()
{
    static TKRCountedPtr<TBrowserDB> database;
    return database;
}

void RaiseBadPart(int32_t line) { KRThrow(KRErrBadParameter, KFBrowserDBSourcePath, line); }

// Spares callers a null check. The line passed in tells which part was missing, since all these
// failures raise the same error.
TKFLeafPart* RequirePart(TKFBaseWindow* dialog, int32_t partID, int32_t line)
{
    TKFLeafPart* part = KFFindDialogPart(dialog, partID);
    if (!part)
        RaiseBadPart(line);
    return part;
}

void SetText(TKFLeafPart* part, const TKRString& text)
{
    part->SetValue(&text, KFValueTypeString, true, false);
}

// No filter admits every family, but a filter with a count of 0 admits none.
bool Accepts(const TBrowserFamilyFilter* filter, uint32_t familyId)
{
    if (!filter)
        return true;
    for (uint32_t i = 0; i < filter->count; ++i)
        if (filter->ids[i] == familyId)
            return true;
    return false;
}

// Whether the program's resources hold the dialog's record at all: a record that loads
// as no dialog is told apart from a missing one.
bool DialogResourceExists(int16_t id)
{
    TKRResourceHandle* handle = nullptr;
    return KRGetResource(kDialogType, id, handle, false) == KRNoErr && handle;
}

// Both arrays are indexed directly by the layout value, so the square and wide constants must stay
// 0 and 1 and the entries in that order. A small cell exceeds its image by 4 and 18, a large one
// by 8 and 20, in both layouts.
struct SizeRow {
    int32_t viewKind;
    TKRPoint cell[2];
    TKRPoint image[2];
};
constexpr SizeRow kSizes[] = {
    {KFBrowserSmallIcons, {{36, 50}, {47, 50}}, {{32, 32}, {43, 32}}},
    {KFBrowserLargeIcons, {{72, 84}, {94, 84}}, {{64, 64}, {86, 64}}},
};

const SizeRow* FindSizes(int32_t layout, int32_t viewKind)
{
    // Guards the indexing done by the callers: an unset layout gets no row, and neither does the
    // list view, which has no entry in the table.
    if (layout != KFBrowserLayoutSquare && layout != KFBrowserLayoutWide)
        return nullptr;
    for (const SizeRow& row : kSizes)
        if (row.viewKind == viewKind)
            return &row;
    return nullptr;
}

} // namespace

// These values stand until a stream supplies others: small icons in the wide layout, with no
// current group.
TBrowserDB::TBrowserDB()
    : fCurrentGroupKey(0), fViewKind(KFBrowserSmallIcons), fPreviewLayout(KFBrowserLayoutWide)
{
}

TBrowserDB::~TBrowserDB() = default;

void TBrowserDB::FindFamily(TKRCountedPtr<TBrowserFamily>& out, uint32_t familyId)
{
    TKRCountedPtrOut<TBrowserFamily> cell(&out);
    for (uint32_t i = 0; i < fFamilies.GetCount(); ++i) {
        TBrowserFamily* family = fFamilies[i];
        if (family && family->GetFamilyId() == familyId) {
            cell.Assign(family);
            return;
        }
    }
}

// Adds to out without emptying it, in group order and then folder order. Empty entries and folders
// without a family are passed over.
void TBrowserDB::CollectFoldersOfFamily(uint32_t familyId, TKRCountedPtrArray<TBrowserFolder>& out)
{
    for (uint32_t g = 0; g < fGroups.GetCount(); ++g) {
        TBrowserGroup* group = fGroups[g];
        if (!group)
            continue;
        const TKRCountedPtrArray<TBrowserFolder>& folders = group->GetFolders();
        for (uint32_t f = 0; f < folders.GetCount(); ++f) {
            TBrowserFolder* folder = folders[f];
            TBrowserFamily* family = folder ? folder->GetFamily() : nullptr;
            if (family && family->GetFamilyId() == familyId && !out.Append(folder))
                KR_THROW(KRErrOutOfMemory);
        }
    }
}

TBrowserFamily* TBrowserDB::ChooseFamily(const TBrowserFamilyFilter* filter)
{
    TKRClassArray<TKRDynamicString> names;
    // Runs parallel to names and leads from a list row back to fFamilies. If the filter admits the
    // first and third of three families, indexes holds 0 and 2, and choosing row 1 returns
    // fFamilies[2].
    TKRArray<uint32_t> indexes;
    for (uint32_t i = 0; i < fFamilies.GetCount(); ++i) {
        TBrowserFamily* family = fFamilies[i];
        if (!family || !Accepts(filter, family->GetFamilyId()))
            continue;
        if (!names.Append(TKRDynamicString(family->GetName())) || !indexes.Append(i))
            KR_THROW(KRErrOutOfMemory);
    }
    if (indexes.GetCount() == 0)
        return nullptr;
    // A single candidate is returned without asking. Null therefore means that nothing fitted or
    // that the user made no choice.
    if (indexes.GetCount() == 1)
        return fFamilies[indexes[0]];

    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KFBrowserChooseFamilyDialog, dialog);
    if (!dialog)
        RaiseBadPart(DialogResourceExists(KFBrowserChooseFamilyDialog)
                         ? KFBrowserDBLineNoDialogInterface
                         : KFBrowserDBLineNoChooseDialog);
    // Being a local object, it does its work on every way out from here, including the raises
    // below.
    TKFDialogCloser closer(dialog);
    TKFLeafPart* part = RequirePart(dialog, KFBrowserListPart, KFBrowserDBLineNoListPart);
    TKFStringListPart* list = dynamic_cast<TKFStringListPart*>(part);
    if (!list)
        RaiseBadPart(KFBrowserDBLineNoStringList);

    // These rows point into names, so they are gathered only after the last name is in, as a
    // growing array may move its elements. names must stay unchanged while the list uses them.
    TKRArray<TKRDynamicString*> rows;
    for (uint32_t i = 0; i < names.GetCount(); ++i)
        if (!rows.Append(&names[i]))
            KR_THROW(KRErrOutOfMemory);
    list->SetStrings(rows, false);
    int32_t row = 0;
    list->SetValue(&row, KFValueTypeInt32, false, false);
    if (!KFRunDialog(dialog))
        return nullptr;
    // Reset from the preselected row 0, so that a list which reports nothing fails the range check
    // instead of passing for a choice of the first family.
    row = -1;
    list->GetValue(&row, KFValueTypeInt32);
    if (row < 0 || static_cast<uint32_t>(row) >= indexes.GetCount())
        return nullptr;
    return fFamilies[indexes[static_cast<uint32_t>(row)]];
}

void TBrowserDB::AddFamily(TBrowserFamily* family)
{
    if (!fFamilies.Append(family))
        KR_THROW(KRErrOutOfMemory);
}

// Group keys should be unique, since ReadToken stops at the first group that matches.
void TBrowserDB::AddGroup(TBrowserGroup* group)
{
    if (!fGroups.Append(group))
        KR_THROW(KRErrOutOfMemory);
}

void TBrowserDB::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Groups are matched, never made: a block of an unknown group is skipped.
    for (uint32_t i = 0; i < fGroups.GetCount(); ++i) {
        // Groups are tried before the database's own keys, so a group must not use one of those
        // three as its key.
        TBrowserGroup* group = fGroups[i];
        if (group && group->GetGroupKey() == key) {
            group->ReadBlock(stream);
            return;
        }
    }
    if (key == kCurrentKey)
        fCurrentGroupKey = KRReadTokenKey(stream);
    else if (key == kTypeKey)
        fViewKind = KRReadTokenLong(stream) + KFBrowserSmallIcons;
    else if (key == kLayoutKey)
        fPreviewLayout = KRReadTokenLong(stream);
    else
        TKRStreamBased::ReadToken(key, stream);
}

void TBrowserDB::WriteTokens(TKRiostream& stream)
{
    // The base's tokens come first, then a block per group, then the three settings. ReadToken
    // goes by key, so it does not depend on this order.
    TKRStreamBased::WriteTokens(stream);
    for (uint32_t i = 0; i < fGroups.GetCount(); ++i)
        if (TBrowserGroup* group = fGroups[i])
            group->WriteBlock(stream);
    KRWriteKeyToken(stream, kCurrentKey, fCurrentGroupKey);
    // Stored as the distance from small icons, which are thus written as 0; ReadToken adds the
    // constant back. The layout is stored as it is, and both sides must change together.
    KRWriteLongToken(stream, kTypeKey, fViewKind - KFBrowserSmallIcons);
    KRWriteLongToken(stream, kLayoutKey, fPreviewLayout);
}

uint32_t TBrowserDB::GetSectionKey() { return KFBrowserDBSectionKey; }

// The pointer returned is not counted: the static cell owns the database, and callers must not
// release it.
TBrowserDB* GetBrowserDB()
{
    TKRCountedPtr<TBrowserDB>& cell = DatabaseCell();
    if (!cell) {
        TBrowserDB* database = new TBrowserDB;
        if (!database)
            KRThrow(KRErrOutOfMemory, KFBrowserDBSourcePath, KFBrowserDBLineNoDatabase);
        TKRCountedPtrOut<TBrowserDB>(&cell).AdoptNew(database);
    }
    return cell.Get();
}

bool KFBrowserEditInfo(const TKRString& typeText, const TKRString& pathText, TKRString& name,
                       TKRString& comment)
{
    for (;;) {
        // Each pass makes a fresh dialog and fills it from name and comment, the previous one
        // having gone with its closer at the end of the pass.
        TKRCountedPtr<TKFBaseWindow> dialog;
        KFCreateDialog(KFBrowserEditInfoDialog, dialog);
        if (!dialog)
            KRThrow(KRErrOutOfMemory, KFBrowserDBSourcePath, KFBrowserDBLineNoEditDialog);
        TKFDialogCloser closer(dialog);
        TKFLeafPart* namePart = RequirePart(dialog, KFBrowserNamePart, KFBrowserDBLineNoNamePart);
        TKFLeafPart* commentPart =
            RequirePart(dialog, KFBrowserCommentPart, KFBrowserDBLineNoCommentPart);
        TKFLeafPart* pathPart = RequirePart(dialog, KFBrowserPathPart, KFBrowserDBLineNoPathPart);
        TKFLeafPart* typePart = RequirePart(dialog, KFBrowserTypePart, KFBrowserDBLineNoTypePart);
        SetText(namePart, name);
        SetText(commentPart, comment);
        SetText(pathPart, pathText);
        SetText(typePart, typeText);
        if (!KFRunDialog(dialog))
            return false;
        TKRDynamicString newName;
        TKRDynamicString newComment;
        namePart->GetValue(&newName, KFValueTypeString);
        commentPart->GetValue(&newComment, KFValueTypeString);
        comment = newComment;
        // With an empty entry name is left as it was, so the next pass offers the old name again.
        if (!newName.IsEmpty()) {
            name = newName;
            return true;
        }
        // An entry needs a name: the dialog comes again with what was typed as comment.
    }
}

void KFBrowserGetCellSize(int32_t layout, int32_t viewKind, TKRPoint& size)
{
    // The list's size is the same in both layouts. For an unknown layout or kind size is left
    // untouched, so callers should set it beforehand.
    if (viewKind == KFBrowserList) {
        size = TKRPoint(104, 16);
        return;
    }
    if (const SizeRow* row = FindSizes(layout, viewKind))
        size = row->cell[layout];
}

void KFBrowserGetImageSize(int32_t layout, int32_t viewKind, TKRRect& rect)
{
    // The list view has no image size, so for it too rect keeps what the caller put there.
    if (const SizeRow* row = FindSizes(layout, viewKind))
        rect = TKRRect(0, 0, row->image[layout].x, row->image[layout].y);
}

// The inverse of KFBrowserPreviewLayoutKey for the square and wide keys. Any other key becomes the
// unset layout, which goes back out as the not-set key rather than as the key that came in.
int32_t KFBrowserPreviewLayoutFromKey(uint32_t key)
{
    if (key == KFBrowserSquareKey)
        return KFBrowserLayoutSquare;
    if (key == KFBrowserWideKey)
        return KFBrowserLayoutWide;
    return KFBrowserLayoutNotSet;
}

uint32_t KFBrowserPreviewLayoutKey(int32_t layout)
{
    if (layout == KFBrowserLayoutSquare)
        return KFBrowserSquareKey;
    if (layout == KFBrowserLayoutWide)
        return KFBrowserWideKey;
    return KFBrowserNotSetKey;
}
