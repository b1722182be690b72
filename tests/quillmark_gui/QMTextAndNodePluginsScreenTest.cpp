// The static-text, edit-text, scroll-part, linear-slider, window, dialog and
// image-control plug-ins on the screen: each built from the program's panels, filled
// from a part of a document windoid and shown in a floating windoid beside it with the
// sections above its own folded (the window's own section stays open above the
// dialog's), over a desktop made as a program makes it. The desktop, check box and
// header artwork is the test's own. A picture of each screen is kept under the build
// folder.
#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KREventLoop.h"
#include "KRFile.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFImageControlPart.h"
#include "controls/KFLinearSliderPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "core/KFEditorBuild.h"
#include "editors/parteditors/QMDialogPEP.h"
#include "editors/parteditors/QMEditTextPEP.h"
#include "editors/parteditors/QMImageControlPEP.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/parteditors/QMScrollPEP.h"
#include "editors/parteditors/QMSlidersPEP.h"
#include "editors/parteditors/QMStaticTextPEP.h"
#include "editors/parteditors/QMWindowPEP.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFScrollPart.h"
#include "support/KFCheckboxResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFEditTextResources.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KRScreenshot.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace {

using namespace kfscreen;

// The ground behind the edited part and behind the panel, in the 0xRRGGBB order.
constexpr uint32_t kGround = 0xF0EEE8;
const TKRRect kDesktopOnScreen(20, 20, 780, 700);

// Packs four characters with the first in the top byte: "Wrap" gives 0x57726170. The string must
// have at least four characters, since four are read whatever its length. The cast to uint8_t
// keeps a character above 127 from spreading its sign bits over the ones before it.
int32_t CodeOf(const char* id)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(id[i]);
    return static_cast<int32_t>(code);
}

class PluginsOnScreen : public ApplicationTest {
protected:
    // Lives as long as the fixture, so the plug-ins are created, filled and closed while it is in
    // force.
    KFScopedEditorBuild editor{true};
};

// One plug-in filled from a part of its kind and shown in a floating panel with its
// first sections folded away; the picture goes under the name, and the check box of the
// ID shows the part's flag.
struct Shown {
    const char* picture;
    QMPartKind::PluginFactory factory;
    // Hands the new part out through its argument; the local pointer inside each maker is gone
    // when it returns.
    std::function<void(TKRCountedPtr<TKFLeafPart>&)> make;
    // Used only in failure messages. The lookup goes by boxID, so the two have to be kept in step
    // by hand.
    const char* box;
    int32_t boxID;
    // The state the box must show, which has to agree with what make sets on the part.
    bool on;
    // How many of the plug-in's children, counted from the first, are collapsed; rows that leave
    // it out fold one.
    int32_t folded = 1;
};

