// The text pop-up: its defaults, interface and registration, its 'TxtP' section byte for
// byte (each token alone, what reading resets, the order of 'MnuT' and 'Menu'), and its
// value as index, command and text, with what bound parts and listeners hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KRTextStyle.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTextPopupResources.h"
#include "support/StreamTestSupport.h"

namespace kftextpopupparttest {

using namespace kfpopup;

TKRCountedPtr<TKFTextPopupPart> NewPopup()
{
    TKRCountedPtr<TKFTextPopupPart> popup;
    TKFTextPopupPart::Create(popup);
    return popup;
}

// The record of a part around its section: its class, the leaf tokens it writes, then
// the pop-up's own tokens given.
std::string Record(TKFLeafPart* part, const std::string& own)
{
    // The leaf tokens are asked of the part itself and put before the pop-up's own, in the order
    // the writer uses. Expected texts can then name just the tokens a test is about: for "Menu
    // 200" the section is the leaf tokens, that line and the closing brace.
    return KFPartRecord(part->GetClassName(), "TxtP {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

// The section holds just the tokens given, without the leaf part's, so whatever is not named keeps
// its default. The result is null when the record makes a part of another class.
TKRCountedPtr<TKFTextPopupPart> ReadPopup(const std::string& own,
                                          const char* className = "TKFTextPopupPart")
{
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(KFPartRecord(className, "TxtP {\r\n" + own + "}\r\n"));
    return TKRCountedPtr<TKFTextPopupPart>(dynamic_cast<TKFTextPopupPart*>(part.Get()));
}

int32_t In32(TKFTextPopupPart* popup)
{
    // A start value that no test expects: if GetValue stored nothing, 99 would come back instead
    // of passing for an index or for the -1 of no choice.
    int32_t value = 99;
    popup->GetValue(&value, KFValueTypeInt32);
    return value;
}

int16_t In16(TKFTextPopupPart* popup)
{
    int16_t value = 99;
    popup->GetValue(&value, KFValueTypeInt16);
    return value;
}

int32_t Action(TKFTextPopupPart* popup)
{
    int32_t value = 99;
    popup->GetValue(&value, KFValueTypeAction);
    return value;
}

std::string Str(TKFTextPopupPart* popup)
{
    // The text has to be overwritten even when nothing is chosen; a pop-up that left it alone
    // would answer "unset" where the tests expect an empty string.
    TKRString255 text("unset");
    popup->GetValue(&text, KFValueTypeString);
    return KFText(text);
}

// A bound part: keeps the records of message 15.
class Member : public TKFLeafPart {
public:
    using TKFLeafPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        // The record is copied out of the sender's data, so the tests can compare several
        // notifications in the order they came.
        if (code == KFPartMessageAutoUpdateValue)
            records.push_back(*reinterpret_cast<const TKFTypedValue*>(data));
        return 1;
    }
    std::vector<TKFTypedValue> records;
};

// Logs every numbered message a part tells it but the search for members.
class Listener : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        // Leaving the search out makes an empty log mean that no message about the value was sent,
        // even though notifying bound parts may involve a search for them.
        if (code != KFPartMessageLocateMembers)
            codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

class TextPopup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fResources.IsOpen()); }
    ResourceFile fResources;
};

