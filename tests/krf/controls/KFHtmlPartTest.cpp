// The HTML part in a window at (100, 50) on the screen: one view for any number of
// contents until it is disconnected, the view on the part's screen rectangle after a
// bounds change, and a part never shown behaving as a leaf part.
#include <gtest/gtest.h>

#include "KRHtmlWindow.h"
#include "KRMemMgr.h"
#include "controls/KFHtmlPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRRecordingContext.h"

namespace {

class HtmlPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(fWindow, TKRPoint(400, 300));
        fWindow->Adopted()->client = TKRRect(100, 50, 500, 350);
        TKFHtmlPart::Create(fPart);
        fWindow->AddChild(fPart);
        fPart->SetBounds(TKRRect(10, 20, 110, 70), false, false);
        fWindow->passOrder = {fPart.Get()};
        fWindow->MarkVisibilityStale();
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
    }
    void TearDown() override
    {
        fPart->Disconnect();
        fPart = nullptr;
        fWindow->Close();
    }

    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFHtmlPart> fPart;
    TKRCountedPtr<KRRecordingContext> fContext;
};

TEST_F(HtmlPart, ShowingTwiceMakesOneViewAndAfterDisconnectANewOne)
{
    EXPECT_STREQ(fPart->GetClassName(), "TKFHtmlPart");
    EXPECT_EQ(fPart->GetSectionKey(), KFCode("Part"));
    EXPECT_TRUE(fPart->GetWantsMouseMovedFlag());
    IKFHtmlPart* html = fPart.Get();
    EXPECT_EQ(html->GetPart(), fPart->AsPart());
    // Counted as the part is.
    const uint32_t count = fPart->GetRefCount();
    html->AddRef();
    EXPECT_EQ(fPart->GetRefCount(), count + 1);
    html->Release();

    fWindow->invalidated.clear();
    html->ShowHtml(TKRDynamicString("<p>one</p>"));
    TKRHtmlWindow* view = fPart->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(fWindow->invalidated.empty()) << "shown: invalidated";
    EXPECT_EQ(view->GetBounds(), TKRRect(0, 0, 0, 0)) << "placed at the next bounds change";
    html->ShowHtml(TKRDynamicString("<p>two</p>"));
    EXPECT_EQ(fPart->GetView(), view);

    fPart->Disconnect();
    EXPECT_EQ(fPart->GetView(), nullptr);
    html->ShowHtml(TKRDynamicString("<p>three</p>"));
    EXPECT_NE(fPart->GetView(), nullptr);
}

TEST_F(HtmlPart, TheViewTakesThePartsScreenRectangleAtABoundsChange)
{
    fPart->ShowHtml(TKRDynamicString("text"));
    ASSERT_NE(fPart->GetView(), nullptr);
    fPart->SetBounds(TKRRect(30, 40, 230, 140), true, false);
    EXPECT_EQ(fPart->GetView()->GetBounds(), TKRRect(130, 90, 330, 190));
    // Drawing leaves the context alone: the view shows itself.
    fPart->DrawContent(fContext, TKRRect(0, 0, 200, 100));
    EXPECT_TRUE(fContext->Calls().empty()) << fContext->Names();
}

TEST_F(HtmlPart, NeverShownItDrawsResizesAndDisconnectsAsALeafPart)
{
    fPart->DrawContent(fContext, TKRRect(0, 0, 100, 50));
    EXPECT_TRUE(fContext->Calls().empty());
    fPart->SetBounds(TKRRect(0, 0, 50, 50), true, false);
    TKRRect bounds;
    fPart->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 50, 50));
    EXPECT_EQ(fPart->GetView(), nullptr);
    fPart->Disconnect();
    EXPECT_EQ(fPart->GetView(), nullptr);
}

// A view still held goes with the part: a freed block is filled with the memory
// manager's pattern.
TEST(HtmlPartLifetime, APartFreedWithItsViewDeletesIt)
{
    TKRCountedPtr<TKFHtmlPart> part;
    TKFHtmlPart::Create(part);
    part->ShowHtml(TKRDynamicString("text"));
    ASSERT_NE(part->GetView(), nullptr);
    part->GetView()->SetBounds(TKRRect(1, 2, 3, 4));
    const volatile uint32_t* words =
        reinterpret_cast<const volatile uint32_t*>(static_cast<void*>(part->GetView()));
    part = nullptr;
    EXPECT_EQ(words[2], KRFreedBlockFill);
    EXPECT_EQ(words[3], KRFreedBlockFill);
}

} // namespace
