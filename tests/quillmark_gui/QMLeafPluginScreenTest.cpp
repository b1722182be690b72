// The leaf-part plug-in on the screen: its "Leaf Part" section, built from the program's
// 'Node' 128, filled from a part of a document windoid and shown in a floating windoid
// beside it, over a desktop made as a program makes it. The desktop, check box and
// header artwork is the test's own. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "lists/KFCollapsiblePart.h"
#include "support/KFCheckboxResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFEditTextResources.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

constexpr uint32_t kGround = 0xF0EEE8;
constexpr uint32_t kEdited = 0x4080D0;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);

int32_t CodeOf(const char* id)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(id[i]);
    return static_cast<int32_t>(code);
}

class LeafPluginOnScreen : public ApplicationTest {
protected:
    KFScopedEditorBuild editor{true};
};

TEST_F(LeafPluginOnScreen, FilledFromAPartInAWindoid)
{
    // The program's own resource data, then the artwork over it (the current file).
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile data(path, false, false);
    ASSERT_EQ(data.GetOpenError(), KRNoErr) << QM_DATA_FILE;
    ResourceFileBuilder b;
    KFAddDesktopArtwork(b);
    KFAddCollapsibleArtwork(b);
    kfcheckbox::AddCheckboxImages(b);
    kfedittext::AddEditTextResources(b);
    OpenResources(b);
    KFScopedMonitors monitors{
        TKRRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))};

    TKRWindowInfo info;
    info.kind = KRWindowKindDialog;
    info.bounds = kDesktopOnScreen;
    TKRCountedPtr<TKFDesktopWindow> desktop;
    KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
    ASSERT_TRUE(desktop);

    // The edited window: a document windoid with one part in it.
    TKRWindowInfo editedInfo;
    editedInfo.bounds = TKRRect(30, 40, 330, 260);
    editedInfo.title = TKRString255("Edited window");
    TKRCountedPtr<TKFWindoidPart> edited;
    TKFWindoidPart::Create(edited, editedInfo, KFWindoidKindDocument);
    TKRCountedPtr<ColourPart> editedGround;
    TKRCountedPtrOut<ColourPart>(&editedGround).AdoptNew(new ColourPart(kGround));
    edited->AddContentPart(editedGround, false);
    TKRCountedPtr<ColourPart> part;
    TKRCountedPtrOut<ColourPart>(&part).AdoptNew(new ColourPart(kEdited));
    part->SetBounds(TKRRect(24, 36, 24 + 120, 36 + 48), false, false);
    part->SetPartID(static_cast<int32_t>(KFCode("Swch")));
    part->SetWebLink(TKRString255("http://example.invalid/swatch"));
    part->SetStoredClassName(TKRString255("TQMSwatchPart"));
    part->GetPartInfo().helpListID = 1200;
    part->GetPartInfo().helpIndex = 3;
    part->GetPartInfo().constraints = TKFConstraints(1, 1, 0, 0);
    part->GetPartInfo().erasesBackground = 1;
    part->SetGroupFlag(1);
    edited->AddContentPart(part, false);

    // The plug-in in a floating panel, as the property drawer shows it.
    TKRWindowInfo panelInfo;
    panelInfo.bounds = TKRRect(360, 20, 360 + 260, 20 + 540);
    TKRCountedPtr<TKFWindoidPart> panel;
    TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
    TKRCountedPtr<ColourPart> ground;
    TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
    ground->SetBounds(TKRRect(0, 0, 260, 540), false, false);
    panel->AddContentPart(ground, false);
    TKRCountedPtr<QMPartEditorPlugin> plugin;
    QMPartEditorPlugin::Create(plugin);
    ASSERT_TRUE(plugin);
    plugin->SetBounds(TKRRect(6, 6, 254, 6), false, false);
    panel->AddContentPart(plugin, false);
    plugin->UpdatePanelFromPart(part);

    // The edited window is the active one, as while its part is selected.
    panel->RefreshKind();
    panel->Show(true, false);
    edited->RefreshKind();
    // The ground under the title bar the kind gave the window.
    TKRCountedPtr<TKFTitleBarAdornment> titleBar;
    edited->GetTitleBar(titleBar);
    ASSERT_TRUE(titleBar);
    TKRRect bar;
    titleBar->GetBoundsInParent(bar);
    editedGround->SetBounds(TKRRect(0, bar.bottom, 300, 220), false, false);
    edited->Show(true, true);

    Pump pump;
    pump.desktop = desktop;
    HWND handle = static_cast<HWND>(desktop->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\leaf-plugin.bmp", screen));

    // The edited part shows in its window.
    TKRRect r;
    part->GetLocalBounds(r);
    part->LocalToScreenRect(r);
    uint32_t pixel = KRScreenPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(NearScaled(pixel, kEdited, 1.0)) << std::hex << pixel;
    // Each check box shows the image of the part's flag, in the middle of its image.
    auto boxPixel = [&](const char* id) {
        auto* box = dynamic_cast<TKFCheckboxPart*>(plugin->FindPartByIDPtr(CodeOf(id), nullptr));
        EXPECT_NE(box, nullptr) << id;
        if (!box)
            return 0u;
        TKRRect image = box->GetImageBounds();
        box->LocalToScreenRect(image);
        return KRScreenPixel((image.left + image.right) / 2, (image.top + image.bottom) / 2);
    };
    const struct {
        const char* id;
        bool on;
    } boxes[] = {{"Enbl", true}, {"Shwn", true},  {"Eras", true},  {"GrpP", true}, {"ConL", true},
                 {"ConT", true}, {"ConR", false}, {"EnbS", false}, {"Focs", false}};
    for (const auto& box : boxes) {
        pixel = boxPixel(box.id);
        const uint32_t expected = kfcheckbox::ImagePixel(box.on ? 10001 : 10000);
        EXPECT_TRUE(NearScaled(pixel, expected, 1.0)) << box.id << ": " << std::hex << pixel;
    }
    // The section's expanded arrow stands at the top of the panel.
    auto* section = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[0]);
    ASSERT_NE(section, nullptr);
    TKRRect arrow = section->GetArrowRect();
    section->LocalToScreenRect(arrow);
    pixel = KRScreenPixel((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2);
    const KFCollapsibleArtwork art;
    const uint32_t expanded = (uint32_t(art.expanded.rgb[0]) << 16) |
                              (uint32_t(art.expanded.rgb[1]) << 8) | art.expanded.rgb[2];
    EXPECT_TRUE(NearScaled(pixel, expanded, 1.0)) << std::hex << pixel;

    panel->Close();
    panel = nullptr;
    edited->Close();
    edited = nullptr;
    plugin = nullptr;
    desktop = nullptr;
    KFCloseDesktopWindow();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace
