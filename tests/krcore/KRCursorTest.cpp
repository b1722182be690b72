/*
 * Checks cursor code at three levels: building the AND and XOR planes from a 16 by 16 'CURS'
 * record, making real system cursors from resources, and choosing, hiding and overriding the
 * cursor shown. Records are turned into bytes by CursorBytes, stored in a resource file and
 * fetched again through KRGetCursor, so the same layout is tested by itself and end to end. The
 * shape tests swap the system's cursor calls for a fake that logs them, which makes the order and
 * number of calls checkable. The cursor list, busy state, hide nesting and call table outlive a
 * single test, so the fixtures reset them around their tests.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KRCursor.h"
#include "KRPlatform.h"
#include "KRRect.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "TWIN_KRCursor.h"
#include "support/KRResourceImageFile.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace {

// Bit x of a row of the planes or of the record (most significant bit leftmost).
bool Bit(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }
// Only turns bits on, so the row must start out cleared. For x = 10 it sets 0x80 >> 2 = 0x20 in
// byte 1.
void SetBit(uint8_t* row, int x) { row[x / 8] |= uint8_t(0x80 >> (x % 8)); }

// A 'CURS' record laid out from its table: image, mask, hot spot vertical, horizontal.
std::vector<uint8_t> CursorBytes(const KRCursorRecord& r)
{
    std::vector<uint8_t> bytes(r.image, r.image + 32);
    bytes.insert(bytes.end(), r.mask, r.mask + 32);
    // The two planes fill only bytes 0 to 63; the record has to be grown before the hot spot is
    // put at offsets 64 and 66.
    bytes.resize(KRCursorRecordBytes);
    PutBE16(bytes, 64, uint16_t(r.hotSpotVertical));
    PutBE16(bytes, 66, uint16_t(r.hotSpotHorizontal));
    return bytes;
}

// Image and mask both set means black in the table below, so such a record leaves the XOR plane
// entirely clear. The vertical coordinate comes first, as in the record.
KRCursorRecord AllOnes(int16_t vertical, int16_t horizontal)
{
    KRCursorRecord r;
    std::memset(r.image, 0xFF, sizeof r.image);
    std::memset(r.mask, 0xFF, sizeof r.mask);
    r.hotSpotVertical = vertical;
    r.hotSpotHorizontal = horizontal;
    return r;
}

// ---- the planes

// Every pixel of the corner takes one row of the table, chosen by its position; the
// pixels outside the corner are transparent.
TEST(CursorPlanes, EachTableRowPixelForPixel)
{
    const struct {
        bool image, mask, andBit, xorBit;
    } table[] = {
        {true, true, false, false}, // black
        {true, false, true, true},  // inverted
        {false, true, false, true}, // white
        {false, false, true, false} // transparent
    };
    // Steps through the table along a row and starts each new row three further on, so pixels side
    // by side or one above the other never share a table row. Pixel (5, 2) gives 11 % 4 = 3, the
    // transparent one.
    auto rowOf = [](int x, int y) { return (x + 3 * y) % 4; };
    KRCursorRecord record = {};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // A record row is 16 pixels in two bytes, hence 2 * y; a plane row takes four bytes,
            // hence 4 * y in the checks further down.
            if (table[rowOf(x, y)].image)
                SetBit(record.image + 2 * y, x);
            if (table[rowOf(x, y)].mask)
                SetBit(record.mask + 2 * y, x);
        }
    }
    KRCursorPlanes planes;
    // The fill has both set and clear bits in it, so a plane byte the builder failed to write
    // cannot pass for the all-ones AND or the all-zeros XOR expected outside the corner.
    std::memset(&planes, 0x5A, sizeof planes);
    KRBuildCursorPlanes(record, planes);
    for (int y = 0; y < KRCursorSide; ++y) {
        for (int x = 0; x < KRCursorSide; ++x) {
            // The 16 by 16 record lands in the top left of the larger plane. Everything else must
            // have AND set and XOR clear, which leaves the screen as it is.
            const bool corner = x < 16 && y < 16;
            const bool andBit = corner ? table[rowOf(x, y)].andBit : true;
            const bool xorBit = corner ? table[rowOf(x, y)].xorBit : false;
            // A fatal check, so a wrong plane stops at its first bad pixel instead of reporting
            // hundreds.
            ASSERT_EQ(Bit(planes.andPlane + 4 * y, x), andBit) << x << "," << y;
            ASSERT_EQ(Bit(planes.xorPlane + 4 * y, x), xorBit) << x << "," << y;
        }
    }
}

// Black needs both planes clear, so the corner shows up only as a hole in the AND plane, and the
// XOR plane has no bit set anywhere.
TEST(CursorPlanes, AllOnesGiveABlackCornerSquare)
{
    KRCursorPlanes planes;
    KRBuildCursorPlanes(AllOnes(0, 0), planes);
    for (int y = 0; y < KRCursorSide; ++y) {
        for (int x = 0; x < KRCursorSide; ++x) {
            const bool black = x < 16 && y < 16;
            ASSERT_EQ(Bit(planes.andPlane + 4 * y, x), !black) << x << "," << y;
            ASSERT_FALSE(Bit(planes.xorPlane + 4 * y, x)) << x << "," << y;
        }
    }
}

// A record is read field by field, big-endian; a short one is refused before any
// byte is taken, so nothing past the data is read and the record keeps its bytes.
TEST(CursorPlanes, RecordReadOnlyWhenComplete)
{
    KRCursorRecord source = {};
    // Image bytes run from 0x00 to 0x1F and mask bytes from 0xF0 down to 0xD1. The ranges do not
    // meet, and neither contains the 0x77 fill, so swapped, shifted or unread bytes all show.
    for (int i = 0; i < 32; ++i) {
        source.image[i] = uint8_t(i);
        source.mask[i] = uint8_t(0xF0 - i);
    }
    // A negative value checks that the sign survives, and 0x0102 would come back as 0x0201 if the
    // bytes were taken in the wrong order.
    source.hotSpotVertical = -3;
    source.hotSpotHorizontal = 0x0102;
    const std::vector<uint8_t> full = CursorBytes(source);
    // Nothing at all, an end inside the mask, one byte short, exactly a record, and a record with
    // two bytes after it. Surplus data does not make a record incomplete.
    for (uint32_t size : {0u, 40u, 67u, 68u, 70u}) {
        std::vector<uint8_t> bytes = full;
        bytes.resize(size, 0xEE);
        records::ResourceReading stream(bytes);
        KRCursorRecord read;
        // Known contents let the refused sizes prove that the record was left alone: the first
        // image byte stays 0x77 and the hot spot 0x7777.
        std::memset(&read, 0x77, sizeof read);
        const bool complete = size >= KRCursorRecordBytes;
        EXPECT_EQ(KRReadCursorRecord(*stream, read), complete) << size;
        if (complete) {
            EXPECT_EQ(std::memcmp(read.image, source.image, 32), 0);
            EXPECT_EQ(std::memcmp(read.mask, source.mask, 32), 0);
            EXPECT_EQ(read.hotSpotVertical, -3);
            EXPECT_EQ(read.hotSpotHorizontal, 0x0102);
        } else {
            EXPECT_EQ(read.image[0], 0x77) << size;
            EXPECT_EQ(read.hotSpotHorizontal, int16_t(0x7777)) << size;
        }
    }
}

// ---- cursors from resources

class Cursors : public testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }
    void TearDown() override
    {
        // The cursors go before the file they were read from, and the file before fTmp, because
        // members are destroyed only after TearDown. A test that opened nothing deletes a null
        // pointer, which does nothing.
        KRDisposeCursors();
        delete fFile;
    }

    // The fixture owns the opened file and holds just one, so a test calls this once.
    void Open(ResourceFileBuilder& b)
    {
        fFile = KROpenResourceImage(fTmp / "cursors.rsrc", b.Build());
    }

    KRTempFolder fTmp;
    TKRResourceFile* fFile = nullptr;
};

// The system cursor carries the planes and the hot spot as (horizontal, vertical).
TEST_F(Cursors, MadeFromTheResourceWithItsPlanesAndHotSpot)
{
    ResourceFileBuilder b;
    // Vertical 5 and horizontal 9 differ on purpose: the system must report x = 9 and y = 5, and a
    // swap would show.
    b.Add(KRCursorResourceType, 700, CursorBytes(AllOnes(5, 9)));
    Open(b);
    TKRCursor* cursor = KRGetCursor(700);
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->IsLoaded());
    EXPECT_EQ(cursor->GetId(), 700);
    // The handle is known only to the Windows class, so the cast relies on the list making cursors
    // of that class.
    HCURSOR h = static_cast<TWIN_KRCursor*>(cursor)->GetHandle();
    ICONINFO info = {};
    // GetIconInfo hands out new bitmaps that belong to the caller, which is why they are deleted
    // at the end of the test.
    ASSERT_TRUE(GetIconInfo(h, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 9u);
    EXPECT_EQ(info.yHotspot, 5u);
    // A monochrome cursor keeps AND above XOR in one bitmap of twice the height.
    uint8_t bits[2 * KRCursorPlaneBytes] = {};
    // Bitmap rows are padded to 16 bits; a 32-pixel row is exactly four bytes, so the bits compare
    // directly with the planes.
    EXPECT_EQ(GetBitmapBits(info.hbmMask, sizeof bits, bits), LONG(sizeof bits));
    KRCursorPlanes planes;
    KRBuildCursorPlanes(AllOnes(5, 9), planes);
    EXPECT_EQ(std::memcmp(bits, planes.andPlane, KRCursorPlaneBytes), 0);
    EXPECT_EQ(std::memcmp(bits + KRCursorPlaneBytes, planes.xorPlane, KRCursorPlaneBytes), 0);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    // A second request must return the same object from the list, not a new cursor.
    EXPECT_EQ(KRGetCursor(700), cursor);
}

// Missing and short resources give cursors without a system cursor, found again in
// the list without a second look-up.
TEST_F(Cursors, MissingOrShortResourcesGiveNoHandle)
{
    ResourceFileBuilder b;
    std::vector<uint8_t> bytes = CursorBytes(AllOnes(1, 1));
    bytes.resize(40);
    b.Add(KRCursorResourceType, 801, bytes);
    // Growing from 40 bytes again adds zeros, and 67 is one byte less than a whole record.
    bytes.resize(67);
    b.Add(KRCursorResourceType, 802, bytes);
    Open(b);
    // 800 is not in the file, 801 and 802 are too short, and 70000 does not fit in 16 bits; cut
    // down it would become 4464.
    for (int32_t id : {800, 801, 802, 70000}) {
        TKRCursor* cursor = KRGetCursor(id);
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_FALSE(cursor->IsLoaded()) << id;
        EXPECT_EQ(KRGetCursor(id), cursor) << id;
    }
    // Id 0 is no cursor at all, so it gives null where a missing resource gives an unloaded
    // object.
    EXPECT_EQ(KRGetCursor(0), nullptr);
}

// The list may be set up by KRInitCursors or by the first request. After a dispose the old pointer
// is not used again or compared, since a new cursor could have the same address.
TEST_F(Cursors, DisposeEmptiesTheList)
{
    ResourceFileBuilder b;
    b.Add(KRCursorResourceType, 900, CursorBytes(AllOnes(0, 0)));
    Open(b);
    KRInitCursors();
    TKRCursor* first = KRGetCursor(900);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLoaded());
    KRDisposeCursors();
    KRDisposeCursors();                  // no list: nothing to do
    TKRCursor* again = KRGetCursor(900); // makes the list again
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsLoaded());
}

// ---- shapes, hiding and the busy cursor, through counting system calls

struct FakeCursorSystem {
    // Handles in the order they were set, repeats included, so a test can tell one call from two.
    std::vector<KRCursorHandle> sets;
    std::vector<KRStandardCursor> loads;
    std::vector<bool> shows;
    KRCursorHandle current = nullptr;
    // Moves like the count ShowCursor keeps, where the cursor is visible from 0 upwards.
    int32_t displayCount = 0;
};
// The lambdas in the call table capture nothing, so they reach the running test's fake through
// this pointer. It must be set whenever the fake table is installed.
FakeCursorSystem* g_fake = nullptr;

// Invented values that are non-null and different for each standard cursor. They are only
// compared, as the fake never passes them to the system.
KRCursorHandle StandardHandle(KRStandardCursor which)
{
    return reinterpret_cast<KRCursorHandle>(uintptr_t(0x1000 + int(which)));
}
const KRCursorSystemCalls g_fakeCalls = {
    [](KRStandardCursor which) {
        g_fake->loads.push_back(which);
        return StandardHandle(which);
    },
    [](KRCursorHandle cursor) {
        g_fake->sets.push_back(cursor);
        // Hands back the cursor that was showing, as SetCursor does.
        KRCursorHandle before = g_fake->current;
        g_fake->current = cursor;
        return before;
    },
    []() { return g_fake->current; },
    [](bool visible) {
        g_fake->shows.push_back(visible);
        // The result is the count after the change, so a caller can loop on it.
        return g_fake->displayCount += visible ? 1 : -1;
    },
};

// Installs the fake system for a test and starts it with no hide nesting, no busy cursor and an
// empty log.
class CursorShapes : public testing::Test {
protected:
    void SetUp() override
    {
        // The pointer comes first, because the reset two lines on already calls through the fake
        // table. The fake is replaced last, to drop the calls logged by that reset.
        g_fake = &fFake;
        fBefore = KRSetCursorSystemCalls(&g_fakeCalls);
        KRResetCursorVisibility(); // the nesting starts at 0
        KRSetBusyCursorFlag(0);
        KRSetCursorBeforeBusy(nullptr);
        KRSetBusyCursor(nullptr);
        fFake = FakeCursorSystem();
    }
    void TearDown() override
    {
        KRSetBusyCursorFlag(0);
        KRSetCursorBeforeBusy(nullptr);
        KRSetBusyCursor(nullptr);
        // The busy state is cleared while the fake is still installed, and g_fake becomes null
        // only once the earlier table is back.
        KRSetCursorSystemCalls(fBefore);
        KRDisposeCursors();
        g_fake = nullptr;
    }

    FakeCursorSystem fFake;
    const KRCursorSystemCalls* fBefore = nullptr;
};

TEST_F(CursorShapes, KindsSetTheirStandardCursors)
{
    const struct {
        int32_t kind;
        KRStandardCursor which;
    } cases[] = {{KRCursorArrow, KRStandardCursor::Arrow},
                 {KRCursorIBeam, KRStandardCursor::IBeam},
                 {KRCursorCross, KRStandardCursor::Cross},
                 {KRCursorCrossToo, KRStandardCursor::Cross},
                 {KRCursorWait, KRStandardCursor::Wait}};
    for (const auto& c : cases) {
        // A fresh log per case. The second cross kind must load its cursor too, so a handle
        // remembered from the case before would fail.
        fFake = FakeCursorSystem();
        KRSetCursorShape(c.kind);
        EXPECT_EQ(fFake.loads, std::vector<KRStandardCursor>{c.which}) << c.kind;
        EXPECT_EQ(fFake.sets, std::vector<KRCursorHandle>{StandardHandle(c.which)}) << c.kind;
    }
}

// Kind 0 sets nothing unless a busy cursor is active; another kind is a 'CURS' id,
// and a cursor without a system cursor sets nothing either.
TEST_F(CursorShapes, NoChangeAndResourceKinds)
{
    KRSetCursorShape(KRCursorNoChange);
    EXPECT_TRUE(fFake.sets.empty());
    EXPECT_TRUE(fFake.loads.empty());

    KRSetCursorShape(1234); // no resource file holds it
    EXPECT_TRUE(fFake.sets.empty());
    // The failed attempt still leaves an entry that can be requested, just without a handle.
    ASSERT_NE(KRGetCursor(1234), nullptr);
    EXPECT_FALSE(KRGetCursor(1234)->IsLoaded());
}

TEST_F(CursorShapes, ResourceKindSetsItsCursorEvenWhileBusy)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    b.Add(KRCursorResourceType, 640, CursorBytes(AllOnes(0, 0)));
    TKRResourceFile* file = KROpenResourceImage(tmp / "shape.rsrc", b.Build());
    KRBeginBusyCursor(0);
    // Drops the wait cursor set by the line above, leaving only what the shape call does.
    fFake.sets.clear();
    KRSetCursorShape(640);
    TKRCursor* cursor = KRGetCursor(640);
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(cursor->IsLoaded());
    const KRCursorHandle handle = static_cast<TWIN_KRCursor*>(cursor)->GetHandle();
    EXPECT_EQ(fFake.sets, std::vector<KRCursorHandle>{handle});
    KRDisposeCursors();
    delete file;
}

// Only the first of two hides and the last of two shows reach the system.
TEST_F(CursorShapes, HidingNests)
{
    // The nesting goes 1, 2, 1, 0, and the system is called only on the steps from 0 to 1 and from
    // 1 to 0.
    KRHideCursor();
    KRHideCursor();
    EXPECT_EQ(fFake.shows, std::vector<bool>{false});
    KRShowCursor();
    EXPECT_EQ(fFake.shows, std::vector<bool>{false});
    KRShowCursor();
    EXPECT_EQ(fFake.shows, (std::vector<bool>{false, true}));
    EXPECT_EQ(fFake.displayCount, 0);
}

// The reset walks the display count back to 0 from either side and forgets the
// nesting, so the next hide reaches the system again.
TEST_F(CursorShapes, ResetMakesTheCursorVisibleWhateverTheNesting)
{
    // Every case begins with a show, even from 0 or above. Starting at 2 the count goes 3, 2, 1,
    // 0; starting at -3 three shows reach 0 and no hide follows.
    const struct {
        int32_t start;
        std::vector<bool> calls;
    } cases[] = {
        {-3, {true, true, true}},
        {-1, {true}},
        {2, {true, false, false, false}},
        {0, {true, false}},
    };
    for (const auto& c : cases) {
        // Leaves a nesting of two, which would swallow the hide further down if the reset did not
        // forget it.
        KRHideCursor();
        KRHideCursor();
        fFake = FakeCursorSystem();
        fFake.displayCount = c.start;
        KRResetCursorVisibility();
        EXPECT_EQ(fFake.shows, c.calls) << c.start;
        EXPECT_EQ(fFake.displayCount, 0) << c.start;
        fFake.shows.clear();
        KRHideCursor();
        EXPECT_EQ(fFake.shows, std::vector<bool>{false}) << c.start;
        KRShowCursor();
        EXPECT_EQ(fFake.shows, (std::vector<bool>{false, true})) << c.start;
    }
}

TEST_F(CursorShapes, BusyCursorOverridesUntilItEnds)
{
    const KRCursorHandle showing = reinterpret_cast<KRCursorHandle>(uintptr_t(0x42));
    fFake.current = showing;
    const KRCursorHandle wait = StandardHandle(KRStandardCursor::Wait);

    KRBeginBusyCursor(0);
    EXPECT_TRUE(KRIsBusyCursorActive());
    EXPECT_EQ(KRGetBusyCursorFlag(), 1);
    EXPECT_EQ(fFake.sets, std::vector<KRCursorHandle>{wait});
    EXPECT_EQ(KRGetCursorBeforeBusy(), showing);
    EXPECT_EQ(KRGetBusyCursor(), wait);

    // Were the cursor recorded again here, the wait cursor would replace the one showing before,
    // and ending would bring back the wrong one.
    KRBeginBusyCursor(1); // already busy: nothing
    EXPECT_EQ(fFake.sets.size(), 1u);
    EXPECT_EQ(KRGetCursorBeforeBusy(), showing);

    KRSetCursorShape(KRCursorNoChange); // the busy cursor again
    EXPECT_EQ(fFake.sets, (std::vector<KRCursorHandle>{wait, wait}));

    KREndBusyCursor();
    EXPECT_FALSE(KRIsBusyCursorActive());
    EXPECT_EQ(fFake.sets.back(), showing);
    EXPECT_EQ(KRGetCursorBeforeBusy(), nullptr);

    // Kind 1 shows the arrow with the hourglass, where kind 0 shows the plain wait cursor. The
    // state can begin anew after an end.
    KRBeginBusyCursor(1);
    EXPECT_EQ(fFake.sets.back(), StandardHandle(KRStandardCursor::AppStarting));
    KREndBusyCursor();
    EXPECT_EQ(fFake.sets.back(), showing);
}

TEST_F(CursorShapes, EndWithoutBeginAndOtherBusyKindsChangeNothing)
{
    const KRCursorHandle showing = reinterpret_cast<KRCursorHandle>(uintptr_t(0x43));
    fFake.current = showing;
    KREndBusyCursor();
    EXPECT_TRUE(fFake.sets.empty());
    EXPECT_EQ(KRGetBusyCursorFlag(), 0);
    EXPECT_EQ(KRGetCursorBeforeBusy(), nullptr);

    // Another kind only records the cursor now showing; the state stays inactive.
    KRBeginBusyCursor(2);
    EXPECT_TRUE(fFake.sets.empty());
    EXPECT_FALSE(KRIsBusyCursorActive());
    EXPECT_EQ(KRGetBusyCursor(), showing);
    // A busy cursor is recorded by now, yet nothing is set: the flag decides, not the stored
    // handle.
    KRSetCursorShape(KRCursorNoChange);
    EXPECT_TRUE(fFake.sets.empty());
}

// ---- the system's own calls, headless

TEST(CursorSystem, PositionAndShapeReachTheSystem)
{
    // Runs without the fixture, on the call table in place by default or put back by the shape
    // tests.
    KRSetCursorPosition(TKRPoint(41, 53));
    TKRPoint where(0, 0);
    KRGetMousePosition(&where);
    EXPECT_EQ(where, TKRPoint(41, 53));

    KRSetCursorShape(KRCursorIBeam);
    // Loading a standard cursor again returns the same shared handle, so comparing handles is
    // enough.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    KRSetCursorShape(KRCursorArrow);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    KRSetCursorShape(KRCursorNoChange);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

} // namespace
