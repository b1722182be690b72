// The scroll bar: thumb lengths and zones on its artwork, values from points, scripted
// tracking of the arrows, the thumb and the page areas, the delayed option, the keys,
// 'sinf' records and their relay, two bars on one scroll part, and the 'SBar' section.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScrollbarArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"

namespace kfscrollbarparttest {

using namespace kruimage;

// A bound part and listener that logs the 'sinf' records, 'sbtk' and message 5 it gets.
class Recorder : public TKFLeafPart {
public:
    // The record is read only after the code has matched, because data means something else under
    // other codes. The type check is needed too, since a typed value can arrive under the same
    // message code. Every message still goes on to the base class, so logging does not change how
    // the part answers.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        const auto* info = reinterpret_cast<const KFScrollInfo*>(data);
        if (code == KFPartMessageScrollInfo && info && info->type == KFScrollInfoType) {
            infos.push_back(*info);
            log.push_back("sinf " +
                          std::to_string(info->verticalPresent ? info->valueV : info->valueH));
            // Pushed together with the record, so senders and infos share their indexes. Tests
            // that clear the log leave both of these as they were, which is why they look at
            // back() or front() and not at a count.
            senders.push_back(sender);
        } else if (code == KFPartMessageScrollBarTrack) {
            log.push_back("sbtk");
        } else if (code == KFPartMessageValueChanged) {
            log.push_back("changed");
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    std::vector<KFScrollInfo> infos;
    // One log for records, 'sbtk' and message 5 keeps them in order of arrival, so a test can
    // check the sequence as well as the content.
    std::vector<std::string> log;
    std::vector<TKFResponder*> senders;
};

// The window at (100, 50) on the screen, active, over the program's artwork.
class ScrollBar : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The artwork has to be open before a test reads a bar from its record, because a read bar
        // takes its images, and with them its arrow size, from it.
        images.reset(new KRUIImageFile);
        ResourceFileBuilder b;
        KFAddScrollbarArtwork(b);
        images->Open(b);
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        // The client area is 400 by 300 with its corner at (100, 50). Screen() depends on this
        // corner and on the place that Bar() gives the bar.
        window->Adopted()->client = TKRRect(100, 50, 500, 350);
        window->SetActiveState(true);
        TKRCountedPtrOut<Recorder>(&recorder).AdoptNew(new Recorder);
    }
    void TearDown() override
    {
        // Events still queued are dropped while the window and its parts exist. The window, which
        // holds the bars that a test left in it, then closes before the image file goes.
        app->DropQueued();
        recorder = nullptr;
        window->Close();
        window = nullptr;
        images.reset();
        ApplicationTest::TearDown();
    }

    // A bar read from its record, at (20, 10) in the window, with the recorder bound.
    TKRCountedPtr<TKFScrollbarPart> Bar(const TKRPoint& size, const std::string& tokens = "")
    {
        // Each token in the string must bring its own line end, since the closing brace follows it
        // directly. With no tokens the section is empty and the bar keeps what reading gives it by
        // default.
        TKRCountedPtr<TKFLeafPart> part =
            KFReadPartRecord(KFPartRecord("TKFScrollbarPart", "SBar {\r\n" + tokens + "}\r\n"));
        EXPECT_TRUE(part);
        TKRCountedPtr<TKFScrollbarPart> bar(static_cast<TKFScrollbarPart*>(part.Get()));
        window->AddChild(bar);
        bar->SetBounds(TKRRect(20, 10, 20 + size.x, 10 + size.y), false, true);
        // The recorder is tied to the bar twice. As a procedural member it gets the 'sinf'
        // records, by the same binding that Watch and CountingScroller use; as a listener it hears
        // what the bar announces.
        bar->AddProceduralMember(recorder);
        bar->AddListener(recorder->AsResponder()->AsInterface());
        return bar;
    }
    TKRCountedPtr<TKFScrollbarPart> Vertical(const std::string& tokens = "")
    {
        return Bar(TKRPoint(16, 240), tokens);
    }
    void Draw(TKFScrollbarPart* bar)
    {
        // Drawing is done here for its effect on the bar: it lays out the thumb image and sets the
        // image states. The context and what was drawn in it are thrown away.
        KFTestContext context;
        bar->DrawContent(&context, TKRRect(0, 0, 400, 400));
    }
    // Presses at the bar's point and tracks the script to the end.
    void Press(TKFScrollbarPart* bar, const TKRPoint& point)
    {
        TKFFlagPair result;
        // Mouse down only queues an action; the tracking runs when that action is dispatched. It
        // therefore runs inside this call and reads the scripted buttons and positions, which must
        // be set before Press is called. A failed ASSERT here leaves Press but not the test that
        // called it.
        bar->HandleMouseDown(result, point, nullptr);
        ASSERT_TRUE(result.IsHandled());
        ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
        TKREvent* event = app->fDeferredActions[0];
        // Taken off the queue before the dispatch, so that the queue is empty again for the next
        // Press, which insists on finding exactly one action.
        app->fDeferredActions.RemoveElements(0, 1);
        static_cast<TKFAction*>(event)->Dispatch();
    }
    // The screen point of a point of the bar.
    static TKRPoint Screen(const TKRPoint& p) { return TKRPoint(p.x + 120, p.y + 60); }

    std::unique_ptr<KRUIImageFile> images;
    // The read counters run on from one Press to the next. A test that presses twice sets them
    // back to 0 along with its new buttons and positions, so that the second script is read from
    // its start.
    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<Recorder> recorder;
};

TEST_F(ScrollBar, ANewBarHasItsDefaultsAndNoImages)
{
    TKRCountedPtr<TKFScrollbarPart> bar;
    // Create alone loads no artwork, even though the image file is open. The image pointers stay
    // null and the ids keep their defaults; it is reading a record that brings the images in.
    TKFScrollbarPart::Create(bar);
    EXPECT_STREQ(bar->GetClassName(), "TKFScrollbarPart");
    EXPECT_EQ(bar->GetSectionKey(), KFCode("SBar"));
    EXPECT_EQ(bar->GetIntValue(), 0);
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetArrowStep(), 5);
    EXPECT_EQ(bar->GetPageStep(), 15);
    EXPECT_EQ(bar->GetOrientation(), 2);
    EXPECT_EQ(bar->GetThumbImageID(true), 4000);
    EXPECT_EQ(bar->GetThumbImageID(false), 4001);
    EXPECT_EQ(bar->GetTrackImageID(true), 4010);
    EXPECT_EQ(bar->GetTrackImageID(false), 4011);
    EXPECT_EQ(bar->GetThumbImage(), nullptr);
    EXPECT_EQ(bar->GetTrackImage(), nullptr);
    EXPECT_EQ(bar->GetArrowsImage(), nullptr);
    EXPECT_TRUE(bar->GetPartInfo().invalidatesWhole);
    EXPECT_EQ(bar->GetPartInfo().cursorID, -1);
    TKRCountedPtr<TKFLeafPart> made;
    // The part is made from its class name alone, which shows that the name leads to this class.
    KFCreateDefaultPart(TKRString255("TKFScrollbarPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TKFScrollbarPart");
}

TEST_F(ScrollBar, AReadBarDrawsWithTheProgramsArtworkWhateverItNamed)
{
    TKRCountedPtr<TKFScrollbarPart> bar =
        Vertical("VThm 500\r\nHThm 501\r\nVTrk 502\r\nHTrk 503\r\n");
    EXPECT_EQ(bar->GetOrientation(), 1) << "vertical unless told";
    ASSERT_NE(bar->GetThumbImage(), nullptr);
    ASSERT_NE(bar->GetTrackImage(), nullptr);
    ASSERT_NE(bar->GetArrowsImage(), nullptr);
    EXPECT_EQ(bar->GetThumbImage()->GetResourceID(), KFScrollbarVerticalThumbBody);
    EXPECT_EQ(bar->GetTrackImage()->GetResourceID(), KFScrollbarVerticalTrackBody);
    EXPECT_EQ(bar->GetArrowsImage()->GetResourceID(), KFScrollbarVerticalArrowsBody);
    EXPECT_EQ(bar->GetArrowSize(), 20) << "the height of the function-6 slice";
    TKRCountedPtr<TKFScrollbarPart> across = Bar(TKRPoint(240, 16), "Vert 0\r\n");
    EXPECT_EQ(across->GetThumbImage()->GetResourceID(), KFScrollbarHorizontalThumbBody);
    EXPECT_EQ(across->GetTrackImage()->GetResourceID(), KFScrollbarHorizontalTrackBody);
    EXPECT_EQ(across->GetArrowsImage()->GetResourceID(), KFScrollbarHorizontalArrowsBody);

    // Drawn active: states 1, the thumb where the value puts it; a pressed arrow's
    // slices draw from image 3.
    bar->SetValueAndNotify(50);
    // The second flag presses the arrow of slice 0. That slice is then drawn from image 3, while
    // slice 1 keeps -1.
    bar->SetPressed(false, true, false);
    Draw(bar);
    EXPECT_EQ(bar->GetTrackImage()->GetState(), 1);
    EXPECT_EQ(bar->GetArrowsImage()->GetState(), 1);
    EXPECT_EQ(bar->GetThumbImage()->GetState(), 1);
    EXPECT_EQ(bar->GetArrowsImage()->GetSlice(0).GetImageOverride(), 3);
    EXPECT_EQ(bar->GetArrowsImage()->GetSlice(1).GetImageOverride(), -1);
    TKRRect thumb;
    bar->GetThumbImage()->GetBounds(thumb);
    EXPECT_EQ(thumb, TKRRect(0, 107, 16, 133)); // 20 + 50 x 174 / 100, 26 long
    // An inactive window draws state 0 and no thumb.
    window->SetActiveState(false);
    // Value 0 would put the thumb at 20 to 46. The bounds checked below are still those of value
    // 50, which shows that an inactive draw skips the thumb's layout.
    bar->SetValueAndNotify(0);
    KFTestContext context;
    bar->DrawContent(&context, TKRRect(0, 0, 400, 400));
    EXPECT_EQ(bar->GetTrackImage()->GetState(), 0);
    bar->GetThumbImage()->GetBounds(thumb);
    EXPECT_EQ(thumb, TKRRect(0, 107, 16, 133)) << "the thumb was not laid out again";
    const size_t inactiveDrawings = context.Calls().size();
    window->SetActiveState(true);
    KFTestContext activeContext;
    bar->DrawContent(&activeContext, TKRRect(0, 0, 400, 400));
    // The counts are compared and not fixed: the active drawing must have more calls than the
    // inactive one, which leaves out the thumb.
    EXPECT_GT(activeContext.Calls().size(), inactiveDrawings);
}

TEST_F(ScrollBar, TheThumbIsTheTrackTimesThePageOverTheRangeAndPageButNeverBelow16)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical(); // a track of 240 - 2 x 20
    EXPECT_EQ(bar->GetThumbLength(), 26);             // trunc(200 x 15 / 115)
    // 200 x 1 / 101 truncates to 1, so the lower limit of 16 decides.
    bar->SetPageStep(1);
    bar->UpdateThumbLength();
    EXPECT_EQ(bar->GetThumbLength(), 16);
    // 200 x 100 / 200 is 100: a page as large as the range fills half the track.
    bar->SetPageStep(100);
    bar->UpdateThumbLength();
    EXPECT_EQ(bar->GetThumbLength(), 100);
    bar->SetFixedThumb(true);
    EXPECT_EQ(bar->GetThumbLength(), 16);
    bar->SetFixedThumb(false);
    // An empty range: a resize makes the thumb the track, a range change makes it 16.
    bar->SetMaximum(0);
    EXPECT_EQ(bar->GetThumbLength(), 16);
    // The bar is now 200 high, so its track is 200 - 2 x 20 = 160, and the thumb takes all of it.
    bar->SetBounds(TKRRect(20, 10, 36, 210), false, true);
    EXPECT_EQ(bar->GetThumbLength(), 160);
    // The maximum is 0 already, yet setting it again brings the thumb back to 16. The length thus
    // depends on which call came last and not only on the values.
    bar->SetMaximum(0);
    EXPECT_EQ(bar->GetThumbLength(), 16);
}

struct ZoneCase {
    const char* name;
    int32_t value;
    TKRPoint point;
    KFScrollBarZone zone;
};

TEST_F(ScrollBar, ZonesFollowTheArtworkAndTheThumb)
{
    // With arrows of 20 and a thumb of 26, value 0 puts the thumb at 20 to 46 and value 50 puts it
    // at 107 to 133. The down arrow begins at 220.
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    const ZoneCase cases[] = {
        {"up arrow", 0, TKRPoint(8, 5), KFScrollBarZoneUpArrow},
        {"down arrow", 0, TKRPoint(8, 235), KFScrollBarZoneDownArrow},
        {"thumb at the start", 0, TKRPoint(8, 30), KFScrollBarZoneThumb},
        {"after the thumb", 0, TKRPoint(8, 100), KFScrollBarZonePageAfter},
        {"before the thumb", 50, TKRPoint(8, 60), KFScrollBarZonePageBefore},
        {"thumb in the middle", 50, TKRPoint(8, 120), KFScrollBarZoneThumb},
        {"beside the bar", 50, TKRPoint(30, 120), KFScrollBarZoneNone},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetValueAndNotify(c.value);
        Draw(bar); // the thumb is hit where it was last drawn
        EXPECT_EQ(bar->HitTestZone(c.point), c.zone);
        EXPECT_EQ(bar->HasCursorAt(c.point, nullptr), c.zone != KFScrollBarZoneNone);
    }
    // An empty range has no zones.
    bar->SetMaximum(0);
    EXPECT_EQ(bar->HitTestZone(TKRPoint(8, 5)), KFScrollBarZoneNone);
}

TEST_F(ScrollBar, APointMapsToAValueAlongTheSpanAndADragAboveTheStartIsTheMinimum)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    // span 240 - (26 + 40) = 174, from 20 + 13 = 33.
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 33)), 0);
    // 120 is 87 past the start at 33, and 87 x 100 / 174 is 50. The points 207 and 400 both give
    // 100, because the result stops at the maximum.
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 120)), 50);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 207)), 100);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 400)), 100);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 20)), 0);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, -40)), 0);
    // A range of 150 makes the thumb 18: span 182, from 29.
    bar->SetMinimum(-50);
    // 200 x 15 / 165 truncates to 18, half of which moves the start to 20 + 9 = 29. The point 120
    // then gives -50 + 91 x 150 / 182 = 25.
    ASSERT_EQ(bar->GetThumbLength(), 18);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 29)), -50);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 28)), -50);
    EXPECT_EQ(bar->ValueFromPoint(TKRPoint(8, 120)), 25);
}

TEST_F(ScrollBar, AnArrowHeldStepsAtOnceThenEveryTenTicks)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    // 100 ticks held over the down arrow, one tick a pass.
    input.now = 1000;
    input.tickStep = 1;
    input.buttons = std::vector<bool>(101, true);
    input.positions = {Screen(TKRPoint(8, 230))};
    Press(bar, TKRPoint(8, 230));
    // One step at once and ten more over the 100 ticks make eleven steps of 5.
    EXPECT_EQ(bar->GetIntValue(), 55);
    ASSERT_FALSE(recorder->infos.empty());
    EXPECT_EQ(recorder->infos.front().valueV, 5) << "the first step comes at once";
    EXPECT_FALSE(bar->IsDownPressed());
    // Moved off the arrow, the value stays.
    bar->SetValueAndNotify(0);
    // The tick counter is set back as well as the others, so the second hold starts from the same
    // time as the first.
    input.tickReads = 0;
    input.buttonReads = input.positionReads = 0;
    input.buttons = std::vector<bool>(30, true);
    input.positions = {Screen(TKRPoint(8, 230)), Screen(TKRPoint(8, 100))};
    Press(bar, TKRPoint(8, 230));
    // The first position is on the arrow and earns the immediate step to 5. The rest of the hold
    // is at y 100, off the arrow, and adds nothing although the button stays down.
    EXPECT_EQ(bar->GetIntValue(), 5);
}

