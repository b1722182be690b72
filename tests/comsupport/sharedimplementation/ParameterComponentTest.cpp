// The data component: its interfaces, the implementation's clone side kept without a
// reference, the user-interface ids by class and implementation, the options, the
// binding record, and the equality tests by value type.
#include <gtest/gtest.h>

#include <cmath>

#include "KRException.h"
#include "componentserver/ComponentClass.h"
#include "sharedimplementation/ParameterComponent.h"

namespace {

// A class record whose availability and 'XPVW' data the test decides.
class ScriptedClass : public TComponentClass {
public:
    bool IsAvailable() override { return available; }
    bool HasXPVWData() override { return preview; }
    bool available = true;
    bool preview = false;
};

// An implementation offering the clone side with scripted answers.
class ScriptedImplementation final : public IComponentClone {
public:
    // Knows the clone side alone; any other id is refused, IKRUnknown included.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IComponentClone)
            return KRAnswerInterface<IComponentClone>(slot, this);
        return KRRefuseInterface(slot);
    }
    // The count is real and public, so tests can see whether a query's reference was given back.
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        const uint32_t left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    KRErr CopyImplementation(TKRCountedPtr<IKRUnknown>& out, IComponent*) override
    {
        out = nullptr;
        return KRNoErr;
    }
    void* GetParameterRecord() override
    {
        // The code and the line number 12 are what the test looks for after the exception has
        // passed through the component.
        if (throwOnRecord)
            throw TKRException(KRErrFailed, "module", 12);
        return record;
    }
    int32_t GetParameterRecordSize() override { return 24; }
    int16_t QueryUIResourceID() override { return uiId; }
    int16_t QueryAlternateUIValue() override { return alternate; }
    KRErr SupportsAlternateUIValue() override
    {
        // The value of QueryAlternateUIValue matters only if this says KRNoErr, so a test can set
        // a value without offering it.
        return offersAlternate ? KRNoErr : KRErrInterfaceNotImplemented;
    }
    KRErr PrepareBinding(int32_t, int32_t, int32_t) override
    {
        return preparesBinding ? KRNoErr : KRErrInterfaceNotImplemented;
    }
    KRErr BindParameterData(int32_t, IKRUnknown* parameters, int32_t) override
    {
        // Kept as a plain pointer without a reference: good for comparing addresses, not for calls
        // after the binding.
        boundTo = parameters;
        return bindStatus;
    }
    void SetBinding(void* binding) override { bindingSeen = binding; }

    uint32_t count = 1;
    uint8_t record[24] = {};
    bool throwOnRecord = false;
    int16_t uiId = -1;
    int16_t alternate = 0;
    bool offersAlternate = false;
    bool preparesBinding = false;
    KRErr bindStatus = KRNoErr;
    IKRUnknown* boundTo = nullptr;
    void* bindingSeen = nullptr;

private:
    // Private, so the object can neither live on the stack nor be deleted from outside; Release is
    // the way it ends.
    ~ScriptedImplementation() = default;
};

class DataComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDataComponent::Create(fBase);
        // Borrowed from fBase, which holds the reference; it is valid as long as fBase is.
        fComponent = static_cast<TDataComponent*>(fBase.Get());
        fRecord.SetResourceID(4100);
    }
    // The component adopts the implementation's first reference.
    ScriptedImplementation* Attach()
    {
        // Starts with a count of 1, which the component takes over, so the test must not release
        // it. The returned pointer is good until the implementation is replaced or the component
        // goes.
        auto* implementation = new ScriptedImplementation;
        fComponent->SetImplementation(implementation);
        return implementation;
    }
    void UIValues(uint32_t first, uint32_t second, uint32_t third, uint8_t flag)
    {
        TComponentUIInfo info;
        info.values[0] = first;
        info.values[1] = second;
        info.values[2] = third;
        info.flag = flag;
        fRecord.SetUIInfo(info);
    }

    // Declared before fBase and so destroyed after it: a component that was given this record
    // never outlives it.
    ScriptedClass fRecord;
    TKRCountedPtr<TComponent> fBase;
    TDataComponent* fComponent = nullptr;
};

TEST_F(DataComponent, AnswersItsParametersSideByBothIdsAndKeepsTheCloneSideUncounted)
{
    for (const KRInterfaceId& id : {IID_IComponentParameters, IID_IComponentParameters2}) {
        // Declared inside the loop, so each id starts from a null pointer and its reference is
        // dropped before the next query.
        TKRCountedPtr<IComponentParameters> parameters;
        EXPECT_EQ(fComponent->QueryInterface(id, &parameters), KRNoErr);
        EXPECT_EQ(parameters.Get(), fComponent->AsParameters());
        EXPECT_EQ(parameters->GetComponent(), static_cast<IComponent*>(fComponent));
    }
    EXPECT_EQ(fComponent->GetCloneSide(), nullptr);
    ScriptedImplementation* implementation = Attach();
    EXPECT_EQ(fComponent->GetCloneSide(), static_cast<IComponentClone*>(implementation));
    EXPECT_EQ(implementation->count, 1u) << "the query's reference went at once";
    EXPECT_EQ(fComponent->GetData(), implementation->record);
    EXPECT_EQ(fComponent->GetDeclaredSize(), 24);
    // The implementation's exception comes through as a copy of its content.
    implementation->throwOnRecord = true;
    // The failure line after the call catches the case where no exception arrives; without it the
    // test would pass in silence.
    try {
        fComponent->GetData();
        ADD_FAILURE() << "nothing raised";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrFailed);
        EXPECT_EQ(e.GetLine(), 12);
    }
    // The adopted reference was the only one, so the implementation pointer must not be used from
    // here on. The clone side holds no reference of its own and has to be cleared together with
    // the implementation.
    fComponent->SetImplementation(nullptr);
    EXPECT_EQ(fComponent->GetCloneSide(), nullptr);
    EXPECT_EQ(fComponent->GetData(), nullptr);
    EXPECT_EQ(fComponent->GetDeclaredSize(), 0);
}

TEST_F(DataComponent, TheUserInterfaceIdsByClassAndImplementation)
{
    // No implementation: no user interface.
    EXPECT_EQ(fComponent->GetUINodeID(), -1);
    EXPECT_EQ(fComponent->GetEffectiveUINodeID(), -1);
    ScriptedImplementation* implementation = Attach();
    // Without a class record there is nothing to replace the 0 with. Once the record is set below,
    // the same 0 leads to the record's resource id, 4100.
    implementation->uiId = 0;
    EXPECT_EQ(fComponent->GetUINodeID(), 0) << "no class record: the id itself";
    fComponent->SetClassRecord(&fRecord);

    // An implementation id of 300 or 77 stands as it is, and so does -1. For 0 and -7 the first
    // 'CPUI' value is used if it is not zero, otherwise the resource id. Of 0x12345 the low 16
    // bits remain, 0x2345. The effective id equals the own one unless preview data (2624) or an
    // unavailable class (2620) takes over.
    struct Case {
        bool preview, available;
        int16_t implementationId;
        uint32_t firstCPUI;
        int16_t own, effective;
    } cases[] = {
        {true, false, 300, 0, 300, 2624}, // 'XPVW' data wins even when unavailable
        {false, false, 300, 0, 300, 2620},
        {false, true, 0, 0, 4100, 4100}, // 0: the 'COMP' id
        {false, true, 0, 5000, 5000, 5000},
        {false, true, -7, 0x12345, 0x2345, 0x2345}, // the low 16 bits
        {false, true, 77, 5000, 77, 77},
        {false, true, -1, 5000, -1, -1}, // -1 unchanged
    };
    for (const Case& c : cases) {
        fRecord.preview = c.preview;
        fRecord.available = c.available;
        implementation->uiId = c.implementationId;
        UIValues(c.firstCPUI, 0, 0, 1);
        EXPECT_EQ(fComponent->GetUINodeID(), c.own) << c.implementationId << " " << c.firstCPUI;
        // Asked through the parameters side, while the own id is asked of the component itself.
        EXPECT_EQ(fComponent->AsParameters()->GetEffectiveUINodeID(), c.effective)
            << c.implementationId << " " << c.firstCPUI;
    }
}

TEST_F(DataComponent, TheAlternativeValuesTheFlagAndTheFixedAnswers)
{
    fComponent->SetClassRecord(&fRecord);
    // The second value is the 32-bit id used when no alternative is offered, and the third comes
    // back from GetAlternativeUINodeID.
    UIValues(0, 0xABCD1234, 99, 0);
    EXPECT_EQ(fComponent->GetUINodeID32(), static_cast<int32_t>(0xABCD1234)) << "no implementation";
    ScriptedImplementation* implementation = Attach();
    // Set before it is offered, to show that the class record's value keeps winning until
    // offersAlternate is true.
    implementation->alternate = -3;
    EXPECT_EQ(fComponent->GetUINodeID32(), static_cast<int32_t>(0xABCD1234)) << "not offered";
    implementation->offersAlternate = true;
    // The 16-bit -3 must stay -3 in 32 bits; widened without its sign it would be 65533.
    EXPECT_EQ(fComponent->GetUINodeID32(), -3) << "widened with its sign";
    EXPECT_EQ(fComponent->HasSubComponents(), 0);
    EXPECT_EQ(fComponent->GetAlternativeUINodeID(), 99u);
    IComponentParameters* p = fComponent->AsParameters();
    EXPECT_EQ(p->GetParameterUINodeID(5), -1);
    EXPECT_EQ(p->HasTabbedUI(), 0);
    EXPECT_EQ(p->GetSecondaryComponent(), nullptr);
    EXPECT_EQ(p->InitAfterCreation(), KRNoErr);
    // Without a parameter map no key is known; the implementation's own values are
    // asked instead.
    int32_t value = 0;
    EXPECT_EQ(p->GetValue(1, &value), KRErrInvalidArgument);
    EXPECT_EQ(p->GetParameterCount(), 0);
    EXPECT_EQ(p->Notify(true, false), KRNoErr);
    EXPECT_TRUE(p->Equals(p));
    EXPECT_FALSE(p->Equals(nullptr));
    EXPECT_EQ(fComponent->SizeOfType(0x626F6F6C), 1);
    EXPECT_EQ(fComponent->GetStateWord() & 0x0F, 0x01);
}

TEST_F(DataComponent, OptionsTakeOnlyTheLowestBitOfTheArgument)
{
    IComponentParameters* p = fComponent->AsParameters();
    // A new component has option 0 on and option 1 off.
    EXPECT_TRUE(p->GetOption0());
    EXPECT_FALSE(p->GetOption1());
    // 2 is binary 10, whose lowest bit is 0, so it clears the option although it is not zero. 3 is
    // binary 11 and sets it.
    p->SetOption0(2);
    EXPECT_FALSE(p->GetOption0()) << "2 clears it";
    p->SetOption1(3);
    EXPECT_TRUE(p->GetOption1());
    EXPECT_FALSE(p->GetOption0()) << "the other bit kept";
    p->SetOption1(2);
    EXPECT_FALSE(p->GetOption1());
    p->SetOption0(1);
    EXPECT_TRUE(p->GetOption0());
}

TEST_F(DataComponent, ACopyOfTheSameClassIsADataComponent)
{
    fComponent->SetClassRecord(&fRecord);
    TKRCountedPtr<IComponent> copy;
    fComponent->CreateInstanceOfSameClass(copy);
    // Stops the test here on failure, since the copy is dereferenced next.
    ASSERT_NE(copy.Get(), nullptr);
    TKRCountedPtr<IComponentParameters> parameters;
    EXPECT_EQ(copy->QueryInterface(IID_IComponentParameters, &parameters), KRNoErr);
    ASSERT_NE(parameters.Get(), nullptr);
    // The copy refers to the same record object, not to an equal one. The cast relies on the copy
    // being a TComponent.
    EXPECT_EQ(static_cast<TComponent*>(copy.Get())->GetClassRecord(), &fRecord);
}

TEST_F(DataComponent, TheBindingCallsTheImplementationAndReportsTheBindStatus)
{
    TComponentUIBinding binding;
    // Both flags start at 1, so the zeroes below prove that Bind clears them even when there is no
    // implementation.
    binding.prepared = binding.bound = 1;
    EXPECT_EQ(binding.Bind(nullptr, fComponent), KRNoErr);
    EXPECT_EQ(binding.prepared, 0);
    EXPECT_EQ(binding.bound, 0);

    ScriptedImplementation* implementation = Attach();
    implementation->preparesBinding = true;
    // An arbitrary status that must come back unchanged.
    implementation->bindStatus = 0x1234;
    EXPECT_EQ(binding.Bind(implementation, fComponent), 0x1234);
    EXPECT_EQ(implementation->bindingSeen, &binding);
    EXPECT_EQ(implementation->boundTo, static_cast<IKRUnknown*>(fComponent->AsParameters()));
    EXPECT_EQ(binding.prepared, 1);
    // bound is 1 although the status was not KRNoErr: it records that the implementation takes
    // part in binding, not that the binding succeeded. The second call shows the other side, where
    // KRErrInterfaceNotImplemented leaves it 0.
    EXPECT_EQ(binding.bound, 1);
    implementation->preparesBinding = false;
    implementation->bindStatus = KRErrInterfaceNotImplemented;
    // The same record is used again, so its flags have to fall from 1 back to 0. A null component
    // must reach the implementation as null parameters.
    EXPECT_EQ(binding.Bind(implementation, nullptr), KRErrInterfaceNotImplemented);
    EXPECT_EQ(implementation->boundTo, nullptr);
    EXPECT_EQ(binding.prepared, 0);
    EXPECT_EQ(binding.bound, 0);
}

TEST(ParameterEquality, TheFourTypeTests)
{
    const int32_t p1[2] = {3, -4}, p2[2] = {3, -4}, p3[2] = {3, 4};
    EXPECT_TRUE(KREqualPointValues(p1, p2));
    EXPECT_FALSE(KREqualPointValues(p1, p3));
    const int32_t r1[4] = {1, 2, 3, 4}, r2[4] = {1, 2, 3, 4};
    // Changes one coordinate at a time, so a comparison that skipped any of the four would be
    // caught.
    for (int i = 0; i < 4; ++i) {
        int32_t r3[4] = {1, 2, 3, 4};
        r3[i] += 1;
        EXPECT_FALSE(KREqualRectValues(r1, r3)) << i;
    }
    EXPECT_TRUE(KREqualRectValues(r1, r2));
    const uint16_t c1[3] = {1, 65535, 7};
    for (int i = 0; i < 3; ++i) {
        uint16_t c2[3] = {1, 65535, 7};
        EXPECT_TRUE(KREqualRGB16Values(c1, c2));
        // Flips the lowest bit, the smallest possible difference: 65535 becomes 65534.
        c2[i] ^= 1;
        EXPECT_FALSE(KREqualRGB16Values(c1, c2)) << i;
    }
    const float f1[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Covers the first three floats only, as the fourth takes no part in the comparison.
    for (int i = 0; i < 3; ++i) {
        float f2[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        f2[i] = std::nextafter(f2[i], 2.0f);
        EXPECT_FALSE(KREqualColorValues(f1, f2)) << i << ": the smallest step counts";
    }
    const float f3[4] = {0.25f, 0.5f, 0.75f, 0.0f};
    EXPECT_TRUE(KREqualColorValues(f1, f3)) << "the fourth float is not compared";
}

} // namespace