TEST_F(TextPopup, DefaultsInterfaceAndRegistration)
{
    TKRCountedPtr<TKFTextPopupPart> popup = NewPopup();
    EXPECT_STREQ(popup->GetClassName(), "TKFTextPopupPart");
    EXPECT_EQ(popup->GetSectionKey(), KFCode("TxtP"));
    EXPECT_EQ(popup->GetMenuID(), -1);
    ASSERT_NE(popup->GetMenu(), nullptr) << "an empty menu from the start";
    EXPECT_EQ(popup->CountItems(), 0);
    EXPECT_EQ(popup->GetPopupTextStyle().GetStandardStyle(), 2);
    EXPECT_FALSE(popup->UsesMenuTitle());
    EXPECT_TRUE(popup->GetTitle().IsEmpty());
    // No choice reads as -1 in each form: as index, as command and as submenu id.
    EXPECT_EQ(In32(popup), -1);
    EXPECT_EQ(Action(popup), -1);
    EXPECT_EQ(popup->GetSelectedSubmenuID(), -1);
    EXPECT_EQ(popup->GetArrowImageID(), 10029);
    int32_t metrics[5];
    popup->GetMenuMetrics(metrics);
    EXPECT_EQ(std::vector<int32_t>(metrics, metrics + 5), std::vector<int32_t>({10, 0, 0, 0, 0}));
    EXPECT_EQ(popup->GetPositionFlags(), 3u);
    EXPECT_EQ(popup->GetFaceImageID(), 10027);
    EXPECT_EQ(popup->GetShadowImageID(), 10026);
    ASSERT_NE(popup->GetFaceImage(), nullptr) << "made at construction";
    EXPECT_EQ(popup->GetFaceImage()->GetResourceID(), 10027);
    ASSERT_NE(popup->GetShadowImage(), nullptr);
    EXPECT_EQ(popup->GetShadowImage()->GetResourceID(), 10026);
    EXPECT_EQ(popup->GetItemTextColor(), KFSchemeRoleColor(31));
    EXPECT_TRUE(popup->DrawsImages());
    EXPECT_TRUE(popup->DrawsSelectedItem());
    // Pending from the start, so the first click asks a provider for items without a call of
    // ReloadItems before it.
    EXPECT_TRUE(popup->IsRefillPending());
    EXPECT_EQ(popup->GetCommandStateMode(), 0u);
    EXPECT_EQ(popup->GetPartInfo().cursorID, -1);
    EXPECT_EQ(popup->GetMeasuredTitleWidth(), 0);
    EXPECT_FALSE(popup->IsMenuShowing());

    // {C4FBFAA8-3C7C-11D2-848C-0060970BC521}, in memory order: the pop-up side, counted.
    const uint8_t idBytes[16] = {0xA8, 0xFA, 0xFB, 0xC4, 0x7C, 0x3C, 0xD2, 0x11,
                                 0x84, 0x8C, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21};
    // The first three fields are stored with their low byte first, so C4FBFAA8 is A8 FA FB C4 and
    // 3C7C is 7C 3C; the last eight bytes stand as written. A changed byte would make a client
    // that asks by this id fail to find the interface.
    EXPECT_EQ(std::memcmp(&g_KFTextPopupPartInterfaceID, idBytes, 16), 0);
    // Taken before the query, so the checks see the difference it makes and not a fixed number of
    // references.
    const uint32_t count = popup->GetRefCount();
    {
        TKRCountedPtr<IKFTextPopupPart> side;
        ASSERT_EQ(popup->QueryInterface(g_KFTextPopupPartInterfaceID, &side), KRNoErr);
        EXPECT_EQ(side.Get(), static_cast<IKFTextPopupPart*>(popup.Get()));
        // The interface side has no counter of its own: the query adds one to the part's count,
        // and the end of this block gives it back.
        EXPECT_EQ(popup->GetRefCount(), count + 1) << "one count for every side";
        EXPECT_EQ(side->GetPart(), popup->AsPart());
        EXPECT_EQ(side->GetMenu(), popup->GetMenu());
    }
    EXPECT_EQ(popup->GetRefCount(), count);
    // With no place to store the result the query is refused, and it does not add a count that
    // nobody could release.
    EXPECT_EQ(popup->QueryInterface(g_KFTextPopupPartInterfaceID, nullptr), KRErrBadParameter);
    TKRCountedPtr<IKFPart> asPart;
    ASSERT_EQ(popup->QueryInterface(g_KFPartInterfaceID, &asPart), KRNoErr);
    EXPECT_EQ(asPart.Get(), popup->AsPart());

    TKRCountedPtr<TKFLeafPart> made;
    // Makes the part from its class name alone, which works only if the class is in the registry.
    // Reading a record relies on the same name.
    KFCreateDefaultPart(TKRString255("TKFTextPopupPart"), 0, &made, true);
    EXPECT_TRUE(dynamic_cast<TKFTextPopupPart*>(made.Get()));
}

// ---- the section

TEST_F(TextPopup, ANewPopupWritesOnlyTheLeafTokens)
{
    TKRCountedPtr<TKFTextPopupPart> popup = NewPopup();
    // Its style is standard style 2, plain: the style writer has nothing to say for it.
    const std::string written = KFWrittenRecord(popup);
    // A setting that has its default value is not written, so the pop-up's own part of the section
    // is empty.
    EXPECT_EQ(written, Record(popup, ""));
    // Read back, it is a read part that redraws whole on the mouse's account.
    TKRCountedPtr<TKFTextPopupPart> back = ReadPopup(KFLeafTokens(popup));
    ASSERT_TRUE(back);
    const std::string again = KFWrittenRecord(back);
    // Compared with the leaf tokens of the part read back, not of the first one: reading turns
    // MInv on, so the two records differ in that token.
    EXPECT_EQ(again, Record(back, ""));
    EXPECT_NE(again.find("MInv 1\r\n"), std::string::npos);
    EXPECT_EQ(again.find("TSty"), std::string::npos);
}

TEST_F(TextPopup, EachSettingWritesItsOneTokenInItsPlace)
{
    // A style that names its own font, with -1 for the standard style. It serves both as input and
    // as expected output, so its tokens stand in the writer's order.
    const std::string style = "TSty {\r\nFace 1\r\nLogS 12\r\nFntN \"Chicago\"\r\nUISt -1\r\n}\r\n";
    // What is read and what is written are the same but for the artwork ids, which are dropped. A
    // menu id whose resource does not exist is still kept and written, so a record does not lose
    // it on the way.
    const struct {
        const char* name;
        std::string read; // the token read into a new pop-up
        std::string written;
    } cases[] = {
        {"a menu", "Menu 200\r\n", "Menu 200\r\n"},
        {"the menu's title asked for", "MnuT 1\r\n", "MnuT 1\r\n"},
        {"a title", "Titl \"Size:\"\r\n", "Titl \"Size:\"\r\n"},
        {"bound parts", "AUMb {\r\nUMID abcd\r\n}\r\n", "AUMb {\r\nUMID abcd\r\n}\r\n"},
        {"no chosen item drawn", "DrwS 0\r\n", "DrwS 0\r\n"},
        {"no artwork drawn", "DrwB 0\r\n", "DrwB 0\r\n"},
        {"a command-state mode", "CPrp 1\r\n", "CPrp 1\r\n"},
        {"a style of its own", style, style},
        {"other artwork ids are reset", "Imag 300\r\nShdw 301\r\n", ""},
        {"a menu without its resource", "Menu 77\r\n", "Menu 77\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup(c.read);
        ASSERT_TRUE(popup);
        const std::string written = KFWrittenRecord(popup);
        EXPECT_EQ(written, Record(popup, c.written));
        // Reading the expected text again catches a token that is written in a form the reader
        // does not take back.
        EXPECT_EQ(KFWrittenRecord(ReadPopup(c.written)), written) << "read back byte for byte";
    }

    // The setters give the same tokens.
    TKRCountedPtr<TKFTextPopupPart> popup = NewPopup();
    // Title and style are set in another order than they are written: the section's order is fixed
    // by the writer, with the style before the title, and does not follow the calls.
    popup->SetMenuID(kColoursMenu);
    popup->SetTitle(TKRString15("Size:"));
    popup->SetDrawSelectedItem(false);
    popup->SetTextStyle(TKRTextStyle(TKRString15("Chicago"), 12, 1));
    TKRArray<int32_t> ids;
    // A bound part's id is its four-character code kept as a 32-bit number; the writer turns it
    // back into the letters after UMID.
    ids.Append(static_cast<int32_t>(KFCode("abcd")));
    popup->SetMemberIDs(ids);
    EXPECT_EQ(KFWrittenRecord(popup),
              Record(popup, "Menu 200\r\n" + style +
                                "Titl \"Size:\"\r\nAUMb {\r\nUMID abcd\r\n}\r\nDrwS 0\r\n"));
}

TEST_F(TextPopup, ReadingResetsTheArtworkAndAWholeRecordComesBackByteForByte)
{
    TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Imag 300\r\nShdw 301\r\n");
    // The ids 300 and 301 are read and then replaced by the defaults, and the images are made from
    // the replaced ids. An image kept from before the reset would show up as a wrong resource id.
    EXPECT_EQ(popup->GetFaceImageID(), 10027);
    EXPECT_EQ(popup->GetShadowImageID(), 10026);
    ASSERT_NE(popup->GetFaceImage(), nullptr) << "made again after reading";
    EXPECT_EQ(popup->GetFaceImage()->GetResourceID(), 10027);
    ASSERT_NE(popup->GetShadowImage(), nullptr);
    EXPECT_EQ(popup->GetShadowImage()->GetResourceID(), 10026);
    EXPECT_TRUE(popup->GetPartInfo().invalidatesWhole) << "the whole part redraws";

    // Every token at once, in the table's order; written again it stays.
    const std::string all = "Menu 200\r\nTSty {\r\nFace 2\r\nLogS 9\r\nFntN \"Geneva\"\r\nUISt "
                            "-1\r\n}\r\nMnuT 1\r\nTitl \"Colours\"\r\nAUMb {\r\nUMID knob\r\n}\r\n"
                            "DrwS 0\r\nDrwB 0\r\nCPrp 2\r\n";
    popup = ReadPopup(all);
    const std::string written = KFWrittenRecord(popup);
    EXPECT_EQ(written, Record(popup, all));
    // The first reading was given the pop-up's own tokens alone; this one gets the full record
    // with the leaf tokens in front, so it covers both together.
    EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
}

TEST_F(TextPopup, TheMenusTitleIsTakenOnlyWhenAskedForBeforeTheMenuIsRead)
{
    // Reading a menu id takes the menu's title only if the wish for it is already set at that
    // moment, so the order of the two tokens decides. With MnuT first the title becomes "Colours";
    // with Menu first it stays empty.
    TKRCountedPtr<TKFTextPopupPart> before = ReadPopup("MnuT 1\r\nMenu 200\r\n");
    EXPECT_EQ(KFText(before->GetTitle()), "Colours");
    // The writer puts Menu before MnuT, the order in which no title is taken. The title survives
    // being read back because it is also written as a Titl token of its own.
    EXPECT_EQ(KFWrittenRecord(before),
              Record(before, "Menu 200\r\nMnuT 1\r\nTitl \"Colours\"\r\n"));
    TKRCountedPtr<TKFTextPopupPart> after = ReadPopup("Menu 200\r\nMnuT 1\r\n");
    EXPECT_TRUE(after->GetTitle().IsEmpty());
    EXPECT_EQ(KFWrittenRecord(after), Record(after, "Menu 200\r\nMnuT 1\r\n"));
    // The setter takes the title of the menu there is.
    after->SetUseMenuTitle(true);
    // The wish was already on from the record; setting it again still fetches the title, as the
    // setter works from the menu that is loaded and not from a change of the flag.
    EXPECT_EQ(KFText(after->GetTitle()), "Colours");

    // A title longer than 255 bytes is cut.
    const std::string longTitle(300, 't');
    TKRCountedPtr<TKFTextPopupPart> cut = ReadPopup("Titl \"" + longTitle + "\"\r\n");
    // 300 bytes are cut to 255, the most the string type holds, and the record is still accepted.
    EXPECT_EQ(cut->GetTitle().GetByteLength(), 255u);
}

TEST_F(TextPopup, MalformedRecordsRaiseTheirError)
{
    // ReadPopup still adds the section's closing brace. In the unclosed rows that brace ends the
    // inner group, so it is the section that runs out of text, hence the end-of-file error. The
    // other two rows are complete but hold a value that does not fit, which is a format error.
    const struct {
        const char* name;
        std::string section;
        KRErr code;
    } cases[] = {
        {"a style that is no group", "TSty 5\r\n", KRErrBadFormat},
        {"a style never closed", "TSty {\r\nFace 1\r\n", KRErrEndOfFile},
        {"a standard style outside the table", "TSty {\r\nUISt 40\r\n}\r\n", KRErrBadFormat},
        {"a binding never closed", "AUMb {\r\nUMID abcd\r\n", KRErrEndOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaisedError raised = Raised([&] { ReadPopup(c.section); });
        EXPECT_EQ(raised.code, c.code);
    }
}

// ---- the value

TEST_F(TextPopup, WithoutAMenuRecordNothingIsChosenUntilTheFirstItemIsAppended)
{
    TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Titl \"Size:\"\r\n");
    ASSERT_NE(popup->GetMenu(), nullptr);
    // A record without a menu id still leaves an empty menu in place, so items can be appended at
    // once.
    EXPECT_EQ(popup->CountItems(), 0);
    EXPECT_EQ(In32(popup), -1);
    EXPECT_EQ(Str(popup), "");
    popup->AppendEmptyItem();
    // Despite its name this adds a divider, one that carries a title; the check of item 2 further
    // down shows it.
    popup->AppendItemWithoutShortcut(TKRString15("Heading"));
    EXPECT_EQ(popup->CountItems(), 2);
    EXPECT_EQ(In32(popup), -1) << "dividers choose nothing";
    popup->AppendItem(TKRString15("Small"));
    // The choice is index 0 itself, not the index of the item just appended, which is 2.
    EXPECT_EQ(In32(popup), 0) << "the first plain append chooses index 0";
    EXPECT_EQ(Str(popup), "") << "index 0 is the divider";
    popup->InsertItem(TKRString15("Large"), 0);
    // The menu is now "Large", the empty divider, "Heading" and "Small". The stored index is not
    // moved along with the items, so 0, which named the divider before, now names "Large".
    EXPECT_EQ(In32(popup), 0) << "a choice stays where it is";
    TKRString255 text;
    popup->GetItemText(0, text);
    EXPECT_EQ(KFText(text), "Large");
    // With 4 items, index 7 names none. The text is emptied, so "Large" from the call before does
    // not stay in it.
    popup->GetItemText(7, text);
    EXPECT_TRUE(text.IsEmpty());
    TKRCountedPtr<TKFMenu> item;
    popup->GetMenu()->GetItem(2, item);
    EXPECT_TRUE(item->IsSeparatorItem());
    EXPECT_EQ(KFText(item->GetTitleString()), "Heading");

    // Item operations on an index of no item change nothing.
    popup->SetItemText(9, TKRString15("x"));
    popup->SetItemCommand(-1, 5);
    popup->SetItemEnabled(20, true);
    popup->RemoveItemAt(12);
    // Large, the divider, Heading and Small are still there after an index past the end and a
    // negative one.
    EXPECT_EQ(popup->CountItems(), 4);
    popup->SetItemCommand(3, 77);
    popup->SetSelectedAction(77, false);
    // "Small" moved from index 2 to 3 when "Large" went in at 0, and it is found there by the
    // command it was just given.
    EXPECT_EQ(In32(popup), 3);
    popup->SetItemText(3, TKRString15("Tiny"));
    // The text is read from the menu item when it is asked for, so a changed title shows without
    // choosing the item again.
    EXPECT_EQ(Str(popup), "Tiny");
    popup->SetItemMarked(3, true);
    popup->GetMenu()->GetItem(3, item);
    EXPECT_TRUE(item->IsMarked());
}

TEST_F(TextPopup, IndexesBelowTheCountChooseAndOthersClearAllThree)
{
    // Each row gives the index and command expected after the value is set. The icon item's
    // command is made from menu and index, (200 << 8) | index, that is 51200 plus the index. For
    // -70000, cutting to 16 bits would give -70000 + 65536 = -4464; the pop-up stores -1 instead,
    // while -3 fits and is kept.
    const struct {
        const char* name;
        uint32_t type;
        int32_t value;
        int32_t index;
        int32_t command;
    } cases[] = {
        {"the second", KFValueTypeInt32, 1, 1, kGreen},
        {"the last, 16 bits", KFValueTypeInt16, kLongAt, kLongAt, kLong},
        {"the divider has no command", KFValueTypeInt32, kDividerAt, kDividerAt, -1},
        {"the icon item answers its item command", KFValueTypeInt32, kIconAt, kIconAt,
         (kColoursMenu << 8) | kIconAt},
        {"the count", KFValueTypeInt32, kColoursCount, -1, -1},
        {"-1", KFValueTypeInt32, -1, -1, -1},
        {"a negative index is kept, choosing nothing", KFValueTypeInt32, -3, -3, -1},
        {"beyond 16 bits", KFValueTypeInt32, -70000, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Menu 200\r\n");
        EXPECT_EQ(In32(popup), 0) << "a read menu chooses its first item";
        // Starts each row from Blue, a choice that is neither 0 nor -1, so a value that was
        // ignored cannot look like one that was set or cleared.
        popup->SetSelectedAction(kBlue, false);
        ASSERT_EQ(In32(popup), kBlueAt);
        if (c.type == KFValueTypeInt16) {
            // SetValue gets an untyped pointer and trusts the type code, so the variable has to
            // have the width the code names.
            const int16_t v = static_cast<int16_t>(c.value);
            popup->SetValue(&v, c.type, false, false);
        } else {
            popup->SetValue(&c.value, c.type, false, false);
        }
        EXPECT_EQ(In32(popup), c.index);
        EXPECT_EQ(In16(popup), c.index);
        EXPECT_EQ(Action(popup), c.command);
        // Choosing Blue by its command had stored the menu's id here. Choosing by index sets it
        // back to -1, which leaves the index to count in the top menu.
        EXPECT_EQ(popup->GetSelectedSubmenuID(), -1);
    }
}

TEST_F(TextPopup, TextChoosesByBytesThenIgnoringCaseAndNoMatchKeepsTheChoice)
{
    TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Menu 200\r\n");
    // Goes in at index kColoursCount, after the menu's own items, and differs from "Blue" only in
    // case.
    popup->AppendItem(TKRString15("blue"));
    // The rows build on each other. "GREEN" has no exact match and finds Green when case is
    // ignored; "Purple" and the empty text match nothing, so Green stays chosen.
    const struct {
        const char* text;
        int32_t index;
    } cases[] = {
        {"Blue", kBlueAt},   {"blue", kColoursCount}, // the exact bytes first
        {"GREEN", kGreenAt}, {"Purple", kGreenAt},    {"", kGreenAt},
    };
    for (const auto& c : cases) {
        const TKRString255 text(c.text);
        popup->SetValue(&text, KFValueTypeString, false, false);
        EXPECT_EQ(In32(popup), c.index) << c.text;
    }
    EXPECT_EQ(Str(popup), "Green");
}

TEST_F(TextPopup, ACommandInASubmenuStoresItsMenuAndIndexAndTheTextIsThatItems)
{
    TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Menu 200\r\n");
    TKFMenu* menu = popup->GetMenu();
    // Adds the same resource a second time as a submenu titled "More", under an id of its own.
    // That id is what later tells a choice in the submenu from one in the top menu.
    ASSERT_EQ(menu->InsertMenuFromResource(kColoursMenu, TKRString15("More"), kMoreMenu, -1),
              kMoreMenu);
    popup->SetSelectedAction(kMagenta, false);
    EXPECT_EQ(Action(popup), kMagenta);
    EXPECT_EQ(popup->GetSelectedSubmenuID(), kMoreMenu);
    // Index 1 alone is ambiguous: in the top menu it is Green. It has to be read together with the
    // submenu id, as the text lookup does.
    EXPECT_EQ(In32(popup), 1) << "its index in the submenu";
    EXPECT_EQ(Str(popup), "Magenta") << "the chosen item's text, not the top menu's second";
    TKRCountedPtr<TKFMenu> chosen;
    popup->GetSelectedMenuItem(chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetCommand(), kMagenta);

    // A command of the top menu names the top menu; its text reads as before.
    popup->SetSelectedAction(kGreen, false);
    // A choice by command stores the id of the menu that holds it, here the top menu, where a
    // choice by index leaves -1.
    EXPECT_EQ(popup->GetSelectedSubmenuID(), kColoursMenu);
    EXPECT_EQ(In32(popup), kGreenAt);
    EXPECT_EQ(Str(popup), "Green");
    // A command the menu does not hold clears all three.
    popup->SetSelectedAction(4242, false);
    EXPECT_EQ(Action(popup), -1);
    EXPECT_EQ(In32(popup), -1);
    EXPECT_EQ(popup->GetSelectedSubmenuID(), -1);
    EXPECT_EQ(Str(popup), "");

    // Something must be chosen first; after the unknown command above everything is -1 already,
    // and the clearing by RemoveAllItems would not show.
    popup->SetSelectedAction(kRed, false);
    popup->RemoveAllItems();
    EXPECT_EQ(Action(popup), -1);
    EXPECT_EQ(In32(popup), -1);
    EXPECT_EQ(popup->CountItems(), 0);
}

TEST_F(TextPopup, ANotifiedChoiceReachesBoundPartsAsAnIndexAndSendsNoMessage)
{
    TKRCountedPtr<TKFTextPopupPart> popup = ReadPopup("Menu 200\r\n");
    TKRCountedPtr<Member> member;
    TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
    popup->AddProceduralMember(member);
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    popup->AddListener(listener);

    // Four of these five calls notify, one by command, one by text and two by index. Each reaches
    // the bound part as a 32-bit index, with -1 for the index past the end. The last call passes
    // false and adds no record.
    popup->SetSelectedAction(kBlue, true);
    popup->SetSelectedItem(kGreenAt, true);
    const TKRString255 red("red");
    popup->SetValue(&red, KFValueTypeString, false, true);
    popup->SetSelectedItem(kColoursCount, true);
    popup->SetSelectedItem(kRedAt, false);
    ASSERT_EQ(member->records.size(), 4u);
    const int32_t told[4] = {kBlueAt, kGreenAt, kRedAt, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(member->records[i].type, KFValueTypeInt32);
        EXPECT_EQ(member->records[i].value, told[i]) << i;
    }
    EXPECT_TRUE(listener->codes.empty()) << "no message 5 from a set value";
    // Other types are the leaf part's: the value stays.
    const float f = 1.0f;
    popup->SetValue(&f, KFValueTypeReal32, false, true);
    // Red from the last silent call is still chosen, and the bound part got no record, although
    // notification was asked for.
    EXPECT_EQ(In32(popup), kRedAt);
    EXPECT_EQ(member->records.size(), 4u);
    popup->RemoveListener(listener);
    popup->RemoveMember(member);

    // Disconnecting empties the binding.
    popup->Disconnect();
    EXPECT_EQ(popup->GetProceduralMembers().GetCount(), 0u);
}

TEST_F(TextPopup, ANewMenuIdBuildsTheMenuAgainAndKeepsAChoiceOnlyWhereThereAreItems)
{
    TKRCountedPtr<TKFTextPopupPart> popup = NewPopup();
    popup->SetMenuID(kSizesMenu);
    EXPECT_EQ(popup->CountItems(), 2);
    // Setting a menu id chooses the first item, just as reading one from a record does.
    EXPECT_EQ(In32(popup), 0);
    popup->SetMenuID(-1);
    EXPECT_EQ(popup->CountItems(), 0);
    // The items of the old menu go with it, and index 0 would name nothing, so the choice is
    // cleared as well.
    EXPECT_EQ(In32(popup), -1) << "no item, no choice";
}

} // namespace kftextpopupparttest
