// The image control: its value table, the enable messages, the filled-in looks, its
// record, the mouse-over looks and clicks tracked through the application's driver
// with a scripted mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KFImageControlMouseAction.h"
#include "controls/KFImageControlPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestChain.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/StreamTestSupport.h"

namespace kfimagecontrolparttest {

using namespace kruimage;

// The image of state s is 20 + s; 10 and 11 are spares.
constexpr int16_t kStateImage = 20;

// Writes what reaches it: numbered messages as numbers, codes as text, the enable
// relay as "enable true" or "enable false" (taken, so it goes no further), and of a
// click message the event it carries.
class Recorder : public TKFActionResponder {
public:
    static TKRCountedPtr<Recorder> Make()
    {
        TKRCountedPtr<Recorder> r;
        TKRCountedPtrOut<Recorder>(&r).AdoptNew(new Recorder);
        return r;
    }
    // Answers 1, which stops a message here, for everything except the locate query. What a test
    // finds in the log is therefore what reached this responder, and nothing logged goes further
    // up the chain.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        if (code == KFPartMessageRelay) {
            // data is the address of a relay record that wraps the enable record. Setting handled
            // tells the sender that the relay was taken.
            auto* relay = reinterpret_cast<KFRelayRecord*>(data);
            log.push_back(relay->record->enabled ? "enable true" : "enable false");
            relay->handled = 1;
            return 1;
        }
        // The search for bound members is neither logged nor taken, so it does not show up in the
        // expected logs.
        if (code == KFPartMessageLocateMembers)
            return 0;
        // Codes below 0x10000 are plain message numbers and written in decimal, such as "5".
        // Larger ones are four characters packed into a number, such as "CTrB".
        log.push_back(code < 0x10000 ? std::to_string(code) : Code4(code));
        // For a value or double-click message with data, the click count is noted and whether the
        // event still had its own data. The values are copied because the event is the sender's.
        if ((code == KFPartMessageValueChanged || code == KFPartMessageDoubleClick) && data) {
            const auto* event = reinterpret_cast<const TKRPlatformEvent*>(data);
            events.push_back(event->clickCount);
            eventHadData.push_back(event->eventData != nullptr);
        }
        return 1;
    }
    // Hands over the log and empties it, so each expectation covers the messages since the last
    // call. events and eventHadData are not emptied and keep growing through a test.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken = log;
        log.clear();
        return taken;
    }
    std::vector<std::string> log;
    std::vector<int> events;
    std::vector<bool> eventHadData;
};

using Log = std::vector<std::string>;

// Seven looks of 20 x 10, each its own grey, and two spares.
ResourceFileBuilder Images()
{
    ResourceFileBuilder b;
    // State s gets id 20 + s and grey 30 * s + 10, from 10 for state 0 to 190 for state 6. No two
    // looks share a grey, nor do they share one with the spares at 250 and 240.
    for (int s = 0; s < KFImageStateCount; ++s)
        b.Add(FourCC("UImg"), int16_t(kStateImage + s), GreyImage(20, 10, uint8_t(30 * s + 10)));
    b.Add(FourCC("UImg"), 10, GreyImage(20, 10, 250));
    b.Add(FourCC("UImg"), 11, GreyImage(20, 10, 240));
    return b;
}

// Logs the image id of every record the image part is asked to show.
class LookLoggingControl : public TKFImageControlPart {
public:
    static void Create(TKRCountedPtr<LookLoggingControl>& out)
    {
        TKRCountedPtrOut<LookLoggingControl>(&out).AdoptNew(new LookLoggingControl);
    }
    void SetImageDisplay(const TKRUIImageDisplay& display) override
    {
        // The state is logged and not the id: image 25 is logged as 5. The record is passed on
        // afterwards, so the control still shows it.
        shown.push_back(display.GetImageID() - kStateImage);
        TKFImageControlPart::SetImageDisplay(display);
    }
    std::vector<int> shown;
};

// Wraps entries in an image control record without leaf tokens. Each entry must end in a line
// break, because the closing brace follows directly.
std::string ControlRecord(const std::string& entries)
{
    return "PCls {\r\nClsN \"TKFImageControlPart\"\r\nRClN \"TKFImageControlPart\"\r\nImgB {\r\n" +
           entries + "}\r\n}\r\n";
}

TKRCountedPtr<TKFImageControlPart> ReadControl(const std::string& entries)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(ControlRecord(entries));
    // The cast relies on the class name that ControlRecord puts in. A failed read stays null, so
    // callers check the result first.
    TKRCountedPtr<TKFImageControlPart> control(static_cast<TKFImageControlPart*>(part.Get()));
    return control;
}

class ImageControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceFileBuilder b = Images();
        fImages.Open(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        // The window and its adopted window get the address of a fixture member. TearDown clears
        // both pointers before the window is closed.
        fWindow->context = &fContext;
        fWindow->Adopted()->screen = &fContext;
        fWindow->Adopted()->visible = true;
        LookLoggingControl::Create(fPart);
        fPart->SetParent(fWindow);
        // The bounds are 20 x 10, the size of the test images, so a point off the image is also
        // off the part.
        fPart->SetBounds(TKRRect(30, 20, 50, 30), false, false);
        // Setting the first image also fills looks that are still empty. The loop goes through all
        // seven states, so in the end each one has its own image and a logged look names one
        // state.
        for (int s = 0; s < KFImageStateCount; ++s)
            fPart->SetStateImage(s, int16_t(kStateImage + s));
        // Switches on the enable messages that EnableMessagesFollowTheMovesIntoAndOutOfPressed
        // looks for in fChain.
        fPart->GetPartInfo().sendsEnable = 1;
        fChain = Recorder::Make();
        fListener = Recorder::Make();
        // The control reports in two directions, to its next responder and to its listeners. Two
        // recorders keep them apart, because some messages go to the listener alone.
        fPart->SetNextResponder(fChain);
        fPart->AddListener(fListener);
        // Setting the images has already shown some records. They are dropped so that a test sees
        // just the ones it causes.
        fPart->shown.clear();
    }
    void TearDown() override
    {
        // The listener, the next responder and the context pointers are detached while the objects
        // behind them still exist. The part is released before its window closes.
        fPart->RemoveListener(fListener);
        fPart->SetNextResponder(nullptr);
        fWindow->context = nullptr;
        fWindow->Adopted()->screen = nullptr;
        fPart = nullptr;
        fWindow->Close();
    }

    KRUIImageFile fImages;
    KRRecordingContext fContext;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<LookLoggingControl> fPart;
    TKRCountedPtr<Recorder> fChain;
    TKRCountedPtr<Recorder> fListener;
};

TEST_F(ImageControl, ANewControlHasItsDefaults)
{
    // A control of its own, since SetUp has already changed the images and settings of fPart.
    TKRCountedPtr<TKFImageControlPart> control;
    TKFImageControlPart::Create(control);
    EXPECT_EQ(control->GetState(), 0);
    EXPECT_TRUE(control->IsSticky());
    EXPECT_TRUE(control->Toggles());
    EXPECT_FALSE(control->SendsDoubleClick());
    EXPECT_EQ(control->GetPartInfo().cursorID, -1);
    EXPECT_STREQ(control->GetClassName(), "TKFImageControlPart");
    EXPECT_EQ(control->GetSectionKey(), KFCode("ImgB"));
}

TEST_F(ImageControl, ValuesSetTheStateAndOutOfRangeIsZero)
{
    struct Case {
        uint32_t type;
        int32_t value;
        int32_t state;
    };
    // States run from 0 to 6, so 7 is the first value above the range and -1 the first below; both
    // give 0. A bool is read as zero or not zero, so 5 gives state 1.
    const Case cases[] = {
        {KFValueTypeInt32, 7, 0}, {KFValueTypeInt32, -1, 0}, {KFValueTypeInt32, 3, 3},
        {KFValueTypeInt16, 4, 4}, {KFValueTypeInt16, -2, 0}, {KFValueTypeBool, 5, 1},
        {KFValueTypeBool, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from state 2, which no case expects, so a value that was ignored would
        // be noticed.
        fPart->SetState(2);
        const int16_t in16 = int16_t(c.value);
        const uint8_t byte = uint8_t(c.value);
        // The address must point to storage of the size the type names, so the value is held in
        // three widths and the matching one is chosen.
        const void* value = c.type == KFValueTypeInt32   ? static_cast<const void*>(&c.value)
                            : c.type == KFValueTypeInt16 ? static_cast<const void*>(&in16)
                                                         : static_cast<const void*>(&byte);
        fPart->SetValue(value, c.type, false, false);
        EXPECT_EQ(fPart->GetState(), c.state) << Code4(c.type) << " " << c.value;
    }
    // The shown record follows the state.
    fPart->shown.clear();
    fPart->SetStateValue(6, false, false);
    // One change shows exactly one record, that of the new state.
    EXPECT_EQ(fPart->shown, std::vector<int>({6}));
}

TEST_F(ImageControl, AnEqualStateIsSilentAndANotifiedChangeIsReported)
{
    // The control is in state 0 already, so even a notifying call stays silent towards both
    // recorders.
    fPart->SetStateValue(0, true, true);
    EXPECT_TRUE(fChain->Take().empty());
    EXPECT_TRUE(fListener->Take().empty());
    fPart->SetStateValue(3, true, true);
    EXPECT_EQ(fChain->Take(), Log({"5"}));
    EXPECT_EQ(fListener->Take(), Log({"5"}));
    // From 3 to 5 with the last argument false: the state changes, but no value message is sent.
    fPart->SetStateValue(5, true, false);
    EXPECT_TRUE(fChain->Take().empty()) << "no notify";
}

// Records the values a bound control hands it.
class BoundMember : public TKFLeafPart {
public:
    static void Create(TKRCountedPtr<BoundMember>& out)
    {
        TKRCountedPtrOut<BoundMember>(&out).AdoptNew(new BoundMember);
    }
    // Writes the type and the number as one text, such as "in32 4", and takes the message. Other
    // messages go to the base class, so the part still behaves as a leaf part.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageAutoUpdateValue) {
            const auto* value = reinterpret_cast<const TKFTypedValue*>(data);
            values.push_back(Code4(value->type) + " " + std::to_string(value->value));
            return 1;
        }
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
    std::vector<std::string> values;
};

TEST_F(ImageControl, ANotifiedChangeReachesTheBoundPartsUntilDisconnected)
{
    TKRCountedPtr<BoundMember> member;
    BoundMember::Create(member);
    fPart->AddProceduralMember(member);
    fPart->SetStateValue(3, false, false);
    EXPECT_TRUE(member->values.empty()) << "not notified";
    // The last argument decides here as well: state 3 was set without it and did not reach the
    // member, state 4 is sent as a 32-bit number.
    fPart->SetStateValue(4, false, true);
    EXPECT_EQ(member->values, Log({"in32 4"}));
    fPart->Disconnect();
    // Notified, but Disconnect has emptied the binding, so the member still has the one value from
    // before.
    fPart->SetStateValue(1, false, true);
    EXPECT_EQ(member->values.size(), 1u) << "the binding went with the connections";
}

