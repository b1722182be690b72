// The host object: its registry of service interfaces, the shared progress window and
// the utilities that forward to the framework and the core. The alerts, messages and
// their call records are in ShUtilitiesMessages.cpp.
#include "sharedimplementation/ShUtilities.h"

#include <cstring>

#include "KRCharacterTable.h"
#include "KRCursor.h"
#include "KRDynamicString.h"
#include "KRErrorText.h"
#include "KREvent.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFont.h"
#include "KRGraphicContext.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRPackedBytes.h"
#include "KRPlatform.h"
#include "KRPlatformVersion.h"
#include "KRProgramEntry.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "KRSystemUtilities.h"
#include "KRUIImage.h"
#include "KRUIImageDisplay.h"
#include "KRUnknownInterface.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/KFEventPump.h"
#include "core/KFStandardActions.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "sharedimplementation/ShPresetServices.h"
#include "sharedimplementation/ShServices.h"
#include "windows/KFAlert.h"
#include "windows/KFBaseWindow.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFProgressWindow.h"

// Most calls here check their arguments and pass straight on to a framework or core function,
// while the lookup by identifier and the progress rows keep state of their own.
// ShCreateHostUtilities builds the single host, publishes it in this global and fills its
// registry, which QueryInterface then searches. Progress rows live in one lazily made window, and
// callers name a row by the part pointer they were given. Presets go to a store that is installed
// separately from the host. ShReleaseHostUtilities undoes the setup, and the destructor closes the
// progress window and deletes the adopted services.
ShUtilities* gShUtilities = nullptr;

namespace {

// The shared progress window, made on first use; it holds one reference.
TKFProgressWindow* gProgressWindow = nullptr;

// With make false this only reports the current window, which may be null. It does no thread check
// itself; ProgressOpen tests for the main thread before calling.
TKFProgressWindow* ProgressWindow(bool make)
{
    if (!gProgressWindow && make) {
        TKRCountedPtr<TKFProgressWindow> window;
        TKFProgressWindow::Create(window);
        gProgressWindow = window;
        // The local counted pointer lets go of its reference at the end of this block, so the
        // global needs one of its own. CloseProgressWindow gives it back.
        gProgressWindow->AddRef();
    }
    return gProgressWindow;
}

void CloseProgressWindow()
{
    // The global is emptied before Close runs, so code reached from Close finds no window instead
    // of one that is halfway closed. The pointer kept here still carries the reference released at
    // the end.
    TKFProgressWindow* window = gProgressWindow;
    gProgressWindow = nullptr;
    if (!window)
        return;
    window->Close();
    window->Release();
}

// The row's bar, named by the part ProgressOpen gave: null for anything else, also off
// the main thread or without the window.
IKFPart* ProgressRow(IKRUnknown* row)
{
    if (!row || !gProgressWindow || !KRIsMainThread())
        return nullptr;
    for (uint32_t i = 0; i < gProgressWindow->CountRows(); ++i) {
        IKFPart* part = gProgressWindow->GetProgressPart(i)->AsPart();
        // Both sides are the IKRUnknown view of an IKFPart, the same conversion ProgressOpen uses
        // when it fills the caller's pointer, so equal addresses mean the same row. Nothing is
        // called through the caller's pointer before it matches.
        if (static_cast<IKRUnknown*>(part) == row)
            return part;
    }
    return nullptr;
}

// For operations that cannot go on without the application. The line argument goes into the
// exception and tells which operation raised it, for example 1036 for GetScreenInfo.
TKFApplication& Application(int32_t line)
{
    TKFApplication* application = KFGetApplication();
    if (!application)
        KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, line);
    return *application;
}

} // namespace

// No reference is added for the caller, and the window is not made here. After the host's
// destructor has run the answer is null again.
TKFProgressWindow* ShGetProgressWindow() { return gProgressWindow; }

// ---- the host

// Components ask the windows GetWindow hands them for the host's window identifier.
ShUtilities::ShUtilities() { TKFBaseWindow::SetHostWindowInterfaceID(&IID_ShHostWindow); }

// The registry holds uncounted pointers, so it is emptied before the services are deleted, and no
// lookup made while they go can answer an object that no longer exists.
ShUtilities::~ShUtilities()
{
    CloseProgressWindow();
    fRegistry.SetCount(0);
    // The index runs one above the element, which lets an unsigned counter stop at 0. With three
    // services the elements deleted are 2, 1 and 0.
    for (uint32_t i = fServices.GetCount(); i > 0; --i)
        delete fServices[i - 1];
    fServices.SetCount(0);
}

