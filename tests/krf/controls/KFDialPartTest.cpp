// The dial: its 'Dial' section golden and read in any order, the angle in degrees and
// its notice to bound parts, bound values with the data scale and the snap, clicks, and
// its pixels in a 32-bit offscreen: the needle's direction, the half disc, the disabled
// colour and a dial larger than 32 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "controls/KFDialPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "parts/KFValueRecords.h"
#include "support/KFPartTestSupport.h"
#include "support/KRPixelCanvas.h"

namespace kfdialparttest {

constexpr double kPi = 3.14159265358979323846;

// Replaces the first occurrence only and returns the text unchanged if there is none, so a missing
// token shows as a mismatch in the comparison that follows.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TKRCountedPtr<TKFDialPart> Dial()
{
    TKRCountedPtr<TKFDialPart> dial;
    TKFDialPart::Create(dial);
    return dial;
}

// The leaf part's tokens are taken from the part itself, so a test spells out only the dial's own.
// They come first inside the section, with the dial's after them.
std::string Record(TKFLeafPart* part, const std::string& own)
{
    return KFPartRecord("TKFDialPart", "Dial {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

// A part bound to the dial: it notes the values it is handed.
class Member : public TKFLeafPart {
public:
    static TKRCountedPtr<Member> Make()
    {
        TKRCountedPtr<Member> member;
        TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
        return member;
    }
    using TKFLeafPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageAutoUpdateValue)
            return TKFLeafPart::HandleMessage(code, sender, data);
        // For this message the data is the address of a value record. Its contents are copied out
        // here instead of keeping the pointer, and the type is noted so that a test can check it.
        // Other messages go to the leaf part.
        const auto* value = reinterpret_cast<const TKFRealValue*>(data);
        types.push_back(value->type);
        values.push_back(value->value);
        return 0;
    }
    std::vector<uint32_t> types;
    std::vector<float> values;
};

// Logs the messages that come up from the dial.
class Listener : public TKFActionResponder {
public:
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> listener;
        TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
        return listener;
    }
    using TKFActionResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        // Requests to locate members also come up this way. They are left out so that a test can
        // compare the list with the exact change notices it expects.
        if (code != KFPartMessageLocateMembers)
            messages.push_back(code);
        return 0;
    }
    std::vector<uint32_t> messages;
};

TEST(DialPart, ADefaultDialIsBlueUpright32By32AndWritesEveryTokenButTheEmptyBinding)
{
    TKRCountedPtr<TKFDialPart> dial = Dial();
    EXPECT_STREQ(dial->GetClassName(), "TKFDialPart");
    TKRPoint size;
    dial->GetSize(size);
    EXPECT_EQ(size, TKRPoint(32, 32));
    EXPECT_EQ(dial->GetPartInfo().cursorID, -1);
    EXPECT_EQ(dial->GetColor(), TKRColorRGB16(0, 0, 0xFFFF));
    const std::string written = KFWrittenRecord(dial);
    EXPECT_EQ(written, Record(dial, "Colr {\r\nRedT 0\r\nGrnT 0\r\nBluT 65535\r\n}\r\n"
                                    "StAn 0\r\nSnAn 0\r\nDrwN 0\r\nCmpA 0\r\n"));
    TKRCountedPtr<TKFLeafPart> back = KFReadPartRecord(written);
    ASSERT_TRUE(back);
    // A part that was read back writes 'PVrs 1' where a new one writes 'PVrs 0'. Everything else
    // must survive the round trip unchanged.
    EXPECT_EQ(KFWrittenRecord(back), Replaced(written, "PVrs 0", "PVrs 1"));
}

