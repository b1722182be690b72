// Image controls in each of their seven states and scalable image parts of three
// sizes in a framework window over its backdrop on the screen. A picture of the screen is kept
// under the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KROffscreen.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "controls/KFFramePart.h"
#include "controls/KFImageControlPart.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "parts/KFSchemeColor.h"
#include "support/KFPartTestSupport.h"
#include "support/KFWindowPump.h"
#include "support/KRResourceImageFile.h"
#include "support/KRScreenshot.h"
#include "support/KRTempFolder.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "windows/KFWindow.h"

namespace kfimagepartsscreentest {

using namespace kruimage;

// Framework windows draw images only into an offscreen: this one draws into a 32-bit
// back buffer that it copies to the screen.
class BufferedWindow : public TKFWindow {
public:
    static constexpr const char* kClassName = "TestBufferedWindow";
    static void Create(TKRCountedPtr<BufferedWindow>& out)
    {
        TKRCountedPtrOut<BufferedWindow>(&out).AdoptNew(new BufferedWindow);
    }
    BufferedWindow() { RequestBackBuffer(true); }
    // The buffer's context goes before the offscreen it draws into.
    ~BufferedWindow() override { DropBackBuffer(); }
    const char* GetClassName() override { return kClassName; }
    void SetUpBackBuffer(const TKRRect& bounds, TKRCountedPtr<IKRGraphicContext>& out) override
    {
        out = nullptr;
        fOffscreen.reset(KRNewOffscreen(bounds.right - bounds.left, bounds.bottom - bounds.top, 32,
                                        0, 0, true, true));
        if (!fOffscreen)
            return;
        TKRCountedPtr<TKRGraphicContext> context;
        KRMakeGraphicContext(fOffscreen.get(), &context);
        out = context.Get();
    }

private:
    // This member is destroyed after the destructor's body but before the base class's destructor,
    // so the context has to be dropped in that body; leaving it to TKFWindow would be too late.
    std::unique_ptr<TKROffscreen> fOffscreen;
};

// Registers the class during static initialisation, before any test runs, so the window record can
// name it. The name in WindowRecord must stay equal to kClassName.
TClassRegister<BufferedWindow> gRegisterBufferedWindow;

// The colour of state s's image.
uint32_t StateColour(int s)
{
    static const uint32_t colours[KFImageStateCount] = {0xD03020, 0x20A040, 0x3050D0, 0xE0C020,
                                                        0x8030A0, 0x20B0B0, 0x808080};
    return colours[s];
}

// Plane 0 is red, 1 green and 2 blue: for 0xD03020 and plane 1 the shift is 8, leaving 0xD030, and
// the cast keeps 0x30.
uint8_t Part8(uint32_t colour, int plane) { return uint8_t(colour >> (16 - 8 * plane)); }

// The frame's cell (column, row) of its 3 x 3 grid.
uint32_t CellColour(int column, int row)
{
    // Cells count row by row from 0 to 8. The centre, cell 4, is red 110, green 140, blue 100, and
    // every cell gets its own colour, so a probe tells which slice covers it.
    const int cell = row * 3 + column;
    return (uint32_t(20 * cell + 30) << 16) | (uint32_t(220 - 20 * cell) << 8) |
           uint32_t(60 + 10 * cell);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Slice(const char* rect, const char* sticks)
{
    // sticks holds four characters, for left, right, top and bottom in that order; "1100" writes 1
    // for SLft and SRig and 0 for STop and SBot.
    return Lines({"Slce {", std::string("Rect ") + rect, "Cstr {", std::string("SLft ") + sticks[0],
                  std::string("SRig ") + sticks[1], std::string("STop ") + sticks[2],
                  std::string("SBot ") + sticks[3], "}", "Func 1", "}"});
}

std::string NineSlices()
{
    // The nine rectangles cut the 30 by 30 image 100 into tens, row by row. The first two flags
    // follow the column (00, 11, 01) and the last two the row in the same way, so the right cell
    // of the middle row has 0111.
    return "Body {\r\nBImg {\r\nImag 100\r\n}\r\n" + Slice("0,0,10,10", "0000") +
           Slice("10,0,20,10", "1100") + Slice("20,0,30,10", "0100") + Slice("0,10,10,20", "0011") +
           Slice("10,10,20,20", "1111") + Slice("20,10,30,20", "0111") +
           Slice("0,20,10,30", "0001") + Slice("10,20,20,30", "1101") +
           Slice("20,20,30,30", "0101") + "}\r\n";
}

std::string Child(const std::string& record) { return "Chld {\r\n" + record + "}\r\n"; }

std::string Control(int s)
{
    // Control 3, for example, has the part ID 13 and stands at 170,20. With a step of 50 and a
    // width of 40, ten pixels of backdrop stay between neighbours.
    std::string text =
        Lines({"PCls {", "ClsN \"TKFImageControlPart\"", "PExt ''''",
               "RClN \"TKFImageControlPart\"", "ImgB {", "PIDT " + std::to_string(10 + s),
               "PPsT " + std::to_string(20 + 50 * s) + ",20", "PSzT 40,30"});
    // The keys stand in the order of the state values 0 to 6. Each control gets all seven images,
    // 20 to 26, so the colour it shows depends on its state alone.
    const char* keys[] = {"Unpr", "Prsd", "MOvr", "UPHl", "PMOv", "PHil", "Disa"};
    for (int state = 0; state < KFImageStateCount; ++state)
        text += Lines({std::string(keys[state]) + " {", "Imag " + std::to_string(20 + state), "}"});
    return text + Lines({"}", "}"});
}

std::string Frame(int id, const char* position, const char* size)
{
    // Imag 200 names the 'Body' record with the nine slices; the picture itself is number 100.
    return Lines({"PCls {", "ClsN \"TKFScalableImagePart\"", "PExt ''''",
                  "RClN \"TKFScalableImagePart\"", "SIPt {", "PIDT " + std::to_string(id),
                  std::string("PPsT ") + position, std::string("PSzT ") + size, "CInN 1",
                  "Imag 200", "}", "}"});
}

struct Placed {
    int x, y, w, h;
};
// The first frame has the image's own 30 by 30 size; the other two are larger both ways, so their
// middle slices have to stretch. All fit in the 400 by 220 window.
const Placed kFrames[] = {{20, 80, 30, 30}, {70, 80, 90, 50}, {180, 80, 180, 120}};

// The window's backdrop, as a program's window has one: its back buffer is not erased.
std::string Backdrop()
{
    TKRCountedPtr<TKFFramePart> frame;
    TKFFramePart::Create(frame);
    frame->SetBounds(TKRRect(0, 0, 400, 220), false, false);
    frame->SetFillRole(KRColorRoleFromCode(KFCode("BkLi")));
    return KFWrittenRecord(frame);
}

std::string WindowRecord()
{
    std::string children = Child(Backdrop());
    for (int s = 0; s < KFImageStateCount; ++s)
        children += Child(Control(s));
    for (int i = 0; i < 3; ++i) {
        const Placed& f = kFrames[i];
        children += Child(Frame(30 + i, (std::to_string(f.x) + "," + std::to_string(f.y)).c_str(),
                                (std::to_string(f.w) + "," + std::to_string(f.h)).c_str()));
    }
    // Bnds runs top, left, bottom, right: 100,100,320,500 is 220 high and 400 wide, the same size
    // as PSzT. The slices' Rect lines start with left instead.
    return Lines({"PCls {", "ClsN \"TestBufferedWindow\"", "PExt ''''",
                  "RClN \"TestBufferedWindow\"", "Wind {", "PIDT 1", "PPsT 100,100",
                  "PSzT 400,220"}) +
           children +
           Lines({"CInN 1",
                  "WInf {",
                  "WndT 2",
                  "Clos 1",
                  "Resz 0",
                  "RLim 20,20,32767,32767",
                  "Flt 0",
                  "Togl 0",
                  "Zoom 0",
                  "Dock 0",
                  "ClkS 0",
                  "Titl \"Image parts\"",
                  "Bnds 100,100,320,500",
                  "SzSt 1",
                  "Dokd 0",
                  "GrwS 0",
                  "IniV 0",
                  "}",
                  "Frce 0",
                  "}",
                  "}"});
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ImagePartsOnScreen, SevenLooksAndThreeFramesShowTheirColours)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder b;
    for (int s = 0; s < KFImageStateCount; ++s) {
        const uint32_t c = StateColour(s);
        b.Add(KFCode("UImg"), int16_t(20 + s),
              RawImage(40, 30, 3, [c](int p, int, int) { return Part8(c, p); }));
    }
    // Whole-number division by 10 maps a pixel to its cell, along the same cuts as the slices:
    // (25, 12) falls in column 2, row 1.
    b.Add(KFCode("UImg"), 100, RawImage(30, 30, 3, [](int p, int x, int y) {
              return Part8(CellColour(x / 10, y / 10), p);
          }));
    b.Add(KFCode("Body"), 200, Bytes(NineSlices()));
    b.Add(KFCode("Wind"), 128, Bytes(WindowRecord()));
    TKRResourceFile* file = KROpenResourceImage(tmp / "images.rsrc", b.Build());
    ASSERT_NE(file, nullptr);

    TKRCountedPtr<TKFLeafPart> part;
    TKFWindow::CreateFromResource(128, part);
    ASSERT_TRUE(part);
    auto* window = static_cast<TKFWindow*>(part.Get());
    for (int s = 0; s < KFImageStateCount; ++s) {
        auto* control = static_cast<TKFImageControlPart*>(
            TKFLeafPart::FromPart(window->AsPart()->FindPartByIDPtr(10 + s)));
        ASSERT_NE(control, nullptr) << s;
        // The state is set directly, without the mouse, and before the window is shown. Control s
        // takes state s, so the row shows the seven colours in order.
        control->SetStateValue(s, true, false);
    }
    window->Show(true, true);

    KFWindowPump pump;
    pump.windows = {window};
    HWND handle = static_cast<HWND>(window->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    const RECT area = {0, 0, 640, 480};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\image-parts.bmp", area));

    POINT origin = {0, 0};
    // The probes use client coordinates, so they hold wherever the window stands and however thick
    // its frame is.
    ClientToScreen(handle, &origin);
    auto pixel = [&](int x, int y) { return KRScreenPixel(origin.x + x, origin.y + y); };
    for (int s = 0; s < KFImageStateCount; ++s)
        EXPECT_TRUE(KRNearColor(pixel(20 + 50 * s + 20, 35), StateColour(s)))
            << s << ": " << std::hex << pixel(20 + 50 * s + 20, 35);
    // The backdrop between the parts.
    const TKRColorRGB16& light = KFSchemeColor(KFCode("BkLi"));
    const uint32_t backdrop = (uint32_t(light.red >> 8) << 16) | (uint32_t(light.green >> 8) << 8) |
                              uint32_t(light.blue >> 8);
    EXPECT_TRUE(KRNearColor(pixel(10, 10), backdrop)) << std::hex << pixel(10, 10);
    for (const Placed& f : kFrames) {
        // Corner probes lie 2 or 3 pixels inside the edge, within the 10 pixels a corner slice
        // keeps at any size. In the frame 180 wide, x = 177 must still show column 2 and x = 90
        // column 1.
        const struct {
            int x, y, column, row;
        } probes[] = {{2, 2, 0, 0},
                      {f.w / 2, 2, 1, 0},
                      {f.w - 3, 2, 2, 0},
                      {2, f.h / 2, 0, 1},
                      {f.w / 2, f.h / 2, 1, 1},
                      {f.w - 3, f.h - 3, 2, 2},
                      {f.w / 2, f.h - 3, 1, 2}};
        for (const auto& p : probes)
            EXPECT_TRUE(KRNearColor(pixel(f.x + p.x, f.y + p.y), CellColour(p.column, p.row)))
                << f.w << "x" << f.h << " at " << p.x << "," << p.y << ": " << std::hex
                << pixel(f.x + p.x, f.y + p.y);
    }

    // window points into part and must not be used once part is cleared. The shared resources are
    // released before the file they were read from is deleted.
    window->Close();
    part = nullptr;
    KRReleaseAllSharedResources();
    delete file;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfimagepartsscreentest
