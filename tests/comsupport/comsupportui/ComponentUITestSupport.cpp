/*
 * Lets a test describe a component class as a table and then run it against the real component
 * server. The fixture turns each description into resources and keeps a copy in one shared table;
 * registering hands the server an image of those resources with a factory, which finds the
 * description again by its GUID. The object it makes owns a parameter block laid out by the
 * description, with guard bytes behind it, and notes the calls it receives in a shared log.
 * Classes have to be added before they are registered, and registered before an instance is made.
 * Further helpers write part trees as records and supply a part that counts the values stored in
 * it.
 */
#include "comsupport/comsupportui/ComponentUITestSupport.h"

#include <cstring>
#include <new>

#include "KRException.h"
#include "KRFixedString.h"
#include "KRGradient.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupportui/ComponentParameterData.h"
#include "lists/KFTabPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShTokenStream.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFPartTestSupport.h"
#include "windows/KFDialogoidPart.h"

namespace {

using TComponents = TKRCountedPtrArray<IComponentParameters>;
using TStops = TKRClassArray<TKRGradientStop>;

// Keyed by class ID. A std::map keeps its elements in place when others are inserted, so the
// reference AddClass returns stays good while more classes are added, until SetUp or TearDown
// clears the table.
std::map<uint32_t, KRTestClass>& Classes()
{
    static std::map<uint32_t, KRTestClass> classes;
    return classes;
}

// Counts copies made through CopyImplementation as well, since the constructor raises it and the
// destructor lowers it.
int gAlive = 0;

// The class ID is the first field and the rest is constant, so different IDs give different GUIDs.
// AddClass writes this GUID into the resource and MakeImplementation compares against it, so both
// must get it from here.
KRTestGuid GuidOf(uint32_t classId) { return {classId, 0x7E57, 0xC1A5, {1, 2, 3, 4, 5, 6, 7, 8}}; }

// The sizes the test knows of its own, as the types' table gives them.
int32_t SizeOf(uint32_t type)
{
    // A type without a case counts as 4 bytes. A wider type added to a test needs its own case, or
    // EndOf comes out too small and the guards start inside the parameter.
    switch (type) {
    case FourCC("bool"):
        return 1;
    case FourCC("in16"):
    case FourCC("shrt"):
        return 2;
    case FourCC("re64"):
    case FourCC("vec2"):
    case FourCC("qfv2"):
    case FourCC("poit"):
        return 8;
    case FourCC("vec3"):
    case FourCC("qfv3"):
    case FourCC("dire"):
        return 12;
    case FourCC("rect"):
    case FourCC("colo"):
    case FourCC("grad"):
    case FourCC("cmp#"):
    case FourCC("scc#"):
        return 16;
    case FourCC("mx33"):
    case FourCC("ROTA"):
        return 36;
    case FourCC("RGBc"):
    case FourCC("colF"):
        return 6;
    case FourCC("colI"):
    case FourCC("Dstr"):
        return 20;
    case FourCC("s255"):
        return 272;
    default:
        return 4;
    }
}

// Constructs the types that are real C++ objects in place. The others need nothing here because
// the constructor has already zeroed the block. A type added here needs its match in Destroy.
void Build(uint32_t type, uint8_t* at)
{
    switch (type) {
    case FourCC("Dstr"):
        ::new (at) TKRDynamicString();
        break;
    case FourCC("s255"):
        ::new (at) TKRString255();
        break;
    case FourCC("cmp#"):
    case FourCC("scc#"):
        ::new (at) TComponents();
        break;
    case FourCC("grad"):
        ::new (at) TStops();
        break;
    default:
        break;
    }
}

void Destroy(uint32_t type, uint8_t* at)
{
    switch (type) {
    case FourCC("Dstr"):
        reinterpret_cast<TKRDynamicString*>(at)->~TKRDynamicString();
        break;
    case FourCC("s255"):
        reinterpret_cast<TKRString255*>(at)->~TKRString255();
        break;
    case FourCC("cmp#"):
    case FourCC("scc#"):
        reinterpret_cast<TComponents*>(at)->~TComponents();
        break;
    case FourCC("grad"):
        reinterpret_cast<TStops*>(at)->~TStops();
        break;
    case FourCC("comp"):
    case FourCC("iunk"): {
        // These slots hold an interface pointer that owns a reference. They begin as null from the
        // zeroed block, which is why Build has no case for them, and whatever was put there since
        // is released here.
        IKRUnknown* held = nullptr;
        std::memcpy(&held, at, sizeof held);
        if (held)
            held->Release();
        break;
    }
    default:
        break;
    }
}

// Takes the furthest end instead of adding up sizes, so gaps and the order of the table don't
// matter: a 4-byte parameter at 0 and an 8-byte one at 8 give 16. No parameters give 0.
int32_t EndOf(const KRTestClass& type)
{
    int32_t end = 0;
    for (const KRTestParameter& p : type.parameters)
        end = std::max(end, p.offset + SizeOf(p.type));
    return end;
}

void MakeImplementation(const KRInterfaceId& identifier,
                        TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    // If no class has this GUID, the loop runs out and the function leaves out as it was.
    for (auto& entry : Classes())
        if (KRInterfaceIdOf(GuidOf(entry.first)) == identifier) {
            TKRCountedPtrOut<IKRBuiltInImplementation>(&out).AdoptNew(
                new KRTestImplementation(entry.second));
            return;
        }
}

KRErr TestHandler(uint32_t message, IKRUnknown*, intptr_t, IComponentClone* const*, uint32_t count)
{
    KRTestImplementation::Log().push_back("handler " + std::to_string(message) + " of " +
                                          std::to_string(count));
    return KRNoErr;
}

} // namespace

