// The singletons and their registration; the memory, component, resource, null, text
// style, creation and module services. Files and file types are in ShServicesFiles.cpp,
// the cursor, object, network, menu, window and input services in ShServicesInput.cpp.
#include "sharedimplementation/ShServices.h"

#include <cstring>

#include "KRComponentRecord.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFixedString.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRTextStyle.h"
#include "KRfstream.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/PreferencesLink.h"
#include "core/KFAction.h"
#include "sharedimplementation/ParameterComponent.h"
#include "sharedimplementation/ShFileStream.h"
#include "sharedimplementation/ShModuleServices.h"
#include "sharedimplementation/ShTokenStream.h"
#include "sharedimplementation/ShUtilities.h"

// Builds the host's service singletons, keeps each in a global counted pointer and hands the host
// the same pointer under an identifier. Registration runs the factories one after another; each
// makes one object, gives it to the host and fills its global. The service bodies hold no data of
// their own here: they check arguments, then forward to the memory manager, the component server,
// the current resource file or the host. Functions that make components end in one shared helper,
// so they answer alike when nothing was made. The globals must be filled before they are used and
// emptied before the host is destroyed.
TKRCountedPtr<IShThreadServices> gShThreadServices;
TKRCountedPtr<IShCooperativeThreads> gShCooperativeThreads;
TKRCountedPtr<IShMemoryServices> gShMemoryServices;
TKRCountedPtr<IShComponentServices> gShComponentServices;
TKRCountedPtr<IShResourceServices> gShResourceServices;
TKRCountedPtr<IShFileServices> gShFileServices;
TKRCountedPtr<IShFileTypeServices> gShFileTypeServices;
TKRCountedPtr<IShNullServices> gShNullServices;
TKRCountedPtr<IShTextStyleServices> gShTextStyleServices;
TKRCountedPtr<IShCreationServices> gShCreationServices;
TKRCountedPtr<IShCursorServices> gShCursorServices;
TKRCountedPtr<IShObjectServices> gShObjectServices;
TKRCountedPtr<IShNetworkServices> gShNetworkServices;
TKRCountedPtr<IShMenuServices> gShMenuServices;
TKRCountedPtr<IShWindowServices> gShWindowServices;
TKRCountedPtr<IShInputServices> gShInputServices;
TKRCountedPtr<IShModuleServices> gShModuleServices;

// Defined out of line so that the ShMakeService template in the header needs only this declaration
// and not the host's member. It runs before the out pointer takes its reference, so the object
// already has its owner by then.
void ShHostAdopts(ShUtilities* host, ShServiceInterface* service) { host->AdoptService(service); }

namespace {

constexpr uint32_t KRStringListType = 0x53545223; // 'STR#'

template <class I>
void Register(ShUtilities* host, TKRCountedPtr<I>& global, const KRInterfaceId& id,
              void (*make)(TKRCountedPtr<I>&, ShUtilities*))
{
    make(global, host);
    host->RegisterInterface(id, global.Get());
}

} // namespace

// A new service needs a global, a line here, a line in ShReleaseServiceInterfaces and one more in
// ShServiceInterfaceCount; the 17 calls here match that constant now.
void ShRegisterServiceInterfaces(ShUtilities* host)
{
    Register(host, gShThreadServices, IID_IShThreadServices, ShMakeThreadServices);
    Register(host, gShCooperativeThreads, IID_IShCooperativeThreads, ShMakeCooperativeThreads);
    Register(host, gShMemoryServices, IID_IShMemoryServices, ShMakeMemoryServices);
    Register(host, gShComponentServices, IID_IShComponentServices, ShMakeComponentServices);
    Register(host, gShResourceServices, IID_IShResourceServices, ShMakeResourceServices);
    Register(host, gShFileServices, IID_IShFileServices, ShMakeFileServices);
    Register(host, gShFileTypeServices, IID_IShFileTypeServices, ShMakeFileTypeServices);
    Register(host, gShNullServices, IID_IShNullServices, ShMakeNullServices);
    Register(host, gShTextStyleServices, IID_IShTextStyleServices, ShMakeTextStyleServices);
    Register(host, gShCreationServices, IID_IShCreationServices, ShMakeCreationServices);
    Register(host, gShCursorServices, IID_IShCursorServices, ShMakeCursorServices);
    Register(host, gShObjectServices, IID_IShObjectServices, ShMakeObjectServices);
    Register(host, gShNetworkServices, IID_IShNetworkServices, ShMakeNetworkServices);
    Register(host, gShMenuServices, IID_IShMenuServices, ShMakeMenuServices);
    Register(host, gShWindowServices, IID_IShWindowServices, ShMakeWindowServices);
    Register(host, gShInputServices, IID_IShInputServices, ShMakeInputServices);
    Register(host, gShModuleServices, IID_IShModuleServices, ShMakeModuleServices);
}

