/*
 * Checks how a family files its class records, which one it picks for an id, and how a record
 * turns into a component. Records are added through AddBuiltInClass with hand-made ids, then
 * looked up by class id, version, position or identifier. Creation runs in two steps: a creation
 * function makes the component, then the class's creator, if it has one, supplies the
 * implementation inside it. Counters and lists outside the objects record those calls, and the
 * fixture resets them before every test. The last test puts families into groups and shows which
 * questions a group passes on to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "support/ResourceFileBuilder.h"

namespace componentfamilytest {

// Name and properties may be left out; among the properties only the exact text "Hidden" has an
// effect in these tests.
TCOMPRecord Record(uint32_t classId, int32_t version, const char* name = "",
                   const char* properties = "")
{
    TCOMPRecord record;
    record.familyId = FourCC("fami");
    record.classId = classId;
    record.classVersion = version;
    record.name.SetCString(name);
    record.properties.SetCString(properties);
    record.description.SetCString("what it does");
    return record;
}

// The two identifiers share their first word and differ in the rest, so a search that compares the
// wrong one finds nothing. Ids(5), for example, has the class identifier {5, 4, 5, 6}.
TComponentIdentifiers Ids(uint32_t word)
{
    TComponentIdentifiers ids;
    ids.interfaceId = KRInterfaceId{{word, 1, 2, 3}};
    ids.classId = KRInterfaceId{{word, 4, 5, 6}};
    return ids;
}

int gMade = 0;
// Counts the components made by the family's own function, so a test can tell whether that
// function ran or another one was used.
void MakePlain(TKRCountedPtr<TComponent>& out)
{
    ++gMade;
    TComponent::Create(out);
}

// A built-in implementation that remembers its owner; its creator can also make none.
class Builtin final : public IKRBuiltInImplementation {
public:
    KRErr QueryInterface(const KRInterfaceId&, void* slot) override
    {
        // Refuses every interface, so whatever the component answers does not come from here.
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++fCount; }
    uint32_t Release() override
    {
        // The new count is kept in a local because the object, and fCount with it, is gone after
        // delete.
        const uint32_t count = --fCount;
        if (count == 0) {
            ++destroyed;
            delete this;
        }
        return count;
    }
    // Stores the pointer without a reference. The tests only compare its address and never call
    // through it, as the component may be gone by then.
    void SetOwnerComponent(IKRUnknown* component) override { owners.push_back(component); }

    // Static, because the creator is a plain function with no object to report to, and because
    // destroyed has to be readable after the object is gone.
    static inline std::vector<IKRUnknown*> owners;
    static inline std::vector<KRInterfaceId> asked;
    static inline int destroyed = 0;
    static inline bool makeNone = false;

private:
    // Private, so the object can end only through Release.
    ~Builtin() = default;
    // Starts at 1, the reference that AdoptNew takes over without adding another. One Release by
    // that holder is then enough to destroy it.
    uint32_t fCount = 1;
};

// Notes the request before deciding, so a refused call is recorded too. When it makes none it
// leaves out as it was and throws nothing.
void MakeBuiltin(const KRInterfaceId& classIdentifier, TKRCountedPtr<IKRBuiltInImplementation>& out)
{
    Builtin::asked.push_back(classIdentifier);
    if (!Builtin::makeNone)
        TKRCountedPtrOut<IKRBuiltInImplementation>(&out).AdoptNew(new Builtin);
}

class Families : public testing::Test {
protected:
    void SetUp() override
    {
        // These outlive the fixture object, so without a reset one test would see the counts of
        // another.
        gMade = 0;
        Builtin::owners.clear();
        Builtin::asked.clear();
        Builtin::destroyed = 0;
        Builtin::makeNone = false;
    }
    TComponentFamily Family(KRComponentCreationFunction creation = MakePlain,
                            uint32_t defaultClass = KRNoClassCode)
    {
        // Returned as a temporary, which C++17 constructs directly in the caller's variable, so
        // the family is neither copied nor moved.
        return TComponentFamily(FourCC("fami"), TKRString63("Family"), nullptr, creation,
                                defaultClass, -1, 1);
    }
};

// Separates the lookups that choose by version from those that do not. FindClass takes the
// greatest version above zero, FindClassVersion wants an exact match, and FindClassByIdentifier
// ignores the version.
TEST_F(Families, TheGreatestVersionAboveZeroIsTheClassAndTheFirstOfEqualOnes)
{
    TComponentFamily family = Family();
    TComponentClass* five = family.AddBuiltInClass(Record(FourCC("Vers"), 5), nullptr, Ids(1),
                                                   nullptr, 10, nullptr, nullptr);
    TComponentClass* nine = family.AddBuiltInClass(Record(FourCC("Vers"), 9), nullptr, Ids(2),
                                                   nullptr, 11, nullptr, nullptr);
    // Added last with a version between the other two, so neither the first nor the latest record
    // wins by its place.
    family.AddBuiltInClass(Record(FourCC("Vers"), 7), nullptr, Ids(3), nullptr, 12, nullptr,
                           nullptr);
    EXPECT_EQ(family.FindClass(FourCC("Vers")), nine);
    EXPECT_EQ(family.FindClassVersion(FourCC("Vers"), 5), five);
    EXPECT_EQ(family.FindClassVersion(FourCC("Vers"), 6), nullptr);

    family.AddBuiltInClass(Record(FourCC("None"), 0), nullptr, Ids(4), nullptr, 13, nullptr,
                           nullptr);
    family.AddBuiltInClass(Record(FourCC("None"), -3), nullptr, Ids(5), nullptr, 14, nullptr,
                           nullptr);
    // Records exist, but 0 and -3 are not above zero, so the id is treated like one that was never
    // added.
    EXPECT_EQ(family.FindClass(FourCC("None")), nullptr);
    EXPECT_EQ(family.FindClass(FourCC("Miss")), nullptr);

    TComponentClass* first = family.AddBuiltInClass(Record(FourCC("Same"), 4), nullptr, Ids(6),
                                                    nullptr, 15, nullptr, nullptr);
    // An equal version does not replace the one already found.
    family.AddBuiltInClass(Record(FourCC("Same"), 4), nullptr, Ids(7), nullptr, 16, nullptr,
                           nullptr);
    EXPECT_EQ(family.FindClass(FourCC("Same")), first);

    // One list per class id, in the order of their first registration.
    EXPECT_EQ(family.CountClasses(), 3);
    EXPECT_EQ(family.IndexOfClass(FourCC("Vers")), 0);
    EXPECT_EQ(family.IndexOfClass(FourCC("Same")), 2);
    EXPECT_EQ(family.IndexOfClass(FourCC("Miss")), -1);
    EXPECT_EQ(family.GetClassAt(0), nine);
    // 'None' still takes up position 1 and counts as a class id, though neither of its records can
    // be chosen. Callers that walk the positions have to expect null inside the range as well as
    // past its end.
    EXPECT_EQ(family.GetClassAt(1), nullptr);
    EXPECT_EQ(family.GetClassAt(2), first);
    EXPECT_EQ(family.GetClassAt(3), nullptr);
    ASSERT_EQ(family.CountClassIdLists(), 3u);
    EXPECT_EQ(family.GetClassIdList(0)->records.GetCount(), 3u);
    EXPECT_EQ(family.GetClassIdList(0)->classId, FourCC("Vers"));
    // By identifier, list by list: the first match, whatever its version.
    EXPECT_EQ(family.FindClassByIdentifier(KRInterfaceId{{1, 4, 5, 6}}), five);
    EXPECT_EQ(family.FindClassByIdentifier(KRInterfaceId{{5, 4, 5, 6}})->GetClassVersion(), -3);
    EXPECT_EQ(family.FindClassByIdentifier(KRInterfaceId{{9, 4, 5, 6}}), nullptr);
}

// A class record is put together from three sources: the record's own texts and numbers, the
// optional companions, and the family's creation function.
TEST_F(Families, ARecordTakesTheRecordsCompanionsAndTheFamilysValues)
{
    TComponentFamily family = Family();
    TComponentUIInfo ui;
    // Only some places are set, with differing values, so a shifted copy would show.
    ui.values[0] = 500;
    ui.values[3] = 9;
    ui.flag = 0;
    TComponentInfo info;
    info.preferencesId = FourCC("Pref");
    info.flags[1] = 0x10;
    TComponentClass* full = family.AddBuiltInClass(Record(FourCC("Full"), 3, "Full name", "Hidden"),
                                                   nullptr, Ids(8), MakeBuiltin, 300, &ui, &info);
    EXPECT_EQ(full->GetClassID(), FourCC("Full"));
    EXPECT_EQ(full->GetFamilyID(), FourCC("fami"));
    EXPECT_STREQ(full->GetName().GetCString(), "Full name");
    EXPECT_STREQ(full->GetDescription().GetCString(), "what it does");
    EXPECT_EQ(full->GetClassVersion(), 3);
    EXPECT_EQ(full->GetResourceID(), 300);
    // This function comes from the family, while the creator on the next line was given with the
    // class. The first makes the component, the second what goes inside it.
    EXPECT_EQ(full->GetCreationFunction(), &MakePlain);
    EXPECT_EQ(full->GetCreator(), &MakeBuiltin);
    EXPECT_EQ(full->GetModule(), nullptr);
    EXPECT_EQ(full->GetKind(), KRComponentClassBuiltIn);
    EXPECT_EQ(full->GetUIValues()[0], 500u);
    EXPECT_EQ(full->GetUIValues()[3], 9u);
    EXPECT_EQ(full->GetUIFlag(), 0u);
    EXPECT_EQ(full->GetPreferencesID(), FourCC("Pref"));
    EXPECT_EQ(full->GetFlagWords()[1], 0x10);
    EXPECT_EQ(full->GetClassIdentifier(), (KRInterfaceId{{8, 4, 5, 6}}));
    EXPECT_EQ(full->GetInterfaceIdentifier(), (KRInterfaceId{{8, 1, 2, 3}}));
    EXPECT_TRUE(full->IsHidden());
    EXPECT_EQ(full->GetSecondCode(), KRNoClassCode);

    // Without companions: the defaults; hidden only for exactly "Hidden".
    for (const char* properties : {"hidden", "Hidden ", "", "Hid"}) {
        TComponentClass* plain =
            family.AddBuiltInClass(Record(FourCC("Plai"), 1, "", properties), nullptr, Ids(9),
                                   nullptr, 301, nullptr, nullptr);
        EXPECT_FALSE(plain->IsHidden()) << properties;
        EXPECT_EQ(plain->GetUIFlag(), 1u);
        EXPECT_EQ(plain->GetUIValues()[0], 0u);
        EXPECT_EQ(plain->GetPreferencesID(), 0u);
        EXPECT_EQ(plain->GetFlagWords()[0], 0xFFFF);
        // The kind follows from what the class has and not from the call that added it: with
        // neither creator nor module it is bare.
        EXPECT_EQ(plain->GetKind(), KRComponentClassBare);
    }
}

TEST_F(Families, AClassMakesItsComponentByItsKind)
{
    TComponentFamily family = Family();
    TComponentClass* builtin = family.AddBuiltInClass(Record(FourCC("Bilt"), 1, "Built"), nullptr,
                                                      Ids(20), MakeBuiltin, 1, nullptr, nullptr);
    TComponentClass* bare = family.AddBuiltInClass(Record(FourCC("Bare"), 1, "Bare"), nullptr,
                                                   Ids(21), nullptr, 2, nullptr, nullptr);

    // Kind 1: the creator's object, told its owner once and holding it uncounted.
    TKRCountedPtr<TComponent> made;
    builtin->CreateInstance(made, nullptr);
    ASSERT_NE(made.Get(), nullptr);
    // The component itself came from the family's function; the creator made only the
    // implementation.
    EXPECT_EQ(gMade, 1);
    EXPECT_EQ(Builtin::asked, std::vector<KRInterfaceId>{(KRInterfaceId{{20, 4, 5, 6}})});
    ASSERT_EQ(Builtin::owners.size(), 1u);
    // The casts go through IComponent to name one particular IKRUnknown base, since comparing
    // addresses makes sense only for the same base.
    EXPECT_EQ(Builtin::owners[0], static_cast<IKRUnknown*>(static_cast<IComponent*>(made.Get())));
    // The implementation's pointer to its owner adds no reference. If it did, the two would keep
    // each other alive, and the count of destroyed objects below would stay 0.
    EXPECT_EQ(made->GetRefCount(), 1u);
    EXPECT_EQ(made->GetClassRecord(), builtin);
    ASSERT_NE(made->GetImplementation(), nullptr);
    made = nullptr;
    EXPECT_EQ(Builtin::destroyed, 1);

    // A creator that makes nothing: no component.
    Builtin::makeNone = true;
    TKRCountedPtr<TComponent> nothing;
    // Filled beforehand to show that CreateInstance empties the pointer when nothing can be made.
    // TComponent::Create is called directly here and does not raise gMade.
    TComponent::Create(nothing);
    builtin->CreateInstance(nothing, nullptr);
    EXPECT_EQ(nothing.Get(), nullptr);
    // The component is made before the creator is asked, so the count rises to 2 even though that
    // component is then dropped.
    EXPECT_EQ(gMade, 2);

    // Neither module nor creator: the bare component, which knows its class.
    TKRCountedPtr<TComponent> plain;
    bare->CreateInstance(plain, nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    EXPECT_EQ(plain->GetImplementation(), nullptr);
    TKRString63 name;
    // The cast selects the overload that takes the string base class.
    plain->GetName(static_cast<TKRString&>(name));
    EXPECT_STREQ(name.GetCString(), "Bare");

    // A creation function given to the call is taken over the family's.
    struct Other : public TComponent {};
    // Static, so the lambda can use it without a capture; a lambda with captures would not convert
    // to a plain function pointer.
    static int others = 0;
    bare->CreateInstance(plain, [](TKRCountedPtr<TComponent>& out) {
        ++others;
        TKRCountedPtrOut<TComponent>(&out).AdoptNew(new Other);
    });
    EXPECT_EQ(others, 1);
    EXPECT_NE(dynamic_cast<Other*>(plain.Get()), nullptr);
    // Raised to 3 by the bare component above and unchanged by the last call, so the family's
    // function was not run as well.
    EXPECT_EQ(gMade, 3);
}

TEST_F(Families, WithoutACreationFunctionNoComponentIsMadeAtLine288)
{
    TComponentFamily family = Family(nullptr);
    TComponentClass* record = family.AddBuiltInClass(Record(FourCC("NoFn"), 1), nullptr, Ids(30),
                                                     nullptr, 1, nullptr, nullptr);
    TKRCountedPtr<TComponent> out;
    // An old component in the cell must not survive the failure: it is emptied although the call
    // ends in an exception.
    TComponent::Create(out);
    try {
        record->CreateInstance(out, nullptr);
        ADD_FAILURE() << "a component was made";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "comsupport/componentserver/ComponentClass");
        // The source name and line are part of what the exception reports, and they are compared
        // as fixed values. A change to either fails this test even when the error itself is the
        // same.
        EXPECT_EQ(e.GetLine(), 288);
    }
    EXPECT_EQ(out.Get(), nullptr);
    // A creation function that makes nothing fails the same way.
    EXPECT_THROW(record->CreateInstance(out, [](TKRCountedPtr<TComponent>&) {}), TKRException);
}

// The default class is looked up when it is asked for, so it may be registered after the family
// was made. Until then the family gives an empty pointer and no error.
TEST_F(Families, TheDefaultInstanceIsOfTheDefaultClass)
{
    TComponentFamily family = Family(MakePlain, FourCC("Dflt"));
    TKRCountedPtr<TComponent> out;
    family.CreateDefaultInstance(out);
    EXPECT_EQ(out.Get(), nullptr);
    EXPECT_EQ(family.GetDefaultClass(), nullptr);
    TComponentClass* record = family.AddBuiltInClass(Record(FourCC("Dflt"), 2, "Default"), nullptr,
                                                     Ids(40), nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(family.GetDefaultClass(), record);
    family.CreateDefaultInstance(out);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_EQ(out->GetClassRecord(), record);

    // 'void' has none, and empties what the cell held.
    TComponentFamily none = Family(MakePlain, KRNoClassCode);
    // A class is registered under the 'void' code itself, to show that the code means no default
    // and is not searched for.
    none.AddBuiltInClass(Record(KRNoClassCode, 2), nullptr, Ids(41), nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(none.GetDefaultClass(), nullptr);
    none.CreateDefaultInstance(out);
    EXPECT_EQ(out.Get(), nullptr);
}

// A group keeps pointers to families it does not own: first is a local variable and belongs to
// three groups here. The families are declared before the groups, so they are destroyed after
// them.
TEST_F(Families, AGroupAnswersThroughItsSubFamilies)
{
    TComponentFamily first(FourCC("subA"), TKRString63("A"), nullptr, MakePlain, FourCC("ClsA"), -1,
                           1);
    TComponentFamily second(FourCC("subB"), TKRString63("B"), nullptr, MakePlain, FourCC("ClsB"),
                            -1, 1);
    first.AddBuiltInClass(Record(FourCC("ClsA"), 1), nullptr, Ids(50), nullptr, 1, nullptr,
                          nullptr);
    first.AddBuiltInClass(Record(FourCC("More"), 1), nullptr, Ids(51), nullptr, 2, nullptr,
                          nullptr);
    TComponentClass* b = second.AddBuiltInClass(Record(FourCC("ClsB"), 1), nullptr, Ids(52),
                                                nullptr, 3, nullptr, nullptr);
    const TKRDynamicString second_text("the group's");
    // For a group the default is the id of a sub-family, not of a class. Here 'subB' leads to
    // second, whose own default 'ClsB' is the answer.
    TComponentFamilyGroup group(FourCC("grup"), TKRString63("Group"), &second_text, MakePlain,
                                FourCC("subB"), -1, 1);
    group.AddSubFamily(&first);
    group.AddSubFamily(&second);

    EXPECT_TRUE(group.IsGroup());
    EXPECT_FALSE(first.IsGroup());
    EXPECT_EQ(group.GetDefaultClass(), b);
    // The sum over the sub-families, 2 + 1.
    EXPECT_EQ(group.CountClasses(), 3);
    EXPECT_TRUE(group.HasFamilyID(FourCC("grup")));
    EXPECT_TRUE(group.HasFamilyID(FourCC("subA")));
    EXPECT_FALSE(group.HasFamilyID(FourCC("none")));
    EXPECT_TRUE(group.HasSecondText());
    EXPECT_STREQ(group.GetSecondText().GetCString(), "the group's");
    EXPECT_FALSE(first.HasSecondText());

    // Its own table answers nothing.
    EXPECT_EQ(group.FindClass(FourCC("ClsA")), nullptr);
    EXPECT_EQ(group.GetClassAt(0), nullptr);
    EXPECT_EQ(group.FindClassByIdentifier(KRInterfaceId{{50, 4, 5, 6}}), nullptr);
    // In contrast to the lookups above, the position is found through the sub-families: 'ClsA' is
    // the first class of the first one. It cannot be handed to the group's GetClassAt, which gave
    // null for 0.
    EXPECT_EQ(group.IndexOfClass(FourCC("ClsA")), 0);
    TKRCountedPtr<TComponent> kept;
    TComponent::Create(kept);
    TComponent* held = kept.Get();
    group.CreateDefaultInstance(kept);
    // A group leaves the cell untouched, whereas a plain family without a default empties it.
    EXPECT_EQ(kept.Get(), held);

    // The group comes first when it is included, followed by the sub-families in the order they
    // were added.
    TKRArray<TComponentFamily*> withSelf, without;
    group.CollectFamilies(withSelf, true);
    group.CollectFamilies(without, false);
    ASSERT_EQ(withSelf.GetCount(), 3u);
    EXPECT_EQ(withSelf[0], &group);
    EXPECT_EQ(withSelf[2], &second);
    ASSERT_EQ(without.GetCount(), 2u);
    EXPECT_EQ(without[0], &first);

    // Returning true ends the walk, and Visit passes that on as its result. The list shows how far
    // the walk got: one family when the first matches, all three when none does.
    struct Seeking : public TComponentFamilyVisitor {
        explicit Seeking(uint32_t id) : wanted(id) {}
        bool VisitFamily(TComponentFamily* family) override
        {
            seen.push_back(family->GetFamilyID());
            return family->GetFamilyID() == wanted;
        }
        uint32_t wanted;
        std::vector<uint32_t> seen;
    };
    Seeking self(FourCC("grup"));
    EXPECT_TRUE(group.Visit(self, true));
    EXPECT_EQ(self.seen, std::vector<uint32_t>{FourCC("grup")});
    Seeking sub(FourCC("subA"));
    // Without the group itself the walk starts at 'subA', so that is the only id seen.
    EXPECT_TRUE(group.Visit(sub, false));
    EXPECT_EQ(sub.seen, std::vector<uint32_t>{FourCC("subA")});
    Seeking none(FourCC("none"));
    EXPECT_FALSE(group.Visit(none, true));
    EXPECT_EQ(none.seen, (std::vector<uint32_t>{FourCC("grup"), FourCC("subA"), FourCC("subB")}));

    // A default id naming no sub-family, and 'void', give none.
    TComponentFamilyGroup lost(FourCC("lost"), TKRString63("Lost"), nullptr, MakePlain,
                               FourCC("subC"), -1, 1);
    lost.AddSubFamily(&first);
    EXPECT_EQ(lost.GetDefaultClass(), nullptr);
    TComponentFamilyGroup empty(FourCC("empt"), TKRString63("Empty"), nullptr, MakePlain,
                                KRNoClassCode, -1, 1);
    empty.AddSubFamily(&first);
    EXPECT_EQ(empty.GetDefaultClass(), nullptr);
}

} // namespace componentfamilytest
