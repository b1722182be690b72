// On the screen: a command-bindings page that names a conflicting command, and the
// editor's form of the hierarchical list (inset rows, tree lines, a selection in the
// margins, the root without a row). Pictures of the screen are kept under the build
// folder.
#include <windows.h>
// The part classes' GetClassName, not the system's.
#undef GetClassName

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRCommandBindingsDB.h"
#include "KREvent.h"
#include "KREventLoop.h"
#include "KROffscreen.h"
#include "KRPlatformWindow.h"
#include "TKRAAGraphicContext.h"
#include "compositeparts/KFCmdBindingsEditPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFHierarchicalListPart.h"
#include "lists/KFNameListPart.h"
#include "parts/KFSchemeColor.h"
#include "support/KFDesktopScreen.h"
#include "support/KFHierarchicalListArtwork.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"
#include "support/KFWindowPump.h"
#include "support/KRScreenshot.h"
#include "support/KRStringListBytes.h"
#include "windows/KFWindow.h"

namespace kfcompositepartsscreentest {

// Red, green and blue from the high byte down. Its Luminance is (244 + 244 + 236) / 3 = 241, far
// above the 110 below which a pixel counts as drawn text.
constexpr uint32_t kGround = 0xF4F4EC;
constexpr uint32_t kStrList = 0x53545223; // 'STR#'

class GroundPart : public TKFNodePart {
public:
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override
    {
        if (!context)
            return;
        context->FillRectWithColor(update, kfscreen::Colour16(kGround));
        context->SetBackColor(kfscreen::Colour16(kGround));
    }
};

// The record is text with only the title filled in, unescaped, so the title must not hold a
// quotation mark. Bnds runs top, left, bottom, right: 380 - 120 = 260 high and 540 - 120 = 420
// wide, the size the ground, the buffer and the copy use.
std::string WindowRecord(const char* title)
{
    return std::string("PCls {\r\nClsN \"TKFWindow\"\r\nPExt ''''\r\nRClN \"TKFWindow\"\r\n"
                       "Wind {\r\nPIDT 1\r\nPPsT 120,120\r\nPSzT 420,260\r\nCInN 1\r\nWInf {\r\n"
                       "WndT 2\r\nTitl \"") +
           title + "\"\r\nBnds 120,120,380,540\r\nSzSt 1\r\n}\r\nFrce 0\r\n}\r\n}\r\n";
}

// Packs the first four characters, the first into the high byte: "List" gives 0x4C697374. The text
// must have at least four characters. The cast to uint8_t keeps a character above 127 from
// spreading its sign bits.
int32_t Id(const char* text)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(text[i]);
    return static_cast<int32_t>(code);
}

// A plain mean of the three channels, 0 to 255, without weights; the limits 110 and 150 in the
// tests are on this scale.
uint32_t Luminance(uint32_t pixel)
{
    return (kfscreen::Channel(pixel, 16) + kfscreen::Channel(pixel, 8) +
            kfscreen::Channel(pixel, 0)) /
           3;
}

uint32_t Packed(const TKRColorRGB16& colour)
{
    return (uint32_t(colour.red >> 8) << 16) | (uint32_t(colour.green >> 8) << 8) |
           (colour.blue >> 8);
}

