// A windoid made active and inactive: its background's look and the application's
// menus rebuilt for a document, and the placement before its first showing.
#include <gtest/gtest.h>

#include "core/KFStandardActions.h"
#include "parts/KFScalableImage.h"
#include "support/KFButtonResources.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRUIImageFile.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidactivationtest {

// Makes windoids of a chosen kind and checks what changes when they are activated, deactivated and
// first shown. Activation shows in the state of the current background and, for documents with the
// option on, in a menu rebuild left in the application's queue. The queue isn't run here, so the
// tests count what waits in it and must empty it between cases.
TKRCountedPtr<TKFWindoidPart> NewWindoid(int32_t kind)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(10, 10, 110, 110);
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    return windoid;
}

class WindoidActivation : public ApplicationTest {
protected:
    // Queued actions and listed windows are dropped while the application still exists, so nothing
    // from one test reaches the next.
    void TearDown() override
    {
        app->DropQueued();
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    int CountQueuedRebuilds()
    {
        // Other deferred actions may wait in the same queue, so only those of the rebuild class
        // count.
        int count = 0;
        for (uint32_t i = 0; i < app->fDeferredActions.GetCount(); ++i)
            if (dynamic_cast<TKFRebuildMenusAction*>(app->fDeferredActions[i]))
                ++count;
        return count;
    }
};

TEST_F(WindoidActivation, TheBackgroundTakesTheActiveLook)
{
    KRUIImageFile images;
    ResourceFileBuilder b;
    kfbutton::AddButtonResources(b);
    images.Open(b);
    // The button images are opened first, and declared first, so they outlast the windoid whose
    // background uses them.
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(KFWindoidKindFloating);
    windoid->SetBackgroundID(KFWindoidStateNormal, kfbutton::kFaceID);
    // Assigning the id names the background for the normal state; applying that state is what the
    // test relies on to have a current background to look at.
    windoid->ApplyStateBackground(KFWindoidStateNormal);
    TKFScalableImage* background = windoid->GetCurrentBackground();
    ASSERT_NE(background, nullptr);
    windoid->SetActiveState(true);
    EXPECT_TRUE(windoid->IsActive());
    EXPECT_EQ(background->GetState(), 1);
    windoid->SetActiveState(false);
    EXPECT_FALSE(windoid->IsActive());
    EXPECT_EQ(background->GetState(), 0);
    windoid->Close();
}

// A rebuild needs three things together: the document kind, the option, and a real change to
// active. A second activation and the deactivation therefore leave the count at 1 in the one case
// that queues anything.
TEST_F(WindoidActivation, OnlyADocumentBecomingActiveRebuildsTheMenusAndOnlyWhenAsked)
{
    struct {
        const char* name;
        int32_t kind;
        bool option;
        int rebuilds;
    } const cases[] = {
        {"document, option off (the default)", KFWindoidKindDocument, false, 0},
        {"document, option on", KFWindoidKindDocument, true, 1},
        {"floating panel, option on", KFWindoidKindFloating, true, 0},
    };
    EXPECT_FALSE(app->RebuildsMenusOnDocumentActivation());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetRebuildsMenusOnDocumentActivation(c.option);
        TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(c.kind);
        windoid->SetActiveState(true);
        EXPECT_EQ(CountQueuedRebuilds(), c.rebuilds);
        windoid->SetActiveState(true);
        EXPECT_EQ(CountQueuedRebuilds(), c.rebuilds) << "already active";
        windoid->SetActiveState(false);
        EXPECT_EQ(CountQueuedRebuilds(), c.rebuilds);
        // Without this the rebuild queued by the second case would be counted again in the third,
        // which expects 0.
        app->DropQueued();
        windoid->Close();
    }
}

TEST_F(WindoidActivation, TheFirstShowPlacesItAndLaysTheAdornmentsOutOnce)
{
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(KFWindoidKindFloating);
    windoid->RefreshKind();
    // Centres across only, which is why the top must stay where it was while the left edge moves.
    windoid->SetCenters(true, false);
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    ASSERT_NE(bar, nullptr);
    auto wearsBar = [&] {
        TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
        for (uint32_t i = 0; i < own.GetCount(); ++i)
            if (own[i] == bar.Get())
                return true;
        return false;
    };
    ASSERT_TRUE(wearsBar());
    // Taking the title bar off gives the test a visible sign: if it is back after showing, the
    // adornments were laid out again.
    windoid->RemoveChild(bar);
    ASSERT_FALSE(wearsBar());
    TKRRect before;
    windoid->GetBoundsInParent(before);

    windoid->Show(true, true);
    EXPECT_TRUE(wearsBar()) << "laid out again";
    TKRRect after;
    windoid->GetBoundsInParent(after);
    // Half of the free width goes on the left: a windoid 100 wide on the 800 wide monitor would
    // start at 350.
    EXPECT_EQ(after.left, (800 - (before.right - before.left)) / 2) << "centred by the base window";
    EXPECT_EQ(after.top, before.top);

    // Undoes both effects of the first showing, then hides and shows again. The bar stays off and
    // the left edge stays put, so a position set after the first showing isn't overridden by
    // centring.
    windoid->RemoveChild(bar);
    windoid->SetPosition(TKRPoint(before.left, before.top), false, false);
    windoid->Show(false, true);
    windoid->Show(true, true);
    EXPECT_FALSE(wearsBar()) << "prepared only before the first showing";
    windoid->GetBoundsInParent(after);
    EXPECT_EQ(after.left, before.left);
    windoid->Close();
}

} // namespace kfwindoidactivationtest
