// A hierarchical list on the screen: a tree of resources in three columns with column
// lines, two folders open, one closed, an empty one that can take items, and two
// items selected, with the test's triangles. A picture of the screen is kept under
// the build folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "lists/KFHierarchicalListPart.h"
#include "support/KFDesktopScreen.h"
#include "support/KFHierarchicalListArtwork.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "windows/KFWindow.h"

namespace kfhierarchicallistscreentest {

// The same colour is painted under the list, set as its back colour and expected again where no
// triangle may show, so the drawing and the checks cannot drift apart.
constexpr uint32_t kGround = 0xF4F4EC;
constexpr int32_t kListX = 10;
constexpr int32_t kListY = 10;
constexpr int32_t kColumns[3] = {25, 190, 270};

// Fills whatever it is asked to update, then leaves the back colour set on the shared context. The
// list is its child and erases its rows with that colour, so the order matters.
class GroundPart : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (!context)
            return;
        context->FillRectWithColor(update, kfscreen::Colour16(kGround));
        // The list's rows erase to the ground.
        context->SetBackColor(kfscreen::Colour16(kGround));
    }
};

// A window of 420 x 260 at (120, 120) on the screen.
std::string WindowRecord()
{
    // Bnds reads top, left, bottom, right: 380 - 120 gives the height of 260 and 540 - 120 the
    // width of 420, in step with PSzT and with the buffer drawn later.
    return "PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\nWind {\r\n"
           "PIDT 1\r\nPPsT 120,120\r\nPSzT 420,260\r\nCInN 1\r\nWInf {\r\nWndT 2\r\n"
           "Titl \"Resources\"\r\nBnds 120,120,380,540\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

// Puts red in the high byte, the layout Luminance takes apart: 1, 2, 3 becomes 0x010203. The
// argument is a plain pointer in effect, so three bytes must be there.
uint32_t Packed(const uint8_t rgb[3])
{
    return (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
}

// A plain mean of the three channels, without weights, from 0 to 255. The ground gives (244 + 244
// + 236) / 3 = 241.
uint32_t Luminance(uint32_t pixel)
{
    return (kfscreen::Channel(pixel, 16) + kfscreen::Channel(pixel, 8) +
            kfscreen::Channel(pixel, 0)) /
           3;
}

// One row of the tree, listed parent first. The texts go to the columns in order and may be fewer
// than the columns, as for the empty folder.
struct Entry {
    int depth;
    std::vector<const char*> texts;
    bool canHaveChildren;
};

class HierarchicalListOnScreen : public ApplicationTest {};

// Builds the window and tree from resources, lets the window run its events, copies a drawn buffer
// onto it and then reads pixels back from the real screen. The window must therefore stay visible
// and uncovered until the last check.
TEST_F(HierarchicalListOnScreen, ATreeWithOpenAndClosedFoldersColumnsAndASelection)
{
    ResourceFileBuilder b;
    const std::string window = WindowRecord();
    b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
    KFAddHierarchicalListArtwork(b);
    OpenResources(b);

    TKRCountedPtr<TKFLeafPart> made;
    TKFWindow::CreateFromResource(128, made);
    ASSERT_TRUE(made);
    auto* frameWindow = static_cast<TKFWindow*>(made.Get());
    frameWindow->SetName(TKRString255("Resources"));

    TKRCountedPtr<GroundPart> ground;
    TKRCountedPtrOut<GroundPart>(&ground).AdoptNew(new GroundPart);
    ground->SetBounds(TKRRect(0, 0, 420, 260), false, false);
    frameWindow->AddChild(ground);
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    // The bottom equals the top, so the list starts with no height; its rows give it one, which
    // the size check below relies on.
    list->SetBounds(TKRRect(kListX, kListY, 410, kListY), false, false);
    TKRArray<int32_t> starts;
    for (int32_t x : kColumns)
        starts.Append(x);
    list->SetColumnStarts(starts);
    list->SetDrawColumnLines(true);
    ground->AddChild(list);

    const Entry entries[] = {
        {0, {"Resources", "Type", "Size"}, true},
        {1, {"Windows", "", ""}, true},
        {2, {"Main window", "Wind", "2 KB"}, false},
        {2, {"Palette", "Wind", "1 KB"}, false},
        {1, {"Menus", "", ""}, true},
        {2, {"File", "CMNU", "640"}, false},
        {1, {"Strings", "", ""}, true},
        {2, {"Errors", "STR#", "512"}, false},
        {2, {"Tips", "STR#", "300"}, false},
        {1, {"Empty folder"}, true},
    };
    std::vector<uint32_t> ids;
    std::vector<int> depths;
    for (const Entry& e : entries) {
        TKRClassArray<TKRString255> texts;
        for (const char* t : e.texts)
            texts.Append(TKRString255(t));
        uint32_t id = 0;
        // An entry at least as deep as the last goes at the end, as a child of the last item if it
        // is deeper. Main window goes under Windows this way, and Palette follows beside it.
        if (ids.empty() || e.depth >= depths.back()) {
            id =
                list->AppendItem(texts, e.canHaveChildren, !ids.empty() && e.depth > depths.back());
        } else {
            // A shallower entry goes after the nearest earlier one of its own depth. For Menus the
            // scan passes indexes 3 and 2 and stops at 1, Windows. Such an entry must exist, or
            // the index wraps below zero.
            size_t sibling = ids.size();
            while (sibling-- > 0 && depths[sibling] != e.depth) {
            }
            id = list->InsertItem(texts, e.canHaveChildren, false, ids[sibling]);
        }
        ids.push_back(id);
        depths.push_back(e.depth);
    }
    // Resources, Windows and Strings open; Menus closed.
    TKRArray<uint32_t> open;
    for (size_t i : {0u, 1u, 6u})
        open.Append(ids[i]);
    list->SetExpandedItems(open);
    // Indexes 3 and 8 are Palette and Tips. File is hidden in the closed Menus, so Tips shows in
    // row 7, one less than its index.
    list->SelectItem(list->FindItem(ids[3]));
    list->SelectItem(list->FindItem(ids[8]));
    TKRPoint size;
    list->GetSize(size);
    // Ten items less the hidden File, at 18 pixels a row, make 162.
    ASSERT_EQ(size.y, 9 * 18) << "nine rows show";
    frameWindow->Show(true, true);

    KFWindowPump pump;
    pump.windows = {frameWindow};
    HWND handle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
    ASSERT_NE(handle, nullptr);
    // Without a callback the timer sends WM_TIMER to the window, so the loop keeps getting
    // messages even when nothing else happens.
    SetTimer(handle, 1, 100, nullptr);
    KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
    KillTimer(handle, 1);

    // Drawn as a back buffer would hold it, then copied onto the window.
    const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
    std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(420, 260, 32, 0, 0, true, true));
    ASSERT_TRUE(buffer);
    {
        // The inner scope releases the context before the buffer's DC is taken for the copy.
        TKRCountedPtr<IKRGraphicContext> context;
        KRNewAAGraphicContext(buffer.get(), &context);
        ASSERT_TRUE(context);
        frameWindow->DrawInContext(context, TKRRect(0, 0, 420, 260));
    }
    // Clears the pending update region, so that no paint left over from showing the window draws
    // over the copied picture.
    ValidateRect(handle, nullptr);
    HDC windowDC = GetDC(handle);
    HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
    ASSERT_NE(bufferDC, nullptr);
    BitBlt(windowDC, 0, 0, 420, 260, bufferDC, 0, 0, SRCCOPY);
    buffer->EndDrawing();
    ReleaseDC(handle, windowDC);
    GdiFlush();
    // Keeps the window answering for about 300 ms while the desktop brings the copied pixels to
    // the screen.
    for (int i = 0; i < 10; ++i) {
        MSG pending;
        while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pending);
        Sleep(30);
    }

    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\hierarchical-list.bmp", screen));

    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    // Takes a point in the list's own coordinates; the client origin leaves out the window's frame
    // and title.
    auto at = [&](int32_t x, int32_t y) {
        return KRScreenPixel(origin.x + kListX + x, origin.y + kListY + y);
    };
    // The triangles: expanded (10 x 6, 6 below a row's top) on the open folders, the
    // collapsed one (6 x 10, 4 below) on Menus (row 4); none on the empty folder (row 8).
    const KFHierarchicalExpander& down = KFHierarchicalExpanders[KFHierarchicalExpanded];
    const KFHierarchicalExpander& right = KFHierarchicalExpanders[KFHierarchicalCollapsed];
    // Each triangle is sampled where it is widest: the middle of the top edge for the expanded
    // one, the middle of the left edge for the collapsed one.
    for (int32_t row : {0, 1, 5})
        EXPECT_TRUE(KRNearColor(at(3 + 5, 18 * row + 6 + 1), Packed(down.rgb)))
            << row << " " << std::hex << at(8, 18 * row + 7);
    EXPECT_TRUE(KRNearColor(at(3 + 1, 18 * 4 + 4 + 5), Packed(right.rgb)))
        << std::hex << at(4, 18 * 4 + 9);
    EXPECT_TRUE(KRNearColor(at(3 + 1, 18 * 8 + 4 + 5), kGround)) << std::hex << at(4, 18 * 8 + 9);
    // The column lines, 2 left of the second and third columns, down the whole part.
    for (int32_t x : {kColumns[1] - 2, kColumns[2] - 2})
        for (int32_t y : {3, 18 * 4 + 1, 18 * 9 - 2})
            EXPECT_LT(Luminance(at(x, y)), 100u) << x << "," << y << " " << std::hex << at(x, y);
    // The selected texts are highlighted: mostly dark where the others are mostly light.
    auto meanOver = [&](int32_t row, int32_t left, int32_t right2) {
        uint32_t sum = 0, n = 0;
        for (int32_t x = left; x < right2; ++x)
            for (int32_t y = 18 * row + 3; y < 18 * row + 15; ++y, ++n)
                sum += Luminance(at(x, y));
        return n ? sum / n : 0;
    };
    const int32_t textLeft = kColumns[0] + 20; // depth 2
    EXPECT_LT(meanOver(3, textLeft + 1, textLeft + 30), 110u) << "Palette, selected";
    // A narrower span than for the others, since Tips is a short word and the highlight may end
    // with it.
    EXPECT_LT(meanOver(7, textLeft + 1, textLeft + 20), 110u) << "Tips, selected";
    EXPECT_GT(meanOver(2, textLeft + 1, textLeft + 30), 150u) << "Main window";
    EXPECT_GT(meanOver(6, textLeft + 1, textLeft + 30), 150u) << "Errors";

    // frameWindow is a bare pointer into what made holds, so it must not be used once made is
    // cleared.
    frameWindow->Close();
    made = nullptr;
    MSG m;
    // Messages are removed but not dispatched, so none is left in the thread's queue for the next
    // test.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace kfhierarchicallistscreentest
