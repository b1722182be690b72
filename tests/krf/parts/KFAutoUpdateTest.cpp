// Bound values: the member list of a value control in its 'AUMb' block, located through
// a members finder (or a node part that answers the look-up) above the control in small
// part trees, and the value handed to each member as message 15.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFPartRegistry.h"
#include "support/StreamTestSupport.h"

namespace {

// The codes are padded with blanks to four characters. The block shows them without the padding,
// as "UMID A", and reading that gives the padded code again.
constexpr int32_t kA = static_cast<int32_t>(KFCode("A   "));
constexpr int32_t kB = static_cast<int32_t>(KFCode("B   "));

// A part that records the values it is handed.
class MemberPart : public TKFLeafPart {
public:
    explicit MemberPart(int32_t id) { SetPartID(id); }
    // Keeps the address it is handed, not what it points to, so a test can check that the very
    // same value arrived. Returning 1 reports the message as handled; all other messages go to the
    // base class.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageAutoUpdateValue)
            return TKFLeafPart::HandleMessage(code, sender, data);
        senders.push_back(sender);
        values.push_back(reinterpret_cast<void*>(data));
        return 1;
    }
    using TKFLeafPart::HandleMessage;
    std::vector<TKFResponder*> senders;
    std::vector<void*> values;
};

// A node part that counts the look-ups passing through it.
class CountingNode : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // Counted before the base class sees it, so a look-up counts whether or not this node
        // answers it. One answered further down never gets here, which is how a test tells that a
        // finder stopped it.
        if (code == KFPartMessageLocateMembers)
            ++lookUps;
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    using TKFNodePart::HandleMessage;
    int lookUps = 0;
};

template <class T, class... Args> TKRCountedPtr<T> Make(Args... args)
{
    TKRCountedPtr<T> part;
    TKRCountedPtrOut<T>(&part).AdoptNew(new T(args...));
    return part;
}

// Copies the list into a standard vector, which the test framework can compare and print in one
// go.
std::vector<int32_t> IDs(const TKFAutoUpdate& record)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < record.GetMemberIDs().GetCount(); ++i)
        ids.push_back(record.GetMemberIDs()[i]);
    return ids;
}

std::vector<TKFLeafPart*> Parts(const TKRCountedPtrArray<TKFLeafPart>& list)
{
    std::vector<TKFLeafPart*> parts;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        parts.push_back(list[i]);
    return parts;
}

// outer (counts) > finder or plain node > control, member A, node > member B; member C
// bears no listed ID, member P is outside the tree.
class AutoUpdate : public testing::Test {
protected:
    // Leaves the record with three IDs but not located: the look-up happens only when a test calls
    // UpdateMembers. The flag decides whether the node directly above the control is a finder or a
    // plain counting node.
    void Build(bool withFinder)
    {
        outer = Make<CountingNode>();
        if (withFinder) {
            TKRCountedPtr<TKFAutoUpdateMembersFinder> finder;
            TKFAutoUpdateMembersFinder::Create(finder);
            middle = finder.Get();
        } else {
            // The temporary keeps the new node alive until middle has taken its own reference.
            middle = Make<CountingNode>().Get();
        }
        outer->AddChild(middle);
        middle->AddChild(control);
        middle->AddChild(a);
        inner = Make<TKFNodePart>();
        middle->AddChild(inner);
        inner->AddChild(b);
        middle->AddChild(c);
        TKRArray<int32_t> ids;
        ids.Append(kA);
        ids.Append(kB);
        // No part in the tree bears this ID, so locating has to pass over it without failing or
        // leaving a gap.
        ids.Append(static_cast<int32_t>(KFCode("none")));
        record.SetMemberIDs(ids);
    }
    void TearDown() override
    {
        // The record lets go of the parts first, then the leaves leave their parents.
        record.ResetMembers();
        // Children and parents refer to each other: the trees are taken apart.
        for (TKFLeafPart* part : {control.Get(), a.Get(), b.Get(), c.Get()})
            part->RemoveFromParent();
        // Emptying the child list also frees parts that a test added itself, such as a late
        // member. The check for null is needed because a test may never call Build.
        for (TKFNodePart* node : {inner.Get(), middle.Get()})
            if (node) {
                node->GetChildren().SetCount(0);
                node->RemoveFromParent();
            }
    }

    TKRCountedPtr<MemberPart> control = Make<MemberPart>(static_cast<int32_t>(KFCode("ctrl")));
    TKRCountedPtr<MemberPart> a = Make<MemberPart>(kA);
    TKRCountedPtr<MemberPart> b = Make<MemberPart>(kB);
    TKRCountedPtr<MemberPart> c = Make<MemberPart>(static_cast<int32_t>(KFCode("C   ")));
    TKRCountedPtr<MemberPart> p = Make<MemberPart>(0);
    TKRCountedPtr<CountingNode> outer;
    TKRCountedPtr<TKFNodePart> middle;
    TKRCountedPtr<TKFNodePart> inner;
    TKFAutoUpdate record;
    int value = 42;
};

TEST_F(AutoUpdate, ARecordWithoutMembersWritesNoBlock)
{
    // A record with no IDs writes nothing at all, not even an empty block.
    TKRstrstream out(KRTranscoderUTF8);
    record.Write(KFAutoUpdateBlockKey, out);
    EXPECT_EQ(WrittenText(out), "");

    TKRArray<int32_t> ids;
    ids.Append(kA);
    ids.Append(static_cast<int32_t>(KFCode("Sl2 ")));
    record.SetMemberIDs(ids);
    TKRstrstream written(KRTranscoderUTF8);
    record.Write(KFAutoUpdateBlockKey, written);
    EXPECT_EQ(WrittenText(written), "AUMb {\r\nUMID A\r\nUMID Sl2\r\n}\r\n");

    // Read back at the block: the same IDs.
    TextInput in(WrittenText(written));
    // Takes the block's key off the input, since Read expects to begin at the opening brace, as
    // the texts of the next test do.
    KRReadTokenKey(*in);
    TKFAutoUpdate back;
    back.Read(*in);
    EXPECT_EQ(IDs(back), IDs(record));
}

TEST_F(AutoUpdate, ReadingMembersAAndBLeavesTheRecordUnlocated)
{
    Build(true);
    // Locating first and adding a procedural member gives both lists something to lose, so the
    // empty lists further down show that Read cleared them.
    record.UpdateMembers(control, &value, nullptr);
    ASSERT_TRUE(record.IsLocated());
    record.AddProceduralMember(p);

    // Keys that the record does not know are passed over, with a nested block as well as with a
    // plain value; B, which stands after the nested block, must still be read.
    TextInput in("{\r\nUMID A\r\nSkip { x 1 }\r\nUMID B\r\nOthr 7\r\n}\r\n");
    record.Read(*in);
    // Reading appends: the three IDs from Build stay in front and the two that were read follow,
    // even though they repeat A and B.
    EXPECT_EQ(IDs(record),
              std::vector<int32_t>({kA, kB, static_cast<int32_t>(KFCode("none")), kA, kB}));
    EXPECT_FALSE(record.IsLocated());
    EXPECT_EQ(record.GetMembers().GetCount(), 0u);
    EXPECT_EQ(record.GetProceduralMembers().GetCount(), 0u);

    TKFAutoUpdate fresh;
    TextInput again("{ UMID A UMID B }");
    fresh.Read(*again);
    EXPECT_EQ(IDs(fresh), std::vector<int32_t>({kA, kB}));
    EXPECT_FALSE(fresh.IsLocated());

    // The input ends before the closing brace, which Read reports by an exception instead of
    // accepting the ID it has so far.
    TextInput broken("{ UMID A");
    EXPECT_THROW(fresh.Read(*broken), TKRException);
}

TEST_F(AutoUpdate, AFinderLocatesOnceAndEveryMemberGetsTheValue)
{
    Build(true);
    record.UpdateMembers(control, &value, nullptr);
    EXPECT_TRUE(record.IsLocated());
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({a.Get(), b.Get()}))
        << "in the order of the IDs; an ID without a part is skipped";
    EXPECT_EQ(outer->lookUps, 0) << "the finder answered";
    for (MemberPart* member : {a.Get(), b.Get()}) {
        ASSERT_EQ(member->values.size(), 1u);
        EXPECT_EQ(member->values[0], &value);
        EXPECT_EQ(member->senders[0], control.Get());
    }
    EXPECT_TRUE(c->values.empty());
    EXPECT_TRUE(control->values.empty());

    // Located: a part that now bears a listed ID is not looked for again.
    TKRCountedPtr<MemberPart> late = Make<MemberPart>(kA);
    middle->AddChild(late);
    record.UpdateMembers(control, &value, nullptr);
    // The second update reaches the members found the first time, so A has two values now and the
    // late part with the same ID has none.
    EXPECT_EQ(a->values.size(), 2u);
    EXPECT_TRUE(late->values.empty());
}

TEST_F(AutoUpdate, WithoutAFinderOnlyProceduralMembersGetTheValueAndEveryUpdateAsksAgain)
{
    Build(false);
    record.AddProceduralMember(p);
    record.UpdateMembers(control, &value, nullptr);
    // The look-up went past the plain node to the outermost one and found no answer, so the record
    // stays unlocated and its IDs lead to no part.
    EXPECT_FALSE(record.IsLocated());
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({p.Get()}));
    ASSERT_EQ(p->values.size(), 1u);
    EXPECT_EQ(p->values[0], &value);
    EXPECT_TRUE(a->values.empty());
    EXPECT_TRUE(b->values.empty());
    EXPECT_EQ(outer->lookUps, 1);
    record.UpdateMembers(control, &value, nullptr);
    EXPECT_EQ(outer->lookUps, 2) << "asked again";
    EXPECT_EQ(p->values.size(), 2u);
    // Asking again does not pile up members: after two updates the procedural one is still listed
    // once.
    EXPECT_EQ(record.GetMembers().GetCount(), 1u);
}