// ---- the implementation

KRTestImplementation::KRTestImplementation(const KRTestClass& type)
    : fType(type), fDeclared(type.declaredSize >= 0 ? type.declaredSize : EndOf(type))
{
    // Room for the whole map even when the block declares less, guards after it.
    fAllocated = static_cast<uint32_t>(std::max(EndOf(type), fDeclared));
    // With parameters ending at 16 and a declared size of 12, 16 bytes plus the guards are
    // allocated; bytes 0 to 11 are zero, and 12 onwards hold the guard value. A negative declared
    // size means the end of the parameters is used, so no such gap arises.
    fBlock.reset(new uint8_t[fAllocated + kGuardBytes]);
    std::memset(fBlock.get(), 0, fAllocated);
    std::memset(fBlock.get() + fAllocated, kGuardByte, kGuardBytes);
    // What lies past the declared size is the guard's too.
    std::memset(fBlock.get() + fDeclared, kGuardByte, fAllocated - fDeclared);
    // A parameter is constructed just when it fits wholly inside the declared size; building one
    // beyond it would overwrite guard bytes. A 20-byte string at offset 8 ends at 28 and is left
    // out of a block declared as 24.
    for (const KRTestParameter& p : fType.parameters)
        if (p.offset + SizeOf(p.type) <= fDeclared)
            Build(p.type, fBlock.get() + p.offset);
    ++gAlive;
}

KRTestImplementation::~KRTestImplementation()
{
    // The block is raw bytes, so its objects must be destroyed by hand before the memory goes. The
    // test on the size has to stay the same as in the constructor, or a destructor would run on
    // guard bytes.
    for (const KRTestParameter& p : fType.parameters)
        if (p.offset + SizeOf(p.type) <= fDeclared)
            Destroy(p.type, fBlock.get() + p.offset);
    --gAlive;
}

int KRTestImplementation::Alive() { return gAlive; }

// One log for all instances, in the order of the calls; SetUp empties it for the next test.
std::vector<std::string>& KRTestImplementation::Log()
{
    static std::vector<std::string> log;
    return log;
}

KRErr KRTestImplementation::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id == IID_IComponentClone)
        return KRAnswerInterface<IComponentClone>(slot, this);
    // The two optional interfaces are answered according to the class description, so a test can
    // have the server meet an implementation that lacks them.
    if (id == IID_IComponentExtraData && fType.extraData)
        return KRAnswerInterface<IComponentExtraData>(slot, this);
    if (id == IID_IKeyBindingsProvider && fType.bindings)
        return KRAnswerInterface<IKeyBindingsProvider>(slot, this);
    return KRRefuseInterface(slot);
}

uint32_t KRTestImplementation::Release()
{
    // The count is kept in a local because the member no longer exists after the delete.
    const uint32_t left = --fCount;
    if (left == 0)
        delete this;
    return left;
}

KRErr KRTestImplementation::CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent*)
{
    // The copy shares the class description but starts with a fresh block; parameter values and
    // extras are not carried over here.
    auto* copy = new KRTestImplementation(fType);
    TKRCountedPtrOut<IKRUnknown>(&out).AdoptNew(static_cast<IComponentClone*>(copy));
    return KRNoErr;
}

KRErr KRTestImplementation::GetExtraValue(uint32_t key, void* value)
{
    // An unknown key or a null pointer is an error and leaves the caller's value untouched.
    auto found = extras.find(key);
    if (found == extras.end() || !value)
        return KRErrInvalidArgument;
    std::memcpy(value, &found->second, sizeof found->second);
    return KRNoErr;
}

KRErr KRTestImplementation::SetExtraValue(uint32_t key, const void* value)
{
    // The key 'none' is refused, which gives tests a way to provoke a failing set. Any other key
    // is stored, replacing an earlier value; the pointer must lead to at least 4 bytes.
    if (key == FourCC("none") || !value)
        return KRErrInvalidArgument;
    int32_t v = 0;
    std::memcpy(&v, value, sizeof v);
    extras[key] = v;
    return KRNoErr;
}

KRErr KRTestImplementation::DataChanged()
{
    ++dataChanged;
    return KRNoErr;
}

KRErr KRTestImplementation::HandleEvent(uint32_t message, IKRUnknown*, intptr_t)
{
    if (!fType.handlesEvent)
        return KRErrInterfaceNotImplemented;
    // Message 0 is answered like the others but leaves no log entry.
    if (message != 0)
        Log().push_back(fType.name + " HandleEvent " + std::to_string(message));
    return KRNoErr;
}

KRErr KRTestImplementation::NotifyUIEvent(uint32_t message, IKRUnknown*, intptr_t)
{
    if (!fType.notifiesUIEvent)
        return KRErrInterfaceNotImplemented;
    if (message != 0)
        Log().push_back(fType.name + " NotifyUIEvent " + std::to_string(message));
    return KRNoErr;
}

KRErr KRTestImplementation::GetUIHandler(TComponentUIHandlerRecord* record)
{
    // Without a handler the record is not written to, so the caller must go by the returned error.
    if (!fType.hasUIHandler)
        return KRErrInterfaceNotImplemented;
    record->handler = TestHandler;
    return KRNoErr;
}

KRErr KRTestImplementation::WriteExtraData(IShTokenStream* stream)
{
    stream->WriteLongToken(FourCC("xnum"), extraNumber);
    return KRNoErr;
}

KRErr KRTestImplementation::ReadExtraData(IShTokenStream* stream, KRComponentTokenCallback callback,
                                          TKRStreamBased* target)
{
    char token[256];
    // Reads to the end of the block or the first failed read, and returns success in both cases. A
    // key other than 'xnum' goes to the callback, which has to consume that token's value for the
    // loop to find the next key.
    while (stream->ReadRawToken(token) == KRNoErr && !stream->IsEndBlock(token)) {
        const uint32_t key = stream->KeyFromString(token);
        if (key == FourCC("xnum"))
            extraNumber = stream->ReadLong();
        else
            callback(key, stream, target);
    }
    return KRNoErr;
}

uint8_t* KRTestImplementation::At(uint32_t key)
{
    for (const KRTestParameter& p : fType.parameters)
        if (p.key == key)
            return fBlock.get() + p.offset;
    // Fails the test but still returns the start of the block, so the caller has a valid address
    // and the test runs on.
    ADD_FAILURE() << "no parameter of that key";
    return fBlock.get();
}

bool KRTestImplementation::GuardsIntact() const
{
    // Starts at the declared size, not the allocated one, so a write into a parameter lying past
    // the declared end is caught too.
    for (uint32_t i = static_cast<uint32_t>(fDeclared); i < fAllocated + kGuardBytes; ++i)
        if (fBlock[i] != kGuardByte)
            return false;
    return true;
}

// ---- the value part

const char KRTestValuePart::kClassName[] = "KRTestValuePart";
TClassRegister<KRTestValuePart> gRegisterTestValuePart;

KRTestValuePart::KRTestValuePart() { SetMultipleValueFlag(KFMultipleValueTakesPart, true); }

void KRTestValuePart::Create(TKRCountedPtr<KRTestValuePart>& out)
{
    TKRCountedPtrOut<KRTestValuePart>(&out).AdoptNew(new KRTestValuePart);
}

void KRTestValuePart::GetValue(void* value, uint32_t type)
{
    if (!value)
        return;
    // Strings are assigned as objects through TKRString; copying their bytes would not be a valid
    // copy. For other types, value must have room for the stored bytes, and it is left unchanged
    // when the type was never stored.
    if (type == KFValueTypeString) {
        if (Holds(type))
            *static_cast<TKRString*>(value) = text;
        return;
    }
    auto found = fValues.find(type);
    if (found != fValues.end())
        std::memcpy(value, found->second.data(), found->second.size());
}