// The rows run one after another, each with a desktop, an edited windoid and a panel of its own.
// What is checked is the path from a setting on the part, through UpdatePanelFromPart, to a pixel
// of the check box on the screen. A failed ASSERT ends the whole test, so the rows after it are
// not run.
TEST_F(PluginsOnScreen, EachPluginFilledFromAPartOfItsKind)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    // Declared before the windows, so the program's data stays open until they are gone.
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

    const Shown rows[] = {
        {"static-text-plugin.bmp", &QMStaticTextPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFStaticTextPart> text;
             TKFStaticTextPart::Create(text);
             text->SetTitle(TKRString255("A wrapped label"));
             text->SetJustification(0x22);
             // This is the flag the "Wrap" box has to show as on.
             text->SetWrap(true);
             out = text.Get();
         },
         "Wrap", CodeOf("Wrap"), true},
        {"edit-text-plugin.bmp", &QMEditTextPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFEditTextPart> field;
             TKFEditTextPart::Create(field);
             TEditTextInfo info;
             info.textKind = KFEditTextKindReal;
             // Turns on what the "Rang" box shows; the value 12.5 set below lies under the maximum
             // of 50.
             info.rangeCheck = 1;
             info.maximum = 50.0f;
             field->SetTextInfo(info);
             field->SetValueAsReal32(12.5f, false);
             out = field.Get();
         },
         "Rang", CodeOf("Rang"), true},
        {"scroll-plugin.bmp", &QMScrollPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             // The box in this row has the plain number 3 as its ID. It cannot go through CodeOf,
             // which would read past the end of the string "3".
             TKRCountedPtr<TKFScrollPart> scroll;
             TKFScrollPart::Create(scroll);
             scroll->SetScrollIncrement(TKRPoint(16, 24), true, false);
             scroll->SetEraseUncovered(true);
             out = scroll.Get();
         },
         "3", 3, false},
        {"linear-slider-plugin.bmp", &QMLinearSliderPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFLinearSliderPart> slider;
             TKFLinearSliderPart::Create(slider);
             slider->SetSliderTitle(TKRString255("Level"));
             slider->SetTextLayout(KFSliderTextsBeside);
             slider->SetTrackExtent(20.0f, 80.0f);
             // This is what the "CstR" box shows. The display range, 10 to 90, is given values
             // that differ from the track's extent of 20 to 80.
             slider->SetCustomRange(true);
             slider->SetDisplayRange(10.0f, 90.0f);
             out = slider.Get();
         },
         "CstR", CodeOf("CstR"), true, 2},
        {"window-plugin.bmp", &QMWindowPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRWindowInfo info;
             info.title = TKRString255("Palette");
             // Matches the "Rsiz" box, expected on. The windoid made here is itself the part being
             // edited and is put inside the edited windoid as content.
             info.resizable = 1;
             TKRCountedPtr<TKFWindoidPart> windoid;
             TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
             out = windoid.Get();
         },
         "Rsiz", CodeOf("Rsiz"), true, 3},
        {"dialog-plugin.bmp", &QMDialogPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFDialogoidPart> dialog;
             TKFDialogoidPart::Create(dialog);
             TKRString255 yes("Yes");
             TKRString255 no("No");
             // Holds the addresses of yes and no, so both strings have to stay alive through the
             // SetButtons call.
             TKRArray<TKRString*> titles;
             titles.Append(&yes);
             titles.Append(&no);
             // Runs parallel to titles: "Yes" goes with 1 and "No" with the code of "Okut". A
             // title added to one array needs an ID at the same place in the other.
             TKRArray<uint32_t> ids;
             ids.Append(1);
             ids.Append(CodeOf("Okut"));
             // The "DefB" box is expected off because of this line.
             dialog->SetUseDefaultButtons(false);
             dialog->SetButtons(titles, ids);
             out = dialog.Get();
         },
         "DefB", CodeOf("DefB"), false, 4},
        {"image-control-plugin.bmp", &QMImageControlPEP::Create,
         [](TKRCountedPtr<TKFLeafPart>& out) {
             TKRCountedPtr<TKFImageControlPart> control;
             TKFImageControlPart::Create(control);
             // Expected to show as an unchecked "Tggl" box.
             control->SetToggles(false);
             TKRUIImageDisplay look;
             look.SetImageID(12001, KRNoTintIndex, 1.0f, 1.0f);
             look.SetTransparency(0.25f);
             control->SetStateImageDisplay(KFImageStatePressed, look);
             out = control.Get();
         },
         "Tggl", CodeOf("Tggl"), false},
    };
    for (const Shown& row : rows) {
        SCOPED_TRACE(row.picture);
        TKRWindowInfo info;
        info.kind = KRWindowKindDialog;
        info.bounds = kDesktopOnScreen;
        TKRCountedPtr<TKFDesktopWindow> desktop;
        KFCreateDesktopWindow(KRNewPlatformWindow(info), desktop, false);
        ASSERT_TRUE(desktop);

        TKRWindowInfo editedInfo;
        editedInfo.bounds = TKRRect(30, 40, 330, 260);
        editedInfo.title = TKRString255("Edited window");
        TKRCountedPtr<TKFWindoidPart> edited;
        TKFWindoidPart::Create(edited, editedInfo, KFWindoidKindDocument);
        // Gets its bounds only further down, once the title bar's height is known. It is added
        // before the edited part so that it lies beneath it.
        TKRCountedPtr<ColourPart> editedGround;
        TKRCountedPtrOut<ColourPart>(&editedGround).AdoptNew(new ColourPart(kGround));
        edited->AddContentPart(editedGround, false);
        TKRCountedPtr<TKFLeafPart> part;
        row.make(part);
        ASSERT_TRUE(part);
        part->SetBounds(TKRRect(24, 36, 24 + 160, 36 + 60), false, false);
        part->SetPartID(21);
        edited->AddContentPart(part, false);

        TKRWindowInfo panelInfo;
        panelInfo.bounds = TKRRect(360, 20, 360 + 260, 20 + 650);
        TKRCountedPtr<TKFWindoidPart> panel;
        TKFWindoidPart::Create(panel, panelInfo, KFWindoidKindFloating);
        TKRCountedPtr<ColourPart> ground;
        TKRCountedPtrOut<ColourPart>(&ground).AdoptNew(new ColourPart(kGround));
        ground->SetBounds(TKRRect(0, 0, 260, 650), false, false);
        panel->AddContentPart(ground, false);
        TKRCountedPtr<QMPartEditorPlugin> plugin;
        row.factory(plugin);
        ASSERT_TRUE(plugin);
        // The first sections folded, so that the plug-in's own show.
        for (int32_t i = 0; i < row.folded; ++i) {
            // The cast checks that the child really is a collapsible section. A plug-in whose
            // first children change order or type stops here and does not fold something else.
            auto* section = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[i]);
            ASSERT_NE(section, nullptr);
            section->SetCollapseState(KFCollapseStateCollapsed, false);
        }
        // Comes after the last section is folded, so that the stacking takes account of the
        // collapsed ones.
        plugin->Restack();
        plugin->SetBounds(TKRRect(6, 6, 254, 6), false, false);
        panel->AddContentPart(plugin, false);
        // Copies the settings made by row.make into the panel's controls; without it the check box
        // would not reflect the part.
        plugin->UpdatePanelFromPart(part);

        panel->RefreshKind();
        panel->Show(true, false);
        edited->RefreshKind();
        TKRCountedPtr<TKFTitleBarAdornment> titleBar;
        // Asked for after RefreshKind. The ground then starts at the bar's bottom edge and runs to
        // 300 by 220, the size of the edited window (330 - 30 by 260 - 40), leaving the bar
        // uncovered.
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
        // With no callback given, the timer sends WM_TIMER to the desktop's window every 100
        // milliseconds, so the loop keeps getting messages when there is no input.
        SetTimer(handle, 1, 100, nullptr);
        KRRunEventLoopUntil(Route, &pump, &pump.done, &pump.running, nullptr);
        KillTimer(handle, 1);
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Widened character by character, which is enough because the picture names are plain
        // ASCII.
        const std::string name = row.picture;
        EXPECT_TRUE(KRSaveScreenRect(
            KRScreenshotFolder() + L"\\" + std::wstring(name.begin(), name.end()), screen));

        // Null both when the ID is missing from the plug-in and when it belongs to another kind of
        // part.
        auto* box = dynamic_cast<TKFCheckboxPart*>(plugin->FindPartByIDPtr(row.boxID, nullptr));
        ASSERT_NE(box, nullptr) << row.box;
        // The image's own bounds are used, not the whole part's, so the middle falls on the box
        // and not on its title. They are local to the part until LocalToScreenRect changes them in
        // place.
        TKRRect image = box->GetImageBounds();
        box->LocalToScreenRect(image);
        const uint32_t pixel =
            KRScreenPixel((image.left + image.right) / 2, (image.top + image.bottom) / 2);
        // Image 10001 is the checked box and 10000 the unchecked one. The "Wrap" row, with on
        // true, is compared with 10001.
        const uint32_t expected = kfcheckbox::ImagePixel(row.on ? 10001 : 10000);
        EXPECT_TRUE(NearScaled(pixel, expected, 1.0)) << row.box << ": " << std::hex << pixel;

        // Both windoids are closed before the desktop they stand on, and the pointers are dropped
        // before KFCloseDesktopWindow.
        panel->Close();
        panel = nullptr;
        edited->Close();
        edited = nullptr;
        plugin = nullptr;
        desktop = nullptr;
        KFCloseDesktopWindow();
        MSG m;
        // Empties the thread's queue, so that messages left from this row's windows, timer ticks
        // among them, do not reach the next row's loop.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

} // namespace
