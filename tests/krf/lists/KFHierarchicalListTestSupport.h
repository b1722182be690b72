// What the hierarchical list tests share: the expander images in a resource file, text
// measured 7 pixels a character by a recording context, trees built from an outline and
// written back as text, a check of the identifier order, an owner that records the
// messages it is sent and the actions posted to it, a listener that copies what message
// 21 carries, and clicks as platform events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRGraphicContext.h"
#include "core/KFAction.h"
#include "core/KFResponder.h"
#include "lists/KFHierarchicalListPart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFHierarchicalListArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedFonts.h"
#include "support/KRUIImageFile.h"

namespace kfhlisttest {

inline void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}
inline const KRGraphicsFactories& MeasuringFactories()
{
    static const KRGraphicsFactories factories = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                                  NewMeasuringContext};
    return factories;
}

constexpr int32_t kCharWidth = 7;

inline TKRClassArray<TKRString255> Texts(std::initializer_list<const char*> texts)
{
    TKRClassArray<TKRString255> out;
    for (const char* text : texts)
        out.Append(TKRString255(text));
    return out;
}

// One line of an outline: the item's depth, its texts and whether it can have children.
struct Line {
    int depth;
    std::vector<const char*> texts;
    bool canHaveChildren = true;
};

// Builds the outline through the owner's operations, in depth-first order: appended
// as a child or a sibling of the last item, or inserted after the ancestor at its depth.
// The identifiers, one per line.
inline std::vector<uint32_t> Build(TKFHierarchicalListPart* list, const std::vector<Line>& lines)
{
    std::vector<uint32_t> ids;
    std::vector<int> depths;
    for (const Line& line : lines) {
        TKRClassArray<TKRString255> texts;
        for (const char* text : line.texts)
            texts.Append(TKRString255(text));
        if (ids.empty()) {
            ids.push_back(list->AppendItem(texts, line.canHaveChildren, false));
        } else if (line.depth >= depths.back()) {
            ids.push_back(
                list->AppendItem(texts, line.canHaveChildren, line.depth > depths.back()));
        } else {
            // The last item at this depth before here is the sibling it follows.
            size_t sibling = ids.size();
            while (sibling-- > 0 && depths[sibling] != line.depth) {
            }
            ids.push_back(list->InsertItem(texts, line.canHaveChildren, false, ids[sibling]));
        }
        depths.push_back(line.depth);
    }
    return ids;
}

inline std::string Name(const THierarchicalListItem* item)
{
    return item->texts.GetCount() ? item->texts[0].GetCString() : std::string("?");
}

// "root:0(A:1(a:2) B:3)": each item's first text and identifier, its children in
// parentheses.
inline std::string Outline(const THierarchicalListItem* item)
{
    if (!item)
        return "";
    std::string out = Name(item) + ":" + std::to_string(item->identifier);
    if (item->HasChildren()) {
        out += "(";
        for (uint32_t i = 0; i < item->CountChildren(); ++i)
            out += (i ? " " : "") + Outline(item->GetChild(i));
        out += ")";
    }
    return out;
}
inline std::string Outline(const TKFHierarchicalListPart* list) { return Outline(list->GetRoot()); }

inline void Walk(const THierarchicalListItem* item, std::vector<const THierarchicalListItem*>& out)
{
    out.push_back(item);
    for (uint32_t i = 0; i < item->CountChildren(); ++i)
        Walk(item->GetChild(i), out);
}

// Identifiers strictly increasing in depth-first order, every item once with its parent
// link right, and every lookup by identifier finding its own item.
inline ::testing::AssertionResult TreeIsSound(const TKFHierarchicalListPart* list)
{
    if (!list->GetRoot())
        return ::testing::AssertionSuccess();
    std::vector<const THierarchicalListItem*> order;
    Walk(list->GetRoot(), order);
    if (order[0]->identifier != 0 || order[0]->parent)
        return ::testing::AssertionFailure() << "the root is not 0 at the top";
    for (size_t i = 0; i < order.size(); ++i) {
        const THierarchicalListItem* item = order[i];
        for (size_t j = 0; j < i; ++j)
            if (order[j] == item)
                return ::testing::AssertionFailure() << Name(item) << " is in the tree twice";
        if (i > 0 && item->identifier <= order[i - 1]->identifier)
            return ::testing::AssertionFailure()
                   << Name(item) << ":" << item->identifier << " does not follow "
                   << Name(order[i - 1]) << ":" << order[i - 1]->identifier;
        for (uint32_t c = 0; c < item->CountChildren(); ++c)
            if (item->GetChild(c)->parent != item)
                return ::testing::AssertionFailure() << Name(item->GetChild(c)) << "'s parent";
        if (list->FindItem(item->identifier) != item)
            return ::testing::AssertionFailure()
                   << "looking up " << item->identifier << " does not find " << Name(item);
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<uint32_t> Ids(const TKRArray<uint32_t>& array)
{
    return std::vector<uint32_t>(array.GetStorage(), array.GetStorage() + array.GetCount());
}

// The names of the selected items, in the selection's order.
inline std::vector<std::string> SelectedNames(const TKFHierarchicalListPart* list)
{
    std::vector<std::string> names;
    const TKRArray<uint32_t>& selection = list->GetSelection();
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        const THierarchicalListItem* item = list->FindItem(selection[i]);
        names.push_back(item ? Name(item) : "none:" + std::to_string(selection[i]));
    }
    return names;
}

inline THierarchicalListItem* Named(const TKFHierarchicalListPart* list, const std::string& name)
{
    if (!list->GetRoot())
        return nullptr;
    std::vector<const THierarchicalListItem*> order;
    Walk(list->GetRoot(), order);
    for (const THierarchicalListItem* item : order)
        if (Name(item) == name)
            return const_cast<THierarchicalListItem*>(item);
    return nullptr;
}

// The list's owner: it logs the messages that reach it and keeps the actions posted.
class Owner : public TKFNodePart {
public:
    using TKFNodePart::HandleMessage;
    static TKRCountedPtr<Owner> Make(const TKRRect& bounds)
    {
        TKRCountedPtr<Owner> owner;
        TKRCountedPtrOut<Owner>(&owner).AdoptNew(new Owner);
        owner->SetBounds(bounds, false, false);
        return owner;
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageValueChanged)
            messages.push_back("5");
        else if (code == KFPartMessageHierarchicalItem && data) {
            const auto* message = reinterpret_cast<const KFHierarchicalListItemMessage*>(data);
            messages.push_back(
                "20 " + std::to_string(message->identifier) +
                (static_cast<TKFResponder*>(message->list.Get()) == sender ? "" : " other"));
        } else if (code == KFPartMessageHierarchicalDrop)
            messages.push_back("21");
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    void PostAction(TKFAction* action) override { posted.emplace_back(action); }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        ++keys;
        return TKFNodePart::HandleCommandKey(event);
    }

    std::vector<std::string> messages;
    int keys = 0;
    std::vector<std::unique_ptr<TKFAction>> posted;
};

// A listener of the list: a copy of what each message 20 and 21 carried.
class Listener : public TKFActionResponder {
public:
    static TKRCountedPtr<Listener> Make()
    {
        TKRCountedPtr<Listener> listener;
        TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
        return listener;
    }
    struct Drop {
        TKFHierarchicalListPart* list = nullptr;
        std::vector<uint32_t> identifiers;
        uint32_t target = 0;
        bool inside = false;
        std::string outline; // the list's tree when it was told
    };
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageHierarchicalDrop && data) {
            const auto* message = reinterpret_cast<const KFHierarchicalListDropMessage*>(data);
            Drop drop;
            drop.list = message->list.Get();
            drop.identifiers = Ids(message->identifiers);
            drop.target = message->target;
            drop.inside = message->inside != 0;
            drop.outline = Outline(message->list.Get());
            drops.push_back(drop);
            senders.push_back(sender);
        } else if (code == KFPartMessageHierarchicalItem && data) {
            items.push_back(
                reinterpret_cast<const KFHierarchicalListItemMessage*>(data)->identifier);
        } else if (code == KFPartMessageValueChanged) {
            ++valueChanges;
        }
        return 1;
    }
    std::vector<Drop> drops;
    std::vector<TKFResponder*> senders;
    std::vector<uint32_t> items;
    int valueChanges = 0;
};

