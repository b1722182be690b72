// The windoid's resize box: where it sits, how it draws, its cursor and the request a
// click sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

// A windoid with a button bar, as dialogoids have.
class ButtonBarWindoid : public TKFWindoidPart {
public:
    using TKFWindoidPart::TKFWindoidPart;
    // Null until a test creates the bar, so the first layout of a windoid has no bar to go by and
    // falls back to the client's corner.
    TKFLeafPart* GetButtonBarPart() override { return buttonBar.Get(); }
    TKRCountedPtr<TKFNodePart> buttonBar;
};

// Stands where the windoid would and keeps the requests.
class RequestHolder : public TKFNodePart {
public:
    // The request arrives as a pointer packed into the integer argument. It is copied by value, so
    // a test can read it after the sender's own request is gone. Other codes go on to the base
    // class, and the 1 reports the message as handled.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFWindoidRequestMessage)
            return TKFNodePart::HandleMessage(code, sender, data);
        requests.push_back(*reinterpret_cast<const KFWindoidRequest*>(data));
        return 1;
    }
    std::vector<KFWindoidRequest> requests;
};

class Resizer : public testing::Test {
protected:
    // The window list outlives a single test, so it is emptied here to keep one test's windoids
    // out of the next.
    void TearDown() override { KFClearWindowList(); }
};

// The box is 20 by 20 in each case and the reference corner changes. From the client's corner it
// starts 11 left and 11 up; from a shown button bar's corner it starts 12 left and 13 up.
TEST_F(Resizer, SitsOverTheClientsCornerOrTheButtonBarsWithItsOwnOffset)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(50, 60, 250, 160);
    info.resizable = 1;
    TKRCountedPtr<ButtonBarWindoid> windoid;
    TKRCountedPtrOut<ButtonBarWindoid>(&windoid).AdoptNew(
        new ButtonBarWindoid(info, KFWindoidKindDecoration));
    windoid->LayoutAdornments();
    TKRCountedPtr<TKFResizerAdornment> box;
    windoid->GetResizer(box);
    // GetBoundsInParent is compared with windoid coordinates below, which makes sense if the
    // windoid itself is the parent.
    ASSERT_EQ(box->GetParentLeafPtr(), windoid.Get());

    TKRRect client;
    windoid->GetClientRect(client);
    // GetClientRect answers in screen coordinates, so the rectangle is converted before it is
    // compared with bounds inside the windoid.
    windoid->ScreenToLocalRect(client);
    TKRRect bounds;
    box->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds,
              TKRRect(client.right - 11, client.bottom - 11, client.right + 9, client.bottom + 9));

    // The bar now exists and has bounds, but it is not yet a child of the windoid.
    TKFNodePart::Create(windoid->buttonBar);
    windoid->buttonBar->SetBounds(TKRRect(10, 40, 190, 65), false, false);
    // A bar the windoid does not show (a dialogoid of another kind keeps its own so)
    // has no bounds in the windoid: the client's corner stays the reference.
    windoid->LayoutAdornments();
    box->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds,
              TKRRect(client.right - 11, client.bottom - 11, client.right + 9, client.bottom + 9));
    // Once the bar is a child, its bounds count in the windoid and the next layout moves the box
    // over to it.
    windoid->AddContentPart(windoid->buttonBar, false);
    ASSERT_EQ(windoid->buttonBar->GetParentLeafPtr(), windoid.Get());
    windoid->LayoutAdornments();
    box->GetBoundsInParent(bounds);
    // With the bar's corner at 190, 65 the box is 178, 52, 198, 72.
    EXPECT_EQ(bounds, TKRRect(190 - 12, 65 - 13, 190 + 8, 65 + 7));
    windoid->buttonBar = nullptr;
}

// A resizable dialogoid record of the document kind, whose button bar is never shown:
// its resizer sits over the content's corner, and the windoid reads back as written
// (placed by the unshown bar at 0,0, it grew the window by 12 and 13 at every fit).
TEST_F(Resizer, ADialogoidOfAnotherKindReadsBackWithItsResizerAtTheContentsCorner)
{
    TKRCountedPtr<TKFDialogoidPart> source;
    TKFDialogoidPart::Create(source);
    std::string record = KFWrittenRecord(source);
    source->Close();
    // Both replacements turn a default dialogoid's record into the wanted one. The assertion on
    // each token stops the test if the written form changes, instead of letting it go on with an
    // unedited record.
    for (const auto& change : {std::make_pair("WnLy dlog\r\n", "WnLy docu\r\n"),
                               std::make_pair("Resz 0\r\n", "Resz 1\r\n")}) {
        const size_t at = record.find(change.first);
        ASSERT_NE(at, std::string::npos) << record;
        record.replace(at, std::strlen(change.first), change.second);
    }
    // The first round reads the edited text, and what it writes becomes the reference. The second
    // round must write exactly that text again, so a windoid that grows at each fit shows up as a
    // difference.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
        ASSERT_TRUE(part);
        auto* read = dynamic_cast<TKFDialogoidPart*>(part.Get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetKind(), KFWindoidKindDocument);
        TKRCountedPtr<TKFResizerAdornment> box;
        read->GetResizer(box);
        // The box must already be attached after reading, without a call to LayoutAdornments from
        // the test.
        ASSERT_EQ(box->GetParentLeafPtr(), part.Get());
        TKRRect client;
        read->GetClientRect(client);
        read->ScreenToLocalRect(client);
        TKRRect bounds;
        box->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds, TKRRect(client.right - 11, client.bottom - 11, client.right + 9,
                                  client.bottom + 9));
        const std::string written = KFWrittenRecord(part);
        if (round > 0) {
            EXPECT_EQ(written, record);
        }
        record = written;
        part->Close();
    }
}

TEST_F(Resizer, IsRegisteredDrawsTwoOvalsAndAsksToResizeByTheBottomRightCorner)
{
    TKRArray<TClassRegistry*> found;
    KFFindClassRegistrations(TKRString255("TKFResizerAdornment"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    TKRCountedPtr<TKFLeafPart> part;
    // The part is made through its registration, as a reader that knows just the class name would
    // make it. The class name check that follows is what makes the static_cast further down valid.
    found[0]->GetFactory()(&part);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFResizerAdornment");

    TKRCountedPtr<RequestHolder> holder;
    TKRCountedPtrOut<RequestHolder>(&holder).AdoptNew(new RequestHolder);
    auto* box = static_cast<TKFResizerAdornment*>(part.Get());
    holder->AddChild(box);
    // The box is placed away from the holder's origin, so local and parent coordinates differ.
    box->SetBounds(TKRRect(100, 100, 120, 120), false, false);

    KRRecordingContext context;
    box->DrawContent(&context, TKRRect(0, 0, 20, 20));
    // The ovals span 19, one less than the 20 of the bounds.
    EXPECT_EQ(context.CallsNamed("FrameOval"), std::vector<std::string>{"FrameOval([0 0 19 19])"});
    const std::vector<std::string> fills = context.CallsNamed("FillOvalWithColor");
    ASSERT_EQ(fills.size(), 2u);
    // Finding the text at position 0 is a prefix test. The colour that follows is left unchecked.
    EXPECT_EQ(fills[0].rfind("FillOvalWithColor([0 0 19 19], ", 0), 0u) << fills[0];
    // The second oval has the same size but is moved 5 up and left.
    EXPECT_EQ(fills[1].rfind("FillOvalWithColor([-5 -5 14 14], ", 0), 0u) << fills[1];
    EXPECT_FLOAT_EQ(context.GetTransparency(), 0.0f) << "the transparency is put back";

    int32_t cursor = 0;
    EXPECT_EQ(box->GetCursorAt(TKRPoint(3, 4), cursor), 0);
    EXPECT_EQ(cursor, 10021);

    TKFFlagPair result;
    box->HandleMouseDown(result, TKRPoint(5, 6), nullptr);
    // Bits 3 means that both low flags are set.
    EXPECT_EQ(result.GetBits(), 3u);
    ASSERT_EQ(holder->requests.size(), 1u);
    EXPECT_EQ(holder->requests[0].request, KFWindoidRequestResize);
    // Edges are a bit mask: 8 for right plus 2 for bottom gives 10.
    EXPECT_EQ(holder->requests[0].edges, 10u);
    TKRPoint screen(5, 6);
    box->LocalToScreenPoint(screen);
    EXPECT_EQ(holder->requests[0].screenPoint, screen);
    holder->RemoveChild(box);
}

} // namespace
