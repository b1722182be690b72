// The monitor chooser on monitors the test lists: one monitor drawn selected with its
// menu bar, two of different sizes scaled into the part (read back as pixels), the
// table of clicks with and without shift, a click before the first draw, and the
// 'in32' value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "controls/KFMonitorChooserPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "support/KFTestDesktop.h"
#include "support/KRPixelCanvas.h"
#include "support/KRRecordingContext.h"

namespace {

using Rec = KRRecordingContext;

// Counts the value-changed messages of the parts it listens to.
class Listener : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    // The boolean adds 1 for a value-changed message and 0 for other codes, so messages of other
    // kinds leave the count alone.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        changes += code == KFPartMessageValueChanged;
        return 0;
    }
    int changes = 0;
};

// The part comes back sized but not yet drawn, so each test decides when the monitors are first
// read.
TKRCountedPtr<TKFMonitorChooserPart> Chooser(int32_t width, int32_t height)
{
    TKRCountedPtr<TKFMonitorChooserPart> chooser;
    TKFMonitorChooserPart::Create(chooser);
    chooser->SetSize(TKRPoint(width, height), false, false);
    return chooser;
}

// Bit n of the low half marks monitor n as selected, and bit 16 + n puts the menu bar on monitor
// n. So 0x20003 means monitors 0 and 1 selected with the bar on 1. The local starts at 0, which
// differs from the default 0x10001, so a read that wrote nothing would show.
uint32_t Mask(TKFMonitorChooserPart* chooser)
{
    uint32_t mask = 0;
    chooser->GetValue(&mask, KFValueTypeInt32);
    return mask;
}

TEST(MonitorChooser, OneMonitorAtTheDefaultMaskIsFilledWithItsBarStrip)
{
    // The monitor is 800 x 600 but its origin is not (0, 0), so the move to the origin can be seen
    // in the rectangles read below. The list is declared before the chooser, so it is in place
    // until the chooser has been released.
    KFScopedMonitors monitors{TKRRect(-800, 100, 0, 700)};
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(80, 60);
    EXPECT_EQ(Mask(chooser), 0x10001u);
    EXPECT_STREQ(chooser->GetClassName(), "TKFMonitorChooserPart");
    EXPECT_EQ(chooser->GetSectionKey(), KFCode("Node"));
    EXPECT_EQ(chooser->GetExtentWidth(), 0) << "nothing read before the first draw";

    TKRCountedPtr<Rec> context;
    TKRCountedPtrOut<Rec>(&context).AdoptNew(new Rec);
    chooser->DrawContent(context, TKRRect(0, 0, 80, 60));
    // An assertion that stops the test, because the next line indexes the first rectangle.
    ASSERT_EQ(chooser->GetMonitorRects().GetCount(), 1u);
    EXPECT_EQ(chooser->GetMonitorRects()[0], TKRRect(0, 0, 800, 600)) << "moved to (0, 0)";
    EXPECT_EQ(chooser->GetExtentWidth(), 800);
    EXPECT_EQ(chooser->GetExtentHeight(), 600);
    // Keeps the colour and rectangle calls in the order they were made. The rfind at position 0 is
    // a test for a prefix, and other recorded calls drop out of the comparison.
    std::vector<std::string> drawn;
    for (const std::string& call : context->Calls())
        for (const char* name :
             {"SetFillColor", "SetBackColor", "FrameRect", "PaintRect", "EraseRect"})
            if (call.rfind(name, 0) == 0)
                drawn.push_back(call);
    // The scale is 80 / 800 = 60 / 600 = 0.1, so the frame covers the whole part and the fill lies
    // one pixel inside it. The bar strip is the top five rows of that fill, erased in the back
    // colour. It has to come after the fill, which would otherwise cover it.
    const std::vector<std::string> expected = {
        "SetFillColor(" + Rec::Text(KFSchemeColor(KFCode("BkCl"))) + ")",
        "SetBackColor(" + Rec::Text(KFSchemeColor(KFCode("TxLi"))) + ")",
        "FrameRect([0 0 80 60])",
        "PaintRect([1 1 79 59])",
        "EraseRect([1 1 79 6])",
    };
    // Guards the iterator below, which would run past the end of a shorter list. Just the first
    // calls are compared, so further ones may follow.
    ASSERT_GE(drawn.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + expected.size()), expected);

    // Without the bar's bit, nor the monitor's: the frame alone.
    const uint32_t none = 0;
    chooser->SetValue(&none, KFValueTypeInt32, false, false);
    // The context collects calls over several draws, so without this the first draw's frame and
    // fills would be counted again.
    context->ClearCalls();
    chooser->DrawContent(context, TKRRect(0, 0, 80, 60));
    EXPECT_EQ(context->Count("FrameRect"), 1);
    EXPECT_EQ(context->Count("PaintRect") + context->Count("EraseRect"), 0);
}

