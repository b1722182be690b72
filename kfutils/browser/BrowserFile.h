// Browser files: one file on disk shown by the browser, in a folder and of a family,
// with its display name, comment and demo flag, its information block ('brow'), its
// preview and, for preset files, the component whose settings it keeps. The content is
// token text, plain or gzip-framed; a read goes as far as the read mode asks. The file
// operations (save, delete, duplicate, copy, move, rename) never lose a file: a save
// replaces the old file in one step, a rename onto an existing file too.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"
#include "KRFile.h"
#include "KRRect.h"
#include "KRStreamBased.h"
#include "browser/BrowserFamily.h"
#include "componentserver/ComponentInterfaces.h"

class IKFDropCandidate;
class IKRGraphicContext;
class TBrowserFile;
class TBrowserFolder;
class TBrowserPreview;

constexpr const char* KFBrowserFileSourcePath = "kfutils/browser/BrowserFile";
enum : int32_t {
    KFBrowserFileLineNoName = 117,
    KFBrowserFileLineNoFileObject = 147,
    KFBrowserFileLineNoDisplayEntry = 811,
    KFBrowserFileLineNoCommentEntry = 835,
    KFBrowserFileLineNoPreview = 963,
    KFBrowserFileLineBeginComponent = 1301,
    KFBrowserFileLineStoredClass = 1305,
    KFBrowserFileLineOtherClass = 1309,
    KFBrowserFileLineNoComponentStream = 1313,
    KFBrowserFileLineReadComponent = 1316,
    KFBrowserFileLineEndComponent = 1319,
};

// How far a read of the content goes.
enum : int32_t {
    KFBrowserReadInfo = 0,      // the information block, then stop
    KFBrowserReadHeader = 1,    // and the preview (and a preset's kind)
    KFBrowserReadComponent = 2, // only a preset's component
    KFBrowserReadAll = 3,
};

constexpr uint32_t KFBrowserInfoKey = KFCode("brow");
constexpr uint32_t KFBrowserLegacyInfoKey = KFCode("3DC ");

// Items of the browser's string list ('STR#' 7777) that the files show.
enum : int16_t {
    KFBrowserDeleteQuestionItem = 8,
    KFBrowserReplaceTargetItem = 9,
    KFBrowserReplaceFileItem = 10,
    KFBrowserUnreadableComponentItem = 11,
    KFBrowserMoveFailedItem = 13,
    KFBrowserCopyFailedItem = 14,
    KFBrowserDuplicateFailedItem = 15,
    KFBrowserRenameFailedItem = 16,
    KFBrowserSaveFailedItem = 17,
    KFBrowserInvalidNameItem = 20,
};

// The colour scheme's roles a cell is drawn in.
constexpr int32_t KFBrowserCellSelectionRole = 17;
constexpr int32_t KFBrowserCellBackgroundRole = 22;
constexpr int32_t KFBrowserCellFrameRole = 24;
constexpr int32_t KFBrowserCellTextRole = 31;

// Item i of the browser's string list with the text for "^0", with a confirm and a
// cancel button: true when the first one ended it.
bool KFBrowserConfirm(int16_t item, const TKRString& text);
// Item i with the text and one button.
void KFBrowserShowError(int16_t item, const TKRString& text);

// The bytes of a name that the browser refuses in a file's name: " * / : < > ? \ |.
bool KFBrowserHasInvalidNameCharacter(const TKRString& name);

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
    // The item takes the new name only.
    virtual bool SetNameAndComment(const TKRString& name, const TKRString& comment);
    virtual bool Validate() = 0;
    virtual void LoadHeader() = 0;
    virtual void DropPreview() = 0;
    virtual void Open() = 0;
    virtual void Resave();
    // The family's.
    virtual void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect);
    // The family's icon.
    virtual void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                      int32_t viewKind, const TKRRect* clip);
    virtual bool HandlesDoubleClick();
    // The family id.
    virtual void AddDragFlavors(TBrowserFlavorList& flavors);
    // The item itself for the family id.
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

// The information block of a file's content ('brow'): 'kind', 'prvw', 'comm'.
class TBrowserFileInfo : public TKRStreamBased {
public:
    TBrowserFileInfo() = default;
    virtual ~TBrowserFileInfo() = default;

    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override { return KFBrowserInfoKey; }

    TKRDynamicString comment;
    uint8_t hasPreview = 0;
    uint32_t kind = 0;
};

// The file's top-level tokens, handed to the file.
class TBrowserFileContent : public TKRStreamBased {
public:
    explicit TBrowserFileContent(TBrowserFile& file) : fFile(file) {}
    virtual ~TBrowserFileContent() = default;

    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

private:
    TBrowserFile& fFile;
};

class TBrowserFile : public TBrowserItem {
public:
    TBrowserFile(TBrowserFolder* folder, TBrowserFamily* family);
    ~TBrowserFile() override;