bool KRTestValuePart::StoreValue(const void* value, uint32_t type)
{
    // Counts each call, even one with null or an unchanged value, whereas changes rises only
    // through ValueChanged. Applying the same in32 twice gives two stores and one change.
    ++stores;
    if (!value)
        return false;
    if (type == KFValueTypeString) {
        const TKRString& given = *static_cast<const TKRString*>(value);
        const bool changed = !Holds(type) || !(text == given);
        text = given;
        // Creates an entry with no bytes: the characters live in text, and the entry just marks
        // the type as stored.
        fValues[type];
        return changed;
    }
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(value),
                               static_cast<const uint8_t*>(value) + SizeOf(type));
    if (type == FourCC("re32") || type == FourCC("in32") || type == FourCC("actn"))
        bytes.resize(4);
    auto found = fValues.find(type);
    // The first store of a type counts as a change even if its bytes are all zero; after that the
    // bytes are compared.
    const bool changed = found == fValues.end() || found->second != bytes;
    fValues[type] = bytes;
    return changed;
}

void KRTestValuePart::ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (StoreValue(value, type))
        ValueChanged(type, invalidate, notify);
}

void KRTestValuePart::ValueChanged(uint32_t, bool, bool) { ++changes; }

void KRTestValuePart::ReadToken(uint32_t key, TKRiostream& stream)
{
    if (key == FourCC("fmly")) {
        family = KRReadTokenKey(stream);
        return;
    }
    TKFLeafPart::ReadToken(key, stream);
}

void KRTestValuePart::GiveText(const char* given)
{
    TKRDynamicString value(given);
    // The scope object lives to the end of the function and so covers the SetValue call.
    TOwnValueScope own(*this);
    // The cast to the base comes first because the value travels as a void pointer and StoreValue
    // reads it back as a TKRString.
    SetValue(static_cast<const TKRString*>(&value), KFValueTypeString, false, false);
}

std::vector<uint8_t> KRTestTreeRecord(const std::vector<uint32_t>& partIds)
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetPersistent(true);
    node->SetBounds(TKRRect(0, 0, 120, 80), false, false);
    for (uint32_t id : partIds) {
        TKRCountedPtr<KRTestValuePart> part;
        KRTestValuePart::Create(part);
        part->SetPersistent(true);
        part->SetPartID(static_cast<int32_t>(id));
        node->AddChild(part.Get());
    }
    // The record must be taken while the children are still attached, before Close. An empty ID
    // list gives the record of the bare node.
    const std::string record = KFWrittenRecord(node.Get());
    node->Close();
    return std::vector<uint8_t>(record.begin(), record.end());
}

IComponentParameters*& KRTabbedComponent::Secondary()
{
    // A plain pointer that takes no reference: whoever sets it must see to the object's lifetime.
    static IComponentParameters* secondary = nullptr;
    return secondary;
}

void KRTabbedComponent::Create(TKRCountedPtr<TComponent>& out)
{
    TKRCountedPtrOut<TComponent>(&out).AdoptNew(new KRTabbedComponent);
}

// The tab area fills the top and the pages begin where it ends: a height of 12 gives (0, 0, 50,
// 12) for the area and (0, 12, 50, 50) for the pages. The height should lie between 0 and 50.
std::vector<uint8_t> KRTestTabsRecord(int32_t areaHeight)
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetPersistent(true);
    root->SetBounds(TKRRect(0, 0, 50, 50), false, false);
    TKRCountedPtr<TKFTabPart> tabs;
    TKFTabPart::Create(tabs);
    tabs->SetPersistent(true);
    tabs->SetPartID(static_cast<int32_t>(FourCC("TbsX")));
    tabs->SetBounds(TKRRect(0, 0, 50, 50), false, false);
    TKRCountedPtr<TKFTabArea> area;
    TKFTabArea::Create(area);
    area->SetPersistent(true);
    area->SetPartID(KFTabAreaID);
    area->SetBounds(TKRRect(0, 0, 50, areaHeight), false, false);
    TKRCountedPtr<TKFNodePart> pages;
    TKFNodePart::Create(pages);
    pages->SetPersistent(true);
    pages->SetPartID(KFTabHostID);
    pages->SetBounds(TKRRect(0, areaHeight, 50, 50), false, false);
    tabs->AddChild(area.Get());
    tabs->AddChild(pages.Get());
    root->AddChild(tabs.Get());
    const std::string record = KFWrittenRecord(root.Get());
    root->Close();
    return std::vector<uint8_t>(record.begin(), record.end());
}

// ---- the fixture