inline TKFFlagPair Click(TKFLeafPart* part, const TKRPoint& point, int16_t count = 1,
                         bool shift = false, bool control = false)
{
    TKRPlatformEvent event;
    event.where = point;
    event.clickCount = count;
    event.modifiers.shift = shift;
    event.modifiers.control = control;
    TKFFlagPair result;
    part->HandleMouseDown(result, point, &event);
    return result;
}

// The destination rectangles of the images a context drew, "[l t r b]".
inline std::vector<std::string> ImageDestinations(const KRRecordingContext& context)
{
    std::vector<std::string> out;
    for (const std::string& call : context.Calls()) {
        if (call.rfind("DrawOffscreen", 0) != 0)
            continue;
        const size_t first = call.find('[');
        const size_t second = first == std::string::npos ? first : call.find('[', first + 1);
        const size_t end = second == std::string::npos ? second : call.find(']', second);
        if (end != std::string::npos)
            out.push_back(call.substr(second, end - second + 1));
    }
    return out;
}

// The expander images and the measuring fonts in an application; parts and windows
// made through it are closed at the end.
class Fixture : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        fImages.reset(new KRUIImageFile);
        ResourceFileBuilder b;
        KFAddHierarchicalListArtwork(b);
        ASSERT_NE(fImages->Open(b), nullptr);
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&MeasuringFactories());
    }
    void TearDown() override
    {
        app->DropQueued();
        for (TKFLeafPart* part : fClose)
            part->Close();
        fKept.clear();
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
        fImages.reset();
        ApplicationTest::TearDown();
    }

    TKRCountedPtr<TKFHierarchicalListPart> List(int32_t width = 300)
    {
        TKRCountedPtr<TKFHierarchicalListPart> list;
        TKFHierarchicalListPart::Create(list);
        list->SetBounds(TKRRect(0, 0, width, 0), false, false);
        Keep(list.Get());
        return list;
    }
    TKRCountedPtr<Owner> MakeOwner(const TKRRect& bounds = TKRRect(0, 0, 400, 400))
    {
        TKRCountedPtr<Owner> owner = Owner::Make(bounds);
        Keep(owner.Get());
        return owner;
    }
    // A window whose client area starts at the screen point; its context records.
    TKRCountedPtr<KFFakeWindowPart> Window(const TKRPoint& screen, KRRecordingContext* context)
    {
        TKRCountedPtr<KFFakeWindowPart> window;
        KFFakeWindowPart::Create(window, TKRPoint(600, 500));
        window->Adopted()->client = TKRRect(screen.x, screen.y, screen.x + 600, screen.y + 500);
        window->context = context;
        Keep(window.Get());
        return window;
    }
    void Keep(TKFLeafPart* part)
    {
        fClose.push_back(part);
        fKept.push_back(TKRCountedPtr<TKFLeafPart>(part));
    }
    // Draws the list once, so that its texts are measured.
    static void Measure(TKFHierarchicalListPart* list)
    {
        KRRecordingContext context;
        list->DrawContent(&context, TKRRect(0, 0, 0, 0));
    }

    std::unique_ptr<KRUIImageFile> fImages;
    KRFakeFonts fFonts;
    const KRGraphicsFactories* fBefore = nullptr;
    std::vector<TKFLeafPart*> fClose;
    std::vector<TKRCountedPtr<TKFLeafPart>> fKept;
};

} // namespace kfhlisttest
