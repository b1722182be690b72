// A browser folder: one folder on disk with a family, its files, its subfolders and a
// description file that gives display names and comments. Runtime folders show only the
// program's fixed special subfolders, under names of the program's own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "KRArray.h"
#include "KRClassArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFile.h"

class IKFDropCandidate;
class TBrowserFamily;
class TBrowserFile;
class TBrowserFolder;
class TBrowserGroup;
class TKFHierarchicalListPart;

constexpr const char* KFBrowserFolderSourcePath = "kfutils/browser/BrowserFolder";
enum : int32_t {
    KFBrowserFolderLineNoTree = 122,
    KFBrowserFolderLineNoSubfolderIterator = 296,
    KFBrowserFolderLineNoSubfolderEntry = 300,
    KFBrowserFolderLineNullSubfolder = 346,
    KFBrowserFolderLineNoOutFolder = 366,
    KFBrowserFolderLineNoIterator = 470,
    KFBrowserFolderLineNoEntry = 474,
    KFBrowserFolderLineNoFile = 716,
    KFBrowserFolderLineNoDescriptionFile = 904,
};

// The browser's string lists: its messages (item 19 the description file's name, item
// 26 the alert of an unreadable one), the special subfolders of runtime folders (items
// 1 to 6) and their names.
constexpr int16_t KFBrowserStrings = 7777;
constexpr int32_t KFBrowserDescriptionFileItem = 19;
constexpr int32_t KFBrowserUnreadableDescriptionItem = 26;
constexpr int16_t KFBrowserSpecialFolders = 7780;
constexpr int16_t KFBrowserSpecialFolderNames = 7781;
constexpr int32_t KFBrowserSpecialFolderCount = 6;

// The rows a folder adds to a tree: row is where the next rows go (the parent row on
// entry, the last row added afterwards); each row's identifier is kept with its folder.
struct TBrowserTreeContext {
    uint32_t row = 0;
    TKRArray<uint32_t> rowIds;
    TKRCountedPtrArray<TBrowserFolder> rowFolders;
};

// The folder's side that the browser parts use.
class IBrowserFolder : public IKRUnknown {
public:
    virtual bool HasSubfolders() = 0;
    virtual void RescanIfNeeded() = 0;
    virtual void DropPreviews() = 0;
    virtual void AddRowsToTree(TBrowserTreeContext* context, TKFHierarchicalListPart* tree) = 0;
    virtual void SetUserFlag(uint8_t flag) = 0;
    virtual uint8_t GetUserFlag() = 0;

protected:
    ~IBrowserFolder() = default;
};

extern const KRInterfaceId g_BrowserFolderInterfaceID;

// One entry of a folder's description file.
struct TBrowserDescription {
    TKRDynamicString fileName;
    TKRDynamicString displayName;
    TKRDynamicString comment;
    uint8_t demo = 0;
};

class TBrowserFolder : public TKRCountedObject, public IBrowserFolder {
public:
    TBrowserFolder(TBrowserGroup* group, bool onDisk);
    ~TBrowserFolder() override;
    TBrowserFolder(const TBrowserFolder&) = delete;
    TBrowserFolder& operator=(const TBrowserFolder&) = delete;

    // IBrowserFolder and IKRUnknown answer with this folder.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    virtual bool IsRuntime();
    virtual void UpdateDisplayName();
    // The folder a subfolder entry becomes; null for an entry the folder does not show.
    virtual void MakeSubfolder(const TKRString& path, TKRCountedPtr<TBrowserFolder>* out);

    // ---- IBrowserFolder
    bool HasSubfolders() override;
    void RescanIfNeeded() override;
    void DropPreviews() override;
    void AddRowsToTree(TBrowserTreeContext* context, TKFHierarchicalListPart* tree) override;
    void SetUserFlag(uint8_t flag) override { fUserFlag = flag; }
    uint8_t GetUserFlag() override { return fUserFlag; }

    // The path gets its trailing separator; the display name and whether there are
    // subfolders follow from it.
    void SetPath(const TKRString& path);
    // Only a folder without a family, or with one of this id, takes the family.
    void SetFamily(uint32_t familyId);
    void SetFamilyObject(TBrowserFamily* family) { fFamily = family; }
    // Mode 0 only finds out whether there are subfolders; 1 rebuilds the list; 2 rebuilds
    // it keeping the folders it already had.
    void ScanSubfolders(int32_t mode);
    // The files again (and the subfolders when asked): described files first.
    void Rescan(bool withSubfolders);
    void RescanIfNeededOrForced(bool force);
    // The file of the path joins the list; with reuse a file of the same path is
    // answered instead; with requireValid a file that is not valid stays out.
    void AddFile(const TKRString& path, TKRCountedPtr<TBrowserFile>& out, bool reuse,
                 bool requireValid);
    void RemoveFile(TBrowserFile* file);
    // A file of the folder took another path: the files are looked up afresh.
    void ForgetPathIndex() { fPathIndexValid = 0; }
    // The file copied or moved into this folder; a moved file leaves its old folder.
    bool TakeFile(TBrowserFile* file, bool move);
    bool AcceptDrop(IKFDropCandidate* data, uint32_t flavor, int32_t mode);
    // The subfolders marked for a rescan, all the way down.
    void MarkTree();