TEST(DialPart, ARecordReadInAnyOrderWritesBackInTableOrderWithItsBindingLast)
{
    std::vector<std::string> lines = {"AUMb {\r\nUMID knob\r\n}\r\n",
                                      "SnAn 0.25\r\n",
                                      "DrwN 1\r\n",
                                      "Colr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n",
                                      "StAn -0.5\r\n",
                                      "CmpA 1\r\n"};
    const std::string own = "Colr {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\nStAn -0.5\r\nSnAn "
                            "0.25\r\nDrwN 1\r\nCmpA 1\r\nAUMb {\r\nUMID knob\r\n}\r\n";
    // Lends only its leaf tokens to the records below; its own angle and colour are not used.
    TKRCountedPtr<TKFDialPart> model = Dial();
    // The second pass reads the same lines reversed, so the binding stands first once and last
    // once. Both passes must write the one fixed order in own.
    for (int pass = 0; pass < 2; ++pass) {
        std::string tokens;
        for (const std::string& line : lines)
            tokens += line;
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(Record(model, tokens));
        ASSERT_TRUE(part);
        auto* dial = static_cast<TKFDialPart*>(part.Get());
        EXPECT_EQ(dial->GetAngle(), -0.5);
        EXPECT_EQ(dial->GetSnapAngle(), 0.25);
        EXPECT_TRUE(dial->Snaps()) << "a positive snap angle snaps";
        EXPECT_TRUE(dial->DrawsNeedle());
        EXPECT_TRUE(dial->IsCompass());
        EXPECT_EQ(dial->GetColor(), TKRColorRGB16(1, 2, 3));
        EXPECT_EQ(dial->GetMemberIDs().GetCount(), 1u);
        EXPECT_EQ(KFWrittenRecord(dial), Replaced(Record(dial, own), "PVrs 0", "PVrs 1"));
        std::reverse(lines.begin(), lines.end());
    }
    // A snap angle of 0 or below does not snap.
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(Record(model, "SnAn -1\r\n"));
    ASSERT_TRUE(part);
    EXPECT_FALSE(static_cast<TKFDialPart*>(part.Get())->Snaps());
}

TEST(DialPart, TheValueIsTheAngleInDegreesAndANotifiedChangeGoesOutInRadians)
{
    TKRCountedPtr<TKFDialPart> dial = Dial();
    TKRCountedPtr<Member> member = Member::Make();
    TKRCountedPtr<Listener> listener = Listener::Make();
    dial->SetNextResponder(listener.Get());
    dial->AddProceduralMember(member);
    dial->GetPartInfo().dataScale = 2.0f;

    const double degrees = 90.0;
    // A value set directly is in degrees and ignores the data scale of 2: 90 becomes pi / 2. The
    // last flag is off, so neither the listener nor the member hears of it.
    dial->SetValue(&degrees, KFValueTypeReal64, true, false);
    EXPECT_DOUBLE_EQ(dial->GetAngle(), kPi / 2);
    EXPECT_DOUBLE_EQ(dial->GetAngleDegrees(), 90.0);
    EXPECT_TRUE(listener->messages.empty()) << "not notified";
    EXPECT_TRUE(member->values.empty());

    dial->SetAngleDegrees(-45.0);
    EXPECT_DOUBLE_EQ(dial->GetAngle(), -kPi / 4);
    EXPECT_EQ(listener->messages, std::vector<uint32_t>{KFPartMessageValueChanged});
    ASSERT_EQ(member->values.size(), 1u);
    EXPECT_EQ(member->types[0], KFValueTypeReal32);
    // The bound part gets the angle in radians divided by the data scale: -45 degrees is -0.7854,
    // and halved that is about -0.3927.
    EXPECT_FLOAT_EQ(member->values[0], static_cast<float>(-kPi / 4 / 2.0));

    // Other types are the leaf part's: the angle stays.
    const int32_t whole = 10;
    dial->SetValue(&whole, KFValueTypeInt32, true, true);
    EXPECT_DOUBLE_EQ(dial->GetAngleDegrees(), -45.0);
    // The listener is declared after the dial and its pointer is released first, so the dial is
    // detached from it before the test ends.
    dial->SetNextResponder(nullptr);
    dial->Disconnect();
    EXPECT_EQ(dial->GetProceduralMembers().GetCount(), 0u) << "the binding goes";
}

TEST(DialPart, ABoundValueTurnsTheDialByTheDataScaleAndSnapsTowardZero)
{
    // An incoming value is multiplied by the data scale, so 90 * 0.5 gives 45 degrees. Snapping
    // then drops the fraction of a step: 45 / 30 is 1.5 and gives 30, and 100 / 45 is 2.2 and
    // gives 90. The case of -45 shows that the cut goes toward zero, as rounding down would give
    // -60.
    const struct {
        const char* name;
        uint32_t type;
        float value;
        float dataScale;
        double snapDegrees;
        double expected; // degrees
    } cases[] = {
        {"45 with scale 1", KFValueTypeReal32, 45.0f, 1.0f, 0.0, 45.0},
        {"45 snapped to 30", KFValueTypeReal32, 45.0f, 1.0f, 30.0, 30.0},
        {"-45 snapped to 30", KFValueTypeReal32, -45.0f, 1.0f, 30.0, -30.0},
        {"a whole number", KFValueTypeInt32, 90.0f, 0.5f, 0.0, 45.0},
        {"a whole number snapped", KFValueTypeInt32, 100.0f, 1.0f, 45.0, 90.0},
        {"an in16 changes nothing", KFValueTypeInt16, 45.0f, 1.0f, 0.0, 12.0},
        {"a string changes nothing", KFValueTypeString, 45.0f, 1.0f, 0.0, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFDialPart> dial = Dial();
        // A starting angle that no snapped or scaled case expects, so a result of 12 means that
        // the value was ignored.
        dial->SetAngleDegrees(12.0);
        dial->GetPartInfo().dataScale = c.dataScale;
        // The dial keeps its snap angle in radians while the table lists degrees. A step of 0
        // leaves snapping off.
        dial->SetSnapAngle(c.snapDegrees * kPi / 180.0);
        // Starts at a value other than the expected 0, so that the answer must come from the call.
        uint8_t answer = 9;
        if (c.type == KFValueTypeReal32) {
            TKFRealValue value = {c.type, c.value};
            answer = dial->HandleMessage(KFPartMessageAutoUpdateValue, nullptr,
                                         reinterpret_cast<intptr_t>(&value));
        } else {
            // The record's layout depends on its type: a real value carries a float, the others
            // here a whole number. The in16 and string cases also take this branch, and the dial
            // must leave their contents alone.
            TKFTypedValue value = {c.type, static_cast<int32_t>(c.value)};
            answer = dial->HandleMessage(KFPartMessageAutoUpdateValue, nullptr,
                                         reinterpret_cast<intptr_t>(&value));
        }
        EXPECT_EQ(answer, 0) << "never taken";
        EXPECT_NEAR(dial->GetAngleDegrees(), c.expected, 1e-9);
    }
}

TEST(DialPart, ClicksAreTakenOnlyWhileEnabled)
{
    TKRCountedPtr<TKFDialPart> dial = Dial();
    TKFFlagPair result;
    dial->HandleMouseDown(result, TKRPoint(16, 16), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(result.GetSecond());
    dial->SetEnabled(false);
    // The same result object is used again with both flags still set from the first click, so a
    // disabled dial has to clear them and not merely leave them alone.
    dial->HandleMouseDown(result, TKRPoint(16, 16), nullptr);
    EXPECT_FALSE(result.IsHandled());
    EXPECT_FALSE(result.GetSecond());
}

// ---- pixels

constexpr uint32_t kRed = 0xFF0000;

class DialPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pins the role numbers behind the three codes, so a change in the scheme's table stops
        // these tests here and not at some pixel.
        ASSERT_EQ(KRColorRoleFromCode(KFCode("BkCl")), 23);
        ASSERT_EQ(KRColorRoleFromCode(KFCode("HlCl")), 18);
        ASSERT_EQ(KRColorRoleFromCode(KFCode("CtVL")), 11);
        rim = KRPixelCanvas::Of(KFSchemeColor(KFCode("HlCl")));
        disabled = KRPixelCanvas::Of(KFSchemeColor(KFCode("CtVL")));
        // The pixel tests tell the needle, the rim and the disabled indicator apart by colour
        // alone, so the three must differ.
        ASSERT_NE(rim, kRed);
        ASSERT_NE(disabled, kRed);
        ASSERT_NE(disabled, rim);
    }
    // The dial of the size drawn into a white canvas of its size.
    KRPixelCanvas& Draw(double degrees, bool needle, int32_t size = 32, bool enabled = true)
    {
        dial = Dial();
        dial->SetSize(TKRPoint(size, size), false, false);
        dial->SetColor(TKRColorRGB16(0xFFFF, 0, 0));
        dial->SetDrawsNeedle(needle);
        dial->SetEnabled(enabled);
        dial->SetAngleDegrees(degrees);
        // Replaces the canvas of the previous call, so a reference returned earlier is no longer
        // valid. Pixels of one drawing must be read or copied before the next Draw.
        canvas.reset(new KRPixelCanvas(size, size));
        dial->DrawContent(canvas->Context(), TKRRect(0, 0, size, size));
        return *canvas;
    }
    // A point 10 pixels from the centre (16, 16) in the direction of the dial's angle.
    static TKRPoint Along(double degrees, int32_t distance = 10)
    {
        // Zero points up and angles grow clockwise. Rows count downward, so the cosine is
        // subtracted: 90 degrees at distance 10 gives (26, 16), and 45 degrees gives (23, 9) after
        // rounding.
        const double a = degrees * kPi / 180.0;
        return TKRPoint(16 + static_cast<int32_t>(std::lround(std::sin(a) * distance)),
                        16 - static_cast<int32_t>(std::lround(std::cos(a) * distance)));
    }

    uint32_t rim = 0;
    uint32_t disabled = 0;
    TKRCountedPtr<TKFDialPart> dial;
    std::unique_ptr<KRPixelCanvas> canvas;
};

TEST_F(DialPixels, TheNeedlePointsUpRightAndDownAtZeroNinetyAndOneEighty)
{
    for (double degrees : {0.0, 90.0, 180.0, 270.0, 45.0}) {
        SCOPED_TRACE(degrees);
        KRPixelCanvas& c = Draw(degrees, true);
        const TKRPoint tip = Along(degrees);
        EXPECT_EQ(c.Pixel(tip.x, tip.y), kRed) << "toward its angle";
        const TKRPoint back = Along(degrees + 180.0);
        EXPECT_EQ(c.Pixel(back.x, back.y), rim) << "not away from it";
        // One pixel nearer than the tip and at a right angle to it. Together with the opposite
        // point this rules out a needle that is mirrored or drawn across the whole disc.
        const TKRPoint side = Along(degrees + 90.0, 9);
        EXPECT_EQ(c.Pixel(side.x, side.y), rim) << "nor to its side";
        // The tip is 14 pixels from the centre: nothing of it beyond.
        const TKRPoint beyond = Along(degrees, 15);
        // Only red is ruled out, since the needle's colour is the one that must not reach this
        // far.
        EXPECT_NE(c.Pixel(beyond.x, beyond.y), kRed);
    }
}

TEST_F(DialPixels, TheHalfDiscLiesCounterclockwiseFromTheAngle)
{
    for (double degrees : {0.0, 90.0, 180.0, -90.0}) {
        SCOPED_TRACE(degrees);
        KRPixelCanvas& c = Draw(degrees, false);
        // The diameter runs along the angle; the disc covers the quarter turned back from
        // it and not the one turned on.
        const TKRPoint inside = Along(degrees - 90.0, 8);
        // For 0 degrees the covered point is (8, 16), left of the centre, and the free one is (24,
        // 16), right of it.
        const TKRPoint outside = Along(degrees + 90.0, 8);
        EXPECT_EQ(c.Pixel(inside.x, inside.y), kRed);
        EXPECT_EQ(c.Pixel(outside.x, outside.y), rim);
    }
}

TEST_F(DialPixels, ADisabledDialDrawsItsIndicatorInTheControlColour)
{
    KRPixelCanvas& needle = Draw(90.0, true, 32, false);
    const TKRPoint tip = Along(90.0);
    EXPECT_EQ(needle.Pixel(tip.x, tip.y), disabled);
    // The needle's pixel has been checked by now, which matters because this call discards the
    // canvas it was read from.
    KRPixelCanvas& disc = Draw(0.0, false, 32, false);
    const TKRPoint inside = Along(-90.0, 8);
    EXPECT_EQ(disc.Pixel(inside.x, inside.y), disabled);
}

TEST_F(DialPixels, ALargerDialTurnsItsNeedleAboutSixteenSixteenAndFillsItsBoundsWithItsRim)
{
    KRPixelCanvas& small = Draw(90.0, true, 32);
    // Records for each pixel whether it is red. It is copied out here because drawing the larger
    // dial replaces the canvas.
    std::vector<uint32_t> needle;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            needle.push_back(small.Pixel(x, y) == kRed);
    // The centre of a 48 pixel dial is (24, 24), yet its needle still turns about (16, 16), so the
    // top left 32 by 32 pixels must show the same red ones as the small dial.
    KRPixelCanvas& large = Draw(90.0, true, 48);
    std::vector<uint32_t> same;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            same.push_back(large.Pixel(x, y) == kRed);
    EXPECT_EQ(same, needle) << "the same needle at the same place";
    // Sixteen pixels right of the centre (24, 24) and outside the area of the small dial, so an
    // oval kept at 32 pixels would miss this point.
    EXPECT_EQ(large.Pixel(40, 24), rim) << "the ovals span the whole bounds";
    EXPECT_EQ(large.Pixel(24, 40), rim);
    // The corner lies about 33 pixels from the centre, beyond the oval's radius of 24, so the
    // canvas keeps its white there.
    EXPECT_EQ(large.Pixel(47, 0), 0xFFFFFFu) << "outside the oval";
}

} // namespace kfdialparttest