    TBrowserFamily* GetFamily() override;
    void LoadDescription() override;
    // A changed comment is saved into the content first (asking before the file is
    // replaced), then the file takes the new name.
    bool SetNameAndComment(const TKRString& name, const TKRString& comment) override;
    // Read as far as the information block: valid when the family is for its kind.
    bool Validate() override;
    // The preview read, unless one is there; a read that fails drops it.
    void LoadHeader() override;
    void DropPreview() override;
    // Read whole and saved again without asking.
    void Resave() override;
    // The preview's size, else the family's.
    void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect) override;
    // The preview, else the family's icon.
    void Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout, int32_t viewKind,
              const TKRRect* clip) override;
    // The content by the read mode, plain or gzip-framed; a stop ends the read quietly.
    virtual void ReadFrom(IKRFile* file);
    // The signature and the content as plain token text.
    virtual void WriteTo(IKRFile* file);

    // The folder's path followed by the file name; an empty name raises.
    void GetPath(TKRString& path);
    // A file object on the path.
    void GetFile(TKRCountedPtr<IKRFile>& out);
    // The name of the path becomes the file name.
    void SetFile(const TKRString& path);
    void ReadContents();
    // Written to a temporary file that takes the file's place once whole; with
    // confirmReplacement an existing file is replaced only when the person agrees
    // (false otherwise). A failed write raises and leaves the old file.
    bool Save(bool confirmReplacement);

    // Into the target folder under the same name; a moved file stays this object.
    bool CopyOrMoveTo(TBrowserFolder* target, bool move, bool confirm);
    // A preset's component read alone; true when the file holds one afterwards.
    bool LoadComponent();
    // The entry dialog; the changes applied by SetNameAndComment.
    bool EditNameAndComment();
    bool DeleteFile(bool confirm);
    // A copy in the same folder under the first free name of "<name> copy<.ext>",
    // "<name> copy 2<.ext>", ...; its path into path.
    bool Duplicate(TKRString& path, bool confirm);
    // The file moved onto the new name (its extension kept); nothing when the name is
    // the display name in any letter case. An existing other file is replaced in one
    // step once the person agrees; the file itself in another case is renamed in place.
    bool RenameFile(const TKRString& name);
    // The entry dialog for a new file: a name with a refused character is shown again
    // after the alert when the alert answers 0.
    bool EditInfo();
    void SetDisplayName(const TKRString& name);
    void SetComment(const TKRString& comment);
    // The component whose settings the file keeps: only preset files keep one.
    virtual void SetComponent(IComponent* component);
    virtual IComponent* GetComponent();
    // The cell of the view kind at origin: the image area and the label.
    void DrawCell(IKRGraphicContext* context, const TKRPoint& origin, int32_t layout,
                  int32_t viewKind, const TKRRect* clip, bool selected, bool drawLabel);

    const TBrowserFileInfo& GetInfo() const { return fInfo; }
    TBrowserPreview* GetPreview() const { return fPreview; }
    int32_t GetReadMode() const { return fReadMode; }
    void SetReadMode(int32_t mode) { fReadMode = mode; }
    bool IsLegacy() const { return fLegacyFlag != 0; }

protected:
    friend class TBrowserFileContent;
    // One top-level token of the content, the stream just behind its key.
    virtual void ReadContentToken(uint32_t key, TKRiostream& stream);
    virtual void WriteContentTokens(TKRiostream& stream);
    // In a header read the preview ends the read unless the file wants more of it.
    virtual bool WantsMoreOfHeader();
    // Stops the read: the content's reader ends it quietly.
    [[noreturn]] static void StopReading();

    TBrowserFileContent fContentStream;
    TBrowserFamily* fFamily; // not counted: the family outlives its files
    TBrowserFileInfo fInfo;
    TBrowserPreview* fPreview; // owned; none until read
    int32_t fReadMode;
    uint8_t fLegacyFlag;
};

// A file of a component family: the first key of its component block is its kind.
class TBrowserComponentFile : public TBrowserFile {
public:
    TBrowserComponentFile(TBrowserFolder* folder, TBrowserFamily* family);

    // The kind again, and the preview.
    void LoadHeader() override;
    // An open-document action of command 1024 for the file, of the component key's type.
    void Open() override;
    // The family id and the component key.
    void AddDragFlavors(TBrowserFlavorList& flavors) override;
    // The kind is the component key; no preview noted.
    void InitInfo() override;

    uint32_t GetKindCode() const { return fFirstKey.kindCode; }
    bool IsKindSeen() const { return fFirstKey.seen != 0; }
    void SetKindCode(uint32_t kind)
    {
        fFirstKey.kindCode = kind;
        fFirstKey.seen = 1;
    }
    uint32_t GetComponentKey() const;

protected:
    // Keeps the first key of a block it reads; every value is skipped.
    class TFirstKeyRecord : public TKRStreamBased {
    public:
        virtual ~TFirstKeyRecord() = default;
        void ReadToken(uint32_t key, TKRiostream& stream) override;
        uint32_t kindCode = 0;
        uint8_t seen = 0;
    };

    TFirstKeyRecord fFirstKey;
};

// The file that keeps a component's settings: its component block is read into the
// held component (which must be of the stored class) or makes one.
class TBrowserPresetFile : public TBrowserComponentFile {
public:
    TBrowserPresetFile(TBrowserFolder* folder, TBrowserFamily* family);

    // And the held component goes.
    bool SetNameAndComment(const TKRString& name, const TKRString& comment) override;
    // The component (read for it) for the component key.
    bool GetFlavorData(uint32_t flavor, int32_t value, TKRCountedPtr<IKRUnknown>& out) override;
    bool HasData() override;
    // A component made by the drop for the component key, named after it.
    void TakeData(IKFDropCandidate* data, uint32_t key, int32_t flags) override;
    void SetComponent(IComponent* component) override;
    IComponent* GetComponent() override { return fComponent.Get(); }

protected:
    void ReadContentToken(uint32_t key, TKRiostream& stream) override;
    void WriteContentTokens(TKRiostream& stream) override;
    // Until the component block gave the kind.
    bool WantsMoreOfHeader() override;

private:
    void ReadComponentBlock(TKRiostream& stream);

    TKRCountedPtr<IComponent> fComponent;
};

void NewBrowserPresetFile(TBrowserFolder* folder, TBrowserFamily* family,
                          TKRCountedPtr<TBrowserFile>& out);
