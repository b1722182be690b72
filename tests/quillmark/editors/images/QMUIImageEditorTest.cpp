// The UI image editor through its document: the window opens from the registry's row with
// its parts, the planes of a resource (the mask exact for every value), refused bytes
// leaving the image, the size fields, pasting and copying by view, the zoom text, the
// colour-icon import through a scripted dialog, a stroke counted as a change and undone,
// the round trip of a stroke with Undo and Redo, and failing saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFStandardActions.h"
#include "editors/images/QMPixelEditActions.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageData.h"
#include "editors/images/QMUIImageEditor.h"
#include "parts/KFClipboard.h"
#include "parts/KFStandardClippings.h"
#include "support/KFKnownCommandsBar.h"
#include "support/KRColorIconBytes.h"
#include "support/KRUIImageBytes.h"
#include "support/QMEditorRoundTrip.h"
#include "support/StreamTestSupport.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFDialog.h"

namespace qmuiimageeditortest {

using namespace qmtest;

// The image under test has id 128, and the icons start at 300. Id 301 is deliberately left unused
// in File, for the import of an icon that does not exist.
constexpr int16_t kID = 128;
constexpr int16_t kIconID = 300;
constexpr uint32_t kUImg = 0x55496D67;

using Image = kruimage::Bytes;

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// A 4 x 4 white opaque image, raw.
Image White4() { return kruimage::GreyImage(4, 4, 255); }

// Wider than the window's image frame.
TIconPlanes WideIcon()
{
    // 900 by 2 pixels give 1800 bytes in each of the four planes. The mask plane is all 0, so the
    // icon is opaque.
    const size_t n = 900 * 2;
    return TIconPlanes{900,
                       2,
                       4,
                       std::vector<uint8_t>(n, 9),
                       std::vector<uint8_t>(n, 9),
                       std::vector<uint8_t>(n, 9),
                       std::vector<uint8_t>(n, 0)};
}

// Every test starts from this file: the image, the small icon at 300 and the wide one at 302. The
// small icon has different values in each plane and pixel, so its first pixel 10, 30, 50 must
// arrive as 0x0A1E32.
ResourceFileBuilder File(const Image& image)
{
    ResourceFileBuilder b;
    b.Add(kUImg, kID, image);
    // An icon meant for import keeps its first word 0.
    TIconPlanes icon{2, 1, 4, {10, 20}, {30, 40}, {50, 60}, {0, 255}};
    b.Add(0x4349434E, kIconID, IconBytes(icon, 0));
    b.Add(0x4349434E, kIconID + 2, IconBytes(WideIcon(), 0));
    b.Add(0x4F746872, 3, {1, 2});
    return b;
}

// Fixture for tests that work on an open editor window. The helpers reach the planes, the
// clipboard and the history through the window's interface, as a user's actions would, and the
// base class supplies opening, undo and the save checks.
class UIImageEditor : public QMEditorRoundTrip {
protected:
    static TQMUIImageEditorInterface* Window(QMEditor* editor)
    {
        return EditorWindow<TQMUIImageEditorInterface>(editor);
    }
    // Returns a value, so it can only use EXPECT: the ASSERT macros need a void function. A
    // failure here does not stop the caller, which is why the tests assert the window again before
    // using it.
    QMEditor* OpenImage(const Image& bytes)
    {
        EXPECT_NE(OpenFile(File(bytes)), nullptr);
        QMEditor* editor = OpenEditor(kUImg, kID);
        EXPECT_NE(Window(editor), nullptr) << std::hex << lastError;
        return editor;
    }
    // Reads straight from the plane's offscreen without a range check. A mask plane keeps its
    // value in the low byte, so callers mask the result with 0xFF there and with 0xFFFFFF for
    // colour.
    static uint32_t Pixel(TKRUIImage* plane, int x, int y)
    {
        return QMPixelRow(plane->GetOffscreen(), y)[x];
    }
    static int32_t Width(TKRUIImage* plane) { return plane->GetOffscreen()->GetWidth(); }
    static int32_t Height(TKRUIImage* plane) { return plane->GetOffscreen()->GetHeight(); }
    // The field's value set, then reported as its editing reports it.
    static void Type(TKFEditTextPart* field, int32_t value)
    {
        field->SetValueAsInt32(value, false);
        // The tests read the planes right after Type returns, so the window has to do its resizing
        // within this broadcast.
        field->BroadcastValueChanged();
    }
    static IKFClipboard* Clipboard() { return KFGetApplication()->GetClipboard(); }
    // Replaces the clipboard's content with one flat image. A failed assertion leaves only this
    // helper, so the caller would go on and paste whatever the clipboard held before.
    static void PutOnClipboard(int32_t w, int32_t h, uint32_t pixel)
    {
        TKROffscreen* pixels = QMNewPixelOffscreen(w, h);
        ASSERT_NE(pixels, nullptr);
        QMFillPixels(pixels, pixel);
        TKRCountedPtr<IKFClipping> clipping;
        KFNewImageClipping(clipping, pixels);
        delete pixels;
        Clipboard()->Clear();
        Clipboard()->SetClipping(clipping.Get(), 0);
    }
    // A pencil stroke through the points (image pixels at zoom 1), performed through the
    // window's history.
    static void StrokeThrough(QMEditor* editor, const std::vector<TKRPoint>& points)
    {
        TQMPixelEditPart* part = Window(editor)->GetPixelEditor();
        TKRPoint first = points.front(), previous = first;
        auto* stroke = new TQMPixelEditStrokeAction(part, 0xFF000000, first);
        stroke->TrackMouse(TKFMouseAction::kBegin, first, previous, first, false);
        for (size_t i = 1; i < points.size(); ++i) {
            TKRPoint p = points[i];
            stroke->TrackMouse(TKFMouseAction::kContinue, first, previous, p, true);
            // Previous trails by one point, so each continue step gets the segment from the last
            // point to the new one. For (0, 0) and (3, 3) there is one segment, and the end then
            // falls on (3, 3).
            previous = p;
        }
        stroke->TrackMouse(TKFMouseAction::kEnd, first, previous, previous, false);
        Window(editor)->PerformAction(stroke);
    }
    // The icon's id typed into the import question, then OK or Cancel.
    void Import(QMEditor* editor, int16_t id, bool ok)
    {
        // The answer is queued before the command is dispatched, and the dialog is looked up only
        // when the answer runs, because it does not exist yet at this point. The id and the choice
        // are captured by value.
        Then([this, id, ok] {
            TKFLeafPart* dialog = desktop->Get()->GetModalPart();
            ASSERT_NE(dialog, nullptr);
            TKFLeafPart* field = dialog->FindPartByIDPtr(3, nullptr);
            ASSERT_NE(field, nullptr);
            // SetValue receives an address together with a type code, so the variable has to be
            // exactly 16 bits wide to match KFValueTypeInt16.
            int16_t value = id;
            field->AsPart()->SetValue(&value, KFValueTypeInt16, true, true);
            KFPressButtonPart(dialog, ok ? KFCode("OkBt") : KFCode("CaBt"));
        });
        KFDispatchCommand(Window(editor), QMUIImageCommandImportIcon);
        Perform();
    }
};

TEST_F(UIImageEditor, OpensFromItsRowWithItsPartsAndThePencil)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->GetPixelEditor(), nullptr);
    EXPECT_EQ(window->GetPixelEditor()->GetTool(), QMPixelToolPencil);
    EXPECT_EQ(window->GetWidthField()->GetValueAsInt32(), 4);
    EXPECT_EQ(window->GetHeightField()->GetValueAsInt32(), 4);
    EXPECT_EQ(window->GetViewMode(), QMUIImageViewColour);
    // The pixel editor works on the window's own plane object and not on a copy, so a stroke shows
    // up in the plane without being transferred back.
    EXPECT_EQ(window->GetPixelEditor()->GetImage(), window->GetColourPlane());
    TKRColorRGB16 eraser;
    window->GetEraserControl()->GetColor(eraser);
    // White arrives as 0xFFFF because TKRColorRGB16 has 16 bits per channel.
    EXPECT_EQ(eraser.red, 0xFFFF) << "the eraser control follows the pixel editor";
}

