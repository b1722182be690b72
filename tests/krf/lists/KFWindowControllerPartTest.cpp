// The auto-centering part (centring in its parent with a border, the margins it paints)
// and the window controller part (clicks on its frame as window-control requests, the
// frame image change, the title, 'SScl').
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "lists/KFAutoCenteringPart.h"
#include "lists/KFWindowControllerPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KRPaintingContext.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace kfwindowcontrollerparttest {

using namespace kruimage;

std::string R(const TKRRect& r) { return KRRecordingContext::Text(r); }

// ---- the auto-centering part

struct CentreCase {
    const char* name;
    uint32_t border;
    TKRPoint child;
    TKRRect part;
    TKRRect placed;
};

class AutoCentering : public testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        TKFNodePart::Create(parent);
        window->AddChild(parent);
        parent->SetBounds(TKRRect(10, 10, 110, 60), false, true);
        TKFAutoCenteringPart::Create(centre);
        TKFLeafPart::Create(child);
        centre->AddChild(child);
        parent->AddChild(centre);
    }
    void TearDown() override
    {
        window->Close();
        window = nullptr;
    }

    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFNodePart> parent;
    TKRCountedPtr<TKFAutoCenteringPart> centre;
    TKRCountedPtr<TKFLeafPart> child;
};

TEST_F(AutoCentering, TheChildSitsInTheMiddleOfTheParentAtLeastTheBorderFromTheEdges)
{
    EXPECT_STREQ(centre->GetClassName(), "TKFAutoCenteringPart");
    EXPECT_EQ(centre->GetCoverMode(), 2);
    EXPECT_TRUE(centre->InvalidatesMarginsOnly());
    EXPECT_EQ(centre->GetMarginColor(),
              g_KRColorScheme.GetRoleColor(KRColorRoleFromCode(KFCode("BkCl"))));
    const CentreCase cases[] = {
        {"small child", 10, TKRPoint(50, 20), TKRRect(0, 0, 200, 100), TKRRect(75, 40, 125, 60)},
        {"wider than the parent with its border", 10, TKRPoint(190, 20), TKRRect(0, 0, 210, 100),
         TKRRect(10, 40, 200, 60)},
        {"taller, no border", 0, TKRPoint(30, 150), TKRRect(0, 0, 200, 150),
         TKRRect(85, 0, 115, 150)},
        {"an odd remainder rounds down", 0, TKRPoint(51, 21), TKRRect(0, 0, 200, 100),
         TKRRect(74, 39, 125, 60)},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        centre->SetBorder(c.border);
        child->SetSize(c.child, false, false);
        // The parent's resize reaches the part, which centres before anything else.
        parent->SetBounds(TKRRect(10, 10, 210, 110), false, true);
        TKRRect bounds;
        centre->GetBoundsInParent(bounds);
        EXPECT_EQ(R(bounds), R(c.part));
        child->GetBoundsInParent(bounds);
        EXPECT_EQ(R(bounds), R(c.placed));
        parent->SetBounds(TKRRect(10, 10, 110, 60), false, true);
    }
}

TEST_F(AutoCentering, OnlyTheMarginsAreInvalidatedAndOnlyTheNonEmptyOnesPainted)
{
    centre->SetBorder(10);
    child->SetSize(TKRPoint(50, 20), false, false);
    parent->SetBounds(TKRRect(10, 10, 110, 61), false, true);
    parent->SetBounds(TKRRect(10, 10, 110, 60), false, true);
    window->invalidated.clear();
    parent->SetBounds(TKRRect(10, 10, 210, 110), false, true);
    // The four bands around (75, 40, 125, 60), in the window: the parent is at (10, 10).
    const std::vector<std::string> bands = {R(TKRRect(10, 10, 210, 50)), R(TKRRect(10, 50, 85, 70)),
                                            R(TKRRect(135, 50, 210, 70)),
                                            R(TKRRect(10, 70, 210, 110))};
    std::vector<std::string> seen;
    for (const TKRRect& r : window->invalidated)
        seen.push_back(R(r));
    for (const std::string& band : bands)
        EXPECT_NE(std::find(seen.begin(), seen.end(), band), seen.end()) << band;
    EXPECT_EQ(std::find(seen.begin(), seen.end(), R(TKRRect(10, 10, 210, 110))), seen.end())
        << "the whole part is not invalidated";

    // Painted: the margin's pixels, never the child's.
    const TKRColorRGB16 margin = centre->GetMarginColor();
    KRMemoryOffscreen pixels(200, 100);
    pixels.Fill32(0x123456);
    TKRCountedPtr<KRPaintingContext> context;
    TKRCountedPtrOut<KRPaintingContext>(&context).AdoptNew(new KRPaintingContext(pixels));
    centre->DrawContent(context, TKRRect(0, 0, 200, 100));
    const uint32_t marginPixel = KRPaintingContext::Pixel(margin);
    EXPECT_EQ(pixels.Pixel32(0, 0), marginPixel);
    EXPECT_EQ(pixels.Pixel32(74, 50), marginPixel);
    EXPECT_EQ(pixels.Pixel32(125, 50), marginPixel);
    EXPECT_EQ(pixels.Pixel32(199, 99), marginPixel);
    EXPECT_EQ(pixels.Pixel32(75, 40), 0x123456u);
    EXPECT_EQ(pixels.Pixel32(124, 59), 0x123456u);

    // A child that fills the part leaves no band to paint.
    centre->SetBorder(0);
    child->SetSize(TKRPoint(200, 100), false, false);
    parent->SetBounds(TKRRect(10, 10, 210, 111), false, true);
    parent->SetBounds(TKRRect(10, 10, 210, 110), false, true);
    context->ClearCalls();
    centre->DrawContent(context, TKRRect(0, 0, 200, 100));
    EXPECT_EQ(context->Count("FillRectWithColor"), 0);
    // Only the bottom band when the child is less tall.
    child->SetSize(TKRPoint(200, 90), false, false);
    parent->SetBounds(TKRRect(10, 10, 210, 111), false, true);
    parent->SetBounds(TKRRect(10, 10, 210, 110), false, true);
    context->ClearCalls();
    centre->DrawContent(context, TKRRect(0, 0, 200, 100));
    EXPECT_EQ(context->CallsNamed("FillRectWithColor").size(), 2u)
        << "top and bottom: the child is centred, 5 pixels off each";
}

TEST_F(AutoCentering, BordIsWrittenUnsignedAfterTheNodesTokens)
{
    centre->SetBorder(0xFFFFFFF0u);
    const std::string written = KFWrittenRecord(centre);
    EXPECT_NE(written.find("CInN 1\r\nBord 4294967280\r\n}\r\n"), std::string::npos) << written;
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    ASSERT_STREQ(back->GetClassName(), "TKFAutoCenteringPart");
    EXPECT_EQ(static_cast<TKFAutoCenteringPart*>(back.Get())->GetBorder(), 0xFFFFFFF0u);
    // Without a child nothing is drawn.
    TKRCountedPtr<TKFAutoCenteringPart> empty;
    TKFAutoCenteringPart::Create(empty);
    KFTestContext context;
    empty->DrawContent(&context, TKRRect(0, 0, 100, 100));
    EXPECT_TRUE(context.Calls().empty());
}

// ---- the window controller

// A frame of 100 x 40 whose content lies 4 pixels in at the sides and the bottom and 12
// below the top; its areas do not overlap.
const std::string kFrame =
    "Body {\r\nTLof -4,-12\r\nBRof 4,4\r\nBImg {\r\nImag 1\r\n}\r\n" +
    KFBodySlice("0,0,10,10", "1010", 0x44) + KFBodySlice("10,0,20,10", "1010", 0x06) +
    KFBodySlice("20,10,80,30", "1111", 0x01) + KFBodySlice("20,0,80,10", "1110", 0x20) +
    KFBodySlice("90,0,100,10", "0110", 0x200) + "}\r\n";

// Keeps the window-control requests that reach it.
class RequestRecorder : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageWindowControl)
            return TKFNodePart::HandleMessage(code, sender, data);
        requests.push_back(*reinterpret_cast<const KFWindowControlRecord*>(data));
        senders.push_back(sender);
        return 1;
    }
    std::vector<KFWindowControlRecord> requests;
    std::vector<TKFResponder*> senders;
};

// The window at (100, 50) on the screen; the recording parent at (0, 0) in it; the
// controller at (10, 10) in the parent, 100 x 40.
class WindowController : public testing::Test {
protected:
    void SetUp() override
    {
        images.reset(new KRUIImageFile);
        ResourceFileBuilder b;
        b.Add(FourCC("UImg"), 1, GreyImage(100, 40, 120));
        b.Add(FourCC("Body"), 500, KFResourceText(kFrame));
        images->Open(b);
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        window->Adopted()->client = TKRRect(100, 50, 500, 350);
        TKRCountedPtrOut<RequestRecorder>(&parent).AdoptNew(new RequestRecorder);
        window->AddChild(parent);
        parent->SetBounds(TKRRect(0, 0, 400, 300), false, true);
    }
    void TearDown() override
    {
        window->Close();
        window = nullptr;
        images.reset();
    }

    // A controller read from its record, in the parent.
    TKRCountedPtr<TKFWindowControllerPart> Controller(const std::string& tokens)
    {
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(
            KFPartRecord("TKFWindowControllerPart",
                         "SIPt {\r\nPPsT 10,10\r\nPSzT 100,40\r\n" + tokens + "CInN 1\r\n}\r\n"));
        EXPECT_TRUE(part);
        TKRCountedPtr<TKFWindowControllerPart> controller(
            static_cast<TKFWindowControllerPart*>(part.Get()));
        parent->AddChild(controller);
        return controller;
    }
    TKRCountedPtr<TKFScalableImage> Frame()
    {
        TKRCountedPtr<TKFScalableImage> frame;
        TKFScalableImage::Create(frame);
        frame->LoadFromResource(500);
        return frame;
    }
    bool Click(TKFWindowControllerPart* controller, const TKRPoint& point, bool control = false)
    {
        TKRPlatformEvent event;
        event.modifiers.control = control;
        TKFFlagPair result;
        controller->HandleMouseDown(result, point, &event);
        return result.IsHandled();
    }

    std::unique_ptr<KRUIImageFile> images;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<RequestRecorder> parent;
};

struct ClickCase {
    const char* name;
    TKRPoint point;
    int32_t kind;
    uint32_t edges;
    TKRPoint screen; // (0, 0) where the request holds no point
};

TEST_F(WindowController, ClicksOnTheFrameBecomeRequestsByTheFirstMatchingRule)
{
    TKRCountedPtr<TKFWindowControllerPart> controller = Controller("Imag 500\r\n");
    EXPECT_STREQ(controller->GetClassName(), "TKFWindowControllerPart");
    EXPECT_EQ(controller->GetCoverMode(), 0);
    const ClickCase cases[] = {
        {"layer button and an edge: the button", TKRPoint(5, 5), 1, 0, TKRPoint(0, 0)},
        {"two edges: left and top", TKRPoint(15, 5), 0, 5, TKRPoint(125, 65)},
        {"the drag area", TKRPoint(50, 20), 5, 0, TKRPoint(160, 80)},
        {"the close box", TKRPoint(95, 5), 4, 0, TKRPoint(0, 0)},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        parent->requests.clear();
        EXPECT_TRUE(Click(controller, c.point));
        ASSERT_EQ(parent->requests.size(), 1u);
        const KFWindowControlRecord& r = parent->requests[0];
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.edges, c.edges);
        EXPECT_EQ(r.x, c.screen.x);
        EXPECT_EQ(r.y, c.screen.y);
        EXPECT_EQ(parent->senders[0], controller->AsResponder());
    }
    // A title area, a point on nothing, or Control held: not handled, nothing sent.
    parent->requests.clear();
    EXPECT_FALSE(Click(controller, TKRPoint(50, 5)));
    EXPECT_FALSE(Click(controller, TKRPoint(50, 35)));
    EXPECT_FALSE(Click(controller, TKRPoint(5, 5), true));
    EXPECT_TRUE(parent->requests.empty());
    // Without an image every click is left alone.
    TKRCountedPtr<TKFWindowControllerPart> bare = Controller("");
    EXPECT_FALSE(Click(bare, TKRPoint(5, 5)));
    EXPECT_TRUE(parent->requests.empty());
}

TEST_F(WindowController, TheWindowsNameIsDrawnInEveryTitleArea)
{
    TKRCountedPtr<TKFWindowControllerPart> controller = Controller("Imag 500\r\n");
    window->SetName(TKRString255("Palette"));
    KFTestContext context;
    controller->DrawContent(&context, TKRRect(0, 0, 100, 40));
    EXPECT_EQ(context.CallsNamed("DrawTextInRect"),
              std::vector<std::string>({"DrawTextInRect([20 0 80 10], \"Palette\", 34, 6)"}));
}

