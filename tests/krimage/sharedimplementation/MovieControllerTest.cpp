// The movie controller on a scripted millisecond clock: playing to the end and looping,
// the slider's frames, its buttons' messages, the timer periods, a movie without
// frames, the sound track told where playing starts and stops, and the display that
// shows the controller's frame and refits without its reserved strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KFCode.h"
#include "core/KFResponder.h"
#include "krimage/sharedimplementation/ImageTestSupport.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/Image.h"
#include "sharedimplementation/MovieController.h"
#include "support/KFPartTestSupport.h"

namespace moviecontrollertest {

using namespace imagetest;

// Runs the movie controller on a clock that moves only when a test changes gNow, so each expected
// frame follows from the elapsed time and the rate. SetUp installs Now as the millisecond source
// and builds a controller with a slider, three buttons and a responder above it. A test then
// attaches a Movie, moves gNow and calls Tick itself. Movie, Slider and Above record what reaches
// them, and the tests read those records. TearDown has to unlink the controller and give the
// former clock back, because the clock source is global.
uint32_t gNow = 0;
uint32_t Now() { return gNow; }

// Frames of a given size, one image each, with a sound track when asked.
class Movie : public TKRCountedObject, public IKRMovieFrameSource, public IKRMovieSoundTrack {
public:
    Movie(uint32_t r, bool s) : rate(r), sound(s) {}
    // The slot is the caller's counted pointer for the interface asked for, so each cast has to
    // match its ID. The sound track is refused unless the movie was made with sound, which lets
    // one class serve as both kinds of movie.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IKRMovieFrameSource) {
            KRAssignCountedRef<IKRMovieFrameSource>(
                static_cast<TKRCountedPtr<IKRMovieFrameSource>*>(slot)->GetCell(), this);
            return KRNoErr;
        }
        if (id == IID_IKRMovieSoundTrack && sound) {
            KRAssignCountedRef<IKRMovieSoundTrack>(
                static_cast<TKRCountedPtr<IKRMovieSoundTrack>*>(slot)->GetCell(), this);
            return KRNoErr;
        }
        return KRErrNoInterface;
    }
    // The counted base and both interfaces meet in this class; forwarding here keeps one count
    // whichever of them a holder uses.
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void GetFrameRate(uint32_t& r) override { r = rate; }
    // Images are made on demand up to the index, so a first request for frame 6 makes frames 0 to
    // 6. The same index then gives the same image again, which lets the display test compare
    // pointers.
    void GetFrame(TKRCountedPtr<IKRImage>& image, uint32_t index) override
    {
        asked.push_back(index);
        while (frames.size() <= index) {
            TKRCountedPtr<TKRImage> made;
            TKRImage::Create(made);
            // The display test works its scale out from this 40 x 20 size.
            made->Layout(0, 0, 40, 20, Format16(), 1, nullptr, nullptr);
            frames.emplace_back(made.Get());
        }
        image = frames[index].Get();
    }
    void StartAt(uint32_t frame) override { log.push_back("start " + std::to_string(frame)); }
    void StopAt(uint32_t frame) override { log.push_back("stop " + std::to_string(frame)); }

    uint32_t rate;
    bool sound;
    std::vector<uint32_t> asked;
    std::vector<std::string> log;
    std::vector<TKRCountedPtr<IKRImage>> frames;
};

// The time slider: keeps its 're32' value.
class Slider : public TKFLeafPart {
public:
    void GetValue(void* value, uint32_t type) override
    {
        if (type == KFCode("re32"))
            *static_cast<float*>(value) = position;
        else
            TKFLeafPart::GetValue(value, type);
    }
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type != KFCode("re32")) {
            TKFLeafPart::SetValue(value, type, invalidate, notify);
            return;
        }
        position = *static_cast<const float*>(value);
        // Counts only 're32' writes, so a test can show that none came. Nothing is broadcast from
        // here, so a position the controller sets does not return to it as a slider message.
        ++sets;
    }
    float position = 0.0f;
    int sets = 0;
};

// What the controller passes on.
class Above : public TKFResponder {
public:
    using TKFResponder::HandleMessage;
    // Records the message and answers 1, that it was taken.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t) override
    {
        heard.push_back(code);
        senders.push_back(sender);
        return 1;
    }
    std::vector<uint32_t> heard;
    std::vector<TKFResponder*> senders;
};

class MovieTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starting away from 0 keeps elapsed time and clock time apart: a frame worked out from
        // gNow itself would come out wrong.
        gNow = 1000;
        fBefore = KRSetMillisecondSource(Now);
        TStandardMovieController::Create(controller);
        TKRCountedPtrOut<Slider>(&slider).AdoptNew(new Slider);
        slider->SetPartID(KFCode("time"));
        controller->AddChild(slider);
        // The slider is set outright here; the registration test at the end covers a controller
        // that finds it by its ID 'time'.
        controller->SetTimeSlider(slider);
        for (uint32_t id : {KFCode("play"), KFCode("loop"), KFCode("stop")}) {
            TKRCountedPtr<TKFLeafPart> button;
            TKRCountedPtrOut<TKFLeafPart>(&button).AdoptNew(new TKFLeafPart);
            button->SetPartID(int32_t(id));
            controller->AddChild(button);
            buttons.push_back(button);
        }
        TKRCountedPtrOut<Above>(&above).AdoptNew(new Above);
        controller->SetNextResponder(above.Get());
    }
    void TearDown() override
    {
        // The members go in reverse order, above before controller, so the link is cut here while
        // both still exist.
        controller->SetNextResponder(nullptr);
        controller->Disconnect();
        KRSetMillisecondSource(fBefore);
    }
    void Attach(uint32_t frames, uint32_t rate, bool sound = false)
    {
        // The new movie starts with a reference of its own, dropped once the controller has taken
        // it. From then on the bare pointer is good only while the controller keeps the movie.
        movie = new Movie(rate, sound);
        controller->AttachMovie(movie, frames);
        movie->Release();
    }
    // Stands for a click: the message goes straight to the controller with the button as its
    // sender, and the result tells whether it was taken.
    uint8_t Send(uint32_t code, int index)
    {
        return controller->HandleMessage(code, buttons[size_t(index)].Get(), 0);
    }

    TKRCountedPtr<TStandardMovieController> controller;
    TKRCountedPtr<Slider> slider;
    std::vector<TKRCountedPtr<TKFLeafPart>> buttons; // play, loop, stop
    TKRCountedPtr<Above> above;
    Movie* movie = nullptr;

private:
    KRMillisecondSource fBefore = nullptr;
};

TEST_F(MovieTest, PlayingFromTheLastFrameStartsAgainAndStopsAtTheEnd)
{
    Attach(10, 5);
    // Frame 9 is the last of ten, the one place from which Play goes back to 0; the sound track
    // test shows it going on from frame 7.
    controller->SetFrame(9, false);
    EXPECT_EQ(controller->GetCurrentFrame(), 9u);
    controller->Play(false);
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_EQ(controller->GetCurrentFrame(), 0u);
    // 1000 ms at 5 frames a second is 5 frames, and the slider stands at 5 / 10.
    gNow += 1000;
    EXPECT_TRUE(controller->Tick());
    EXPECT_EQ(controller->GetCurrentFrame(), 5u);
    EXPECT_FLOAT_EQ(slider->position, 0.5f);
    // 2000 ms since the start would be frame 10, past the end, so the controller holds frame 9 and
    // stops. The slider ends at 9 / 10, not at 1, because its position is the frame over the
    // count.
    gNow += 1000;
    EXPECT_FALSE(controller->Tick()) << "the loop deletes the task";
    EXPECT_EQ(controller->GetCurrentFrame(), 9u);
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_EQ(controller->GetTimer(), nullptr);
    EXPECT_FLOAT_EQ(slider->position, 0.9f);
}

TEST_F(MovieTest, LoopingWrapsAroundAndGoesOnAlsoLongAfterTheStart)
{
    Attach(10, 5);
    // No call of Play comes first: the click on 'loop' also starts the playing that Tick continues
    // below.
    ASSERT_EQ(Send(5, 1), 1) << "'loop' is taken";
    EXPECT_TRUE(controller->IsLooping());
    gNow += 2400; // frame 12
    EXPECT_TRUE(controller->Tick());
    // 12 modulo the 10 frames is 2.
    EXPECT_EQ(controller->GetCurrentFrame(), 2u);
    EXPECT_TRUE(controller->IsPlaying());
    // 2^29 ms later at 10 frames a second: the product needs more than 32 bits.
    controller->Stop();
    // The rate changes while the movie is stopped, and the frame expected below holds only if the
    // next Play works with the new one.
    movie->rate = 10;
    controller->SetFrame(0, false);
    controller->Play(true);
    // 536870912 * 10 / 1000 is 5368709, which is frame 9 of ten. Cut to 32 bits the product would
    // be 1073741824 and the frame 1.
    gNow += 0x20000000u;
    EXPECT_TRUE(controller->Tick());
    EXPECT_EQ(controller->GetCurrentFrame(), uint32_t((uint64_t(0x20000000u) * 10 / 1000) % 10));
}

TEST_F(MovieTest, TheSliderChoosesTheFrameItStandsAt)
{
    Attach(10, 5);
    // The position times 10 is cut to a whole frame, so 0.25 gives 2 and 0.95 gives 9; 1.0 would
    // give 10 and is held at the last frame.
    struct {
        float value;
        uint32_t frame;
    } const cases[] = {{1.0f, 9}, {0.25f, 2}, {0.0f, 0}, {0.95f, 9}};
    for (const auto& c : cases) {
        slider->position = c.value;
        controller->SyncFrameFromSlider(true);
        EXPECT_EQ(controller->GetCurrentFrame(), c.frame) << c.value;
    }
    // Frame 7 stored as 7 / 10 reads back as 7 only with the added margin.
    controller->SetFrame(7, false);
    EXPECT_LT(slider->position * 10.0f, 7.0f + 1e-6f);
    // Moving to frame 3 first makes sure that the 7 below comes from the slider and is not left
    // over.
    controller->SetFrame(3, false);
    slider->position = 7.0f / 10.0f;
    controller->SyncFrameFromSlider(false);
    EXPECT_EQ(controller->GetCurrentFrame(), 7u);
    // The 're32' value goes through the slider and moves the frame; a move stops playing.
    controller->Play(false);
    const float half = 0.5f;
    // notify is false, and the frame moves all the same.
    controller->SetValue(&half, KFCode("re32"), true, false);
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_EQ(controller->GetCurrentFrame(), 5u);
    float read = 0.0f;
    controller->GetValue(&read, KFCode("re32"));
    EXPECT_FLOAT_EQ(read, 0.5f);
}

TEST_F(MovieTest, TheButtonsMessages)
{
    Attach(10, 5);
    ASSERT_EQ(Send(5, 0), 1);
    ASSERT_TRUE(controller->IsPlaying());
    // The timer's address is kept to show that a second 'play' leaves the running timer alone.
    const KRIdleTimer* timer = controller->GetTimer();
    gNow += 400;
    EXPECT_EQ(Send(5, 0), 1) << "'play' while playing";
    EXPECT_EQ(controller->GetTimer(), timer);
    gNow += 400;
    controller->Tick();
    // 800 ms since the first click is frame 4; had the second click started the time again, 400 ms
    // would give frame 2.
    EXPECT_EQ(controller->GetCurrentFrame(), 4u) << "the start time stayed";
    // 'stop' passes the message on as the controller's, also while stopped.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Send(5, 2), 1);
        EXPECT_FALSE(controller->IsPlaying());
    }
    // Exactly two messages arrived, one for each 'stop', so the two clicks on 'play' were not
    // passed on.
    EXPECT_EQ(above->heard, std::vector<uint32_t>({5, 5}));
    // The sender is the controller, not the button that was clicked.
    EXPECT_EQ(above->senders[1], controller.Get());
    // The slider: dragged (3) follows and stays; changed (5) follows and passes on.
    slider->position = 0.3f;
    EXPECT_EQ(controller->HandleMessage(3, slider.Get(), 0), 1);
    EXPECT_EQ(controller->GetCurrentFrame(), 3u);
    EXPECT_EQ(above->heard.size(), 2u);
    slider->position = 0.6f;
    EXPECT_EQ(controller->HandleMessage(5, slider.Get(), 0), 1);
    EXPECT_EQ(controller->GetCurrentFrame(), 6u);
    EXPECT_EQ(above->heard.size(), 3u);
}

