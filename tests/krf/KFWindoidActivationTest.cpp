// A windoid made active and inactive: its background's look and the application's
// menus rebuilt for a document, and the placement before its first showing.
#include <gtest/gtest.h>

#include "KFScalableImage.h"
#include "KFStandardActions.h"
#include "KFTestApplication.h"
#include "KFWindoidPart.h"
#include "support/KFButtonResources.h"
#include "support/KFTestDesktop.h"
#include "support/KRUIImageFile.h"

namespace {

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
    void TearDown() override
    {
        app->DropQueued();
        KFClearWindowList();
        ApplicationTest::TearDown();
    }
    int CountQueuedRebuilds()
    {
        int count = 0;
        for (uint32_t i = 0; i < app->fDeferredActions.GetCount(); ++i)
            if (dynamic_cast<TKFRebuildMenusAction*>(app->fDeferredActions[i]))
                ++count;
        return count;
    }
};

} // namespace

TEST_F(WindoidActivation, TheBackgroundTakesTheActiveLook)
{
    KRUIImageFile images;
    ResourceFileBuilder b;
    kfbutton::AddButtonResources(b);
    images.Open(b);
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(KFWindoidKindFloating);
    windoid->SetBackgroundID(KFWindoidStateNormal, kfbutton::kFaceID);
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
        app->DropQueued();
        windoid->Close();
    }
}
