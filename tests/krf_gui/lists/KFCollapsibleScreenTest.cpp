// A collapsible list of four sections, one per header style, on a light ground: the
// gradient header open, the ruled one collapsed, the ruled-below one selected and the
// plain one open, with the fixture's arrows. A picture of the screen is kept under the
// build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFCollapsibleListPart.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFSelectableCollapsiblePart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopScreen.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace kfcollapsiblescreentest {

using kfscreen::ColourPart;

constexpr uint32_t kGround = 0xD8D8D0;
constexpr uint32_t kContent[4] = {0x4080D0, 0xC04030, 0x30A050, 0xB060C0};

class GroundPart : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, kfscreen::Colour16(kGround));
    }
};

TKRCountedPtr<TKFLeafPart> Content(uint32_t rgb)
{
    TKRCountedPtr<ColourPart> part;
    TKRCountedPtrOut<ColourPart>(&part).AdoptNew(new ColourPart(rgb));
    part->SetBounds(TKRRect(0, 0, 160, 30), false, false);
    return TKRCountedPtr<TKFLeafPart>(part.Get());
}

// A window of 420 x 260 at (120, 120) on the screen.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 120,120\r\nPSzT 420,260\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Sections\"\r\nBnds 120,120,380,540\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

uint32_t Packed(const KFCollapsibleArrow& arrow)
{
    return (uint32_t(arrow.rgb[0]) << 16) | (uint32_t(arrow.rgb[1]) << 8) | arrow.rgb[2];
}

uint32_t Packed(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

class CollapsibleOnScreen : public ApplicationTest {};

TEST_F(CollapsibleOnScreen, HeadersOfTheFourStylesOneCollapsedAndOneSelected)
{
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    const KFCollapsibleArtwork art;
    KFAddCollapsibleArtwork(b, art);
    OpenResources(b);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    frameWindow->SetName(TKRString255("Sections"));

    TKRCountedPtr<GroundPart> ground;
    TKRCountedPtrOut<GroundPart>(&ground).AdoptNew(new GroundPart);
    ground->SetBounds(TKRRect(0, 0, 420, 260), false, false);
    frameWindow->AddChild(ground);
    TKRCountedPtr<TKFCollapsibleListPart> list;
    TKFCollapsibleListPart::Create(list);
    list->SetBounds(TKRRect(10, 10, 400, 10), false, false);
    ground->AddChild(list);

    const char* titles[4] = {"Gradient", "Ruled", "Ruled below", "Plain"};
    TKRCountedPtr<TKFCollapsiblePart> sections[4];
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            TKRCountedPtr<TKFSelectableCollapsiblePart> selectable;
            TKFSelectableCollapsiblePart::Create(selectable);
            sections[i] = selectable.Get();
        } else {
            TKFCollapsiblePart::Create(sections[i]);
        }
        sections[i]->SetTitle(TKRString255(titles[i]), false);
        sections[i]->SetHeaderStyle(i);
        sections[i]->SetContentPart(Content(kContent[i])->AsPart());
        list->InsertCollapsiblePart(sections[i]->AsCollapsible(), i);
    }
    sections[1]->SetCollapseState(KFCollapseStateCollapsed, true);
    sections[2]->SetHeaderSelected(true);
    ASSERT_TRUE(sections[2]->IsHeaderSelected());
    frameWindow->Show(true, true);

    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // Drawn as a back buffer would hold it, then copied onto the window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(420, 260, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, 420, 260));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 420, 260, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\collapsible-headers.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    // A point of a section, in the window.
    auto at = [&](int s, int x, int y) {
        TKRRect bounds;
        sections[s]->GetBoundsInParent(bounds);
        return KRScreenPixel(origin.x + 10 + bounds.left + x, origin.y + 10 + bounds.top + y);
    };
    auto arrowCentre = [&](int s) {
        const TKRRect a = sections[s]->GetArrowRect();
        return at(s, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    };
    const TKRRect header = sections[0]->GetHeaderRect();
    const int32_t lastRow = header.bottom - 1;

    // The gradient header: the handle colour at its left edge, mostly ground at 300.
    const uint32_t handle0 = Packed(KFSchemeRoleColor(sections[0]->GetHandleFill()->role));
    EXPECT_TRUE(KRNearColor(at(0, 0, lastRow), handle0)) << std::hex << at(0, 0, lastRow);
    EXPECT_TRUE(kfscreen::NearScaled(at(0, 300, lastRow), kGround, 0.9))
        << std::hex << at(0, 300, lastRow);
    // Open sections show the expanded arrow and their content; the collapsed one the
    // collapsed arrow and no content: the next header follows right under its own.
    EXPECT_TRUE(KRNearColor(arrowCentre(0), Packed(art.expanded))) << std::hex << arrowCentre(0);
    EXPECT_TRUE(KRNearColor(arrowCentre(1), Packed(art.collapsed))) << std::hex << arrowCentre(1);
    EXPECT_TRUE(KRNearColor(at(0, 80, header.bottom + 15), kContent[0]));
    TKRRect second, third;
    sections[1]->GetBoundsInParent(second);
    sections[2]->GetBoundsInParent(third);
    EXPECT_EQ(third.top, second.top + (header.bottom - header.top) + 2);
    EXPECT_TRUE(KRNearColor(at(2, 80, header.bottom + 15), kContent[2]));
    // The ruled header's rules in the handle colour (the style sets the channels, the
    // scheme's role stays), the selected one's in red, none on the plain.
    auto rule = [&](int s, int row) { return at(s, 300, sections[s]->GetHeaderRect().top + row); };
    const uint32_t handle1 = Packed(KFSchemeRoleColor(sections[1]->GetHandleFill()->role));
    EXPECT_TRUE(KRNearColor(rule(1, 0), handle1)) << std::hex << rule(1, 0);
    EXPECT_TRUE(KRNearColor(rule(2, 1), 0xFF0000)) << std::hex << rule(2, 1);
    EXPECT_TRUE(KRNearColor(rule(3, 0), kGround)) << std::hex << rule(3, 0);
    EXPECT_TRUE(KRNearColor(at(3, 80, header.bottom + 15), kContent[3]));

    frameWindow->Close();
    made = nullptr;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfcollapsiblescreentest
