// The component data part: parameters bound to sub-parts by part id, values both ways,
// several sources in one multiple-value pass, and no transfer inside a transfer.
#include <gtest/gtest.h>

#include <vector>

#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentDataPart.h"
#include "core/KFResponder.h"

namespace componentdataparttest {

// Three parameters with keys and a fourth with key 0, which no part can be bound to. The last
// numbers step by 4, the size of one in32 value.
KRTestClass Numbers()
{
    KRTestClass type;
    type.classId = FourCC("Nums");
    type.name = "Numbers";
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0},
                       {FourCC("bbbb"), FourCC("in32"), 4},
                       {FourCC("cccc"), FourCC("in32"), 8},
                       {0, FourCC("in32"), 12}};
    return type;
}

// The part id is the parameter key itself, since binding matches the two.
TKRCountedPtr<KRTestValuePart> Part(uint32_t id)
{
    TKRCountedPtr<KRTestValuePart> part;
    KRTestValuePart::Create(part);
    part->SetPartID(static_cast<int32_t>(id));
    return part;
}

// Tries both transfers again from inside the part's own value step.
class ReentrantPart : public KRTestValuePart {
public:
    // Runs in the middle of the host's fill. Both inner transfers are tried before the base class
    // takes the value, so the outer transfer must still deliver it afterwards. Without the host's
    // guard the inner fill would come back into this method again and again.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (host) {
            sawBusy = host->IsBusy();
            // The base class's counter is compared before and after the inner fill, so the
            // difference holds just what that fill stored.
            const int before = stores;
            host->UpdatePartsFromData(true);
            innerStores = stores - before;
            innerChanged = host->UpdateDataFromParts();
        }
        KRTestValuePart::ApplyValue(value, type, invalidate, notify);
    }
    // Not owned, and null until the test sets it; until then the part acts like a plain value
    // part.
    TComponentDataPart* host = nullptr;
    bool sawBusy = false;
    // This start value and the next differ from the expected 0 and false, so a value step that
    // never ran cannot pass.
    int innerStores = -1;
    bool innerChanged = true;
};

// A control that keeps its number within 0 to 10, as a slider clamps what it shows.
class ClampingPart : public KRTestValuePart {
public:
    // Both ways of putting a value into the part are clamped, so it cannot hold a number out of
    // range by either. The type is not looked at: the value is read as an int32_t, so the part
    // fits in32 parameters.
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        const int32_t clamped = Clamp(value);
        KRTestValuePart::ApplyValue(&clamped, type, invalidate, notify);
    }
    bool StoreValue(const void* value, uint32_t type) override
    {
        const int32_t clamped = Clamp(value);
        return KRTestValuePart::StoreValue(&clamped, type);
    }

private:
    static int32_t Clamp(const void* value)
    {
        const int32_t n = *static_cast<const int32_t*>(value);
        // Both ends belong to the range: 50 becomes 10, -4 becomes 0, and 7 stays 7.
        return n < 0 ? 0 : (n > 10 ? 10 : n);
    }
};

class TwoSourcePart : public TComponentDataPart {
public:
    // Clearing first leaves exactly these two sources, however often it is called. It does not
    // bind keys to parts or move values; BindParts and UpdatePartsFromData are called for that.
    void Bind(TParameterData* x, TParameterData* y)
    {
        ClearDataSources();
        AppendDataSource(x);
        AppendDataSource(y);
    }
};

class DataPart : public ComponentUITest {
protected:
    // The class has to be added before Register, and Register has to run before a test makes
    // components of it.
    void SetUp() override
    {
        ComponentUITest::SetUp();
        AddClass(Numbers());
        Register();
        TComponentDataPart::Create(host);
    }
    void TearDown() override
    {
        // The host is closed and let go while the base fixture is still up.
        host->Close();
        host = nullptr;
        ComponentUITest::TearDown();
    }
    void Set(TDataComponent* component, uint32_t key, int32_t value)
    {
        component->AsParameters()->SetValue(key, &value, false);
    }
    // Reads the implementation's own record, past the parts and the parameter interface, so it
    // shows what was really stored.
    int32_t Stored(TDataComponent* component, uint32_t key)
    {
        return ImplementationOf(component)->Value<int32_t>(key);
    }

    TKRCountedPtr<TComponentDataPart> host;
};

TEST_F(DataPart, KeysBindToTheFirstChildHoldingThePartAndUnboundKeysMoveNothing)
{
    // The first child holds an 'aaaa' below it, the second is one itself.
    TKRCountedPtr<TKFNodePart> group;
    TKFNodePart::Create(group);
    TKRCountedPtr<KRTestValuePart> inGroup = Part(FourCC("aaaa"));
    // The matching part lies one level down, so binding has to search below each child of the host
    // and not just compare the children themselves.
    group->AddChild(inGroup.Get());
    TKRCountedPtr<KRTestValuePart> second = Part(FourCC("aaaa"));
    TKRCountedPtr<KRTestValuePart> b = Part(FourCC("bbbb"));
    host->AddChild(group.Get());
    host->AddChild(second.Get());
    host->AddChild(b.Get());

    TKRCountedPtr<TDataComponent> component = Make(FourCC("Nums"));
    ASSERT_TRUE(component);
    // Three different values, so a value that lands under the wrong key is noticed.
    Set(component.Get(), FourCC("aaaa"), 11);
    Set(component.Get(), FourCC("bbbb"), 22);
    Set(component.Get(), FourCC("cccc"), 33);
    EXPECT_EQ(host->BindParts(component.Get()), KRNoErr);
    EXPECT_EQ(host->CountBindings(), 2u) << "'cccc' has no part, key 0 none at all";
    TKRCountedPtr<IKFPart> bound;
    host->FindBoundPart(FourCC("aaaa"), bound);
    EXPECT_EQ(bound.Get(), inGroup->AsPart()) << "the first child wins";
    // The pointer still holds the part found for 'aaaa'; a key without a part must empty it.
    host->FindBoundPart(FourCC("cccc"), bound);
    EXPECT_EQ(bound.Get(), nullptr);

    host->SetDataSource(component.Get(), false);
    EXPECT_EQ(inGroup->Get<int32_t>(FourCC("in32")), 11);
    EXPECT_EQ(b->Get<int32_t>(FourCC("in32")), 22);
    // This part has the right id but lost to the one in the group, so the fill never reached it.
    EXPECT_FALSE(second->Holds(FourCC("in32")));

    // Only bound parts go back into the data.
    second->Give(FourCC("in32"), int32_t(99));
    inGroup->Give(FourCC("in32"), int32_t(12));
    // True because 'aaaa' goes from 11 to 12. The 99 in the unbound part must not appear in the
    // data, and 'bbbb' is written back or left with the same 22.
    EXPECT_TRUE(host->UpdateDataFromParts());
    EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), 12);
    EXPECT_EQ(Stored(component.Get(), FourCC("bbbb")), 22);
    EXPECT_EQ(Stored(component.Get(), FourCC("cccc")), 33);
    EXPECT_FALSE(host->UpdateDataFromParts()) << "nothing changed since";

    // No source: nothing moves either way.
    host->SetDataSource(nullptr, false);
    // The part now holds 5 while the component keeps 22, so a transfer that still knew the old
    // source would show.
    b->Give(FourCC("in32"), int32_t(5));
    EXPECT_FALSE(host->UpdateDataFromParts());
    EXPECT_EQ(Stored(component.Get(), FourCC("bbbb")), 22);
}

// Showing a source changes nothing in it, even through a control that clamps; what the
// control shows goes in only when the person applies.
TEST_F(DataPart, ShowingASourceLeavesItsRecordUntilThePartsAreReadBack)
{
    // A local of the clamping type, since Part makes plain value parts.
    TKRCountedPtr<ClampingPart> a;
    TKRCountedPtrOut<ClampingPart>(&a).AdoptNew(new ClampingPart);
    a->SetPartID(static_cast<int32_t>(FourCC("aaaa")));
    TKRCountedPtr<KRTestValuePart> b = Part(FourCC("bbbb"));
    host->AddChild(a.Get());
    host->AddChild(b.Get());
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Nums"));
    ASSERT_TRUE(component);
    const struct {
        int32_t stored;
        int32_t shown;
    } cases[] = {{50, 10}, {-4, 0}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Set(component.Get(), FourCC("aaaa"), c.stored);
        Set(component.Get(), FourCC("bbbb"), 22);
        // Taken after both Set calls, so that just the notices caused by showing the source are
        // measured.
        const int told = ImplementationOf(component.Get())->dataChanged;
        host->BindParts(component.Get());
        host->SetDataSource(component.Get(), false);
        EXPECT_EQ(a->Get<int32_t>(FourCC("in32")), c.shown);
        EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), c.stored) << "shown, not stored";
        EXPECT_EQ(ImplementationOf(component.Get())->dataChanged, told);
        // Cancelled: the source is let go as it was.
        host->SetDataSource(nullptr, false);
        EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), c.stored);
    }
    // Applied: the shown value goes in, the other stays.
    Set(component.Get(), FourCC("aaaa"), 50);
    // The binding made in the last round still stands; letting go of the source did not undo it,
    // so BindParts is not needed again.
    host->SetDataSource(component.Get(), false);
    EXPECT_TRUE(host->UpdateDataFromParts());
    // The record held 50 and the part showed 10, so reading back stores 10. After that both agree,
    // and the next call finds nothing to change.
    EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), 10);
    EXPECT_EQ(Stored(component.Get(), FourCC("bbbb")), 22);
    EXPECT_FALSE(host->UpdateDataFromParts()) << "nothing further to apply";
}

TEST_F(DataPart, TwoSourcesThatDifferLeaveThePartMixedAndBothUnchanged)
{
    // Two sources, as a part showing several components binds them.
    TKRCountedPtr<TwoSourcePart> several;
    TKRCountedPtrOut<TwoSourcePart>(&several).AdoptNew(new TwoSourcePart);
    host->Close();
    // The fixture's host is closed and replaced, so TearDown closes this part instead. The typed
    // pointer is kept beside it because Bind is not known to the base class.
    host = several.Get();
    TKRCountedPtr<KRTestValuePart> a = Part(FourCC("aaaa"));
    TKRCountedPtr<KRTestValuePart> b = Part(FourCC("bbbb"));
    host->AddChild(a.Get());
    host->AddChild(b.Get());
    TKRCountedPtr<TDataComponent> first = Make(FourCC("Nums"));
    TKRCountedPtr<TDataComponent> second = Make(FourCC("Nums"));
    ASSERT_TRUE(first && second);
    Set(first.Get(), FourCC("aaaa"), 1);
    Set(second.Get(), FourCC("aaaa"), 2);
    Set(first.Get(), FourCC("bbbb"), 7);
    Set(second.Get(), FourCC("bbbb"), 7);

    // Binding by the first component is enough, as both are of the same class and have the same
    // keys.
    host->BindParts(first.Get());
    several->Bind(first.Get(), second.Get());
    host->UpdatePartsFromData(true);
    EXPECT_TRUE(a->IsMixedValue()) << "1 and 2";
    EXPECT_FALSE(b->IsMixedValue()) << "7 and 7";
    EXPECT_EQ(b->Get<int32_t>(FourCC("in32")), 7);
    EXPECT_TRUE(a->IsMultipleValueMode());

    // A mixed part has no single value to give, so 1 and 2 stay as they are; the 7 shown for
    // 'bbbb' already equals both records.
    EXPECT_FALSE(host->UpdateDataFromParts());
    EXPECT_EQ(Stored(first.Get(), FourCC("aaaa")), 1);
    EXPECT_EQ(Stored(second.Get(), FourCC("aaaa")), 2);
    EXPECT_EQ(Stored(first.Get(), FourCC("bbbb")), 7);

    // One source again: the mode goes and the part shows the value.
    host->SetDataSource(second.Get(), false);
    EXPECT_FALSE(a->IsMultipleValueMode());
    EXPECT_FALSE(a->IsMixedValue());
    EXPECT_EQ(a->Get<int32_t>(FourCC("in32")), 2);
}

TEST_F(DataPart, ATransferDuringATransferDoesNothing)
{
    TKRCountedPtr<ReentrantPart> a;
    TKRCountedPtrOut<ReentrantPart>(&a).AdoptNew(new ReentrantPart);
    a->SetPartID(static_cast<int32_t>(FourCC("aaaa")));
    // Set before the source is given, because SetDataSource starts the fill that calls ApplyValue.
    a->host = host.Get();
    host->AddChild(a.Get());
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Nums"));
    ASSERT_TRUE(component);
    Set(component.Get(), FourCC("aaaa"), 5);
    host->BindParts(component.Get());
    host->SetDataSource(component.Get(), false);
    EXPECT_TRUE(a->sawBusy);
    EXPECT_EQ(a->innerStores, 0) << "the inner fill did nothing";
    EXPECT_FALSE(a->innerChanged) << "the inner read did nothing";
    // The outer transfer finished with its value in spite of the two attempts inside it, and the
    // busy state ended with it.
    EXPECT_EQ(a->Get<int32_t>(FourCC("in32")), 5);
    EXPECT_FALSE(host->IsBusy());
}

TEST_F(DataPart, AComponentsNoticeFillsItsPartsAndTellsTheChain)
{
    TKRCountedPtr<KRTestValuePart> a = Part(FourCC("aaaa"));
    host->AddChild(a.Get());
    TKRCountedPtr<KRTestListener> above;
    TKRCountedPtrOut<KRTestListener>(&above).AdoptNew(new KRTestListener);
    host->SetNextResponder(above.Get());
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Nums"));
    ASSERT_TRUE(component);
    host->BindParts(component.Get());
    host->SetDataSource(component.Get(), false);
    // Added twice on purpose: a second entry would fill the parts twice and send two messages up
    // the chain.
    component->AddListener(host.Get());
    component->AddListener(host.Get());
    EXPECT_EQ(component->GetListeners().GetCount(), 1u) << "listed once";

    // The number is written straight into the record, past SetValue, so the part can learn of it
    // from Notify alone.
    const int32_t value = 8;
    *reinterpret_cast<int32_t*>(ImplementationOf(component.Get())->At(FourCC("aaaa"))) = value;
    const int heard = ImplementationOf(component.Get())->dataChanged;
    // The first argument decides whether the implementation is told: with false its dataChanged
    // stays, with true further down it rises by one. The listener hears of the change here all the
    // same.
    component->AsParameters()->Notify(false, true);
    EXPECT_EQ(ImplementationOf(component.Get())->dataChanged, heard) << "not asked to";
    EXPECT_EQ(a->Get<int32_t>(FourCC("in32")), 8);
    ASSERT_EQ(above->heard.size(), 1u);
    EXPECT_EQ(above->heard[0].code, KFPartMessageValueChanged);
    EXPECT_EQ(above->heard[0].sender, host->AsResponder()) << "sent from the part";

    // One removal is enough because the double AddListener left one entry. The record then holds 9
    // while the part stays at 8.
    component->RemoveListener(host.Get());
    *reinterpret_cast<int32_t*>(ImplementationOf(component.Get())->At(FourCC("aaaa"))) = 9;
    component->AsParameters()->Notify(true, true);
    EXPECT_EQ(a->Get<int32_t>(FourCC("in32")), 8) << "no longer listening";
    EXPECT_EQ(ImplementationOf(component.Get())->dataChanged, heard + 1);
    // The listener is a local and goes at the end of the test, while the host lives on until
    // TearDown, so the link is cut first.
    host->SetNextResponder(nullptr);
}

TEST_F(DataPart, ADataPartIsKnownByItsIdentifier)
{
    EXPECT_TRUE(KFIsComponentDataPart(static_cast<IKFPart*>(host->AsPart())));
    TKRCountedPtr<TKFNodePart> plain;
    TKFNodePart::Create(plain);
    EXPECT_FALSE(KFIsComponentDataPart(plain->AsPart()));
    // Null counts as a data part too, so a true answer does not prove that there is a part to use.
    EXPECT_TRUE(KFIsComponentDataPart(nullptr));
    // The class name is the same as that of a plain node part, so the name cannot tell the two
    // apart.
    EXPECT_STREQ(host->GetClassName(), "TKFNodePart");
    plain->Close();
}

} // namespace componentdataparttest
