// The browser's one data model: the families (what kinds of files exist), the groups
// (named collections of folders) and the view settings every browser part shares, kept
// in one process-wide database with its 'Brow' token block; the shared view vocabulary
// (view kinds, preview layouts, cell and image sizes) and the two small dialogs of the
// data model: choosing a family and editing an entry's name and comment.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "core/KFCode.h"

class TBrowserFamily;
class TBrowserFolder;
class TBrowserGroup;
class TKRString;

constexpr const char* KFBrowserDBSourcePath = "kfutils/browser/BrowserDB";
enum : int32_t {
    KFBrowserDBLineNoEditDialog = 155,
    KFBrowserDBLineNoDatabase = 157,
    KFBrowserDBLineNoNamePart = 159,
    KFBrowserDBLineNoCommentPart = 163,
    KFBrowserDBLineNoPathPart = 167,
    KFBrowserDBLineNoTypePart = 171,
    KFBrowserDBLineNoChooseDialog = 423,
    KFBrowserDBLineNoDialogInterface = 427,
    KFBrowserDBLineNoListPart = 431,
    KFBrowserDBLineNoStringList = 435,
};

// The view kinds; also the ids of the browser's dialogs and string lists.
constexpr int32_t KFBrowserSmallIcons = 7777;
constexpr int32_t KFBrowserLargeIcons = 7778;
constexpr int32_t KFBrowserList = 7779;

// Preview layouts; a folder or group may hold "not set".
constexpr int32_t KFBrowserLayoutNotSet = -1;
constexpr int32_t KFBrowserLayoutSquare = 0;
constexpr int32_t KFBrowserLayoutWide = 1;
constexpr uint32_t KFBrowserSquareKey = KFCode("squa");
constexpr uint32_t KFBrowserWideKey = KFCode("wide");
constexpr uint32_t KFBrowserNotSetKey = KFCode("****");

// The dialogs: the entry's information and the choice of a family.
constexpr int16_t KFBrowserEditInfoDialog = 7777;
constexpr int16_t KFBrowserChooseFamilyDialog = 7778;
constexpr int32_t KFBrowserNamePart = KFCode("Name");
constexpr int32_t KFBrowserCommentPart = KFCode("Comm");
constexpr int32_t KFBrowserPathPart = KFCode("Path");
constexpr int32_t KFBrowserTypePart = KFCode("Type");
constexpr int32_t KFBrowserListPart = KFCode("List");

// The families a caller accepts: count ids; a null filter accepts every family.
struct TBrowserFamilyFilter {
    uint32_t count;
    const uint32_t* ids;
};

class TBrowserDB : public TKRCountedObject, public TKRStreamBased {
public:
    TBrowserDB();
    ~TBrowserDB() override;
    TBrowserDB(const TBrowserDB&) = delete;
    TBrowserDB& operator=(const TBrowserDB&) = delete;

    // The first family of the id, with a reference; null when none has it.
    void FindFamily(TKRCountedPtr<TBrowserFamily>& out, uint32_t familyId);
    // Appends every folder of every group, in order, whose family has the id.
    void CollectFoldersOfFamily(uint32_t familyId, TKRCountedPtrArray<TBrowserFolder>& out);
    // One family the filter accepts: none gives null, one is answered without a dialog,
    // several are offered in 'Dlog' 7778. The family stays the database's.
    TBrowserFamily* ChooseFamily(const TBrowserFamilyFilter* filter);

    // Appended to the lists, each holding a reference.
    void AddFamily(TBrowserFamily* family);
    void AddGroup(TBrowserGroup* group);

    TKRCountedPtrArray<TBrowserFamily>& GetFamilies() { return fFamilies; }
    TKRCountedPtrArray<TBrowserGroup>& GetGroups() { return fGroups; }
    uint32_t GetCurrentGroupKey() const { return fCurrentGroupKey; }
    void SetCurrentGroupKey(uint32_t key) { fCurrentGroupKey = key; }
    int32_t GetViewKind() const { return fViewKind; }
    void SetViewKind(int32_t kind) { fViewKind = kind; }
    int32_t GetPreviewLayout() const { return fPreviewLayout; }
    void SetPreviewLayout(int32_t layout) { fPreviewLayout = layout; }
    // Released by the browser part that closes; nothing here stores into it.
    TKRCountedPtr<IKRUnknown>& HeldObject() { return fHeldObject; }

    // ---- the 'Brow' block: the groups' blocks, 'Curr', 'Type', 'DMod'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    TKRCountedPtrArray<TBrowserFamily> fFamilies;
    TKRCountedPtrArray<TBrowserGroup> fGroups;
    uint32_t fCurrentGroupKey;
    int32_t fViewKind;
    TKRCountedPtr<IKRUnknown> fHeldObject;
    int32_t fPreviewLayout;
};

constexpr uint32_t KFBrowserDBSectionKey = KFCode("Brow");

// The one database, made on first use; kept until the program's static destruction.
TBrowserDB* GetBrowserDB();

// The entry-information dialog ('Dlog' 7777): true when the person confirmed a
// non-empty name, which goes to name with the comment. A confirmed empty name keeps the
// typed comment and shows the dialog again.
bool KFBrowserEditInfo(const TKRString& typeText, const TKRString& pathText, TKRString& name,
                       TKRString& comment);

// The cell of a view kind in a layout; other layouts (but for the list) or kinds write
// nothing.
void KFBrowserGetCellSize(int32_t layout, int32_t viewKind, TKRPoint& size);
// The image rectangle (0, 0, width, height); the list kind, other kinds or layouts write
// nothing.
void KFBrowserGetImageSize(int32_t layout, int32_t viewKind, TKRRect& rect);
// 'squa' 0, 'wide' 1, anything else -1.
int32_t KFBrowserPreviewLayoutFromKey(uint32_t key);
// 0 'squa', 1 'wide', anything else '****'.
uint32_t KFBrowserPreviewLayoutKey(int32_t layout);