    // The entry of the file name in any letter case; null when none.
    TBrowserDescription* FindDescription(const TKRString& fileName);
    bool GetDescription(const TKRString& fileName, TKRString& displayName, TKRString& comment,
                        uint8_t& demo);
    // The description file anew: the display name, the entries whose files are still
    // there and the undescribed files. The old file stays whole when the write fails.
    void WriteDescriptionFile();

    const TKRString& GetPath() const { return fPath; }
    const TKRString& GetDisplayName() const { return fDisplayName; }
    void SetDisplayName(const TKRString& name) { fDisplayName = name; }
    TBrowserFamily* GetFamily() const { return fFamily; }
    TBrowserGroup* GetGroup() const { return fGroup; }
    TBrowserFolder* GetParentFolder() const { return fParentFolder; }
    const TKRCountedPtrArray<TBrowserFile>& GetFiles() const { return fFiles; }
    const TKRCountedPtrArray<TBrowserFolder>& GetSubfolders() const { return fSubfolders; }
    const TKRClassArray<TBrowserDescription>& GetDescriptions() const { return fDescriptions; }
    bool IsOnDisk() const { return fOnDisk != 0; }
    bool NeedsRescan() const { return fNeedsRescan != 0; }
    void SetNeedsRescan(bool needs) { fNeedsRescan = needs; }
    bool IsCollapsed() const { return fCollapsed != 0; }
    void SetCollapsed(bool collapsed) { fCollapsed = collapsed; }
    int32_t GetPreviewLayout() const { return fPreviewLayout; }
    void SetPreviewLayout(int32_t layout) { fPreviewLayout = layout; }
    bool ArePreviewsLoaded() const { return fPreviewsLoaded != 0; }
    void SetPreviewsLoaded(bool loaded) { fPreviewsLoaded = loaded; }
    bool IsRelative() const { return fRelative != 0; }
    void SetRelative(bool relative) { fRelative = relative; }
    bool IsSeparator() const;
    // This folder's row and its subfolders' rows, into the target or after it; the row's
    // identifier, or none for a folder that is not on disk.
    uint32_t AddOwnRow(TBrowserTreeContext* context, TKFHierarchicalListPart* tree, uint32_t target,
                       bool asChild);

protected:
    // The first 'name' of the description file; false when there is none.
    bool ReadDescribedName(TKRString& name);
    // The last component of the path.
    void SetNameFromPath();
    // The description file's entries; a file that cannot be read raises.
    void ReadDescriptions();

    TKRCountedPtrArray<TBrowserFile> fFiles;
    TKRDynamicString fPath;
    TKRDynamicString fDisplayName;
    uint8_t fOnDisk;
    uint8_t fNeedsRescan;
    uint8_t fHasSubfolders;
    uint8_t fCollapsed;
    uint8_t fUserFlag;
    int32_t fPreviewLayout;
    TBrowserFamily* fFamily; // not counted: owned by the database or a dialog
    TBrowserGroup* fGroup;   // not counted
    uint8_t fPreviewsLoaded;
    uint8_t fRelative;
    TKRClassArray<TBrowserDescription> fDescriptions;
    TKRCountedPtrArray<TBrowserFolder> fSubfolders;
    TBrowserFolder* fParentFolder; // not counted
    // The files by their paths in upper case, so that a scan that reuses files finds
    // each one at once; built again when a file left or took another path.
    std::unordered_map<std::string, TBrowserFile*> fPathIndex;
    uint8_t fPathIndexValid = 0;

private:
    static std::string PathKey(const TKRString& path);
    void IndexFile(TBrowserFile* file);
};

class TBrowserRuntimeFolder : public TBrowserFolder {
public:
    TBrowserRuntimeFolder(TBrowserGroup* group, bool onDisk, bool showOnlySpecial);

    bool IsRuntime() override;
    // With showOnlySpecial the names of the two folders above; otherwise the name its
    // parent gave it stays.
    void UpdateDisplayName() override;
    // With showOnlySpecial only the special subfolders, named by the program.
    void MakeSubfolder(const TKRString& path, TKRCountedPtr<TBrowserFolder>* out) override;

    bool ShowsOnlySpecial() const { return fShowOnlySpecial != 0; }

private:
    uint8_t fShowOnlySpecial;
};

void NewBrowserFolder(TBrowserGroup* group, bool onDisk, TKRCountedPtr<TBrowserFolder>& out);
void NewBrowserRuntimeFolder(TBrowserGroup* group, bool onDisk, bool showOnlySpecial,
                             TKRCountedPtr<TBrowserFolder>& out);

// The description file of the folder path (made when asked); true when it exists.
bool KFBrowserLocateDescriptionFile(TKRCountedPtr<IKRFile>& out, const TKRString& folderPath,
                                    bool create);
// A name from a description file names a file of the folder itself: no separator, no
// colon, not "." or "..".
bool KFBrowserIsPlainFileName(const TKRString& name);