TEST_F(ImageControl, EnableMessagesFollowTheMovesIntoAndOutOfPressed)
{
    struct Case {
        int32_t from;
        int32_t to;
        Log expected;
    };
    // Going from 0 or 2 to 1 or 4 sends true, and going from 1, 3 or 4 to 0 or 2 sends false.
    // Moves within the pressed states, such as 1 to 4, send nothing. State 3 counts on the way out
    // (3 to 2) but not on the way in (6 to 3).
    const Case cases[] = {
        {1, 4, {}},
        {0, 4, {"enable true"}},
        {4, 2, {"enable false"}},
        {0, 5, {}},
        {0, 6, {}},
        {2, 1, {"enable true"}},
        {4, 1, {}},
        {1, 0, {"enable false"}},
        {2, 0, {}},
        {0, 2, {}},
        {3, 2, {"enable false"}},
        {6, 3, {}},
    };
    for (const Case& c : cases) {
        // SetState only brings the control to the starting state. Whatever that sends is thrown
        // away by the Take below, so the log holds the one move under test.
        fPart->SetState(c.from);
        fChain->Take();
        // The last argument is false, yet the enable messages are expected: they do not depend on
        // the value notification.
        fPart->SetStateValue(c.to, false, false);
        EXPECT_EQ(fChain->Take(), c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(ImageControl, GetValueAnswersPressedOnlyForOneAndFour)
{
    for (int32_t state = 0; state < KFImageStateCount; ++state) {
        fPart->SetState(state);
        // Neither 9 nor the -1 below is a possible answer, so a call that leaves the variable
        // untouched fails the test.
        uint8_t pressed = 9;
        fPart->GetValue(&pressed, KFValueTypeBool);
        EXPECT_EQ(pressed, (state == 1 || state == 4) ? 1 : 0) << state;
        int16_t low = -1;
        fPart->GetValue(&low, KFValueTypeInt16);
        // The 16-bit value is the state itself, while the bool puts the seven states into two
        // groups.
        EXPECT_EQ(low, state);
    }
}

TEST_F(ImageControl, AStateOutsideTheSevenIsRefused)
{
    // -1 and 7 lie just outside the range 0 to 6. These calls raise an error, unlike SetValue,
    // which turns a value outside the range into state 0.
    for (int32_t state : {-1, 7, 1000}) {
        EXPECT_EQ(Raised([&] { fPart->SetState(state); }).code, KRErrBadParameter) << state;
        EXPECT_EQ(Raised([&] { fPart->SetStateImage(state, 10); }).code, KRErrBadParameter);
        EXPECT_EQ(Raised([&] { fPart->GetStateImageID(state); }).code, KRErrBadParameter);
    }
    // The refused calls must leave the state as it was.
    EXPECT_EQ(fPart->GetState(), 0);
}

TEST_F(ImageControl, DrawHiliteShowsTheHiliteLookAndKeepsTheState)
{
    struct Case {
        int32_t state;
        int look;
    };
    // States 0 and 2 show look 5, states 1, 3 and 4 show look 3, and state 6 has no other look to
    // show.
    const Case cases[] = {{0, 5}, {2, 5}, {1, 3}, {4, 3}, {3, 3}, {6, 6}};
    for (const Case& c : cases) {
        fPart->SetState(c.state);
        fPart->shown.clear();
        fPart->DrawHilite(nullptr, true);
        // Two records are shown for each call: the hilite look for the drawing, then the state's
        // own record to put the control back. State 0 gives 5, 0.
        EXPECT_EQ(fPart->shown, std::vector<int>({c.look, c.state})) << c.state;
        EXPECT_EQ(fPart->GetState(), c.state);
    }
    fPart->SetState(4);
    fPart->shown.clear();
    fPart->DrawHilite(nullptr, false);
    // With the hilite off, the state's own look is drawn and put back, so 4 appears twice.
    EXPECT_EQ(fPart->shown, std::vector<int>({4, 4}));
    // Hidden, nothing is drawn.
    fWindow->Adopted()->visible = false;
    fPart->shown.clear();
    fPart->DrawHilite(nullptr, true);
    EXPECT_TRUE(fPart->shown.empty());
}

TEST_F(ImageControl, HoveringMovesBetweenTheOverLooks)
{
    struct Case {
        int32_t state;
        int32_t over;
    };
    // Only 0 and 1 have an over look, 2 and 4. The other states listed stay as they are while the
    // mouse is over the control.
    const Case cases[] = {{0, 2}, {1, 4}, {3, 3}, {5, 5}, {6, 6}};
    for (const Case& c : cases) {
        fPart->SetState(c.state);
        // Emptied for each state, so the count below belongs to this MouseEntered alone: one
        // redraw when the state changed, none when it did not.
        fWindow->redrawn.clear();
        fPart->MouseEntered(TKRPoint(5, 5), nullptr);
        EXPECT_EQ(fPart->GetState(), c.over) << c.state;
        EXPECT_EQ(fWindow->redrawn.size(), c.over != c.state ? 1u : 0u) << "redrawn at once";
        // Moving inside the control must not step on to a further state: 2 stays 2 and 4 stays 4.
        fPart->MouseMoved(TKRPoint(6, 5), nullptr);
        EXPECT_EQ(fPart->GetState(), c.over);
        fPart->MouseExited(nullptr);
        // Leaving undoes entering: 2 goes back to 0 and 4 back to 1.
        EXPECT_EQ(fPart->GetState(), c.state);
    }
    EXPECT_TRUE(fListener->Take().empty()) << "hovering reports no value";
}

TEST_F(ImageControl, MouseDownIsNotHandledWithoutAContextOrOffTheImage)
{
    // Both flags start as true, so a false answer shows that HandleMouseDown wrote the result
    // itself.
    TKFFlagPair result(true, true);
    // The control is 20 wide, so x = 25 is to the right of the image.
    fPart->HandleMouseDown(result, TKRPoint(25, 5), nullptr);
    EXPECT_FALSE(result.IsHandled()) << "off the image";
    // The same press on the image at (5, 5) fails now only because the window has no context to
    // offer.
    fWindow->context = nullptr;
    result = TKFFlagPair(true, true);
    fPart->HandleMouseDown(result, TKRPoint(5, 5), nullptr);
    EXPECT_FALSE(result.IsHandled()) << "no context";
    EXPECT_TRUE(fListener->Take().empty());
}

// ---- the record

const char kSevenBlocks[] = "Unpr {\r\n}\r\nMOvr {\r\n}\r\nUPHl {\r\n}\r\nPrsd {\r\n}\r\n"
                            "PMOv {\r\n}\r\nPHil {\r\n}\r\nDisa {\r\n}\r\n";

TEST(ImageControlRecord, DefaultsWriteTheSevenBlocksAndNothingElse)
{
    TKRCountedPtr<TKFImageControlPart> control;
    TKFImageControlPart::Create(control);
    // Blocks are written even when empty, while the options appear only when they differ from
    // their defaults. The blocks do not follow the state numbers: MOvr comes second and holds
    // state 2.
    EXPECT_EQ(KFWrittenRecord(control),
              KFPartRecord("TKFImageControlPart",
                           "ImgB {\r\n" + KFLeafTokens(control) + kSevenBlocks + "}\r\n"));
}

TEST(ImageControlRecord, OptionsAndBindingAreWrittenAfterTheLeafTokens)
{
    // SDCM is read first but written last of the three options. The binding block moves behind the
    // seven looks, whatever its place was when it was read.
    TKRCountedPtr<TKFImageControlPart> control =
        ReadControl("SDCM 1\r\nStik 0\r\nTogl 0\r\nAUMb {\r\nUMID abcd\r\n}\r\n");
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->IsSticky());
    EXPECT_FALSE(control->Toggles());
    EXPECT_TRUE(control->SendsDoubleClick());
    const std::string written = KFWrittenRecord(control);
    EXPECT_EQ(written,
              KFPartRecord("TKFImageControlPart",
                           "ImgB {\r\n" + KFLeafTokens(control) + "Stik 0\r\nTogl 0\r\nSDCM 1\r\n" +
                               kSevenBlocks + "AUMb {\r\nUMID abcd\r\n}\r\n}\r\n"));
    EXPECT_EQ(written.find("ImgT"), std::string::npos);
    EXPECT_EQ(written.find("tile"), std::string::npos);
}

class ImageControlLooks : public ::testing::Test {
protected:
    // No window is needed here: the looks are filled while the record is read or an image is set,
    // and nothing is drawn.
    void SetUp() override
    {
        ResourceFileBuilder b = Images();
        fImages.Open(b);
    }
    KRUIImageFile fImages;
};

TEST_F(ImageControlLooks, UnpressedAndPressedAloneFillTheOtherLooks)
{
    TKRCountedPtr<TKFImageControlPart> control =
        ReadControl("Unpr {\r\nImag 10\r\nHitT 20\r\n}\r\nPrsd {\r\nImag 11\r\nHitT 21\r\n}\r\n");
    ASSERT_TRUE(control);
    struct Look {
        int32_t state;
        int16_t image;
        int16_t hit;
        float transparency;
    };
    // States 2, 3 and 6 take image 10 from the unpressed look, and states 4 and 5 take 11 from the
    // pressed one. The hit image goes along except for 5 and 6, which get 0. State 6 is also made
    // half transparent.
    const Look looks[] = {
        {0, 10, 20, 0.0f}, {1, 11, 21, 0.0f}, {2, 10, 20, 0.0f}, {3, 10, 20, 0.0f},
        {4, 11, 21, 0.0f}, {5, 11, 0, 0.0f},  {6, 10, 0, 0.5f},
    };
    for (const Look& l : looks) {
        EXPECT_EQ(control->GetStateImageID(l.state), l.image) << l.state;
        EXPECT_EQ(control->GetStateHitImageID(l.state), l.hit) << l.state;
        EXPECT_EQ(control->GetStateTransparency(l.state), l.transparency) << l.state;
    }
    EXPECT_EQ(control->GetImageID(), 10) << "state 0 shown";
}

TEST_F(ImageControlLooks, PressedLooksDeriveFromPressedAfterItWasFilled)
{
    TKRCountedPtr<TKFImageControlPart> control = ReadControl("Unpr {\r\nImag 10\r\n}\r\n");
    ASSERT_TRUE(control);
    // The order of filling matters. The pressed look is empty and first takes 10 from the
    // unpressed one, and only then can the looks that copy from it get 10 too. Filled the other
    // way round they would stay empty.
    for (int32_t state = 0; state < 6; ++state)
        EXPECT_EQ(control->GetStateImageID(state), 10) << state;
    EXPECT_EQ(control->GetStateImageID(6), 10);
}

TEST_F(ImageControlLooks, PendingIdsAreTheStatesOwnAndAreKept)
{
    // 300 and 302 are in no file: they stay pending and are not replaced.
    TKRCountedPtr<TKFImageControlPart> control =
        ReadControl("Unpr {\r\nImag 300\r\n}\r\nMOvr {\r\nImag 302\r\nHitT 303\r\n}\r\n"
                    "PHil {\r\nImag 10\r\n}\r\n");
    ASSERT_TRUE(control);
    // A look counts as filled once it has an id, even if no image could be loaded for it. State 2
    // therefore keeps 302 and its hit image 303.
    EXPECT_EQ(control->GetStateImageID(2), 302);
    EXPECT_EQ(control->GetStateHitImageID(2), 303);
    EXPECT_EQ(control->GetStateImageID(5), 10);
    // The id is copied whether or not it has an image: state 3 was not in the record and takes 300
    // from state 0.
    EXPECT_EQ(control->GetStateImageID(3), 300) << "an empty look takes the pending id";
    EXPECT_EQ(control->GetStateTransparency(5), 0.0f);

    // Seven pending ids come back unchanged.
    std::string seven;
    // The keys stand in the order in which the writer puts the blocks, so the text built from them
    // can be compared with the written record as it is. Ids 400 to 406 are all different, which
    // would show a swapped or replaced look.
    const char* keys[] = {"Unpr", "MOvr", "UPHl", "Prsd", "PMOv", "PHil", "Disa"};
    for (int i = 0; i < 7; ++i)
        seven += std::string(keys[i]) + " {\r\nImag " + std::to_string(400 + i) + "\r\n}\r\n";
    TKRCountedPtr<TKFImageControlPart> pending = ReadControl(seven);
    ASSERT_TRUE(pending);
    EXPECT_EQ(KFWrittenRecord(pending),
              KFPartRecord("TKFImageControlPart",
                           "ImgB {\r\n" + KFLeafTokens(pending) + seven + "}\r\n"));
}

TEST_F(ImageControlLooks, SettingAStateImageFillsTheLooksOnce)
{
    TKRCountedPtr<TKFImageControlPart> control;
    TKFImageControlPart::Create(control);
    // One call on an otherwise empty control is enough to fill the rest: state 4 gets image 10,
    // and state 6 gets it at transparency 0.5.
    control->SetStateImage(0, 10);
    EXPECT_EQ(control->GetImageID(), 10) << "the current state's record is shown";
    EXPECT_EQ(control->GetStateImageID(4), 10);
    EXPECT_EQ(control->GetStateTransparency(6), 0.5f);
    // A record already filled keeps its image.
    control->SetStateImage(0, 11);
    EXPECT_EQ(control->GetImageID(), 11);
    // The second call changes state 0 alone, since the other looks were filled by the first and no
    // longer count as empty.
    EXPECT_EQ(control->GetStateImageID(4), 10);
}

// ---- clicks through the tracking driver

// A window at (100, 50) on the screen with the control at (30, 20), 20 x 10: a point
// (x, y) of the control is (130 + x, 70 + y) on the screen.
class ImageControlTracking : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        // The earlier factories are remembered, because the setting outlives the test and TearDown
        // has to put them back.
        fFactories = KRSetGraphicsFactories(&KRUIImageFile::Factories());
        ResourceFileBuilder b = Images();
        OpenResources(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        fWindow->Adopted()->client = TKRRect(100, 50, 400, 250);
        fWindow->Adopted()->visible = true;
        fWindow->Adopted()->screen = &fContext;
        fWindow->context = &fContext;
        TKFImageControlPart::Create(fPart);
        fPart->SetParent(fWindow);
        fPart->SetBounds(TKRRect(30, 20, 50, 30), false, false);
        // The other looks are filled from this one image, so the control has something to hit in
        // whichever state a click finds it.
        fPart->SetStateImage(0, 10);
        fChain = Recorder::Make();
        fListener = Recorder::Make();
        // The chain runs from the control through the recorder to the application. TearDown takes
        // both links apart again.
        fChain->SetNextResponder(app);
        fPart->SetNextResponder(fChain);
        fPart->AddListener(fListener);
    }
    void TearDown() override
    {
        fPart->RemoveListener(fListener);
        fPart->SetNextResponder(nullptr);
        fChain->SetNextResponder(nullptr);
        fWindow->context = nullptr;
        fWindow->Adopted()->screen = nullptr;
        fPart = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        // Shared resources made with the test's factories are released before the earlier
        // factories return.
        KRReleaseAllSharedResources();
        KRSetGraphicsFactories(fFactories);
        ApplicationTest::TearDown();
    }

    // Presses at (5, 5) of the control and lets the driver read the script.
    void Click(const std::vector<TKRPoint>& screen, int16_t clickCount = 1)
    {
        // The read counters go back to 0, so a second Click in the same test starts at the
        // beginning of its own script.
        input.buttonReads = input.positionReads = 0;
        // One reading of a held button goes with each position, so a script of two points gives
        // two tracking steps before the button counts as released.
        input.buttons.assign(screen.size(), true);
        input.positions = screen;
        TKRPlatformEvent event;
        event.clickCount = clickCount;
        event.where = TKRPoint(5, 5);
        // The event carries data so that two things can be checked: the reported copy arrives
        // without it, and this event still has it at the end.
        event.eventData = new TKREventData;
        TKFFlagPair result;
        // The press is given in the control's own coordinates, whereas the scripted positions are
        // screen points.
        fPart->HandleMouseDown(result, TKRPoint(5, 5), &event);
        EXPECT_TRUE(result.IsHandled());
        // HandleMouseDown only queues the tracking and already answers that it was handled. The
        // script is read here, while the event is still alive.
        app->RunDeferredActions();
        EXPECT_NE(event.eventData, nullptr) << "the event keeps its data";
    }

    KRScriptedInput input;
    KRRecordingContext fContext;
    const KRGraphicsFactories* fFactories = nullptr;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TKFImageControlPart> fPart;
    TKRCountedPtr<Recorder> fChain;
    TKRCountedPtr<Recorder> fListener;
};

// Less the control's origin at (130, 70), kInside is (6, 6), within the 20 x 10 image, and
// kOutside is (170, 130), far beyond it.
const TKRPoint kInside(136, 76);
const TKRPoint kOutside(300, 200);

TEST_F(ImageControlTracking, ANonStickyClickInsideReportsFiveAndKeepsTheState)
{
    fPart->SetSticky(false);
    Click({kInside, kInside});
    // The listener hears the tracking codes, with one CTrI for each of the two inside positions,
    // and the value message after CTrE. The chain gets the value message alone.
    EXPECT_EQ(fListener->Take(), Log({"CTrB", "CTrI", "CTrI", "CTrE", "5"}));
    EXPECT_EQ(fChain->Take(), Log({"5"}));
    EXPECT_EQ(fPart->GetState(), 0);
    EXPECT_EQ(fChain->events, std::vector<int>({1}));
    EXPECT_EQ(fChain->eventHadData, std::vector<bool>({false})) << "a copy without the data";
}

TEST_F(ImageControlTracking, ReleasedOutsideOnlyTheEndIsHeard)
{
    fPart->SetSticky(false);
    Click({kInside, kOutside});
    // The second position gives CTrO instead of CTrI. The last position decides, so no value
    // message follows CTrE.
    EXPECT_EQ(fListener->Take(), Log({"CTrB", "CTrI", "CTrO", "CTrE"}));
    EXPECT_TRUE(fChain->Take().empty());
    EXPECT_EQ(fPart->GetState(), 0);
}

TEST_F(ImageControlTracking, ADoubleClickReportsThirteenEvenOutside)
{
    fPart->SetSendsDoubleClick(true);
    // The only position is outside and the click count is 2. With the option on, message 13 is
    // sent all the same, where a plain click released outside reports nothing.
    Click({kOutside}, 2);
    EXPECT_EQ(fListener->Take(), Log({"CTrB", "CTrO", "CTrE", "13"}));
    EXPECT_EQ(fChain->Take(), Log({"13"}));
    EXPECT_EQ(fChain->events, std::vector<int>({2}));
    EXPECT_EQ(fPart->GetState(), 4) << "sticky: pressed, without a value message";

    // Without 'SDCM' the second click is a plain one.
    fPart->SetSendsDoubleClick(false);
    // The double click left the control in state 4, so it is put back to unpressed before the next
    // click.
    fPart->SetState(0);
    Click({kInside}, 2);
    EXPECT_EQ(fChain->Take(), Log({"5"}));
}

TEST_F(ImageControlTracking, StickyTogglingPressesAndReleases)
{
    Click({kInside});
    EXPECT_EQ(fPart->GetState(), 4);
    EXPECT_EQ(fChain->Take(), Log({"5"})) << "the click alone, not the state change";
    Click({kInside});
    // The second click releases into state 2 and not 0, because the mouse is still over the
    // control.
    EXPECT_EQ(fPart->GetState(), 2);
    EXPECT_EQ(fChain->Take(), Log({"5"}));
}

TEST_F(ImageControlTracking, StickyWithoutTogglingReportsNothingFromPressed)
{
    fPart->SetToggles(false);
    // Starts pressed in state 1. Without toggling a click cannot release the control, so it has
    // nothing to change.
    fPart->SetState(1);
    Click({kInside});
    EXPECT_EQ(fPart->GetState(), 1);
    // Tracking still runs and the listener hears it, but no value message comes after CTrE.
    EXPECT_EQ(fListener->Take(), Log({"CTrB", "CTrI", "CTrE"}));
    EXPECT_TRUE(fChain->Take().empty());
    // From unpressed it presses.
    fPart->SetState(0);
    // The same setting still lets a click press the control: 0 goes to 4, and that is reported.
    Click({kInside});
    EXPECT_EQ(fPart->GetState(), 4);
    EXPECT_EQ(fChain->Take(), Log({"5"}));
}

TEST_F(ImageControlTracking, HoverGoesToTwoAndBack)
{
    fPart->MouseEntered(TKRPoint(5, 5), nullptr);
    EXPECT_EQ(fPart->GetState(), 2);
    fPart->MouseExited(nullptr);
    EXPECT_EQ(fPart->GetState(), 0);
    EXPECT_TRUE(fChain->Take().empty());
}

TEST(ImageControlRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    // The part is made from its class name alone, so the test fails if the control is not
    // registered under that name.
    KFCreateDefaultPart(TKRString255("TKFImageControlPart"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetClassName(), "TKFImageControlPart");
}

} // namespace kfimagecontrolparttest