TEST(MonitorChooser, NoMonitorListedDrawsNothingAndKeepsTheExtentZero)
{
    KFScopedMonitors monitors{};
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(80, 60);
    TKRCountedPtr<Rec> context;
    TKRCountedPtrOut<Rec>(&context).AdoptNew(new Rec);
    chooser->DrawContent(context, TKRRect(0, 0, 80, 60));
    EXPECT_EQ(context->Count("FrameRect"), 0);
    EXPECT_EQ(chooser->GetExtentWidth(), 0);
    TKFFlagPair result;
    // The event pointer is null here. The click still has to count as handled, and with no
    // rectangle to hit the default mask stays.
    chooser->HandleMouseDown(result, TKRPoint(10, 10), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(Mask(chooser), 0x10001u);
}

TEST(MonitorChooser, TwoMonitorsSideBySideAreScaledIntoThePartBySmallerRatio)
{
    // 1600 x 800 together into 160 x 100: a tenth; the second lower and smaller.
    KFScopedMonitors monitors{TKRRect(0, 0, 1000, 800), TKRRect(1000, 200, 1600, 680)};
    // The width allows 160 / 1600 = 0.1 and the height 100 / 800 = 0.125. The smaller ratio keeps
    // both monitors inside the part and leaves its rows from 80 down empty.
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(160, 100);
    // One pixel larger than the part each way, so that column 160, just past the second monitor's
    // right edge, can be read as ground.
    KRPixelCanvas canvas(161, 101);
    chooser->DrawContent(canvas.Context(), TKRRect(0, 0, 160, 100));
    const uint32_t colours[3] = {0x000000, KRPixelCanvas::Of(KFSchemeColor(KFCode("BkCl"))),
                                 KRPixelCanvas::Of(KFSchemeColor(KFCode("TxLi")))};
    // With equal scheme colours a selected area and the bar could not be told apart in the rows
    // read back.
    ASSERT_NE(colours[1], colours[2]);
    const std::string key = "ksb"; // the frames, selected, the bar; '.' the ground
    // Reads columns from 'from' up to but not including 'to', one letter a pixel, so (0, 0, 4)
    // yields four letters.
    auto row = [&](int32_t y, int32_t from, int32_t to) {
        return canvas.Row(y, from, to, key, colours);
    };
    // The first monitor (0, 0, 100, 80): framed, the bar in rows 1 to 5, filled below.
    EXPECT_EQ(row(0, 0, 4), "kkkk");
    EXPECT_EQ(row(3, 0, 4), "kbbb");
    EXPECT_EQ(row(40, 0, 3), "kss");
    // Columns 97 and 98 are fill, 99 is the first monitor's last column and 100 the second's
    // first. Right and bottom edges are exclusive, so the neighbours touch without sharing a
    // pixel.
    EXPECT_EQ(row(40, 97, 101), "sskk") << "its right edge, then the second's left";
    EXPECT_EQ(row(79, 50, 51), "k");
    EXPECT_EQ(row(80, 50, 51), ".");
    // The second (100, 20, 160, 68): framed only.
    EXPECT_EQ(row(10, 120, 121), ".");
    // The second rectangle is (1000, 200, 1600, 680) times 0.1. Its selection bit is clear in the
    // default mask, hence the empty inside.
    EXPECT_EQ(row(20, 120, 121), "k");
    EXPECT_EQ(row(40, 101, 159), std::string(58, '.'));
    EXPECT_EQ(row(40, 159, 161), "k.");
    EXPECT_EQ(row(67, 120, 121), "k");
    EXPECT_EQ(row(68, 120, 121), ".");
}

TEST(MonitorChooser, ClicksSelectDeselectAndMoveTheMenuBar)
{
    // Three monitors, each 80 x 60 in the part.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 600),
                              TKRRect(1600, 0, 2400, 600)};
    const TKRPoint on[3] = {TKRPoint(40, 30), TKRPoint(120, 30), TKRPoint(200, 30)};
    // Each row gives the mask before and after one click. In 0x40007 monitors 0 to 2 are selected
    // with the bar on 2; a click on 2 leaves 0x3 selected and the bar goes to the lowest, giving
    // 0x10003. When the last selected monitor is clicked, as in 0x20001, the result is monitor 0
    // with the bar, not an empty selection.
    const struct {
        const char* name;
        uint32_t before;
        int monitor; // -1: below the monitors
        bool shift;
        uint32_t after;
    } cases[] = {
        {"the only selected one: monitor 0 with the bar again", 0x10001, 0, false, 0x10001},
        {"an unselected one joins", 0x10001, 1, false, 0x10003},
        {"shift: an unselected one joins and takes the bar", 0x10001, 1, true, 0x20003},
        {"shift on a selected one: the bar moves", 0x10003, 1, true, 0x20003},
        {"the bar's monitor leaves: the lowest selected takes it", 0x40007, 2, false, 0x10003},
        {"monitor 0 with the bar leaves: monitor 1 takes it", 0x10003, 0, false, 0x20002},
        {"a selected one without the bar leaves", 0x10003, 1, false, 0x10001},
        {"the last selected leaves, its bar elsewhere", 0x20001, 0, false, 0x10001},
        {"nowhere", 0x20003, -1, false, 0x20003},
    };
    // The scale is the smaller of 240 / 2400 and 70 / 600, so 0.1. The monitors end at row 60, and
    // the point (40, 65) falls inside the part but on no monitor.
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(240, 70);
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    chooser->AddListener(listener);
    TKRCountedPtr<Rec> context;
    TKRCountedPtrOut<Rec>(&context).AdoptNew(new Rec);
    // Clicks are matched against the rectangles a draw has read, so this has to come before the
    // loop.
    chooser->DrawContent(context, TKRRect(0, 0, 240, 70));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the mask anew keeps the rows independent of each other, and without a notice it
        // adds nothing to the listener's count.
        chooser->SetValue(&c.before, KFValueTypeInt32, false, false);
        TKRPlatformEvent event;
        event.modifiers.shift = c.shift;
        TKFFlagPair result;
        chooser->HandleMouseDown(result, c.monitor < 0 ? TKRPoint(40, 65) : on[c.monitor], &event);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond()) << "consumed";
        EXPECT_EQ(Mask(chooser), c.after) << std::hex << Mask(chooser);
    }
    EXPECT_EQ(listener->changes, 0) << "a click tells no one";
    // Taken off while both objects are alive: the listener is declared after the chooser and so is
    // released first.
    chooser->RemoveListener(listener);
}

