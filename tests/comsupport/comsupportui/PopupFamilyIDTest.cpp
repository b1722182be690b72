// The family popup: the properties text read as group and mask, the listing rule, the
// menu built once with its none item, groups, submenus and separators, the default
// class as first class, choosing a command, and the record's tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTokenValues.h"
#include "KRstrstream.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/PopupFamilyID.h"
#include "menus/KFMenu.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"

namespace popupfamilyidtest {

// Checks a popup that lists the classes of a component family, by turning its menu into one line
// of text and comparing that line. Named describes a test class, with its group and mask packed
// into the properties text; AddClass and Register come before the menu is built, so that the popup
// finds the classes. Build or Rebuild then fills the menu and Describe flattens it. A menu that
// already holds items is left alone, so a test that changes a setting calls Rebuild, or
// RemoveAllItems first, to see the effect.
KRTestClass Named(uint32_t classId, const char* name, const char* properties,
                  uint32_t family = kTestFamily)
{
    KRTestClass type;
    type.family = family;
    type.classId = classId;
    type.name = name;
    type.properties = properties;
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    return type;
}

// Each item as "title=command", a submenu's items in brackets after it, "-" a separator.
std::string Describe(TKFMenu* menu)
{
    std::string text;
    for (int16_t i = 0; i < menu->CountItems(); ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        if (!text.empty())
            text += " ";
        if (item->IsSeparatorItem()) {
            text += "-";
            continue;
        }
        text += std::string(item->GetTitleString().GetCString()) + "=" +
                std::to_string(item->GetCommand());
        // A submenu is an item that holds items of its own, so the same function describes it, to
        // whatever depth. An item without any gets no brackets.
        if (item->CountItems() > 0)
            text += "[" + Describe(item.Get()) + "]";
    }
    return text;
}

// Menu commands are signed, so the code is cast before it is printed, or a code with its top bit
// set would not match. 'aaaa' is 0x61616161 and gives "1633771873".
std::string Command(uint32_t code) { return std::to_string(static_cast<int32_t>(code)); }

class FamilyPopup : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        TPopupFamilyID::Create(popup);
    }
    void TearDown() override
    {
        // Close needs the pointer, so it comes before the reference is dropped, and both come
        // before the base fixture is taken down.
        popup->Close();
        popup = nullptr;
        ComponentUITest::TearDown();
    }
    // Returns the menu as it stands after the call, which on a menu already filled is the earlier
    // content and not what offerNone asks for.
    std::string Build(bool offerNone)
    {
        popup->BuildFamilyMenu(popup->GetMenu(), kTestFamily, offerNone, KRClassIdFilter());
        return Describe(popup->GetMenu());
    }

    TKRCountedPtr<TPopupFamilyID> popup;
};

// The text is cut at its last '#', so "A#B#3" gives group "A#B" and mask 3. Without a number after
// it, as in "Word#x", the whole text is the group and the result is false. A negative number
// wraps: "#-1" gives mask 0xFFFFFFFF and an empty group.
TEST(FamilyPopupProperties, GroupBeforeTheLastHashAndMaskAfterIt)
{
    struct Case {
        const char* text;
        bool found;
        uint32_t mask;
        std::string group;
    } cases[] = {
        {"Lights#6", true, 6, "Lights"}, {"A#B#3", true, 3, "A#B"},
        {"Plain", false, 0, "Plain"},    {"Word#x", false, 0, "Word#x"},
        {"#-1", true, 0xFFFFFFFFu, ""},  {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        uint32_t mask = 0;
        TKRString63 group;
        EXPECT_EQ(TPopupFamilyID::ParseClassProperties(TKRString63(c.text), mask, &group), c.found)
            << c.text;
        EXPECT_EQ(mask, c.mask) << c.text;
        EXPECT_EQ(std::string(group.GetCString()), c.group) << c.text;
    }
    // The group is cut to 62 characters.
    const std::string longGroup(70, 'g');
    uint32_t mask = 0;
    TKRString255 group;
    // Text and group are both TKRString255, so the 62 comes from the function's own limit and not
    // from the size of the strings.
    EXPECT_TRUE(TPopupFamilyID::ParseClassProperties(TKRString255((longGroup + "#1").c_str()), mask,
                                                     &group));
    EXPECT_EQ(group.GetByteLength(), 62u);
}

// Masks are compared bit by bit. "Lights#6" has bits 2 and 4: inclusion 2 meets it (6 & 2 = 2),
// inclusion 1 does not (6 & 1 = 0), and exclusion 4 drops it (6 & 4 = 4). A class without a mask
// fails a set inclusion but passes an exclusion. "Both#4" is listed under exclusion 2 although
// inclusion 1 alone would drop it. With a fixed class the id decides.
TEST_F(FamilyPopup, ListingRuleFollowsTheMasks)
{
    struct Case {
        uint32_t inclusion, exclusion, fixed;
        const char* properties;
        uint32_t classId;
        bool listed;
    } cases[] = {
        {2, 0, 0, "Lights#6", FourCC("lite"), true},
        {0, 4, 0, "Lights#6", FourCC("lite"), false},
        {0, 1, 0, "Lights#6", FourCC("lite"), true},
        {1, 0, 0, "Lights#6", FourCC("lite"), false},
        {0, 0, 0, "Plain", FourCC("plan"), true},
        {2, 0, 0, "Plain", FourCC("plan"), false},
        {0, 4, 0, "Plain", FourCC("plan"), true},
        // The exclusion decides alone when the class has a mask.
        {1, 2, 0, "Both#4", FourCC("both"), true},
        {0, 0, FourCC("lite"), "Plain", FourCC("lite"), true},
        {0, 0, FourCC("lite"), "Lights#6", FourCC("plan"), false},
    };
    // The same popup serves the whole table, so the three settings are set again for each case,
    // with 0 switching one off. PassesFilter answers directly, without a registered class or a
    // menu.
    for (const Case& c : cases) {
        popup->SetInclusionMask(c.inclusion);
        popup->SetExclusionMask(c.exclusion);
        popup->SetFixedClass(c.fixed);
        EXPECT_EQ(popup->PassesFilter(c.classId, TKRString63(c.properties)), c.listed)
            << c.properties << " in " << c.inclusion << " ex " << c.exclusion;
    }
}

TEST_F(FamilyPopup, MenuListsTheFamilySortedAndIsFilledOnce)
{
    AddClass(Named(FourCC("zzzz"), "Zebra", "Lights#6"));
    AddClass(Named(FourCC("aaaa"), "Apple", "Plain"));
    // The properties text "Hidden" keeps a class out of the menu even with no mask set: Secret is
    // missing from the expected text.
    AddClass(Named(FourCC("hide"), "Secret", "Hidden"));
    Register();
    popup->SetNoneTitle(TKRString31("Nothing"));
    // The none item leads the menu outside the sorting; by name, "Nothing" would come after
    // "Apple".
    const std::string expected = "Nothing=" + Command(KRNoClassCode) +
                                 " Apple=" + Command(FourCC("aaaa")) +
                                 " Zebra=" + Command(FourCC("zzzz"));
    EXPECT_EQ(Build(true), expected);
    EXPECT_EQ(popup->GetFirstClass()->GetClassID(), FourCC("aaaa"));
    // A filled menu stays as it was, even for another filter.
    popup->SetInclusionMask(2);
    // Had this call refilled the menu, the none item would be gone, and Apple too, which has no
    // mask to meet inclusion 2.
    EXPECT_EQ(Build(false), expected);
    // Emptied first, the settings apply.
    popup->SetOfferNone(false);
    popup->Rebuild();
    EXPECT_EQ(Describe(popup->GetMenu()), "Zebra=" + Command(FourCC("zzzz")));
    popup->SetInclusionMask(0);
    // The filter works together with the masks. Inclusion goes back to 0 first, or Apple would be
    // dropped by the mask and Zebra by the filter, leaving nothing.
    popup->Rebuild([](uint32_t id) { return id != FourCC("zzzz"); });
    EXPECT_EQ(Describe(popup->GetMenu()), "Apple=" + Command(FourCC("aaaa")));
}

TEST_F(FamilyPopup, GroupsBecomeSubmenusBelowTheSingleClasses)
{
    // Sorted by name: a, c, b, d, e.
    AddClass(Named(FourCC("clsa"), "A1", "X#0"));
    // The group is the part before '#', so A1 with "X#0" and A3 with "X" fall together although A2
    // sorts between them.
    AddClass(Named(FourCC("clsc"), "A2", "Y"));
    AddClass(Named(FourCC("clsb"), "A3", "X"));
    AddClass(Named(FourCC("clsd"), "A4", "Z#1"));
    AddClass(Named(FourCC("clse"), "A5", "Z"));
    Register();
    popup->SetGroupByName(true);
    popup->SetGroupsAsSubmenus(true);
    // Y has a single class, so A2 stands as a plain item, ahead of the submenus of X and Z.
    EXPECT_EQ(Build(false), "A2=" + Command(FourCC("clsc")) + " X=1[A1=" + Command(FourCC("clsa")) +
                                " A3=" + Command(FourCC("clsb")) + "] Z=0[A4=" +
                                Command(FourCC("clsd")) + " A5=" + Command(FourCC("clse")) + "]");

    // Without submenus the groups stand apart, separated.
    popup->SetGroupsAsSubmenus(false);
    popup->SetOfferNone(false);
    popup->Rebuild();
    // The groups follow one another as X, Y, Z, which puts A3 before A2. A separator stands
    // between two groups, with none at either end, and a group of one class is set apart as well.
    EXPECT_EQ(Describe(popup->GetMenu()),
              "A1=" + Command(FourCC("clsa")) + " A3=" + Command(FourCC("clsb")) +
                  " - A2=" + Command(FourCC("clsc")) + " - A4=" + Command(FourCC("clsd")) +
                  " A5=" + Command(FourCC("clse")));
}

TEST_F(FamilyPopup, DefaultClassWinsTheFirstClassAndUnknownFamiliesListNothing)
{
    const uint32_t family = FourCC("dflt");
    // The default 'mmmm' sorts between the other two classes, so neither the first nor the last
    // place in the menu could give it by chance.
    KRGetComponentServer()->RegisterFamily(TKRString63("Defaults"), nullptr, family,
                                           TDataComponent::Create, FourCC("mmmm"), -1, 1, false);
    AddClass(Named(FourCC("aaaa"), "Alpha", "", family));
    AddClass(Named(FourCC("mmmm"), "Middle", "", family));
    AddClass(Named(FourCC("zzzz"), "Zulu", "", family));
    Register();
    popup->BuildFamilyMenu(popup->GetMenu(), family, false, KRClassIdFilter());
    ASSERT_NE(popup->GetFirstClass(), nullptr);
    EXPECT_EQ(popup->GetFirstClass()->GetClassID(), FourCC("mmmm"));
    // Filtered out, the default gives way to the first listed.
    popup->Rebuild([](uint32_t id) { return id != FourCC("mmmm"); });
    EXPECT_EQ(popup->GetFirstClass()->GetClassID(), FourCC("aaaa"));

    // Without this the filled menu would be kept. A family nobody registered raises no error here:
    // it becomes the popup's family, and the menu holds just the none item.
    popup->RemoveAllItems();
    popup->BuildFamilyMenu(popup->GetMenu(), FourCC("none"), true, KRClassIdFilter());
    EXPECT_EQ(popup->GetFamily(), FourCC("none"));
    EXPECT_EQ(popup->GetFirstClass(), nullptr);
    EXPECT_EQ(popup->GetMenu()->CountItems(), 1);
}

TEST_F(FamilyPopup, SelectingACommandGivesItsClassOrNothing)
{
    AddClass(Named(FourCC("aaaa"), "Apple", ""));
    Register();
    Build(true);
    // The none item and commands that stand for no class of the menu give the same null, so the
    // result alone does not tell them apart.
    EXPECT_EQ(popup->SelectClass(static_cast<int32_t>(KRNoClassCode)), nullptr);
    EXPECT_EQ(popup->SelectClass(1), nullptr);
    EXPECT_EQ(popup->SelectClass(255), nullptr);
    TComponentClass* chosen = popup->SelectClass(static_cast<int32_t>(FourCC("aaaa")));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetClassID(), FourCC("aaaa"));
    EXPECT_EQ(popup->GetSelectedAction(), static_cast<int32_t>(FourCC("aaaa")));
    // A command the menu does not hold selects nothing.
    EXPECT_EQ(popup->SelectClass(static_cast<int32_t>(FourCC("gone"))), nullptr);

    TKRCountedPtr<TPopupFamilyID> copy;
    TPopupFamilyID::Create(copy);
    popup->SetInclusionMask(3);
    popup->SetExclusionMask(8);
    popup->SetGroupByName(true);
    // The family and the first class come across with the settings, although the copy never built
    // a menu. TearDown closes just the fixture's popup, so the test closes the copy itself.
    copy->CopySettings(*popup);
    EXPECT_EQ(copy->GetInclusionMask(), 3u);
    EXPECT_EQ(copy->GetExclusionMask(), 8u);
    EXPECT_TRUE(copy->GetGroupByName());
    EXPECT_FALSE(copy->GetGroupsAsSubmenus());
    EXPECT_EQ(copy->GetFamily(), kTestFamily);
    EXPECT_EQ(copy->GetFirstClass(), popup->GetFirstClass());
    copy->Close();
}

