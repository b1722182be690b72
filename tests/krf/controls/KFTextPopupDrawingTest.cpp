// The text pop-up's drawing into a recording context: the title and the menu area with
// their flags, the face and shadow, the arrow's place, the chosen item as text (cut to
// its rectangle, faded when disabled), as a divider line or as its icon, and what the
// update rectangle and the drawing options leave out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "controls/KFTextPopupPart.h"
#include "menus/KFMenu.h"
#include "parts/KFNodePart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTextPopupResources.h"
#include "support/KRRecordingContext.h"

namespace kftextpopupdrawingtest {

using namespace kfpopup;

// Hands its children the recording context.
class ContextNode : public TKFNodePart {
public:
    void GetDrawingContext(TKRCountedPtr<IKRGraphicContext>& out) override { out = context.Get(); }
    TKRCountedPtr<KRRecordingContext> context;
};

std::string Rgb(const TKRColorRGB16& c) { return KRRecordingContext::Text(c); }

// The calls of these names, in order.
std::vector<std::string> Only(const KRRecordingContext& context,
                              const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    for (const std::string& call : context.Calls())
        for (const std::string& name : names)
            if (call.compare(0, name.size() + 1, name + "(") == 0)
                kept.push_back(call);
    return kept;
}

// The colour each text is drawn in: the last colour set before it.
std::vector<std::string> TextColours(const KRRecordingContext& context)
{
    std::vector<std::string> colours;
    std::string current = "none";
    for (const std::string& call : context.Calls()) {
        if (call.compare(0, 13, "SetTextColor(") == 0)
            current = call.substr(13, call.size() - 14);
        else if (call.compare(0, 15, "DrawTextInRect(") == 0)
            colours.push_back(current);
    }
    return colours;
}

// A pop-up titled "Size:" at (0, 0), 200 x 24, in a node that hands out a recording
// context: the title is 5 characters of 7 pixels, so the title area is (0, 0, 39, 24),
// the menu area (39, 0, 200, 24) and the chosen item's rectangle (45, 2, 190, 24).
class PopupDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fResources.IsOpen());
        // The items' colour (role 31) told apart from the title's black.
        g_KRColorScheme.SetTextBaseColor(TKRColorRGB16(0x1000, 0x2000, 0x8000));
        g_KRColorScheme.SetRampValue(31, 0.4f);
        ASSERT_NE(KFSchemeRoleColor(31), TKRColorRGB16(0, 0, 0));
        TKRCountedPtrOut<ContextNode>(&fNode).AdoptNew(new ContextNode);
        TKRCountedPtrOut<KRRecordingContext>(&fNode->context).AdoptNew(new KRRecordingContext);
        fNode->SetBounds(TKRRect(0, 0, 400, 100), false, false);
        TKFTextPopupPart::Create(fPopup);
        fNode->AddChild(fPopup);
        fPopup->SetBounds(TKRRect(0, 0, 200, 24), false, false);
        fPopup->SetTitle(TKRString15("Size:"));
        fPopup->SetMenuID(kColoursMenu);
    }
    void TearDown() override
    {
        if (fPopup)
            fPopup->Disconnect();
        if (fNode)
            fNode->Close();
        g_KRColorScheme = fScheme;
    }
    KRRecordingContext& Context() { return *fNode->context; }
    // The calls of one drawing of the update rectangle, after the title was measured.
    void Draw(const TKRRect& update = TKRRect(0, 0, 200, 24))
    {
        TKRRect title, menu;
        fPopup->GetRects(title, menu);
        Context().ClearCalls();
        fPopup->DrawContent(fNode->context.Get(), update);
    }
    int Images() { return Context().Count("DrawOffscreenMasked"); }

    const TKRColorScheme fScheme = g_KRColorScheme;
    ResourceFile fResources;
    TKRCountedPtr<ContextNode> fNode;
    TKRCountedPtr<TKFTextPopupPart> fPopup;
};

TEST_F(PopupDrawing, TheTitleTheArtworkTheArrowAndTheChosenItemInTheirPlaces)
{
    fPopup->SetSelectedItem(kGreenAt, false);
    TKRColorRGB16 before(1, 2, 3);
    Context().SetTextColor(before);
    Draw();
    EXPECT_EQ(fPopup->GetMeasuredTitleWidth(), 39);
    const std::vector<std::string> text = Only(Context(), {"DrawTextInRect", "TruncateText"});
    const std::vector<std::string> expected = {
        "DrawTextInRect([0 0 39 24], \"Size:\", 1, 14)",
        "TruncateText(\"Green\", 145, 32)",
        "DrawTextInRect([45 2 190 24], \"Green\", 1, 12)",
    };
    EXPECT_EQ(text, expected);
    EXPECT_EQ(TextColours(Context()),
              std::vector<std::string>({Rgb(TKRColorRGB16(0, 0, 0)), Rgb(KFSchemeRoleColor(31))}));
    const std::vector<std::string> colours = Context().CallsNamed("SetTextColor");
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back(), "SetTextColor(" + Rgb(before) + ")") << "put back";
    // The shadow, the face and the arrow, 8 pixels in from the right, centred.
    const std::vector<std::string> images = Context().CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images[0].find("[39 0 200 24]"), std::string::npos) << images[0];
    EXPECT_NE(images[1].find("[39 0 200 24]"), std::string::npos) << images[1];
    EXPECT_NE(images[2].find("[184 9 192 15]"), std::string::npos) << images[2];
    EXPECT_EQ(fPopup->GetShadowImage()->GetState(), 1);
    EXPECT_EQ(fPopup->GetFaceImage()->GetState(), 1);
    for (const std::string& call : Context().CallsNamed("SetTextStyle"))
        EXPECT_EQ(call,
                  "SetTextStyle(" + KRRecordingContext::Text(fPopup->GetPopupTextStyle()) + ")")
            << "the pop-up's style, then back to the context's own";
}

TEST_F(PopupDrawing, TheTitleIsMeasuredOnceUntilTheMenuOrTitleIsSetAgain)
{
    TKRRect title, menu;
    fPopup->GetRects(title, menu);
    EXPECT_EQ(title, TKRRect(0, 0, 39, 24));
    EXPECT_EQ(menu, TKRRect(39, 0, 200, 24));
    Context().charWidth = 10;
    fPopup->GetRects(title, menu);
    EXPECT_EQ(title.right, 39) << "kept while not 0";
    fPopup->SetMenuID(kSizesMenu);
    EXPECT_EQ(fPopup->GetMeasuredTitleWidth(), 0);
    fPopup->GetRects(title, menu);
    EXPECT_EQ(title.right, 54) << "5 characters of 10 + 4";
    fPopup->SetTitle(TKRString15("Colour:"));
    fPopup->GetRects(title, menu);
    EXPECT_EQ(menu.left, 74);

    // Without a drawing context nothing is measured: the width stays 0 for the next call.
    TKRCountedPtr<TKFTextPopupPart> alone;
    TKFTextPopupPart::Create(alone);
    alone->SetBounds(TKRRect(0, 0, 100, 20), false, false);
    alone->SetTitle(TKRString15("Size:"));
    alone->GetRects(title, menu);
    EXPECT_EQ(alone->GetMeasuredTitleWidth(), 0);
    EXPECT_EQ(menu, TKRRect(0, 0, 100, 20));
}

TEST_F(PopupDrawing, OnlyTheAreasTheUpdateMeetsAreDrawn)
{
    fPopup->SetSelectedItem(kRedAt, false);
    Draw(TKRRect(0, 0, 30, 24));
    EXPECT_EQ(Context().Count("DrawTextInRect"), 1) << "the title alone";
    EXPECT_EQ(Images(), 0);
    Draw(TKRRect(100, 0, 150, 24));
    ASSERT_EQ(Context().Count("DrawTextInRect"), 1) << "the item alone";
    EXPECT_NE(Context().CallsNamed("DrawTextInRect")[0].find("\"Red\""), std::string::npos);
    EXPECT_EQ(Images(), 2) << "face and shadow; the arrow lies outside";
    Draw(TKRRect(0, 30, 200, 40));
    EXPECT_EQ(Context().Count("DrawTextInRect"), 0);
    EXPECT_EQ(Images(), 0);
}

TEST_F(PopupDrawing, ADividerIsALineAndAOneSpaceItemItsIcon)
{
    fPopup->SetSelectedItem(kDividerAt, false);
    Draw();
    EXPECT_EQ(Only(Context(), {"SetPenColor", "MoveTo", "LineTo"}),
              std::vector<std::string>({"SetPenColor(" + Rgb(KFSchemeRoleColor(21)) + ")",
                                        "MoveTo(45, 13)", "LineTo(190, 13)",
                                        "SetPenColor(" + Rgb(TKRColorRGB16(0, 0, 0)) + ")"}))
        << "in role 21, then the pen as it was";
    EXPECT_EQ(Context().Count("DrawTextInRect"), 1) << "the title only";

    fPopup->SetSelectedItem(kIconAt, false);
    Draw();
    const std::vector<std::string> images = Context().CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(images.size(), 4u);
    EXPECT_NE(images[3].find("[45 2 57 14]"), std::string::npos)
        << "at its own size: " << images[3];
    EXPECT_EQ(Context().Count("DrawTextInRect"), 1);
    EXPECT_EQ(Context().Count("LineTo"), 0);

    // Without an icon a one-space item draws nothing.
    fPopup->SetItemIconID(kIconAt, -1);
    Draw();
    EXPECT_EQ(Images(), 3);
    EXPECT_EQ(Context().Count("DrawTextInRect"), 1);
}

TEST_F(PopupDrawing, ATextTooWideIsCutAndADisabledPopupFadesItsItemAndDropsTheShadow)
{
    fPopup->SetSelectedItem(kLongAt, false);
    Draw();
    const std::vector<std::string> items = Context().CallsNamed("DrawTextInRect");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].find(kLongName), std::string::npos) << items[1];
    EXPECT_NE(items[1].find("\"Ultramarine of the .\""), std::string::npos) << items[1];

    fPopup->SetEnabled(false);
    fPopup->SetSelectedItem(kBlueAt, false);
    Draw();
    EXPECT_EQ(Images(), 2) << "the face and the arrow";
    EXPECT_EQ(fPopup->GetFaceImage()->GetState(), 0);
    EXPECT_EQ(TextColours(Context()),
              std::vector<std::string>({Rgb(TKRColorRGB16(0, 0, 0)), Rgb(KFSchemeRoleColor(30))}));
}

TEST_F(PopupDrawing, TheOptionsLeaveOutTheArtworkOrTheItemAndNoMenuDrawsNothing)
{
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFPartRecord(
        "TKFTextPopupPart", "TxtP {\r\nMenu 200\r\nTitl \"Size:\"\r\nDrwB 0\r\n}\r\n"));
    ASSERT_TRUE(read);
    fPopup->Disconnect();
    fPopup = TKRCountedPtr<TKFTextPopupPart>(static_cast<TKFTextPopupPart*>(read.Get()));
    fNode->AddChild(fPopup);
    fPopup->SetBounds(TKRRect(0, 0, 200, 24), false, false);
    Draw();
    EXPECT_EQ(Images(), 1) << "the arrow alone";
    EXPECT_EQ(Context().Count("DrawTextInRect"), 2);

    fPopup->SetDrawSelectedItem(false);
    Draw();
    EXPECT_EQ(Context().Count("DrawTextInRect"), 1) << "the title alone";

    // A disconnected pop-up has let its menu go.
    fPopup->Disconnect();
    EXPECT_EQ(fPopup->GetMenu(), nullptr);
    Draw();
    EXPECT_TRUE(Context().Calls().empty());
}

} // namespace kftextpopupdrawingtest
