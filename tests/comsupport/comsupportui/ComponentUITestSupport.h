// What the component user-interface tests share: a family of test classes registered
// from a resource file the test builds ('COMP', 'GUID', 'PMap' and, when asked,
// 'CPUI' and a 'Node' interface), built-in implementations with data blocks laid out
// by the test's own table of offsets (string, array and gradient objects built in
// place, guard bytes past the declared size), and a value part that keeps every value
// it is given.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KRCommandBindingsDB.h"
#include "KRDynamicString.h"
#include "componentserver/ComponentInterfaces.h"
#include "comsupport/ComponentTestSupport.h"
#include "comsupportui/PrefsComponent.h"
#include "core/KFResponder.h"
#include "parts/KFLeafPart.h"
#include "parts/KFNodePart.h"
#include "sharedimplementation/ParameterComponent.h"
#include "support/KFTestApplication.h"

constexpr uint32_t kTestFamily = FourCC("tstf");
constexpr uint8_t kGuardByte = 0xEE;
constexpr uint32_t kGuardBytes = 32;

// One parameter of a test class: where the test expects it in the block.
struct KRTestParameter {
    KRTestParameter(uint32_t k, uint32_t t, int32_t at, uint32_t f = 0, const char* text = "",
                    const char* title = "")
        : key(k), type(t), offset(at), flags(f), attributes(text), name(title)
    {
    }
    uint32_t key;
    uint32_t type;
    int32_t offset;
    uint32_t flags;
    std::string attributes;
    // The entry's name, which an automatic interface shows.
    std::string name;
};

// A test class: its id, its parameters and what its implementation answers.
struct KRTestClass {
    uint32_t family = kTestFamily;
    uint32_t classId = 0;
    std::string name;
    // The 'COMP' properties text (a group name and mask bits for the family popup).
    std::string properties;
    int32_t version = 1;
    std::vector<KRTestParameter> parameters;
    // Its 'CPUI' values and flag, written only when asked.
    bool withUIInfo = false;
    uint32_t uiValues[4] = {0, 0, 0, 0};
    uint8_t uiFlag = 1;
    // The block's size; -1 takes the end of the last parameter.
    int32_t declaredSize = -1;
    // Its 'Node' interface, written into the file under the class's id, and the id the
    // implementation answers for it (-1 none, 0 the class's).
    std::vector<uint8_t> node;
    int16_t uiNodeID = 0;
    bool withoutMap = false;
    // The implementation's event entries: answered (not "not implemented") or not.
    bool handlesEvent = false;
    bool notifiesUIEvent = false;
    bool hasUIHandler = false;
    // The binding table its implementation provides (a preferences class), or none.
    TKRCommandBindingContextList* bindings = nullptr;
    // Whether it keeps extra data beside its parameters.
    bool extraData = false;
    // The class's 'COMP' id, given by AddClass.
    int16_t resourceID = 0;
};

// The built-in implementation of every test class.
class KRTestImplementation final : public IKRBuiltInImplementation,
                                   public IComponentClone,
                                   public IComponentExtraData,
                                   public IKeyBindingsProvider {
public:
    explicit KRTestImplementation(const KRTestClass& type);

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override;
    void SetOwnerComponent(IKRUnknown* component) override { owner = component; }

    KRErr CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent* target) override;
    void* GetParameterRecord() override { return fBlock.get(); }
    int32_t GetParameterRecordSize() override { return fDeclared; }
    int16_t QueryUIResourceID() override { return fType.uiNodeID; }
    KRErr GetExtraValue(uint32_t key, void* value) override;
    KRErr SetExtraValue(uint32_t key, const void* value) override;
    KRErr DataChanged() override;
    KRErr HandleEvent(uint32_t message, IKRUnknown* sender, intptr_t data) override;
    KRErr NotifyUIEvent(uint32_t message, IKRUnknown* sender, intptr_t data) override;
    KRErr GetUIHandler(TComponentUIHandlerRecord* record) override;

    // ---- the extra data, when the class asks for it
    KRErr WriteExtraData(IShTokenStream* stream) override;
    KRErr ReadExtraData(IShTokenStream* stream, KRComponentTokenCallback callback,
                        TKRStreamBased* target) override;
    void SetStreamContext(TKRiostream*) override { ++contextsGiven; }
    TKRCommandBindingContextList* GetBindings() override { return fType.bindings; }

    // The block at the parameter's offset, and its guard bytes' state.
    uint8_t* At(uint32_t key);
    template <class T> T& Value(uint32_t key) { return *reinterpret_cast<T*>(At(key)); }
    bool GuardsIntact() const;
    const KRTestClass& Type() const { return fType; }

    // What happened to any implementation, in order.
    static std::vector<std::string>& Log();
    static int Alive();

    IKRUnknown* owner = nullptr;
    std::map<uint32_t, int32_t> extras;
    int dataChanged = 0;
    int contextsGiven = 0;
    int32_t extraNumber = 0;

private:
    ~KRTestImplementation();

    KRTestClass fType;
    int32_t fDeclared;
    uint32_t fAllocated;
    std::unique_ptr<uint8_t[]> fBlock;
    uint32_t fCount = 1;
};

// Every value a part is given, by part value type; it takes part in multiple-value
// passes. Registered, so that trees read from resources hold it.
class KRTestValuePart : public TKFLeafPart {
public:
    static const char kClassName[];
    KRTestValuePart();
    static void Create(TKRCountedPtr<KRTestValuePart>& out);
    const char* GetClassName() override { return kClassName; }

    void GetValue(void* value, uint32_t type) override;
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;

    // The value as the part holds it; false when it was never given one of the type.
    bool Holds(uint32_t type) const { return fValues.count(type) != 0; }
    template <class T> T Get(uint32_t type) const
    {
        T value{};
        auto found = fValues.find(type);
        if (found != fValues.end())
            std::memcpy(&value, found->second.data(), std::min(sizeof value, found->second.size()));
        return value;
    }
    // The value the person gives it: stored as outside multiple-value mode.
    template <class T> void Give(uint32_t type, const T& value)
    {
        TOwnValueScope own(*this);
        SetValue(&value, type, false, false);
    }
    void GiveText(const char* text);

    std::map<uint32_t, std::vector<uint8_t>> fValues;
    TKRDynamicString text;
    int stores = 0;
    int changes = 0;
    // 'fmly' from an attribute text.
    uint32_t family = 0;
};

// Keeps the messages that reach it, and takes them.
class KRTestListener : public TKFResponder {
public:
    struct Message {
        uint32_t code;
        TKFResponder* sender;
        intptr_t data;
    };
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        heard.push_back({code, sender, data});
        return 1;
    }
    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const Message& m : heard)
            codes.push_back(m.code);
        return codes;
    }
    std::vector<Message> heard;
};

// A node holding the parts, each by its id, written as a part record.
std::vector<uint8_t> KRTestTreeRecord(const std::vector<uint32_t>& partIds);

// A data component with a tabbed interface whose second tab shows the component the
// test names.
class KRTabbedComponent : public TDataComponent {
public:
    static IComponentParameters*& Secondary();
    static void Create(TKRCountedPtr<TComponent>& out);
    int32_t HasTabbedUI() override { return 1; }
    void* GetSecondaryComponent() override { return Secondary(); }
};

// 'Node' 5001 as a test builds it: a tab part 'TbsX' with its tab area (of the height)
// and host.
std::vector<uint8_t> KRTestTabsRecord(int32_t areaHeight);

// The fixture: an application, a server with the family, the host's services.
class ComponentUITest : public ApplicationTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The family's second name (none when empty), which a preset chooser is given.
    virtual std::string FamilySecondText() { return std::string(); }

    // Adds the class's resources under the next id.
    KRTestClass& AddClass(KRTestClass type);
    // The file of the classes added, registered as the application's built-in classes.
    void Register();
    // A new component of the class, as the family makes one.
    TKRCountedPtr<TDataComponent> Make(uint32_t classId);
    static KRTestImplementation* ImplementationOf(TDataComponent* component);
    // The standard frame a part is wrapped in to run as a dialog ('Dlog' 10051).
    void AddDialogFrame();
    // Further resources in the file the classes are registered from.
    ResourceFileBuilder resources;

private:
    std::vector<std::unique_ptr<KRScopedResourceImage>> fFiles;
    int16_t fNextID = 3000;
};
