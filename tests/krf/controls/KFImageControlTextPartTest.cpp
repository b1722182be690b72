// The image control with text: its record (the title always, each colour only when its
// role is not the text role, a colour read on top of black without a role), the
// 255-byte title, and its drawing in every state, enabled and disabled, with the
// disabled title in the scheme's disabled-text colour over real pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCheckboxTestSupport.h"
#include "KROffscreen.h"
#include "controls/KFImageControlTextPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRUIImageBytes.h"

namespace kfimagecontroltextparttest {

using namespace kfcheckboxtest;

// Seven empty look groups in the order the record writes them. Both expected records below place
// this block between the leaf tokens and the title, so the looks must keep this sequence.
const char kEmptyLooks[] = "Unpr {\r\n}\r\nMOvr {\r\n}\r\nUPHl {\r\n}\r\nPrsd {\r\n}\r\n"
                           "PMOv {\r\n}\r\nPHil {\r\n}\r\nDisa {\r\n}\r\n";

// Wraps the tokens in the part's own "Ticp" section before reading. The closing brace follows the
// tokens directly, so each token line passed in has to end with its own line break.
TKRCountedPtr<TKFImageControlTextPart> ReadText(const std::string& tokens)
{
    return ReadAs<TKFImageControlTextPart>("TKFImageControlTextPart",
                                           "Ticp {\r\n" + tokens + "}\r\n");
}

// Compares the whole record with a literal, so token order and spacing count too. Both colours
// have role 31 here and are left out, while the title is written even when empty.
TEST(ImageControlTextRecord, ADefaultPartWritesItsTitleButNoColour)
{
    TKRCountedPtr<TKFImageControlTextPart> part;
    TKFImageControlTextPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFImageControlTextPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("Ticp"));
    EXPECT_EQ(part->GetPressedTextColor().role, 31);
    EXPECT_EQ(part->GetUnpressedTextColor().role, 31);
    EXPECT_EQ(KFWrittenRecord(part),
              "PCls {\r\nClsN \"TKFImageControlTextPart\"\r\nPExt ''''\r\nRClN "
              "\"TKFImageControlTextPart\"\r\nTicp {\r\nPInT {\r\nCrID -1\r\n}\r\nPPsT 0,0\r\nPSzT "
              "0,0\r\nTarg 0\r\nPVrs 0\r\n" +
                  std::string(kEmptyLooks) + "Titl \"\"\r\n}\r\n}\r\n");
}

// Each case is read from tokens, checked through the getters, written, and then read and written
// once more.
TEST(ImageControlTextRecord, ColoursAreWrittenOnlyAwayFromTheTextRole)
{
    struct Case {
        const char* name;
        std::string tokens;
        KFFillAttributes pressed, unpressed;
        std::string written; // after the image control's tokens
    };
    const KFFillAttributes text = KFImageControlTextDefaultColor;
    // Reading accepts the groups in another order than writing uses: the third case reads UTCo,
    // PTCo, Titl and writes Titl, then UTCo. Its PTCo names the text role and so disappears from
    // the output.
    const Case cases[] = {
        {"a title alone", "Titl \"Go\"\r\n", text, text, "Titl \"Go\"\r\n"},
        {"channels alone give the colour, without a role",
         "PTCo {\r\nRedT 4096\r\nGrnT 8192\r\nBluT 12288\r\n}\r\n",
         KFFillAttributes(4096, 8192, 12288, 0), text,
         "Titl \"\"\r\nPTCo {\r\nRedT 4096\r\nGrnT 8192\r\nBluT 12288\r\n}\r\n"},
        {"the text role is left out, another role is written",
         "UTCo {\r\nCLID HlCl\r\n}\r\nPTCo {\r\nCLID TxVD\r\n}\r\nTitl \"x\"\r\n", text,
         KFFillAttributes(0, 0, 0, 18), "Titl \"x\"\r\nUTCo {\r\nCLID HlCl\r\n}\r\n"},
        {"an empty group is black without a role", "UTCo {\r\n}\r\n", text,
         KFFillAttributes(0, 0, 0, 0),
         "Titl \"\"\r\nUTCo {\r\nRedT 0\r\nGrnT 0\r\nBluT 0\r\n}\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFImageControlTextPart> part = ReadText(c.tokens);
        // The lines below dereference the part, so a failed read has to end the test here.
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->GetPressedTextColor() == c.pressed);
        EXPECT_EQ(part->GetPressedTextColor().GetColor(), c.pressed.GetColor());
        EXPECT_TRUE(part->GetUnpressedTextColor() == c.unpressed);
        const std::string written = KFWrittenRecord(part);
        // The leaf tokens come from the part itself, so this comparison tests only the looks, the
        // title and the colours. The literal in the default-part test covers the leaf tokens.
        EXPECT_EQ(written,
                  KFPartRecord("TKFImageControlTextPart", "Ticp {\r\n" + KFLeafTokens(part) +
                                                              kEmptyLooks + c.written + "}\r\n"));
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written) << "byte for byte";
    }
}

// The limit counts bytes, yet a character is kept whole or dropped. In the second case 254 bytes
// and a two-byte character make 256; a plain cut at 255 would keep half of that character, so only
// the 254 remain.
TEST(ImageControlTextRecord, ATitleBeyond255BytesIsCutToWholeCharacters)
{
    // One accented letter as two UTF-8 bytes.
    const std::string e = "\xC3\xA9";
    const struct {
        std::string title, kept;
    } cases[] = {
        {std::string(300, 'k'), std::string(255, 'k')},
        {std::string(254, 'k') + e + "tail", std::string(254, 'k')},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFImageControlTextPart> part = ReadText("Titl \"" + c.title + "\"\r\n");
        ASSERT_TRUE(part);
        EXPECT_EQ(KFText(part->GetTitle()), c.kept) << c.title.size();
    }
}

// ---- drawing

class ImageControlText : public ControlWindow {
protected:
    // The base sets up before the part is added. The part is 40 by 20 and away from the origin, so
    // a drawing check that sees [0 0 40 20] also shows that it draws in its own coordinates.
    void SetUp() override
    {
        ControlWindow::SetUp();
        fPart = Add<TKFImageControlTextPart>(TKRRect(30, 20, 70, 40));
        fPart->SetTitle(TKRString15("Go"));
        // One image for all the states leaves the title's colour and position as the differences
        // between looks.
        for (int32_t s = 0; s < KFImageStateCount; ++s)
            fPart->SetStateImage(s, 10000);
        // The pressed colour has channels and no role, the unpressed one only role 18, so a mix-up
        // of the two shows in the log.
        fPart->SetPressedTextColor(KFFillAttributes(0x1111, 0x2222, 0x3333, 0));
        fPart->SetUnpressedTextColor(KFFillAttributes(0, 0, 0, 18));
    }
    void TearDown() override
    {
        // Lets go of the part before the base takes its own setup down.
        fPart = nullptr;
        ControlWindow::TearDown();
    }
    TKRCountedPtr<TKFImageControlTextPart> fPart;
};

// Runs every state twice, enabled and then disabled. Disabling replaces the title's colour but not
// its shift, which depends on the state alone.
TEST_F(ImageControlText, EachLookHasItsColourAndThePressedOnesMove)
{
    const std::string pressed = KRRecordingContext::Text(TKRColorRGB16(0x1111, 0x2222, 0x3333));
    const std::string unpressed = Colour(18);
    for (bool enabled : {true, false}) {
        fPart->SetEnabled(enabled);
        for (int32_t s = 0; s < KFImageStateCount; ++s) {
            SCOPED_TRACE(std::to_string(s) + (enabled ? "" : " disabled"));
            fPart->SetState(s);
            // State 5 looks pressed here, though its value is not.
            const bool down = s == 1 || s == 4 || s == 5;
            const Log calls = Drawn(fPart);
            // The image stays in place even in the pressed looks; only the title moves.
            EXPECT_EQ(ImageTargets(calls), Log({"[0 0 40 20]"}));
            // Filtered to these two calls, the log ends with colour, title, colour, which is why
            // the checks below count from the end.
            const Log title = Only(calls, {"SetTextColor", "DrawTextInRect"});
            ASSERT_GE(title.size(), 2u);
            // The last colour set before the title, and the title's rectangle.
            EXPECT_EQ(title[title.size() - 3],
                      "SetTextColor(" + (enabled ? (down ? pressed : unpressed) : Colour(30)) +
                          ")");
            // In states 1, 4 and 5 the title's rectangle moves one pixel right and down, from [0 0
            // 40 20] to [1 1 41 21].
            EXPECT_EQ(title[title.size() - 2], std::string("DrawTextInRect(") +
                                                   (down ? "[1 1 41 21]" : "[0 0 40 20]") +
                                                   ", \"Go\", 2, 12)");
            EXPECT_TRUE(Is(title.back(), "SetTextColor")) << "given back";
        }
    }
}

