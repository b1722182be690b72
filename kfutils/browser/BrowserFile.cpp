// The browser file's data: its item side, its path, its information block and the
// reading and writing of its content. The operations on the file on disk are in
// BrowserFileOperations.cpp, its cell in BrowserFileCell.cpp, the component and preset
// files in BrowserPresetFile.cpp.
#include "browser/BrowserFile.h"

#include <memory>

#include "KRException.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRZlibStream.h"
#include "KRfstream.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserPreview.h"
#include "comsupportui/ComponentStreamService.h"

namespace {

constexpr uint32_t kKindKey = KFCode("kind");
constexpr uint32_t kHasPreviewKey = KFCode("prvw");
constexpr uint32_t kCommentKey = KFCode("comm");

// The zlib stream's buffers when a file is read through it.
constexpr int32_t kZlibBufferSize = 10000;

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

// The reads and writes of one file, told to the component stream service.
class TServiceSession {
public:
    // Begin and End have to pair up. As the destructor sends the End, the pair also holds when a
    // read or write leaves by an exception.
    explicit TServiceSession(bool writing)
        : fService(KRGetComponentStreamService()), fWriting(writing)
    {
        if (fWriting)
            fService->BeginWrite();
        else
            fService->BeginRead();
    }
    ~TServiceSession()
    {
        if (fWriting)
            fService->EndWrite();
        else
            fService->EndRead();
    }
    // A copy would send a second End for a single Begin.
    TServiceSession(const TServiceSession&) = delete;
    TServiceSession& operator=(const TServiceSession&) = delete;

private:
    IKRComponentStreamService* fService;
    bool fWriting;
};

} // namespace

// ---- TBrowserItem

TBrowserItem::TBrowserItem(TBrowserFolder* folder)
    : fDemo(0), fValid(0), fDescribed(0), fFolder(folder)
{
}

TBrowserItem::~TBrowserItem() = default;

// The comment is ignored here, and an item that is not a file refuses the name. TBrowserFile
// overrides this to save the comment as well.
bool TBrowserItem::SetNameAndComment(const TKRString& name, const TKRString&)
{
    TBrowserFile* file = dynamic_cast<TBrowserFile*>(this);
    return file ? file->RenameFile(name) : false;
}

void TBrowserItem::Resave() {}

// Without a family the rectangle is left as the caller set it.
void TBrowserItem::GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect)
{
    if (TBrowserFamily* family = GetFamily())
        family->GetImageRect(layout, viewKind, rect);
}

void TBrowserItem::Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                        int32_t viewKind, const TKRRect* clip)
{
    if (TBrowserFamily* family = GetFamily())
        family->DrawIcon(context, rect, layout, viewKind, clip, dynamic_cast<TBrowserFile*>(this));
}

bool TBrowserItem::HandlesDoubleClick() { return false; }

void TBrowserItem::AddDragFlavors(TBrowserFlavorList& flavors)
{
    TBrowserFamily* family = GetFamily();
    if (family && !flavors.Append(TBrowserFlavor{family->GetFamilyId(), 0}))
        KR_THROW(KRErrOutOfMemory);
}

// The flavour must be the one that AddDragFlavors offered; for any other, out is not touched.
bool TBrowserItem::GetFlavorData(uint32_t flavor, int32_t, TKRCountedPtr<IKRUnknown>& out)
{
    TBrowserFamily* family = GetFamily();
    if (!family || flavor != family->GetFamilyId())
        return false;
    out = static_cast<TKRCountedObject*>(this);
    return true;
}

bool TBrowserItem::HookSlot17() { return false; }

bool TBrowserItem::DragEnded() { return false; }

// ---- the information block

void TBrowserFileInfo::ReadToken(uint32_t key, TKRiostream& stream)
{
    // Each branch has to consume the value behind its key, or the next read would take that value
    // for a key. Unknown keys go to the base class.
    if (key == kKindKey)
        kind = KRReadTokenKey(stream);
    else if (key == kHasPreviewKey)
        hasPreview = KRReadTokenBool(stream);
    else if (key == kCommentKey)
        KRReadQuotedString(stream, comment, false);
    else
        TKRStreamBased::ReadToken(key, stream);
}

void TBrowserFileInfo::WriteTokens(TKRiostream& stream)
{
    TKRStreamBased::WriteTokens(stream);
    KRWriteKeyToken(stream, kKindKey, kind);
    KRWriteBoolToken(stream, kHasPreviewKey, hasPreview != 0);
    KRWriteQuotedToken(stream, kCommentKey, comment, false);
}

// Passes through a virtual method of the file, so a derived file adds its own tokens without a
// content class of its own.
void TBrowserFileContent::ReadToken(uint32_t key, TKRiostream& stream)
{
    fFile.ReadContentToken(key, stream);
}

void TBrowserFileContent::WriteTokens(TKRiostream& stream) { fFile.WriteContentTokens(stream); }

// ---- TBrowserFile

TBrowserFile::TBrowserFile(TBrowserFolder* folder, TBrowserFamily* family)
    : TBrowserItem(folder), fContentStream(*this), fFamily(family), fPreview(nullptr),
      fReadMode(KFBrowserReadAll), fLegacyFlag(0)
{
}

TBrowserFile::~TBrowserFile() { delete fPreview; }

TBrowserFamily* TBrowserFile::GetFamily() { return fFamily; }

void TBrowserFile::SetComponent(IComponent*) {}

IComponent* TBrowserFile::GetComponent() { return nullptr; }

void TBrowserFile::LoadDescription()
{
    uint8_t demo = 0;
    // The folder's description takes precedence; the file itself is consulted when the folder has
    // no entry for this name.
    if (fFolder && fFolder->GetDescription(fFileName, fDisplayName, fComment, demo)) {
        fDemo = demo;
        return;
    }
    fDisplayName.SetLength(0);
    // GetFile raises on an empty file name. That is caught here, so such an item ends up with an
    // empty display name.
    try {
        TKRCountedPtr<IKRFile> file;
        GetFile(file);
        TKRDynamicString name;
        if (file->GetBaseName(name) == KRNoErr)
            fDisplayName = name;
    } catch (const TKRException&) {
        fDisplayName.SetLength(0);
    }
    // This is the comment from the last read of the information block; nothing is read here, so
    // before such a read it is empty.
    fComment = fInfo.comment;
}

bool TBrowserFile::Validate()
{
    TKRCountedPtr<IKRFile> file;
    try {
        GetFile(file);
    } catch (const TKRException&) {
        file = nullptr;
    }
    TKRFileInfo info;
    // A file that is not there has no information to read.
    if (file && file->ReadInfo(info) == KRNoErr && !info.isFolder) {
        // In this mode ReadContentToken stops the read right after the information block, so a
        // large file is not read whole just to be judged.
        fReadMode = KFBrowserReadInfo;
        try {
            ReadFrom(file);
        } catch (const TKRException&) {
            // A file that does not read is judged by what was read of it.
        }
        // Reached after a failed read too, as the handler above swallows the exception; later
        // reads rely on the mode being back at ReadAll.
        fReadMode = KFBrowserReadAll;
    }
    TBrowserImageFamily* family = dynamic_cast<TBrowserImageFamily*>(fFamily);
    // A family that is not an image family has no key to compare, so its files are not valid.
    fValid = family && family->IsForKey(fInfo.kind);
    return fValid != 0;
}

void TBrowserFile::LoadHeader()
{
    if (fPreview && fPreview->IsComplete())
        return;
    // The mode is passed through the member, since ReadContents takes no argument; it has to be
    // restored on every way out of the handler below.
    fReadMode = KFBrowserReadHeader;
    try {
        ReadContents();
    } catch (const TKRException& e) {
        if (e.GetCode() != KRNoErr)
            DropPreview();
    }
    fReadMode = KFBrowserReadAll;
}

