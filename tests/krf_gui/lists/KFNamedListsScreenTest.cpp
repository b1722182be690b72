// A name list, a ruled list and a string list side by side on the screen: the names in
// their filled, lined cells inside the name list's frame with the selection in the
// margins, the rules and frame of the ruled list over cells its owner draws, and the
// strings with one selected. A picture of the screen is kept under the build folder.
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
#include "lists/KFNameListPart.h"
#include "lists/KFStringListPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindow.h"

namespace kfnamedlistsscreentest {

constexpr uint32_t kSwatches[3] = {0xC02020, 0x20A040, 0x2040C0};
constexpr uint32_t kPanel = 0xD8D8D8;

TKRColorRGB16 Colour(uint32_t c)
{
    return TKRColorRGB16(((c >> 16) & 0xFF) * 0x101, ((c >> 8) & 0xFF) * 0x101, (c & 0xFF) * 0x101);
}

uint32_t RGB24(const TKRColorRGB16& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

uint32_t Role(int32_t role) { return RGB24(KFSchemeRoleColor(role)); }

// The lists' owner: a light grey panel that draws a swatch in each cell of the ruled
// list and nothing for the name list, which paints over what it is given.
class PanelOwner : public TKFNodePart {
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
        if (record->kind == KFListDrawCell && context && record->list == ruled) {
            const TKRRect& r = record->cellRect;
            context->FillRectWithColor(TKRRect(r.left + 6, r.top + 5, r.left + 40, r.bottom - 4),
                                       Colour(kSwatches[record->cell % 3]));
        }
        return 1;
    }
    TKFListPart* ruled = nullptr;
};

// A window of 440 x 160 at (140, 140) on the screen, its title in 'WInf'.
std::string WindowRecord()
{
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 140,140\r\nPSzT 440,160\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Lists\"\r\nBnds 140,140,300,580\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

template <class T> TKRCountedPtr<T> Add(TKFNodePart* parent, int32_t left, int32_t width)
{
    TKRCountedPtr<T> list;
    T::Create(list);
    list->SetFillParent(false);
    list->SetCellHeight(20);
    list->SetBounds(TKRRect(left, 10, left + width, 10), false, false);
    parent->AddChild(list);
    return list;
}

TEST(NamedListsOnScreen, ANameListARuledListAndAStringListWithTheirSelections)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    TKRResourceFile* file = KROpenResourceImage(tmp / "lists.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* listsWindow = static_cast<TKFWindow*>(made.Get());

    TKRCountedPtr<PanelOwner> owner;
    TKRCountedPtrOut<PanelOwner>(&owner).AdoptNew(new PanelOwner);
    owner->SetBounds(TKRRect(0, 0, 440, 160), false, false);
    listsWindow->AddChild(owner);

    // Six names, the third selected.
    TKRCountedPtr<TKFNameListPart> names = Add<TKFNameListPart>(owner, 10, 130);
    TKRClassArray<TKRDynamicString> given;
    for (const char* name : {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"})
        ASSERT_TRUE(given.Append(TKRDynamicString(name)));
    names->SetNames(given);
    names->SelectCell(2, true, false);
    // Six cells drawn by the owner, under the rules.
    TKRCountedPtr<TKFRuledListPart> ruled = Add<TKFRuledListPart>(owner, 155, 130);
    owner->ruled = ruled.Get();
    ASSERT_EQ(ruled->InsertCells(0, 6, false), KRNoErr);
    // Six strings, the second selected.
    TKRCountedPtr<TKFStringListPart> strings = Add<TKFStringListPart>(owner, 300, 130);
    TKRArray<TKRDynamicString*> texts;
    TKRDynamicString s0("January"), s1("February"), s2("March"), s3("April"), s4("May"), s5("June");
    for (TKRDynamicString* s : {&s0, &s1, &s2, &s3, &s4, &s5})
        ASSERT_TRUE(texts.Append(s));
    strings->SetStrings(texts, false);
    strings->SelectCell(1, true, false);
    listsWindow->Show(true, true);
    // The fourth string open for editing in place, its edit text laid over the cell.
    strings->BeginEdit(3);

    KFWindowPump pump;
    pump.windows = {listsWindow};
    HWND handle = static_cast<HWND>(listsWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // The window's parts drawn as a back buffer would hold them, then copied onto the
    // window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(440, 160, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        listsWindow->DrawInContext(context, TKRRect(0, 0, 440, 160));
    }
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 440, 160, bufferDC, 0, 0, SRCCOPY);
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
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\name-ruled-string-lists.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    // A point of a list (left edge at x0, top at 10) on the screen; cells of 20.
    auto at = [&](int x0, int x, int y) {
        return KRScreenPixel(origin.x + x0 + x, origin.y + 10 + y);
    };
    auto middle = [](int cell) { return 20 * cell + 10; };

    // The name list: the names' fill, the selection in the 5-pixel margins only, the
    // lines above and below each name, the frame.
    EXPECT_TRUE(KRNearColor(at(10, 110, middle(0)), Role(23))) << std::hex << at(10, 110, 10);
    EXPECT_TRUE(KRNearColor(at(10, 110, middle(2)), Role(23))) << std::hex << at(10, 110, 50);
    EXPECT_TRUE(KRNearColor(at(10, 2, middle(2)), Role(17))) << std::hex << at(10, 2, 50);
    EXPECT_TRUE(KRNearColor(at(10, 2, middle(1)), Role(22))) << std::hex << at(10, 2, 30);
    EXPECT_TRUE(KRNearColor(at(10, 110, 20), Role(22))) << std::hex << at(10, 110, 20);
    EXPECT_TRUE(KRNearColor(at(10, 110, 39), Role(24))) << std::hex << at(10, 110, 39);
    EXPECT_TRUE(KRNearColor(at(10, 0, middle(4)), Role(25))) << std::hex << at(10, 0, 90);
    // The ruled list: a rule on every cell's top over the cells, the owner's swatches.
    EXPECT_TRUE(KRNearColor(at(155, 100, 40), Role(24))) << std::hex << at(155, 100, 40);
    EXPECT_TRUE(KRNearColor(at(155, 100, middle(2)), Role(22))) << std::hex << at(155, 100, 50);
    EXPECT_TRUE(KRNearColor(at(155, 20, middle(1)), kSwatches[1])) << std::hex << at(155, 20, 30);
    EXPECT_TRUE(KRNearColor(at(155, 0, middle(3)), Role(25))) << std::hex << at(155, 0, 70);
    // The string list: the selected cell and some text in the first.
    EXPECT_TRUE(KRNearColor(at(300, 120, middle(1)), Role(17))) << std::hex << at(300, 120, 30);
    EXPECT_TRUE(KRNearColor(at(300, 120, middle(0)), Role(22))) << std::hex << at(300, 120, 10);
    int dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            dark += (at(300, x, y) & 0xFF) < 0x50;
    EXPECT_GT(dark, 10) << "the first string's text";
    // The fourth string's cell under its edit text: the field's own background.
    EXPECT_TRUE(KRNearColor(at(300, 120, middle(3)), Role(27))) << std::hex << at(300, 120, 70);
    // Around the lists, the owner's panel.
    EXPECT_TRUE(KRNearColor(at(10, 60, 130), kPanel)) << std::hex << at(10, 60, 130);

    listsWindow->Close();
    made = nullptr;
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfnamedlistsscreentest
