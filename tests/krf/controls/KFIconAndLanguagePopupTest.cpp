// The icon pop-up (its 'Icon' token, its icon drawn faint or opaque as the mouse comes
// and goes, the whole part as its menu area) and the language pop-up (the application's
// languages after the record's menu, never written, the text pop-up's after-read step
// left out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRPixelFX.h"
#include "controls/KFIconPopupPart.h"
#include "controls/KFLanguagePopupMenu.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFTextPopupResources.h"

namespace kficonandlanguagepopuptest {

using namespace kfpopup;

// Keeps the transparency each image is drawn with.
class TransparencyContext : public KRRecordingContext {
public:
    // The transparency is noted first and the call then goes on to the base class, so the usual
    // call log still holds the draw and CallsNamed("DrawOffscreenMasked") finds it.
    void DrawOffscreenMasked(const TKRPixelBufferInfo* source, const TKRRect& srcRect,
                             const TKRRect& dstRect, const TKRRect& clipRect, TKRPixelFX* engine,
                             bool blitFlag, bool effectFlag) override
    {
        // A draw without an engine is noted as -1, which cannot be mistaken for the 0.0 of an
        // opaque icon or the 0.3 of a faint one.
        transparencies.push_back(engine ? engine->transparency : -1.0f);
        KRRecordingContext::DrawOffscreenMasked(source, srcRect, dstRect, clipRect, engine,
                                                blitFlag, effectFlag);
    }
    // One entry for each masked draw, in call order. It grows until IconPopupInWindow::Drawn()
    // takes the entries and empties it.
    std::vector<float> transparencies;
};

// Builds the text a pop-up is expected to write: its leaf tokens, taken from the part itself, then
// own, both inside one 'TxtP' section. The tests so spell out just the pop-up's own tokens. A
// non-empty own must end in a line break, because the closing brace follows directly.
std::string Record(TKFLeafPart* part, const std::string& own)
{
    return KFPartRecord(part->GetClassName(), "TxtP {\r\n" + KFLeafTokens(part) + own + "}\r\n");
}

// Reads a part from a record that holds own and no leaf tokens. T has to match className.
template <class T> TKRCountedPtr<T> Read(const char* className, const std::string& own)
{
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(KFPartRecord(className, "TxtP {\r\n" + own + "}\r\n"));
    // The cast gives null when the reader made a part of another class, so callers can check the
    // result before they use it.
    return TKRCountedPtr<T>(dynamic_cast<T*>(part.Get()));
}

class IconPopup : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test looks for icon 120
    // while the resource file is closed.
    void SetUp() override { ASSERT_TRUE(fResources.IsOpen()); }
    ResourceFile fResources;
};

TEST_F(IconPopup, ItsIconTokenFollowsTheTextPopupsAndIconZeroWritesNothing)
{
    TKRCountedPtr<TKFIconPopupPart> popup;
    TKFIconPopupPart::Create(popup);
    EXPECT_STREQ(popup->GetClassName(), "TKFIconPopupPart");
    EXPECT_EQ(popup->GetSectionKey(), KFCode("TxtP"));
    EXPECT_EQ(popup->GetIconID(), 0);
    // -1 means that there is no title area, which differs from 0: a title area that has no
    // measured width yet.
    EXPECT_EQ(popup->GetMeasuredTitleWidth(), -1) << "no title area";
    EXPECT_EQ(KFWrittenRecord(popup), Record(popup, ""));

    // Tokens are accepted in another order than they are written: "Icon 120" read before the menu
    // and the title comes out after both. Icon 0 reads as no icon and leaves no token behind.
    const struct {
        const char* name;
        std::string read;
        std::string written;
        int16_t icon;
    } cases[] = {
        {"an icon", "Icon 120\r\n", "Icon 120\r\n", kIconID},
        {"after the text pop-up's tokens", "Icon 120\r\nMenu 200\r\nTitl \"Tint\"\r\n",
         "Menu 200\r\nTitl \"Tint\"\r\nIcon 120\r\n", kIconID},
        {"icon 0", "Icon 0\r\n", "", 0},
        {"an icon without its resource is kept", "Icon 99\r\n", "Icon 99\r\n", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKRCountedPtr<TKFIconPopupPart> read = Read<TKFIconPopupPart>("TKFIconPopupPart", c.read);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetIconID(), c.icon);
        // Of the ids in the table only 120 has an icon resource. Icon 99 keeps its id without an
        // image, so the id alone does not tell whether something can be drawn.
        EXPECT_EQ(read->GetIconDisplay().HasImage(), c.icon == kIconID);
        const std::string written = KFWrittenRecord(read);
        EXPECT_EQ(written, Record(read, c.written));
        // The written text, read and written once more, must come out the same, leaf tokens
        // included.
        EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
    }
}

TEST_F(IconPopup, TheWholePartIsTheMenuAreaUntilATitleIsRead)
{
    TKRCountedPtr<TKFIconPopupPart> popup =
        Read<TKFIconPopupPart>("TKFIconPopupPart", "Icon 120\r\n");
    popup->SetBounds(TKRRect(0, 0, 16, 16), false, false);
    // (0, 0) and (15, 15) are the first and the last pixel inside the 16 x 16 bounds, so the menu
    // area has to reach both corners.
    for (const TKRPoint& p : {TKRPoint(0, 0), TKRPoint(15, 15), TKRPoint(8, 2)}) {
        EXPECT_EQ(popup->HitTestAreas(p), KFTextPopupMenuArea) << p.x << "," << p.y;
        EXPECT_TRUE(popup->HasCursorAt(p, nullptr));
    }
    // (40, 40) lies outside the 16 x 16 bounds: the cursor answer does not depend on the point.
    EXPECT_TRUE(popup->HasCursorAt(TKRPoint(40, 40), nullptr)) << "always";
    // A menu read keeps the whole part the menu area; its title taken, or a title or
    // style read, is measured again (here without a context: nothing to measure yet).
    const struct {
        std::string read;
        int32_t width;
    } cases[] = {
        {"Menu 200\r\n", -1},
        {"MnuT 1\r\nMenu 200\r\n", 0},
        {"Titl \"T\"\r\n", 0},
        {"TSty {\r\nFace 1\r\n}\r\n", 0},
    };
    // Each record is read into a new part, so a width measured for one case cannot carry over to
    // the next.
    for (const auto& c : cases) {
        popup = Read<TKFIconPopupPart>("TKFIconPopupPart", c.read);
        EXPECT_EQ(popup->GetMeasuredTitleWidth(), c.width) << c.read;
    }
}

// A window at (100, 50) with an icon pop-up at (10, 10), 16 x 16; the pending area is
// drawn into the window's context as soon as a part asks for it.
class IconPopupInWindow : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, because TearDown here still needs
        // app.
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        AddPopupResources(b);
        OpenResources(b);
        KFFakeWindowPart::Create(fWindow, TKRPoint(200, 100));
        fWindow->Adopted()->client = TKRRect(100, 50, 300, 150);
        TKRCountedPtrOut<TransparencyContext>(&fContext).AdoptNew(new TransparencyContext);
        // The window and its adopted window draw into the same context, so a draw lands in one log
        // whichever way it goes. Both hold plain pointers, so fContext has to live until the
        // window is closed.
        fWindow->context = fContext.Get();
        fWindow->Adopted()->screen = fContext.Get();
    }
    void TearDown() override
    {
        // Queued work is dropped before the pop-up and the window go, so nothing runs later
        // against parts that are gone. fPopup may be null already, as a test can release it
        // itself.
        app->DropQueued();
        if (fPopup)
            fPopup->Disconnect();
        fPopup = nullptr;
        fWindow->Close();
        fWindow = nullptr;
        ApplicationTest::TearDown();
    }
    void Make(const std::string& own)
    {
        fPopup = Read<TKFIconPopupPart>("TKFIconPopupPart", own);
        ASSERT_TRUE(fPopup);
        fWindow->AddChild(fPopup);
        // In the window the part covers (10, 10) to (26, 26). With the client area at (100, 50)
        // that is (110, 60) to (126, 76) on the screen, the base of the menu position expected
        // below.
        fPopup->SetBounds(TKRRect(10, 10, 26, 26), false, false);
        fWindow->passOrder = {fPopup.Get()};
        fWindow->MarkVisibilityStale();
    }
    // Hands over the transparencies noted since the last call and empties the list, so each step
    // sees just its own draws.
    std::vector<float> Drawn()
    {
        std::vector<float> drawn = fContext->transparencies;
        fContext->transparencies.clear();
        return drawn;
    }

    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<TransparencyContext> fContext;
    TKRCountedPtr<TKFIconPopupPart> fPopup;
};

TEST_F(IconPopupInWindow, TheIconIsFaintUntilTheMouseComesAndOpaqueAtOnceWhenItDoes)
{
    Make("Icon 120\r\nMenu 200\r\nTitl \"Tint\"\r\n");
    fContext->ClearCalls();
    fPopup->DrawContent(fContext.Get(), TKRRect(0, 0, 16, 16));
    // Exactly one draw is expected. Transparency 0.0 is opaque, so 0.3 lets some of the background
    // through.
    EXPECT_EQ(Drawn(), std::vector<float>({0.3f})) << "only the icon, faint";
    const std::vector<std::string> images = fContext->CallsNamed("DrawOffscreenMasked");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images[0].find("[0 0 12 12]"), std::string::npos) << "at its image bounds";
    EXPECT_EQ(fContext->Count("DrawTextInRect"), 0) << "no title, no item";

    // The steps share one pop-up and build on each other: entering makes it hot, moving keeps it
    // hot and leaving makes it faint again. Their order matters.
    const struct {
        const char* name;
        int how; // 0 entered, 1 moved, 2 exited
        bool hot;
        float drawn;
    } steps[] = {
        {"entered", 0, true, 0.0f},
        {"moved", 1, true, 0.0f},
        {"exited", 2, false, 0.3f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptied before each step, so a rectangle found afterwards was asked for by this step.
        fWindow->updateRects.clear();
        if (s.how == 0)
            fPopup->MouseEntered(TKRPoint(3, 3), nullptr);
        else if (s.how == 1)
            fPopup->MouseMoved(TKRPoint(4, 4), nullptr);
        else
            fPopup->MouseExited(nullptr);
        EXPECT_EQ(fPopup->IsHot(), s.hot);
        EXPECT_FALSE(fWindow->updateRects.empty()) << "drawn at once";
        const std::vector<float> drawn = Drawn();
        // back() needs a non-empty list. A step may draw more than once, and the last draw is what
        // stays visible.
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), s.drawn);
    }
}

TEST_F(IconPopupInWindow, WithoutAnIconItDrawsNothingAndStillPopsItsMenuUpAnywhere)
{
    // The screen is 800 x 600, so the expected menu corner (119, 61) is far from its right and
    // bottom edges.
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    Make("Menu 202\r\n");
    ASSERT_EQ(fPopup->CountItems(), 2);
    fContext->ClearCalls();
    fPopup->DrawContent(fContext.Get(), TKRRect(0, 0, 16, 16));
    EXPECT_TRUE(fContext->Calls().empty());
    TKFFlagPair result;
    // (1, 1) is close to the part's corner. The press opens the menu there because no title was
    // read and the whole part is the menu area.
    fPopup->DispatchMouseDown(result, TKRPoint(1, 1), nullptr);
    EXPECT_TRUE(result.IsHandled());
    EXPECT_TRUE(fPopup->IsMenuShowing());
    TKRCountedPtr<TKFMenuPart> part;
    fPopup->GetMenu()->GetMenuPart(part);
    ASSERT_TRUE(part);
    TKRRect client;
    part->GetClientRect(client);
    // The menu area starts one pixel left of the part: (109, 60) to (126, 76) on the
    // screen, its anchor 10 in and 15 up from its bottom-left.
    EXPECT_EQ(client.left, 109 + 10);
    // y grows downwards, so 15 up from the bottom at 76 gives 61.
    EXPECT_EQ(client.top, 76 - 15);
    app->DropQueued();
    fPopup->Disconnect();
    fPopup = nullptr;
}

// ---- the language pop-up

