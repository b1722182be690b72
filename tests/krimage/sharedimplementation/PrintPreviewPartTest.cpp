// The print preview: a letter page fitted into the part, the image rectangle in and
// out of 1/600 inch, the hit codes of clicks around it, scripted drags (a move stopped
// flush with the page, a proportional corner keeping the ratio inside the page, value
// changed only for the image), the pages that give no scale, and the picture rendered
// through a recording resampler for the red, green and blue channels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/KFResponder.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/ImagePart.h"
#include "sharedimplementation/ImageResampler.h"
#include "sharedimplementation/PrintPreviewPart.h"

namespace printpreviewparttest {

using namespace imagetest;

// Keeps the actions posted and the messages heard.
class Above : public TKFResponder {
public:
    // Takes ownership of the action, so a tracker stays valid until posted is cleared.
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    using TKFResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        heard.push_back(code);
        return 1;
    }
    std::vector<std::unique_ptr<TKFAction>> posted;
    std::vector<uint32_t> heard;
};

class RecordingResampler : public IKRImageResampler {
public:
    // The same format is used for the image made in ResampleChannels, so the answer matches what
    // is announced here.
    void GetTileFormat(TKRTileFormat& out) override { out = Format16(); }
    KRErr ResampleChannel(IKRImageChannel*, const TKRRect&, const TKRRect&, int32_t, int32_t, bool,
                          TKRCountedPtr<IKRImage>*) override
    {
        // Rendering has to go through ResampleChannels; a caller of this one gets an error and
        // leaves no record.
        return KRErrNotImplemented;
    }
    KRErr ResampleChannels(IKRImage* image, const uint16_t* indices, uint32_t count,
                           const TKRRect& s, const TKRRect& d, int32_t m, int32_t a, bool,
                           TKRCountedPtr<IKRImage>* out) override
    {
        // Turns the channel indices back into identifiers, so that a test can name the channels it
        // expects without knowing their order in the image. A missing channel still adds a default
        // identifier, which keeps one entry per index. Entries pile up over several calls.
        for (uint32_t i = 0; i < count; ++i) {
            TKRCountedPtr<IKRImageChannel> channel;
            image->GetChannel(indices[i], &channel);
            TKRChannelID id;
            if (channel)
                channel->GetIdentifier(id);
            ids.push_back(id);
        }
        source = s;
        destination = d;
        mode = m;
        argument = a;
        TKRCountedPtr<TKRImage> made;
        TKRImage::Create(made);
        // The picture gets exactly the destination's bounds, without any samples being computed.
        made->Layout(d.left, d.top, d.right, d.bottom, Format16(), 1, nullptr, nullptr);
        *out = made.Get();
        // A bare pointer kept for comparing identity; it holds no reference, so it must not be
        // followed once the receiver has let the image go.
        result = made.Get();
        return KRNoErr;
    }
    std::vector<TKRChannelID> ids;
    TKRRect source, destination;
    int32_t mode = -1, argument = -1;
    IKRImage* result = nullptr;
};

// Sets up a preview of 408 x 308 pixels showing a page of 8.5 x 11 inches, in units of 1/600 inch
// (8.5 * 600 = 5100). The responder above it receives the trackers and messages the preview sends,
// which is how the tests observe clicks and drags.
class PrintPreview : public testing::Test {
protected:
    void SetUp() override
    {
        TPrintPreviewPart::Create(preview);
        preview->SetBounds(TKRRect(0, 0, 408, 308), false, false);
        preview->SetPage(TKRRect(0, 0, 5100, 6600));
        TKRCountedPtrOut<Above>(&above).AdoptNew(new Above);
        preview->SetNextResponder(above.Get());
    }
    void TearDown() override
    {
        // The trackers go first, while the preview they work on is still open. The link to the
        // responder is then cut before the part closes.
        above->posted.clear();
        preview->SetNextResponder(nullptr);
        preview->AsPart()->Close();
    }
    // The tracker a click at the point starts, or null when the click is not taken.
    TPrintPreviewTracker* Click(const TKRPoint& point)
    {
        TKFFlagPair result;
        // Actions from earlier clicks stay in the list, so only growth shows that this click was
        // taken; the newest action is then the last one.
        const size_t before = above->posted.size();
        preview->HandleMouseDown(result, point, nullptr);
        if (above->posted.size() == before)
            return nullptr;
        return dynamic_cast<TPrintPreviewTracker*>(above->posted.back().get());
    }
    // A drag from the point by each step in turn.
    void Drag(TPrintPreviewTracker* tracker, TKRPoint from, const std::vector<TKRPoint>& steps)
    {
        TKRPoint first = from;
        TKRPoint previous = from;
        TKRPoint current = from;
        tracker->TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        // Each step is an offset from the previous point, not from the start: from (232, 98) the
        // steps {30, -20} and {300, -300} ask for (262, 78) and then (562, -222).
        for (const TKRPoint& step : steps) {
            current = TKRPoint(previous.x + step.x, previous.y + step.y);
            tracker->TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
            previous = current;
        }
        tracker->TrackMouse(TKFMouseAction::kEnd, first, previous, current, false);
    }

    TKRCountedPtr<TPrintPreviewPart> preview;
    TKRCountedPtr<Above> above;
};

TEST_F(PrintPreview, ALetterPageFitsTheHeightCentred)
{
    // The height decides: 308 less 4 pixels at the top and bottom leaves 300 for 6600 units. The
    // width becomes 5100 * 300 / 6600, about 232, and centring it in 408 puts the left edge at 88.
    EXPECT_NEAR(preview->GetScale(), 300.0f / 6600.0f, 1e-6f);
    EXPECT_EQ(preview->GetPage(), TKRRect(88, 4, 320, 304));
    EXPECT_EQ(preview->GetMarginTrack().rect, preview->GetPage());
    EXPECT_EQ(preview->GetImageTrack().limit, preview->GetPage());
    // An inch in from the corner, three by four inches: in pixels and back.
    preview->SetImageRect(TKRRect(600, 600, 2400, 3000));
    // At 1/22 pixel per unit, 600 becomes 27.3, 2400 becomes 109.1 and 3000 becomes 136.4, cut to
    // whole pixels and moved by the page's corner.
    EXPECT_EQ(preview->GetImageTrack().rect, TKRRect(88 + 27, 4 + 27, 88 + 109, 4 + 136));
    TKRRect back;
    preview->GetImageRect(back);
    // One pixel stands for 22 units, so the way back can be off by that much: 27 pixels give 594,
    // not 600.
    EXPECT_NEAR(back.left, 600, 22);
    EXPECT_NEAR(back.right, 2400, 22);
    EXPECT_NEAR(back.bottom, 3000, 22);
}

TEST_F(PrintPreview, PagesThatGiveNoScaleChangeNothing)
{
    TKRCountedPtr<TPrintPreviewPart> fresh;
    TPrintPreviewPart::Create(fresh);
    // Starts with other values so that the zeros expected below must have been written by the
    // call.
    TKRRect out(1, 2, 3, 4);
    fresh->GetImageRect(out);
    EXPECT_EQ(out, TKRRect(0, 0, 0, 0)) << "before any page";
    // No width, no height, and a right edge left of the left one; after each, the page from SetUp
    // must still stand.
    for (const TKRRect page :
         {TKRRect(0, 0, 0, 6600), TKRRect(0, 0, 5100, 0), TKRRect(10, 10, 5, 6600)}) {
        preview->SetPage(page);
        EXPECT_EQ(preview->GetPage(), TKRRect(88, 4, 320, 304));
    }
    // Eight pixels of width are used up by the 4-pixel borders on both sides, so nothing remains
    // for the page and the scale is 0.
    fresh->SetBounds(TKRRect(0, 0, 8, 300), false, false);
    fresh->SetPage(TKRRect(0, 0, 5100, 6600));
    EXPECT_EQ(fresh->GetScale(), 0.0f);
    EXPECT_EQ(fresh->GetPage(), TKRRect(0, 0, 0, 0));
    // TearDown closes only the fixture's own preview.
    fresh->AsPart()->Close();
}