// State 1 must take its colour from PTCo and state 0 from UTCo. The channels 1, 2, 3 are so close
// to black that a rounded or replaced colour would not match.
TEST_F(ImageControlText, AColourReadAsChannelsAloneDrawsInExactlyThem)
{
    TKRCountedPtr<TKFImageControlTextPart> read =
        ReadText("PSzT 40,20\r\nTitl \"Go\"\r\nPTCo {\r\nRedT 4096\r\nGrnT 8192\r\nBluT "
                 "12288\r\n}\r\nUTCo {\r\nRedT 1\r\nGrnT 2\r\nBluT 3\r\n}\r\n");
    ASSERT_TRUE(read);
    fWindow->AddChild(read);
    const struct {
        int32_t state;
        TKRColorRGB16 colour;
    } cases[] = {{1, TKRColorRGB16(4096, 8192, 12288)}, {0, TKRColorRGB16(1, 2, 3)}};
    for (const auto& c : cases) {
        read->SetState(c.state);
        const Log title = Only(Drawn(read), {"SetTextColor"});
        // Exactly two calls: the title's colour and the one set after it. Only the first is
        // compared.
        ASSERT_EQ(title.size(), 2u);
        EXPECT_EQ(title[0], "SetTextColor(" + KRRecordingContext::Text(c.colour) + ")") << c.state;
    }
}

TEST_F(ImageControlText, AHiddenPartDrawsNothing)
{
    fPart->SetShown(false, false);
    EXPECT_TRUE(Drawn(fPart).empty());
}

// Combines disabled with the pressed state: disabling picks the text colour, while the state still
// moves the title by one pixel.
TEST_F(ImageControlText, ADisabledTitleIsInTheDisabledTextColourOverItsImage)
{
    fPart->SetEnabled(false);
    fPart->SetState(KFImageStatePressed);
    KRMemoryOffscreen target(40, 20);
    target.Fill32(0xFF000000u);
    TKRCountedPtr<TKRGraphicContext> context;
    KRMakeGraphicContext(&target, &context);
    ASSERT_NE(context.Get(), nullptr);
    // The context made for the offscreen also records its calls, so a single drawing gives both
    // pixels and a log. The cast yields null for another kind of context, hence the check after
    // it.
    auto* recording = dynamic_cast<KRRecordingContext*>(context.Get());
    ASSERT_NE(recording, nullptr);
    // Draws directly in the part's own coordinates, which start at 0,0 like the target's.
    fPart->DrawContent(context, TKRRect(0, 0, 40, 20));
    // The pressed image (10000, the same in every state here) in real pixels.
    EXPECT_EQ(target.Pixel32(20, 10) & 0xFFFFFF, kfcheckbox::ImagePixel(10000));
    const Log title = Only(recording->Calls(), {"SetTextColor", "DrawTextInRect"});
    ASSERT_EQ(title.size(), 3u) << "the pressed colour is not set while disabled";
    EXPECT_EQ(title[0], "SetTextColor(" + Colour(30) + ")");
    EXPECT_EQ(title[1], "DrawTextInRect([1 1 41 21], \"Go\", 2, 12)");
}

// Creates the part from its class name alone; the cast then proves that the concrete type came
// back and not just some leaf part.
TEST(ImageControlTextRegistry, IsRegisteredUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> part;
    KFCreateDefaultPart(TKRString255("TKFImageControlTextPart"), 0, &part, true);
    ASSERT_TRUE(part);
    EXPECT_NE(dynamic_cast<TKFImageControlTextPart*>(part.Get()), nullptr);
}

} // namespace kfimagecontroltextparttest
