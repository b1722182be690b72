// The pixel editor part: scripted strokes, the eraser's clear, the bucket fill (also of
// an area needing more segments than the old fixed stack held), selections drawn, lifted,
// moved and committed with their Undo, read-only, the arrow keys, the zoom and the
// messages the part sends up the chain.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KREvent.h"
#include "KROffscreen.h"
#include "KRUIImage.h"
#include "core/KFStandardActions.h"
#include "editors/images/QMPixelEditActions.h"
#include "editors/images/QMPixelEditPart.h"
#include "editors/images/QMUIImageData.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"

namespace qmpixeleditparttest {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// What reaches the part's next responder.
class TMessageLog : public TKFResponder {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        codes.push_back(code);
        if (code == QMPixelInkColourMessage || code == QMPixelEraserColourMessage)
            colours.push_back(*reinterpret_cast<const TKRColorRGB16*>(data));
        if (code == QMPixelZoomMessage)
            zooms.push_back(*reinterpret_cast<const float*>(data));
        return TKFResponder::HandleMessage(code, sender, data);
    }
    std::vector<uint32_t> codes;
    std::vector<TKRColorRGB16> colours;
    std::vector<float> zooms;
};

using Points = std::vector<TKRPoint>;
using Pixels = std::set<std::pair<int, int>>;

class PixelEdit : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKRCountedPtrOut<TMessageLog>(&log).AdoptNew(new TMessageLog);
        log->SetNextResponder(app);
        TQMPixelEditPart::Create(part);
        part->SetNextResponder(log);
        UseImage(8, 8, kWhite);
        part->SetTool(QMPixelToolPencil);
    }
    void TearDown() override
    {
        app->DropQueued();
        part->AsPart()->Close();
        part = nullptr;
        log = nullptr;
        ApplicationTest::TearDown();
    }
    void UseImage(int32_t w, int32_t h, uint32_t pixel)
    {
        TKROffscreen* pixels = QMNewPixelOffscreen(w, h);
        ASSERT_NE(pixels, nullptr);
        QMFillPixels(pixels, pixel);
        TKRCountedPtr<TKRUIImage> image;
        TKRCountedPtrOut<TKRUIImage>(&image).AdoptNew(new TKRUIImage(pixels, false, KRNoTintIndex));
        part->SetImage(image.Get());
    }
    uint32_t& At(int x, int y) { return QMPixelRow(part->GetPixels(), y)[x]; }
    // The pixels that are not white.
    Pixels Marked()
    {
        Pixels out;
        TKROffscreen* o = part->GetPixels();
        for (int y = 0; y < o->GetHeight(); ++y)
            for (int x = 0; x < o->GetWidth(); ++x)
                if (At(x, y) != kWhite)
                    out.insert({x, y});
        return out;
    }
    std::vector<uint32_t> Snapshot()
    {
        std::vector<uint32_t> out;
        TKROffscreen* o = part->GetPixels();
        for (int y = 0; y < o->GetHeight(); ++y)
            for (int x = 0; x < o->GetWidth(); ++x)
                out.push_back(At(x, y));
        return out;
    }
    TKFActionResponder* History() { return part->GetHistoryOwner(); }
    // A mouse action tracked from first through the points and released, then performed
    // by its owner as the tracking driver has it performed.
    template <class Action> Action* Track(Action* action, TKRPoint first, const Points& points)
    {
        TKRPoint previous = first;
        action->TrackMouse(TKFMouseAction::kBegin, first, previous, first, false);
        for (TKRPoint p : points) {
            action->TrackMouse(TKFMouseAction::kContinue, first, previous, p, true);
            previous = p;
        }
        action->TrackMouse(TKFMouseAction::kEnd, first, previous, previous, false);
        History()->PerformAction(action);
        return action;
    }
    TQMPixelEditStrokeAction* Stroke(TKRPoint first, const Points& points)
    {
        return Track(new TQMPixelEditStrokeAction(part, kBlack, first), first, points);
    }
    void Press(TKRPoint point, int16_t clicks = 1, bool shift = false)
    {
        TKRPlatformEvent event;
        event.clickCount = clicks;
        event.modifiers.shift = shift;
        TKFFlagPair result;
        part->HandleMouseDown(result, point, &event);
        EXPECT_TRUE(result.IsHandled());
    }
    void RunQueued()
    {
        for (int pass = 0; pass < 16 && app->fDeferredActions.GetCount() > 0; ++pass)
            app->RunDeferredActions();
    }
    // Posted by the history, as the menu command posts it.
    void Undo()
    {
        part->DoCommand(KFUndoCommand);
        RunQueued();
    }
    void Redo()
    {
        part->DoCommand(KFRedoCommand);
        RunQueued();
    }
    void Key(int16_t character, bool shift = false, bool alt = false)
    {
        TKRPlatformEvent event;
        event.character = character;
        event.modifiers.shift = shift;
        event.modifiers.alt = alt;
        EXPECT_TRUE(part->HandleCommandKey(&event));
    }

    TKRCountedPtr<TMessageLog> log;
    TKRCountedPtr<TQMPixelEditPart> part;
};

std::string Text(const TKRRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}

TEST_F(PixelEdit, AClickSetsOnePixelAndItsUndoCoversJustIt)
{
    TQMPixelEditStrokeAction* stroke = Stroke(TKRPoint(3, 4), {});
    EXPECT_EQ(Marked(), (Pixels{{3, 4}}));
    EXPECT_EQ(At(3, 4), kBlack);
    EXPECT_EQ(Text(stroke->GetHeld().GetRect()), "3 4 4 5") << "the copy holds that pixel alone";
    ASSERT_NE(stroke->GetHeld().GetPixels(), nullptr);
    EXPECT_EQ(stroke->GetHeld().GetPixels()->GetWidth(), 1);
    Undo();
    EXPECT_TRUE(Marked().empty());
    Redo();
    EXPECT_EQ(Marked(), (Pixels{{3, 4}}));
}

TEST_F(PixelEdit, AFastDragDrawsConnectedLines)
{
    const struct {
        const char* name;
        TKRPoint first;
        Points points;
        Pixels drawn;
        const char* held;
    } cases[] = {
        {"a diagonal in one sample",
         TKRPoint(0, 0),
         {TKRPoint(7, 7)},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
         "0 0 8 8"},
        {"a row",
         TKRPoint(1, 2),
         {TKRPoint(6, 2)},
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}},
         "1 2 7 3"},
        {"a corner",
         TKRPoint(2, 0),
         {TKRPoint(2, 3), TKRPoint(5, 3)},
         {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}},
         "2 0 6 4"},
        {"neighbours one by one",
         TKRPoint(4, 4),
         {TKRPoint(5, 4), TKRPoint(5, 5)},
         {{4, 4}, {5, 4}, {5, 5}},
         "4 4 6 6"},
    };
    for (const auto& c : cases) {
        UseImage(8, 8, kWhite);
        TQMPixelEditStrokeAction* stroke = Stroke(c.first, c.points);
        EXPECT_EQ(Marked(), c.drawn) << c.name;
        EXPECT_EQ(Text(stroke->GetHeld().GetRect()), c.held) << c.name;
        Undo();
        EXPECT_TRUE(Marked().empty()) << c.name;
    }
}

TEST_F(PixelEdit, ThePointsFollowTheZoom)
{
    part->SetTool(QMPixelToolZoom);
    Press(TKRPoint(0, 0));
    Press(TKRPoint(0, 0));
    Press(TKRPoint(0, 0), 1, true);
    EXPECT_EQ(part->GetZoom(), 2.0f);
    EXPECT_EQ(log->zooms, (std::vector<float>{2.0f, 4.0f, 2.0f}));
    TKRPoint size;
    part->AsPart()->GetSize(size);
    EXPECT_EQ(size.x, 16);
    EXPECT_EQ(size.y, 16);
    const struct {
        TKRPoint view, image;
    } cases[] = {{TKRPoint(5, 3), TKRPoint(2, 1)},
                 {TKRPoint(15, 15), TKRPoint(7, 7)},
                 {TKRPoint(40, -4), TKRPoint(7, 0)}};
    for (const auto& c : cases) {
        EXPECT_EQ(part->ToImage(c.view), c.image) << c.view.x << "," << c.view.y;
    }
    EXPECT_EQ(part->ToView(TKRPoint(3, 9)), TKRPoint(6, 14)) << "pinned, then scaled";
    part->SetTool(QMPixelToolPencil);
    Stroke(TKRPoint(5, 3), {});
    EXPECT_EQ(Marked(), (Pixels{{2, 1}}));
}

