// Component files (their kind is the first key of their component block) and preset
// files (their component block holds a component's settings, read and written by the
// component stream service).
#include "KRException.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserPreview.h"
#include "comsupportui/ComponentStreamService.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "parts/KFDragDrop.h"
#include "sharedimplementation/ShTokenStream.h"

namespace {

// What the application opens a component file with.
constexpr int32_t kOpenComponentCommand = 1024;

// Throws with a given line constant as the place of the error, where RaiseIf leaves the place to
// KR_THROW.
void RaiseAt(KRErr err, int32_t line)
{
    if (err != KRNoErr)
        KRThrow(err, KFBrowserFileSourcePath, line);
}

void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

IKRComponentStreamService& Service() { return *KRGetComponentStreamService(); }

} // namespace

// ---- TBrowserFile's component

bool TBrowserFile::LoadComponent()
{
    // The mode makes ReadContents go for the component, and it is set back to reading everything
    // after a caught failure too. An error is shown only when no data is held afterwards, and the
    // result tells whether there is any, not whether this read succeeded.
    fReadMode = KFBrowserReadComponent;
    try {
        ReadContents();
    } catch (const TKRException&) {
        if (!HasData()) {
            TKRDynamicString path;
            try {
                GetPath(path);
            } catch (const TKRException&) {
                // Getting the path can fail as well; the message is then shown with an empty one.
                path.SetLength(0);
            }
            KFBrowserShowError(KFBrowserUnreadableComponentItem, path);
        }
    }
    fReadMode = KFBrowserReadAll;
    return HasData();
}

// ---- TBrowserComponentFile

void TBrowserComponentFile::TFirstKeyRecord::ReadToken(uint32_t key, TKRiostream& stream)
{
    // The kind is the key of the first token, not its value. Later keys are ignored, but each
    // value is still skipped so that the stream reaches the next token.
    if (!seen) {
        kindCode = key;
        seen = 1;
    }
    KRSkipTokenValue(stream);
}

TBrowserComponentFile::TBrowserComponentFile(TBrowserFolder* folder, TBrowserFamily* family)
    : TBrowserFile(folder, family)
{
}

// Answers 0 when the family is not a component family.
uint32_t TBrowserComponentFile::GetComponentKey() const
{
    const TBrowserComponentFamily* family = dynamic_cast<const TBrowserComponentFamily*>(fFamily);
    return family ? family->GetComponentKey() : 0;
}

void TBrowserComponentFile::LoadHeader()
{
    // A file whose preview is there keeps the kind read with it.
    if (fPreview && fPreview->IsComplete())
        return;
    // ReadToken stores a key only while none has been seen, so without this reset an earlier kind
    // would outlast the new read.
    fFirstKey.kindCode = 0;
    fFirstKey.seen = 0;
    TBrowserFile::LoadHeader();
}

void TBrowserComponentFile::Open()
{
    TKFApplication* application = KFGetApplication();
    if (!application)
        return;
    TKRCountedPtr<IKRFile> file;
    GetFile(file);
    application->PostAction(
        new TKFOpenDocAction(kOpenComponentCommand, file, GetComponentKey(), false, false, true));
}

void TBrowserComponentFile::AddDragFlavors(TBrowserFlavorList& flavors)
{
    TBrowserFile::AddDragFlavors(flavors);
    if (!flavors.Append(TBrowserFlavor{GetComponentKey(), 0}))
        KR_THROW(KRErrOutOfMemory);
}

// The kind comes from the family alone, so no file is read for it.
void TBrowserComponentFile::InitInfo()
{
    fInfo.kind = GetComponentKey();
    fInfo.hasPreview = 0;
}

// ---- TBrowserPresetFile

TBrowserPresetFile::TBrowserPresetFile(TBrowserFolder* folder, TBrowserFamily* family)
    : TBrowserComponentFile(folder, family)
{
}

bool TBrowserPresetFile::SetNameAndComment(const TKRString& name, const TKRString& comment)
{
    const bool changed = TBrowserFile::SetNameAndComment(name, comment);
    // The held component is dropped even when nothing changed, and the next LoadComponent takes it
    // from the file again. It is cleared only after the base class is done, as WriteContentTokens
    // writes no component block without it.
    fComponent = nullptr;
    return changed;
}