void ComponentUITest::SetUp()
{
    ApplicationTest::SetUp();
    // The class table and the log are statics that outlive a test, so they are emptied before
    // anything is registered.
    Classes().clear();
    KRTestImplementation::Log().clear();
    TComponentServer* server = KRCreateComponentServer();
    const std::string second = FamilySecondText();
    const TKRDynamicString secondText(second.c_str());
    // An empty second text is passed as a null pointer, not as an empty string.
    server->RegisterFamily(TKRString63("Test family"), second.empty() ? nullptr : &secondText,
                           kTestFamily, TDataComponent::Create, KRNoClassCode, -1, 1, false);
    ShCreateHostUtilities();
}

void ComponentUITest::TearDown()
{
    // Undoes SetUp in reverse. The server goes before fFiles is cleared, because its classes were
    // registered from those images.
    ShReleaseHostUtilities();
    KRDeleteComponentServer();
    fFiles.clear();
    Classes().clear();
    ApplicationTest::TearDown();
}

KRTestClass& ComponentUITest::AddClass(KRTestClass type)
{
    // The shared resource ID is what ties the COMP, CPUI, GUID, PMap and Node resources of one
    // class together.
    type.resourceID = fNextID++;
    KRTestCOMP record;
    record.familyId = type.family;
    record.classId = type.classId;
    record.name = type.name;
    record.properties = type.properties;
    record.classVersion = type.version;
    resources.Add(FourCC("COMP"), type.resourceID, KRCOMPBytes(record));
    if (type.withUIInfo)
        resources.Add(FourCC("CPUI"), type.resourceID,
                      KRCPUIBytes(type.uiValues[0], type.uiValues[1], type.uiValues[2],
                                  type.uiValues[3], type.uiFlag));
    resources.Add(FourCC("GUID"), type.resourceID,
                  KRGuidResourceBytes(GuidOf(type.classId), GuidOf(type.classId)));
    // A class without parameters still gets an empty map; withoutMap leaves the resource out
    // altogether.
    if (!type.withoutMap) {
        std::vector<uint8_t> map;
        for (const KRTestParameter& p : type.parameters) {
            // The offset is not part of the entry; it is used just for the test's own block.
            const std::vector<uint8_t> entry =
                KRPMapItemBytes(p.key, p.type, p.flags, p.name, p.attributes);
            map.insert(map.end(), entry.begin(), entry.end());
        }
        resources.Add(FourCC("PMap"), type.resourceID, map);
    }
    if (!type.node.empty())
        resources.Add(FourCC("Node"), type.resourceID, type.node);
    // Returns the stored copy, not the argument. Later edits reach implementations made
    // afterwards, but not the resources written above. Adding the same class ID again replaces the
    // description.
    return Classes()[type.classId] = type;
}

void ComponentUITest::Register()
{
    // The number of images so far makes the name unique within a test: classes0.rsrc, then
    // classes1.rsrc. Keeping the image in fFiles holds it past this call until TearDown.
    const std::string path = tmp / ("classes" + std::to_string(fFiles.size()) + ".rsrc");
    fFiles.push_back(std::make_unique<KRScopedResourceImage>(path, resources.Build()));
    KRGetComponentServer()->RegisterFromResourceFile(fFiles.back()->Get(), MakeImplementation);
}

TKRCountedPtr<TDataComponent> ComponentUITest::Make(uint32_t classId)
{
    TKRCountedPtr<TComponent> made;
    KRGetComponentServer()->CreateInstance(made, kTestFamily, classId);
    // If creation fails or yields another kind of component, the cast gives null; the expectation
    // records a failure without stopping, and the caller receives null.
    TKRCountedPtr<TDataComponent> component(dynamic_cast<TDataComponent*>(made.Get()));
    EXPECT_NE(component.Get(), nullptr) << "no data component of the class";
    return component;
}

KRTestImplementation* ComponentUITest::ImplementationOf(TDataComponent* component)
{
    // The cast is unchecked, so it holds just for components whose clone side came from
    // MakeImplementation or CopyImplementation. Null is passed through, so the result of a failed
    // Make may be given here.
    return component ? static_cast<KRTestImplementation*>(component->GetCloneSide()) : nullptr;
}

void ComponentUITest::AddDialogFrame()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    TKRCountedPtr<TKFDialogoidPart> frame;
    TKFDialogoidPart::Create(frame, info);
    frame->SetPersistent(true);
    const std::string record = KFWrittenRecord(frame.Get());
    frame->Close();
    // Goes into the same resources as the classes, so it has to be called before Register to be in
    // that image.
    resources.Add(FourCC("Dlog"), KFDialogoidFrameID,
                  std::vector<uint8_t>(record.begin(), record.end()));
}
