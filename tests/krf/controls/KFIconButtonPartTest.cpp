// Icon buttons: the program's icon cache (shared entries, kept entries, icons whose
// resource did not load), the icon each value and look draws, and the value that goes
// to the bound parts.
#include <gtest/gtest.h>

#include <vector>

#include "KRMemMgr.h"
#include "controls/KFIconButtonPart.h"
#include "support/KFButtonResources.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KRPixelCanvas.h"

namespace kficonbuttonparttest {

using kfbutton::kIconIDs;

// Reads a block the program no longer holds: the allocator's fill says it was freed.
__attribute__((noinline)) uint8_t ByteAt(const void* p, int i)
{
    return static_cast<const volatile uint8_t*>(p)[i];
}

class IconButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fResources.IsOpen());
        // The icon cache belongs to the whole program and may hold kept entries from an earlier
        // test, so the tests compare with this count and not with zero.
        fCachedBefore = TKFIconButtonPart::CountCachedIcons();
        TKFIconButtonPart::Create(fButton);
    }
    void TearDown() override
    {
        // The button goes first, because its icons are in use until then. After that the cache
        // must be back at the count SetUp found.
        fButton = nullptr;
        EXPECT_EQ(TKFIconButtonPart::CountCachedIcons(), fCachedBefore) << "a test left icons";
    }
    // Looks up the cache entry behind an icon and fails the test when there is none. It uses
    // EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a value.
    TKFIconButtonPart::IconEntry Entry(TKRColorIcon* icon)
    {
        TKFIconButtonPart::IconEntry entry = {0, nullptr, 0, 0};
        EXPECT_TRUE(TKFIconButtonPart::GetIconEntry(icon, entry));
        return entry;
    }

    kfbutton::ResourceFile fResources;
    uint32_t fCachedBefore = 0;
    TKRCountedPtr<TKFIconButtonPart> fButton;
};

TEST_F(IconButtons, FourPlacesOfOneIdShareOneEntryThatGoesWithTheButton)
{
    // The ids are given in the order on, off, pressed on, pressed off. The last argument is the
    // keep mark, left off here so that the entry can go away.
    fButton->SetIconIDs(129, 129, 129, 129, false);
    TKRColorIcon* icon = fButton->GetIcon(TKFIconButtonPart::kIconOn);
    ASSERT_NE(icon, nullptr);
    for (int32_t place = 0; place < TKFIconButtonPart::kIconCount; ++place)
        EXPECT_EQ(fButton->GetIcon(place), icon);
    // Uses are counted by place and not by button: four places make 4, and the single place of the
    // second button below makes 5.
    EXPECT_EQ(Entry(icon).useCount, 4);
    EXPECT_EQ(TKFIconButtonPart::GetIconID(icon), 129);
    EXPECT_EQ(TKFIconButtonPart::CountCachedIcons(), fCachedBefore + 1);

    // A second button of the same icon uses the entry too.
    TKRCountedPtr<TKFIconButtonPart> other;
    TKFIconButtonPart::Create(other);
    other->SetIconIDs(129, 0, 0, 0, false);
    EXPECT_EQ(other->GetIcon(TKFIconButtonPart::kIconOn), icon);
    EXPECT_EQ(other->GetIcon(TKFIconButtonPart::kIconOff), nullptr) << "id 0 is none";
    EXPECT_EQ(Entry(icon).useCount, 5);
    // This takes back one use, and the first button's release takes back the other four. At 0 an
    // entry without the keep mark leaves the cache.
    other = nullptr;
    fButton = nullptr;
    EXPECT_EQ(TKFIconButtonPart::CountCachedIcons(), fCachedBefore) << "the last user let it go";
}

