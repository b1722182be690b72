// Maximized document windoids per room: the front document fills the desktop's 'DocL'
// element and the others hide, restoring brings them back, and the room records never
// outlive the windoids they name.
#include <gtest/gtest.h>

#include <memory>

#include "KRException.h"
#include "core/KFCode.h"
#include "kflayout/KFLayoutLeaf.h"
#include "support/KFTestDesktop.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidPart.h"

namespace {

// The windoid is only created here. It takes part in maximizing once Open has refreshed its kind
// and shown it.
TKRCountedPtr<TKFWindoidPart> NewDocument(const TKRRect& bounds)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindDocument);
    return windoid;
}

// Three documents are opened over a desktop whose layout holds the 'DocL' element. The room table
// and the window list are shared by the whole process, so the fixture clears them around each
// test.
class Rooms : public testing::Test {
protected:
    void SetUp() override
    {
        KFClearRoomTable();
        desktop = std::make_unique<KFStandInDesktop>();
        KFNewLayoutLeaf(documents, nullptr, nullptr);
        documents->SetLayoutID(KFCode("DocL"));
        (*desktop)->SetLayout(documents);
        // The order matters: a is shown last and so is the front document that the tests expect to
        // be maximized.
        c = Open(TKRRect(60, 60, 260, 200));
        b = Open(TKRRect(40, 40, 240, 180));
        a = Open(TKRRect(20, 20, 220, 160));
    }
    void TearDown() override
    {
        // A test may have closed a document itself, so those already closing are passed over. This
        // happens while the desktop and its layout still exist.
        for (TKFWindoidPart* w : {a.Get(), b.Get(), c.Get()})
            if (w && !w->IsClosing())
                w->Close();
        a = b = c = nullptr;
        (*desktop)->SetLayout(nullptr);
        desktop.reset();
        KFClearRoomTable();
        KFClearWindowList();
    }
    TKRCountedPtr<TKFWindoidPart> Open(const TKRRect& bounds)
    {
        TKRCountedPtr<TKFWindoidPart> w = NewDocument(bounds);
        w->RefreshKind();
        w->Show(true, true);
        return w;
    }
    static TKRRect Client(TKFWindoidPart* w)
    {
        TKRRect rect;
        w->GetClientRect(rect);
        return rect;
    }

    // Declared first, so the 800 by 600 monitor is in place before the desktop is built and goes
    // after the other members are destroyed.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    std::unique_ptr<KFStandInDesktop> desktop;
    TKRCountedPtr<TKFLayoutElement> documents;
    TKRCountedPtr<TKFWindoidPart> a, b, c;
};

TEST_F(Rooms, MaximizingHidesTheOthersAndRestoringBringsThemBack)
{
    // Taken before maximizing, as the rectangle that restoring must give back exactly.
    const TKRRect normal = Client(a);
    KFSetDocumentsMaximized(true, nullptr);
    EXPECT_TRUE(KFAreDocumentsMaximized());
    EXPECT_EQ(KFGetRoomFrontDocument(0), a.Get());
    EXPECT_EQ(documents->GetWindow(), a.Get());
    EXPECT_EQ(a->GetDisplayState(), KFWindoidStateMaximized);
    EXPECT_TRUE(a->IsShown());
    for (TKFWindoidPart* w : {b.Get(), c.Get()}) {
        EXPECT_FALSE(w->IsShown());
        // Hidden, yet still recorded as shown in room 0. That record tells restoring which
        // documents to bring back.
        EXPECT_TRUE(w->WasShownInRoom(0));
    }

    KFSetDocumentsMaximized(false, nullptr);
    EXPECT_FALSE(KFAreDocumentsMaximized());
    EXPECT_EQ(documents->GetWindow(), nullptr);
    EXPECT_TRUE(b->IsShown());
    EXPECT_TRUE(c->IsShown());
    EXPECT_EQ(a->GetDisplayState(), KFWindoidStateNormal);
    EXPECT_EQ(Client(a), normal);
}

// The front document is chosen by the room's record and not by present visibility: a is hidden
// while b and c are on screen, and a still wins.
TEST_F(Rooms, AHiddenFrontRecordedAsShownWins)
{
    a->Show(false, false);
    a->SetShownInRoom(0, true);
    KFSetDocumentsMaximized(true, nullptr);
    EXPECT_EQ(KFGetRoomFrontDocument(0), a.Get());
    EXPECT_EQ(documents->GetWindow(), a.Get());
}

TEST_F(Rooms, ClosingTheMaximizedDocumentMaximizesTheNext)
{
    KFSetDocumentsMaximized(true, nullptr);
    ASSERT_EQ(KFGetRoomFrontDocument(0), a.Get());
    a->Close();
    EXPECT_TRUE(KFAreDocumentsMaximized());
    ASSERT_NE(KFGetRoomFrontDocument(0), nullptr);
    // Either b or c may follow; the test asks just that the successor is shown and fills the
    // element.
    EXPECT_NE(KFGetRoomFrontDocument(0), a.Get());
    EXPECT_EQ(documents->GetWindow(), KFGetRoomFrontDocument(0));
    EXPECT_TRUE(KFGetRoomFrontDocument(0)->IsShown());
}

// Showing a document in the maximized state replaces the front one, so c takes its place and a
// hides.
TEST_F(Rooms, ShowingAnotherDocumentWhileMaximizedMakesItTheFront)
{
    KFSetDocumentsMaximized(true, nullptr);
    c->Show(true, true);
    EXPECT_EQ(KFGetRoomFrontDocument(0), c.Get());
    EXPECT_FALSE(a->IsShown());
}

// One windoid is recorded for two rooms. Closing it must clear both entries, or the table would
// keep a pointer to a windoid that is gone.
TEST_F(Rooms, AWindoidThatGoesLeavesEveryRecord)
{
    TKRCountedPtr<TKFWindoidPart> gone = NewDocument(TKRRect(0, 0, 100, 100));
    KFSetRoomFrontDocument(7, gone);
    KFSetRoomFrontDocument(8, gone);
    ASSERT_EQ(KFGetRoomFrontDocument(7), gone.Get());
    gone->Close();
    gone = nullptr;
    EXPECT_EQ(KFGetRoomFrontDocument(7), nullptr);
    EXPECT_EQ(KFGetRoomFrontDocument(8), nullptr);
}

// Without a desktop the search for the document layer throws. The second half then maximizes
// normally, which shows that the failed attempt left no state behind that blocks later ones.
TEST(RoomsWithoutDesktop, AFailedSearchLeavesMaximizingWorking)
{
    KFClearRoomTable();
    try {
        KFSetDocumentsMaximized(true, nullptr);
        FAIL() << "no exception";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        // The line tells this failure apart from others that share the same error code.
        EXPECT_EQ(e.GetLine(), KFWindoidLineNoDocumentLayer);
    }
    {
        KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
        KFStandInDesktop desktop;
        TKRCountedPtr<TKFWindoidPart> only = NewDocument(TKRRect(10, 10, 110, 110));
        only->RefreshKind();
        only->Show(true, true);
        KFSetDocumentsMaximized(true, nullptr);
        EXPECT_EQ(KFGetRoomFrontDocument(0), only.Get());
        EXPECT_EQ(only->GetDisplayState(), KFWindoidStateMaximized);
        // Closed while the desktop still exists, since the desktop is destroyed at the end of this
        // block.
        only->Close();
    }
    KFClearRoomTable();
    KFClearWindowList();
}

} // namespace
