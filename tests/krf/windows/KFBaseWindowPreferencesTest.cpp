// The base window's preference record: 'bnds' always, 'dfps' and 'dpof' when set; the
// bounds restored once, only while the placement switch is on, turned to the window's
// orientation first; the position flags active only until the bounds are restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KFCode.h"
#include "core/KFOwner.h"
#include "core/KFPreferenceServices.h"
#include "support/KFFakeWindow.h"
#include "support/KRRecordingContext.h"
#include "windows/KFBaseWindow.h"

namespace {

constexpr uint32_t kKey = KFCode("wpos");

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

class WindowPreferences : public testing::Test {
protected:
    void TearDown() override
    {
        // The switch is global. Turning it on again here covers a test that stops at a failed
        // assertion while it is off.
        KFSetWindowPlacementSwitch(true);
        for (auto& owner : fOwners)
            owner->Disconnect();
        KFClearWindowList();
    }

    TKRCountedPtr<KFFakeWindow> NewWindow(const TKRRect& bounds)
    {
        TKRWindowInfo info;
        info.bounds = bounds;
        TKRCountedPtr<KFFakeWindow> window;
        KFFakeWindow::Create(window, info);
        // The window gets an owner of its own, so a record written in one test window cannot turn
        // up under another.
        window->prefsOwner = NewOwner();
        window->SetPrefsKey(kKey, 0);
        return window;
    }
    // The returned pointer is raw; the reference in fOwners keeps the owner alive until the
    // fixture goes, after TearDown has disconnected it.
    TKFOwner* NewOwner()
    {
        TKRCountedPtr<TKFOwner> owner;
        TKRCountedPtrOut<TKFOwner>(&owner).AdoptNew(new TKFOwner);
        fOwners.push_back(owner);
        return owner.Get();
    }
    // The window's record under a new owner, holding the entries.
    void GiveRecord(KFFakeWindow* window, const char* entries)
    {
        // A fresh owner holds no record yet, so the window next reads exactly these entries and
        // nothing it wrote earlier.
        window->prefsOwner = NewOwner();
        // The closing brace follows the entries directly, so each entry has to end with its own
        // line break: "dfps 6\r\n" becomes " {\r\ndfps 6\r\n}".
        window->WriteDefaultPrefs(
            TKRDynamicString((std::string(" {\r\n") + entries + "}").c_str()));
    }
    static std::string Record(KFFakeWindow* window)
    {
        // The text is built from the pointer and the stored size, without relying on a terminating
        // zero. A missing record or one without data gives "(none)".
        const TKFPrefsRecord* record = window->prefsOwner->FindPrefsRecord(kKey, false);
        return record && record->data
                   ? std::string(reinterpret_cast<const char*>(record->data), record->size)
                   : "(none)";
    }

    std::vector<TKRCountedPtr<TKFOwner>> fOwners;
};

TEST_F(WindowPreferences, TheBlockHoldsTheBoundsAndTheSetPositionFields)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow(TKRRect(10, 20, 110, 220));
    window->WritePrefs();
    // 'bnds' is written top, left, bottom, right: the rectangle with left 10, top 20, right 110,
    // bottom 220 comes out as 20,10,220,110.
    EXPECT_EQ(Record(window), " {\r\nbnds 20,10,220,110\r\n}");
    window->SetDefaultPositionFlags(0x81);
    window->SetPositionOffset(TKRPoint(3, -4));
    window->WritePrefs();
    // The flags are written in decimal, so 0x81 reads 129, and the offset as x, then y.
    EXPECT_EQ(Record(window), " {\r\nbnds 20,10,220,110\r\ndfps 129\r\ndpof 3,-4\r\n}");
    // Closing writes the record once more.
    window->clientRect = TKRRect(1, 2, 51, 62);
    // Zero flags and a zero offset count as not set, so both lines vanish from the record written
    // on closing; the bounds come from the client rectangle of that moment.
    window->SetDefaultPositionFlags(0);
    window->SetPositionOffset(TKRPoint(0, 0));
    window->Close();
    EXPECT_EQ(Record(window), " {\r\nbnds 2,1,62,51\r\n}");
}