TEST_F(FamilyPopup, RecordKeepsFamilyFlagsAndMasks)
{
    AddClass(Named(FourCC("aaaa"), "Apple", "Lights#6"));
    AddClass(Named(FourCC("bbbb"), "Berry", "Red#2"));
    AddClass(Named(FourCC("cccc"), "Cherry", "Plain"));
    Register();
    EXPECT_FALSE(popup->DrawsImages());
    // No menu is built before writing, so the family is set by hand; it is what the record shows
    // as "fmly tstf".
    popup->SetFamily(kTestFamily);
    popup->SetOfferNone(false);
    popup->SetGroupByName(true);
    popup->SetExclusionMask(4);
    popup->SetInclusionMask(2);
    const std::string text = KFWrittenRecord(popup.Get());
    for (const char* token : {"fmly tstf", "None 0", "SPso 1", "MskE 4", "MskI 2"})
        EXPECT_NE(text.find(token), std::string::npos) << token << " in " << text;
    // Some tokens are left out of the record altogether, while "None" is written even with the
    // value 0.
    EXPECT_EQ(text.find("SPsu"), std::string::npos);
    EXPECT_EQ(text.find("DrB2"), std::string::npos);

    TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
    TKRCountedPtr<TKFLeafPart> read;
    KFReadPartFromStream(stream, read);
    auto* back = dynamic_cast<TPopupFamilyID*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetExclusionMask(), 4u);
    EXPECT_EQ(back->GetInclusionMask(), 2u);
    EXPECT_TRUE(back->GetGroupByName());
    EXPECT_FALSE(back->GetOfferNone());
    // Read with its family, the menu is built: exclusion 4 leaves Apple out, inclusion 2
    // Cherry, which has no mask.
    EXPECT_EQ(Describe(back->GetMenu()), "Berry=" + Command(FourCC("bbbb")));
    // Writing the part that was read shows that the five tokens survive a full round from record
    // to part and back.
    const std::string again = KFWrittenRecord(back);
    for (const char* token : {"fmly tstf", "None 0", "SPso 1", "MskE 4", "MskI 2"})
        EXPECT_NE(again.find(token), std::string::npos) << token << " in " << again;
    back->Close();
}

} // namespace popupfamilyidtest