// Each assignment drops one reference, and a service's Release is passed on to the host. The host
// also deletes the service objects with itself, so a global still set after that would call
// Release through a deleted object.
void ShReleaseServiceInterfaces()
{
    gShThreadServices = nullptr;
    gShCooperativeThreads = nullptr;
    gShMemoryServices = nullptr;
    gShComponentServices = nullptr;
    gShResourceServices = nullptr;
    gShFileServices = nullptr;
    gShFileTypeServices = nullptr;
    gShNullServices = nullptr;
    gShTextStyleServices = nullptr;
    gShCreationServices = nullptr;
    gShCursorServices = nullptr;
    gShObjectServices = nullptr;
    gShNetworkServices = nullptr;
    gShMenuServices = nullptr;
    gShWindowServices = nullptr;
    gShInputServices = nullptr;
    gShModuleServices = nullptr;
}

// The implementing class comes from the thread services' header; this function only ties it to the
// host.
void ShMakeThreadServices(TKRCountedPtr<IShThreadServices>& out, ShUtilities* host)
{
    ShMakeService<ShThreadServices>(out, host);
}

void ShMakeCooperativeThreads(TKRCountedPtr<IShCooperativeThreads>& out, ShUtilities* host)
{
    ShMakeService<ShCooperativeThreads>(out, host);
}

// ---- memory

namespace {

// A thin layer over the core's allocators. Blocks from New and NewArray come from the same checked
// call, and their partners FreeObject and FreeArray both end in KRDeleteBlock. AllocateBlock pairs
// with FreeBlock, pages with FreePages and handles with FreeHandle, each through a different core
// function, so the pairs must not be mixed.
class ShMemoryServices final : public TShService<IShMemoryServices> {
public:
    using TShService::TShService;
    void* Allocate(uint32_t size) override { return KRAllocate(size); }
    void* AllocateZeroed(uint32_t count, uint32_t size) override
    {
        return KRAllocateZeroed(count, size);
    }
    void* Reallocate(void* block, uint32_t size) override { return KRReallocate(block, size); }
    void Free(void* block) override { KRDeleteBlock(block); }
    void* New(uint32_t size) override { return KRNewBlockChecked(size); }
    void FreeObject(void* block) override { KRDeleteBlock(block); }
    void* NewArray(uint32_t size) override { return KRNewBlockChecked(size); }
    void FreeArray(void* block) override { KRDeleteBlock(block); }
    void* AllocateBlock(uint32_t size) override { return KRAllocate(size); }
    void FreeBlock(void* block) override { KRFree(block); }
    bool SetWorkingSet(uint32_t* minimum, uint32_t* maximum) override
    {
        // Both values are read before the call and written after it, so neither pointer may be
        // null; false is answered with nothing changed.
        if (!minimum || !maximum)
            return false;
        // The core takes the sizes as size_t, while the interface has 32-bit cells, so the values
        // pass through locals both ways.
        std::size_t low = *minimum, high = *maximum;
        const bool changed = KRSetWorkingSetSize(&low, &high);
        *minimum = static_cast<uint32_t>(low);
        *maximum = static_cast<uint32_t>(high);
        // The two cells have been written back by now even if the change was refused; only this
        // answer tells the caller whether it took effect.
        return changed;
    }
    void* AllocatePages(uint32_t size) override { return KRAllocateLockedPages(size); }
    // The size must be passed back in because the interface keeps no record of it; give the value
    // used for AllocatePages.
    void FreePages(void* pages, uint32_t size) override { KRFreeLockedPages(pages, size); }
    void* AllocateHandle(uint32_t size) override { return KRHandleAllocate(size); }
    void FreeHandle(void* handle) override { KRHandleFree(handle); }
    void* LockHandle(void* handle) override { return KRHandleLock(handle); }
    void UnlockHandle(void* handle) override { KRHandleUnlock(handle); }
    uint32_t GetHandleSize(void* handle) override
    {
        // A null handle counts as size 0, so a caller cannot tell it from an empty handle by this
        // answer alone.
        return handle ? static_cast<uint32_t>(KRHandleSize(handle)) : 0;
    }
    int32_t ResizeHandle(void* handle, uint32_t size) override
    {
        return handle ? KRHandleResize(handle, size) : -1;
    }
};

} // namespace

