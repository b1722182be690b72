// Browser files: one file on disk shown by the browser, in a folder and of a family,
// with its display name, comment and demo flag. What a file needs of its folder works
// here (its path, its file object, its family and its description); reading, saving,
// drawing and editing a file's content are not built yet and raise
// KRErrInterfaceNotImplemented, so a family whose files must do more gives them classes
// of its own.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRRect.h"
#include "browser/BrowserFamily.h"

class IKFDropCandidate;
class IKRGraphicContext;
class TBrowserFolder;
class TBrowserPreview;

constexpr const char* KFBrowserFileSourcePath = "kfutils/browser/BrowserFile";
enum : int32_t {
    KFBrowserFileLineNoName = 117,
    KFBrowserFileLineNoFileObject = 147,
};

class TBrowserItem : public TKRCountedObject {
public:
    explicit TBrowserItem(TBrowserFolder* folder);
    ~TBrowserItem() override;
    TBrowserItem(const TBrowserItem&) = delete;
    TBrowserItem& operator=(const TBrowserItem&) = delete;

    virtual TBrowserFamily* GetFamily() = 0;
    // Display name, comment and demo flag from the folder's description, else from the
    // file itself.
    virtual void LoadDescription() = 0;
    virtual bool SetNameAndComment(const TKRString& name, const TKRString& comment);
    virtual bool Validate() = 0;
    virtual void LoadHeader() = 0;
    virtual void DropPreview() = 0;
    virtual void Open() = 0;
    virtual void Resave();
    virtual void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect);
    virtual void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                      int32_t viewKind, const TKRRect* clip);
    virtual bool HandlesDoubleClick();
    virtual void AddDragFlavors(TBrowserFlavorList& flavors);
    virtual bool GetFlavorData(uint32_t flavor, int32_t value, TKRCountedPtr<IKRUnknown>& out);
    virtual bool HookSlot17();
    virtual bool DragEnded();
    virtual void InitInfo() = 0;
    virtual bool HasData() = 0;
    virtual void TakeData(IKFDropCandidate* data, uint32_t key, int32_t flags) = 0;

    const TKRString& GetFileName() const { return fFileName; }
    const TKRString& GetDisplayName() const { return fDisplayName; }
    const TKRString& GetComment() const { return fComment; }
    bool IsDemo() const { return fDemo != 0; }
    bool IsValid() const { return fValid != 0; }
    bool IsDescribed() const { return fDescribed != 0; }
    void SetDescribed(bool described) { fDescribed = described; }
    TBrowserFolder* GetFolder() const { return fFolder; }

protected:
    TKRDynamicString fFileName;
    TKRDynamicString fDisplayName;
    TKRDynamicString fComment;
    uint8_t fDemo;
    uint8_t fValid;
    uint8_t fDescribed;
    TBrowserFolder* fFolder; // not counted: the folder holds its files
};

// The information block of a file's content ('brow').
struct TBrowserFileInfo {
    TKRDynamicString comment;
    uint8_t hasPreview = 0;
    uint32_t kind = 0;
};

class TBrowserFile : public TBrowserItem {
public:
    TBrowserFile(TBrowserFolder* folder, TBrowserFamily* family);
    ~TBrowserFile() override;

    TBrowserFamily* GetFamily() override;
    void LoadDescription() override;
    bool SetNameAndComment(const TKRString& name, const TKRString& comment) override;
    bool Validate() override;
    void LoadHeader() override;
    void DropPreview() override;
    void Resave() override;
    void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect) override;
    void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout, int32_t viewKind,
              const TKRRect* clip) override;
    virtual void ReadFrom(IKRFile* file);
    virtual void WriteTo(IKRFile* file);

    // The folder's path followed by the file name; an empty name raises.
    void GetPath(TKRString& path);
    // A file object on the path.
    void GetFile(TKRCountedPtr<IKRFile>& out);
    // The name of the path becomes the file name.
    void SetFile(const TKRString& path);

    // Not built yet: each raises KRErrInterfaceNotImplemented.
    bool CopyOrMoveTo(TBrowserFolder* target, bool move, bool confirm);
    bool EditNameAndComment();
    bool DeleteFile(bool confirm);
    bool Duplicate(TKRString& path, bool confirm);
    bool EditInfo();
    bool Save(bool confirmReplacement);

    const TBrowserFileInfo& GetInfo() const { return fInfo; }

protected:
    TBrowserFamily* fFamily; // not counted: the family outlives its files
    TBrowserFileInfo fInfo;
    TBrowserPreview* fPreview; // none until previews are read
    int32_t fReadMode;
    uint8_t fLegacyFlag;
};

// A file of a component family: the first key of its component block is its kind.
class TBrowserComponentFile : public TBrowserFile {
public:
    TBrowserComponentFile(TBrowserFolder* folder, TBrowserFamily* family);

    uint32_t GetKindCode() const { return fKindCode; }
    void SetKindCode(uint32_t kind)
    {
        fKindCode = kind;
        fKindSeen = 1;
    }

protected:
    uint32_t fKindCode;
    uint8_t fKindSeen;
};
