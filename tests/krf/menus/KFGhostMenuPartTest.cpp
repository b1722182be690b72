// Ghost menu parts: the grid of a ghost menu's window and its centred placement, and the
// entry parts' sizes, captions, plates, shadows and icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGraphicContext.h"
#include "menus/KFGhostMenu.h"
#include "menus/KFGhostMenuPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KFTestDesktop.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/RecordTestSupport.h"
#include "support/StreamTestSupport.h"

namespace kfghostmenuparttest {

using records::BE32;
using records::Bytes;
using records::Cat;
using records::Counted;
using Rec = KRRecordingContext;

// Resource type of the grid records; the ids 700 to 703 and 710 are stored under it and loaded by
// number.
constexpr uint32_t kGhmn = 0x67686D6E;
// The four greys differ, so one pixel tells which image was drawn last at that place.
constexpr uint8_t kPlateGrey = 200, kLitPlateGrey = 120, kShadowGrey = 60, kIconGrey = 250;
// Its three colour channels are unequal, so it cannot be mistaken for a pixel of one of the grey
// images.
constexpr uint32_t kBackground = 0xFF102030u;

// Repeats the grey in the three colour bytes under a full alpha: 200 is 0xC8 and gives 0xFFC8C8C8.
// The product stays within 24 bits for a uint8_t, so it does not reach the alpha byte.
uint32_t Opaque(uint8_t grey) { return 0xFF000000u | grey * 0x010101u; }

// The order of the fields is the record's layout and must not change. An icon or tool of -1 means
// none and is stored as 0xFFFFFFFF; the caption carries its own length, so entries differ in size.
Bytes Entry(uint32_t row, uint32_t column, int32_t icon, int32_t tool, const std::string& caption,
            int32_t command)
{
    return Cat({BE32(row), BE32(column), BE32(uint32_t(icon)), BE32(uint32_t(tool)),
                Counted(caption), BE32(uint32_t(command))});
}

// A 32-bit count comes first, then the entries one after another without padding.
Bytes Ghmn(const std::vector<Bytes>& entries)
{
    Bytes b = BE32(uint32_t(entries.size()));
    for (const Bytes& e : entries)
        b.insert(b.end(), e.begin(), e.end());
    return b;
}

// An entry part whose size is its command: width * 1000 + height.
class SizedEntry : public TKFGhostMenuItemPart {
public:
    void GetPreferredSize(TKRPoint& size) override
    {
        // 50020 gives 50 by 20 and 45005 gives 45 by 5, so the height must stay below 1000. The
        // item has to be set before the part is measured, as the size is read from it.
        const int32_t command = GetMenu()->GetCommand();
        size = TKRPoint(command / 1000, command % 1000);
    }
};

// A grid part whose cells hold SizedEntry parts, so that the layout tests depend on the numbers in
// the records and not on fonts or images.
class SizedGhostPart : public TKFGhostMenuPart {
public:
    using TKFGhostMenuPart::TKFGhostMenuPart;
    void CreateItemPart(TKFMenu* item) override
    {
        TKRCountedPtr<SizedEntry> part;
        TKRCountedPtrOut<SizedEntry>(&part).AdoptNew(new SizedEntry);
        // Set before the part is added, because SizedEntry::GetPreferredSize goes through
        // GetMenu().
        part->SetMenu(item);
        AddItemPart(part);
    }
};

// Loads its entries like an ordinary ghost menu and differs only in the part it opens. That part
// gets the address of the menu's own entries, which give each item its row and column.
class SizedGhostMenu : public TKFGhostMenu {
public:
    void CreateMenuPart(bool, TKFMenu* menu, TKFResponder* owner, uint8_t notify, uint8_t post,
                        TKRCountedPtr<TKFMenuPart>& out) override
    {
        TKRCountedPtrOut<TKFMenuPart>(&out).AdoptNew(
            new SizedGhostPart(&GetEntries(), menu, owner, notify, post));
        out->RefreshKind();
    }
};

// The drawing tests' measuring context: a recording one.
void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    // The context is bound to the offscreen only if one was made; a failed creation leaves the
    // pointer null for the caller to see.
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}
// At namespace scope because the fixture installs its address, which has to stay valid until
// TearDown restores the former factories.
const KRGraphicsFactories kMeasuring = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                        NewMeasuringContext};

// Text of a body with two images over the same 40 by 40 slice: BImg is the normal one and AImg the
// one drawn for a highlighted, enabled entry.
std::string BodyWithLitImage(int normal, int lit)
{
    return "Body {\r\nBImg {\r\nImag " + std::to_string(normal) + "\r\n}\r\nAImg {\r\nImag " +
           std::to_string(lit) + "\r\n}\r\n" + KFBodySlice("0,0,40,40", "1111", 1) + "}\r\n";
}

class GhostParts : public testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b;
        // Three icon sizes for the caption offset: 40 and 16 push the caption aside, 3 is too
        // small to do so.
        b.Add(FourCC("UImg"), 3001, kruimage::GreyImage(40, 40, kIconGrey));
        b.Add(FourCC("UImg"), 3002, kruimage::GreyImage(16, 16, kIconGrey));
        b.Add(FourCC("UImg"), 3003, kruimage::GreyImage(3, 3, kIconGrey));
        b.Add(FourCC("UImg"), 3010, kruimage::GreyImage(40, 40, kPlateGrey));
        b.Add(FourCC("UImg"), 3011, kruimage::GreyImage(40, 40, kShadowGrey));
        b.Add(FourCC("UImg"), 3012, kruimage::GreyImage(40, 40, kLitPlateGrey));
        // Body 2010 is the entries' plate, with grey 200 and lit grey 120; 2011 is the shadow with
        // grey 60.
        b.Add(FourCC("Body"), 2010, KFResourceText(BodyWithLitImage(3010, 3012)));
        b.Add(FourCC("Body"), 2011,
              KFResourceText(KFBodyText(3011, KFBodySlice("0,0,40,40", "1111", 1))));
        b.Add(kGhmn, 700, Ghmn({Entry(0, 0, -1, -1, "a", 50020), Entry(0, 1, -1, -1, "b", 50020)}));
        // Row 1 has no entry, and the last two entries share row 0, column 1 with different sizes.
        b.Add(kGhmn, 701,
              Ghmn({Entry(0, 0, -1, -1, "a", 30010), Entry(2, 0, -1, -1, "b", 30010),
                    Entry(0, 1, -1, -1, "c", 20040), Entry(0, 1, -1, -1, "d", 45005)}));
        b.Add(kGhmn, 702,
              Ghmn({Entry(0, 0, -1, -1, "a", 10010), Entry(1, 0xFFFFFFFF, -1, -1, "b", 10010)}));
        b.Add(kGhmn, 703, Ghmn({Entry(0xFFFFFFFF, 0, -1, -1, "a", 10010)}));
        ASSERT_NE(fImages.Open(b), nullptr);
        // Let go before the factories are swapped, so that measuring in the test uses a context
        // from kMeasuring. TearDown does the same before it puts the former factories back.
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&kMeasuring);
    }
    void TearDown() override
    {
        // The open parts are closed first, while the desktop, the images and the measuring
        // factories are still there.
        for (TKFMenu* menu : fOpened)
            menu->CloseMenuPart(true);
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
    }

    TKRCountedPtr<TKFMenu> Sized(int16_t id)
    {
        TKRCountedPtr<SizedGhostMenu> menu;
        TKRCountedPtrOut<SizedGhostMenu>(&menu).AdoptNew(new SizedGhostMenu);
        menu->LoadGhostMenuResource(id);
        return TKRCountedPtr<TKFMenu>(menu.Get());
    }
    // Returns a borrowed pointer, null if no part opened. The local reference ends with the call,
    // so the part is valid only while the menu keeps it open.
    TKFMenuPart* PopUp(TKFMenu* menu, const TKRPoint& at)
    {
        // Noted before PopUp, so that TearDown closes the menu even when PopUp fails halfway.
        fOpened.push_back(TKRCountedPtr<TKFMenu>(menu));
        menu->PopUp(nullptr, at, nullptr, nullptr, 0, false, true);
        TKRCountedPtr<TKFMenuPart> part;
        menu->GetMenuPart(part);
        return part.Get();
    }
    // An entry part over an item of the caption, icon and command.
    TKRCountedPtr<TKFGhostMenuItemPart> EntryPart(const char* caption, int16_t icon,
                                                  bool enabled = true)
    {
        TKRMenuItemInfo description;
        description.name.SetCString(caption);
        description.command = 1500;
        // The fixture's fItem holds the item until the next call replaces it, so the tests that
        // loop let go of one entry part before they make another.
        KFCreateGhostMenuItem(description, -1, fItem);
        fItem->SetIconID(icon);
        fItem->SetEnabled(enabled);
        TKRCountedPtr<TKFGhostMenuItemPart> part;
        TKFGhostMenuItemPart::Create(part);
        part->SetMenu(fItem);
        return part;
    }

    KRUIImageFile fImages;
    KRFakeFonts fFonts;
    KFScopedMonitors fMonitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop fDesktop{TKRRect(0, 0, 800, 600)};
    const KRGraphicsFactories* fBefore = nullptr;
    // Declared after the desktop, fonts and images and therefore destroyed before them.
    std::vector<TKRCountedPtr<TKFMenu>> fOpened;
    TKRCountedPtr<TKFMenu> fItem;
};