void ShMakeMemoryServices(TKRCountedPtr<IShMemoryServices>& out, ShUtilities* host)
{
    ShMakeService<ShMemoryServices>(out, host);
}

// ---- components

namespace {

// The component as its interface into out: 0x80014005 when there is none.
KRErr AnswerComponent(TKRCountedPtr<TComponent>& made, TKRCountedPtr<IComponent>* out)
{
    if (!made)
        return KRErrNoImplementation;
    // QueryInterface gives the caller a reference of its own, which keeps the component alive when
    // the local pointer that made it goes out of scope.
    return made->QueryInterface(IID_IComponent, out);
}

// TComponentServer::CreateInstance; 0x80010057 without out.
KRErr CreateThroughServer(uint32_t familyId, uint32_t classId, TKRCountedPtr<IComponent>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    // Without a server, or when the server makes nothing, this stays empty and AnswerComponent
    // turns that into the error code. The caller's cell was cleared earlier, so it does not keep
    // an old component after a failure.
    TKRCountedPtr<TComponent> made;
    if (TComponentServer* server = KRGetComponentServer())
        server->CreateInstance(made, familyId, classId);
    return AnswerComponent(made, out);
}

// The creating operations differ only in how they find the class: by identifier, by family and
// class, by group, or by a class record already in hand. Each collects the result in a local
// counted pointer first and then asks it for the wanted interface.
class ShComponentServices final : public TShService<IShComponentServices> {
public:
    using TShService::TShService;

    KRErr CreateObject(const KRInterfaceId& classId, const KRInterfaceId& interfaceId,
                       void* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        // Holds whichever object is made below. The typed pointers in the branches end with their
        // blocks, so this one has to carry the object on to the final QueryInterface.
        TKRCountedPtr<IKRUnknown> made;
        if (classId == CLSID_ShFileStream) {
            TKRCountedPtr<IShFileStream> stream;
            ShMakeFileStream(stream);
            made = stream.Get();
        } else if (classId == CLSID_ShTokenStream) {
            TKRCountedPtr<IShTokenStream> stream;
            ShMakeTokenStream(stream, new TKRfstream, false);
            // The stream is kept as its plain IKRUnknown; the interface the caller asked for is
            // looked up only at the end, so an unsupported interfaceId is reported by the object
            // itself.
            made = stream.Get();
        } else if (TComponentServer* server = KRGetComponentServer()) {
            // An identifier the server does not know leaves the made pointer empty, as does a
            // class whose CreateInstance yields nothing; both end in the refusal below.
            if (TComponentClass* record = server->FindClassByIdentifier(classId)) {
                TKRCountedPtr<TComponent> component;
                record->CreateInstance(component, nullptr);
                if (component)
                    made = static_cast<IComponent*>(component.Get());
            }
        }
        // Nothing made: the caller must not take an empty cell for an object.
        if (!made) {
            KRRefuseInterface(out);
            return KRErrNoImplementation;
        }
        return made->QueryInterface(interfaceId, out);
    }

    KRErr CreateComponentWithSubID(uint32_t familyId, uint32_t classId, int32_t subId,
                                   TKRCountedPtr<IComponent>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        TKRCountedPtr<TComponent> made;
        // The sub id goes to the server as the group, which sets this apart from
        // CreateThroughServer; the clearing of out and the answers are the same.
        if (TComponentServer* server = KRGetComponentServer())
            server->CreateInstanceInGroup(made, familyId, classId, subId);
        return AnswerComponent(made, out);
    }

    KRErr CreateComponent(uint32_t familyId, uint32_t classId,
                          TKRCountedPtr<IComponent>* out) override
    {
        return CreateThroughServer(familyId, classId, out);
    }

    KRErr GetClassInfo(uint32_t familyId, uint32_t classId, TCOMPRecord* record,
                       TComponentClass** out) override
    {
        if (!record || !out)
            return KRErrInvalidArgument;
        // The class is stored in out even when it is null, so a failed lookup clears the caller's
        // pointer. The record is left as it was in that case, since its fields are filled only
        // after the test.
        TComponentClass* found = FindClass(familyId, classId);
        *out = found;
        if (!found)
            return KRErrNoImplementation;
        record->familyId = found->GetFamilyID();
        record->classId = found->GetClassID();
        record->name = found->GetName();
        record->properties = found->GetProperties();
        record->classVersion = found->GetClassVersion();
        record->description = found->GetDescription();
        return KRNoErr;
    }

    KRErr CreateByClassRecord(TComponentClass* record, TKRCountedPtr<IComponent>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        TKRCountedPtr<TComponent> made;
        // A null record is not an argument error here: nothing is made, and the answer is
        // KRErrNoImplementation, as for a class that fails to make its component.
        if (record)
            record->CreateInstance(made, nullptr);
        return AnswerComponent(made, out);
    }

    KRErr EnumerateClasses(uint32_t familyId, TKRArray<TComponentClass*>* list,
                           uint32_t flags) override
    {
        if (!list)
            return KRErrInvalidArgument;
        // The flags are separate bits. With 3, both tests are true and the list is sorted and
        // includes hidden classes; with 2, 3's lower bit is missing, so hidden classes come
        // unsorted; with 0, neither applies.
        TComponentClassList classes(familyId, (flags & ShEnumerateSorted) != 0,
                                    (flags & ShEnumerateHidden) != 0);
        // The caller's list is not emptied first, so entries from an earlier call stay in front
        // and a second call for the same family adds its classes again.
        for (uint32_t i = 0; i < classes.GetCount(); ++i)
            list->Append(classes.Get(i));
        return KRNoErr;
    }

    KRErr ReservedA() override { return KRErrInterfaceNotImplemented; }
    KRErr EmptyAnswerA() override { return KRNoErr; }
    KRErr ReservedB() override { return KRErrInterfaceNotImplemented; }
    KRErr EmptyAnswerB() override { return KRNoErr; }
    KRErr BindPreferences(IKRUnknown* object, IKRUnknown* component) override
    {
        if (!object || !component)
            return KRErrInvalidArgument;
        // The link lives only for this call. The component's preferences must be taken before the
        // object is set, because setting the object is the step that moves its settings into them.
        TPreferencesLink link;
        KRErr err = link.TakePreferences(component);
        if (err != KRNoErr)
            return err;
        err = link.SetObject(object);
        if (err != KRNoErr)
            return err;
        TKRCountedPtr<IComponentParameters> parameters;
        // Being told is optional: a component without the parameters interface still has its
        // settings moved, and the answer is 0 all the same.
        if (component->QueryInterface(IID_IComponentParameters, &parameters) == KRNoErr &&
            parameters)
            parameters->Notify(true, false);
        return KRNoErr;
    }
    KRErr UpdateComponentPart(void* data) override
    {
        if (!data)
            return KRErrInvalidArgument;
        // The data pointer serves as the key to find the part; it is not read in this function.
        TComponentUIPart* part = TComponentUIPart::FindOwnerOfData(data);
        if (!part)
            return KRErrBadParameter;
        // Held while it runs: the update may reach code that lets the part go.
        TKRCountedPtr<TComponentUIPart> held(part);
        part->Update();
        return KRNoErr;
    }
    KRErr ReservedC() override { return KRErrInterfaceNotImplemented; }
    KRErr ReservedD() override { return KRErrInterfaceNotImplemented; }
    KRErr ReservedE() override { return KRErrInterfaceNotImplemented; }
    KRErr ReservedF() override { return KRErrInterfaceNotImplemented; }

    TComponentClass* FindClass(uint32_t familyId, uint32_t classId) override
    {
        TComponentServer* server = KRGetComponentServer();
        // No server gives the same null as an unknown class, so callers here need only one test.
        return server ? server->FindClass(familyId, classId) : nullptr;
    }
};

} // namespace

void ShMakeComponentServices(TKRCountedPtr<IShComponentServices>& out, ShUtilities* host)
{
    ShMakeService<ShComponentServices>(out, host);
}

// ---- resources

namespace {

class ShResourceServices final : public TShService<IShResourceServices> {
public:
    using TShService::TShService;

    KRErr GetClassString(uint32_t familyId, uint32_t classId, TKRString& text, int16_t listId,
                         int32_t index) override
    {
        TModuleResourceScope* scope = nullptr;
        // This raises for an unknown class instead of returning a code, so callers of
        // GetClassString must be ready for an exception as well as an error answer.
        const KRErr opened = OpenModuleScope(familyId, classId, &scope);
        if (opened < 0)
            return opened;
        // The result is kept in a local so that the scope is closed after a failed read too;
        // otherwise the class's module file would stay current for later resource reads.
        const KRErr read = KRGetIndexedStringCurrent(text, listId, index);
        CloseModuleScope(scope);
        return read;
    }