// Holds one window per test. MakeWindow fills fMade and ground, the test hangs its parts on
// ground, and ShowAndKeep sets fHandle and puts the picture on the screen. At and Darkest read
// that screen, so they are of use only after ShowAndKeep.
class CompositesOnScreen : public ApplicationTest {
protected:
    // The window of the resource file's 'Wind' 128 with a light ground to hold parts.
    TKFWindow* MakeWindow(ResourceFileBuilder& b, const char* title)
    {
        const std::string window = WindowRecord(title);
        b.Add(KFCode("Wind"), 128, std::vector<uint8_t>(window.begin(), window.end()));
        OpenResources(b);
        TKFWindow::CreateFromResource(128, fMade);
        if (!fMade)
            return nullptr;
        auto* frameWindow = static_cast<TKFWindow*>(fMade.Get());
        frameWindow->SetName(TKRString255(title));
        TKRCountedPtrOut<GroundPart>(&ground).AdoptNew(new GroundPart);
        ground->SetBounds(TKRRect(0, 0, 420, 260), false, false);
        frameWindow->AddChild(ground);
        return frameWindow;
    }
    // Shows the window drawn as its back buffer would hold it and keeps the screen.
    void ShowAndKeep(TKFWindow* frameWindow, const wchar_t* file)
    {
        frameWindow->Show(true, true);
        KFWindowPump pump;
        pump.windows = {frameWindow};
        fHandle = static_cast<HWND>(frameWindow->GetPlatformWindowPtr()->GetNativeHandle());
        ASSERT_NE(fHandle, nullptr);
        // The timer brings a message every 100 ms, so the loop keeps getting events to route even
        // when there is no user input.
        SetTimer(fHandle, 1, 100, nullptr);
        KRRunEventLoopUntil(KFRouteWindowEvent, &pump, &pump.done, &pump.running, nullptr);
        KillTimer(fHandle, 1);
        const KRGraphicsFactories& platform = KRGetPlatformGraphicsFactories();
        std::unique_ptr<TKROffscreen> buffer(platform.newOffscreen(420, 260, 32, 0, 0, true, true));
        ASSERT_TRUE(buffer);
        {
            // The inner scope releases the graphic context before BeginDrawing hands out the
            // buffer's device context for the copy.
            TKRCountedPtr<IKRGraphicContext> context;
            KRNewAAGraphicContext(buffer.get(), &context);
            ASSERT_TRUE(context);
            frameWindow->DrawInContext(context, TKRRect(0, 0, 420, 260));
        }
        // Clears the pending update area; otherwise a paint message dispatched in the loop below
        // could draw over the copied picture.
        ValidateRect(fHandle, nullptr);
        HDC windowDC = GetDC(fHandle);
        HDC bufferDC = static_cast<HDC>(buffer->BeginDrawing());
        ASSERT_NE(bufferDC, nullptr);
        BitBlt(windowDC, 0, 0, 420, 260, bufferDC, 0, 0, SRCCOPY);
        buffer->EndDrawing();
        ReleaseDC(fHandle, windowDC);
        GdiFlush();
        // Ten rounds of 30 ms give the system about 300 ms to bring the copy to the screen, while
        // waiting messages are still handled.
        for (int i = 0; i < 10; ++i) {
            MSG pending;
            while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&pending);
            Sleep(30);
        }
        const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        EXPECT_TRUE(KRSaveScreenRect(KRScreenshotFolder() + L"\\" + file, screen));
    }
    uint32_t At(int32_t x, int32_t y)
    {
        // Reads the real screen, so a window lying over this one would be read instead.
        POINT origin = {0, 0};
        ClientToScreen(fHandle, &origin);
        return KRScreenPixel(origin.x + x, origin.y + y);
    }
    // The darkest pixel of a rectangle of the window's client area.
    uint32_t Darkest(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        // 255 is the top of the scale, so an empty rectangle gives 255. Right and bottom are
        // exclusive.
        uint32_t darkest = 255;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                darkest = std::min(darkest, Luminance(At(x, y)));
        return darkest;
    }
    void TearDown() override
    {
        if (fMade)
            fMade->Close();
        fMade = nullptr;
        ground = nullptr;
        MSG m;
        // Leftover messages are removed without being dispatched, so they do not reach the next
        // test's loops.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        ApplicationTest::TearDown();
    }

    TKRCountedPtr<TKFLeafPart> fMade;
    TKRCountedPtr<GroundPart> ground;
    HWND fHandle = nullptr;
};