// Ownership passes to the host, which deletes the service in its destructor, so the service must
// come from new and must not be deleted elsewhere. Adopting does not register any interface; that
// takes a separate RegisterInterface call.
void ShUtilities::AdoptService(ShServiceInterface* service) { fServices.Append(service); }

void ShMakeUtilities(TKRCountedPtr<ShUtilities>& out)
{
    TKRCountedPtrOut<ShUtilities> cell(&out);
    cell.AdoptNew(new ShUtilities);
}

namespace {

IShPresetServices* gPresetServices = nullptr;

} // namespace

// Only the pointer is stored, without a reference. It is read when ShCreateHostUtilities runs, so
// a change made while a host exists does not alter that host's registry. The former value is
// answered so that a caller can put it back.
IShPresetServices* ShSetPresetServices(IShPresetServices* services)
{
    IShPresetServices* before = gPresetServices;
    gPresetServices = services;
    return before;
}

void ShCreateHostUtilities()
{
    // A second call replaces the host instead of leaking the first one.
    ShReleaseHostUtilities();
    TKRCountedPtr<ShUtilities> host;
    ShMakeUtilities(host);
    gShUtilities = host;
    // The local counted pointer ends with this function, so the global takes its own reference,
    // which ShReleaseHostUtilities drops.
    gShUtilities->AddRef();
    ShRegisterHostServices(gShUtilities);
    ShRegisterServiceInterfaces(gShUtilities);
    // Registered first, so a service registered later for the same interface wins.
    if (gPresetServices)
        gShUtilities->RegisterInterface(IID_IShPresetServices, gPresetServices);
}

void ShReleaseHostUtilities()
{
    // Each singleton holds a reference of the host: they go first.
    ShReleaseServiceInterfaces();
    // The global is cleared before the reference goes, so code that runs during destruction sees
    // no host. If someone else still holds a reference, the host outlives this call and is
    // destroyed with the last one.
    ShUtilities* host = gShUtilities;
    gShUtilities = nullptr;
    if (host)
        host->Release();
}

KRErr ShUtilities::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (!slot)
        return KRErrBadParameter;
    // What the slot held goes first, whatever the answer.
    TKRCountedPtrOut<IKRUnknown> cell(static_cast<TKRCountedPtr<IKRUnknown>*>(slot));
    // Tested ahead of the registry, so a registered entry cannot replace the host's own utilities
    // interface.
    if (id == IID_IShUtilities) {
        cell.Assign(static_cast<IShUtilities*>(this));
        return KRNoErr;
    }
    // The newest entry is tried first: if entries 0 and 2 carry the same identifier, entry 2
    // answers and entry 0 stays hidden. The counter is tested and then lowered, so an empty
    // registry skips the loop.
    for (uint32_t i = fRegistry.GetCount(); i-- > 0;) {
        const TShInterfaceEntry& entry = fRegistry[i];
        if (entry.id == id) {
            cell.Assign(entry.object);
            return KRNoErr;
        }
    }
    // Reached only when no entry was registered for IID_IUnknown. The cast picks the counted base
    // because the class inherits IKRUnknown along two paths. This address can differ from the one
    // answered for IID_IShUtilities, so the two must not be compared to decide whether they are
    // the same object.
    if (id == IID_IUnknown) {
        cell.Assign(static_cast<TKRCountedObject*>(this));
        return KRNoErr;
    }
    return KRErrNoInterface;
}

// Both bases declare AddRef and Release. Sending them to the one counter in TKRCountedObject makes
// a reference taken through either side count for the whole object.
uint32_t ShUtilities::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t ShUtilities::Release() { return TKRCountedObject::Release(); }

// Duplicates are accepted, and the later one wins in QueryInterface. The object gets no reference
// here, so it has to stay alive as long as the host can be asked for it.
KRErr ShUtilities::RegisterInterface(const KRInterfaceId& id, IKRUnknown* object)
{
    return fRegistry.Append(TShInterfaceEntry{id, object}) ? KRNoErr : 1;
}

// ---- progress rows