TEST_F(AutoUpdate, ANodeThatAnswersTheLookUpStandsForAFinder)
{
    Build(false);
    TextInput in("OtoF 1\r\n");
    // Reads the key "OtoF" off the input, so that ReadToken finds the value 1 next. With it set,
    // the plain counting node answers the look-up as a finder would.
    KRReadTokenKey(*in);
    middle->ReadToken(KFCode("OtoF"), *in);
    record.UpdateMembers(control, &value, nullptr);
    EXPECT_TRUE(record.IsLocated());
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({a.Get(), b.Get()}));
    EXPECT_EQ(a->values.size(), 1u);
}

TEST_F(AutoUpdate, AnExcludedMemberGetsNoValueButKeepsItsPlace)
{
    Build(true);
    TKRCountedPtrArray<TKFLeafPart> excluded;
    excluded.Append(a.Get());
    // The exclusion holds for this one update only. The record still locates both members, so the
    // next update without a list gives A its first value.
    record.UpdateMembers(control, &value, &excluded);
    EXPECT_TRUE(a->values.empty());
    EXPECT_EQ(b->values.size(), 1u);
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({a.Get(), b.Get()}));
    record.UpdateMembers(control, &value, nullptr);
    EXPECT_EQ(a->values.size(), 1u);
}

TEST_F(AutoUpdate, AProceduralMemberAddedBeforeLocatingAppearsOnce)
{
    Build(true);
    record.AddProceduralMember(a);
    record.AddProceduralMember(a);
    record.AddProceduralMember(p);
    EXPECT_EQ(record.GetMembers().GetCount(), 0u) << "not located yet";
    // A was added twice but is kept once, which with P makes two.
    EXPECT_EQ(record.GetProceduralMembers().GetCount(), 2u);
    record.UpdateMembers(control, &value, nullptr);
    // Members found by ID come first, in the order of the IDs, and procedural ones follow. A is
    // both, so it keeps its earlier place and gets the value only once.
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({a.Get(), b.Get(), p.Get()}));
    EXPECT_EQ(a->values.size(), 1u);

    // Located: a new procedural member joins at once.
    TKRCountedPtr<MemberPart> q = Make<MemberPart>(0);
    record.AddProceduralMember(q);
    EXPECT_EQ(record.GetMembers().GetCount(), 4u);
    record.AddProceduralMember(b);
    EXPECT_EQ(record.GetMembers().GetCount(), 4u) << "a member already";
    // B was already a member through its ID, so it is not noted as procedural either; A, P and Q
    // are the three.
    EXPECT_EQ(record.GetProceduralMembers().GetCount(), 3u);
}

TEST_F(AutoUpdate, RemovingAMemberDropsItsFirstIDAndItsProceduralPlace)
{
    Build(true);
    record.AddProceduralMember(p);
    record.UpdateMembers(control, &value, nullptr);
    // A part that bears a listed ID takes that ID with it, so a later look-up would not bring it
    // back.
    record.RemoveMember(a);
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({b.Get(), p.Get()}));
    EXPECT_EQ(IDs(record), std::vector<int32_t>({kB, static_cast<int32_t>(KFCode("none"))}));
    record.RemoveMember(p);
    EXPECT_EQ(Parts(record.GetMembers()), std::vector<TKFLeafPart*>({b.Get()}));
    EXPECT_EQ(record.GetProceduralMembers().GetCount(), 0u);
    EXPECT_EQ(IDs(record).size(), 2u) << "a part without ID leaves the IDs alone";

    // Forgets what was located but keeps the IDs, so that the next update can look the parts up
    // afresh.
    record.ResetMembers();
    EXPECT_FALSE(record.IsLocated());
    EXPECT_EQ(record.GetMembers().GetCount(), 0u);
    EXPECT_EQ(IDs(record).size(), 2u);
}

TEST(AutoUpdateFinder, IsRegisteredAndAnswersOnlyTheLookUp)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255("TKFAutoUpdateMembersFinder"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFAutoUpdateMembersFinder");
    EXPECT_TRUE(part->IsNodePart());
    // The data of this message carries the record to fill; the finder must cope with 0 there and
    // still report the message as handled.
    EXPECT_EQ(part->HandleMessage(KFPartMessageLocateMembers, nullptr, 0), 1)
        << "without a record: handled";
    // Any value message sent to the finder itself is refused with 0, as it is no member.
    EXPECT_EQ(part->HandleMessage(KFPartMessageAutoUpdateValue, nullptr, 0), 0);
}

} // namespace
