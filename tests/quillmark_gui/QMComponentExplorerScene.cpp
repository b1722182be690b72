/*
 * Shows a component explorer over a small tree, a canvas of two layers with the first one filled,
 * and reports where its rows, interfaces and preview lie. The explorer is built in code, written
 * to a record and read back from it, and a flat renderer paints its previews in a colour that
 * tells the depth. Start registers the classes that Fill makes components of, RunPreviews lets the
 * preview threads work, and Stop runs them once more before it takes down the explorer, the
 * classes and the threads, in that order.
 */
#include "QMComponentExplorerScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "KRFile.h"
#include "KRGraphicContext.h"
#include "KROffscreen.h"
#include "KRPixelBufferInfo.h"
#include "KRResourceFile.h"
#include "KRThreads.h"
#include "KRstrstream.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "core/KFEditorBuild.h"
#include "lists/KFScrollPart.h"
#include "lists/KFSplitBarPart.h"
#include "support/KFButtonResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTextPopupResources.h"
#include "support/KRPaintingContext.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr uint32_t kCanvas = FourCC("canv");
constexpr uint32_t kLayer = FourCC("layr");
constexpr uint32_t kSolid = FourCC("soli");
constexpr uint32_t kLayers = FourCC("lays");
constexpr uint32_t kFill = FourCC("fill");
constexpr uint32_t kMask = FourCC("mask");

} // namespace

// A field of the scene's parts, whose linkage is external.
namespace qmcomponentexplorerscene {

// Paints each preview in one colour by how deep its component lies.
class QMFlatRenderer final : public IComponentPreviewRenderer {
public:
    // Depths past the table share its last colour: 0 gives 0x3060C0, 1 gives 0xD08020, and 2 or
    // more give 0x40A040.
    static uint32_t ColourAt(size_t depth)
    {
        static const uint32_t colours[] = {0x3060C0, 0xD08020, 0x40A040};
        return colours[std::min<size_t>(depth, 2)];
    }
    KRErr QueryInterface(const KRInterfaceId&, void*) override { return KRErrBadParameter; }
    uint32_t AddRef() override { return ++count; }
    // Counts without ever deleting, because the renderer is a member of Parts and lives as long as
    // it does.
    uint32_t Release() override { return --count; }
    bool Render(const TComponentPreviewPath& path, IKRGraphicContext* context) override
    {
        // Opaque pixels straight into the preview: the platform's fills leave the
        // offscreen's alpha clear.
        auto* target = dynamic_cast<TKRGraphicContext*>(context);
        // Without a context of the expected class, an offscreen and its pixels, Render reports
        // failure and writes nothing.
        TKROffscreen* offscreen = target ? target->GetTargetOffscreen() : nullptr;
        TKRPixelBufferInfo* map = offscreen ? offscreen->GetPixelMap() : nullptr;
        if (!map || !map->base)
            return false;
        // The path includes the root, so a path of one component has depth 0 and a layer under the
        // canvas, with two, has depth 1.
        const uint32_t c = ColourAt(path.size() - 1);
        for (int32_t y = 0; y < map->height; ++y)
            for (int32_t x = 0; x < map->width; ++x)
                *map->GetPixelAddress32(x, y) = 0xFF000000u | c;
        return true;
    }
    void Abort() override {}
    uint32_t count = 1;
};

} // namespace qmcomponentexplorerscene

namespace {

// The explorer's record: the tree pane in a scroll part left, the area right, the
// split bar between.
std::string ExplorerRecord()
{
    // The three panes fill the 560 width without gaps: the scroll part to 236, the bar from 236 to
    // 240, the area from 240 to 560.
    TKRCountedPtr<TComponentTreeExplorerPart> root;
    TComponentTreeExplorerPart::Create(root);
    root->SetPersistent(true);
    root->SetBounds(TKRRect(0, 0, 560, 400), false, false);
    TKRCountedPtr<TKFScrollPart> scroll;
    TKFScrollPart::Create(scroll);
    scroll->SetPersistent(true);
    scroll->SetPartID(static_cast<int32_t>(FourCC("Scrl")));
    scroll->SetBounds(TKRRect(0, 0, 236, 400), false, false);
    root->AddChild(scroll.Get());
    TKRCountedPtr<TComponentTreeExplorerTreePart> pane;
    TComponentTreeExplorerTreePart::Create(pane);
    pane->SetPersistent(true);
    pane->SetPartID(static_cast<int32_t>(FourCC("TExT")));
    pane->SetBounds(TKRRect(0, 0, 236, 400), false, false);
    scroll->AddChild(pane.Get());
    TKRCountedPtr<TComponentTreeExplorerAreaPart> area;
    TComponentTreeExplorerAreaPart::Create(area);
    area->SetPersistent(true);
    area->SetPartID(static_cast<int32_t>(FourCC("TExA")));
    area->SetBounds(TKRRect(240, 0, 560, 400), false, false);
    root->AddChild(area.Get());
    TKRCountedPtr<TKFSplitBarPart> bar;
    TKFSplitBarPart::Create(bar);
    bar->SetPersistent(true);
    bar->SetPartID(static_cast<int32_t>(FourCC("TExS")));
    bar->SetBounds(TKRRect(236, 0, 240, 400), false, false);
    // The bar names its two sides by part ID, so these must match the IDs given to the scroll part
    // and the area above.
    bar->SetFirstPartID(static_cast<int32_t>(FourCC("Scrl")));
    bar->SetSecondPartID(static_cast<int32_t>(FourCC("TExA")));
    root->AddChild(bar.Get());
    // The string holds the written record by itself, so the parts it came from can be closed
    // before it is returned.
    const std::string record = KFWrittenRecord(root.Get());
    root->Close();
    return record;
}

} // namespace

