// Framework windows on the screen: a window loaded from a 'Wind' resource opens at the
// bounds of its record with its title and shows its part's colour where the part lies
// over its backdrop; a second window, highlighted and not active, is veiled, its parts
// showing through the veil. A picture of the screen is kept under the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFWindow.h"
#include "KREventLoop.h"
#include "KRPlatformWindow.h"
#include "KRResourceFile.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace kfwindowscreentest {

constexpr uint32_t kPartColour = 0x2060C0;

// A colour under the base window's veil: light grey 0xDDDDDD at opacity 0.6.
uint32_t VeiledOver(uint32_t colour)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float under = float((colour >> shift) & 0xFF);
        out |= uint32_t(0xDD * 0.6f + under * 0.4f + 0.5f) << shift;
    }
    return out;
}

// A part that fills itself with one colour.
class ColourPart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestColourPart";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<ColourPart>& out)
    {
        TKRCountedPtrOut<ColourPart>(&out).AdoptNew(new ColourPart);
    }
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, TKRColorRGB16(0x2020, 0x6060, 0xC0C0));
    }
};

TClassRegister<ColourPart> gRegisterColourPart;

// The window's backdrop, as a program's window has one: a light grey over the whole
// window, behind the colour part.
constexpr uint32_t kBackdropColour = 0xF0F0F0;

class BackdropPart : public TKFLeafPart {
public:
    static constexpr const char* kClassName = "TestBackdropPart";
    const char* GetClassName() override { return kClassName; }
    static void Create(TKRCountedPtr<BackdropPart>& out)
    {
        TKRCountedPtrOut<BackdropPart>(&out).AdoptNew(new BackdropPart);
    }
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (context)
            context->FillRectWithColor(update, TKRColorRGB16(0xF0F0, 0xF0F0, 0xF0F0));
    }
};

TClassRegister<BackdropPart> gRegisterBackdropPart;

// A window of the class with a colour part at (20, 30) to (120, 90) in its client area,
// shown where its record says (placement not forced).
std::string WindowRecord(const char* title, const char* bounds, const char* position,
                         const char* size)
{
    std::string text;
    for (const std::string& line : {std::string("PCls {"),
                                    std::string("ClsN \"TKFWindow\""),
                                    std::string("PExt ''''"),
                                    std::string("RClN \"TKFWindow\""),
                                    std::string("Wind {"),
                                    std::string("PIDT 1"),
                                    std::string("PPsT ") + position,
                                    std::string("PSzT ") + size,
                                    std::string("Chld {"),
                                    std::string("PCls {"),
                                    std::string("ClsN \"TestBackdropPart\""),
                                    std::string("PExt ''''"),
                                    std::string("RClN \"TestBackdropPart\""),
                                    std::string("Part {"),
                                    std::string("PIDT 4"),
                                    std::string("PPsT 0,0"),
                                    std::string("PSzT ") + size,
                                    std::string("}"),
                                    std::string("}"),
                                    std::string("}"),
                                    std::string("Chld {"),
                                    std::string("PCls {"),
                                    std::string("ClsN \"TestColourPart\""),
                                    std::string("PExt ''''"),
                                    std::string("RClN \"TestColourPart\""),
                                    std::string("Part {"),
                                    std::string("PIDT 5"),
                                    std::string("PPsT 20,30"),
                                    std::string("PSzT 100,60"),
                                    std::string("}"),
                                    std::string("}"),
                                    std::string("}"),
                                    std::string("CInN 1"),
                                    std::string("WInf {"),
                                    std::string("WndT 2"),
                                    std::string("Clos 1"),
                                    std::string("Resz 0"),
                                    std::string("RLim 20,20,32767,32767"),
                                    std::string("Flt 0"),
                                    std::string("Togl 0"),
                                    std::string("Zoom 0"),
                                    std::string("Dock 0"),
                                    std::string("ClkS 0"),
                                    std::string("Titl \"") + title + "\"",
                                    std::string("Bnds ") + bounds,
                                    std::string("SzSt 1"),
                                    std::string("Dokd 0"),
                                    std::string("GrwS 0"),
                                    std::string("IniV 0"),
                                    std::string("}"),
                                    std::string("Frce 0"),
                                    std::string("}"),
                                    std::string("}")})
        text += line + "\r\n";
    return text;
}

TEST(FrameworkWindowsOnScreen, AWindResourceOpensWithItsTitleItsPartAndAVeiledNeighbour)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    // 'Bnds' lists top, left, bottom, right.
    const std::string front =
        WindowRecord("Framework window", "100,100,300,400", "100,100", "300,200");
    const std::string behind =
        WindowRecord("Veiled window", "100,460,300,760", "460,100", "300,200");
    ResourceFileBuilder b;
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(front.begin(), front.end()));
    b.Add(KFCode("Wind"), 129, std::vector<uint8_t>(behind.begin(), behind.end()));
    TKRResourceFile* file = KROpenResourceImage(tmp / "windows.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> first, second;
    TKFWindow::CreateFromResource(128, first);
    TKFWindow::CreateFromResource(129, second);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    auto* window = static_cast<TKFWindow*>(first.Get());
    auto* veiled = static_cast<TKFWindow*>(second.Get());
    veiled->SetHighlighted(true);
    window->Show(true, true);
    veiled->Show(true, false);

    KFWindowPump pump;
    pump.windows = {window, veiled};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\framework-windows.bmp", screen));

    wchar_t title[64] = L"";
    GetWindowTextW(handle, title, 64);
    EXPECT_EQ(std::wstring(title), L"Framework window");
    // The client area, within the pixel by which the X server's frame may differ from
    // the one the platform window asked for.
    TKRRect bounds;
    window->GetClientRect(bounds);
    EXPECT_NEAR(bounds.left, 100, 2);
    EXPECT_NEAR(bounds.top, 100, 2);
    EXPECT_NEAR(bounds.right, 400, 2);
    EXPECT_NEAR(bounds.bottom, 300, 2);
    RECT client;
    GetClientRect(handle, &client);
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    EXPECT_NEAR(origin.x, 100, 2);
    EXPECT_NEAR(origin.y, 100, 2);
    EXPECT_NEAR(client.right, 300, 3);
    EXPECT_NEAR(client.bottom, 200, 3);

    // The part's middle, and a point of the window beside it.
    EXPECT_EQ(KRScreenPixel(100 + 70, 100 + 60), kPartColour);
    EXPECT_EQ(KRScreenPixel(100 + 200, 100 + 150), kBackdropColour);
    // The veil lies over the other window's part at opacity 0.6: the window draws
    // through its back buffer, so the part shows through the grey.
    const uint32_t underVeil = KRScreenPixel(460 + 70, 100 + 60);
    EXPECT_NE(underVeil, kPartColour);
    EXPECT_TRUE(KRNearColor(underVeil, VeiledOver(kPartColour))) << std::hex << underVeil;
    const uint32_t besideUnderVeil = KRScreenPixel(460 + 200, 100 + 150);
    EXPECT_TRUE(KRNearColor(besideUnderVeil, VeiledOver(kBackdropColour)))
        << std::hex << besideUnderVeil;

    window->Close();
    veiled->Close();
    first = nullptr;
    second = nullptr;
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfwindowscreentest
