// Text and dialog buttons: the face, focus ring and title of each state as a recording
// context sees them, Return and space on the first responder, the images following a
// change of size, the 63-byte title, and the dialog button's report of its id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFButtonTestSupport.h"
#include "KRTextStyle.h"
#include "controls/KFTextButtonPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFButtonResources.h"

namespace kftextbuttonparttest {

using namespace kfbuttontest;

// The colour of a scheme role in the recording context's own notation, ready to be compared with a
// recorded call.
std::string Colour(int32_t role) { return KRRecordingContext::Text(KFSchemeRoleColor(role)); }

class TextButtons : public ButtonClicks {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the resources are open before the button is made, so
        // that its images can be found when a drawing needs them.
        ButtonClicks::SetUp();
        ResourceFileBuilder b;
        kfbutton::AddButtonResources(b);
        OpenResources(b);
        fButton = Button<TKFTextButtonPart>();
        fButton->SetTitle(TKRString15("OK"));
    }
    void TearDown() override
    {
        // The first responder outlives a single test, so it is cleared while the button still
        // exists. The base fixture, set up first, is taken down last.
        KFSetFirstResponder(nullptr);
        fButton = nullptr;
        ButtonClicks::TearDown();
    }

    // What one drawing of the button records.
    std::vector<std::string> Drawn()
    {
        // A new context for each drawing starts with an empty log, so nothing has to be cleared,
        // unlike with the fixture's fContext.
        TKRCountedPtr<KRRecordingContext> context;
        TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
        TKRRect bounds;
        fButton->GetLocalBounds(bounds);
        fButton->DrawContent(context, bounds);
        return context->Calls();
    }
    static bool Is(const std::string& call, const std::string& name)
    {
        // The bracket is part of the comparison, so a name does not match a longer one that begins
        // with it: "DrawOffscreen" would not find "DrawOffscreenMasked(".
        return call.compare(0, name.size() + 1, name + "(") == 0;
    }
    static std::string Named(const std::vector<std::string>& calls, const std::string& name)
    {
        for (const std::string& call : calls)
            if (Is(call, name))
                return call;
        return "";
    }
    // The last call of the name before the title is drawn.
    static std::string ForTitle(const std::vector<std::string>& calls, const std::string& name)
    {
        // Later calls replace earlier ones, which leaves the setting in force when the title is
        // drawn. Calls after the title, such as those putting a colour back, are not reached.
        // Without a title the result is empty.
        std::string found;
        for (const std::string& call : calls) {
            if (Is(call, "DrawTextInRect"))
                return found;
            if (Is(call, name))
                found = call;
        }
        return "";
    }
    // Where the first image tile went: the focus ring covers the part, the face
    // leaves a border of 2.
    static std::string FirstTile(const std::vector<std::string>& calls)
    {
        // Takes the second bracketed rectangle of the call, by searching for "[" after the first
        // "]". At least one masked drawing must have been recorded; without one, substr throws
        // std::out_of_range and the test fails.
        const std::string call = Named(calls, "DrawOffscreenMasked");
        const size_t a = call.find('[', call.find(']') + 1);
        return call.substr(a, call.find(']', a) - a + 1);
    }

    TKRCountedPtr<LookButton<TKFTextButtonPart>> fButton;
};

struct LookCase {
    const char* name;
    bool enabled, focused, pressed;
    int32_t face, focus; // image states; -1: the ring is not drawn
    int32_t titleRole;
    // The button's bounds are 0 0 100 80. The title's rectangle lies one unit above them, and a
    // press moves it one right and one down, from [0 -1 100 79] to [1 0 101 80].
    const char* titleRect;
};

TEST_F(TextButtons, EachStateHasItsFaceRingAndTitleColour)
{
    // Focus and press each give the title role 18, and together they change nothing more. Disabled
    // goes before focused: the last two rows differ in focus alone and expect the same face, title
    // and missing ring.
    const LookCase cases[] = {
        {"normal", true, false, false, 1, 0, 31, "[0 -1 100 79]"},
        {"focused", true, true, false, 1, 1, 18, "[0 -1 100 79]"},
        {"pressed", true, false, true, 3, 0, 18, "[1 0 101 80]"},
        {"focused and pressed", true, true, true, 3, 1, 18, "[1 0 101 80]"},
        {"disabled", false, false, false, 0, -1, 30, "[0 -1 100 79]"},
        {"disabled and focused", false, true, false, 0, -1, 30, "[0 -1 100 79]"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        fButton->SetEnabled(c.enabled);
        // Set in every row, to the button or to nothing, so the focus of the row before does not
        // carry over.
        KFSetFirstResponder(c.focused ? fButton->AsResponder() : nullptr);
        std::vector<std::string> calls;
        // The pressed look is drawn by DrawHilite, which takes no context and records into the
        // fixture's own, so that log is cleared first. The other states are drawn through Drawn.
        if (c.pressed) {
            fContext->ClearCalls();
            fButton->DrawHilite(true);
            calls = fContext->Calls();
        } else {
            calls = Drawn();
        }
        EXPECT_EQ(fButton->GetFaceImage()->GetState(), c.face);
        if (c.focus >= 0) {
            EXPECT_EQ(fButton->GetFocusImage()->GetState(), c.focus);
            // The left and top edges are enough to tell the two images apart: a first tile at 0 0
            // belongs to the ring, one at 2 2 to the face inside its border.
            EXPECT_EQ(FirstTile(calls).substr(0, 5), "[0 0 ") << "the ring first";
        } else {
            EXPECT_EQ(FirstTile(calls).substr(0, 5), "[2 2 ") << "the face only";
        }
        EXPECT_EQ(ForTitle(calls, "SetTextColor"), "SetTextColor(" + Colour(c.titleRole) + ")");
        EXPECT_EQ(ForTitle(calls, "SetTextStyle"),
                  "SetTextStyle(" + KRRecordingContext::Text(*KRGetStandardTextStyle(2)) + ")");
        EXPECT_EQ(Named(calls, "DrawTextInRect"),
                  std::string("DrawTextInRect(") + c.titleRect + ", \"OK\", 2, 14)");
    }
}

TEST_F(TextButtons, ReturnAndSpaceClickTheFirstResponderWhenItCanBeUsed)
{
    KFSetFirstResponder(fButton->AsResponder());
    fPump.input.tickStep = 1;
    for (int16_t key : {int16_t(13), int16_t(32)}) {
        TKRPlatformEvent event;
        event.character = key;
        EXPECT_TRUE(KFDispatchCommandKey(fButton, &event)) << key;
    }
    // One press and one release for each of the two keys, in this order; the value change below is
    // likewise sent once per key.
    EXPECT_EQ(TakeLog(), Log({"pressed", "normal", "pressed", "normal"})) << "each flashes";
    EXPECT_EQ(Count(KFPartMessageValueChanged), 2);
    EXPECT_TRUE(fChain->keys.empty());

    // Another key, or a button that is disabled or hidden, passes the key on.
    struct KeyCase {
        const char* name;
        int16_t key;
        bool enabled, shown;
    };
    // Each row departs from a usable button in one way, so a click that wrongly happens points to
    // a single condition.
    const KeyCase cases[] = {
        {"another key", 'a', true, true},
        {"disabled", 13, false, true},
        {"hidden", 32, true, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        fButton->SetEnabled(c.enabled);
        fButton->SetShown(c.shown, false);
        fChain->keys.clear();
        TKRPlatformEvent event;
        event.character = c.key;
        EXPECT_FALSE(KFDispatchCommandKey(fButton, &event));
        EXPECT_EQ(fChain->keys, std::vector<int16_t>({c.key}));
        EXPECT_TRUE(TakeLog().empty());
        // Still the two clicks from the first half of the test; the count is not reset, so a third
        // would show here.
        EXPECT_EQ(Count(KFPartMessageValueChanged), 2);
        // Puts back what the row changed, so the next one starts from an enabled, visible button
        // again.
        fButton->SetEnabled(true);
        fButton->SetShown(true, false);
    }
}

TEST_F(TextButtons, TheFocusRingFollowsTheFirstResponder)
{
    KFSetFirstResponder(fButton->AsResponder());
    // The test asks for no drawing in between, so the ring's state has to follow the change of
    // responder and not wait for the next DrawContent.
    EXPECT_EQ(fButton->GetFocusImage()->GetState(), 1);
    KFSetFirstResponder(nullptr);
    EXPECT_EQ(fButton->GetFocusImage()->GetState(), 0);
}

TEST_F(TextButtons, TheImagesFollowAChangeOfSizeOnly)
{
    TKRRect bounds;
    Drawn(); // makes the images for the current size
    fButton->GetFaceImage()->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 100, 80));
    // From 30 to 170 and from 20 to 120 is 140 by 100. The images keep their own origin at 0 0, so
    // just the size of the new bounds reaches them.
    fButton->SetBounds(TKRRect(30, 20, 170, 120), true, false);
    fButton->GetFaceImage()->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 140, 100));
    fButton->GetFocusImage()->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 140, 100));
    // A move keeps the images as they are.
    fButton->SetBounds(TKRRect(40, 30, 180, 130), true, false);
    fButton->GetFaceImage()->GetBounds(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 140, 100));
}