TEST_F(MovieTest, TimerPeriodsNeverZero)
{
    // The periods listed agree with 16 / rate in whole numbers, held to at least 1: 16 / 10 is 1,
    // and 16 / 20 would be 0. Rate 0 gets the period of rate 1.
    struct {
        uint32_t rate, period;
    } const cases[] = {{1, 16}, {2, 8}, {10, 1}, {16, 1}, {20, 1}, {60, 1}, {0, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(TStandardMovieController::PeriodForRate(c.rate), c.period) << c.rate;
    // A rate of 0 plays as 1 frame a second.
    Attach(10, 0);
    controller->Play(false);
    ASSERT_NE(controller->GetTimer(), nullptr);
    EXPECT_EQ(controller->GetTimer()->period, 16u);
    EXPECT_EQ(controller->GetRate(), 1u);
    // 3000 ms at the replaced rate of 1 is frame 3.
    gNow += 3000;
    controller->Tick();
    EXPECT_EQ(controller->GetCurrentFrame(), 3u);
}

TEST_F(MovieTest, AMovieWithoutFramesDoesNothing)
{
    Attach(0, 5);
    controller->Play(false);
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_EQ(controller->GetTimer(), nullptr);
    controller->SetFrame(3, false);
    // A position is the frame over the count, which is zero here, so the slider must not be
    // written at all.
    EXPECT_EQ(slider->sets, 0);
    slider->position = 0.5f;
    controller->SyncFrameFromSlider(true);
    EXPECT_EQ(controller->GetCurrentFrame(), 0u);
    EXPECT_TRUE(movie->asked.empty());
    // True keeps the task, unlike the false given at the end of a movie.
    EXPECT_TRUE(controller->Tick());
}

TEST_F(MovieTest, TheSoundTrackHearsWherePlayingStartsAndStops)
{
    Attach(10, 5, true);
    // Choosing a frame while stopped leaves no entry in the log.
    controller->SetFrame(4, false);
    controller->Play(false);
    // 600 ms at 5 a second is 3 frames, 4 + 3 = 7, so 'stop 7' is logged.
    gNow += 600;
    controller->Tick();
    controller->Stop();
    controller->Play(false);
    // 10000 ms would be 50 frames past 7; the end holds it at 9, and reaching the end tells the
    // sound track to stop without a call of Stop.
    gNow += 10000;
    controller->Tick();
    EXPECT_EQ(movie->log, std::vector<std::string>({"start 4", "stop 7", "start 7", "stop 9"}));
}

TEST_F(MovieTest, TheDisplayShowsTheControllersFrameAndRefitsWithoutItsStrip)
{
    Attach(10, 5);
    TKRCountedPtr<TStandardMovieDisplay> display;
    TStandardMovieDisplay::Create(display);
    EXPECT_TRUE(display->KeepsSize());
    EXPECT_EQ(display->GetReservedStripHeight(), 0);
    display->SetBounds(TKRRect(0, 0, 80, 60), false, false);
    controller->AttachDisplay(display);
    EXPECT_EQ(display->GetController(), controller.Get());
    EXPECT_EQ(controller->GetCurrentFrame(), 0u);
    // Drawing without a context still hands the frame over first.
    display->DrawContent(nullptr, TKRRect(0, 0, 80, 60));
    EXPECT_EQ(display->GetImage(), movie->frames[0].Get());
    controller->SetFrame(6, false);
    display->DrawContent(nullptr, TKRRect(0, 0, 80, 60));
    EXPECT_EQ(display->GetImage(), movie->frames[6].Get());
    EXPECT_EQ(display->GetLastFrame(), 6u);
    // 40 x 20 frames into 80 x (50 - 10): the width decides, twice as large.
    display->SetReservedStripHeight(10);
    display->SetBounds(TKRRect(0, 0, 80, 50), false, false);
    EXPECT_FLOAT_EQ(display->GetScale(), 2.0f);
    TKRPoint size;
    display->GetSize(size);
    // The strip counts in the size though it is left out of the scale.
    EXPECT_EQ(size, TKRPoint(80, 50));
    // Detaching clears the display's link back to the controller as well.
    controller->AttachDisplay(nullptr);
    EXPECT_EQ(display->GetController(), nullptr);
}

TEST(MovieRegistrations, TheNamesMakeTheirClassesAndTheControllerFindsItsSlider)
{
    for (const char* name : {"TStandardMovieController", "TStandardMovieDisplay"}) {
        TKRCountedPtr<TKFLeafPart> made;
        // The part is made from its class name alone, so this fails if the name is not registered.
        KFCreateDefaultPart(TKRDynamicString(name), 0, &made, true);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassName(), name);
    }
    // A controller read from its record keeps the child 'time' as its slider.
    TKRCountedPtr<TStandardMovieController> made;
    TStandardMovieController::Create(made);
    TKRCountedPtr<TKFLeafPart> time;
    TKRCountedPtrOut<TKFLeafPart>(&time).AdoptNew(new TKFLeafPart);
    time->SetPartID(int32_t(KFCode("time")));
    made->AddChild(time);
    const std::string record = KFWrittenRecord(made);
    made->AsPart()->Close();
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
    ASSERT_NE(read, nullptr);
    // The record has to bring back the class itself, not just some leaf part.
    auto* controller = dynamic_cast<TStandardMovieController*>(read.Get());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetTimeSlider(), nullptr);
    EXPECT_EQ(controller->GetTimeSlider()->GetPartID(), int32_t(KFCode("time")));
    // The part read is compared with one more round of writing and reading, not with the first
    // record: what has been read once must stay the same.
    EXPECT_EQ(KFWrittenRecord(read), KFWrittenRecord(KFReadPartRecord(KFWrittenRecord(read))));
    read->AsPart()->Close();
}

} // namespace moviecontrollertest