// An entry part measured, given its bounds and drawn whole into a memory offscreen
// over the background through a recording context.
struct DrawnEntry {
    DrawnEntry(TKFGhostMenuItemPart* part, int32_t width, int32_t height) : target(width, height)
    {
        TKRPoint size;
        // The size itself is not used. Measuring comes first because it settles the caption
        // offset, which the drawing uses as the caption's corner.
        part->GetPreferredSize(size);
        part->SetBounds(TKRRect(0, 0, width, height), false, false);
        // Filled before drawing, so a pixel that still has this colour was not touched by the
        // entry.
        target.Fill32(kBackground);
        TKRCountedPtr<TKRGraphicContext> made;
        KRMakeGraphicContext(&target, &made);
        // The cast holds because the fixture's factories make recording contexts. If none was
        // made, nothing is drawn and the target keeps its background.
        context = static_cast<KRRecordingContext*>(made.Get());
        if (context)
            part->DrawContent(context, TKRRect(0, 0, width, height));
    }
    uint32_t Pixel(int32_t x, int32_t y) { return target.Pixel32(x, y); }

    // Declared before the context, so it is destroyed after the context that draws into it.
    KRMemoryOffscreen target;
    TKRCountedPtr<KRRecordingContext> context;
};

// The text colour set last before the caption was drawn.
std::string CaptionColour(const KRRecordingContext& context)
{
    // Remembers the latest SetTextColor and stops at the first DrawTextInRect, so colours set
    // after the caption do not count. The rfind calls with position 0 test for a prefix.
    std::string colour;
    for (const std::string& call : context.Calls()) {
        if (call.rfind("SetTextColor(", 0) == 0)
            colour = call;
        if (call.rfind("DrawTextInRect(", 0) == 0)
            return colour;
    }
    return "no caption";
}

TKRRect BoundsOf(TKFLeafPart* part)
{
    TKRRect r;
    part->GetBoundsInParent(r);
    return r;
}

// Each column adds 4 pixels and each row 6, half of it on either side: 50 + 4 + 50 + 4 = 108 and
// 20 + 6 = 26. The first cell starts at (2, 3), the second at 2 + 50 + 4 = 56. Centring gives 400
// - 54 = 346 and 300 - 13 = 287.
TEST_F(GhostParts, TwoColumnsOfFiftyByTwentyMakeA108By26GridCentredOnThePoint)
{
    TKRCountedPtr<TKFMenu> menu = Sized(700);
    TKFMenuPart* part = PopUp(menu, TKRPoint(400, 300));
    ASSERT_NE(dynamic_cast<SizedGhostPart*>(part), nullptr);
    ASSERT_EQ(part->CountItems(), 2u);
    EXPECT_EQ(BoundsOf(part->GetItem(0)), TKRRect(2, 3, 52, 23));
    EXPECT_EQ(BoundsOf(part->GetItem(1)), TKRRect(56, 3, 106, 23));
    TKRRect client;
    part->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(346, 287, 454, 313));
    EXPECT_FALSE(menu->DrawsBackground()) << "the entries draw their own plates";
    EXPECT_FALSE(part->DrawsBackground());
    EXPECT_FALSE(part->HasShadow());
    EXPECT_EQ(part->GetKind(), KFWindoidKindMenu);
}

TEST_F(GhostParts, RowsWithoutEntriesKeepTheirSpacingAndSharedCellsOverlap)
{
    TKRCountedPtr<TKFMenu> menu = Sized(701);
    TKFMenuPart* part = PopUp(menu, TKRPoint(400, 300));
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->CountItems(), 4u);
    // Column 0 is 30 wide, column 1 as wide as its wider entry (45); row 0 as high as
    // its highest (40), row 1 empty, row 2 10 high.
    const TKRRect first = BoundsOf(part->GetItem(0));
    const TKRRect below = BoundsOf(part->GetItem(1));
    // The entry asks for 30 by 10 but is stretched to its cell, as high as the row's highest
    // entry, 40.
    EXPECT_EQ(first, TKRRect(2, 3, 32, 43));
    EXPECT_EQ(below.top - first.bottom, 12) << "row 1's 6 pixels of spacing remain";
    EXPECT_EQ(below, TKRRect(2, 55, 32, 65));
    EXPECT_EQ(BoundsOf(part->GetItem(2)), TKRRect(36, 3, 81, 43));
    EXPECT_EQ(BoundsOf(part->GetItem(3)), BoundsOf(part->GetItem(2))) << "one cell shared";
    // Two columns add 2 * 4 = 8 to the width; three rows add 3 * 6 = 18 to the height, the empty
    // row among them.
    EXPECT_EQ(part->GetPlatformSize(), TKRPoint(30 + 45 + 8, 40 + 0 + 10 + 18));
}

// Record 702 has the column and 703 the row 0xFFFFFFFF, where a 32-bit count of index + 1 would
// wrap to 0. Opening the menu must raise KRErrOutOfMemory instead of laying out a grid.
TEST_F(GhostParts, ARowOrColumnAtTheTopOfTheRangeIsRefusedWithoutWriting)
{
    for (int16_t id : {int16_t(702), int16_t(703)}) {
        TKRCountedPtr<TKFMenu> menu = Sized(id);
        // PopUp is called directly here, not through the helper, so the menu is noted by hand for
        // TearDown.
        fOpened.push_back(menu);
        const RaisedError raised = Raised(
            [&] { menu->PopUp(nullptr, TKRPoint(400, 300), nullptr, nullptr, 0, false, true); });
        EXPECT_EQ(raised.code, KRErrOutOfMemory) << id;
        EXPECT_EQ(raised.line, 0) << id;
        EXPECT_EQ(raised.source, "") << id;
    }
}