TEST_F(PrintPreview, TheHitCodesAroundTheImageRectangle)
{
    // Set directly in pixels, so the click points below can be read against it without converting
    // from page units.
    preview->GetImageTrack().rect = TKRRect(150, 100, 250, 200);
    // The codes add up from the sides: 2 top, 4 right, 8 bottom, 16 left, so the top-left corner
    // is 18 and the bottom-right 12; 1 is a move. Points 2 or 3 pixels outside an edge still take
    // it, 10 pixels outside do not. With proportional set, a single side gives 1 because dragging
    // it alone would change the ratio, while corners keep their codes.
    struct {
        TKRPoint at;
        bool proportional;
        int32_t hit; // 0: not taken
    } const cases[] = {
        {{147, 150}, false, 16}, {{147, 150}, true, 1},   {{200, 150}, false, 1},
        {{252, 150}, false, 4},  {{252, 150}, true, 1},   {{200, 98}, false, 2},
        {{200, 98}, true, 1},    {{200, 202}, false, 8},  {{147, 98}, false, 18},
        {{252, 98}, true, 6},    {{252, 202}, false, 12}, {{147, 202}, true, 24},
        {{140, 150}, false, 0},  {{200, 210}, false, 0},
    };
    for (const auto& c : cases) {
        preview->SetProportional(c.proportional);
        TPrintPreviewTracker* tracker = Click(c.at);
        if (c.hit == 0) {
            EXPECT_EQ(tracker, nullptr) << c.at.x << "," << c.at.y;
            continue;
        }
        ASSERT_NE(tracker, nullptr) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(tracker->TracksImage());
        EXPECT_EQ(tracker->GetTrack()->hit, c.hit) << c.at.x << "," << c.at.y;
        EXPECT_EQ(tracker->GetTrack()->proportional != 0, c.proportional);
    }
    // With the margins shown, a click near their edge drags them, not the image.
    preview->SetShowMargins(true);
    // Two pixels inside the page's left edge at 88, where the margin rectangle starts out, and far
    // from the image at 150.
    TPrintPreviewTracker* margins = Click(TKRPoint(90, 150));
    ASSERT_NE(margins, nullptr);
    EXPECT_FALSE(margins->TracksImage());
    EXPECT_EQ(margins->GetTrack()->hit, 16);
}

TEST_F(PrintPreview, DragsStayOnThePageAndOnlyTheImageReportsChanges)
{
    TKRCountedPtr<TImagePart> shown;
    TImagePart::Create(shown);
    preview->SetImagePart(shown);
    preview->GetImageTrack().rect = TKRRect(150, 100, 250, 200);
    // A move far to the right stops flush with the page's right edge.
    TPrintPreviewTracker* move = Click(TKRPoint(200, 150));
    ASSERT_NE(move, nullptr);
    bool hiddenWhileDragging = false;
    {
        // Played by hand instead of through Drag, because the hidden image part and the dragging
        // state have to be read between the beginning and the end.
        TKRPoint first(200, 150), previous(200, 150), current(200, 150);
        move->TrackMouse(TKFMouseAction::kBegin, first, previous, current, false);
        hiddenWhileDragging = !shown->IsShown() && preview->IsDragging();
        current = TKRPoint(400, 160);
        move->TrackMouse(TKFMouseAction::kContinue, first, previous, current, true);
        move->TrackMouse(TKFMouseAction::kEnd, first, current, current, false);
    }
    EXPECT_TRUE(hiddenWhileDragging);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(preview->IsDragging());
    // The pointer moved by (200, 10), which would put the right edge at 450. It stops at the
    // page's 320, so the left edge is 220 and the width stays 100; the vertical move of 10 is
    // carried out in full.
    EXPECT_EQ(preview->GetImageTrack().rect, TKRRect(220, 110, 320, 210));
    TKRRect placed;
    shown->GetBoundsInParent(placed);
    EXPECT_EQ(placed, TKRRect(220, 110, 320, 210)) << "the image part follows at the end";
    // One message for the whole drag, not one for each step.
    EXPECT_EQ(above->heard, std::vector<uint32_t>({5}));

    // A proportional top-right drag far outside the page keeps 4:3 and stays on it.
    preview->SetSourceImage(nullptr);
    // 80 x 60 pixels already has the 4:3 ratio of the 400 x 300 source set below.
    preview->GetImageTrack().rect = TKRRect(150, 100, 230, 160);
    preview->SetProportional(true);
    TKRCountedPtr<TKRImage> source;
    TKRImage::Create(source);
    source->Layout(0, 0, 400, 300, Format16(), 1, nullptr, nullptr);
    preview->SetSourceImage(source);
    EXPECT_FLOAT_EQ(preview->GetAspectRatio(), 4.0f / 3.0f);
    TPrintPreviewTracker* corner = Click(TKRPoint(232, 98));
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->GetTrack()->hit, 6);
    // The opposite corner (150, 160) stays fixed, with 170 pixels to the page's right edge and 156
    // to its top. At 4:3 a width of 170 needs a height of only 127.5, so the right edge is reached
    // first.
    Drag(corner, TKRPoint(232, 98), {{30, -20}, {300, -300}});
    const TKRRect r = preview->GetImageTrack().rect;
    const TKRRect page = preview->GetPage();
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.bottom, 160);
    EXPECT_LE(r.right, page.right);
    EXPECT_GE(r.top, page.top);
    // The tolerance covers rounding to whole pixels: 170 / 127 is 1.339 and 170 / 128 is 1.328.
    EXPECT_NEAR(double(r.right - r.left) / double(r.bottom - r.top), 4.0 / 3.0, 0.02);
    EXPECT_TRUE(r.right == page.right || r.top == page.top) << "pushed to the page's edge";

    // A margin drag reports nothing.
    above->heard.clear();
    preview->SetShowMargins(true);
    TPrintPreviewTracker* margins = Click(TKRPoint(89, 150));
    ASSERT_NE(margins, nullptr);
    Drag(margins, TKRPoint(89, 150), {{10, 0}});
    // Grabbed at 89, one pixel inside the edge at 88, and moved by 10: the edge lands on the
    // pointer at 99, not at 98 as it would if the grab offset were kept.
    EXPECT_EQ(preview->GetMarginTrack().rect.left, 99) << "the edge takes the point";
    EXPECT_TRUE(above->heard.empty());
}

TEST_F(PrintPreview, TheRenderedPictureComesFromTheRedGreenAndBlueChannels)
{
    RecordingResampler resampler;
    // The resampler is a local object, so the former one must be back before the test returns; the
    // checks up to that point are EXPECTs, which do not leave early.
    IKRImageResampler* before = KRSetImageResampler(&resampler);
    TKRCountedPtr<TImagePart> shown;
    TImagePart::Create(shown);
    shown->SetKeepSize(true);
    preview->SetImagePart(shown);
    TKRCountedPtr<TKRImage> source;
    TKRImage::Create(source);
    source->Layout(0, 0, 400, 300, Format16(), 1, nullptr, nullptr);
    preview->SetSourceImage(source);
    preview->SetImageRect(TKRRect(600, 600, 2400, 3000));
    // The identifiers accumulate, so exactly three of them also show that the picture was rendered
    // once, not again for each setter above.
    EXPECT_EQ(resampler.ids, std::vector<TKRChannelID>(
                                 {TKRChannelID(1, 1), TKRChannelID(2, 1), TKRChannelID(3, 1)}));
    EXPECT_EQ(resampler.source, TKRRect(0, 0, 400, 300));
    // The size of the image rectangle in pixels, 109 - 27 by 136 - 27, with its origin at zero;
    // the position on the page is given by the image part's bounds instead.
    EXPECT_EQ(resampler.destination, TKRRect(0, 0, 82, 109));
    EXPECT_EQ(resampler.mode, 2);
    EXPECT_EQ(resampler.argument, 1);
    EXPECT_EQ(shown->GetImage(), resampler.result);
    TKRRect placed;
    shown->GetBoundsInParent(placed);
    EXPECT_EQ(placed, preview->GetImageTrack().rect);
    KRSetImageResampler(before);
    TKRCountedPtr<TKFLeafPart> made;
    // The part can also be created through the registry by its class name.
    KFCreateDefaultPart(TKRDynamicString("TPrintPreviewPart"), 0, &made, true);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TPrintPreviewPart");
}

} // namespace printpreviewparttest