void ShUtilities::ProgressOpen(const TKRString& text, TKRCountedPtr<IKRUnknown>* row, float maximum)
{
    if (!row)
        return;
    // Set up before the thread check, so a caller on another thread gets an empty pointer back,
    // not whatever the variable held before. The other row calls then ignore that null.
    TKRCountedPtrOut<IKRUnknown> cell(row);
    if (!KRIsMainThread())
        return;
    TKRCountedPtr<IKFPart> bar;
    ProgressWindow(true)->AddProgress(text, bar, maximum);
    cell.Assign(bar.Get());
}

void ShUtilities::ProgressSetInterval(float seconds, IKRUnknown* row)
{
    if (IKFPart* part = ProgressRow(row)) {
        const int32_t index = gProgressWindow->FindProgressIndex(part);
        // Seconds become sixtieths with the fraction cut off: 0.5 gives 30, and 0.01 gives 0.6 and
        // so 0. Zero and negative values are set to 0 explicitly, because converting a negative
        // float to an unsigned type is undefined.
        const float ticks = seconds * ShProgressTicksPerSecond;
        gProgressWindow->GetProgressPart(static_cast<uint32_t>(index))
            ->SetShowDelay(ticks > 0.0f ? static_cast<uint32_t>(ticks) : 0u);
    }
}

void ShUtilities::ProgressClose(TKRCountedPtr<IKRUnknown>* row)
{
    if (!row)
        return;
    // The caller's pointer is emptied only when the row was found. For an unknown row, or off the
    // main thread, it keeps its value and its reference. During the removal that reference still
    // holds the part.
    if (IKFPart* part = ProgressRow(*row)) {
        gProgressWindow->RemoveProgress(part);
        *row = nullptr;
    }
}

void ShUtilities::ProgressSetText(const TKRString& text, IKRUnknown* row)
{
    if (IKFPart* part = ProgressRow(row))
        gProgressWindow->SetProgressTitle(text, part);
}

void ShUtilities::ProgressAdvance(float delta, IKRUnknown* row)
{
    if (IKFPart* part = ProgressRow(row))
        gProgressWindow->AdvanceProgress(delta, part);
}

void ShUtilities::ProgressSetValue(float value, IKRUnknown* row)
{
    if (IKFPart* part = ProgressRow(row))
        gProgressWindow->SetProgressValue(value, part);
}

void ShUtilities::ProgressSetFraction(float fraction, IKRUnknown* row)
{
    if (IKFPart* part = ProgressRow(row))
        gProgressWindow->SetProgressFraction(fraction, part);
}

// ---- time, numbers and host information

uint32_t ShUtilities::GetTicks() { return KRGetTickCount(); }

uint32_t ShUtilities::Random() { return KRRandom(); }

KRErr ShUtilities::SetRandomSeed(uint32_t seed)
{
    KRSetRandomSeed(seed);
    return KRNoErr;
}

uint32_t ShUtilities::RandomStep(uint32_t value) { return KRRandomStep(value); }

// Reads a global of the component server on each call, so the answer follows later changes to it.
int32_t ShUtilities::GetHostValue() { return g_ComponentServerScanMode; }

KRErr ShUtilities::GetHostInfo(void* out, uint32_t key)
{
    // A key the host does not know answers 1 whatever the caller passed.
    if (key != ShHostInfoVersion && key != ShHostInfoShortNames && key != ShHostInfoStudio)
        return 1;
    if (!out)
        return KRErrInvalidArgument;
    // The keys write different sizes: four bytes for the version, one byte for the other two. The
    // caller's buffer must fit the key it asks for. A new key has to be added both to the check
    // above and to this switch.
    switch (key) {
    case ShHostInfoVersion: {
        const uint32_t version = 1;
        std::memcpy(out, &version, sizeof version);
        return KRNoErr;
    }
    case ShHostInfoShortNames:
        *static_cast<uint8_t*>(out) = 0;
        return KRNoErr;
    case ShHostInfoStudio:
        *static_cast<uint8_t*>(out) = 1;
        return KRNoErr;
    default:
        return 1;
    }
}

// ---- errors, resources and images

KRErr ShUtilities::GetErrorText(KRErr code, TKRString& text)
{
    KRGetErrorText(code, text);
    return KRNoErr;
}

void ShUtilities::FormatErrorMessage(KRErr code, const TKRString& text, TKRString& out)
{
    KFBuildErrorMessage(code, text, out);
}

// Deletes the scope, so it must have been made with new and must not be used afterwards. Null is
// harmless, as delete ignores it.
KRErr ShUtilities::FreeResourceScope(TModuleResourceScope* scope)
{
    delete scope;
    return KRNoErr;
}