TEST_F(WindowController, AFrameImageChangeGrowsTheContentByTheFramesOffsets)
{
    TKRCountedPtr<TKFWindowControllerPart> controller = Controller("");
    controller->SetBounds(TKRRect(10, 10, 110, 60), false, true);
    TKRCountedPtr<TKFScalableImage> frame = Frame();
    KFFrameChangeRecord record = {frame.Get(), {}, {}, {}};
    EXPECT_EQ(controller->HandleMessage(KFPartMessageFrameImageChange, nullptr,
                                        reinterpret_cast<intptr_t>(&record)),
              1);
    EXPECT_EQ(R(record.before), R(TKRRect(10, 10, 110, 60)));
    EXPECT_EQ(R(record.after), R(TKRRect(6, -2, 114, 64)));
    EXPECT_EQ(R(record.content), R(TKRRect(10, 10, 110, 60)));
    TKRCountedPtr<TKFScalableImage> held;
    controller->GetImage(held);
    EXPECT_EQ(held.Get(), frame.Get());

    // Taken off again: the frame's offsets come off, and the bounds are the content.
    KFFrameChangeRecord off = {nullptr, {}, {}, {}};
    controller->HandleMessage(KFPartMessageFrameImageChange, nullptr,
                              reinterpret_cast<intptr_t>(&off));
    EXPECT_EQ(R(off.before), R(TKRRect(6, -2, 114, 64)));
    EXPECT_EQ(R(off.after), R(TKRRect(10, 10, 110, 60)));
    EXPECT_EQ(R(off.content), R(off.after));
    controller->GetImage(held);
    EXPECT_EQ(held.Get(), nullptr);
    // Without an image before or after, the size stays.
    controller->HandleMessage(KFPartMessageFrameImageChange, nullptr,
                              reinterpret_cast<intptr_t>(&off));
    EXPECT_EQ(R(off.after), R(TKRRect(10, 10, 110, 60)));
    EXPECT_EQ(R(off.content), R(off.after));
    // No data: handled, nothing changes.
    EXPECT_EQ(controller->HandleMessage(KFPartMessageFrameImageChange, nullptr, 0), 1);
}

TEST_F(WindowController, SSclSaysTheBoundsIncludeTheFrameUntilTheFirstFrameImage)
{
    // Holding an image: written, whatever the flag.
    TKRCountedPtr<TKFWindowControllerPart> holding = Controller("Imag 500\r\n");
    EXPECT_FALSE(holding->WasSavedWithImage());
    EXPECT_NE(KFWrittenRecord(holding).find("Imag 500\r\nSScl 1\r\n}"), std::string::npos);
    // Neither an image nor the flag: not written.
    TKRCountedPtr<TKFWindowControllerPart> bare = Controller("");
    EXPECT_EQ(KFWrittenRecord(bare).find("SScl"), std::string::npos);

    // Read with the flag and no image (as a windoid's record is): a write before the
    // first frame image keeps it, so the next reader does not grow the window again.
    TKRCountedPtr<TKFWindowControllerPart> saved = Controller("SScl 1\r\n");
    EXPECT_TRUE(saved->WasSavedWithImage());
    const std::string written = KFWrittenRecord(saved);
    EXPECT_NE(written.find("Imag 0\r\nSScl 1\r\n}"), std::string::npos) << written;
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
    ASSERT_TRUE(again);
    EXPECT_TRUE(static_cast<TKFWindowControllerPart*>(again.Get())->WasSavedWithImage());

    // The first frame image keeps the bounds as they are and consumes the flag.
    TKRCountedPtr<TKFScalableImage> frame = Frame();
    KFFrameChangeRecord record = {frame.Get(), {}, {}, {}};
    saved->HandleMessage(KFPartMessageFrameImageChange, nullptr,
                         reinterpret_cast<intptr_t>(&record));
    EXPECT_EQ(R(record.before), R(TKRRect(10, 10, 110, 50)));
    EXPECT_EQ(R(record.after), R(record.before));
    EXPECT_EQ(R(record.content), R(TKRRect(14, 22, 106, 46)));
    EXPECT_FALSE(saved->WasSavedWithImage());
    // The next one grows the content by the offsets.
    TKRCountedPtr<TKFScalableImage> second = Frame();
    KFFrameChangeRecord next = {second.Get(), {}, {}, {}};
    saved->HandleMessage(KFPartMessageFrameImageChange, nullptr, reinterpret_cast<intptr_t>(&next));
    EXPECT_EQ(R(next.after), R(TKRRect(10, 10, 110, 50)));
}

} // namespace kfwindowcontrollerparttest