TEST_F(GhostParts, TheRegistryMakesEntryPartsByTheRecordsClassName)
{
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFGhostMenuItemPart"), 0, &made, true);
    auto* entry = dynamic_cast<TKFGhostMenuItemPart*>(made.Get());
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetClassName(), "TKFGhostMenuItemPart");

    TKRCountedPtr<TKFMenu> menu;
    ResourceFileBuilder b;
    b.Add(kGhmn, 710, Ghmn({Entry(0, 0, 3002, -1, "", 1), Entry(0, 1, -1, -1, "Go", 2)}));
    // The records come from a second file, while icon 3002 is still found in the one that SetUp
    // opened.
    ASSERT_NE(fImages.Open(b, "more.rsrc"), nullptr);
    KFCreateGhostMenu(710, menu);
    // Every item names the class through the menus' one global, of their names' size.
    EXPECT_STREQ(g_KFGhostMenuItemPartClass.GetCString(), "TKFGhostMenuItemPart");
    EXPECT_EQ(g_KFGhostMenuItemPartClass.GetCapacity(), 31u);
    ASSERT_EQ(menu->CountItems(), 2);
    for (int16_t i = 0; i < 2; ++i) {
        TKRCountedPtr<TKFMenu> item;
        menu->GetItem(i, item);
        // An item's name is the class of the part to make for it, not its caption: the second item
        // is not called "Go".
        EXPECT_STREQ(item->GetNameString().GetCString(), "TKFGhostMenuItemPart") << i;
    }
    TKFMenuPart* part = PopUp(menu, TKRPoint(400, 300));
    ASSERT_NE(dynamic_cast<TKFGhostMenuPart*>(part), nullptr);
    ASSERT_EQ(part->CountItems(), 2u);
    EXPECT_NE(dynamic_cast<TKFGhostMenuItemPart*>(part->GetItem(0)), nullptr);
    // An icon alone: exactly its size, inset in its cell.
    EXPECT_EQ(BoundsOf(part->GetItem(0)), TKRRect(2, 3, 18, 25)) << "the row is as high as \"Go\"";
}

