// A group: a named, ordered collection of folders that the browser shows together, kept
// as a token block under its group key ('AFol', 'RunT', 'XFol' per folder with 'Coll',
// 'Fmly' and 'pfor'; the older 'Fold' and 'UFol' are read too).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRStreamBased.h"

class TBrowserFolder;

constexpr const char* KFBrowserGroupSourcePath = "kfutils/browser/BrowserGroup";
enum : int32_t {
    KFBrowserGroupLineNoSeparator = 47,
    KFBrowserGroupLineNoFileObject = 61,
    KFBrowserGroupLineNoFolder = 78,
};

// The path of a separator entry in a group or a folder list.
constexpr const char* KFBrowserSeparatorMarker = "!Separator";

class TBrowserGroup : public TKRCountedObject, public TKRStreamBased {
public:
    TBrowserGroup(int16_t nameListId, uint32_t groupKey, bool runtimeGroup);
    ~TBrowserGroup() override;
    TBrowserGroup(const TBrowserGroup&) = delete;
    TBrowserGroup& operator=(const TBrowserGroup&) = delete;

    // The folder of the path (a new separator for the marker, also when it ends with the
    // separator); a folder of the group with the same path in any letter case is answered
    // instead of a new one.
    void AddFolder(TKRCountedPtr<TBrowserFolder>& out, const TKRString& path, bool relative,
                   bool runtime);
    // A path relative to the program folder, added as relative; it becomes the current
    // folder of the block being read.
    void AddRelativeFolder(TKRCountedPtr<TBrowserFolder>& out, const TKRString& path);
    // Nothing when the folder is not the group's.
    void RemoveFolder(TBrowserFolder* folder);
    // The folder at the index of the list (the end when past it).
    void InsertFolder(uint32_t index, TBrowserFolder* folder);

    const TKRCountedPtrArray<TBrowserFolder>& GetFolders() const { return fFolders; }
    uint32_t GetGroupKey() const { return fGroupKey; }
    int16_t GetNameListId() const { return fNameListId; }
    const TKRString& GetName() const { return fName; }
    void SetName(const TKRString& name) { fName = name; }
    int32_t GetDefaultPreviewLayout() const { return fDefaultPreviewLayout; }
    void SetDefaultPreviewLayout(int32_t layout) { fDefaultPreviewLayout = layout; }
    bool IsRuntimeGroup() const { return fRuntimeGroup != 0; }

    // ---- the group's block
    void ReadBlock(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

private:
    void Append(TBrowserFolder* folder);

    TKRCountedPtrArray<TBrowserFolder> fFolders;
    uint32_t fGroupKey;
    int16_t fNameListId;
    TKRDynamicString fName;
    int32_t fDefaultPreviewLayout;
    TKRArray<void*> fExtra;
    TKRCountedPtr<TBrowserFolder> fCurrentFolder;
    uint8_t fRuntimeGroup;
};