TEST_F(ScrollBar, AThumbDraggedOutOfTheWidenedTrackReturnsAndComesBack)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    // The thumb must have been drawn before the press, since it is hit where it was last laid out.
    // At value 0 that is 20 to 46, which holds y 30.
    Draw(bar);
    // Grabbed at y 30; the grab offset is 20 + 1 + 13 - 30 = 4.
    input.now = 1000;
    // One button read for each of the five positions, so every position gives one value in the
    // list below.
    input.buttons = std::vector<bool>(5, true);
    input.positions = {Screen(TKRPoint(8, 116)),  // 120 on the span: 50
                       Screen(TKRPoint(30, 116)), // 14 across: outside, back to 0
                       Screen(TKRPoint(22, 116)), // 6 across: inside again
                       Screen(TKRPoint(8, 260)),  // 50 below the bar: still inside
                       Screen(TKRPoint(8, 291))}; // beyond the 50: back to the start
    std::vector<int32_t> values;
    // Watch keeps each vertical value in the order it arrives, so the test sees the whole path of
    // the drag and not just where it ended.
    struct Watch : TKFLeafPart {
        std::vector<int32_t>* values = nullptr;
        uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
        {
            const auto* info = reinterpret_cast<const KFScrollInfo*>(data);
            if (code == KFPartMessageScrollInfo && info)
                values->push_back(info->valueV);
            return TKFLeafPart::HandleMessage(code, sender, data);
        }
    };
    TKRCountedPtr<Watch> watch;
    TKRCountedPtrOut<Watch>(&watch).AdoptNew(new Watch);
    watch->values = &values;
    bar->AddProceduralMember(watch);
    Press(bar, TKRPoint(8, 30));
    EXPECT_EQ(values, std::vector<int32_t>({50, 0, 50, 100, 0}));
    EXPECT_FALSE(bar->IsThumbPressed());
}

TEST_F(ScrollBar, PagingStopsOnceTheThumbReachesThePointer)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    Draw(bar);
    input.now = 1000;
    input.tickStep = 10;
    // Twenty passes of ten ticks are more than the six pages needed to reach 90. Without the stop
    // at the pointer the value would run on to 100, so it is the thumb's position that ends the
    // paging and not the release.
    input.buttons = std::vector<bool>(20, true);
    input.positions = {Screen(TKRPoint(8, 200))};
    Press(bar, TKRPoint(8, 200));
    // 75 ends the thumb at 176, 90 at 202.
    EXPECT_EQ(bar->GetIntValue(), 90);
    // Before the thumb, the same upwards.
    input.buttonReads = input.positionReads = 0;
    input.buttons = std::vector<bool>(20, true);
    input.positions = {Screen(TKRPoint(8, 60))};
    // There is no Draw between the two presses. The first tracking must itself leave the thumb at
    // its new place, or 60 would still count as after a thumb lying at 20 to 46.
    Press(bar, TKRPoint(8, 60));
    // 90 - 15 x 3 = 45 starts the thumb at 98; 30 at 72, 15 at 46, below 60.
    EXPECT_EQ(bar->GetIntValue(), 15);
}

TEST_F(ScrollBar, ADelayedBarTellsItsPartsOnceAtMouseUpThenMessageFive)
{
    for (const bool delayed : {false, true}) {
        SCOPED_TRACE(delayed ? "delayed" : "at once");
        TKRCountedPtr<TKFScrollbarPart> bar = Vertical(delayed ? "PInT {\r\nDely 1\r\n}\r\n" : "");
        EXPECT_EQ(bar->GetPartInfo().delayed != 0, delayed);
        // Cleared after the bar is made, so that only what the tracking sends is compared. The
        // recorder serves both rounds of the loop.
        recorder->log.clear();
        input.buttonReads = input.positionReads = 0;
        input.now = 1000;
        input.tickStep = 10;
        // Three passes of ten ticks give one step each, so both bars end at 15. They differ only
        // in what the parts are told and when.
        input.buttons = std::vector<bool>(3, true);
        input.positions = {Screen(TKRPoint(8, 230))};
        Press(bar, TKRPoint(8, 230));
        EXPECT_EQ(bar->GetIntValue(), 15);
        if (delayed)
            EXPECT_EQ(recorder->log, std::vector<std::string>({"sinf 15", "changed"}));
        else
            EXPECT_EQ(recorder->log, std::vector<std::string>({"sinf 5", "sinf 10", "sinf 15"}));
        // Taken out of the window so that the next round's bar has the same place to itself.
        bar->RemoveFromParent();
    }
}

struct KeyCase {
    const char* name;
    bool vertical;
    bool commandKey;
    bool control;
    int16_t key;
    int32_t value; // from 50
    bool handled;
};

