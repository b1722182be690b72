// The list tests' owner and fixture: a window at (100, 50) on the screen, 400 x 300,
// holding an owner node part at (10, 20), 200 x 200, that keeps every 'list' message
// and every other message code (with its sender) it is sent and takes every key passed
// on to it; the list sits at the owner's top left, 200 wide, so that local (x, y) in the
// list is (110 + x, 70 + y) on the screen. A second fixture puts a list of a subclass
// in that place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "lists/KFListPart.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFTestApplication.h"
#include "support/KRScriptedInput.h"

// What a 'list' record held while its owner had it.
struct KFSeenListMessage {
    int32_t partID = 0;
    TKFListPart* list = nullptr;
    TKFResponder* sender = nullptr;
    int32_t kind = -1;
    TKRRect cellRect = TKRRect(0, 0, 0, 0);
    IKRGraphicContext* context = nullptr;
    uint32_t contextReferences = 0;
    TKRColorRGB16 backColor = TKRColorRGB16(0, 0, 0);
    uint8_t windowActive = 0;
    uint8_t firstResponder = 0;
    int32_t cell = -1;
    KFListMessageArgument argument = {};
};

class KFListOwner : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        codes.push_back(code);
        senders.push_back(sender);
        if (code != KFPartMessageList || !data)
            return TKFNodePart::HandleMessage(code, sender, data);
        const auto* record = reinterpret_cast<const KFListMessageRecord*>(data);
        KFSeenListMessage seen;
        seen.partID = record->partID;
        seen.list = record->list;
        seen.sender = sender;
        seen.kind = record->kind;
        seen.cellRect = record->cellRect;
        seen.context = record->context.Get();
        if (IKRGraphicContext* context = record->context.Get()) {
            seen.contextReferences = context->AddRef() - 1;
            context->Release();
            context->GetBackColor(seen.backColor);
        }
        seen.windowActive = record->windowActive;
        seen.firstResponder = record->firstResponder;
        seen.cell = record->cell;
        seen.argument = record->argument;
        messages.push_back(seen);
        return 1;
    }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : -1);
        return true;
    }
    int Count(uint32_t code) const
    {
        int n = 0;
        for (uint32_t c : codes)
            n += c == code;
        return n;
    }
    std::vector<KFSeenListMessage> MessagesOfKind(int32_t kind) const
    {
        std::vector<KFSeenListMessage> out;
        for (const KFSeenListMessage& m : messages)
            if (m.kind == kind)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        codes.clear();
        senders.clear();
        messages.clear();
        keys.clear();
    }

    std::vector<uint32_t> codes;
    std::vector<TKFResponder*> senders; // one per code
    std::vector<KFSeenListMessage> messages;
    std::vector<int16_t> keys;
};

class KFListFixture : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
        window->Adopted()->client = TKRRect(100, 50, 500, 350);
        TKRCountedPtrOut<KFListOwner>(&owner).AdoptNew(new KFListOwner);
        owner->SetBounds(TKRRect(10, 20, 210, 220), false, false);
        window->AddChild(owner);
        TKFListPart::Create(list);
        list->SetFillParent(false);
        list->SetBounds(TKRRect(0, 0, 200, 0), false, false);
        owner->AddChild(list);
    }
    void TearDown() override
    {
        app->DropQueued();
        list = nullptr;
        owner = nullptr;
        window->Close();
        window = nullptr;
        ApplicationTest::TearDown();
    }

    // The list's local point on the screen.
    static TKRPoint Screen(int32_t x, int32_t y) { return TKRPoint(110 + x, 70 + y); }
    // The middle of a cell, local.
    TKRPoint Middle(int32_t cell)
    {
        TKRRect r;
        list->GetCellRect(cell, r);
        return TKRPoint(20, (r.top + r.bottom) / 2);
    }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> cells;
        for (int32_t i = 0; i < list->GetCellCount(); ++i)
            if (list->IsCellSelected(i))
                cells.push_back(i);
        return cells;
    }
    void SelectOnly(const std::vector<int32_t>& cells)
    {
        list->SetAllSelected(false, false);
        for (int32_t cell : cells)
            list->SetCellSelectedQuietly(cell, true);
    }

    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<KFListOwner> owner;
    TKRCountedPtr<TKFListPart> list;
};

// The fixture with a list of a subclass in the list's place: typed is that list, list
// the same part as a plain list.
template <class L> class KFListOfKindFixture : public KFListFixture {
protected:
    void SetUp() override
    {
        KFListFixture::SetUp();
        owner->RemoveChild(list);
        L::Create(typed);
        typed->SetFillParent(false);
        typed->SetBounds(TKRRect(0, 0, 200, 0), false, false);
        owner->AddChild(typed);
        list = typed.Get();
    }
    void TearDown() override
    {
        typed = nullptr;
        KFListFixture::TearDown();
    }

    TKRCountedPtr<L> typed;
};