    KRErr GetIndexedString(TKRString& text, int16_t listId, int32_t index) override
    {
        return KRGetIndexedStringCurrent(text, listId, index);
    }

    KRErr GetResource(uint32_t type, int16_t id, TKRResourceHandle** out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        TKRResourceHandle* handle = nullptr;
        const KRErr err = KRGetResource(type, id, handle, true);
        // Two failures are told apart: an error code is passed on unchanged, while success with a
        // null handle becomes KRErrResourceNotFound, so 0 is never answered without a resource.
        if (err != KRNoErr || !handle)
            return err != KRNoErr ? err : KRErrResourceNotFound;
        // The original is held while it is copied; the caller gets only the clone and gives that
        // one back through ReleaseResource.
        TKRHeldResource held(handle);
        *out = handle->Clone();
        return KRNoErr;
    }

    KRErr GetStringListItem(int16_t listId, int32_t index, TKRResourceHandle** out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        uint32_t count = 0;
        // With a list of 3 items, index 0 or 4 returns here with 0 and out untouched, while 1 to 3
        // go on. If the count itself cannot be read, the range is not tested and the read below
        // decides. Since out may keep its old value, callers should set it to null beforehand.
        if (KRCountIndexedStringsCurrent(count, listId) == KRNoErr &&
            (index < 1 || static_cast<uint32_t>(index) > count))
            return KRNoErr;
        *out = nullptr;
        TKRDynamicString text;
        // A failed read still answers 0; the null stored in out just before is the only sign of
        // it.
        if (KRGetIndexedStringCurrent(text, listId, index) != KRNoErr)
            return KRNoErr;
        // The handle is sized to the text's bytes alone, with no room for a terminator, so readers
        // must use its size and not treat the data as a C string. It carries the list's id, not
        // the item's index.
        auto* item = new TKRResourceHandle(nullptr, text.GetByteLength(), listId, KRStringListType,
                                           true, nullptr);
        // An empty item still gives a handle, of length 0; only the copy is skipped.
        if (text.GetByteLength() > 0)
            std::memcpy(item->GetData(), text.GetCString(), text.GetByteLength());
        *out = item;
        return KRNoErr;
    }

    KRErr OpenModuleScope(uint32_t familyId, uint32_t classId, TModuleResourceScope** out) override
    {
        TComponentServer* server = KRGetComponentServer();
        TComponentClass* record = server ? server->FindClass(familyId, classId) : nullptr;
        // A missing server is treated like an unknown class. This test comes before the one for
        // out, so a call wrong in both ways raises the class error.
        if (!record)
            KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, ShUtilitiesLineUnknownClass);
        if (!out)
            KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, ShUtilitiesLineNoScopeOut);
        *out = new TModuleResourceScope(record, record->GetModule());
        return KRNoErr;
    }

    KRErr CloseModuleScope(TModuleResourceScope* scope) override
    {
        // Deleting the scope is what ends it, so each opened scope must be closed exactly once.
        // Null is harmless, as for any delete.
        delete scope;
        return KRNoErr;
    }

    KRErr ReleaseResource(TKRResourceHandle* handle) override
    {
        // The handle's own answer is passed on; null counts as nothing to release and gives 0.
        return handle ? handle->Release() : KRNoErr;
    }

    KRErr ReadResource(TKRCommandBindingGroup* group, int16_t id) override
    {
        return ShReadResource(Self(), group, id);
    }
};

} // namespace

void ShMakeResourceServices(TKRCountedPtr<IShResourceServices>& out, ShUtilities* host)
{
    ShMakeService<ShResourceServices>(out, host);
}

// ---- nothing, text styles, creation, modules

namespace {

// Calls that do nothing and answer 0; only ZeroSix writes anything.
class ShNullServices final : public TShService<IShNullServices> {
public:
    using TShService::TShService;
    void Nothing1(intptr_t) override {}
    void Nothing2(intptr_t, intptr_t) override {}
    void Nothing3(intptr_t, intptr_t, intptr_t) override {}
    void Nothing4(intptr_t, intptr_t, intptr_t, intptr_t) override {}
    KRErr EmptyAnswer1() override { return KRNoErr; }
    KRErr EmptyAnswer2() override { return KRNoErr; }
    KRErr OtherEmptyAnswer1() override { return KRNoErr; }
    KRErr OtherEmptyAnswer2() override { return KRNoErr; }
    void ZeroSix(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e, int32_t* f) override
    {
        // Each pointer is tested by itself, so a caller may pass null for values it does not want
        // and the others are still zeroed.
        for (int32_t* out : {a, b, c, d, e, f})
            if (out)
                *out = 0;
    }
};

class ShTextStyleServices final : public TShService<IShTextStyleServices> {
public:
    using TShService::TShService;

