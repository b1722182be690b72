// The windoid as the pane layout and the desktop layers use it: its interface, its
// edge inset, its bounds from the layout in root coordinates, its sizing hooks, its
// place in its layer, its client rectangle and 'BnID' in the 'Wind' section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KFCode.h"
#include "parts/KFLayerPart.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindow.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidparttest {

// Makes a windoid from a record that sets nothing but its bounds. It has no parent yet; a test
// that needs one adds it to a layer itself.
TKRCountedPtr<TKFWindoidPart> NewWindoid(const TKRRect& bounds, int32_t kind = 2)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    return windoid;
}

// Records the messages it hears.
class Listener : public TKFResponder {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t) override
    {
        heard.push_back(code);
        // Kept in step with heard, so the same index in both lists belongs to one message.
        senders.push_back(sender);
        return 1;
    }
    std::vector<uint32_t> heard;
    std::vector<TKFResponder*> senders;
};

// The windoid's own tokens as text, without the braces that ReadBlock expects round them.
std::string Written(TKFWindoidPart* windoid)
{
    TKRstrstream out(KRTranscoderUTF8);
    windoid->WriteTokens(out);
    return WrittenText(out);
}

// Each test makes its own windoids; the window list is cleared afterwards so that none is carried
// into the next test.
class WindoidPart : public testing::Test {
protected:
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(WindoidPart, AnswersItsInterfaceWithItselfAndStartsHidden)
{
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid);
    // Created without a record, the windoid is a document window and stays hidden until Show is
    // called.
    EXPECT_EQ(windoid->GetKind(), KFWindoidKindDocument);
    EXPECT_TRUE(windoid->IsDocumentWindow());
    EXPECT_FALSE(windoid->IsShown());

    // The interface hands out a counted reference. The count rises by exactly one, which asked
    // holds and later releases.
    const uint32_t before = windoid->GetRefCount();
    TKRCountedPtr<TKFWindoidPart> asked;
    ASSERT_EQ(windoid->QueryInterface(g_KFWindoidInterfaceID, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), windoid.Get());
    EXPECT_EQ(windoid->GetRefCount(), before + 1);

    // A window that is not a windoid does not answer it.
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    TKRCountedPtr<TKFWindoidPart> none;
    EXPECT_NE(window->QueryInterface(g_KFWindoidInterfaceID, &none), KRNoErr);
    // A refused query must also leave the caller's pointer null, not only return an error.
    EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(WindoidPart, ARecordsBoundsAreTheClientWithTheTitleBarAboveIt)
{
    TKRCountedPtr<TKFWindoidPart> windoid =
        NewWindoid(TKRRect(100, 100, 300, 200), KFWindoidKindFloating);
    // In the windoid's parent's coordinates (it has no parent yet).
    TKRRect window, content, bar;
    // The windoid's bounds are in its parent's coordinates, while the content's and the title
    // bar's are in the windoid's. Adding the window's corner to the content's edges therefore
    // gives back the record's rectangle.
    windoid->GetBoundsInParent(window);
    TKFLeafPart::FromPart(windoid->AsPartAgain())->GetBoundsInParent(content);
    TKRCountedPtr<TKFTitleBarAdornment> titleBar;
    windoid->GetTitleBar(titleBar);
    ASSERT_TRUE(titleBar);
    titleBar->GetBoundsInParent(bar);
    EXPECT_EQ(TKRRect(100, 100, 300, 200),
              TKRRect(window.left + content.left, window.top + content.top,
                      window.left + content.right, window.top + content.bottom));
    EXPECT_EQ(content.top, bar.bottom) << "the title bar stands above the client";
    // As the bar starts at the windoid's own top and the client stays at 100, the windoid's top
    // lies above 100 by at least the height of the bar.
    EXPECT_EQ(0, bar.top) << "the windoid grows upwards round its title bar";
}

// Without a parent the windoid's place is its position: centring puts it in the middle
// of the screen area once, and again leaves it there, whatever it stood at before.
TEST_F(WindoidPart, CentringWithoutAParentPlacesItOnceAndLeavesItThere)
{
    // Both rectangles are 200 x 100 but start at different places, one of them partly left of
    // zero, so a result that depended on the start would show.
    for (const TKRRect& from : {TKRRect(100, 100, 300, 200), TKRRect(-40, 7, 160, 107)}) {
        TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(from, KFWindoidKindFloating);
        TKRRect before, centred, again;
        windoid->GetBoundsInParent(before);
        // Only the horizontal axis is asked for first, so the top must still be the old one. The
        // calls after it centre both axes and must leave the left edge where this one put it.
        windoid->Center(true, false);
        windoid->GetBoundsInParent(centred);
        windoid->Center(true, true);
        windoid->Center(true, true);
        windoid->GetBoundsInParent(again);
        EXPECT_EQ(centred.top, before.top) << "the other axis stays";
        EXPECT_EQ(centred.right - centred.left, before.right - before.left);
        EXPECT_EQ(again.left, centred.left);
        // Once more after the place was read: centring that added its distance to the present
        // position would drift a little further with each call.
        windoid->Center(true, true);
        TKRRect third;
        windoid->GetBoundsInParent(third);
        EXPECT_EQ(third, again);
        windoid->Close();
    }
    // Both windoids, of one width, end at one place.
    TKRCountedPtr<TKFWindoidPart> a = NewWindoid(TKRRect(100, 100, 300, 200));
    TKRCountedPtr<TKFWindoidPart> b = NewWindoid(TKRRect(-40, 7, 160, 107));
    // Two windoids of equal size from different starts must meet in the same rectangle, now on
    // both axes.
    a->Center(true, true);
    b->Center(true, true);
    TKRRect ra, rb;
    a->GetBoundsInParent(ra);
    b->GetBoundsInParent(rb);
    EXPECT_EQ(ra, rb);
    a->Close();
    b->Close();
}

TEST_F(WindoidPart, EdgeInsetIsTheHeightForTopAndBottomTheWidthOtherwise)
{
    // No adornments: the windoid is its content.
    TKRCountedPtr<TKFWindoidPart> windoid =
        NewWindoid(TKRRect(10, 20, 130, 70), KFWindoidKindDecoration);
    // The windoid is 120 wide and 50 high. Only 1 and 3 answer the height; the other values, among
    // them 0 and -1, which name no side, answer the width.
    const struct {
        int32_t side;
        int32_t inset;
    } cases[] = {{0, 120}, {1, 50}, {2, 120}, {3, 50}, {4, 120}, {-1, 120}};
    for (const auto& c : cases)
        EXPECT_EQ(windoid->GetEdgeInset(c.side), c.inset) << c.side;
}

TEST_F(WindoidPart, TakesTheLayoutsRectangleInRootCoordinates)
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 800, 600), false, false);
    TKRCountedPtr<TKFNodePart> layer;
    TKFNodePart::Create(layer);
    // The layer's corner is off the root's, so that root and parent coordinates differ and a
    // missing conversion would be noticed.
    layer->SetBounds(TKRRect(30, 40, 800, 600), false, false);
    root->AddChild(layer);
    TKRCountedPtr<TKFWindoidPart> windoid =
        NewWindoid(TKRRect(0, 0, 10, 10), KFWindoidKindDecoration);
    layer->AddChild(windoid);

    // The rectangle is in the root's coordinates. Taking off the layer's corner (30, 40) gives 70,
    // 10, 370, 50 in the parent, and asking in the root's coordinates gives the first rectangle
    // back.
    windoid->SetBoundsFromLayout(TKRRect(100, 50, 400, 90));
    TKRRect inParent;
    windoid->GetBoundsInParent(inParent);
    EXPECT_EQ(inParent, TKRRect(70, 10, 370, 50));
    TKRRect inRoot;
    windoid->GetBoundsInRoot(inRoot);
    EXPECT_EQ(inRoot, TKRRect(100, 50, 400, 90));
    layer->RemoveChild(windoid);
}

TEST_F(WindoidPart, SizingHooksTellTheListenersAndDropThePositionFlags)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 50, 50));
    Listener listener;
    windoid->AddListener(&listener);
    // The flags are set before the sizing so that both halves can be checked: the start must keep
    // them and only the end clears them.
    windoid->SetActivePositionFlags(KFPositionLeft | KFPositionTop);

    windoid->ResizeStarted();
    EXPECT_EQ(windoid->GetActivePositionFlags(), uint32_t(KFPositionLeft | KFPositionTop));
    windoid->Resized(TKRPoint(50, 50));
    EXPECT_EQ(windoid->GetActivePositionFlags(), 0u);
    EXPECT_EQ(listener.heard,
              (std::vector<uint32_t>{KFWindoidResizeStartedMessage, KFWindoidResizedMessage}));
    // The sender of both messages is the windoid itself, in its role as a responder, so a listener
    // to several windoids can tell them apart.
    EXPECT_EQ(listener.senders,
              (std::vector<TKFResponder*>{windoid->AsResponder(), windoid->AsResponder()}));
    // The listener is a local object, so it is taken off before it goes out of scope.
    windoid->RemoveListener(&listener);
}