TEST_F(GhostParts, TheCaptionStartsPastTheIconLessItsOverlap)
{
    // The offsets fit the icon's width less 1 and its height less 10, but at least (4, 2): 16 by
    // 16 gives (15, 6), and 3 by 3 falls back to the minimum. The size adds the text and a margin
    // of (7, 5). Icon 999 does not exist and counts as none; without a caption the size is the
    // icon's, or zero.
    struct Case {
        const char* caption;
        int16_t icon;
        TKRPoint offset;
        TKRPoint size;
    } cases[] = {
        // "Go" is 14 wide; ascent and descent 15.
        {"Go", 3001, {39, 30}, {39 + 14 + 7, 30 + 15 + 5}},
        {"Go", 3002, {15, 6}, {15 + 14 + 7, 6 + 15 + 5}},
        {"Go", 3003, {4, 2}, {4 + 14 + 7, 2 + 15 + 5}},
        {"Go", -1, {4, 2}, {25, 22}},
        {"Go", 999, {4, 2}, {25, 22}},
        {"", 3002, {15, 6}, {16, 16}},
        {"", 999, {4, 2}, {0, 0}},
        {"", -1, {4, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFGhostMenuItemPart> part = EntryPart(c.caption, c.icon);
        // Starts negative so that the zero sizes show that the call wrote its result.
        TKRPoint size(-1, -1);
        part->GetPreferredSize(size);
        EXPECT_EQ(size, c.size) << c.caption << " " << c.icon;
        EXPECT_EQ(part->GetCaptionOffset(), c.offset) << c.caption << " " << c.icon;
    }
}

TEST_F(GhostParts, AnEntryDrawsItsShadowPlateCaptionAndIcon)
{
    TKRCountedPtr<TKFGhostMenuItemPart> part = EntryPart("Go", 3002);
    DrawnEntry drawn(part, 60, 40);
    ASSERT_NE(drawn.context.Get(), nullptr);
    KRRecordingContext* recording = drawn.context.Get();
    KRMemoryOffscreen& target = drawn.target;

    EXPECT_EQ(target.Pixel32(20, 2), kBackground) << "above the plate";
    EXPECT_EQ(target.Pixel32(2, 30), kBackground) << "left of the plate";
    EXPECT_EQ(target.Pixel32(30, 20), Opaque(kPlateGrey));
    EXPECT_EQ(target.Pixel32(58, 38), Opaque(kShadowGrey)) << "the shadow's 3 pixels";
    // The plate ends 3 pixels short of the right and bottom edges, at 57 and 37, and the shadow
    // shows in that strip.
    EXPECT_EQ(target.Pixel32(58, 8), Opaque(kShadowGrey));
    EXPECT_EQ(target.Pixel32(56, 36), Opaque(kPlateGrey)) << "the plate's last pixel";
    EXPECT_EQ(target.Pixel32(8, 8), Opaque(kIconGrey)) << "the icon over the plate's corner";
    EXPECT_EQ(target.Pixel32(2, 2), Opaque(kIconGrey));

    // A copy, so setting the size leaves the shared standard style as it is.
    TKRTextStyle style = *KRGetStandardTextStyle(2);
    style.SetSize(11);
    EXPECT_EQ(recording->CallsNamed("DrawTextInRect"),
              std::vector<std::string>{"DrawTextInRect(" + Rec::Text(TKRRect(15, 6, 53, 35)) +
                                       ", \"Go\", 4, 6)"});
    const std::vector<std::string> styles = recording->CallsNamed("SetTextStyle");
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.front(), "SetTextStyle(" + Rec::Text(style) + ")");
    EXPECT_EQ(CaptionColour(*recording), "SetTextColor(" + Rec::Text(TKRColorRGB16(0, 0, 0)) + ")");
}

TEST_F(GhostParts, TheHighlightLightsAnEnabledPlateAndADisabledCaptionIsGreyBrown)
{
    // Being disabled wins over the highlight: the second case keeps the normal plate and the
    // disabled colour. The enabled entry without a highlight is covered by the test before.
    struct Case {
        bool enabled;
        bool highlighted;
        uint8_t plate;
        TKRColorRGB16 caption;
    } cases[] = {
        {true, true, kLitPlateGrey, TKRColorRGB16(0xFFFF, 0xFFFF, 0xFFFF)},
        {false, true, kPlateGrey, TKRColorRGB16(0x4C2C, 0x3962, 0x2BAC)},
        {false, false, kPlateGrey, TKRColorRGB16(0x4C2C, 0x3962, 0x2BAC)},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TKFGhostMenuItemPart> part = EntryPart("Go", -1, c.enabled);
        // Set before DrawnEntry is built, because its constructor does the drawing.
        if (c.highlighted)
            part->SetHighlighted(true, false);
        DrawnEntry drawn(part, 60, 40);
        KRMemoryOffscreen& target = drawn.target;
        KRRecordingContext* recording = drawn.context.Get();
        EXPECT_EQ(target.Pixel32(30, 20), Opaque(c.plate)) << c.enabled << c.highlighted;
        EXPECT_EQ(CaptionColour(*recording), "SetTextColor(" + Rec::Text(c.caption) + ")");
    }
}

// The bounds are larger than the 16 by 16 icon, so the background at (30, 30) also shows that the
// icon is not stretched to fill them.
TEST_F(GhostParts, AnEntryWithoutACaptionDrawsOnlyItsIcon)
{
    TKRCountedPtr<TKFGhostMenuItemPart> part = EntryPart("", 3002);
    DrawnEntry drawn(part, 40, 40);
    EXPECT_EQ(drawn.Pixel(8, 8), Opaque(kIconGrey));
    EXPECT_EQ(drawn.Pixel(30, 30), kBackground) << "no plate, no shadow";
    EXPECT_EQ(drawn.context->Count("DrawTextInRect"), 0);
}

} // namespace kfghostmenuparttest
