// The component list's entry (its own copies, multiple-value mode, the shown state
// following the collapse state) and the list that hands drops to its owner.
#include <gtest/gtest.h>

#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentListPart.h"
#include "comsupportui/ComponentUIPart.h"
#include "parts/KFDropArea.h"
#include "sharedimplementation/ParameterComponent.h"

namespace componentlistparttest {

// A list entry that keeps copies of the components it is given is tested here, along with a list
// that passes drop queries on to an owner. The fixture makes a component interface part the
// entry's content, so a component set on the entry also appears in that part. The tests compare
// object identity as well as values to tell the held copy from the one given and those handed out.
// The class built here must be added and registered before Make can create a component of it.
KRTestClass Shown(uint32_t classId, const char* name)
{
    KRTestClass type;
    type.classId = classId;
    type.name = name;
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    type.node = KRTestTreeRecord({FourCC("aaaa")});
    return type;
}

// Keeps the point its drop hook was asked with and answers an area of its own.
class DropOwner : public TKFNodePart {
public:
    static void Create(TKRCountedPtr<DropOwner>& out)
    {
        TKRCountedPtrOut<DropOwner>(&out).AdoptNew(new DropOwner);
    }
    // Records the point as it arrives and answers with a new area, so a non-null result tells the
    // test that the owner was reached. The counted pointer takes its own reference, and the
    // Release gives back the one from new.
    void FindDropTarget(const TKRPoint& point, TKFDropArea*, TKFDropCandidate*, uint32_t&,
                        TKRCountedPtr<TKFDropArea>* out, bool&) override
    {
        asked.push_back(point);
        *out = new TKFDropArea(nullptr);
        (*out)->Release();
    }
    std::vector<TKRPoint> asked;
};

class ListElement : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        AddClass(Shown(FourCC("show"), "Shown"));
        Register();
        TComponentListPartElement::Create(element);
        TComponentUIPart::Create(ui);
        element->SetContentPart(ui->AsPart());
    }
    void TearDown() override
    {
        // The entry is closed while a pointer still holds it, and both pointers are empty before
        // the base fixture tears down.
        ui = nullptr;
        element->Close();
        element = nullptr;
        ComponentUITest::TearDown();
    }
    // Starts from 0, so a GetValue that writes nothing cannot be taken for the expected 7.
    int32_t Value(IComponentParameters* component)
    {
        int32_t value = 0;
        component->GetValue(FourCC("aaaa"), &value);
        return value;
    }

    TKRCountedPtr<TComponentListPartElement> element;
    TKRCountedPtr<TComponentUIPart> ui;
};

TEST_F(ListElement, HoldsItsOwnCopyAndHandsOutNewOnes)
{
    TKRCountedPtr<TDataComponent> given = Make(FourCC("show"));
    const int32_t seven = 7;
    given->AsParameters()->SetValue(FourCC("aaaa"), &seven, false);
    element->SetComponent(given->AsParameters());
    ASSERT_EQ(element->CountComponents(), 1u);
    // A plain pointer without a reference: it is good only while the entry keeps this copy, so it
    // is not used after the entry is emptied below.
    IComponentParameters* held = element->ComponentAt(0);
    EXPECT_NE(held, given->AsParameters());
    EXPECT_EQ(Value(held), 7);
    // The interface shows the held copy.
    ASSERT_EQ(ui->CountComponents(), 1u);
    EXPECT_EQ(ui->GetShownComponent(0)->AsParameters(), held);

    TKRCountedPtr<IComponentParameters> first, second;
    element->GetComponent(first);
    element->GetComponent(second);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), held);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(Value(first.Get()), 7);

    element->SetComponent(nullptr);
    EXPECT_EQ(element->CountComponents(), 0u);
    // The pointer still holds the copy from the earlier call, so a null here shows that it is
    // cleared when there is nothing to hand out.
    element->GetComponent(first);
    EXPECT_EQ(first.Get(), nullptr);
}

TEST_F(ListElement, MultipleValueModeIgnoresComponents)
{
    TKRCountedPtr<TDataComponent> given = Make(FourCC("show"));
    // Set before the mode is switched on, to show that a component already in the entry is not
    // handed out either.
    element->SetComponent(given->AsParameters());
    element->SetMultipleValueFlag(0x01, true);
    element->SetMultipleValueMode(true);
    ASSERT_TRUE(KRInMultipleValueMode(element.Get()));
    TKRCountedPtr<IComponentParameters> out;
    element->GetComponent(out);
    EXPECT_EQ(out.Get(), nullptr);
    element->SetComponent(given->AsParameters());
    EXPECT_EQ(element->CountComponents(), 0u);
}

TEST_F(ListElement, CollapseStateSetsTheShownOption)
{
    TKRCountedPtr<TDataComponent> given = Make(FourCC("show"));
    element->SetComponent(given->AsParameters());
    // Fetched once and checked after both changes, so the option has to be switched on the held
    // copy itself: off when collapsed, on when expanded.
    IComponentParameters* held = element->ComponentAt(0);
    element->SetCollapseState(KFCollapseStateCollapsed, false);
    EXPECT_FALSE(held->GetOption0());
    EXPECT_EQ(element->GetCollapseState(), KFCollapseStateCollapsed);
    element->SetCollapseState(KFCollapseStateExpanded, false);
    EXPECT_TRUE(held->GetOption0());
    EXPECT_STREQ(element->GetClassName(), "TComponentListPartElement");
}

TEST_F(ListElement, ListHandsDropsToItsOwnerInTheOwnersCoordinates)
{
    TKRCountedPtr<DropOwner> owner;
    DropOwner::Create(owner);
    owner->SetBounds(TKRRect(0, 0, 200, 200), false, false);
    TKRCountedPtr<TComponentListPart> list;
    TComponentListPart::Create(list);
    owner->AddChild(list.Get());
    // The list's corner lies at (10, 30) in the owner, so the point (5, 6) in the list must reach
    // the owner as (15, 36).
    list->SetBounds(TKRRect(10, 30, 110, 130), false, false);
    EXPECT_STREQ(list->GetClassName(), "TKFEditableCollapsibleListPart");

    uint32_t flavor = 0;
    bool accept = true;
    // Starts out filled, so the null expected after the first query proves that the list cleared
    // it. The Release gives back the reference from new, leaving the pointer's own.
    TKRCountedPtr<TKFDropArea> area(new TKFDropArea(nullptr));
    area->Release();
    list->FindDropTarget(TKRPoint(5, 6), nullptr, nullptr, flavor, &area, accept);
    EXPECT_EQ(area.Get(), nullptr) << "no owner, no drop";
    EXPECT_TRUE(owner->asked.empty());

    list->SetDropOwner(owner.Get());
    list->FindDropTarget(TKRPoint(5, 6), nullptr, nullptr, flavor, &area, accept);
    EXPECT_NE(area.Get(), nullptr);
    ASSERT_EQ(owner->asked.size(), 1u);
    EXPECT_EQ(owner->asked[0].x, 15);
    EXPECT_EQ(owner->asked[0].y, 36);
    // The link is taken away before the owner closes, so the list is not left pointing at a closed
    // part.
    list->SetDropOwner(nullptr);
    owner->Close();
}

} // namespace componentlistparttest
