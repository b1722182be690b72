// The radio part: its defaults, its record (the image control's tokens, then the title
// and both image ids), the on and off images applied again after either is read, the
// 'bool' table, two radios bound to each other without a cluster, and its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCheckboxTestSupport.h"
#include "KRInterfaceDefaults.h"
#include "controls/KFRadioPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTestApplication.h"
#include "support/StreamTestSupport.h"

namespace kfradioparttest {

using namespace kfcheckboxtest;

// The seven look blocks as they are written when no look is set. Records are compared as whole
// strings, so the order and the line ends matter.
const char kEmptyLooks[] = "Unpr {\r\n}\r\nMOvr {\r\n}\r\nUPHl {\r\n}\r\nPrsd {\r\n}\r\n"
                           "PMOv {\r\n}\r\nPHil {\r\n}\r\nDisa {\r\n}\r\n";

TEST(RadioDefaults, ANewRadioTakesTheFocusAsTheOptionSays)
{
    // The option is a global that other tests see too. The checks in the loop are EXPECTs, which
    // do not leave the test, so a failed one still reaches the line that restores it.
    const uint8_t saved = g_KRRadioTakesFocus;
    for (uint8_t option : {uint8_t(1), uint8_t(0)}) {
        // The option is set before Create, so that the radio is made under it.
        g_KRRadioTakesFocus = option;
        TKRCountedPtr<TKFRadioPart> radio;
        TKFRadioPart::Create(radio);
        EXPECT_EQ(radio->AcceptsFirstResponder(), option == 1);
        EXPECT_TRUE(radio->IsSticky());
        EXPECT_FALSE(radio->Toggles()) << "a click never releases it";
        EXPECT_EQ(radio->GetOffImageID(), 10002);
        EXPECT_EQ(radio->GetOnImageID(), 10003);
        EXPECT_STREQ(radio->GetClassName(), "TKFRadioPart");
        EXPECT_EQ(radio->GetSectionKey(), KFCode("Rado"));
    }
    g_KRRadioTakesFocus = saved;
    EXPECT_EQ(g_KRRadioTakesFocus, 1) << "the defaults switched it on";
}

// ---- the record

TEST(RadioRecord, TheImageControlsTokensThenTitleAndBothIds)
{
    TKRCountedPtr<TKFRadioPart> radio;
    TKFRadioPart::Create(radio);
    // 'Togl 0' is written here because a radio does not toggle by default, and both image IDs are
    // written although they are still the defaults. 'ImOn' comes before 'ImOf'.
    EXPECT_EQ(
        KFWrittenRecord(radio),
        "PCls {\r\nClsN \"TKFRadioPart\"\r\nPExt ''''\r\nRClN \"TKFRadioPart\"\r\nRado "
        "{\r\nPInT {\r\nCrID -1\r\n}\r\nPPsT 0,0\r\nPSzT 0,0\r\nTarg 1\r\nPVrs 0\r\nTogl 0\r\n" +
            std::string(kEmptyLooks) + "Titl \"\"\r\nImOn 10003\r\nImOf 10002\r\n}\r\n}\r\n");
}

TEST(RadioRecord, RecordsComeBackByteForByte)
{
    struct Case {
        const char* name;
        std::string tokens;
        std::string written; // after the leaf part's tokens
        int16_t on, off;
        std::string title;
    };
    // The first input has 'ImOn' before 'Titl' and no 'ImOf': the output puts the title first and
    // adds the default 10002. In the second, the single look 'Unpr' with image 20 is written back
    // for all seven looks, the disabled one with 'Trns 0.5' added, and the negative ID -4 is kept
    // as it is.
    const Case cases[] = {
        {"its own on image", "ImOn 300\r\nTitl \"One\"\r\n",
         "Togl 0\r\n" + std::string(kEmptyLooks) + "Titl \"One\"\r\nImOn 300\r\nImOf 10002\r\n",
         300, 10002, "One"},
        // A toggling radio's 'Togl' comes last: the image control writes none for it.
        {"a toggling radio with a look and a binding",
         "Togl 1\r\nImOf -4\r\nUnpr {\r\nImag 20\r\n}\r\nAUMb {\r\nUMID abcd\r\n}\r\n",
         "Unpr {\r\nImag 20\r\n}\r\nMOvr {\r\nImag 20\r\n}\r\nUPHl {\r\nImag 20\r\n}\r\nPrsd "
         "{\r\nImag 20\r\n}\r\nPMOv {\r\nImag 20\r\n}\r\nPHil {\r\nImag 20\r\n}\r\nDisa {\r\nImag "
         "20\r\nTrns 0.5\r\n}\r\nAUMb {\r\nUMID abcd\r\n}\r\nTitl \"\"\r\nImOn 10003\r\nImOf "
         "-4\r\nTogl 1\r\n",
         10003, -4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFRadioPart> radio =
            ReadAs<TKFRadioPart>("TKFRadioPart", "Rado {\r\n" + c.tokens + "}\r\n");
        ASSERT_TRUE(radio);
        // The table has no column for toggling, so the expectation is taken from the text: only
        // the second case writes 'Togl 1'.
        EXPECT_EQ(radio->Toggles(), c.written.find("Togl 1") != std::string::npos);
        EXPECT_EQ(radio->GetOnImageID(), c.on);
        EXPECT_EQ(radio->GetOffImageID(), c.off);
        EXPECT_EQ(KFText(radio->GetTitle()), c.title);
        const std::string written = KFWrittenRecord(radio);
        // The leaf tokens are taken from the radio itself, so the table needs to spell out just
        // what follows them.
        EXPECT_EQ(written, KFPartRecord("TKFRadioPart",
                                        "Rado {\r\n" + KFLeafTokens(radio) + c.written + "}\r\n"));
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
    }
}

TEST(RadioRecord, ATitleBeyond255BytesIsCutToWholeCharacters)
{
    // This character takes two bytes in UTF-8. After 254 letters it would fill bytes 255 and 256,
    // so a plain cut at 255 would keep half of it. The title must end at 254 instead, while 300
    // plain letters are cut to 255.
    const std::string e = "\xC3\xA9";
    const struct {
        std::string title, kept;
    } cases[] = {
        {std::string(300, 'k'), std::string(255, 'k')},
        {std::string(254, 'k') + e + "tail", std::string(254, 'k')},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFRadioPart> radio =
            ReadAs<TKFRadioPart>("TKFRadioPart", "Rado {\r\nTitl \"" + c.title + "\"\r\n}\r\n");
        ASSERT_TRUE(radio);
        EXPECT_EQ(KFText(radio->GetTitle()), c.kept) << c.title.size();
    }
}

// ---- images, values and bound radios

class Radio : public ControlWindow {
protected:
    void SetUp() override
    {
        ControlWindow::SetUp();
        fRadio = Add<TKFRadioPart>(TKRRect(30, 20, 130, 40));
        fRadio->SetTitle(TKRString15("One"));
    }
    void TearDown() override
    {
        // The fixture lets go of its radio before the base class takes the window down.
        fRadio = nullptr;
        ControlWindow::TearDown();
    }
    TKRCountedPtr<TKFRadioPart> fRadio;
};

TEST_F(Radio, TheOnAndOffImagesAreAppliedAgainAfterEitherIsRead)
{
    struct Look {
        int32_t state;
        int16_t image;
        float transparency;
    };
    auto expectLooks = [&](int16_t off, int16_t on) {
        // States 1, 4 and 5 show the on image and the other four the off image. State 6, the
        // disabled look, is the one with a transparency of its own, 0.5.
        const Look looks[] = {{0, off, 0.0f}, {1, on, 0.0f}, {2, off, 0.0f}, {3, off, 0.0f},
                              {4, on, 0.0f},  {5, on, 0.0f}, {6, off, 0.5f}};
        for (const Look& l : looks) {
            EXPECT_EQ(fRadio->GetStateImageID(l.state), l.image) << l.state;
            EXPECT_EQ(fRadio->GetStateTransparency(l.state), l.transparency) << l.state;
        }
    };
    // Setting a look by hand overrides the off image and clears the mark that the default images
    // are applied.
    fRadio->SetStateImage(0, 20);
    EXPECT_FALSE(fRadio->AreDefaultImagesApplied());
    // The result is not needed. Asking for the image bounds is what makes the radio apply its two
    // images again, which also wipes out the 20 set by hand.
    fRadio->GetImageBounds();
    expectLooks(10002, 10003);
    for (const char* key : {"ImOf", "ImOn"}) {
        SCOPED_TRACE(key);
        fRadio->SetStateImage(0, 20);
        TextInput in(std::string("{\r\n") + key + " 10000\r\n}\r\n");
        // Reading one of the two IDs into a living radio clears the mark too, but the look stays
        // at 20 until the bounds are asked for.
        fRadio->ReadBlock(*in);
        EXPECT_FALSE(fRadio->AreDefaultImagesApplied());
        EXPECT_EQ(fRadio->GetStateImageID(0), 20) << "not before it is asked";
        fRadio->GetImageBounds();
        // The radio is the same in both rounds. After 'ImOf' the looks use 10000 and 10003, and
        // after 'ImOn' both are 10000, because the off image of the first round is kept.
        expectLooks(fRadio->GetOffImageID(), fRadio->GetOnImageID());
    }
    EXPECT_EQ(fRadio->GetOffImageID(), 10000);
    EXPECT_EQ(fRadio->GetOnImageID(), 10000);
}

TEST_F(Radio, AnyNonZeroByteChecksAndTheStateRuleChoosesTheLook)
{
    struct Case {
        int32_t from;
        uint8_t byte;
        int32_t to;
    };
    // From states 0 and 1 the result stays within that pair: 1 for a non-zero byte and 0 for zero.
    // From the other states it is 4 or 2, so {3, 1} gives 4 and {6, 0} gives 2. A disabled look
    // therefore gives way to one of these two.
    const Case cases[] = {
        {0, 1, 1}, {0, 2, 1}, {0, 255, 1}, {0, 0, 0}, {1, 0, 0}, {1, 7, 1}, {2, 1, 4},
        {3, 1, 4}, {3, 0, 2}, {4, 0, 2},   {5, 9, 4}, {6, 1, 4}, {6, 0, 2},
    };
    for (const Case& c : cases) {
        fRadio->SetState(c.from);
        fRadio->SetValue(&c.byte, KFValueTypeBool, false, false);
        EXPECT_EQ(fRadio->GetState(), c.to) << c.from << " with " << int(c.byte);
    }
    // Just 1 and 4 read back as checked. State 5 answers 0 although it shows the on image.
    for (int32_t state = 0; state < KFImageStateCount; ++state) {
        fRadio->SetState(state);
        uint8_t checked = 9;
        fRadio->GetValue(&checked, KFValueTypeBool);
        EXPECT_EQ(checked, (state == 1 || state == 4) ? 1 : 0) << state;
    }
    // SetChecked notifies.
    fRadio->SetState(0);
    // The steps above may have left messages, and the next check compares the whole log. It also
    // fixes the order: the value notice goes out before the enable message.
    fChain->Take();
    fRadio->SetChecked(true);
    EXPECT_EQ(fChain->Take(), Log({"5", "enable true"}));
}

TEST_F(Radio, TwoBoundRadiosWithoutAClusterExcludeEachOther)
{
    TKRCountedPtr<TKFRadioPart> other = Add<TKFRadioPart>(TKRRect(30, 50, 130, 70));
    // Each radio is a member of the other, so a change of either one reaches the other as a bound
    // value. The first is checked beforehand, and the messages of that are thrown away.
    fRadio->AddProceduralMember(other);
    other->AddProceduralMember(fRadio);
    fRadio->SetChecked(true);
    fChain->Take();

    // Each message with the radio that sent it.
    auto take = [&] {
        Log named;
        // The senders are copied before Take empties the log. They run parallel to the "5" entries
        // alone, which is why the index below advances only for those.
        const std::vector<TKFResponder*> senders = fChain->senders;
        const Log log = fChain->Take();
        size_t next = 0;
        for (const std::string& entry : log) {
            if (entry == "5")
                named.push_back(
                    std::string(senders[next++] == fRadio->AsResponder() ? "one" : "two") + " 5");
            else
                named.push_back(entry);
        }
        return named;
    };
    other->SetChecked(true);
    EXPECT_EQ(other->GetState(), 1);
    EXPECT_EQ(fRadio->GetState(), 0) << "unchecked by the bound value";
    // The first unchecks itself (its own value goes out and tells the second it is still
    // checked), then the second's own enable message.
    EXPECT_EQ(take(), Log({"two 5", "one 5", "enable true", "enable false", "enable false",
                           "enable true"}));

    // A value that is not pressed leaves a checked radio as it is, and the bound value
    // is never taken.
    TKFTypedValue unpressed = {KFValueTypeInt32, 2};
    // The value sent is a state number, and 2 is not a checked state, so the checked radio has no
    // reason to give way. The answer 0 means that the message is not taken.
    EXPECT_EQ(other->HandleMessage(KFPartMessageAutoUpdateValue, fRadio->AsResponder(),
                                   reinterpret_cast<intptr_t>(&unpressed)),
              0);
    EXPECT_EQ(other->GetState(), 1);
    EXPECT_EQ(take(), Log({"enable true"}));
    // Another type, or an unchecked radio, does nothing.
    TKFTypedValue wrongType = {KFValueTypeInt16, 1};
    // The value 1 would count as checked, so it is the type alone that keeps the radio from
    // unchecking itself.
    EXPECT_EQ(other->HandleMessage(KFPartMessageAutoUpdateValue, fRadio->AsResponder(),
                                   reinterpret_cast<intptr_t>(&wrongType)),
              0);
    // State 4 is a checked one, but the receiver is unchecked already. It neither changes nor
    // sends anything, which keeps two bound radios from answering each other without end.
    TKFTypedValue pressed = {KFValueTypeInt32, 4};
    fRadio->HandleMessage(KFPartMessageAutoUpdateValue, other->AsResponder(),
                          reinterpret_cast<intptr_t>(&pressed));
    EXPECT_EQ(other->GetState(), 1);
    EXPECT_EQ(fRadio->GetState(), 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(Radio, DrawingHasNoFocusBackgroundAndTheDisabledTitleIsGrey)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        fRadio->SetEnabled(enabled);
        KFSetFirstResponder(fRadio->AsResponder());
        // The radio has the focus while it is drawn, so a focus background would show up among the
        // calls. The 0.2 is the transparency handed to the drawing.
        const Log calls = Drawn(fRadio, 0.2f);
        EXPECT_TRUE(Only(calls, {"EraseRect", "FillRectWithColor"}).empty());
        for (const std::string& call : Only(calls, {"SetTransparency"}))
            EXPECT_EQ(call, "SetTransparency(0.2)") << "never changed";
        // The image is 12 x 12 at the left edge and centred in the height of 20: (20 - 12) / 2 =
        // 4. The title starts at 14, two units to its right.
        EXPECT_EQ(ImageTargets(calls), Log({"[0 4 12 16]"}));
        const Log title = Only(calls, {"SetTextColor", "DrawTextInRect"});
        // The size is asserted because the entries are then read by index. The third entry is not
        // looked at.
        ASSERT_EQ(title.size(), 3u);
        EXPECT_EQ(title[0], "SetTextColor(" + Colour(enabled ? 31 : 30) + ")");
        EXPECT_EQ(title[1], "DrawTextInRect([14 0 100 20], \"One\", 8, 12)") << "no drop";
        // The width is that of the three letters of "One", measured by the drawing just made.
        EXPECT_EQ(fRadio->GetTitleWidth(), 3 * fContext.charWidth);
    }
}

TEST(RadioRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    // Creation goes through the registry by name, so a missing or wrong registration shows up here
    // and not first when a record is read.
    KFCreateDefaultPart(TKRString255("TKFRadioPart"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_NE(dynamic_cast<TKFRadioPart*>(part.Get()), nullptr);
}

} // namespace kfradioparttest