TEST(MonitorChooser, AClickBeforeTheFirstDrawChangesNothing)
{
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600), TKRRect(800, 0, 1600, 600)};
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(160, 60);
    TKFFlagPair result;
    // At a scale of 0.1 this point would lie on the second monitor and turn the mask into 0x10003.
    // It stays at the default because no rectangles have been read yet.
    chooser->HandleMouseDown(result, TKRPoint(120, 30), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(Mask(chooser), 0x10001u);
    EXPECT_EQ(chooser->GetMonitorRects().GetCount(), 0u);
}

TEST(MonitorChooser, TheValueIsTheMaskAndANotifiedChangeIsMessage5)
{
    TKRCountedPtr<TKFMonitorChooserPart> chooser = Chooser(80, 60);
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    chooser->AddListener(listener);
    // Monitors 0 and 2 selected with the bar on 2. No monitors are listed in this test, as the
    // value is stored and read without them.
    const uint32_t mask = 0x40005;
    chooser->SetValue(&mask, KFValueTypeInt32, false, false);
    EXPECT_EQ(Mask(chooser), mask);
    EXPECT_EQ(listener->changes, 0);
    // The same mask again: the message depends on the notify argument, not on whether the value
    // differs.
    chooser->SetValue(&mask, KFValueTypeInt32, true, true);
    EXPECT_EQ(listener->changes, 1);
    chooser->RemoveListener(listener);
}

} // namespace