TEST_F(UIImageEditor, TheSelectorsChooseTheViewAndTheTool)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    TKFLeafPart* tools = window->FindPartByIDPtr(KFCode("Edit"), nullptr);
    TKFLeafPart* views = window->FindPartByIDPtr(KFCode("Disp"), nullptr);
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(views, nullptr);
    int32_t shown = 0;
    tools->AsPart()->GetValue(&shown, KFValueTypeAction);
    EXPECT_EQ(uint32_t(shown), KFCode("Pncl"));
    // Sets the selector's value and then broadcasts the change, as Type does for the fields. The
    // window must react within the broadcast, since the checks follow at once.
    const auto choose = [](TKFLeafPart* selector, uint32_t code) {
        const int32_t value = int32_t(code);
        selector->AsPart()->SetValue(&value, KFValueTypeAction, true, false);
        selector->BroadcastValueChanged();
    };
    // The pencil comes last on purpose: the view cases below start from the chosen tool and expect
    // to find the pencil again.
    const struct {
        uint32_t code;
        int32_t tool;
    } tooled[] = {{KFCode("Eras"), QMPixelToolEraser},    {KFCode("Drop"), QMPixelToolPicker},
                  {KFCode("Buck"), QMPixelToolBucket},    {KFCode("Zoom"), QMPixelToolZoom},
                  {KFCode("SelT"), QMPixelToolSelection}, {KFCode("Pncl"), QMPixelToolPencil}};
    for (const auto& c : tooled) {
        choose(tools, c.code);
        EXPECT_EQ(window->GetTool(), c.tool);
        EXPECT_EQ(window->GetPixelEditor()->GetTool(), c.tool);
    }
    // The composite view is read-only and shows no tool, but the chosen one is remembered: going
    // on to the colour view must bring the pencil back. The mask view comes first because colour
    // is already shown at the start, where choosing it would change nothing.
    const struct {
        uint32_t view;
        bool readOnly;
        int32_t tool;
    } viewed[] = {{QMUIImageViewMask, false, QMPixelToolPencil},
                  {QMUIImageViewComposite, true, QMPixelToolNone},
                  {QMUIImageViewColour, false, QMPixelToolPencil}};
    for (const auto& c : viewed) {
        choose(views, c.view);
        EXPECT_EQ(window->GetViewMode(), c.view);
        EXPECT_EQ(window->GetPixelEditor()->IsReadOnly(), c.readOnly);
        EXPECT_EQ(window->GetPixelEditor()->GetTool(), c.tool);
    }
    EXPECT_EQ(window->GetPixelEditor()->GetImage(), window->GetColourPlane());
}

TEST_F(UIImageEditor, TheCommandsAreEnabledAndTheSaveFormMarked)
{
    // Records what the window reports about its own commands and ignores the rest. The range test
    // relies on the editor's command numbers lying between Nothing and SaveMaskOnly.
    struct RecordingBar : KFKnownCommandsBar {
        void EnableCommand(int32_t command, bool enabled) override
        {
            if (command == KFCopyCommand || command == KFPasteCommand ||
                (command >= QMUIImageCommandNothing && command <= QMUIImageCommandSaveMaskOnly))
                enabled ? on.push_back(command) : off.push_back(command);
        }
        void SetCommandState(int32_t command, bool enabled, bool marked) override
        {
            if (command == QMUIImageCommandSaveColour || command == QMUIImageCommandSaveMaskOnly)
                states.push_back({command, enabled && marked});
        }
        std::vector<int32_t> on, off;
        std::vector<std::pair<int32_t, bool>> states;
    };
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    // Created after the window has opened, so updates made during opening are not recorded and the
    // counts below start from zero.
    RecordingBar bar;
    window->DoUpdateCommands();
    KFDispatchCommand(window, QMUIImageCommandSaveMaskOnly);
    EXPECT_EQ(window->GetSaveForm(), QMUIImageSaveMaskOnly);
    window->DoUpdateCommands();
    KFDispatchCommand(window, QMUIImageCommandNothing);
    EXPECT_EQ(window->GetSaveForm(), QMUIImageSaveMaskOnly) << "23221 is taken and does nothing";
    const int32_t enabled[] = {KFCopyCommand, KFPasteCommand, QMUIImageCommandNothing,
                               QMUIImageCommandImportIcon};
    // Two explicit updates give two entries per command. A count above 2 would mean that
    // dispatching a command had triggered an update of its own.
    for (int32_t command : enabled)
        EXPECT_EQ(std::count(bar.on.begin(), bar.on.end(), command), 2) << command;
    EXPECT_TRUE(bar.off.empty());
    // One pair per update, colour before mask-only: the first as the image was opened, the second
    // after the switch of the save form. The order counts, because the vectors are compared as a
    // whole.
    const std::vector<std::pair<int32_t, bool>> marks = {{QMUIImageCommandSaveColour, true},
                                                         {QMUIImageCommandSaveMaskOnly, false},
                                                         {QMUIImageCommandSaveColour, false},
                                                         {QMUIImageCommandSaveMaskOnly, true}};
    EXPECT_EQ(bar.states, marks);
}

TEST_F(UIImageEditor, AMaskOnlyImageReadsBlackWithItsMaskExact)
{
    // 16 x 16: every mask value once.
    Image body;
    // Value v lands at column v % 16 and row v / 16, so 37 is found at (5, 2). With all 256 values
    // present, rounding in either direction would be noticed.
    for (int v = 0; v < 256; ++v)
        body.push_back(uint8_t(v));
    Image bytes = kruimage::Header(kruimage::kMask, 16, 16, 1);
    bytes.insert(bytes.end(), body.begin(), body.end());
    QMEditor* editor = OpenImage(bytes);
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSaveForm(), QMUIImageSaveMaskOnly);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(Pixel(window->GetMaskPlane(), v % 16, v / 16) & 0xFF, uint32_t(v)) << v;
        EXPECT_EQ(Pixel(window->GetColourPlane(), v % 16, v / 16) & 0xFFFFFF, 0u) << v;
    }
    // Mask-only while the save form is 1, colour after 23223.
    uint32_t size = 0;
    void* written = window->GetData(size);
    // The bytes are copied before KRFree releases them, because the buffer GetData returns belongs
    // to the caller.
    Image again(static_cast<uint8_t*>(written), static_cast<uint8_t*>(written) + size);
    KRFree(written);
    ASSERT_GE(again.size(), 16u);
    // The input was raw and the output is packed, so the flags change from the mask bit alone to
    // 6, mask and packed together.
    EXPECT_EQ(Image(again.begin(), again.begin() + 16), kruimage::Header(6, 16, 16, 1));
    int32_t form = -1;
    TKROffscreen* reread = QMParseUIImage(again.data(), uint32_t(again.size()), form);
    ASSERT_NE(reread, nullptr);
    // The parsed pixels hold alpha, the complement of the mask: 37 must read as 218.
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(QMPixelRow(reread, v / 16)[v % 16] >> 24, 255u - uint32_t(v)) << v;
    delete reread;

    KFDispatchCommand(window, QMUIImageCommandSaveColour);
    EXPECT_EQ(window->GetSaveForm(), QMUIImageSaveColour);
    written = window->GetData(size);
    again.assign(static_cast<uint8_t*>(written), static_cast<uint8_t*>(written) + size);
    KRFree(written);
    // Four channels are needed here, because the mask holds values other than 0; a mask of zeros
    // would be dropped and leave three.
    EXPECT_EQ(Image(again.begin(), again.begin() + 16), kruimage::Header(2, 16, 16, 4));
}