TEST_F(IconButtons, AKeptEntryOutlivesItsUsersAndKeepIsNeverTakenBack)
{
    const int16_t ids[4] = {kfbutton::kKeptIconID, 0, 0, 0};
    fButton->SetIcons(ids, true);
    TKRColorIcon* icon = fButton->GetIcon(TKFIconButtonPart::kIconOn);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(Entry(icon).keep);
    // The same icon is asked for without keep. That adds a use, which the ReleaseIcon below gives
    // back, but must not clear the mark the button set.
    EXPECT_EQ(TKFIconButtonPart::AcquireIcon(kfbutton::kKeptIconID, false), icon);
    EXPECT_TRUE(Entry(icon).keep);
    TKFIconButtonPart::ReleaseIcon(icon);
    // With the button's use gone the count reaches 0, yet the entry can still be found because it
    // is marked as kept.
    fButton = nullptr;
    TKFIconButtonPart::IconEntry entry;
    ASSERT_TRUE(TKFIconButtonPart::GetIconEntry(icon, entry));
    EXPECT_EQ(entry.useCount, 0);
    // A kept icon is handed out again from its entry.
    EXPECT_EQ(TKFIconButtonPart::AcquireIcon(kfbutton::kKeptIconID, false), icon);
    // Gives back the use just acquired, so the entry is left kept and unused.
    TKFIconButtonPart::ReleaseIcon(icon);
    // The kept entry stays for the rest of the program.
    fCachedBefore = TKFIconButtonPart::CountCachedIcons();
}

TEST_F(IconButtons, AnIconWhoseResourceDidNotLoadIsFreedWhenReleased)
{
    // Keep is asked for, but id 300 has no resource, so no cache entry is made and there is
    // nothing to keep.
    TKRColorIcon* missing = TKFIconButtonPart::AcquireIcon(300, true);
    ASSERT_NE(missing, nullptr) << "an icon that draws nothing";
    EXPECT_FALSE(missing->IsLoaded());
    // An icon that has no entry answers id 0.
    EXPECT_EQ(TKFIconButtonPart::GetIconID(missing), 0) << "not cached";
    EXPECT_EQ(TKFIconButtonPart::CountCachedIcons(), fCachedBefore);
    TKFIconButtonPart::ReleaseIcon(missing);
    // The fill is a 32-bit pattern, so byte i is compared with byte i % 4 of it, lowest byte
    // first: i = 5 takes bits 8 to 15.
    for (int i = 0; i < int(sizeof(TKRColorIcon)); ++i)
        ASSERT_EQ(ByteAt(missing, i), (KRFreedBlockFill >> (8 * (i % 4))) & 0xFF) << i;
}

TEST_F(IconButtons, IdsWhoseResourceDidNotLoadAreKeptAndWritten)
{
    // Ids 300 and -5 have no icon to show but count as requested, while 0 means that the place has
    // none.
    fButton->SetIconIDs(300, 129, 0, -5, false);
    EXPECT_EQ(fButton->GetRequestedIconID(TKFIconButtonPart::kIconOn), 300);
    EXPECT_EQ(fButton->GetRequestedIconID(TKFIconButtonPart::kPressedIconOff), -5);
    const std::string written = KFWrittenRecord(fButton);
    // The tokens follow the order of the places. The pressed-on place has id 0 and writes nothing,
    // so HIOf comes directly after IcOf.
    EXPECT_NE(written.find("IcOn 300\r\nIcOf 129\r\nHIOf -5\r\n"), std::string::npos) << written;
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    auto* button = static_cast<TKFIconButtonPart*>(back.Get());
    EXPECT_EQ(button->GetRequestedIconID(TKFIconButtonPart::kIconOn), 300);
    EXPECT_EQ(button->GetRequestedIconID(TKFIconButtonPart::kIconOff), 129);
    // A place without a token in the record reads back as 0.
    EXPECT_EQ(button->GetRequestedIconID(TKFIconButtonPart::kPressedIconOn), 0);
    EXPECT_EQ(KFWrittenRecord(back), KFWrittenRecord(KFReadPartRecord(KFWrittenRecord(back))));
}

struct LookCase {
    const char* name;
    bool on, pressed, enabled;
    int icon; // the place whose colour shows
};

// A subclass that can show the pressed look while it draws.
class PressedIconButton : public TKFIconButtonPart {
public:
    static void Create(TKRCountedPtr<PressedIconButton>& out)
    {
        TKRCountedPtrOut<PressedIconButton>(&out).AdoptNew(new PressedIconButton);
    }
    // The pressed flag is set only while the part draws, so the next call starts from the
    // unpressed look. Local bounds put the icon at the canvas origin, where the test reads its
    // pixels.
    void DrawPressed(IKRGraphicContext* context, bool pressed)
    {
        SetPressedFlag(pressed);
        TKRRect bounds;
        GetLocalBounds(bounds);
        DrawContent(context, bounds);
        SetPressedFlag(false);
    }
};