KRErr ShUtilities::DrawUIImageByID(int16_t id, IKRGraphicContext* context, const TKRRect& rect)
{
    if (!context)
        return KRErrInvalidArgument;
    TKRUIImageDisplay display;
    display.SetImageID(id, KRNoTintIndex, 1.0f, 1.0f);
    display.Draw(context, rect, nullptr);
    return KRNoErr;
}

KRErr ShUtilities::LoadUIImageResource(int16_t id, TShUIImageRecord* record)
{
    if (!record)
        return KRErrInvalidArgument;
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRUIImageType, id, handle, true) != KRNoErr || !handle)
        return KRErrOutOfMemory;
    TKRHeldResource held(handle);
    // The header: flags, width, height and channels, 32 bits each.
    if (!handle->GetData() || handle->GetSize() < 16)
        return KRErrInvalidArgument;
    TKRResourceStream stream(handle, 1);
    // Read into a local first, so the caller's record stays untouched when the call fails.
    TShUIImageRecord read = {};
    stream.ReadULong(read.flags);
    stream.ReadLong(read.width);
    stream.ReadLong(read.height);
    stream.ReadLong(read.channels);
    // A stream that is not clear is refused only if it has not reached its end. The size was
    // checked above, so a resource of exactly 16 bytes, which ends with the header, passes.
    if (!stream.IsClear() && !stream.AtEnd())
        return KRErrInvalidArgument;
    *record = read;
    return KRNoErr;
}

// Both results are cleared before the lookup, so a failure after that point leaves null and 0. A
// missing resource answers KRNoErr, so callers must test the data pointer and not just the code;
// an empty resource is an error.
KRErr ShUtilities::LoadUIImageData(int16_t id, uint8_t** data, int32_t* length)
{
    if (!data || !length)
        return KRErrInvalidArgument;
    *data = nullptr;
    *length = 0;
    TKRResourceHandle* handle = nullptr;
    if (KRGetResource(KRUIImageType, id, handle, true) != KRNoErr || !handle)
        return KRNoErr;
    TKRHeldResource held(handle);
    const uint32_t size = handle->GetData() ? handle->GetSize() : 0;
    if (size == 0)
        return KRErrInvalidArgument;
    uint8_t* block = nullptr;
    // The allocator reports failure by raising, which is turned into a code here so that the
    // caller sees an ordinary error answer.
    try {
        block = static_cast<uint8_t*>(KRAllocate(size));
    } catch (const TKRException&) {
        return KRErrCannotCreate;
    }
    TKRResourceStream stream(handle, 1);
    uint32_t state = 0;
    KRReadBytesEncoded(stream, block, static_cast<int32_t>(size), KRByteModeRaw, state);
    *data = block;
    *length = static_cast<int32_t>(size);
    return KRNoErr;
}

// Answers KRNoErr whatever the lookup gave, so the code says nothing about whether an image was
// found.
KRErr ShUtilities::GetUIImage(TKRCountedPtr<TKRUIImage>* out, int16_t id)
{
    KRGetUIImageByID(id, out, 1.0f, 1.0f, KRNoTintIndex);
    return KRNoErr;
}

KRErr ShUtilities::NewOffscreen(int32_t width, int32_t height, uint32_t depth,
                                TKRCountedPtr<TKRGraphicContext>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    TKROffscreen* offscreen = KRNewOffscreen(width, height, depth, 0, 0, true, true);
    if (!offscreen)
        return KRErrCannotCreate;
    KRMakeGraphicContext(offscreen, out);
    // Without a context nobody could reach the offscreen again, so it is deleted here. On success
    // it stays alive as the context's target, which is where ReleaseOffscreen finds it.
    if (!*out) {
        delete offscreen;
        return KRErrCannotCreate;
    }
    return KRNoErr;
}

KRErr ShUtilities::ReleaseOffscreen(TKRGraphicContext* context)
{
    if (!context)
        return KRErrInvalidArgument;
    // The caller's reference stays the caller's: NewOffscreen handed it out in a
    // counted pointer, which lets it go. Only the offscreen goes here, its device given
    // back first; a second call finds none.
    TKROffscreen* offscreen = context->GetTargetOffscreen();
    if (!offscreen)
        return KRNoErr;
    // The context outlives the offscreen, so its target is cleared first; otherwise it would keep
    // pointing at deleted memory.
    context->SetTargetOffscreen(nullptr);
    offscreen->EndDrawing();
    delete offscreen;
    return KRNoErr;
}