struct QMComponentExplorerScene::Parts : public ComponentUITest {
    void TestBody() override {}
    void Start()
    {
        // Threads start before the fixture and shut down after it, so Stop undoes these two steps
        // in reverse.
        KRInitThreads();
        SetUp();
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        data.reset(new TKRResourceFile(path, false, false));
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        ResourceFileBuilder b;
        KFAddDesktopArtwork(b);
        KFAddCollapsibleArtwork(b);
        kfpopup::AddPopupResources(b);
        kfbutton::AddButtonResources(b);
        OpenResources(b);
        KRTestClass canvas;
        canvas.classId = kCanvas;
        canvas.name = "Canvas";
        canvas.parameters = {{kLayers, FourCC("cmp#"), 0, 0, "fmly tstf Name \"Layer\""}};
        AddClass(canvas);
        KRTestClass layer;
        layer.classId = kLayer;
        layer.name = "Layer";
        layer.parameters = {{FourCC("opac"), FourCC("in32"), 0},
                            {kFill, FourCC("comp"), 4, 0, "fmly tstf Name \"Fill\""},
                            {kMask, FourCC("comp"), 8, 0, "fmly tstf Name \"Mask\""}};
        // Only the opacity has a node in the layer's tree; InterfaceOnScreen finds the interface
        // by searching for that node.
        layer.node = KRTestTreeRecord({FourCC("opac")});
        // No interface resource: the layer makes its own.
        layer.withUIInfo = true;
        layer.uiValues[2] = 0xFFFFFFFFu;
        AddClass(layer);
        KRTestClass solid;
        solid.classId = kSolid;
        solid.name = "Solid colour";
        solid.parameters = {{FourCC("colr"), FourCC("in32"), 0}};
        solid.node = KRTestTreeRecord({FourCC("colr")});
        // A leaf: no sub-components, so its row holds its interface.
        solid.withUIInfo = true;
        solid.uiFlag = 0;
        AddClass(solid);
        Register();
    }
    void Fill(TKFWindoidPart* panel)
    {
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(ExplorerRecord());
        explorer = dynamic_cast<TComponentTreeExplorerPart*>(part.Get());
        ASSERT_NE(explorer, nullptr);
        TKRstrstreamFromText family(" tstf", KRTranscoderUTF8);
        explorer->ReadToken(FourCC("fmly"), family);
        // The explorer is handed the address of a member. The renderer is declared before the
        // explorer, so it is destroyed after it, and Stop also takes it away before closing.
        explorer->SetPreviewRenderer(&renderer);
        explorer->SetBounds(TKRRect(8, 8, 568, 408), false, false);
        panel->AddContentPart(explorer, false);
        // The canvas gets both layers and the solid fills the first. The mask of the first and
        // both slots of the second stay empty, so the tree has filled and empty slots alike.
        root = Make(kCanvas);
        first = Make(kLayer);
        second = Make(kLayer);
        fill = Make(kSolid);
        void* at = nullptr;
        first->AsParameters()->GetValueAddress(kFill, &at);
        // The slot is a plain pointer, and storing into it counts nothing, so the reference it
        // holds is added by hand.
        fill->AsParameters()->AddRef();
        *static_cast<IComponentParameters**>(at) = fill->AsParameters();
        // The same variable now receives the address of the canvas's list, whose order makes first
        // the upper index 0 and second index 1.
        root->AsParameters()->GetValueAddress(kLayers, &at);
        auto* list = static_cast<TKRCountedPtrArray<IComponentParameters>*>(at);
        list->Append(first->AsParameters());
        list->Append(second->AsParameters());
        root->AsParameters()->SetOption0(1);
        first->AsParameters()->SetOption0(1);
        first->AsParameters()->SetOption1(1);
        explorer->SetRoot(root->AsParameters(), true);
        explorer->Relayout();
    }
    void RunPreviews()
    {
        // The bound keeps a preview that never finishes from hanging the test; normally the loop
        // ends once there is no queue or its worker is gone.
        for (int i = 0; i < 400; ++i) {
            TComponentPreviewQueue* queue = TComponentPreviewQueue::Current();
            if (!queue || queue->GetState() == TComponentPreviewQueue::kNoWorker)
                break;
            KRRunReadyThreads();
        }
        // Repaints so that finished previews reach the screen. The explorer is null here when Stop
        // follows a Fill that failed.
        if (explorer)
            explorer->Invalidate();
    }
    void Stop()
    {
        // Pending previews run first, while the renderer and the components they use still exist.
        RunPreviews();
        if (explorer) {
            explorer->SetPreviewRenderer(nullptr);
            explorer->Close();
        }
        explorer = nullptr;
        // The components are released before TearDown takes the fixture apart.
        root = first = second = fill = nullptr;
        // The program's data closes while the application's resource files still run.
        data.reset();
        TearDown();
        KRShutdownThreads();
    }

