// A list on the screen: twelve cells drawn by their owner (a colour swatch and a bar as
// long as the cell's number) in a scroll part, one cell selected by the down arrow with
// the cursor line shown above it. A picture of the screen is kept under the build
// folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KREventLoop.h"
#include "KRGlobals.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindow.h"

namespace kflistpartscreentest {

constexpr uint32_t kSwatches[4] = {0xC02020, 0x20A040, 0x2040C0, 0xE0C020};
constexpr uint32_t kBar = 0x404040;
constexpr uint32_t kPanel = 0xD8D8D8;

TKRColorRGB16 Colour(uint32_t c)
{
    return TKRColorRGB16(((c >> 16) & 0xFF) * 0x101, ((c >> 8) & 0xFF) * 0x101, (c & 0xFF) * 0x101);
}

uint32_t RGB24(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The list's owner: a light grey panel that draws what a cell holds when the list asks.
class SwatchOwner : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, Colour(kPanel));
        TKFNodePart::DrawContent(context, update);
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code != KFPartMessageList || !data)
            return TKFNodePart::HandleMessage(code, sender, data);
        const auto* record = reinterpret_cast<const KFListMessageRecord*>(data);
        IKRGraphicContext* context = record->context.Get();
        if (record->kind == KFListDrawCell && context) {
            const TKRRect& r = record->cellRect;
            context->FillRectWithColor(TKRRect(r.left + 4, r.top + 3, r.left + 14, r.bottom - 3),
                                       Colour(kSwatches[record->cell % 4]));
            context->FillRectWithColor(TKRRect(r.left + 20, r.top + 6,
                                               r.left + 20 + (record->cell + 1) * 12, r.bottom - 6),
                                       Colour(kBar));
        }
        return 1;
    }
};

// A window of 260 x 200 at (140, 140) on the screen, its title in 'WInf'.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 140,140\r\nPSzT 260,200\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"List\"\r\nBnds 140,140,340,400\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

TEST(ListPartOnScreen, AnOwnerDrawnListInAScrollPartWithASelectionAndTheCursorLine)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    TKRResourceFile* file = KROpenResourceImage(tmp / "list.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* listWindow = static_cast<TKFWindow*>(made.Get());

    // The owner over the whole window, the scroll part inside it, the list in that, read
    // from its record as a program's tree would be.
    TKRCountedPtr<SwatchOwner> owner;
    TKRCountedPtrOut<SwatchOwner>(&owner).AdoptNew(new SwatchOwner);
    owner->SetBounds(TKRRect(0, 0, 260, 200), false, false);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetBounds(TKRRect(10, 10, 210, 130), false, false);
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFPartRecord(
        "TKFListPart", "List {\r\nPSzT 200,0\r\nCelH 18\r\nFilP 0\r\nLCrs 1\r\n}\r\n"));
    ASSERT_TRUE(read);
    TKRCountedPtr<TKFListPart> list(static_cast<TKFListPart*>(read.Get()));
    scroll->AddChild(list);
    owner->AddChild(scroll);
    listWindow->AddChild(owner);
    ASSERT_EQ(list->InsertCells(0, 12, false), KRNoErr);
    EXPECT_EQ(scroll->GetContentBounds().bottom, 12 * 21);
    listWindow->Show(true, true);

    // Cell 2 chosen, then the down arrow: cell 3 selected, the cursor line above it.
    list->SelectCell(2, true, false);
    TKRPlatformEvent down;
    down.character = 31;
    ASSERT_TRUE(list->HandleCommandKey(&down));
    ASSERT_TRUE(list->IsCellSelected(3));
    ASSERT_EQ(list->GetCursorPosition(), 3);
    ASSERT_TRUE(list->IsCursorShown());

    KFWindowPump pump;
    pump.windows = {listWindow};
    HWND handle = static_cast<HWND>(listWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // The window's parts drawn as a back buffer would hold them, then copied onto the
    // window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(260, 200, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        listWindow->DrawInContext(context, TKRRect(0, 0, 260, 200));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 260, 200, bufferDC, 0, 0, SRCCOPY);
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
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\list-part.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    // A list point, through the scroll part at (10, 10), on the screen.
    auto at = [&](int x, int y) { return KRScreenPixel(origin.x + 10 + x, origin.y + 10 + y); };
    // Cells of 18 with a gap of 3 above each: cell n from 3 + 21 n.
    const uint32_t background = RGB24(KFSchemeRoleColor(22));
    const uint32_t selection = RGB24(KFSchemeRoleColor(17));
    EXPECT_TRUE(KRNearColor(at(190, 24 + 9), background)) << std::hex << at(190, 33);
    EXPECT_TRUE(KRNearColor(at(190, 66 + 9), selection)) << std::hex << at(190, 75);
    EXPECT_TRUE(KRNearColor(at(190, 64), 0x000000)) << std::hex << at(190, 64);
    EXPECT_TRUE(KRNearColor(at(190, 43), background)) << "no line above cell 2";
    // The owner's drawing: cell 1's swatch and cell 3's bar over the selection.
    EXPECT_TRUE(KRNearColor(at(8, 24 + 9), kSwatches[1])) << std::hex << at(8, 33);
    EXPECT_TRUE(KRNearColor(at(60, 66 + 9), kBar)) << std::hex << at(60, 75);
    EXPECT_TRUE(KRNearColor(at(80, 66 + 9), selection)) << "cell 3's bar is 48 long";
    // Around the scroll part, the owner's panel.
    EXPECT_TRUE(KRNearColor(at(-5, 50), kPanel)) << std::hex << at(-5, 50);

    listWindow->Close();
    made = nullptr;
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kflistpartscreentest