TEST_F(UIImageEditor, RefusedBytesRaiseLine671AndLeaveTheImage)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    // The pointer is kept, not the pixels. A load that replaced the plane and then failed would be
    // caught even if the new plane looked the same, so the bytes must be parsed completely before
    // anything is exchanged.
    TKRUIImage* before = window->GetColourPlane();
    Image cut = White4();
    cut.pop_back();
    Image early = kruimage::Header(kruimage::kPacked, 4, 4, 3);
    // Three planes of 4 by 4 need 48 bytes and the run yields 47, so the stream ends one byte
    // early.
    kruimage::Repeat(early, 47, 255);
    const Image cases[] = {
        kruimage::Header(0, 0, 4, 3),
        kruimage::Header(0, 4, 4, 0),
        kruimage::Header(kruimage::kMask, 4, 4, 3),
        kruimage::Header(0, 4, 4, 5),
        kruimage::Header(0, 0x10000, 0x10000, 4),
        cut,
        early,
    };
    for (const Image& bytes : cases) {
        try {
            window->LoadData(bytes.data(), uint32_t(bytes.size()));
            // Reached only when LoadData returns normally. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "no raise";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter);
            // Code, raise line and source path are all compared, so a refusal raised elsewhere
            // with the same code does not pass for this one.
            EXPECT_EQ(e.GetLine(), 671);
            EXPECT_EQ(std::string(e.GetSourceFile()), "quillmark/editors/QMUIImageEditor");
        }
        EXPECT_EQ(window->GetColourPlane(), before);
        EXPECT_EQ(window->GetSaveForm(), QMUIImageSaveColour);
    }
}

