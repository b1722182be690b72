// The browser on the screen with the program's resource data: a browser part over two
// temporary folders of preset files in a document window, the second folder collapsed,
// the first current and framed; a browser window's content part with two groups as tabs
// over folders of files with previews of their own, one section collapsed; the program's
// preset dialog on a folder list of files
// with previews, one selected with its large preview, title and comment; and the new-options
// dialog of the program's data. A picture of the screen is kept under the build folder
// for each.
#include "QMBrowserScene.h"
#include "QMBrowserTabsScene.h"
#include "QMPresetDialogScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "QMEditorScreenSupport.h"
#include "browser/KFNewOptions.h"
#include "core/KFEditorBuild.h"
#include "support/KRScreenshot.h"
#include "windows/KFDialogCalls.h"

using namespace qmscreen;

namespace {

// The sum of a screen pixel's three channels.
int Brightness(uint32_t pixel)
{
    return int((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
}

} // namespace

TEST(BrowserOnScreen, TwoFolderSectionsTheCurrentFramedTheOtherCollapsed)
{
    // The browser lives in the editor, whose sections answer the collapsible interface.
    KFScopedEditorBuild editor{true};
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    QMBrowserScene scene;
    ASSERT_TRUE(scene.Start());

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\browser.bmp", screen));

    // One section a folder; the current one wears the highlight frame down its left edge
    // (a blended line: nearer the highlight than the section beside it), the other none;
    // the collapsed one is no taller than its header.
    const std::vector<QMBrowserScene::SectionEdge> sections = scene.Sections();
    ASSERT_EQ(sections.size(), 2u);
    const uint32_t highlight = QMBrowserScene::Highlight();
    auto distance = [](uint32_t a, uint32_t b) {
        int sum = 0;
        for (int shift : {0, 8, 16})
            sum += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
        return sum;
    };
    for (const QMBrowserScene::SectionEdge& s : sections) {
        const uint32_t edge = KRScreenPixel(s.onScreen.x, s.onScreen.y) & 0xFFFFFF;
        const uint32_t inside = KRScreenPixel(s.inside.x, s.inside.y) & 0xFFFFFF;
        if (s.current) {
            EXPECT_LT(distance(edge, highlight) + 60, distance(inside, highlight))
                << std::hex << edge << " " << inside << " " << highlight;
        } else {
            EXPECT_LT(distance(edge, inside), 40) << std::hex << edge << " " << inside;
            EXPECT_LT(s.height, 60) << "the collapsed section shows its header only";
        }
    }

    scene.Stop();
    StopEditorScreen(app, desktop);
}

TEST(BrowserOnScreen, TwoGroupsAsTabsWithPreviewsAndACollapsedSection)
{
    KFScopedEditorBuild editor{true};
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    {
        QMBrowserTabsScene scene;
        ASSERT_TRUE(scene.Start()) << scene.Failure();

        ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\browser-tabs.bmp", screen));

        EXPECT_EQ(scene.TabNames(), (std::vector<std::string>{"Brushes", "Shapes"}));
        EXPECT_EQ(scene.CurrentTab(), 1);
        // The first file's cell shows its own picture, not the family's icon: the
        // inactive window's veil pales it, but its strongest channel stays its colour's.
        const TKRPoint at = scene.FirstPreviewOnScreen();
        const uint32_t pixel = KRScreenPixel(at.x, at.y) & 0xFFFFFF;
        auto strongest = [](uint32_t c) {
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            return r >= g && r >= b ? 0 : (g >= b ? 1 : 2);
        };
        auto spread = [](uint32_t c) {
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            return std::max({r, g, b}) - std::min({r, g, b});
        };
        EXPECT_EQ(strongest(pixel), strongest(scene.FirstPreviewColour()))
            << std::hex << pixel << " " << scene.FirstPreviewColour();
        EXPECT_GT(spread(pixel), 24) << "no grey: " << std::hex << pixel;
        const int32_t collapsed = scene.CollapsedHeight();
        EXPECT_GT(collapsed, 0);
        EXPECT_LT(collapsed, 60) << "the collapsed section shows its header only";
        scene.Stop();
    }
    StopEditorScreen(app, desktop);
}

TEST(BrowserOnScreen, TheNewOptionsDialogOfTheProgramsData)
{
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    TKRCountedPtr<TKFBaseWindow> dialog;
    KFCreateDialog(KFNewOptionsDialog, dialog);
    ASSERT_TRUE(dialog);
    ASSERT_NE(dynamic_cast<TKFNewOptions*>(dialog.Get()), nullptr);
    dialog->MovePlatformTo(TKRPoint(80, 80));
    dialog->Show(true, false);

    ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\new-options.bmp", screen));

    // Every control of the tree is there; the check box draws its box over the ground.
    for (int32_t id : {KFNewOptionsNewID, KFNewOptionsPresetID, KFNewOptionsWizardID,
                       KFNewOptionsCancelID, KFNewOptionsSizeID, KFNewOptionsSkipID})
        EXPECT_NE(KFFindDialogPart(dialog, id), nullptr) << std::hex << id;
    TKFLeafPart* skip = KFFindDialogPart(dialog, KFNewOptionsSkipID);
    ASSERT_NE(skip, nullptr);
    TKRRect bounds;
    skip->GetLocalBounds(bounds);
    TKRPoint box(bounds.left + 5, (bounds.top + bounds.bottom) / 2);
    // The size row ends 14 pixels above the box's part: its middle is bare ground.
    TKRPoint ground(box.x, bounds.top - 7);
    skip->LocalToScreenPoint(box);
    skip->LocalToScreenPoint(ground);
    EXPECT_GT(Brightness(KRScreenPixel(box.x, box.y)),
              Brightness(KRScreenPixel(ground.x, ground.y)) + 150)
        << std::hex << KRScreenPixel(box.x, box.y) << " " << KRScreenPixel(ground.x, ground.y);
    // The buttons stand on their face, the program's normal face colour near their left
    // edge inside its frame, where the title does not reach.
    for (int32_t id :
         {KFNewOptionsNewID, KFNewOptionsPresetID, KFNewOptionsWizardID, KFNewOptionsCancelID}) {
        TKFLeafPart* button = KFFindDialogPart(dialog, id);
        ASSERT_NE(button, nullptr);
        button->GetLocalBounds(bounds);
        TKRPoint inside(bounds.left + 5, (bounds.top + bounds.bottom) / 2);
        button->LocalToScreenPoint(inside);
        const uint32_t face = KRScreenPixel(inside.x, inside.y) & 0xFFFFFF;
        EXPECT_TRUE(KRNearColor(face, 0x5C7EC4, 24)) << std::hex << id << " " << face;
    }

    KFCloseDialog(dialog);
    dialog = nullptr;
    StopEditorScreen(app, desktop);
}

TEST(BrowserOnScreen, ThePresetDialogWithPreviewsAndTheSelectionsLargePreview)
{
    KFScopedEditorBuild editor{true};
    TKRCountedPtr<KFTestApplication> app;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    ASSERT_NO_FATAL_FAILURE(StartEditorScreen(app, desktop));
    {
        QMPresetDialogScene scene;
        ASSERT_TRUE(scene.Start());
        TKFBaseWindow* dialog = scene.Dialog();
        dialog->MovePlatformTo(TKRPoint(60, 60));
        dialog->Show(true, false);

        ASSERT_NO_FATAL_FAILURE(RunScreenPump(desktop, app));
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\preset-dialog.bmp", screen));

        // The selected file's name and its comment from the folder's description file,
        // each drawn so that it reads on the dialog's ground: across its first line, pixels
        // stand far from the ground at the box's empty right end.
        TKRRect titleBox, commentBox;
        EXPECT_EQ(scene.Title(&titleBox), "Round") << "the selected file's name in the title";
        EXPECT_EQ(scene.Comment(&commentBox), "Soft edges for washes");
        auto standingOut = [&](const TKRRect& r) {
            const int ground = Brightness(KRScreenPixel(r.right - 3, r.top + 3));
            int count = 0;
            for (int32_t y = r.top + 4; y < r.top + 18 && y < r.bottom; y += 3)
                for (int32_t x = r.left; x < r.right; ++x)
                    if (std::abs(Brightness(KRScreenPixel(x, y)) - ground) > 300)
                        ++count;
            return count;
        };
        EXPECT_GT(standingOut(titleBox), 8) << "the title reads on its ground";
        EXPECT_GT(standingOut(commentBox), 8) << "the comment reads on its ground";
        // The grid's scroll bar draws the program's artwork: an arrow's dark triangle in
        // its top cell, the light track below it.
        const TKRRect bar = scene.ScrollBarOnScreen();
        ASSERT_FALSE(bar.IsEmpty());
        const int32_t middle = (bar.left + bar.right) / 2;
        EXPECT_TRUE(KRNearColor(KRScreenPixel(middle, bar.top + 11) & 0xFFFFFF, 0x323646, 24))
            << std::hex << KRScreenPixel(middle, bar.top + 11);
        EXPECT_TRUE(
            KRNearColor(KRScreenPixel(middle, (bar.top + bar.bottom) / 2) & 0xFFFFFF, 0xB0B0C0, 24))
            << std::hex << KRScreenPixel(middle, (bar.top + bar.bottom) / 2);
        // The large preview shows the selected file's picture: its colour above the
        // band across it.
        const TKRRect box = scene.LargePreviewOnScreen();
        ASSERT_FALSE(box.IsEmpty());
        const uint32_t pixel = KRScreenPixel((box.left + box.right) / 2, box.top + 8) & 0xFFFFFF;
        EXPECT_TRUE(KRNearColor(pixel, scene.SelectedColour(), 24))
            << std::hex << pixel << " " << scene.SelectedColour();
        scene.Stop();
    }
    StopEditorScreen(app, desktop);
}