TEST_F(CompositesOnScreen, ABindingsPageNamesTheCommandThatHoldsTheCapturedKey)
{
    // The bindings database is not tied to the fixture, so it is deleted before and after the test
    // to leave only the contexts added here.
    KRDeleteCommandBindingsDB();
    TKRCommandBindingContextList contexts;
    auto* main = new TKRCommandBindingContext;
    main->id = KFCode("Main");
    main->name = TKRDynamicString("Application");
    contexts.Append(main);
    TKRCommandBindingGroup* file = main->NewGroup();
    file->id = 1;
    file->name = TKRDynamicString("File");
    const struct {
        int32_t command;
        int16_t key;
        const char* name;
    } bindings[] = {{1001, 'o', "Open"}, {1002, 'p', "Print"}, {1003, 's', "Save"}};
    for (const auto& b : bindings) {
        TKRCommandBinding* binding = file->NewBinding();
        binding->command = b.command;
        // The same single flag is set for each key. The shortcut typed below sets only the control
        // modifier and has to match Save's binding on 's'.
        binding->SetKey(0, 0, 1, 0, b.key, TKRDynamicString(b.name));
    }
    ASSERT_TRUE(KRGetCommandBindingsDB()->AddContexts(&contexts));

    ResourceFileBuilder b;
    // Ten strings, so that the named ones keep their places: "Ctrl+" first, "Shift" ninth and
    // "Alt" tenth. The other seven stay dashes.
    std::vector<std::string> names(10, "-");
    names[0] = "Ctrl+";
    names[8] = "Shift";
    names[9] = "Alt";
    b.Add(kStrList, 10000, KRStringListBytes(names));
    TKFWindow* frameWindow = MakeWindow(b, "Key bindings");
    ASSERT_NE(frameWindow, nullptr);

    // The page as its record holds it: pop-ups at the top, the list at the left, the
    // shortcut texts at the right.
    TKRCountedPtr<TKFCmdBindingsEditPart> made;
    TKFCmdBindingsEditPart::Create(made);
    made->SetPartID(Id("page"));
    made->SetBounds(TKRRect(0, 0, 420, 260), false, false);
    auto add = [&](TKFLeafPart* part, const char* id, const TKRRect& bounds) {
        part->SetPartID(Id(id));
        part->SetBounds(bounds, false, false);
        made->AddChild(part);
    };
    for (const char* id : {"ctxt", "catg"}) {
        TKRCountedPtr<TKFTextPopupPart> popup;
        TKFTextPopupPart::Create(popup);
        // Both IDs begin with 'c', so the second letter decides: "ctxt" goes to the left place,
        // "catg" to the right.
        add(popup, id,
            id[0] == 'c' && id[1] == 't' ? TKRRect(10, 10, 200, 30) : TKRRect(210, 10, 410, 30));
    }
    TKRCountedPtr<TKFNameListPart> list;
    TKFNameListPart::Create(list);
    add(list, "List", TKRRect(10, 40, 200, 250));
    const struct {
        const char* id;
        TKRRect bounds;
    } texts[] = {{"oldc", TKRRect(210, 40, 410, 60)},
                 {"dup1", TKRRect(210, 100, 410, 140)},
                 {"dup2", TKRRect(210, 150, 410, 190)}};
    for (const auto& t : texts) {
        TKRCountedPtr<TKFStaticTextPart> label;
        TKFStaticTextPart::Create(label);
        label->SetWrap(true);
        add(label, t.id, t.bounds);
    }
    TKRCountedPtr<TKFCmdEditTextPart> capture;
    TKFCmdEditTextPart::Create(capture);
    add(capture, "newc", TKRRect(210, 70, 410, 90));
    TKRCountedPtr<TKFCheckboxPart> sticky;
    TKFCheckboxPart::Create(sticky);
    add(sticky, "StkS", TKRRect(210, 200, 410, 220));
    // The page built by hand only supplies the record. The page under test is read back from it,
    // so its parts, their IDs and the editor's active state must all survive writing and reading.
    const std::string record = KFWrittenRecord(made);
    made->Close();
    made = nullptr;
    TKRCountedPtr<TKFLeafPart> page = KFReadPartRecord(record);
    ASSERT_TRUE(page);
    ground->AddChild(page);
    auto* editor = dynamic_cast<TKFCmdBindingsEditPart*>(page.Get());
    ASSERT_TRUE(editor && editor->IsActive());

    // Open is selected; Ctrl+S is typed into the capture text: Save holds it.
    TKFLeafPart* newc = page->FindPartByIDPtr(Id("newc"), nullptr);
    KFSetFirstResponder(newc->AsResponder());
    TKRPlatformEvent key;
    key.keyCode = 's';
    key.modifiers.control = 1;
    newc->HandleCommandKey(&key);
    TKRDynamicString conflict;
    page->FindPartByIDPtr(Id("dup1"), nullptr)->GetValue(&conflict, KFValueTypeString);
    EXPECT_EQ(std::string(conflict.GetCString(), conflict.GetByteLength()),
              "Save\r(Application, File)");

    ShowAndKeep(frameWindow, L"bindings-page.bmp");
    // The conflict's text is drawn; the second text is empty (only the list's shade lies
    // behind it).
    EXPECT_LT(Darkest(212, 102, 408, 138), 110u) << "dup1";
    EXPECT_GT(Darkest(212, 152, 408, 188), 150u) << "dup2";
    // The capture text shows its shortcut over its shade, framed while it has the focus.
    EXPECT_LT(Darkest(212, 72, 408, 88), 110u) << "newc";
    // The focus is taken away before the page is released, since the responder is one of its
    // parts.
    KFSetFirstResponder(nullptr);
    page = nullptr;
    for (uint32_t i = 0; i < contexts.GetCount(); ++i)
        delete contexts[i];
    KRDeleteCommandBindingsDB();
}