TEST_F(WindoidPart, ComesToTheFrontOfItsLayerUnlessItIsClosing)
{
    TKRCountedPtr<TKFNodePart> layer;
    TKFNodePart::Create(layer);
    TKRCountedPtr<TKFWindoidPart> first = NewWindoid(TKRRect(0, 0, 10, 10));
    TKRCountedPtr<TKFWindoidPart> second = NewWindoid(TKRRect(0, 0, 10, 10));
    // The last child of a layer is the front one, so after these two calls the second windoid
    // stands in front.
    layer->AddChild(first);
    layer->AddChild(second);

    // The second argument decides about the order: with true the windoid comes to the front, with
    // false, as for the second one below, it is shown where it stands.
    first->Show(true, true);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(layer->GetLastChildPtr(), first.Get());
    second->Show(true, false);
    EXPECT_EQ(layer->GetLastChildPtr(), first.Get());

    second->Close();
    // A windoid that has been closed must ignore the request, otherwise it could come back in
    // front of the open ones.
    second->BringToFront();
    EXPECT_NE(layer->GetLastChildPtr(), second.Get());
    layer->RemoveChild(first);
}

// Closing lets the windoid's parent go; its layer must let it go too, or every closed
// windoid would stay there for the desktop's life.
TEST_F(WindoidPart, AClosedWindoidLeavesItsDesktopLayer)
{
    // Declared before the windoids, so that it is destroyed after their references are released.
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> kept = NewWindoid(TKRRect(0, 0, 50, 50), KFWindoidKindFloating);
    TKRCountedPtr<TKFWindoidPart> windoid =
        NewWindoid(TKRRect(10, 10, 110, 60), KFWindoidKindFloating);
    desktop->AddWindoid(KFLayerFloating, kept);
    desktop->AddWindoid(KFLayerFloating, windoid);
    ASSERT_EQ(desktop->FindWindoidLayer(windoid), KFLayerFloating);
    TKFLayerPart* layer = desktop->GetLayer(KFLayerFloating);
    ASSERT_EQ(layer->GetChildCount(), 2);
    // Taken while the layer still holds the windoid. The later check asks only for a smaller
    // count, since closing may release more than the layer's reference.
    const uint32_t held = windoid->GetRefCount();
    windoid->Close();
    // A windoid found in no layer answers -1. The other one must stay in its place, so the layer
    // is also checked for its remaining child.
    EXPECT_EQ(desktop->FindWindoidLayer(windoid), -1);
    EXPECT_EQ(layer->GetChildCount(), 1);
    EXPECT_EQ(layer->GetLastChildPtr(), kept.Get());
    EXPECT_LT(windoid->GetRefCount(), held) << "the layer's reference is gone";
    // A window that was never in the layer changes nothing there.
    desktop->RemoveWindowFromLayer(KFLayerFloating, windoid);
    EXPECT_EQ(layer->GetChildCount(), 1);
    // Closing the last windoid empties the layer without any call to the desktop from here.
    kept->Close();
    EXPECT_EQ(layer->GetChildCount(), 0);
}

TEST_F(WindoidPart, PlatformBoundsAreMadeWellFormedAndTakenFromTheScreen)
{
    TKRCountedPtr<TKFNodePart> layer;
    TKFNodePart::Create(layer);
    layer->SetBounds(TKRRect(0, 0, 800, 600), false, false);
    TKRCountedPtr<TKFWindoidPart> windoid =
        NewWindoid(TKRRect(0, 0, 10, 10), KFWindoidKindDecoration);
    layer->AddChild(windoid);

    // The left edge moves onto the right one; the window's minimum width then holds.
    windoid->SetPlatformBounds(TKRRect(300, 200, 100, 250), false, false);
    TKRRect client;
    windoid->GetClientRect(client);
    // The right edge at 100 lies left of the left edge at 300, so the left one is brought to 100
    // and the width becomes 0. The minimum of 20 then moves the right edge to 120; top and bottom
    // stay as given.
    EXPECT_EQ(client, TKRRect(100, 200, 120, 250));
    windoid->SetPlatformBounds(TKRRect(20, 30, 220, 130), false, false);
    windoid->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(20, 30, 220, 130));
    layer->RemoveChild(windoid);
}

TEST_F(WindoidPart, BinIDIsWrittenAfterTheBaseWindowOnlyWhenSetAndReadBack)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 10, 10));
    // The text without an ID is kept as the base, so the check below also proves that the new
    // token comes last and that nothing else changed.
    const std::string before = Written(windoid.Get());
    EXPECT_EQ(before.find("BnID"), std::string::npos);

    windoid->SetLayoutBinID(KFCode("MBar"));
    EXPECT_EQ(Written(windoid.Get()), before + "BnID MBar\r\n");

    TKRCountedPtr<TKFWindoidPart> read = NewWindoid(TKRRect(0, 0, 10, 10));
    // The block holds the ID alone, and it is read into a fresh windoid that had none, so the
    // value found afterwards can only come from this text.
    TextInput in(" {\r\nBnID DocL\r\n}\r\n");
    read->ReadBlock(*in);
    EXPECT_EQ(read->GetLayoutBinID(), KFCode("DocL"));
}

} // namespace kfwindoidparttest