class LanguagePopup : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        AddPopupResources(b);
        OpenResources(b);
        // The last name is split because a hex escape runs on over hex digits: the "a" after \xA7
        // would be taken as part of it.
        const char* names[3] = {"English", "Deutsch",
                                "Fran\xC3\xA7"
                                "ais"};
        const char* codes[3] = {"EN", "DE", "FR"};
        for (int i = 0; i < 3; ++i) {
            // Names and codes are appended in step, so one index gives a language's name in the
            // first list and its code in the second.
            app->fLanguageNames.Append(TKRDynamicString(names[i]));
            app->fLanguageCodes.Append(KRKeyFromString(codes[i]));
        }
    }
};

TEST_F(LanguagePopup, TheLanguagesFollowTheRecordsItemsAndAreNeverWritten)
{
    TKRCountedPtr<TKFLanguagePopupMenu> popup =
        Read<TKFLanguagePopupMenu>("TKFLanguagePopupMenu", "Menu 202\r\nTitl \"Language:\"\r\n");
    ASSERT_TRUE(popup);
    EXPECT_STREQ(popup->GetClassName(), "TKFLanguagePopupMenu");
    EXPECT_EQ(popup->GetSectionKey(), KFCode("TxtP"));
    // Menu 202 brings two items, Small and Large, and the application adds three languages.
    ASSERT_EQ(popup->CountItems(), 5);
    const char* expected[5] = {"Small", "Large", "English", "Deutsch",
                               "Fran\xC3\xA7"
                               "ais"};
    for (int16_t i = 0; i < 5; ++i) {
        TKRString255 text;
        popup->GetItemText(i, text);
        EXPECT_EQ(KFText(text), expected[i]) << i;
    }
    // The fourth item is German: its command is its code.
    KFMenuPartNotice notice{3, static_cast<int32_t>(KRKeyFromString("DE")), {}};
    // The message carries the notice's address as a number. Index 3 counts from 0: Small, Large,
    // English, Deutsch.
    popup->HandleMessage(KFMenuItemChosenMessage, nullptr, reinterpret_cast<intptr_t>(&notice));
    EXPECT_EQ(popup->GetSelectedAction(), static_cast<int32_t>(KRKeyFromString("DE")));
    EXPECT_EQ(popup->GetSelectedItem(), 3);
    // Selecting by index has to change the command as well: item 4 is the third language, so its
    // code FR becomes the selected action.
    popup->SetSelectedItem(4, false);
    EXPECT_EQ(popup->GetSelectedAction(), static_cast<int32_t>(KRKeyFromString("FR")));

    const std::string written = KFWrittenRecord(popup);
    // Neither the added languages nor the changed selection reaches the record. Had the languages
    // been stored, the next read would add them a second time.
    EXPECT_EQ(written, Record(popup, "Menu 202\r\nTitl \"Language:\"\r\n"));
    // Read again, the languages come once more, after the record's items.
    TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(written);
    EXPECT_EQ(static_cast<TKFLanguagePopupMenu*>(again.Get())->CountItems(), 5);
    EXPECT_EQ(KFWrittenRecord(again), written);
}

TEST_F(LanguagePopup, TheTextPopupsAfterReadStepDoesNotRunAndNoApplicationAddsNothing)
{
    TKRCountedPtr<TKFLanguagePopupMenu> popup =
        Read<TKFLanguagePopupMenu>("TKFLanguagePopupMenu", "Imag 300\r\n");
    EXPECT_EQ(popup->GetFaceImageID(), 300) << "not reset";
    EXPECT_EQ(popup->GetFaceImage(), nullptr) << "not made again";
    EXPECT_FALSE(popup->GetPartInfo().invalidatesWhole);
    // The record names no menu, so the count is 0 + 3.
    EXPECT_EQ(popup->CountItems(), 3) << "the languages alone";
    EXPECT_EQ(KFWrittenRecord(popup), Record(popup, "Imag 300\r\n"));

    // The application is taken away just for the read, which is when the languages are added, and
    // put back before the checks so that the rest of the test and TearDown find it again. The two
    // items left are those of menu 202.
    KFSetApplication(nullptr);
    popup = Read<TKFLanguagePopupMenu>("TKFLanguagePopupMenu", "Menu 202\r\n");
    KFSetApplication(app);
    EXPECT_EQ(popup->CountItems(), 2);
}

} // namespace kficonandlanguagepopuptest