void* ShUtilities::GetCodePageTable() { return KRGetCharacterTable(); }

KRErr ShUtilities::DrawUIImage(TKRUIImage* image, IKRGraphicContext* context, const TKRRect& rect,
                               float scale)
{
    if (!image || !context)
        return KRErrInvalidArgument;
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return KRErrInvalidArgument;
    const TKRRect& bounds = image->GetBounds();
    // The size comes from the image and the scale, and only the position comes from rect. An image
    // of 100 by 40 at scale 0.5, with rect starting at 10, 20, gets the destination 10, 20, 60,
    // 40. Fractions are cut, so a width of 25 at 0.5 becomes 12. The rect itself goes to Draw as a
    // separate argument.
    const TKRRect destination(
        rect.left, rect.top, rect.left + static_cast<int32_t>((bounds.right - bounds.left) * scale),
        rect.top + static_cast<int32_t>((bounds.bottom - bounds.top) * scale));
    image->Draw(context, destination, bounds, 0, nullptr, &rect, nullptr);
    return KRNoErr;
}

// ---- windows and folders

uint32_t ShUtilities::CountWindows() { return TKFBaseWindow::CountWindowList(); }

KRErr ShUtilities::GetWindow(TKRCountedPtr<IKRUnknown>* out, uint32_t index)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(index);
    if (!window)
        return 1;
    // Windows recognise this identifier because the host's constructor gave it to TKFBaseWindow.
    // The result of the query is not passed on, so a caller should test out as well as the code.
    window->QueryInterface(IID_ShHostWindow, out);
    return KRNoErr;
}

// The four folder calls quietly do nothing without an application, and the two getters then leave
// path as the caller passed it. GetScreenInfo and GetApplicationTitle raise in that case.
void ShUtilities::GetDocumentFolder1(TKRString& path)
{
    if (TKFApplication* application = KFGetApplication())
        application->GetOpenFolderPath(path);
}

void ShUtilities::GetDocumentFolder2(TKRString& path)
{
    if (TKFApplication* application = KFGetApplication())
        application->GetSaveFolderPath(path);
}

void ShUtilities::SetDocumentFolder1(const TKRString& path)
{
    if (TKFApplication* application = KFGetApplication())
        application->SetOpenFolder(path);
}

void ShUtilities::SetDocumentFolder2(const TKRString& path)
{
    if (TKFApplication* application = KFGetApplication())
        application->SetSaveFolder(path);
}

bool ShUtilities::GetPlatformFlag1() { return KRGetPlatformVersionFlag(KRPlatformFlagNTFamily); }
bool ShUtilities::GetPlatformFlag2() { return KRGetPlatformVersionFlag(KRPlatformFlagNT5); }
bool ShUtilities::GetPlatformFlag3() { return KRGetPlatformVersionFlag(KRPlatformFlagNT51); }
bool ShUtilities::GetPlatformFlag4() { return KRGetPlatformVersionFlag(KRPlatformFlagNT6); }

// ---- text, cursors and keys

uint32_t ShUtilities::MeasureText(const TKRString& text, const TKRTextStyle& style)
{
    return KRMeasureTextWidthWithStyle(text, style);
}

void ShUtilities::GetFontInfo(const TKRTextStyle& style, TKRFontInfo& info)
{
    KRGetFontInfoWithStyle(style, info);
}

uint32_t ShUtilities::GetApplicationCreator()
{
    TKFApplication* application = KFGetApplication();
    // Without an application the fixed code KRFA is answered, so this call works before one
    // exists.
    return application ? application->GetCreator() : KFCode("KRFA");
}

void ShUtilities::SetCursor(int32_t kind) { KRSetCursorShape(kind); }

KRErr ShUtilities::GetFontList(TKRCountedPtr<IKRFontList>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    TKRCountedPtrOut<IKRFontList>(out).Assign(KRGetFontList());
    return KRNoErr;
}

bool ShUtilities::IsCancelKeyPressed() { return KRIsCancelKeyPressed(); }

KRModifierState* ShUtilities::GetModifierState() { return KRGetModifierState(); }

bool ShUtilities::IsKeyDown(uint16_t virtualKey) { return KRIsKeyDown(virtualKey); }

uint8_t ShUtilities::GetApplicationFlag() { return 0; }