    KFScopedEditorBuild editor{true};
    TKRCountedPtr<IKRFile> path;
    std::unique_ptr<TKRResourceFile> data;
    qmcomponentexplorerscene::QMFlatRenderer renderer;
    TKRCountedPtr<TComponentTreeExplorerPart> explorer;
    TKRCountedPtr<TDataComponent> root, first, second, fill;
};

QMComponentExplorerScene::QMComponentExplorerScene() : fParts(new Parts) {}

QMComponentExplorerScene::~QMComponentExplorerScene() = default;

void QMComponentExplorerScene::Start() { fParts->Start(); }

void QMComponentExplorerScene::Fill(TKFWindoidPart* panel) { fParts->Fill(panel); }

void QMComponentExplorerScene::RunPreviews() { fParts->RunPreviews(); }

int32_t QMComponentExplorerScene::AreaRowCount()
{
    return static_cast<int32_t>(fParts->explorer->GetAreaPane()->GetRows().size());
}

TKRRect QMComponentExplorerScene::InterfaceOnScreen()
{
    // Searches from the opacity's node and climbs two parents to the part around the interface. A
    // missing body, node or parent ends in an empty rectangle at the origin, which a caller can
    // tell from a real place.
    TKFLeafPart* body = fParts->explorer->GetAreaPane()->GetBody();
    TKFLeafPart* value =
        body ? body->FindPartByIDPtr(static_cast<int32_t>(FourCC("opac")), nullptr) : nullptr;
    // The part binding the layer to its interface, around the value's node.
    TKFLeafPart* ui = value ? dynamic_cast<TKFLeafPart*>(value->GetParentPtr()) : nullptr;
    ui = ui ? dynamic_cast<TKFLeafPart*>(ui->GetParentPtr()) : nullptr;
    if (!ui)
        return TKRRect(0, 0, 0, 0);
    TKRRect bounds;
    ui->GetLocalBounds(bounds);
    ui->LocalToScreenRect(bounds);
    return bounds;
}

int32_t QMComponentExplorerScene::FilledSlotInterfaces()
{
    int32_t filled = 0;
    // A row counts only when it has a part, that part contains a 'mini' node, and the node has at
    // least one child; an empty holder adds nothing.
    for (const TExplorerAreaRow& row : fParts->explorer->GetAreaPane()->GetRows()) {
        TKFLeafPart* mini =
            row.part ? row.part->FindPartByIDPtr(static_cast<int32_t>(FourCC("mini")), nullptr)
                     : nullptr;
        auto* holder = dynamic_cast<TKFNodePart*>(mini);
        if (holder && holder->GetChildren().GetCount() > 0)
            ++filled;
    }
    return filled;
}

TKRRect QMComponentExplorerScene::LargePreviewOnScreen()
{
    TKFLeafPart* preview = fParts->explorer->GetAreaPane()->GetPreviewPart();
    TKRRect bounds;
    // Local bounds are read first and then converted to screen coordinates in place.
    preview->GetLocalBounds(bounds);
    preview->LocalToScreenRect(bounds);
    return bounds;
}

uint32_t QMComponentExplorerScene::LayerColour()
{
    // A layer lies directly under the canvas, so its previews are painted with the colour of depth
    // 1, 0xD08020.
    return qmcomponentexplorerscene::QMFlatRenderer::ColourAt(1);
}

void QMComponentExplorerScene::Stop() { fParts->Stop(); }