void TBrowserFile::DropPreview()
{
    delete fPreview;
    fPreview = nullptr;
}

void TBrowserFile::Resave()
{
    // Save writes what is held in memory, so the content has to be read first. A read that raises
    // skips the save and leaves the file on disk as it was.
    ReadContents();
    Save(false);
}

void TBrowserFile::GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect)
{
    // Draw makes the same test, so the size reported here belongs to what is drawn. An incomplete
    // preview counts as none.
    if (fPreview && fPreview->IsComplete()) {
        rect = TKRRect(0, 0, fPreview->GetWidth(), KFBrowserPreviewHeight);
        return;
    }
    TBrowserItem::GetImageRect(layout, viewKind, rect);
}

void TBrowserFile::Draw(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                        int32_t viewKind, const TKRRect* clip)
{
    if (fPreview && fPreview->IsComplete()) {
        fPreview->Draw(context, rect, layout, KFBrowserPreviewSmooth, clip);
        return;
    }
    TBrowserItem::Draw(context, rect, layout, viewKind, clip);
}

// An exception with KRNoErr means a wanted stop, not an error. Handlers between here and ReadFrom
// must let it through, and those that report errors must check the code first.
void TBrowserFile::StopReading() { throw TKRException(KRNoErr); }

void TBrowserFile::ReadContentToken(uint32_t key, TKRiostream& stream)
{
    // The value still has to be skipped, so that the stream stands at the next key.
    if (fReadMode == KFBrowserReadComponent) {
        KRSkipTokenValue(stream);
        return;
    }
    if (key == KFBrowserInfoKey || key == KFBrowserLegacyInfoKey) {
        if (key == KFBrowserLegacyInfoKey)
            fLegacyFlag = 1;
        fInfo.ReadBlock(stream);
        if (fReadMode == KFBrowserReadInfo)
            StopReading();
    } else if (key == KFBrowserPreviewSectionKey && fReadMode != KFBrowserReadInfo) {
        // A second preview section replaces the first instead of leaking it. In an information
        // read the section is not built at all and falls to the last branch.
        DropPreview();
        fPreview = new (std::nothrow) TBrowserPreview;
        if (!fPreview)
            KRThrow(KRErrOutOfMemory, KFBrowserFileSourcePath, KFBrowserFileLineNoPreview);
        // A block that does not read whole gives no preview.
        try {
            fPreview->ReadBlock(stream);
        } catch (...) {
            // The pointer is cleared before the exception goes on, so neither the destructor nor a
            // later draw meets a half-read preview.
            DropPreview();
            throw;
        }
        // A plain file is done once its preview is read. A preset file can ask to go on until its
        // component block has given the kind.
        if (fReadMode == KFBrowserReadHeader && !WantsMoreOfHeader())
            StopReading();
    } else if (key == kHasPreviewKey) {
        KRSkipTokenValue(stream);
        if (fReadMode == KFBrowserReadHeader && !WantsMoreOfHeader())
            StopReading();
    } else {
        // The qualified call is needed: a virtual ReadToken on fContentStream would come straight
        // back to this method and recurse without end.
        fContentStream.TKRStreamBased::ReadToken(key, stream);
    }
}

bool TBrowserFile::WantsMoreOfHeader() { return false; }

void TBrowserFile::WriteContentTokens(TKRiostream& stream)
{
    // The key is always the current one, so a block that was read under the legacy key is written
    // back as 'brow'.
    KRWriteStreamBasedBlock(fInfo, stream, KFBrowserInfoKey);
}