TEST_F(ScrollBar, KeysMoveTheValueAndTheCommandKeyPathWantsControlOnlyAcross)
{
    // Page Up and Page Down move by the default page of 15 from 50. On the command key path the
    // control key must be down for a horizontal bar and up for a vertical one; when it is not, the
    // key still counts as handled but the value stays.
    const KeyCase cases[] = {
        {"Home", true, false, false, 1, 0, true},
        {"End", true, false, false, 4, 100, true},
        {"Page Up", true, false, false, 11, 35, true},
        {"Page Down", true, false, false, 12, 65, true},
        {"another key", true, false, false, 30, 50, false},
        {"command Home, vertical", true, true, false, 1, 0, true},
        {"command Home, vertical with control", true, true, true, 1, 50, true},
        {"command Home, horizontal", false, true, false, 1, 50, true},
        {"command Home, horizontal with control", false, true, true, 1, 0, true},
        {"command End, horizontal with control", false, true, true, 4, 100, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFScrollbarPart> bar =
            c.vertical ? Vertical() : Bar(TKRPoint(240, 16), "Vert 0\r\n");
        bar->SetValueAndNotify(50);
        // Setting the value to 50 sends records of its own, which must not be mixed with those of
        // the key.
        recorder->log.clear();
        TKRPlatformEvent event;
        event.character = c.key;
        event.modifiers.control = c.control;
        const bool handled =
            c.commandKey ? bar->HandleCommandKey(&event) : bar->HandleKeyDown(&event);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(bar->GetIntValue(), c.value);
        // A key that moves the value gives one 'sbtk' and then one record. A key that leaves it
        // alone gives neither, even when it is reported as handled.
        if (c.value != 50)
            EXPECT_EQ(recorder->log,
                      std::vector<std::string>({"sbtk", "sinf " + std::to_string(c.value)}));
        else
            EXPECT_TRUE(recorder->log.empty());
        bar->RemoveFromParent();
    }
}

TEST_F(ScrollBar, ARecordOfItsAxisIsTakenAsItIsAndRelayedPastItsSender)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical();
    TKRCountedPtr<Recorder> sender;
    TKRCountedPtrOut<Recorder>(&sender).AdoptNew(new Recorder);
    // The sender is bound to the bar just as the recorder is, so it would get the relayed record
    // if the bar did not leave it out.
    bar->AddProceduralMember(sender);
    KFScrollInfo info = {};
    info.type = KFScrollInfoType;
    info.horizontalPresent = 1;
    info.valueH = 7;
    info.maximumH = 9;
    // The other axis: nothing.
    EXPECT_EQ(bar->HandleMessage(KFPartMessageScrollInfo, sender->AsResponder(),
                                 reinterpret_cast<intptr_t>(&info)),
              0);
    EXPECT_EQ(bar->GetIntValue(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_TRUE(recorder->log.empty());
    // Its own axis, unclamped, heard by the listeners and passed on without the sender.
    info.verticalPresent = 1;
    info.valueV = 300;
    info.minimumV = -4;
    info.maximumV = 200;
    info.pageV = 50;
    bar->HandleMessage(KFPartMessageScrollInfo, sender->AsResponder(),
                       reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(bar->GetIntValue(), 300);
    EXPECT_EQ(bar->GetMinimum(), -4);
    EXPECT_EQ(bar->GetMaximum(), 200);
    EXPECT_EQ(bar->GetPageStep(), 50);
    EXPECT_EQ(bar->GetThumbLength(), 39); // trunc(200 x 50 / 254)
    EXPECT_EQ(recorder->log, std::vector<std::string>({"sbtk", "sinf 300"}));
    // The incoming record had its horizontal axis present. Its absence here, with the bar as the
    // sender, shows that the bar relays a record of its own and does not hand on the one it got.
    EXPECT_FALSE(recorder->infos.back().horizontalPresent);
    EXPECT_EQ(recorder->senders.back(), bar->AsResponder());
    EXPECT_TRUE(sender->infos.empty());
}

TEST_F(ScrollBar, TypedValuesAreScaledByTheDataScale)
{
    TKRCountedPtr<TKFScrollbarPart> bar = Vertical("PInT {\r\nDatS 2.5\r\n}\r\n");
    TKFTypedValue whole = {KFValueTypeInt32, 7};
    bar->HandleMessage(KFPartMessageScrollInfo, nullptr, reinterpret_cast<intptr_t>(&whole));
    EXPECT_EQ(bar->GetIntValue(), 18); // 17.5 + 0.5
    // The same layout as a typed value, with the type word first, but with a float behind it.
    struct {
        uint32_t type;
        float value;
    } real = {KFValueTypeReal32, 7.9f};
    bar->HandleMessage(KFPartMessageScrollInfo, nullptr, reinterpret_cast<intptr_t>(&real));
    EXPECT_EQ(bar->GetIntValue(), 19); // 19.75 truncated
    // 1000 x 2.5 is 2500, which is held to the maximum of 100. A typed value is clamped, unlike a
    // scroll record.
    whole.value = 1000;
    bar->HandleMessage(KFPartMessageScrollInfo, nullptr, reinterpret_cast<intptr_t>(&whole));
    EXPECT_EQ(bar->GetIntValue(), 100);
    EXPECT_EQ(recorder->log, std::vector<std::string>({"sbtk", "sbtk", "sbtk"}));
}

// Counts the 'sinf' records that reach it.
class CountingScroller : public TKFScrollPart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // Counted whatever the record holds and before the base class acts on it, so that any echo
        // from a bar shows up in the count.
        if (code == KFPartMessageScrollInfo)
            ++received;
        return TKFScrollPart::HandleMessage(code, sender, data);
    }
    int received = 0;
};

TEST_F(ScrollBar, TwoBarsOnOneScrollPartStayInStep)
{
    TKRCountedPtr<CountingScroller> scroll;
    TKRCountedPtrOut<CountingScroller>(&scroll).AdoptNew(new CountingScroller);
    window->AddChild(scroll);
    scroll->SetBounds(TKRRect(50, 50, 250, 150), false, true);
    TKRCountedPtr<TKFLeafPart> content;
    TKFLeafPart::Create(content);
    // The content is 600 by 400 in a view of 200 by 100. The maximum of each axis is the part that
    // does not fit, 400 across and 300 down, and the page is the size of the view.
    content->SetBounds(TKRRect(0, 0, 600, 400), false, false);
    scroll->AddChild(content);
    TKRCountedPtr<TKFScrollbarPart> vertical = Vertical();
    TKRCountedPtr<TKFScrollbarPart> horizontal = Bar(TKRPoint(200, 16), "Vert 0\r\n");
    for (TKFScrollbarPart* bar : {vertical.Get(), horizontal.Get()}) {
        // The binding goes both ways, so each side can send records to the other. It does not run
        // in a circle because a bar leaves the sender out when it relays.
        scroll->AddProceduralMember(bar);
        bar->AddProceduralMember(scroll);
    }
    scroll->UpdateScrollBars();
    EXPECT_EQ(vertical->GetMaximum(), 300);
    EXPECT_EQ(vertical->GetPageStep(), 100);
    EXPECT_EQ(horizontal->GetMaximum(), 400);
    EXPECT_EQ(horizontal->GetPageStep(), 200);
    EXPECT_EQ(scroll->received, 0) << "the bars do not echo the scroll part's record";

    // The wheel reaches both bars; each takes its own axis.
    TKFTypedValue wheel = {KFValueTypeInt32, -300};
    scroll->HandleMessage(KFPartMessageWheel, nullptr, reinterpret_cast<intptr_t>(&wheel));
    EXPECT_EQ(vertical->GetIntValue(), 100);
    EXPECT_EQ(horizontal->GetIntValue(), 0);
    EXPECT_EQ(scroll->received, 0);

    // A bar's change scrolls the part; the other bar keeps its value.
    vertical->SetValueAndNotify(250);
    horizontal->SetValueAndNotify(30);
    EXPECT_EQ(scroll->GetScrollOffset(), TKRPoint(30, 250));
    // One record for each bar that was set. The records that the scroll part sends back to the
    // bars cause no further ones.
    EXPECT_EQ(scroll->received, 2);
    EXPECT_EQ(vertical->GetIntValue(), 250);
    EXPECT_EQ(horizontal->GetIntValue(), 30);
    scroll->RemoveFromParent();
}

TEST_F(ScrollBar, TheSectionIsWrittenInItsOrderAndReadBack)
{
    TKRCountedPtr<TKFScrollbarPart> bar;
    TKFScrollbarPart::Create(bar);
    bar->SetMinimum(-3);
    bar->SetValueAndNotify(7);
    bar->SetArrowStep(2);
    bar->SetPageStep(9);
    bar->SetFixedThumb(true);
    bar->SetOrientation(0);
    bar->AddMemberID(KFCode("scrl"));
    const std::string tokens = "CurV 7\r\nMinV -3\r\nMaxV 100\r\nArwD 2\r\nPagD 9\r\nFixd 1\r\n"
                               "AUMb {\r\nUMID scrl\r\n}\r\n"
                               "VThm 4000\r\nHThm 4001\r\nVTrk 4010\r\nHTrk 4011\r\nVert 0\r\n";
    const std::string record =
        KFPartRecord("TKFScrollbarPart", "SBar {\r\n" + KFLeafTokens(bar) + tokens + "}\r\n");
    EXPECT_EQ(KFWrittenRecord(bar), record);

    // Read back with two keys that are only passed over.
    std::string withExtras = record;
    // The extra keys go in just before the bar's own first value, so the reader has to step over
    // them to get the rest right.
    withExtras.insert(withExtras.find("CurV"), "AcpK 1\r\nDeac 0\r\n");
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(withExtras);
    ASSERT_TRUE(back);
    ASSERT_STREQ(back->GetClassName(), "TKFScrollbarPart");
    auto* read = static_cast<TKFScrollbarPart*>(back.Get());
    EXPECT_EQ(read->GetIntValue(), 7);
    EXPECT_EQ(read->GetMinimum(), -3);
    EXPECT_EQ(read->GetArrowStep(), 2);
    EXPECT_EQ(read->GetPageStep(), 9);
    EXPECT_TRUE(read->IsFixedThumb());
    EXPECT_FALSE(read->IsVertical());
    // Once read, the program's artwork ids are written.
    std::string again = KFWrittenRecord(read);
    // Reading replaced the ids in the record with those of the program's artwork, so writing a bar
    // that was read does not give the same record back. The member id list does survive.
    EXPECT_NE(again.find("VThm 10014\r\nHThm 10015\r\nVTrk 10018\r\nHTrk 10019\r\nVert 0\r\n"),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("AUMb {\r\nUMID scrl\r\n}\r\n"), std::string::npos);
}

} // namespace kfscrollbarparttest
