// The colour part: its values and what a bound part gets, its interface, its 'Colr'
// section byte for byte and malformed, its wells and arrow in real pixels, and clicks on
// the well through the application's loop with a scripted colour dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRBevels.h"
#include "KRFloatColor.h"
#include "KRGlobals.h"
#include "KRSystemUtilities.h"
#include "controls/KFColorPart.h"
#include "core/KFCode.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFPartGlobals.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFColorPartResources.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KRPixelCanvas.h"
#include "support/StreamTestSupport.h"

namespace kfcolorparttest {

// Create hands the part back through the reference, so the pointer returned here is the holder
// that keeps it alive for the test.
TKRCountedPtr<TKFColorPart> NewPart()
{
    TKRCountedPtr<TKFColorPart> part;
    TKFColorPart::Create(part);
    return part;
}

// The colour starts at 9 in every channel, a value no test expects, so a GetValue that wrote
// nothing or left out a channel would show up as a mismatch.
TKRFloatColor Colo(TKFColorPart* part)
{
    TKRFloatColor colour = {9, 9, 9, 9};
    part->GetValue(&colour, KFValueTypeColor);
    return colour;
}

// Asks for the same value in its 16-bit form. The start values differ from the default black, so a
// fresh part reading 0, 0, 0 proves that GetValue wrote all three channels.
TKRColorRGB16 RGB(TKFColorPart* part)
{
    TKRColorRGB16 colour(1, 2, 3);
    part->GetValue(&colour, KFValueTypeRGBColor);
    return colour;
}

// Logs every numbered message a part tells it; message 16, the search for members,
// goes unanswered.
class Listener : public TKFResponder {
public:
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> l;
        TKRCountedPtrOut<Listener>(&l).AdoptNew(new Listener);
        return l;
    }
    using TKFResponder::HandleMessage;
    // Returns 0 for every code, so the listener records what it is told without claiming to have
    // dealt with it.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t) override
    {
        // The tests compare the log as a whole, with an empty list or with exactly one code, so a
        // search for members must not land in it.
        if (code != KFPartMessageLocateMembers)
            codes.push_back(code);
        return 0;
    }
    std::vector<uint32_t> codes;
};

// A bound part: keeps the records of message 15.
class Member : public TKFLeafPart {
public:
    using TKFLeafPart::HandleMessage;
    // The message number decides what data points to: for message 15 it is a TKFRGBValue. The
    // record is copied into the list, so a test can look at it after the sender's call has
    // returned.
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        if (code == KFPartMessageAutoUpdateValue)
            records.push_back(*reinterpret_cast<const TKFRGBValue*>(data));
        return 1;
    }
    std::vector<TKFRGBValue> records;
};

// Pins down the state of a part nobody has touched, then its identity: the id's bytes, the
// reference rules of QueryInterface, and creation by class name.
TEST(ColorPart, DefaultsInterfaceAndRegistration)
{
    TKRCountedPtr<TKFColorPart> part = NewPart();
    EXPECT_STREQ(part->GetClassName(), "TKFColorPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Colr"));
    EXPECT_FALSE(part->IsSticky());
    EXPECT_TRUE(part->Toggles());
    EXPECT_EQ(part->GetPartInfo().cursorID, -1);
    EXPECT_TRUE(part->IsChoosable());
    EXPECT_TRUE(part->HasPopupSwatch());
    EXPECT_FALSE(part->HasPressedLook());
    EXPECT_EQ(part->GetArrowWidth(), 0);
    EXPECT_EQ(RGB(part), TKRColorRGB16(0, 0, 0)) << "black before anything sets it";

    // {7BFD696B-ED0E-4863-BD30-9875EEAC5B33}, in memory order.
    const uint8_t idBytes[16] = {0x6B, 0x69, 0xFD, 0x7B, 0x0E, 0xED, 0x63, 0x48,
                                 0xBD, 0x30, 0x98, 0x75, 0xEE, 0xAC, 0x5B, 0x33};
    // Comparing memory rather than fields fixes the byte order too: the first three groups of the
    // id are stored low byte first, so 7BFD696B appears as 6B 69 FD 7B.
    EXPECT_EQ(std::memcmp(&KFColorPartIID, idBytes, 16), 0);
    TKRCountedPtr<TKFColorPart> same;
    // The count is taken before the query so that the reference handed out can be seen as exactly
    // one more. Without it, the release by same would take away a reference belonging to part.
    const uint32_t count = part->GetRefCount();
    ASSERT_EQ(part->QueryInterface(KFColorPartIID, &same), KRNoErr);
    EXPECT_EQ(same.Get(), part.Get());
    EXPECT_EQ(part->GetRefCount(), count + 1) << "a counted reference";
    EXPECT_EQ(part->QueryInterface(KFColorPartIID, nullptr), KRErrBadParameter);
    // The other ids are the image control's.
    TKRCountedPtr<TKFImageControlPart> control;
    TKFImageControlPart::Create(control);
    // The expected result is whatever a plain image control answers, both the error code and
    // whether a pointer came back, so this loop holds the two classes together without fixing the
    // answer itself.
    for (const KRInterfaceId* id : {&g_KFPartInterfaceID, &g_KFNodePartInterfaceID}) {
        TKRCountedPtr<IKRUnknown> a, b;
        EXPECT_EQ(part->QueryInterface(*id, &a), control->QueryInterface(*id, &b));
        EXPECT_EQ(a.Get() != nullptr, b.Get() != nullptr);
    }
    TKRCountedPtr<IKFPart> asPart;
    ASSERT_EQ(part->QueryInterface(g_KFPartInterfaceID, &asPart), KRNoErr);
    // Compares with AsPart rather than with the part pointer, because an interface inherited
    // beside other bases may lie at a different address within the same object.
    EXPECT_EQ(asPart.Get(), part->AsPart());

    TKRCountedPtr<TKFLeafPart> made;
    // Creation goes by the class name and returns a leaf part pointer. The dynamic_cast below then
    // shows that the name led to the real class and not to some default leaf.
    KFCreateDefaultPart(TKRString255("TKFColorPart"), 0, &made, true);
    EXPECT_TRUE(dynamic_cast<TKFColorPart*>(made.Get()));
}

TEST(ColorPartValues, BothFormsReadBackAndBoundPartsGetTheSixteenBitRecord)
{
    // The conversion to 16 bits multiplies by 65535, holds the result between 0 and 65535 and
    // drops the fraction: 0.5 gives 32767.5 and so 32767, 0.25 gives 16383.75 and so 16383, 1.5
    // gives 65535 and -0.25 gives 0. Even so, a value set in 16 bits must survive the trip through
    // floats: 1 is stored as 1 / 65535 and has to read back as 1, not 0.
    const struct {
        const char* name;
        uint32_t type;
        TKRFloatColor colo; // for 'colo'
        TKRColorRGB16 rgb;  // for 'RGBc'
        TKRFloatColor expectedColo;
        TKRColorRGB16 expectedRGB;
    } cases[] = {
        {"red in 16 bits",
         KFValueTypeRGBColor,
         {},
         TKRColorRGB16(65535, 0, 0),
         {1, 0, 0, 1},
         TKRColorRGB16(65535, 0, 0)},
        {"grey in floats, the alpha ignored",
         KFValueTypeColor,
         {0.5f, 0.5f, 0.5f, 0.2f},
         TKRColorRGB16(0, 0, 0),
         {0.5f, 0.5f, 0.5f, 1.0f},
         TKRColorRGB16(32767, 32767, 32767)},
        {"16 bits divided by 65535",
         KFValueTypeRGBColor,
         {},
         TKRColorRGB16(0x8000, 0x1234, 1),
         {0x8000 / 65535.0f, 0x1234 / 65535.0f, 1 / 65535.0f, 1.0f},
         TKRColorRGB16(0x8000, 0x1234, 1)},
        {"floats past the ends are kept, their 16-bit form is held",
         KFValueTypeColor,
         {1.5f, -0.25f, 0.25f, 0.0f},
         TKRColorRGB16(0, 0, 0),
         {1.5f, -0.25f, 0.25f, 1.0f},
         TKRColorRGB16(65535, 0, 16383)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFColorPart> part = NewPart();
        TKRCountedPtr<Listener> listener = Listener::Make();
        part->AddListener(listener);
        TKRCountedPtr<Member> member;
        TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
        part->AddProceduralMember(member);
        // The value goes in as an untyped pointer, and the type code beside it tells the part how
        // to read it, so the two must be chosen together. The cast gives both branches a common
        // pointer type.
        const void* value = c.type == KFValueTypeColor ? static_cast<const void*>(&c.colo) : &c.rgb;
        // The last two arguments are invalidate and notify. Notify alone is enough to reach the
        // bound parts.
        part->SetValue(value, c.type, false, true);
        const TKRFloatColor colo = Colo(part);
        // Exact comparison of floats holds here because floats are stored unchanged and the
        // expected value of a 16-bit channel is written as the same float division.
        EXPECT_EQ(colo.red, c.expectedColo.red);
        EXPECT_EQ(colo.green, c.expectedColo.green);
        EXPECT_EQ(colo.blue, c.expectedColo.blue);
        // The alphas passed in, 0.2 and 0, must both come back as 1.
        EXPECT_EQ(colo.alpha, 1.0f);
        EXPECT_EQ(RGB(part), c.expectedRGB);
        ASSERT_EQ(member->records.size(), 1u);
        // A bound part gets the 16-bit form even when the value was set in floats, so its handler
        // has one record layout to deal with.
        EXPECT_EQ(member->records[0].type, KFValueTypeRGBColor);
        EXPECT_EQ(TKRColorRGB16(member->records[0].red, member->records[0].green,
                                member->records[0].blue),
                  c.expectedRGB);
        EXPECT_TRUE(listener->codes.empty()) << "no message 5 from a set value";

        // The same again is stored and told again; without notify no one hears of it.
        part->SetValue(value, c.type, false, true);
        EXPECT_EQ(member->records.size(), 2u);
        part->SetValue(value, c.type, false, false);
        EXPECT_EQ(member->records.size(), 2u);
        // The local pointers let go in reverse order, the member and the listener before the part,
        // so both are detached while all three still exist.
        part->RemoveListener(listener);
        part->RemoveMember(member);
    }
}

// Separates the two effects a setter can have, invalidating and notifying, by watching the
// window's list of rectangles for the one and the bound member's records for the other.
TEST(ColorPartValues, SettersInvalidateAsAskedAndOtherTypesReachTheImageControl)
{
    TKRCountedPtr<KFFakeWindowPart> window;
    KFFakeWindowPart::Create(window, TKRPoint(200, 100));
    TKRCountedPtr<TKFColorPart> part = NewPart();
    window->AddChild(part);
    part->SetBounds(TKRRect(10, 10, 60, 30), false, false);
    TKRCountedPtr<Member> member;
    TKRCountedPtrOut<Member>(&member).AdoptNew(new Member);
    part->AddProceduralMember(member);

    const TKRColorRGB16 blue(0, 0, 65535);
    // Adding the part and giving it bounds may already have left rectangles in the list, so it is
    // emptied before the first step that is measured.
    window->invalidated.clear();
    part->SetValue(&blue, KFValueTypeRGBColor, false, false);
    EXPECT_TRUE(window->invalidated.empty());
    part->SetValue(&blue, KFValueTypeRGBColor, true, false);
    EXPECT_EQ(window->invalidated, std::vector<TKRRect>({TKRRect(10, 10, 60, 30)}))
        << "the same colour invalidates again";

    // SetColor invalidates and notifies; GetColor reads it.
    window->invalidated.clear();
    part->SetColor(TKRColorRGB16(0x1000, 0x2000, 0x3000));
    EXPECT_FALSE(window->invalidated.empty());
    // The two SetValue calls above passed notify as false, so the single record here can come from
    // SetColor alone.
    ASSERT_EQ(member->records.size(), 1u);
    EXPECT_EQ(member->records[0].green, 0x2000);
    TKRColorRGB16 read;
    part->GetColor(read);
    EXPECT_EQ(read, TKRColorRGB16(0x1000, 0x2000, 0x3000));

    // The popup swatch invalidates; choosable does not.
    window->invalidated.clear();
    part->SetChoosable(false);
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_FALSE(part->IsChoosable());
    part->SetPopupSwatch(false);
    EXPECT_FALSE(window->invalidated.empty());
    EXPECT_FALSE(part->HasPopupSwatch());

    // A state is the image control's value and leaves the colour alone.
    const int32_t pressed = KFImageStatePressed;
    // The type code picks the receiver: a 32-bit integer is taken as a state, not as a colour.
    // Reading the colour again afterwards shows that the two values are kept apart.
    part->SetValue(&pressed, KFValueTypeInt32, false, false);
    EXPECT_EQ(part->GetState(), KFImageStatePressed);
    EXPECT_EQ(RGB(part), TKRColorRGB16(0x1000, 0x2000, 0x3000));

    part->RemoveMember(member);
    window->Close();
}

// ---- the section

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the text just put in, so a replacement that contains the search
    // text is not replaced again. The search text must not be empty, since an empty one is found
    // at every position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Builds the text form of one colour: channels as decimal 16-bit numbers, one to a line, with CR
// LF endings. Red 100, green 0, blue 200 under ClrT gives the lines "ClrT {", "RedT 100", "GrnT
// 0", "BluT 200" and "}".
std::string ColourGroup(const char* key, int red, int green, int blue)
{
    return std::string(key) + " {\r\nRedT " + std::to_string(red) + "\r\nGrnT " +
           std::to_string(green) + "\r\nBluT " + std::to_string(blue) + "\r\n}\r\n";
}

// The record of a part around its section: the leaf part's tokens and the ones given.
std::string Record(TKFLeafPart* part, const std::string& own)
{
    // The leaf tokens are taken from the part itself, so a test spells out just the colour part's
    // own tokens. These have to follow the leaf's inside the section, because the result is
    // compared byte for byte.
    return KFPartRecord("TKFColorPart", "Colr {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

// The colour is written even when it is the default black, while Chos and PSwa appear just when
// their flag is off, in that order. A reader therefore has to take a missing flag as on, which the
// cases that leave one out check on the way back.
TEST(ColorPartSection, TheColourAlwaysAndTheFlagsOnlyWhenOff)
{
    const struct {
        const char* name;
        TKRColorRGB16 colour;
        bool choosable, popup;
        std::string own;
    } cases[] = {
        {"defaults", TKRColorRGB16(0, 0, 0), true, true, ColourGroup("ClrT", 0, 0, 0)},
        {"not choosable", TKRColorRGB16(65535, 32767, 0), false, true,
         ColourGroup("ClrT", 65535, 32767, 0) + "Chos 0\r\n"},
        {"no popup", TKRColorRGB16(1, 2, 3), true, false,
         ColourGroup("ClrT", 1, 2, 3) + "PSwa 0\r\n"},
        {"neither", TKRColorRGB16(0x1234, 0, 0xFFFF), false, false,
         ColourGroup("ClrT", 0x1234, 0, 0xFFFF) + "Chos 0\r\nPSwa 0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFColorPart> part = NewPart();
        part->SetValue(&c.colour, KFValueTypeRGBColor, false, false);
        part->SetChoosable(c.choosable);
        part->SetPopupSwatch(c.popup);
        const std::string written = KFWrittenRecord(part);
        // Checked against text built by hand before anything is read back, since a writer and a
        // reader sharing the same mistake would still pass a round trip.
        EXPECT_EQ(written, Record(part, c.own));

        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
        auto* back = dynamic_cast<TKFColorPart*>(read.Get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(RGB(back), c.colour);
        EXPECT_EQ(back->IsChoosable(), c.choosable);
        EXPECT_EQ(back->HasPopupSwatch(), c.popup);
        const std::string rewritten = KFWrittenRecord(back);
        // A part that was read writes version 1 where the new part wrote 0, and nothing else may
        // differ. The line after it shows that the text then stays the same through further
        // rounds.
        EXPECT_EQ(rewritten, Replaced(written, "PVrs 0", "PVrs 1"));
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(rewritten)), rewritten);
    }
}

TEST(ColorPartSection, TheColourIsReadOverTheOneBeforeAndImageTokensAreNotRead)
{
    // Two partial groups: the second keeps what the first gave.
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(
        KFPartRecord("TKFColorPart", "Colr {\r\nPSwa 0\r\nClrT {\r\nRedT 100\r\n}\r\n"
                                     "ClrT {\r\nBluT 200\r\n}\r\nStik 1\r\ntile 1\r\n"
                                     "Togl 0\r\nUnpr {\r\nImag 10000\r\n}\r\nChos 0\r\n}\r\n"));
    auto* part = dynamic_cast<TKFColorPart*>(read.Get());
    ASSERT_NE(part, nullptr);
    // Red 100 comes from the first group, blue 200 from the second, and green, given by neither,
    // keeps the default 0. Had the second group started from black, red would be 0.
    EXPECT_EQ(RGB(part), TKRColorRGB16(100, 0, 200));
    // Chos stands behind the image control's tokens in the record, so finding it off also shows
    // that the reader skipped those tokens, the nested Unpr group included, and went on to the end
    // of the section.
    EXPECT_FALSE(part->IsChoosable());
    EXPECT_FALSE(part->HasPopupSwatch());
    EXPECT_FALSE(part->IsSticky()) << "the image control's tokens are not the part's";
    EXPECT_TRUE(part->Toggles());
    EXPECT_FALSE(part->IsTiled());
    EXPECT_EQ(part->GetStateImageID(KFImageStateUnpressed), 0);
    // The order of the input is not kept: PSwa came first there, but the part writes its colour,
    // then Chos, then PSwa, with the two partial groups merged into one and the skipped tokens
    // gone.
    EXPECT_EQ(KFWrittenRecord(part),
              Record(part, ColourGroup("ClrT", 100, 0, 200) + "Chos 0\r\nPSwa 0\r\n"));
}

TEST(ColorPartSection, MalformedRecordsRaiseTheirError)
{
    const struct {
        const char* name;
        std::string section;
        KRErr code;
    } cases[] = {
        {"a colour that is no group", "ClrT 5\r\n", KRErrBadFormat},
        {"a colour group never closed", "ClrT {\r\nRedT 1\r\n", KRErrEndOfFile},
        {"a colour given as a word", "ClrT red\r\n", KRErrBadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RaisedError raised = Raised([&] {
            // The brace added here is meant to close Colr. In the case of the group never closed
            // it closes ClrT instead, so the record ends one brace short and the reader meets the
            // end of the data, not a format error.
            KFReadPartRecord(KFPartRecord("TKFColorPart", "Colr {\r\n" + c.section + "}\r\n"));
        });
        EXPECT_EQ(raised.code, c.code);
    }
}

// ---- the look, in a 32-bit offscreen

class ColorPartLook : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 40;
    static constexpr int32_t kHeight = 14;
    static constexpr uint32_t kBackground = 0x123456;

    void SetUp() override { ASSERT_TRUE(fResources.IsOpen()); }

    // The part drawn over the background; the pixels of one row as letters.
    std::string RowOf(TKFColorPart* part, int32_t y, const TKRRect& update) const
    {
        // Each call starts from a fresh canvas, so a pixel the part leaves alone shows the
        // background, which is in no entry of the key and comes out as a dot.
        KRPixelCanvas canvas(kWidth, kHeight, kBackground);
        part->DrawContent(canvas.Context(), update);
        return canvas.Row(y, 0, kWidth, fKey, fColours);
    }

    // Must stay declared before fColours, whose initialisers use it: members are initialised in
    // the order of their declaration.
    const TKRColorRGB16 fColour = TKRColorRGB16(0xC000, 0x4000, 0x2000);
    // Letter and colour go together by position: l is 'BkLi', v is 'BkVL', c the part's colour, d
    // 'BkDa', k the darker form of the part's colour and a the arrow. Changing the order of one
    // means changing the other.
    const std::string fKey = "lvcdka";
    const uint32_t fColours[6] = {KRPixelCanvas::Of(KFSchemeColor(KFCode("BkLi"))),
                                  KRPixelCanvas::Of(KFSchemeColor(KFCode("BkVL"))),
                                  KRPixelCanvas::Of(fColour),
                                  KRPixelCanvas::Of(KFSchemeColor(KFCode("BkDa"))),
                                  KRPixelCanvas::Of(KRDarkerColour(fColour)),
                                  kfcolour::kArrowColour.Pixel()};
    kfcolour::ResourceFile fResources;
};

TEST_F(ColorPartLook, RaisedSunkenAndDisabledWellsBesideTheArrow)
{
    // The 40 columns are two of edge, 27 of fill, two of edge and nine for the arrow. Without the
    // arrow the fill grows by nine to 36, and the edges stay two wide.
    const std::string fill(27, 'c');
    const std::string none(kfcolour::kArrowWidth, '.');
    const std::string arrow(kfcolour::kArrowWidth, 'a');
    const struct {
        const char* name;
        bool pressed, enabled, choosable, popup;
        std::string middle; // row 4, above the arrow
        std::string low;    // row 10, beside it
    } cases[] = {
        {"raised", false, true, true, true, "lv" + fill + "kd" + none, "lv" + fill + "kd" + arrow},
        {"sunken while pressed", true, true, true, true, "dk" + fill + "vl" + none,
         "dk" + fill + "vl" + arrow},
        {"disabled, filled light", false, false, true, true,
         "lv" + std::string(27, 'v') + "kv" + none, "lv" + std::string(27, 'v') + "kv" + arrow},
        {"no popup: the well to the edge", false, true, true, false,
         "lv" + std::string(36, 'c') + "kd", "lv" + std::string(36, 'c') + "kd"},
        {"not choosable: no arrow is loaded", false, true, false, true,
         "lv" + std::string(36, 'c') + "kd", "lv" + std::string(36, 'c') + "kd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFColorPart> part = NewPart();
        part->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
        part->SetColor(fColour);
        // The pressed look is set directly, so drawing is tested without any mouse tracking.
        part->SetPressedLook(c.pressed);
        part->SetEnabled(c.enabled);
        part->SetChoosable(c.choosable);
        part->SetPopupSwatch(c.popup);
        const TKRRect all(0, 0, kWidth, kHeight);
        EXPECT_EQ(RowOf(part, 4, all), c.middle);
        EXPECT_EQ(RowOf(part, 10, all), c.low);
        // Read after the rows, because the width is measured when the part is drawn.
        EXPECT_EQ(part->GetArrowWidth(), c.choosable && c.popup ? kfcolour::kArrowWidth : 0);
    }
}

TEST_F(ColorPartLook, TheArrowKeepsToTheUpdateRectangleAndItsWidthFollowsThePopup)
{
    TKRCountedPtr<TKFColorPart> part = NewPart();
    part->SetBounds(TKRRect(0, 0, kWidth, kHeight), false, false);
    part->SetColor(fColour);
    // Only the well's part of the bounds: the arrow's corner stays as it was.
    const std::string row = RowOf(part, 10, TKRRect(0, 0, 31, kHeight));
    EXPECT_EQ(row.substr(31), std::string(kfcolour::kArrowWidth, '.'));
    // The update starts at column 35, so of the arrow's columns 31 to 39 the first four keep the
    // background and the last five are painted.
    EXPECT_EQ(RowOf(part, 10, TKRRect(35, 0, kWidth, kHeight)).substr(31), "....aaaaa");
    // Drawing just a piece of the arrow must still leave its full width behind, since clicks are
    // divided between well and arrow by this number.
    EXPECT_EQ(part->GetArrowWidth(), kfcolour::kArrowWidth);
    // The popup switched off: the well and its clicks reach the right edge again.
    part->SetPopupSwatch(false);
    EXPECT_EQ(RowOf(part, 10, TKRRect(0, 0, kWidth, kHeight)).substr(37), "ckd");
    EXPECT_EQ(part->GetArrowWidth(), 0);
}

// ---- clicks

// The dialog the tests answer: it records the colour it starts at and the look of the
// part meanwhile, and confirms with the colour given or cancels.
struct ScriptedColourDialog {
    // The state is static because the dialog is installed as a plain function, which has no object
    // to keep it in.
    static inline int calls = 0;
    static inline bool confirm = false;
    static inline uint8_t answer[3] = {0, 0, 0};
    static inline uint8_t start[3] = {0, 0, 0};
    static inline TKFColorPart* part = nullptr;
    static inline bool pressedMeanwhile = false;

    // The three bytes carry the colour both ways: the start colour comes in, and the chosen one
    // goes out. On a cancel they are left as they came.
    static bool Run(uint8_t& red, uint8_t& green, uint8_t& blue)
    {
        ++calls;
        start[0] = red;
        start[1] = green;
        start[2] = blue;
        // Samples the look while the dialog would be on the screen, a moment a test cannot observe
        // once the click has run its course.
        pressedMeanwhile = part && part->HasPressedLook();
        if (!confirm)
            return false;
        red = answer[0];
        green = answer[1];
        blue = answer[2];
        return true;
    }
};

// A window at (100, 50) on the screen; the part in it at (30, 20), 100 x 24: a screen
// point (130 + x, 70 + y) is the part's (x, y).
class ColorPartClicks : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ASSERT_TRUE(fResources.IsOpen());
        KFFakeWindowPart::Create(fWindow, TKRPoint(300, 200));
        // The client area in screen coordinates, 300 by 200 to match the window's size. Its corner
        // is what turns the tracking's screen points into the part's.
        fWindow->Adopted()->client = TKRRect(100, 50, 400, 250);
        TKRCountedPtrOut<KRRecordingContext>(&fContext).AdoptNew(new KRRecordingContext);
        fWindow->context = fContext;
        fWindow->Adopted()->screen = fContext;
        TKFColorPart::Create(fPart);
        fWindow->AddChild(fPart);
        fPart->SetBounds(TKRRect(30, 20, 130, 44), false, false);
        fListener = Listener::Make();
        fPart->AddListener(fListener);
        // The dialog is one setting for the whole program, so the previous one is kept and put
        // back in TearDown.
        fBefore = KRSetColorDialog(ScriptedColourDialog::Run);
        ScriptedColourDialog::calls = 0;
        ScriptedColourDialog::confirm = false;
        ScriptedColourDialog::part = fPart.Get();
        ScriptedColourDialog::pressedMeanwhile = false;
    }
    void TearDown() override
    {
        // The hook and the bare pointer to the part are cleared before the part is let go, so the
        // scripted dialog is not left pointing at a part that may be gone. The window closes while
        // the application still stands.
        KRSetColorDialog(fBefore);
        ScriptedColourDialog::part = nullptr;
        fPart->RemoveListener(fListener);
        fPart = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        ApplicationTest::TearDown();
    }

    // Presses at the part's point, moves through the screen points with the button held
    // and lets go after the last; the loop runs what the press posted.
    TKFFlagPair Click(const TKRPoint& point, const std::vector<TKRPoint>& screenPoints)
    {
        fPump.input.buttons.assign(screenPoints.size(), true);
        // Rewinds the script, since some tests click more than once with the same pump.
        fPump.input.buttonReads = 0;
        fPump.input.positions = screenPoints;
        TKFFlagPair result;
        fPart->DispatchMouseDown(result, point, nullptr);
        // Counted between the press and the loop: the press just posts the tracking, and the loop
        // then runs it and empties the list, so the number would be lost afterwards.
        fPosted = app->CountDeferredActions();
        app->RunEventLoop();
        EXPECT_EQ(app->CountDeferredActions(), 0u);
        return result;
    }
    // The part drawn once, which measures its arrow.
    void Draw()
    {
        TKRRect bounds;
        fPart->GetLocalBounds(bounds);
        fPart->DrawContent(fContext, bounds);
    }

    kfcolour::ResourceFile fResources;
    KFScriptedPump fPump;
    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<KRRecordingContext> fContext;
    TKRCountedPtr<TKFColorPart> fPart;
    TKRCountedPtr<Listener> fListener;
    KRColorDialog fBefore = nullptr;
    uint32_t fPosted = 0;
};

// In the part's coordinates these are (10, 10), (20, 20) and (270, 10). The last lies beyond the
// part's width of 100.
const TKRPoint kInside(140, 80);
const TKRPoint kInsideToo(150, 90);
const TKRPoint kOutside(400, 80);

TEST_F(ColorPartClicks, TheDialogOpensOnlyForAReleaseOverTheWell)
{
    const struct {
        const char* name;
        std::vector<TKRPoint> path;
        bool confirm;
        int dialogs;
        TKRColorRGB16 after;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"released outside",
         {kInside, kOutside},
         true,
         0,
         TKRColorRGB16(0x8000, 0x4000, 0x20FF),
         {}},
        {"cancelled", {kInside}, false, 1, TKRColorRGB16(0x8000, 0x4000, 0x20FF), {}},
        {"out and in again, confirmed",
         {kInside, kOutside, kInsideToo},
         true,
         1,
         TKRColorRGB16(0x1200, 0x3400, 0x5600),
         {KFPartMessageValueChanged}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the first one's colour. Its blue, 0x20FF, has a low byte the
        // dialog cannot carry: the dialog sees 0x20, and a cancel must leave 0x20FF rather than
        // write back 0x2000.
        fPart->SetValue(&cases[0].after, KFValueTypeRGBColor, false, false);
        ScriptedColourDialog::calls = 0;
        ScriptedColourDialog::confirm = c.confirm;
        ScriptedColourDialog::answer[0] = 0x12;
        ScriptedColourDialog::answer[1] = 0x34;
        ScriptedColourDialog::answer[2] = 0x56;
        fListener->codes.clear();
        fWindow->invalidated.clear();
        const TKFFlagPair result = Click(TKRPoint(10, 10), c.path);
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
        EXPECT_EQ(fPosted, 1u) << "the tracking is posted";
        EXPECT_EQ(ScriptedColourDialog::calls, c.dialogs);
        if (c.dialogs) {
            // The high bytes of the colour, and the well already up.
            EXPECT_EQ(ScriptedColourDialog::start[0], 0x80);
            EXPECT_EQ(ScriptedColourDialog::start[1], 0x40);
            EXPECT_EQ(ScriptedColourDialog::start[2], 0x20);
            EXPECT_FALSE(ScriptedColourDialog::pressedMeanwhile);
        }
        // A confirmed byte becomes the high byte with a low byte of 0, so 0x12 gives 0x1200.
        EXPECT_EQ(RGB(fPart), c.after);
        // Unlike a value set by code, a colour the user confirms is told to listeners, once. A
        // cancel or a release outside tells them nothing.
        EXPECT_EQ(fListener->codes, c.codes);
        EXPECT_FALSE(fPart->HasPressedLook());
    }
}

TEST_F(ColorPartClicks, WithoutChoosingAClickIsHandledAndDoesNothing)
{
    fPart->SetChoosable(false);
    Draw();
    ScriptedColourDialog::confirm = true;
    // The second point lies where the arrow would be if the part could be chosen from, so both
    // regions are tried. Handled with nothing posted means the click is swallowed and does not
    // pass to what lies behind.
    for (const TKRPoint& at : {TKRPoint(10, 10), TKRPoint(99, 10)}) {
        const TKFFlagPair result = Click(at, {kInside});
        EXPECT_TRUE(result.IsHandled());
        EXPECT_TRUE(result.GetSecond());
        EXPECT_EQ(fPosted, 0u);
    }
    EXPECT_EQ(ScriptedColourDialog::calls, 0);
    EXPECT_TRUE(fListener->codes.empty());
}

TEST_F(ColorPartClicks, TheArrowStartsRightOfTheWellsLastColumn)
{
    // The part has to be drawn first: until then its arrow width is 0 and the press at the edge
    // would not be next to any arrow.
    Draw();
    ASSERT_EQ(fPart->GetArrowWidth(), kfcolour::kArrowWidth);
    ScriptedColourDialog::confirm = true;
    // x = right - arrow width is the well's: the tracking runs and the dialog opens.
    const int32_t edge = 100 - kfcolour::kArrowWidth;
    // The edge is 100 - 9 = 91. The press is at 91, but the release is at screen x 130 + 91 - 1 =
    // 220, the part's 90, which lies inside a swatch that ends at 91.
    Click(TKRPoint(edge, 10), {TKRPoint(130 + edge - 1, 80)});
    EXPECT_EQ(fPosted, 1u);
    EXPECT_EQ(ScriptedColourDialog::calls, 1);
    // One further right is the arrow's: no palette in this file, so nothing at all.
    fListener->codes.clear();
    // Pressed at the part's x 92, one column past the well. The count of dialogs must stay at the
    // 1 left by the click before.
    const TKFFlagPair result = Click(TKRPoint(edge + 1, 10), {TKRPoint(130 + edge + 1, 80)});
    EXPECT_TRUE(result.IsHandled());
    EXPECT_EQ(fPosted, 0u);
    EXPECT_EQ(ScriptedColourDialog::calls, 1);
    EXPECT_TRUE(fListener->codes.empty());
}

TEST_F(ColorPartClicks, TheDialogNeedsADrawingContext)
{
    ScriptedColourDialog::confirm = true;
    // OpenColorDialog is called directly, without a click, so the context is the one difference
    // between this part and the fixture's, whose window was given one in SetUp.
    TKRCountedPtr<TKFColorPart> loose = NewPart();
    loose->OpenColorDialog();
    EXPECT_EQ(ScriptedColourDialog::calls, 0) << "a part in no window opens nothing";
    fPart->OpenColorDialog();
    EXPECT_EQ(ScriptedColourDialog::calls, 1);
    EXPECT_EQ(RGB(fPart), TKRColorRGB16(0x1200, 0x3400, 0x5600));
}

TEST_F(ColorPartClicks, TheActionWithoutItsPartRaisesAndThePickerActionDoesNothing)
{
    TKFOpenPickerAction picker;
    EXPECT_EQ(picker.GetCommand(), 0);
    EXPECT_EQ(picker.GetTarget(), static_cast<TKFResponder*>(app.Get()));
    picker.DoIt();
    EXPECT_EQ(ScriptedColourDialog::calls, 0);

    // Building the action without a part is allowed. The missing part is raised as an error when
    // tracking begins.
    TKFColorButtonMouseAction action(nullptr, TKRPoint(1, 1), TKRRect(0, 0, 10, 10), true);
    EXPECT_TRUE(action.IsChoosable());
    TKRPoint first(1, 1), previous(1, 1), current(1, 1);
    const RaisedError raised =
        Raised([&] { action.TrackMouse(0, first, previous, current, false); });
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, KFColorPartSourcePath);

    // With its part: in and out of the swatch press and lift the well.
    TKFColorButtonMouseAction tracked(fPart, TKRPoint(5, 5), TKRRect(0, 0, 91, 24), true);
    EXPECT_EQ(tracked.GetSwatch(), TKRRect(0, 0, 91, 24));
    current = TKRPoint(5, 5);
    // The first argument is the phase: 0 for the press, 1 for a move, 2 for the release. Returning
    // the action itself keeps the tracking going. The press looks at the point even though the
    // moved flag is false.
    EXPECT_EQ(tracked.TrackMouse(0, first, previous, current, false), &tracked);
    EXPECT_TRUE(fPart->HasPressedLook());
    current = TKRPoint(95, 5);
    tracked.TrackMouse(1, first, previous, current, false);
    EXPECT_TRUE(fPart->HasPressedLook()) << "not moved: not looked at";
    tracked.TrackMouse(1, first, previous, current, true);
    EXPECT_FALSE(fPart->HasPressedLook()) << "on the arrow, outside the swatch";
    // Null ends the tracking. The last point, x 95, is outside the swatch that ends at 91, so the
    // release opens no dialog.
    EXPECT_EQ(tracked.TrackMouse(2, first, previous, current, false), nullptr);
    EXPECT_EQ(ScriptedColourDialog::calls, 0);
}

} // namespace kfcolorparttest
