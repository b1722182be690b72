#include "browser/BrowserFile.h"

#include "KRException.h"
#include "browser/BrowserFolder.h"

namespace {

[[noreturn]] void NotBuilt() { KR_THROW(KRErrInterfaceNotImplemented); }

} // namespace

// ---- TBrowserItem

TBrowserItem::TBrowserItem(TBrowserFolder* folder)
    : fDemo(0), fValid(0), fDescribed(0), fFolder(folder)
{
}

TBrowserItem::~TBrowserItem() = default;

bool TBrowserItem::SetNameAndComment(const TKRString&, const TKRString&) { NotBuilt(); }

void TBrowserItem::Resave() {}

void TBrowserItem::GetImageRect(int32_t, int32_t, TKRRect&) { NotBuilt(); }

void TBrowserItem::Draw(IKRGraphicContext*, const TKRRect&, int32_t, int32_t, const TKRRect*)
{
    NotBuilt();
}

bool TBrowserItem::HandlesDoubleClick() { NotBuilt(); }

void TBrowserItem::AddDragFlavors(TBrowserFlavorList&) { NotBuilt(); }

bool TBrowserItem::GetFlavorData(uint32_t, int32_t, TKRCountedPtr<IKRUnknown>&) { NotBuilt(); }

bool TBrowserItem::HookSlot17() { NotBuilt(); }

bool TBrowserItem::DragEnded() { NotBuilt(); }

// ---- TBrowserFile

TBrowserFile::TBrowserFile(TBrowserFolder* folder, TBrowserFamily* family)
    : TBrowserItem(folder), fFamily(family), fPreview(nullptr), fReadMode(3), fLegacyFlag(0)
{
}

TBrowserFile::~TBrowserFile() = default;

TBrowserFamily* TBrowserFile::GetFamily() { return fFamily; }

void TBrowserFile::LoadDescription()
{
    uint8_t demo = 0;
    if (fFolder && fFolder->GetDescription(fFileName, fDisplayName, fComment, demo)) {
        fDemo = demo;
        return;
    }
    fDisplayName.SetLength(0);
    try {
        TKRCountedPtr<IKRFile> file;
        GetFile(file);
        TKRDynamicString name;
        if (file->GetBaseName(name) == KRNoErr)
            fDisplayName = name;
    } catch (const TKRException&) {
        fDisplayName.SetLength(0);
    }
    fComment = fInfo.comment;
}

bool TBrowserFile::SetNameAndComment(const TKRString&, const TKRString&) { NotBuilt(); }

bool TBrowserFile::Validate() { NotBuilt(); }

void TBrowserFile::LoadHeader() { NotBuilt(); }

void TBrowserFile::DropPreview() { NotBuilt(); }

void TBrowserFile::Resave() { NotBuilt(); }

void TBrowserFile::GetImageRect(int32_t, int32_t, TKRRect&) { NotBuilt(); }

void TBrowserFile::Draw(IKRGraphicContext*, const TKRRect&, int32_t, int32_t, const TKRRect*)
{
    NotBuilt();
}

void TBrowserFile::ReadFrom(IKRFile*) { NotBuilt(); }

void TBrowserFile::WriteTo(IKRFile*) { NotBuilt(); }

void TBrowserFile::GetPath(TKRString& path)
{
    if (fFileName.IsEmpty())
        KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineNoName);
    TKRDynamicString full;
    if (fFolder)
        full = fFolder->GetPath();
    if (full.IsEmpty() || full.GetCString()[full.GetByteLength() - 1] != KRPathSeparator)
        full.AppendChar(KRPathSeparator);
    full.Append(fFileName);
    path = full;
}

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
    const KRErr set = file->SetPathName(path.GetCString(), false);
    if (set != KRNoErr)
        KR_THROW(set);
    TKRDynamicString name;
    const KRErr named = file->GetName(name);
    if (named != KRNoErr)
        KR_THROW(named);
    fFileName = name;
}

bool TBrowserFile::CopyOrMoveTo(TBrowserFolder*, bool, bool) { NotBuilt(); }

bool TBrowserFile::EditNameAndComment() { NotBuilt(); }

bool TBrowserFile::DeleteFile(bool) { NotBuilt(); }

bool TBrowserFile::Duplicate(TKRString&, bool) { NotBuilt(); }

bool TBrowserFile::EditInfo() { NotBuilt(); }

bool TBrowserFile::Save(bool) { NotBuilt(); }

// ---- TBrowserComponentFile

TBrowserComponentFile::TBrowserComponentFile(TBrowserFolder* folder, TBrowserFamily* family)
    : TBrowserFile(folder, family), fKindCode(0), fKindSeen(0)
{
}