TEST_F(CompositesOnScreen, TheEditorsTreeDrawsInsetRowsTreeLinesAndItsSelection)
{
    // Set before the list is created and kept until the test ends, so both the layout and the
    // drawing use the editor's form.
    KFScopedEditorBuild editorForm(true);
    ResourceFileBuilder b;
    KFAddHierarchicalListArtwork(b);
    TKFWindow* frameWindow = MakeWindow(b, "Editor tree");
    ASSERT_NE(frameWindow, nullptr);
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    list->SetBounds(TKRRect(10, 10, 410, 250), false, false);
    ground->AddChild(list);
    IKFHierarchicalListPart* tree = list.Get();
    TKRArray<int32_t> starts;
    starts.Append(0);
    starts.Append(150);
    tree->SetColumnStarts(starts);
    auto texts = [](const char* a, const char* b) {
        TKRClassArray<TKRString255> out;
        out.Append(TKRString255(a));
        if (b)
            out.Append(TKRString255(b));
        return out;
    };
    tree->SetShowRoot(false);
    // Counted from the top, the items become Document 0, Windows 1 with Main window 2 and Palette
    // 3, Menus 4 with File 5, and Strings 6. Document is the root, so it has a number but no row,
    // which is why item 3 stands in row 2.
    tree->InsertItem(nullptr, texts("Document", nullptr), true, false, KFHierarchicalNoItem);
    const uint32_t windows = tree->AppendItem(nullptr, texts("Windows", "2"), true, true);
    tree->AppendItem(nullptr, texts("Main window", "Wind"), false, true);
    tree->AppendItem(nullptr, texts("Palette", "Wind"), false, false);
    const uint32_t menus = tree->InsertItem(nullptr, texts("Menus", "1"), true, false, windows);
    tree->AppendItem(nullptr, texts("File", "CMNU"), false, true);
    tree->InsertItem(nullptr, texts("Strings", "0"), true, false, menus);
    // Document and Windows are open. Menus stays closed, so File has no row and Strings comes
    // straight after Menus.
    TKRArray<uint32_t> open;
    open.Append(0);
    open.Append(windows);
    tree->SetExpandedItems(open, 1);
    tree->SelectRow(3); // Palette, row 2
    ShowAndKeep(frameWindow, L"editor-tree.bmp");

    // Rows of 17: Windows 0, Main window 1, Palette 2, Menus 3, Strings 4. The
    // selection fills the margins of its row; the others show the ground.
    const uint32_t selection = Packed(KFSchemeRoleColor(18));
    // Two pixels in from the list's left edge lies in the margin. The height is 10 + 2 * 17 + 8 =
    // 52, the middle of row 2, which runs from 44 to 61.
    EXPECT_TRUE(KRNearColor(At(10 + 2, 10 + 2 * 17 + 8), selection, 24))
        << std::hex << At(12, 10 + 2 * 17 + 8);
    EXPECT_FALSE(KRNearColor(At(10 + 2, 10 + 1 * 17 + 8), selection, 24));
    // Texts at their indent edge: depth 0 from 25, depth 1 from 35.
    EXPECT_LT(Darkest(10 + 26, 10 + 3, 10 + 80, 10 + 14), 110u) << "Windows";
    EXPECT_LT(Darkest(10 + 36, 10 + 17 + 3, 10 + 100, 10 + 17 + 14), 110u) << "Main window";
    tree = nullptr;
}

} // namespace kfcompositepartsscreentest
