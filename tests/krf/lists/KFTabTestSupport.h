// The tab part tests' world: a window holding an owner node, which holds a tab part of
// 400 x 300 with its tab area (400 x 20 along the top) and its host below it; the tab
// artwork, two icons, two page 'Node' resources and a 'TABS' resource of three tabs
// (the second naming a page that does not exist); a measuring context whose every
// character is 10 pixels wide.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRGraphicContext.h"
#include "lists/KFTabPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTabArtwork.h"
#include "support/KFTestApplication.h"
#include "support/KRMemoryOffscreen.h"
#include "support/KRRecordingContext.h"
#include "support/KRScriptedInput.h"
#include "support/KRUIImageBytes.h"
#include "support/KRUIImageFile.h"
#include "support/RecordTestSupport.h"

namespace kftabs {

// The resources.
constexpr int16_t kTabsID = 300;
constexpr int16_t kMissingTabsID = 301;
constexpr int16_t kNarrowPageNode = 401; // page 901, 100 x 50
constexpr int16_t kWidePageNode = 402;   // page 902, 600 x 100
constexpr int16_t kMissingPageNode = 499;
constexpr int16_t kSquareIcon = 500; // 24 x 24
constexpr int16_t kWideIcon = 501;   // 30 x 20
constexpr int32_t kNarrowPageID = 901;
constexpr int32_t kWidePageID = 902;
constexpr int32_t kCharWidth = 10;

// The owner above the tab part: it keeps every message 36 and every command key that
// reaches it, and takes the keys.
class TabOwner : public TKFNodePart {
public:
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageTabChanged) {
            changes.push_back(static_cast<int32_t>(data));
            senders.push_back(sender);
        }
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : 0);
        return true;
    }
    std::vector<int32_t> changes;
    std::vector<TKFResponder*> senders;
    std::vector<int16_t> keys;
};

// A tab part that logs its two page hooks with the page's part ID.
class HookedTabPart : public TKFTabPart {
public:
    ~HookedTabPart() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void PageShown(TKFLeafPart* page) override { log.push_back("shown " + ID(page)); }
    void PageHidden(TKFLeafPart* page) override { log.push_back("hidden " + ID(page)); }
    std::vector<std::string> log;
    bool* destroyed = nullptr;

private:
    static std::string ID(TKFLeafPart* page)
    {
        return page ? std::to_string(page->GetPartID()) : "none";
    }
};

inline std::string PageRecord(int32_t id, const TKRPoint& size)
{
    return KFPartRecord("TKFNodePart", "Node {\r\nPIDT " + std::to_string(id) + "\r\nPSzT " +
                                           std::to_string(size.x) + "," + std::to_string(size.y) +
                                           "\r\nCInN 1\r\n}\r\n");
}

// Laid out from the record's table: a count, then per tab its page 'Node' id, its name
// as a counted string and its icon id.
struct TabsEntry {
    int16_t node;
    std::string name;
    int16_t icon;
};
inline records::Bytes TabsRecord(const std::vector<TabsEntry>& entries)
{
    using namespace records;
    Bytes out = BE16(static_cast<uint32_t>(entries.size()));
    for (const TabsEntry& e : entries)
        out = Cat({out, BE16(static_cast<uint16_t>(e.node)), Counted(e.name),
                   BE16(static_cast<uint16_t>(e.icon))});
    return out;
}

inline void AddTabResources(ResourceFileBuilder& b)
{
    KFAddTabArtwork(b);
    b.Add(FourCC("UImg"), kSquareIcon, kruimage::FlatImage(24, 24, 200, 40, 40));
    b.Add(FourCC("UImg"), kWideIcon, kruimage::FlatImage(30, 20, 40, 40, 200));
    b.Add(FourCC("Node"), kNarrowPageNode,
          KFResourceText(PageRecord(kNarrowPageID, TKRPoint(100, 50))));
    b.Add(FourCC("Node"), kWidePageNode,
          KFResourceText(PageRecord(kWidePageID, TKRPoint(600, 100))));
    b.Add(FourCC("TABS"), kTabsID,
          TabsRecord({{kNarrowPageNode, "Alpha", kSquareIcon},
                      {kMissingPageNode, "Beta", kWideIcon},
                      {kWidePageNode, "Gamma", kSquareIcon}}));
}

// The measuring context is a recording one, so names measure by their characters.
inline void NewMeasuringContext(TKROffscreen* offscreen, TKRCountedPtr<TKRGraphicContext>* context)
{
    KRNewRecordingDeviceContext(offscreen, context);
    if (context->Get())
        context->Get()->SetTargetOffscreen(offscreen);
}
inline const KRGraphicsFactories kMeasuring = {KRNewMemoryOffscreen, KRNewRecordingDeviceContext,
                                               NewMeasuringContext};

class TabTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        images.reset(new KRUIImageFile);
        ResourceFileBuilder b;
        AddTabResources(b);
        images->Open(b);
        KRReleaseMeasuringContext();
        fBefore = KRSetGraphicsFactories(&kMeasuring);
        ASSERT_TRUE(KRGetMeasuringContext());
        KRLastRecordingDeviceContext()->charWidth = kCharWidth;
        KFFakeWindowPart::Create(window, TKRPoint(600, 400));
        TKRCountedPtrOut<TabOwner>(&owner).AdoptNew(new TabOwner);
        owner->SetBounds(TKRRect(0, 0, 600, 400), false, false);
        window->AddChild(owner);
        tabs = MakeTabPart(TKRRect(0, 0, 400, 300));
        owner->AddChild(tabs);
    }
    void TearDown() override
    {
        app->DropQueued();
        tabs = nullptr;
        owner = nullptr;
        window->Close();
        window = nullptr;
        KRReleaseMeasuringContext();
        KRSetGraphicsFactories(fBefore);
        images.reset();
        ApplicationTest::TearDown();
    }

    // A tab part with its area along the top and its host under it, both sticking to
    // the part's sides.
    static TKRCountedPtr<HookedTabPart> MakeTabPart(const TKRRect& bounds)
    {
        TKRCountedPtr<HookedTabPart> part;
        TKRCountedPtrOut<HookedTabPart>(&part).AdoptNew(new HookedTabPart);
        part->SetBounds(bounds, false, false);
        const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
        TKRCountedPtr<TKFTabArea> area;
        TKFTabArea::Create(area);
        area->SetPartID(KFTabAreaID);
        area->SetBounds(TKRRect(0, 0, width, KFTabStripThickness), false, false);
        TKRCountedPtr<TKFNodePart> host;
        TKFNodePart::Create(host);
        host->SetPartID(KFTabHostID);
        host->SetBounds(TKRRect(0, KFTabStripThickness, width, height), false, false);
        TKFConstraints all;
        all.stickLeft = all.stickTop = all.stickRight = all.stickBottom = 1;
        host->SetConstraints(all);
        TKFConstraints across = all;
        across.stickBottom = 0;
        area->SetConstraints(across);
        part->AddChild(area);
        part->AddChild(host);
        part->BindHostAndTabArea();
        return part;
    }
    // A page of the size made here, not loaded from a resource.
    static TKRCountedPtr<TKFLeafPart> Page(int32_t id, const TKRPoint& size)
    {
        TKRCountedPtr<TKFNodePart> page;
        TKFNodePart::Create(page);
        page->SetPartID(id);
        page->SetSize(size, false, false);
        return TKRCountedPtr<TKFLeafPart>(page.Get());
    }
    // Tabs of the names, each with a page of its own (IDs 1, 2, 3 ...) of 100 x 50.
    std::vector<TKRCountedPtr<TKFLeafPart>> AddNamed(const std::vector<std::string>& names,
                                                     int16_t icon = 0)
    {
        std::vector<TKRCountedPtr<TKFLeafPart>> pages;
        for (const std::string& name : names) {
            pages.push_back(Page(static_cast<int32_t>(pages.size()) + 1, TKRPoint(100, 50)));
            tabs->AddTab(pages.back()->AsPart(), TKRString63(name.c_str()), icon, true, true, false,
                         false);
        }
        return pages;
    }
    TKFTabArea* Area() { return tabs->GetTabArea(); }
    // The host is a node part in these trees.
    TKFNodePart* Host() { return static_cast<TKFNodePart*>(tabs->GetHost()); }
    TKRRect TabRect(int32_t index)
    {
        return tabs->GetTabAt(static_cast<uint32_t>(index))->GetRect();
    }
    static TKRPoint Size(TKFLeafPart* part)
    {
        TKRPoint size;
        part->GetSize(size);
        return size;
    }
    static TKRRect Bounds(TKFLeafPart* part)
    {
        TKRRect bounds;
        part->GetBoundsInParent(bounds);
        return bounds;
    }
    // The responder side's own flag, which ShowPage switches.
    static bool ResponderEnabled(TKFLeafPart* part)
    {
        return part->AsResponder()->TKFResponder::IsEnabled();
    }

    std::unique_ptr<KRUIImageFile> images;
    KRScriptedInput input;
    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<TabOwner> owner;
    TKRCountedPtr<HookedTabPart> tabs;

private:
    const KRGraphicsFactories* fBefore = nullptr;
};

} // namespace kftabs
