// The stage of the display part's tests: an application, fonts whose lines are 16
// pixels high (ascent 12, descent 3, and the one pixel the display adds) and a
// recording context whose characters are 7 pixels wide, in a fake window of 400 x 300
// at (100, 50) on the screen. The part fills a holder node at the window's top left,
// as a scroller holds it, and shows a block of the test's, measured by a first drawing.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KREvent.h"
#include "KRMemMgr.h"
#include "editors/hex/QMBinaryDisplayPart.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedFonts.h"
#include "support/KRScriptedInput.h"

namespace qmbinary {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kCharWidth = 7;
constexpr int32_t kLineHeight = KRFakeFonts::kAscent + KRFakeFonts::kDescent + 1;
const TKRRect kClientOnScreen(100, 50, 500, 350);

enum : int16_t {
    kLeft = 28,
    kRight = 29,
    kUp = 30,
    kDown = 31,
    kBackspace = 8,
    kDelete = 127,
};

// One key as the key event brings it: whether the part took it.
inline bool PressKey(TQMBinaryDisplayPart* part, int16_t key, bool shift = false)
{
    TKRPlatformEvent event;
    event.kind = 19;
    event.character = key;
    event.modifiers.shift = shift;
    return part->HandleCommandKey(&event);
}
// Each byte of the text as a key.
inline void TypeKeys(TQMBinaryDisplayPart* part, const std::string& keys)
{
    for (char c : keys)
        PressKey(part, static_cast<int16_t>(static_cast<uint8_t>(c)));
}

class DisplayStage : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        context.charWidth = kCharWidth;
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        window->Adopted()->client = kClientOnScreen;
        window->context = &context;
        window->Adopted()->screen = &context;
    }
    void TearDown() override
    {
        app->DropQueued();
        KFSetFirstResponder(nullptr);
        // The window's history holds the part's undo records.
        window->ClearHistory();
        part = nullptr;
        holder = nullptr;
        window->context = nullptr;
        window->Adopted()->screen = nullptr;
        window->Close();
        window = nullptr;
        KRFree(block.bytes);
        block = QMBinaryData();
        ApplicationTest::TearDown();
    }

    // A part of the mode and width showing the bytes (an empty block gets room for 20),
    // in a holder 200 pixels high; measured unless told otherwise.
    TQMBinaryDisplayPart* Place(int32_t mode, int32_t width, const Bytes& bytes,
                                bool measure = true)
    {
        // A part placed before goes first: it shows the same block.
        if (part) {
            part->SetData(nullptr);
            window->RemoveChild(holder);
            holder->AsPart()->Close();
        }
        KRFree(block.bytes);
        block = QMBinaryData();
        block.capacity = bytes.empty() ? QMBinaryGrowStep : uint32_t(bytes.size());
        block.bytes = static_cast<uint8_t*>(KRAllocate(block.capacity));
        if (!bytes.empty())
            std::memcpy(block.bytes, bytes.data(), bytes.size());
        block.length = uint32_t(bytes.size());
        TKFNodePart::Create(holder);
        holder->SetBounds(TKRRect(0, 0, width, 200), false, false);
        window->AddChild(holder);
        TQMBinaryDisplayPart::Create(part);
        part->SetMode(mode);
        holder->AddChild(part);
        part->SetBounds(TKRRect(0, 0, width, 200), false, false);
        part->SetData(&block);
        if (measure)
            Measure();
        return part.Get();
    }
    // The first drawing and the relayout it posts.
    void Measure()
    {
        TKRRect local;
        part->GetLocalBounds(local);
        part->DrawContent(&context, local);
        app->RunDeferredActions();
        context.ClearCalls();
    }
    void Focus() { KFSetFirstResponder(part->AsResponder()); }

    bool Press(int16_t key, bool shift = false) { return PressKey(part, key, shift); }
    void Type(const std::string& keys) { TypeKeys(part, keys); }
    // The posted actions performed, as the loop would.
    void Perform()
    {
        for (int pass = 0; pass < 16 && app->fDeferredActions.GetCount() > 0; ++pass)
            app->RunDeferredActions();
    }
    void Undo()
    {
        Perform();
        KFDispatchCommand(window, KFUndoCommand);
        Perform();
    }
    void Redo()
    {
        Perform();
        KFDispatchCommand(window, KFRedoCommand);
        Perform();
    }

    Bytes Data() const { return Bytes(block.bytes, block.bytes + block.length); }
    std::pair<uint32_t, uint32_t> Selection() const
    {
        return {part->GetSelectionStart(), part->GetSelectionEnd()};
    }
    // Where a local point of the part lies on the screen.
    TKRPoint OnScreen(TKRPoint point) const
    {
        part->LocalToScreenPoint(point);
        return point;
    }

    KRFakeFonts fonts{true, KRFakeFonts::kAscent, KRFakeFonts::kDescent};
    KFTestContext context;
    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TKFNodePart> holder;
    TKRCountedPtr<TQMBinaryDisplayPart> part;
    QMBinaryData block;
};

} // namespace qmbinary