TEST_F(WindowPreferences, TheBoundsAreRestoredOnceAndTheFlagsAreThenSpent)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow(TKRRect(0, 0, 50, 40));
    // The order of the entries matters: 'dfps' makes the flags active, and the 'bnds' after it
    // restores the bounds and clears the active flags, while the default flags keep 5.
    GiveRecord(window, "dfps 5\r\nbnds 30,20,130,220\r\ndpof 7,8\r\n");
    window->ReadPrefs();
    EXPECT_EQ(R(window->clientRect), R(TKRRect(20, 30, 220, 130)));
    EXPECT_EQ(R(window->GetWindowInfo().bounds), R(TKRRect(20, 30, 220, 130)));
    EXPECT_TRUE(window->AreBoundsRestored());
    EXPECT_EQ(window->GetDefaultPositionFlags(), 5u);
    EXPECT_EQ(window->GetActivePositionFlags(), 0u) << "the bounds came after";
    EXPECT_EQ(window->GetPositionOffset(), TKRPoint(7, 8));

    // A later record's bounds are not applied, its flags are only the defaults.
    GiveRecord(window, "bnds 0,0,10,10\r\ndfps 9\r\n");
    // The window remembers that its bounds were restored, so this 'bnds' is passed over and flags
    // 9 do not become active.
    window->ReadPrefs();
    EXPECT_EQ(R(window->clientRect), R(TKRRect(20, 30, 220, 130)));
    EXPECT_EQ(window->GetDefaultPositionFlags(), 9u);
    EXPECT_EQ(window->GetActivePositionFlags(), 0u);
    EXPECT_EQ(window->prefsReadCount, 2);
    window->Close();
}

TEST_F(WindowPreferences, AnEmptyRectangleStillCountsAsRestored)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow(TKRRect(10, 10, 60, 50));
    // The empty rectangle is not applied to the platform window, yet it marks the bounds as
    // restored and so spends the flags from the line before.
    GiveRecord(window, "dfps 5\r\nbnds 0,0,0,0\r\n");
    window->ReadPrefs();
    EXPECT_EQ(window->platformBoundsSets, 0);
    EXPECT_EQ(R(window->clientRect), R(TKRRect(10, 10, 60, 50)));
    EXPECT_TRUE(window->AreBoundsRestored());
    EXPECT_EQ(window->GetActivePositionFlags(), 0u);

    // A usable rectangle now comes too late, because the empty one has used up the single restore.
    GiveRecord(window, "bnds 30,20,130,220\r\n");
    window->ReadPrefs();
    EXPECT_EQ(window->platformBoundsSets, 0) << "restored before";
    window->Close();
}

TEST_F(WindowPreferences, TheFlagsAreActiveUntilTheBoundsAreRestored)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow(TKRRect(10, 10, 60, 50));
    GiveRecord(window, "dfps 6\r\n");
    window->ReadPrefs();
    EXPECT_FALSE(window->AreBoundsRestored());
    EXPECT_EQ(window->GetActivePositionFlags(), 6u);
    EXPECT_EQ(window->GetDefaultPositionFlags(), 6u);
    window->Close();
}

TEST_F(WindowPreferences, WithTheSwitchOffTheBoundsAreNotTouched)
{
    TKRCountedPtr<KFFakeWindow> window = NewWindow(TKRRect(10, 10, 60, 50));
    GiveRecord(window, "bnds 30,20,130,220\r\ndfps 6\r\n");
    // With the switch off 'bnds' is passed over without being marked as restored, so flags 6 stay
    // active and the restore is still open.
    KFSetWindowPlacementSwitch(false);
    window->ReadPrefs();
    EXPECT_EQ(window->platformBoundsSets, 0);
    EXPECT_FALSE(window->AreBoundsRestored());
    EXPECT_EQ(window->GetActivePositionFlags(), 6u);
    KFSetWindowPlacementSwitch(true);
    // The same record is read again; since the restore was still open, its bounds are applied this
    // time.
    window->ReadPrefs();
    EXPECT_EQ(R(window->clientRect), R(TKRRect(20, 30, 220, 130)));
    window->Close();
}

TEST_F(WindowPreferences, AWindowThatSwapsTakesTheShapeOfTheStoredBounds)
{
    // The stored bounds are tall. A 200 by 100 window is wide and turns first, a 50 by 100 one has
    // the shape already, and one that may not swap keeps its orientation.
    const struct {
        bool swaps;
        TKRRect start;
        bool swapped;
    } cases[] = {
        {true, TKRRect(10, 10, 210, 110), true},
        {true, TKRRect(10, 10, 60, 110), false},
        {false, TKRRect(10, 10, 210, 110), false},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<KFFakeWindow> window = NewWindow(c.start);
        GiveRecord(window, "bnds 0,0,100,50\r\n"); // 50 wide, 100 high
        window->GetPartInfo().swapsOrientation = c.swaps;
        // The other orientation's size and position, which a swap puts in place.
        window->SetAlternateSize(TKRPoint(70, 140));
        window->SetAlternatePosition(TKRPoint(1, 2));
        window->ReadPrefs();
        // The final rectangle is 50 by 100 in all three cases, so the alternate size is what tells
        // whether a swap took place: a swap leaves the starting size there, 200 by 100, otherwise
        // 70 by 140 remains.
        const TKRPoint kept = *window->GetAlternateSize();
        if (c.swapped)
            EXPECT_EQ(kept, TKRPoint(c.start.right - c.start.left, c.start.bottom - c.start.top));
        else
            EXPECT_EQ(kept, TKRPoint(70, 140)) << R(c.start);
        EXPECT_EQ(R(window->clientRect), R(TKRRect(0, 0, 50, 100)));
        window->Close();
    }
}

} // namespace