TEST_F(UIImageEditor, TheWidthFieldResizesFromTheLeftAndRefusesZero)
{
    // Each pixel has its own colour, so the old area can be checked for its place: (1, 1) holds 3,
    // 13 and 23. The mask of 100 differs from the 0 given to new columns.
    Image bytes = kruimage::RawImage(2, 2, 4, [](int p, int x, int y) {
        return p == 3 ? uint8_t(100) : uint8_t(10 * p + x + 2 * y);
    });
    QMEditor* editor = OpenImage(bytes);
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    editor->SetChangeCount(0);
    Type(window->GetWidthField(), 4);
    EXPECT_EQ(Width(window->GetColourPlane()), 4);
    EXPECT_EQ(Width(window->GetMaskPlane()), 4);
    EXPECT_EQ(Height(window->GetMaskPlane()), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint32_t colour = Pixel(window->GetColourPlane(), x, y) & 0xFFFFFF;
            const uint32_t mask = Pixel(window->GetMaskPlane(), x, y) & 0xFF;
            // The old pixels keep their columns and the new ones are added on the right, white
            // with mask 0, which means opaque.
            if (x < 2) {
                EXPECT_EQ(colour, (uint32_t(x + 2 * y) << 16) | (uint32_t(10 + x + 2 * y) << 8) |
                                      uint32_t(20 + x + 2 * y))
                    << x << "," << y;
                EXPECT_EQ(mask, 100u) << x << "," << y;
            } else {
                EXPECT_EQ(colour, 0xFFFFFFu) << x << "," << y;
                EXPECT_EQ(mask, 0u) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(editor->GetChangeCount(), 1u);

    // A width of 0 is refused by restoring the field from the image. The count of 2 after the
    // height change below also proves that the refused entry was not counted as a change.
    Type(window->GetWidthField(), 0);
    EXPECT_EQ(Width(window->GetColourPlane()), 4);
    EXPECT_EQ(window->GetWidthField()->GetValueAsInt32(), 4) << "set back";
    Type(window->GetHeightField(), 1);
    EXPECT_EQ(Height(window->GetColourPlane()), 1);
    EXPECT_EQ(editor->GetChangeCount(), 2u);
}

TEST_F(UIImageEditor, PastingInTheMaskViewTakesTheLuminance)
{
    // The channels are weighted and not averaged: pure green gives 159 and pure blue 31, where an
    // average would give 85 for both.
    const struct {
        uint32_t pixel;
        uint32_t mask;
    } cases[] = {{0xFFFFFFFF, 255}, {0xFF000000, 0}, {0xFF00FF00, 159}, {0xFF0000FF, 31}};
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    window->SetViewMode(QMUIImageViewMask);
    // The cases share one window, and each paste overwrites the last. White comes first because
    // the opaque image starts with mask 0, so 255 is a visible change, and the black case must
    // then bring it back to 0.
    for (const auto& c : cases) {
        PutOnClipboard(4, 4, c.pixel);
        KFDispatchCommand(window, KFPasteCommand);
        EXPECT_EQ(Pixel(window->GetMaskPlane(), 1, 2) & 0xFF, c.mask) << std::hex << c.pixel;
        EXPECT_EQ(Pixel(window->GetColourPlane(), 1, 2) & 0xFFFFFF, 0xFFFFFFu) << "colour kept";
        EXPECT_EQ(window->GetPixelEditor()->GetImage(), window->GetMaskPlane());
    }
}

TEST_F(UIImageEditor, PastingInTheCompositeViewSizesTheMaskToThePastedImage)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    window->SetViewMode(QMUIImageViewComposite);
    // The pasted image is wider but lower than the 4 by 4 one, so the mask has to grow in one
    // direction and shrink in the other. Pasting works here although the composite view is
    // read-only for the drawing tools.
    PutOnClipboard(6, 3, 0xFF102030);
    KFDispatchCommand(window, KFPasteCommand);
    EXPECT_EQ(Width(window->GetColourPlane()), 6);
    EXPECT_EQ(Width(window->GetMaskPlane()), 6);
    EXPECT_EQ(Height(window->GetMaskPlane()), 3);
    // (5, 2) is the last pixel of the pasted image and lies beyond the old width of 4, so its mask
    // value can only come from the resizing.
    EXPECT_EQ(Pixel(window->GetColourPlane(), 5, 2) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel(window->GetMaskPlane(), 5, 2) & 0xFF, 0u) << "new area 0";
    EXPECT_EQ(window->GetWidthField()->GetValueAsInt32(), 6);
}

TEST_F(UIImageEditor, CopyingTheCompositeGivesTheAlphaOfTheMask)
{
    Image bytes = kruimage::RawImage(2, 1, 4, [](int p, int x, int) {
        return p == 3 ? uint8_t(x == 0 ? 0 : 200) : uint8_t(50);
    });
    QMEditor* editor = OpenImage(bytes);
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    // Mask 200 becomes alpha 55, or 0x37, over the colour 50, or 0x32. The mask view instead
    // copies the mask itself as grey, 200 being 0xC8.
    const struct {
        uint32_t view;
        uint32_t second;
    } cases[] = {{QMUIImageViewComposite, 0x37323232},
                 {QMUIImageViewColour, 0x37323232},
                 {QMUIImageViewMask, 0xFFC8C8C8}};
    for (const auto& c : cases) {
        window->SetViewMode(c.view);
        KFDispatchCommand(window, KFCopyCommand);
        // The clipping must stay referenced until the checks are done, because row points into the
        // offscreen it holds.
        TKRCountedPtr<IKFClipping> clipping;
        ASSERT_EQ(Clipboard()->GetClipping(KFFlavorImage, clipping, 0), KRNoErr);
        auto* image = dynamic_cast<TKFImageClipping*>(clipping.Get());
        ASSERT_NE(image, nullptr);
        const uint32_t* row = QMPixelRow(image->GetOffscreen(), 0);
        ASSERT_NE(row, nullptr);
        if (c.view == QMUIImageViewComposite) {
            EXPECT_EQ(row[0], 0xFF323232u);
            EXPECT_EQ(row[1], c.second);
        } else {
            // Outside the composite view only the colour bits are compared, so the alpha written
            // in the table for those two views is not tested.
            EXPECT_EQ(row[1] & 0xFFFFFF, c.second & 0xFFFFFF) << c.view;
        }
    }
}

TEST_F(UIImageEditor, TheZoomTextFollowsThePixelEditor)
{
    // Factors from 1 up are written as n:1 and smaller ones as 1:n, with the reciprocal as n: 0.25
    // gives 1:4.
    const struct {
        float factor;
        const char* text;
    } cases[] = {{1.0f, "1:1"}, {2.0f, "2:1"}, {4.0f, "4:1"}, {0.5f, "1:2"}, {0.25f, "1:4"}};
    for (const auto& c : cases) {
        TKRDynamicString text;
        QMZoomText(c.factor, text);
        EXPECT_EQ(Text(text), c.text) << c.factor;
    }
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    TQMPixelEditPart* part = window->GetPixelEditor();
    part->SetTool(QMPixelToolZoom);
    // Two plain clicks zoom in and the one with shift goes back a step, which ends at 2:1. The
    // text is never refreshed by the test, so the window has to follow the pixel editor by itself.
    for (bool shift : {false, false, true}) {
        TKRPlatformEvent event;
        event.clickCount = 1;
        event.modifiers.shift = shift;
        TKFFlagPair result;
        part->HandleMouseDown(result, TKRPoint(1, 1), &event);
    }
    EXPECT_EQ(Text(window->GetRatioText()->GetTitle()), "2:1");
}

TEST_F(UIImageEditor, AColourIconIsImportedThroughTheDialog)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    // Id 0, a cancel and a missing icon change nothing.
    const struct {
        int16_t id;
        bool ok;
    } nothing[] = {{0, true}, {kIconID, false}, {kIconID + 1, true}};
    for (const auto& c : nothing) {
        // Set to 0 in every pass, so a change counted by one case cannot hide in the next. The
        // last pass also leaves the count at 0 for the successful import below, which must raise
        // it to 1.
        editor->SetChangeCount(0);
        Import(editor, c.id, c.ok);
        EXPECT_EQ(Width(window->GetColourPlane()), 4) << c.id << " " << c.ok;
        EXPECT_EQ(editor->GetChangeCount(), 0u) << c.id << " " << c.ok;
    }
    // Measured before the first import that succeeds, to prove that the 2 by 1 icon does not
    // resize the window.
    TKRPoint initial;
    window->AsPart()->GetSize(initial);
    Import(editor, kIconID, true);
    ASSERT_EQ(Width(window->GetColourPlane()), 2);
    ASSERT_EQ(Height(window->GetColourPlane()), 1);
    EXPECT_EQ(Pixel(window->GetColourPlane(), 0, 0) & 0xFFFFFF, 0x0A1E32u);
    EXPECT_EQ(Pixel(window->GetColourPlane(), 1, 0) & 0xFFFFFF, 0x14283Cu);
    EXPECT_EQ(Pixel(window->GetMaskPlane(), 0, 0) & 0xFF, 0u);
    EXPECT_EQ(Pixel(window->GetMaskPlane(), 1, 0) & 0xFF, 255u);
    EXPECT_EQ(editor->GetChangeCount(), 1u);

    // A small icon leaves the window's size; a wide one widens it by what it needs.
    TKRPoint before;
    window->AsPart()->GetSize(before);
    EXPECT_EQ(before.x, initial.x);
    EXPECT_EQ(before.y, initial.y);
    Import(editor, kIconID + 2, true);
    ASSERT_EQ(Width(window->GetColourPlane()), 900);
    TKRCountedPtr<TKFLeafPart> frame;
    // The scroller around the pixel editor is the visible frame. Its width must become exactly
    // 900, while the window's height stays, since the icon is only two rows high.
    window->GetPixelEditor()->GetEnclosingScroller(frame, true);
    ASSERT_NE(frame, nullptr);
    TKRPoint after, shown;
    window->AsPart()->GetSize(after);
    frame->AsPart()->GetSize(shown);
    EXPECT_GT(after.x, before.x);
    EXPECT_EQ(shown.x, 900) << "the frame holds the image";
    EXPECT_EQ(after.y, before.y);
}

TEST_F(UIImageEditor, AStrokeIsAChangeAndItsUndoTakesItBack)
{
    QMEditor* editor = OpenImage(White4());
    TQMUIImageEditorInterface* window = Window(editor);
    ASSERT_NE(window, nullptr);
    editor->SetChangeCount(0);
    StrokeThrough(editor, {TKRPoint(1, 1)});
    EXPECT_EQ(editor->GetChangeCount(), 1u);
    EXPECT_EQ(Pixel(window->GetColourPlane(), 1, 1) & 0xFFFFFF, 0u);
    ASSERT_TRUE(Undo(editor));
    // Undo takes the count back from 1 to 0 instead of adding another change, so an undone stroke
    // leaves the editor as unchanged.
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_EQ(Pixel(window->GetColourPlane(), 1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(UIImageEditor, AStrokeUndoneAndRedoneGoesRoundTheTrip)
{
    // The white 4 x 4 with pixel (1, 1) black, as the writer packs it: the runs of 255
    // go on from one plane into the next.
    Image expected = kruimage::Header(kruimage::kPacked, 4, 4, 3);
    // Pixel (1, 1) is byte 1 + 1 * 4 = 5 of each plane, with 10 bytes of 255 after it. Those join
    // the first 5 of the next plane into a run of 15. The runs add up to 5 + 1 + 15 + 1 + 15 + 1 +
    // 10 = 48 bytes, three planes of 16, since the mask is all 0 and is left out.
    kruimage::Repeat(expected, 5, 255);
    kruimage::Literal(expected, {0});
    kruimage::Repeat(expected, 15, 255);
    kruimage::Literal(expected, {0});
    kruimage::Repeat(expected, 15, 255);
    kruimage::Literal(expected, {0});
    kruimage::Repeat(expected, 10, 255);
    RoundTrip(
        File(White4()), kUImg, kID,
        [this](QMEditor* editor) {
            // Redo has to restore exactly what the stroke drew, because the expected bytes contain
            // the black pixel and are compared after the whole sequence.
            StrokeThrough(editor, {TKRPoint(1, 1)});
            EXPECT_TRUE(Undo(editor));
            EXPECT_TRUE(Redo(editor));
        },
        expected);
}

TEST_F(UIImageEditor, AFailingSaveLeavesTheFile)
{
    // The stroke gives the editor a changed image to save, so there is new content that must not
    // reach the file when saving fails.
    ExpectFailingSavesLeaveTheFile(File(White4()), kUImg, kID, [](QMEditor* editor) {
        StrokeThrough(editor, {TKRPoint(0, 0), TKRPoint(3, 3)});
    });
}

// ---- the window's part tree

uint32_t CodeOf(const char* id)
{
    return (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
           (uint32_t(uint8_t(id[2])) << 8) | uint8_t(id[3]);
}

class UIImageWindowTree : public ApplicationTest {
protected:
    // 'Wind' 12006 with the first occurrence of one text replaced: refused at the line.
    RaisedError Refused(const std::string& from, const std::string& to)
    {
        ResourceFileBuilder b;
        const Bytes record = QMProgramResource(KFCode("Wind"), QMUIImageWindowID, from, to);
        // An empty record would make the test meaningless, so it is reported together with the
        // text that was sought.
        EXPECT_FALSE(record.empty()) << from;
        b.Add(KFCode("Wind"), QMUIImageWindowID, record);
        OpenResources(b);
        TKRCountedPtr<QMEditor> editor;
        TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
            new QMUIImageEditor(nullptr, nullptr, TKRDynamicString("UImg 1")));
        TKRCountedPtr<TQMEditorWindow> window;
        const RaisedError raised = Raised([&] { editor->CreateEditorWindow(window); });
        EXPECT_EQ(window, nullptr) << from;
        return raised;
    }
};

// A part the window cannot do without, and the line at which its absence must be raised. Each part
// has its own line, so a test can tell which lookup failed.
struct MissingPart {
    const char* id;
    int32_t line;
};

// The fixture already derives from a gtest class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second test base.
class UIImageWindowMissing : public UIImageWindowTree,
                             public testing::WithParamInterface<MissingPart> {};

TEST_P(UIImageWindowMissing, IsRefusedAtItsLine)
{
    const MissingPart& c = GetParam();
    const RaisedError raised =
        Refused(QMPartIDToken(CodeOf(c.id)), QMPartIDToken(CodeOf(c.id) + 1));
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.source, QMUIImageEditorSourcePath);
    EXPECT_EQ(raised.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Parts, UIImageWindowMissing,
                         testing::Values(MissingPart{"IEdt", 504}, MissingPart{"Rtio", 507},
                                         MissingPart{"InkC", 510}, MissingPart{"ErsC", 513},
                                         MissingPart{"SizX", 516}, MissingPart{"SizY", 519}));

// The pixel editor of another class is as good as missing.
TEST_F(UIImageWindowTree, APixelEditorOfAnotherClassIsRefused)
{
    // Only the class name is replaced and the id stays, so a lookup by id alone would succeed. The
    // refusal therefore has to come from checking the part's type, and it is raised at the same
    // place as for a missing part.
    const RaisedError raised = Refused("ClsN \"TQMPixelEditPart\"", "ClsN \"TKFLeafPart\"");
    EXPECT_EQ(raised.code, KRErrBadParameter);
    EXPECT_EQ(raised.line, 504);
}

} // namespace qmuiimageeditortest
