// The part switcher: its list of switched parts, all children of it and all hidden and
// disabled but the shown one; switching by index and by its 'in32' value; inserting and
// removing around the shown part; an insertion past the end; no tokens of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "lists/KFPartSwitcher.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

namespace {

// A switched part that counts how often it is closed.
class CountedPart : public TKFLeafPart {
public:
    // The count goes up before the call is handed on, so it covers every call made through the
    // virtual method, and a test can tell a part closed once from one closed twice or not at all.
    void Close() override
    {
        ++closes;
        TKFLeafPart::Close();
    }
    int closes = 0;
};

// The switcher's parent: keeps every message 5 that reaches it.
class ValueOwner : public TKFNodePart {
public:
    // Only message 5 is recorded, and every message still goes on to the node part, whose answer
    // is returned. The senders are kept as bare pointers, to be compared by identity.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageValueChanged)
            changes.push_back(sender);
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    std::vector<TKFResponder*> changes;
};

// Builds window, owner and switcher from the outside in, then hands over three parts with the IDs
// 1 to 3. Bounds start at (0, 0) on each level, so a rectangle in the switcher has the same
// coordinates in the window.
class PartSwitcher : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(300, 200));
        TKRCountedPtrOut<ValueOwner>(&owner).AdoptNew(new ValueOwner);
        owner->SetBounds(TKRRect(0, 0, 300, 200), false, false);
        window->AddChild(owner);
        TKFPartSwitcher::Create(switcher);
        switcher->SetBounds(TKRRect(0, 0, 200, 100), false, false);
        owner->AddChild(switcher);
        parts = Parts(3);
        // The array takes bare interface pointers. The counted references stay in the fixture's
        // own vector, so a test can still read a part after the switcher has let it go.
        TKRArray<IKFPart*> list;
        for (const auto& part : parts)
            list.Append(part->AsPart());
        switcher->SetSwitchedParts(list);
    }
    void TearDown() override
    {
        // Queued actions go first, while the parts and the window still exist. The window is
        // closed before the base class takes its own setup down.
        app->DropQueued();
        parts.clear();
        switcher = nullptr;
        owner = nullptr;
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }

    // Numbers the parts from 1, so in the fixture's list a part's ID is its index plus 1. A second
    // batch repeats those IDs, and the tests that compare IDs give it new ones.
    static std::vector<TKRCountedPtr<CountedPart>> Parts(int n)
    {
        std::vector<TKRCountedPtr<CountedPart>> made;
        for (int i = 0; i < n; ++i) {
            TKRCountedPtr<CountedPart> part;
            TKRCountedPtrOut<CountedPart>(&part).AdoptNew(new CountedPart);
            part->SetPartID(i + 1);
            made.push_back(part);
        }
        return made;
    }
    // Shown and enabled, per switched part, as "1" or "0" each.
    std::string States()
    {
        // With three parts and the middle one current the text is "00 11 00". A digit pair such as
        // "10" means shown but disabled.
        std::string out;
        for (int32_t i = 0; i < switcher->GetPartCount(); ++i) {
            TKFLeafPart* part = TKFLeafPart::FromPart(switcher->GetSwitchedPart(uint32_t(i)));
            out += std::string(part->IsShown() ? "1" : "0") + (part->IsEnabled() ? "1" : "0");
            // The blank goes between entries only, so the expected strings have none at the end.
            out += i + 1 < switcher->GetPartCount() ? " " : "";
        }
        return out;
    }
    // The part IDs of the list, in order.
    std::vector<int32_t> IDs()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < switcher->GetPartCount(); ++i)
            out.push_back(switcher->GetSwitchedPart(uint32_t(i))->GetPartID());
        return out;
    }
    // Null when no part is shown, which goes with the index -1.
    IKFPart* Shown() { return switcher->GetCurrentPart(); }

    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<ValueOwner> owner;
    TKRCountedPtr<TKFPartSwitcher> switcher;
    std::vector<TKRCountedPtr<CountedPart>> parts;
};

TEST_F(PartSwitcher, SetPartsAdoptsThemHiddenAndDisabledAndShowsNone)
{
    EXPECT_STREQ(switcher->GetClassName(), "TKFPartSwitcher");
    EXPECT_EQ(switcher->GetPartCount(), 3);
    EXPECT_EQ(switcher->GetCurrentIndex(), -1);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(States(), "00 00 00");
    for (const auto& part : parts)
        EXPECT_EQ(part->GetParentLeafPtr(), switcher.Get());
    EXPECT_EQ(switcher->GetChildCount(), 3);

    // Counted as the part; the interface leads back to it.
    IKFPartSwitcher* side = switcher;
    // The count is read before the interface is used, so the two checks hold however many
    // references the fixture and the tree keep.
    const uint32_t count = switcher->GetRefCount();
    EXPECT_EQ(side->AddRef(), count + 1);
    EXPECT_EQ(side->Release(), count);
    EXPECT_EQ(side->GetPart(), switcher->AsPart());

    // No tokens of its own: the record is the node part's.
    TKRstrstream node(KRTranscoderUTF8), own(KRTranscoderUTF8);
    // The qualified call skips the virtual override and writes the node part's tokens alone, which
    // gives the text to compare with.
    switcher->TKFNodePart::WriteTokens(node);
    switcher->WriteTokens(own);
    EXPECT_EQ(WrittenText(own), WrittenText(node));
    EXPECT_EQ(switcher->GetSectionKey(), KFCode("Node"));

    TKRCountedPtr<TKFLeafPart> made;
    // Creating by name and then casting shows that the name is registered and leads to this class.
    KFCreateDefaultPart(TKRString255("TKFPartSwitcher"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<TKFPartSwitcher*>(made.Get()), nullptr);
}

TEST_F(PartSwitcher, SwitchingShowsOnePartAtATime)
{
    switcher->SwitchTo(1);
    EXPECT_EQ(switcher->GetCurrentIndex(), 1);
    EXPECT_EQ(Shown(), parts[1]->AsPart());
    EXPECT_EQ(States(), "00 11 00");
    // The part shown before must go back to "00" in the same step, so no two parts are on at once.
    switcher->SwitchTo(2);
    EXPECT_EQ(States(), "00 00 11");

    // The current index again does nothing, not even enabling.
    parts[2]->SetEnabled(false);
    // Emptied so that what is found afterwards can only come from the repeated switch.
    window->invalidated.clear();
    switcher->SwitchTo(2);
    // "10" is the proof: had the switch been carried out again, the part would be enabled and read
    // "11".
    EXPECT_EQ(States(), "00 00 10");
    EXPECT_TRUE(window->invalidated.empty());

    // Outside the list: nothing.
    for (int32_t index : {3, -1, 40})
        switcher->SwitchTo(index);
    // 3 is one past the last index of three parts. -1, though it is the value reported for no
    // part, does not hide the current one.
    EXPECT_EQ(switcher->GetCurrentIndex(), 2);
}

TEST_F(PartSwitcher, TheIn32ValueIsTheShownIndex)
{
    const TKRRect whole(0, 0, 200, 100);
    // Looks for this exact rectangle instead of counting entries, because the parts being shown
    // and hidden may add rectangles of their own.
    auto invalidatedWhole = [&] {
        for (const TKRRect& rect : window->invalidated)
            if (rect == whole)
                return true;
        return false;
    };
    switcher->SwitchTo(0);
    window->invalidated.clear();
    const int32_t two = 2;
    switcher->SetValue(&two, KFValueTypeInt32, true, true);
    EXPECT_EQ(States(), "00 00 11");
    // Starts at a value that is no index, so a read that stored nothing would show up.
    int32_t value = -7;
    switcher->GetValue(&value, KFValueTypeInt32);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(invalidatedWhole());
    // Exactly one entry, so neither the setup nor the plain SwitchTo(0) above told the owner
    // anything.
    EXPECT_EQ(owner->changes, std::vector<TKFResponder*>{switcher->AsResponder()});

    // Without the two flags: switched, the switcher not invalidated, no message.
    window->invalidated.clear();
    const int32_t one = 1;
    switcher->SetValue(&one, KFValueTypeInt32, false, false);
    EXPECT_EQ(States(), "00 11 00");
    EXPECT_FALSE(invalidatedWhole());
    // Still the one message from the first SetValue.
    EXPECT_EQ(owner->changes.size(), 1u);

    // Other types are the node part's: its value stays the index.
    const int16_t small = 0;
    // 0 would be a valid index. If this type were taken as a switch, the value read next would be
    // 0 and not 1.
    switcher->SetValue(&small, KFValueTypeInt16, false, false);
    switcher->GetValue(&value, KFValueTypeInt32);
    EXPECT_EQ(value, 1);
}

TEST_F(PartSwitcher, RemovingTheShownPartShowsNoneRemovingPartsBeforeItShiftsIt)
{
    switcher->SwitchTo(2);
    // Both removed parts lie before the shown one, so its index drops from 2 to 0 while the same
    // part stays current.
    switcher->RemoveSwitchedParts(0, 2);
    EXPECT_EQ(switcher->GetCurrentIndex(), 0);
    EXPECT_EQ(Shown(), parts[2]->AsPart());
    EXPECT_EQ(IDs(), std::vector<int32_t>{3});
    for (int i : {0, 1}) {
        // A removed part loses its parent and is closed exactly once. It can still be read because
        // the fixture holds a reference.
        EXPECT_EQ(parts[i]->GetParentLeafPtr(), nullptr) << i;
        EXPECT_EQ(parts[i]->closes, 1) << i;
    }

    switcher->RemoveSwitchedParts(0, 1);
    EXPECT_EQ(switcher->GetCurrentIndex(), -1);
    EXPECT_EQ(Shown(), nullptr);
    // Removal also hides and disables the part that was on, so it does not leave in the "11"
    // state.
    EXPECT_FALSE(parts[2]->IsShown());
    EXPECT_FALSE(parts[2]->IsEnabled());
    EXPECT_EQ(parts[2]->closes, 1);
    EXPECT_EQ(switcher->GetPartCount(), 0);
}

TEST_F(PartSwitcher, RemovingPastTheEndStopsAtItAndAfterTheShownPartKeepsIt)
{
    switcher->SwitchTo(0);
    // Only the indexes 1 and 2 exist from the start asked for, so the count of 10 is cut to 2.
    switcher->RemoveSwitchedParts(1, 10);
    EXPECT_EQ(IDs(), std::vector<int32_t>{1});
    EXPECT_EQ(switcher->GetCurrentIndex(), 0);
    EXPECT_EQ(parts[1]->closes + parts[2]->closes, 2);
    // Ranges that hold no part remove nothing.
    switcher->RemoveSwitchedParts(5, 1);
    // A negative start is refused here, whereas an insertion at a negative index appends.
    switcher->RemoveSwitchedParts(-1, 1);
    switcher->RemoveSwitchedParts(0, 0);
    EXPECT_EQ(IDs(), std::vector<int32_t>{1});
    EXPECT_EQ(switcher->GetCurrentIndex(), 0);
}

TEST_F(PartSwitcher, InsertingAtOrBeforeTheShownPartKeepsItShown)
{
    switcher->SwitchTo(1);
    std::vector<TKRCountedPtr<CountedPart>> more = Parts(3);
    // New IDs, since Parts() numbers these 1 to 3 again and the order check could not tell them
    // from the fixture's.
    more[0]->SetPartID(11);
    more[1]->SetPartID(12);
    more[2]->SetPartID(13);
    // An insertion at the shown index goes in front of the shown part, which moves from 1 to 2.
    switcher->InsertSwitchedPart(1, more[0]->AsPart());
    EXPECT_EQ(switcher->GetCurrentIndex(), 2);
    EXPECT_EQ(Shown(), parts[1]->AsPart());
    switcher->InsertSwitchedPart(0, more[1]->AsPart());
    EXPECT_EQ(switcher->GetCurrentIndex(), 3);
    // Index 4 lies behind the shown part at 3, so the current index stays.
    switcher->InsertSwitchedPart(4, more[2]->AsPart());
    EXPECT_EQ(switcher->GetCurrentIndex(), 3);
    EXPECT_EQ(IDs(), (std::vector<int32_t>{12, 1, 11, 2, 13, 3}));
    EXPECT_EQ(States(), "00 00 00 11 00 00");
    for (const auto& part : more)
        EXPECT_EQ(part->GetParentLeafPtr(), switcher.Get());
}

TEST_F(PartSwitcher, AnInsertionPastTheEndAppends)
{
    // Leaves two parts, so the next free index is 2.
    switcher->RemoveSwitchedParts(2, 1);
    ASSERT_EQ(switcher->GetPartCount(), 2);
    std::vector<TKRCountedPtr<CountedPart>> more = Parts(2);
    more[0]->SetPartID(9);
    more[1]->SetPartID(10);
    // Both 9 and -3 lie outside the list and end up at its end, in the order of the calls: index
    // 2, then index 3.
    switcher->InsertSwitchedPart(9, more[0]->AsPart());
    switcher->InsertSwitchedPart(-3, more[1]->AsPart());
    EXPECT_EQ(IDs(), (std::vector<int32_t>{1, 2, 9, 10}));
    // Every index names a part: switching to and removing them all works.
    switcher->SwitchTo(2);
    EXPECT_EQ(Shown(), more[0]->AsPart());
    switcher->SwitchTo(3);
    EXPECT_EQ(States(), "00 00 00 11");
    switcher->RemoveSwitchedParts(0, 4);
    EXPECT_EQ(switcher->GetPartCount(), 0);
    EXPECT_EQ(more[0]->closes, 1);
    EXPECT_EQ(more[1]->closes, 1);

    // A null part is no entry either.
    switcher->InsertSwitchedPart(0, nullptr);
    // The list has two elements but gives one entry, as the null is skipped. The part in it was
    // removed and closed before and is taken in again.
    TKRArray<IKFPart*> withHole;
    withHole.Append(more[0]->AsPart());
    withHole.Append(nullptr);
    switcher->SetSwitchedParts(withHole);
    EXPECT_EQ(IDs(), std::vector<int32_t>{9});
}

TEST_F(PartSwitcher, AnEmptyListRemovesAndClosesEveryPartAndShowsNone)
{
    switcher->SwitchTo(1);
    switcher->SetSwitchedParts(TKRArray<IKFPart*>());
    EXPECT_EQ(switcher->GetPartCount(), 0);
    EXPECT_EQ(switcher->GetCurrentIndex(), -1);
    EXPECT_EQ(Shown(), nullptr);
    for (const auto& part : parts) {
        EXPECT_EQ(part->closes, 1);
        EXPECT_EQ(part->GetParentLeafPtr(), nullptr);
    }
    // This was the shown part. Clearing the list hides it just as removing it singly does.
    EXPECT_FALSE(parts[1]->IsShown());
    EXPECT_EQ(switcher->GetChildCount(), 0);
}

TEST_F(PartSwitcher, DisconnectingEmptiesTheListButTheChildrenStay)
{
    switcher->SwitchTo(0);
    // Taken while the list still holds its reference; Disconnect gives back that one and no other.
    // Being a child is separate, so the child count stays 3.
    const uint32_t held = parts[0]->GetRefCount();
    switcher->Disconnect();
    EXPECT_EQ(switcher->GetPartCount(), 0);
    EXPECT_EQ(switcher->GetCurrentPart(), nullptr);
    EXPECT_EQ(parts[0]->GetRefCount(), held - 1);
    EXPECT_EQ(switcher->GetChildCount(), 3);
}

} // namespace