    KRErr GetStyleRecord(int32_t n, TShStyleRecord* out) override
    {
        // The table has the standard styles' entries and no more.
        const TKRTextStyle* style = KRGetStandardTextStyle(n);
        // The lookup gives null for a number outside the table, and that is reported with the same
        // code as a missing out.
        if (!out || !style)
            return KRErrInvalidArgument;
        // Only face and size are copied; GetStandardTextStyle assigns the whole style.
        out->face = style->GetFace();
        out->size = style->GetSize();
        return KRNoErr;
    }

    KRErr GetStandardTextStyle(int32_t n, TKRTextStyle* out) override
    {
        const TKRTextStyle* style = KRGetStandardTextStyle(n);
        if (!out || !style)
            return KRErrInvalidArgument;
        *out = *style;
        return KRNoErr;
    }
};

class ShCreationServices final : public TShService<IShCreationServices> {
public:
    using TShService::TShService;

    KRErr CreateComponent(uint32_t familyId, uint32_t classId,
                          TKRCountedPtr<IComponent>* out) override
    {
        // Uses the same helper as the component service, so both interfaces give the same answers
        // for the same family and class.
        return CreateThroughServer(familyId, classId, out);
    }

    KRErr CreateComponentAgain(uint32_t familyId, uint32_t classId,
                               TKRCountedPtr<IComponent>* out) override
    {
        return CreateComponent(familyId, classId, out);
    }

    KRErr MakeAction(int32_t command, TKFActionResponder* owner, bool canUndo, bool causesChange,
                     TKFResponder* target, TKFAction** out) override
    {
        // On this path out is not written, so the caller must go by the code and not by the
        // pointer.
        if (command == 0 || !out)
            return KRErrInvalidArgument;
        *out = new TKFAction(command, owner, canUndo, causesChange, target);
        return KRNoErr;
    }
};

// The host is reached through gShUtilities at each call, so the answers fall back to null or zero
// when there is no host.
class ShModuleServicesObject final : public TShService<IShModuleServices> {
public:
    using TShService::TShService;

    KRErr MakeModuleFromFile(TKRCountedPtr<IComponentModule>* out, const char* path,
                             bool hasResourceFile) override
    {
        if (!out)
            return KRErrInvalidArgument;
        ShMakeModuleFromFile(*out, path, hasResourceFile);
        // The answer is 0 whenever the call returns, so whether a module was made has to be read
        // from out.
        return KRNoErr;
    }

    void* GetCodePageTable() override
    {
        return gShUtilities ? gShUtilities->GetCodePageTable() : nullptr;
    }

    KRErr GetPlatformFlags(uint8_t* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        IShUtilities* host = gShUtilities;
        // The caller must provide four bytes. Each expression is a bool, so a byte becomes 0 or 1,
        // and without a host all four are 0.
        out[0] = host && host->GetPlatformFlag1();
        out[1] = host && host->GetPlatformFlag2();
        out[2] = host && host->GetPlatformFlag3();
        out[3] = host && host->GetPlatformFlag4();
        return KRNoErr;
    }
};

} // namespace

void ShMakeNullServices(TKRCountedPtr<IShNullServices>& out, ShUtilities* host)
{
    ShMakeService<ShNullServices>(out, host);
}

void ShMakeTextStyleServices(TKRCountedPtr<IShTextStyleServices>& out, ShUtilities* host)
{
    ShMakeService<ShTextStyleServices>(out, host);
}

void ShMakeCreationServices(TKRCountedPtr<IShCreationServices>& out, ShUtilities* host)
{
    ShMakeService<ShCreationServices>(out, host);
}

// Like the other factories for classes in the unnamed namespaces, this is how code outside the
// file gets the service: the class cannot be named there, only its interface.
void ShMakeModuleServices(TKRCountedPtr<IShModuleServices>& out, ShUtilities* host)
{
    ShMakeService<ShModuleServicesObject>(out, host);
}