TEST_F(TextButtons, TheTitleIsCutAt63BytesAndAnEqualTitleRedrawsNothing)
{
    // 62 letters and a two-byte accent make 64 bytes. A cut at exactly 63 would split the accent,
    // so the whole character is dropped and 62 bytes remain.
    const std::string flat(62, 'x');
    const std::string text = flat + "\xC3\xA9" + "abcdef";
    fButton->SetTitle(TKRDynamicString(text.c_str()));
    EXPECT_EQ(std::string(fButton->GetTitle().GetCString()), flat);
    fWindow->invalidated.clear();
    // The long text is given again, not the cut one. It has to be compared as it would be stored,
    // or it would differ from the title each time and redraw.
    fButton->SetTitle(TKRDynamicString(text.c_str()));
    EXPECT_TRUE(fWindow->invalidated.empty());

    const TKRString15 cancel("Cancel");
    fButton->SetValue(&cancel, KFValueTypeString, false, false);
    TKRString63 value;
    fButton->GetValue(&value, KFValueTypeString);
    EXPECT_EQ(std::string(value.GetCString()), "Cancel");
    const int32_t number = 5;
    // Unlike the static text part, which writes a number as its title, the button takes strings
    // and leaves its title alone here, even with both flags true.
    fButton->SetValue(&number, KFValueTypeInt32, true, true);
    EXPECT_EQ(std::string(fButton->GetTitle().GetCString()), "Cancel") << "other types ignored";
}

TEST_F(TextButtons, ADialogButtonReportsItsIdAfterItsValueChangeAndNeverAnnounces)
{
    TKRCountedPtr<LookButton<TKFDialogButtonPart>> button = Button<TKFDialogButtonPart>();
    button->SetSendsActivation(true);
    // Already the first responder: the click itself brings nothing to the front.
    KFSetFirstResponder(button->AsResponder());
    // Cleared after the button became first responder, so that messages sent for that change are
    // not taken for those of the click.
    fChain->codes.clear();
    Click(button, {kInside});
    // The listener hears of the value change alone, although activation is switched on. The report
    // of the id goes to the chain, and after the value change, so the order in the next check
    // matters.
    EXPECT_EQ(fListener->codes, std::vector<uint32_t>({KFPartMessageValueChanged}));
    EXPECT_EQ(fChain->codes,
              std::vector<uint32_t>({KFPartMessageValueChanged, KFPartMessageDialogButton}));
    // A dialog button that was given no id reports -1.
    EXPECT_EQ(fChain->ids, std::vector<int16_t>({-1}));

    button->SetDialogButtonID(2);
    Click(button, {kInside});
    // The ids are not cleared between the clicks, so the -1 of the first stays in front of the new
    // 2.
    EXPECT_EQ(fChain->ids, std::vector<int16_t>({-1, 2}));
}

} // namespace kftextbuttonparttest