bool TBrowserPresetFile::GetFlavorData(uint32_t flavor, int32_t value,
                                       TKRCountedPtr<IKRUnknown>& out)
{
    if (fFamily && flavor == fFamily->GetFamilyId())
        return TBrowserFile::GetFlavorData(flavor, value, out);
    if (flavor != GetComponentKey())
        return false;
    // This reads the file even when a component is already held; the block is then read into that
    // same object, which the caller gets to share.
    if (!LoadComponent())
        return false;
    out = fComponent.Get();
    return true;
}

bool TBrowserPresetFile::HasData() { return fComponent != nullptr; }

// Each early return leaves the component held so far in place. The flavor's data must be an
// IKRUnknown pointer, as it is cast to one before being asked for IComponent.
void TBrowserPresetFile::TakeData(IKFDropCandidate* data, uint32_t key, int32_t flags)
{
    if (!data || key != GetComponentKey())
        return;
    void* object = nullptr;
    if (data->GetFlavorData(key, flags, object) != 0 || !object)
        return;
    TKRCountedPtr<IComponent> component;
    if (static_cast<IKRUnknown*>(object)->QueryInterface(IID_IComponent, &component) != KRNoErr ||
        !component)
        return;
    fComponent = component;
    TKRDynamicString name;
    // If the component gives no name, the display name stays as it was.
    if (component->GetName(name) == KRNoErr)
        fDisplayName = name;
}

void TBrowserPresetFile::SetComponent(IComponent* component) { fComponent = component; }

bool TBrowserPresetFile::WantsMoreOfHeader() { return !IsKindSeen(); }

void TBrowserPresetFile::ReadContentToken(uint32_t key, TKRiostream& stream)
{
    const uint32_t componentKey = GetComponentKey();
    if (key != componentKey || fReadMode == KFBrowserReadInfo) {
        TBrowserComponentFile::ReadContentToken(key, stream);
        return;
    }
    // For the header only the block's first key is wanted, so the values are skipped and no
    // component is made.
    if (fReadMode == KFBrowserReadHeader) {
        fFirstKey.ReadBlock(stream);
        // Without a preview, reading goes on, since one may still follow. WriteContentTokens puts
        // the preview ahead of the component, so in a file written that way reading can end here.
        if (fPreview)
            StopReading();
        return;
    }
    ReadComponentBlock(stream);
}

// With no component held, the service makes one from the stream. Otherwise the settings are read
// into the existing object, so that others holding it see the new values.
void TBrowserPresetFile::ReadComponentBlock(TKRiostream& stream)
{
    IKRComponentStreamService& service = Service();
    TKRCountedPtr<IShTokenStream> wrapped;
    ShMakeTokenStream(wrapped, &stream, true);
    if (!wrapped)
        KR_THROW(KRErrOutOfMemory);
    if (!fComponent) {
        TKRCountedPtr<IComponent> made;
        RaiseIf(service.CreateFromStream(wrapped, GetComponentKey(), made));
        fComponent = made;
        return;
    }
    RaiseAt(service.BeginComponentRead(wrapped), KFBrowserFileLineBeginComponent);
    uint32_t stored = 0;
    RaiseAt(service.GetStoredClassId(wrapped, stored), KFBrowserFileLineStoredClass);
    // The class is compared before ReadInto, so settings stored for another class do not reach
    // this component.
    if (stored != fComponent->GetClassID())
        KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineOtherClass);
    if (!service.CanStream(fComponent))
        KRThrow(KRErrBadParameter, KFBrowserFileSourcePath, KFBrowserFileLineNoComponentStream);
    RaiseAt(service.ReadInto(wrapped, fComponent), KFBrowserFileLineReadComponent);
    RaiseAt(service.EndComponentRead(wrapped), KFBrowserFileLineEndComponent);
}

void TBrowserPresetFile::WriteContentTokens(TKRiostream& stream)
{
    TBrowserComponentFile::WriteContentTokens(stream);
    // An incomplete preview is left out, and so is the component block when no component is held.
    if (fPreview && fPreview->IsComplete())
        fPreview->WriteBlock(stream);
    if (!fComponent)
        return;
    IKRComponentStreamService& service = Service();
    TKRCountedPtr<IShTokenStream> wrapped;
    ShMakeTokenStream(wrapped, &stream, true);
    if (!wrapped)
        KR_THROW(KRErrOutOfMemory);
    RaiseIf(service.WriteFrom(wrapped, GetComponentKey(), fComponent));
}

void NewBrowserPresetFile(TBrowserFolder* folder, TBrowserFamily* family,
                          TKRCountedPtr<TBrowserFile>& out)
{
    TKRCountedPtrOut<TBrowserFile>(&out).AdoptNew(new TBrowserPresetFile(folder, family));
}