TEST_F(IconButtons, TheValueAndTheLookChooseTheIconDimmedWhenDisabled)
{
    TKRCountedPtr<PressedIconButton> button;
    PressedIconButton::Create(button);
    button->SetIcons(kIconIDs, false);
    // The size has to equal the icon's own, since other bounds draw nothing, as the end of this
    // test shows.
    button->SetSize(TKRPoint(kfbutton::kIconSize, kfbutton::kIconSize), false, false);
    const LookCase cases[] = {
        {"on", true, false, true, 0},
        {"off", false, false, true, 1},
        {"on and pressed", true, true, true, 2},
        {"off and pressed", false, true, true, 3},
        {"off, disabled", false, false, false, 1},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, so no pixel of the case before can pass for this one's.
        KRPixelCanvas canvas(20, 20);
        button->SetEnabled(c.enabled);
        const uint8_t value = c.on;
        // The value is a byte handed over by address, and the type tells SetValue how to read it.
        // The last argument keeps the change from being notified.
        button->SetValue(&value, KFValueTypeBool, false, false);
        button->DrawPressed(canvas.Context(), c.pressed);
        const kfbutton::Colour& colour = kfbutton::kIconColours[c.icon];
        // Disabled colours move half of the way to white, rounded down: 100 becomes 100 + 155 / 2
        // = 177, and 255 stays 255.
        auto dim = [&](uint8_t v) { return uint32_t(c.enabled ? v : v + (255 - v) / 2); };
        const uint32_t expected =
            (dim(colour.red) << 16) | (dim(colour.green) << 8) | dim(colour.blue);
        EXPECT_EQ(canvas.Pixel(0, 0), expected);
        // The icon covers pixels 0 to 15 in both directions, so (15, 15) is its last pixel and
        // (16, 16) the first one beyond it.
        EXPECT_EQ(canvas.Pixel(15, 15), expected);
        EXPECT_EQ(canvas.Pixel(16, 16), 0xFFFFFFu) << "only the icon's own size";
    }

    // Bounds of another size draw nothing.
    button->SetEnabled(true);
    // Bounds of 20 x 20 neither stretch nor centre the 16 x 16 icon. (5, 5) would be covered in
    // both cases, so white there shows that nothing was drawn.
    button->SetSize(TKRPoint(20, 20), false, false);
    KRPixelCanvas canvas(20, 20);
    button->DrawPressed(canvas.Context(), false);
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFFFFFFu);
}

// A part bound to a button, recording the values it is sent.
class BoundPart : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<BoundPart>& out)
    {
        TKRCountedPtrOut<BoundPart>(&out).AdoptNew(new BoundPart);
    }
    using TKFLeafPart::HandleMessage;
    // Copies the value while the message is being handled, as data is just a pointer, then passes
    // the message on so that the base class still does its own work.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageAutoUpdateValue && data)
            values.push_back(*reinterpret_cast<const TKFTypedValue*>(data));
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    std::vector<TKFTypedValue> values;
};

TEST_F(IconButtons, ANotifiedValueGoesToTheBoundPartsAsA32BitNumber)
{
    TKRCountedPtr<BoundPart> member;
    BoundPart::Create(member);
    fButton->AddProceduralMember(member);
    // SetOn notifies, so the member hears of the change at once. The button holds an on/off value
    // but sends it as a 32-bit 1.
    fButton->SetOn(true);
    EXPECT_TRUE(fButton->IsOn());
    ASSERT_EQ(member->values.size(), 1u);
    EXPECT_EQ(member->values[0].type, KFValueTypeInt32);
    EXPECT_EQ(member->values[0].value, 1);
    const uint8_t off = 0;
    // The last argument turns the notification off: the button changes and the member's list stays
    // at one entry.
    fButton->SetValue(&off, KFValueTypeBool, true, false);
    EXPECT_FALSE(fButton->IsOn());
    EXPECT_EQ(member->values.size(), 1u) << "not notified";
    fButton->Disconnect();
    EXPECT_EQ(fButton->GetProceduralMembers().GetCount(), 0u) << "the binding is emptied";
}

} // namespace kficonbuttonparttest