// ---- dialogs, presets and the loop

KRErr ShUtilities::GetComponentDialog(TKRCountedPtr<IKRUnknown>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    TKRCountedPtr<TKFLeafPart> root;
    KFLoadPartFromResource(KFCode("Dlog"), ShComponentDialogID, &root, false);
    // A layout that cannot be loaded raises instead of answering a code, unlike the null check on
    // out above.
    if (!root)
        KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, ShUtilitiesLineComponentDialog);
    // The local root lets go when the function returns, so out must have its own reference by
    // then.
    TKRCountedPtrOut<IKRUnknown>(out).Assign(root->AsPart());
    return KRNoErr;
}

namespace {

// A plain pointer with no reference count: whoever installs the store keeps it alive and must
// install null or another store before it goes.
IShPresetStore* gPresetStore = nullptr;

// The line tells which preset operation raised, for example 911 for SavePreset.
IShPresetStore& PresetStore(int32_t line)
{
    // Without the browser no component has a family to keep its presets in.
    if (!gPresetStore)
        KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, line);
    return *gPresetStore;
}

} // namespace

IShPresetStore* ShSetPresetStore(IShPresetStore* store)
{
    IShPresetStore* before = gPresetStore;
    gPresetStore = store;
    return before;
}

IShPresetStore* ShGetPresetStore() { return gPresetStore; }

KRErr ShUtilities::SavePreset(IKRUnknown* component, IKRFile* file)
{
    return PresetStore(ShUtilitiesLineSavePreset).SavePreset(component, file);
}

KRErr ShUtilities::CreatePresetFile(IKRUnknown* component, IKRFile* folder)
{
    return PresetStore(ShUtilitiesLineCreatePresetFile).CreatePresetFile(component, folder);
}

KRErr ShUtilities::UpdatePreset(IKRUnknown* component, IKRFile* file)
{
    return PresetStore(ShUtilitiesLineUpdatePreset).UpdatePreset(component, file);
}

// The pump is handed the address of the caller's flag, so the flag must stay valid until this
// returns, and something that runs inside the loop has to set it. A null flag or a missing
// application returns at once without running anything.
void ShUtilities::RunModalLoop(const bool* done)
{
    TKFApplication* application = KFGetApplication();
    if (!done || !application)
        return;
    {
        // The inner block ends the context's life before the menus are marked dirty.
        TKFEventLoopContext context(application);
        KFRunEventPump(KFApplicationEventCallback, application, done, &context.running, nullptr);
    }
    application->SetMenusDirty();
}

// No object is ever made. A caller's pointer is still emptied, so it cannot mistake an old value
// for a result.
KRErr ShUtilities::MakeObject(void*, TKRCountedPtr<IKRUnknown>* out)
{
    if (out)
        *out = nullptr;
    return KRErrInterfaceNotImplemented;
}

// The command is only posted, so this returns to the caller before the program quits. Without an
// application nothing happens.
void ShUtilities::Quit()
{
    if (TKFApplication* application = KFGetApplication())
        application->PostAction(new TKFQuitAction(KFQuitCommand));
}

void ShUtilities::GetScreenInfo(TKRRect& bounds)
{
    Application(ShUtilitiesLineScreenInfo).GetDesktopBounds(bounds);
}

void ShUtilities::GetApplicationTitle(TKRString& title)
{
    Application(ShUtilitiesLineApplicationTitle).GetApplicationString(5, title);
}

void* ShUtilities::GetSharedItem(int32_t) { return nullptr; }

KRErr ShUtilities::WriteRegistryText(const char* key, const char* name, const char* value)
{
    return KRWriteUserClassesText(key, name, value);
}

KRErr ShUtilities::ReadRegistryText(const char* key, const char* name, TKRString& value)
{
    return KRReadUserClassesText(key, name, value);
}

void ShUtilities::GetSpecialFolder(uint32_t kind, TKRString& path)
{
    KRGetSpecialFolder(kind, path);
}

// The reference fetched for the test is dropped when the local pointer goes, so the answer keeps
// no window alive.
bool ShUtilities::HasDesktopWindow()
{
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFGetDesktopWindowRef(desktop);
    return desktop.Get() != nullptr;
}

// Nothing is built and the storage is not touched, so the caller must not treat it as holding an
// object.
KRErr ShUtilities::ConstructObject(void*, intptr_t, intptr_t)
{
    return KRErrInterfaceNotImplemented;
}