void TBrowserFile::ReadFrom(IKRFile* file)
{
    if (!file)
        return;
    // Declared before the streams, so it is destroyed after them: the service hears the end of the
    // read once the file is closed.
    TServiceSession session(false);
    // The file is opened once as it comes; only data that starts with the gzip
    // signature is read again through the zlib stream.
    std::unique_ptr<TKRfstreamFromFile> plain = std::make_unique<TKRfstreamFromFile>(
        file, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize, nullptr);
    if (plain->Failed())
        KR_THROW(KRErrOpenFailed);
    uint8_t magic[2] = {0, 0};
    plain->Read(magic, 2);
    // The count matters for files shorter than two bytes, which cannot be gzip and are read as
    // plain text.
    const bool gzip = plain->GetLastCount() == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    std::unique_ptr<KRZlibStream> zipped;
    TKRiostream* stream = plain.get();
    if (gzip) {
        // The plain stream lets go of the file before the zlib stream opens it again from the
        // start.
        plain->Close();
        plain.reset();
        zipped = std::make_unique<KRZlibStream>(true, kZlibBufferSize);
        RaiseIf(zipped->Open(file, KRFilePermissionRead, KRTranscoderUTF8));
        stream = zipped.get();
    } else {
        // Undoes the look at the first two bytes: a very short file may have left an end or error
        // state, and the signature has to be read from position 0.
        plain->ClearState();
        plain->Seek(0, 0);
    }
    stream->ReadSignature();
    try {
        fContentStream.ReadAll(*stream);
    } catch (const TKRException& e) {
        if (e.GetCode() != KRNoErr)
            throw;
        // A wanted stop leaves here, ahead of the check for damaged data, because the rest of the
        // compressed stream was left unread on purpose.
        return;
    }
    // Compressed data that is cut or damaged ends the tokens early: what was read is
    // not the file's whole content.
    if (zipped && zipped->Failed())
        KR_THROW(KRErrBadFormat);
}

void TBrowserFile::ReadContents()
{
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    ReadFrom(file);
}

// Writes straight into the given file; keeping the old content until the new one is whole is up to
// Save. A null file raises here, while ReadFrom just returns.
void TBrowserFile::WriteTo(IKRFile* file)
{
    if (!file)
        KR_THROW(KRErrBadParameter);
    TServiceSession session(true);
    TKRfstreamFromFile stream(file, KRFilePermissionWrite, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        KR_THROW(KRErrCannotCreate);
    KRAttachTokenState(stream);
    stream.WriteSignature();
    fContentStream.WriteTokens(stream);
    // Buffered data may reach the disk no earlier than the close, so its result has to be checked
    // for a failed write to be noticed.
    RaiseIf(stream.Close());
}

// ---- paths

void TBrowserFile::GetPath(TKRString& path)
{
    // With an empty name the path would point at the folder itself.
    if (fFileName.IsEmpty())
        KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineNoName);
    TKRDynamicString full;
    if (fFolder)
        full = fFolder->GetPath();
    // A separator is added just where one is lacking: with / as separator, the folders /a/b and
    // /a/b/ both give /a/b/x for the file x. The test for an empty path comes first because the
    // index of the last byte would otherwise be -1. Without a folder the result is /x.
    if (full.IsEmpty() || full.GetCString()[full.GetByteLength() - 1] != KRPathSeparator)
        full.AppendChar(KRPathSeparator);
    full.Append(fFileName);
    path = full;
}

// The object just carries the path, so getting one does not prove that the file exists; Validate
// finds that out with ReadInfo.
void TBrowserFile::GetFile(TKRCountedPtr<IKRFile>& out)
{
    TKRCountedPtrOut<IKRFile> cell(&out);
    TKRDynamicString path;
    GetPath(path);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file || file->SetPathName(path.GetCString(), false) != KRNoErr)
        KRThrow(KRErrOutOfMemory, KFBrowserFileSourcePath, KFBrowserFileLineNoFileObject);
    cell.Assign(file.Get());
}

void TBrowserFile::SetFile(const TKRString& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    RaiseIf(file->SetPathName(path.GetCString(), false));
    TKRDynamicString name;
    RaiseIf(file->GetName(name));
    // Assigned after the calls that can raise, so a bad path keeps the old name. The directory
    // part of the path is dropped: GetPath goes on using fFolder.
    fFileName = name;
    // The folder finds its files by path.
    if (fFolder)
        fFolder->ForgetPathIndex();
}