TEST_F(PixelEdit, TheErasersDoubleClickClearsInOneStep)
{
    Stroke(TKRPoint(0, 0), {TKRPoint(7, 0)});
    Stroke(TKRPoint(0, 5), {TKRPoint(7, 5)});
    const std::vector<uint32_t> before = Snapshot();
    part->SetEraserColor(TKRColorRGB16(0x1212, 0x3434, 0x5656));
    part->SetTool(QMPixelToolEraser);
    Press(TKRPoint(3, 3), 2);
    RunQueued();
    for (uint32_t p : Snapshot())
        ASSERT_EQ(p, 0xFF123456u);
    Undo();
    EXPECT_EQ(Snapshot(), before) << "one Undo takes the clear back whole";
}

TEST_F(PixelEdit, AFillOnTheInkColourChangesNothingButCanBeUndone)
{
    UseImage(4, 4, kBlack);
    part->SetTool(QMPixelToolBucket);
    Press(TKRPoint(1, 1));
    RunQueued();
    for (uint32_t p : Snapshot())
        EXPECT_EQ(p, kBlack);
    EXPECT_NE(History()->GetUndoAction(), nullptr);
}

TEST_F(PixelEdit, AFillTakesTheAreaOfTheSeedsColourOnly)
{
    // A wall across column 3 with a gap in row 6; the fill leaks through the gap only.
    for (int y = 0; y < 8; ++y)
        if (y != 6)
            At(3, y) = 0xFF0000FF;
    At(0, 0) = 0x00FFFFFF; // white with another alpha byte: still the seed's colour
    part->SetInkColor(TKRColorRGB16(0xFFFF, 0, 0));
    part->SetTool(QMPixelToolBucket);
    Press(TKRPoint(0, 0));
    RunQueued();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(x, y), x == 3 && y != 6 ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
    Undo();
    EXPECT_EQ(At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(At(5, 5), kWhite);
}

TEST_F(PixelEdit, AFillNeedingMoreThanTenThousandSegmentsFillsWhole)
{
    // A comb: row 0 open, then teeth one pixel wide, two apart, two rows deep. The row
    // under the spine leaves one segment per tooth waiting at once.
    const int32_t w = 20002, h = 3;
    UseImage(w, h, kWhite);
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; x += 2)
            At(x, y) = kBlack;
    QMSeedFill(part->GetPixels(), TKRRect(0, 0, w - 1, h - 1), TKRPoint(0, 0), 0xFF00FF00);
    int32_t left = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (At(x, y) == kWhite)
                ++left;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(At(w - 2, 2), 0xFF00FF00u) << "the last tooth";
    EXPECT_EQ(At(w - 1, 2), kBlack);
}

TEST_F(PixelEdit, TheSeedFillKeepsToItsWindow)
{
    QMSeedFill(part->GetPixels(), TKRRect(2, 2, 4, 4), TKRPoint(3, 3), kBlack);
    Pixels square;
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            square.insert({x, y});
    EXPECT_EQ(Marked(), square);
    UseImage(8, 8, kWhite);
    QMSeedFill(part->GetPixels(), TKRRect(2, 2, 4, 4), TKRPoint(5, 5), kBlack);
    EXPECT_TRUE(Marked().empty()) << "a seed outside the window";
}

TEST_F(PixelEdit, ASelectionClickWithoutADragClearsTheSelection)
{
    part->SetSelection(TKRRect(1, 1, 4, 4), false);
    part->SetTool(QMPixelToolSelection);
    {
        KRScriptedInput input;
        input.buttons = {false};
        Press(TKRPoint(2, 2));
    }
    EXPECT_TRUE(part->GetSelection().IsEmpty());
    EXPECT_EQ(app->fDeferredActions.GetCount(), 0u);

    // A move within the wait starts a drag: a new rectangle outside, a move inside.
    const struct {
        TKRPoint press;
        bool moves;
    } cases[] = {{TKRPoint(6, 6), false}, {TKRPoint(2, 2), true}};
    for (const auto& c : cases) {
        part->SetSelection(TKRRect(1, 1, 4, 4), false);
        KRScriptedInput input;
        input.buttons = std::vector<bool>(8, true);
        input.positions = {TKRPoint(900, 900)};
        Press(c.press);
        ASSERT_EQ(app->fDeferredActions.GetCount(), 1u);
        TKREvent* posted = app->fDeferredActions[0];
        EXPECT_EQ(dynamic_cast<TQMPixelEditMoveSelectionAction*>(posted) != nullptr, c.moves);
        EXPECT_EQ(dynamic_cast<TQMPixelEditSelectAction*>(posted) != nullptr, !c.moves);
        app->DropQueued();
    }
}

TEST_F(PixelEdit, DraggingBackAcrossTheStartKeepsARightRectangle)
{
    const struct {
        Points points;
        const char* selection;
    } cases[] = {
        {{}, "5 5 6 6"},
        {{TKRPoint(2, 7)}, "2 5 6 8"},
        {{TKRPoint(2, 7), TKRPoint(7, 2)}, "5 2 8 6"},
        {{TKRPoint(0, 0)}, "0 0 6 6"},
    };
    for (const auto& c : cases) {
        Track(new TQMPixelEditSelectAction(part, TKRPoint(5, 5)), TKRPoint(5, 5), c.points);
        EXPECT_EQ(Text(part->GetSelection()), c.selection);
        EXPECT_FALSE(part->IsDragging());
    }
}

TEST_F(PixelEdit, ALiftWithAltLeavesTheSourceWithoutItTheEraserColour)
{
    const struct {
        bool copy;
        uint32_t source;
    } cases[] = {{true, kBlack}, {false, 0x00FFFFFF}};
    for (const auto& c : cases) {
        UseImage(8, 8, kWhite);
        At(1, 1) = At(2, 1) = At(1, 2) = At(2, 2) = kBlack;
        part->SetSelection(TKRRect(1, 1, 3, 3), false);
        Track(new TQMPixelEditMoveSelectionAction(part, TKRPoint(1, 1), c.copy), TKRPoint(1, 1),
              {TKRPoint(3, 3), TKRPoint(4, 4)});
        EXPECT_EQ(Text(part->GetSelection()), "4 4 6 6") << c.copy;
        EXPECT_TRUE(part->HasFloatingSelection()) << c.copy;
        EXPECT_EQ(At(1, 1), c.source) << c.copy;
        EXPECT_EQ(At(4, 4), kWhite) << c.copy << ": the floating pixels are not in yet";
        part->SetSelection(TKRRect(0, 0, 0, 0), true);
        EXPECT_FALSE(part->HasFloatingSelection());
        EXPECT_EQ(At(4, 4), kBlack) << c.copy;
        EXPECT_EQ(At(5, 5), kBlack) << c.copy;
        EXPECT_EQ(At(2, 2), c.source) << c.copy;
        app->DropQueued();
    }
}

TEST_F(PixelEdit, UndoingALiftRestoresTheImageAndTheSelection)
{
    At(1, 1) = kBlack;
    const std::vector<uint32_t> before = Snapshot();
    part->SetSelection(TKRRect(1, 1, 3, 3), false);
    Track(new TQMPixelEditMoveSelectionAction(part, TKRPoint(1, 1), false), TKRPoint(1, 1),
          {TKRPoint(5, 4)});
    RunQueued();
    EXPECT_EQ(At(1, 1), 0x00FFFFFFu);
    Undo();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Text(part->GetSelection()), "1 1 3 3");
    EXPECT_FALSE(part->HasFloatingSelection());
    Redo();
    EXPECT_EQ(Text(part->GetSelection()), "5 4 7 6");
    EXPECT_EQ(At(5, 4), kBlack) << "the lifted pixels where they were dropped";
    EXPECT_EQ(At(1, 1), 0x00FFFFFFu);
}

TEST_F(PixelEdit, ASelectionHalfOutsideCommitsOnlyInside)
{
    UseImage(4, 4, kWhite);
    At(0, 0) = At(1, 0) = At(0, 1) = At(1, 1) = kBlack;
    part->SetSelection(TKRRect(0, 0, 2, 2), false);
    part->MoveSelectionTo(TKRRect(3, 3, 5, 5), false);
    part->Commit(false);
    EXPECT_EQ(Marked(), (Pixels{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 3}}));
    EXPECT_EQ(At(3, 3), kBlack);
    EXPECT_EQ(At(0, 0), 0x00FFFFFFu);
}

TEST_F(PixelEdit, ReadOnlyBlocksThePencilEraserFillAndCommit)
{
    part->SetReadOnly(true);
    for (int32_t tool : {QMPixelToolPencil, QMPixelToolEraser, QMPixelToolBucket}) {
        part->SetTool(tool);
        Press(TKRPoint(2, 2));
        Press(TKRPoint(2, 2), 2);
        EXPECT_EQ(app->fDeferredActions.GetCount(), 0u) << tool;
    }
    part->SetTool(QMPixelToolPicker);
    Press(TKRPoint(2, 2));
    EXPECT_EQ(app->fDeferredActions.GetCount(), 1u) << "the picker still works";
    app->DropQueued();

    part->SetReadOnly(false);
    At(0, 0) = kBlack;
    part->SetSelection(TKRRect(0, 0, 1, 1), false);
    part->MoveSelectionTo(TKRRect(5, 5, 6, 6), true);
    part->SetReadOnly(true);
    part->Commit(false);
    EXPECT_EQ(At(5, 5), kWhite);
}

TEST_F(PixelEdit, TheArrowsMoveTheSelectionAndWithShiftGrowIt)
{
    part->SetSelection(TKRRect(0, 2, 3, 4), false);
    const struct {
        int16_t key;
        bool shift;
        const char* selection;
    } cases[] = {
        {28, true, "0 2 3 4"}, // the left edge stays at 0
        {29, true, "0 2 4 4"},   {30, true, "0 1 4 4"},  {31, true, "0 1 4 5"},
        {29, false, "1 1 5 5"},  {28, false, "0 1 4 5"}, {28, false, "-1 1 3 5"},
        {30, false, "-1 0 3 4"},
    };
    for (const auto& c : cases) {
        Key(c.key, c.shift);
        EXPECT_EQ(Text(part->GetSelection()), c.selection) << c.key << " " << c.shift;
    }
    EXPECT_TRUE(part->HasFloatingSelection()) << "a move lifts";
    part->SetSelection(TKRRect(6, 6, 8, 8), false);
    Key(29, true);
    EXPECT_EQ(Text(part->GetSelection()), "6 6 8 8") << "the right edge stays at the image's";
}

TEST_F(PixelEdit, TheColoursAndChangesAreToldUpTheChain)
{
    part->SetInkColor(TKRColorRGB16(1, 2, 3));
    part->SetEraserColor(TKRColorRGB16(4, 5, 6));
    ASSERT_EQ(log->colours.size(), 2u);
    EXPECT_EQ(log->codes,
              (std::vector<uint32_t>{QMPixelInkColourMessage, QMPixelEraserColourMessage}));
    EXPECT_EQ(log->colours[1].green, 5);
    const struct {
        int32_t command;
        std::vector<uint32_t> told;
    } cases[] = {
        {KFUndoCommand, {QMPixelUndoneMessage}},
        {QMPixelStrokeCommand, {QMPixelChangedMessage}},
        {QMPixelFillCommand, {QMPixelChangedMessage}},
        {QMPixelClearCommand, {QMPixelChangedMessage}},
        {QMPixelFloatCommand, {QMPixelChangedMessage}},
        {QMPixelPickColourCommand, {}},
        {QMPixelSelectCommand, {}},
        {KFRedoCommand, {}},
    };
    for (const auto& c : cases) {
        log->codes.clear();
        part->NoteChange(c.command);
        EXPECT_EQ(log->codes, c.told) << c.command;
    }
}

TEST_F(PixelEdit, ThePickerTakesTheInkOrWithShiftTheEraserColour)
{
    At(2, 3) = 0xFF10C0F0;
    for (bool shift : {false, true}) {
        KRScriptedInput input;
        KRModifierState modifiers;
        modifiers.shift = shift;
        input.modifiers = {modifiers};
        Track(new TQMPixelEditPickColorAction(part, TKRPoint(2, 3)), TKRPoint(2, 3), {});
        const TKRColorRGB16& picked = shift ? part->GetEraserColor() : part->GetInkColor();
        EXPECT_EQ(picked.red, 0x1010) << shift;
        EXPECT_EQ(picked.green, 0xC0C0) << shift;
        EXPECT_EQ(picked.blue, 0xF0F0) << shift;
    }
}

TEST_F(PixelEdit, ANewImageAndDisconnectingEndTheHistory)
{
    Stroke(TKRPoint(1, 1), {});
    ASSERT_NE(History()->GetUndoAction(), nullptr);
    UseImage(8, 8, kWhite);
    EXPECT_EQ(History()->GetUndoAction(), nullptr);
    Stroke(TKRPoint(1, 1), {});
    part->Disconnect();
    EXPECT_EQ(History()->GetUndoAction(), nullptr);
}

TEST_F(PixelEdit, TheSelectionPulsesEveryFewTicksBetweenClearAndFullTint)
{
    KRScriptedInput input;
    input.now = 100;
    part->SetSelection(TKRRect(1, 1, 3, 3), false);
    part->RequestBringToFront(true);
    EXPECT_EQ(part->GetIdleInterval(), int32_t(QMPixelAnimationTicks));
    input.now = 105;
    EXPECT_FALSE(part->HandleIdle(1)) << "not more than 5 ticks yet";
    EXPECT_EQ(part->GetAnimationPhase(), 0.0f);
    // Each step 0.15 on: up to 1, then back down.
    std::vector<float> phases;
    for (int i = 0; i < 9; ++i) {
        input.now += 6;
        EXPECT_TRUE(part->HandleIdle(1));
        phases.push_back(part->GetAnimationPhase());
    }
    const std::vector<float> expected = {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.0f, 0.85f, 0.7f};
    ASSERT_EQ(phases.size(), expected.size());
    for (size_t i = 0; i < phases.size(); ++i)
        EXPECT_NEAR(phases[i], expected[i], 1e-5) << i;
    input.now += 6;
    EXPECT_FALSE(part->HandleIdle(2)) << "the end of an idle period draws nothing";
    part->SetSelection(TKRRect(0, 0, 0, 0), false);
    input.now += 6;
    EXPECT_FALSE(part->HandleIdle(1)) << "no selection, no pulse";
}

TEST_F(PixelEdit, AChangeOfToolDropsTheFloatingSelectionUndoably)
{
    At(0, 0) = kBlack;
    part->SetSelection(TKRRect(0, 0, 1, 1), false);
    part->MoveSelectionTo(TKRRect(6, 6, 7, 7), true);
    RunQueued();
    ASSERT_TRUE(part->HasFloatingSelection());
    part->SetTool(QMPixelToolPencil);
    EXPECT_TRUE(part->HasFloatingSelection()) << "the same tool changes nothing";
    part->SetTool(QMPixelToolBucket);
    EXPECT_FALSE(part->HasFloatingSelection());
    EXPECT_EQ(At(6, 6), kBlack);
    EXPECT_EQ(At(0, 0), kBlack) << "lifted with Alt";
    RunQueued();
    Undo();
    EXPECT_EQ(At(6, 6), kWhite) << "the drop undone";
}

} // namespace qmpixeleditparttest
