/*
 * Puts a single and a multiple component chooser into a caller's windoid over a test family of two
 * classes, and reports what they hold and how far they reach. Nearly all the state sits in Parts,
 * a component test fixture driven by hand rather than by the test runner. Start comes first, since
 * Fill makes components of the classes it registers; the queries dereference the choosers, so they
 * are for the time between Fill and Stop.
 */
#include "QMChoosersScene.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFEditorBuild.h"
#include "support/KFButtonResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFTextPopupResources.h"
#include "windows/KFWindoidPart.h"

namespace {

KRTestClass Shown(uint32_t classId, const char* name)
{
    KRTestClass type;
    type.classId = classId;
    type.name = name;
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    type.node = KRTestTreeRecord({FourCC("aaaa")});
    return type;
}

} // namespace

struct QMChoosersScene::Parts : public ComponentUITest {
    // The empty body makes the fixture a concrete class, so the scene can create it with new.
    void TestBody() override {}
    void Start()
    {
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
        AddClass(Shown(FourCC("grad"), "Gradient"));
        AddClass(Shown(FourCC("nois"), "Noise"));
        Register();
    }
    void Fill(TKFWindoidPart* panel)
    {
        TSingleComponentChooser::Create(single);
        // The right edge given here is 350, while the screen test expects 360, so the final width
        // comes from layout and not from this rectangle.
        single->SetBounds(TKRRect(8, 8, 350, 8), false, false);
        panel->AddContentPart(single, false);
        single->Setup(kTestFamily, false, true, nullptr, true);
        single->SetCollapseState(KFCollapseStateExpanded, true);

        TMultipleComponentChooser::Create(multiple);
        multiple->SetTitle(TKRString63("Layers"), false);
        multiple->SetBounds(TKRRect(8, 160, 350, 176), false, false);
        panel->AddContentPart(multiple, false);
        TMultipleChooserSettings settings;
        settings.family = kTestFamily;
        multiple->Setup(settings);
        // Inserting at the current count appends: the gradient lands at 0, the noise at 1.
        for (uint32_t id : {FourCC("grad"), FourCC("nois")})
            multiple->InsertComponent(Make(id)->AsParameters(), multiple->CountElements(), false);
    }
    void Stop()
    {
        single = nullptr;
        multiple = nullptr;
        // The program's data closes while the application's resource files still run.
        data.reset();
        TearDown();
    }

    KFScopedEditorBuild editor{true};
    TKRCountedPtr<IKRFile> path;
    std::unique_ptr<TKRResourceFile> data;
    TKRCountedPtr<TSingleComponentChooser> single;
    TKRCountedPtr<TMultipleComponentChooser> multiple;
};

QMChoosersScene::QMChoosersScene() : fParts(new Parts) {}

// Defaulted here, where Parts is complete, because the unique_ptr has to delete it.
QMChoosersScene::~QMChoosersScene() = default;

void QMChoosersScene::Start() { fParts->Start(); }

void QMChoosersScene::Fill(TKFWindoidPart* panel) { fParts->Fill(panel); }

TKRRect QMChoosersScene::RemoveAreaOnScreen()
{
    TKRRect remove = fParts->multiple->GetRemoveRect();
    fParts->multiple->LocalToScreenRect(remove);
    return remove;
}

bool QMChoosersScene::PresetPanelShown()
{
    return fParts->single->GetPresetPanel() && fParts->single->GetPresetPanel()->IsVisible();
}

int QMChoosersScene::CountSingleComponents()
{
    return static_cast<int>(fParts->single->CountComponents());
}

int QMChoosersScene::CountEntries() { return fParts->multiple->CountElements(); }

int32_t QMChoosersScene::RightmostEdge() { return Reach(true); }

int32_t QMChoosersScene::ShortestReach() { return Reach(false); }

int32_t QMChoosersScene::Reach(bool farthest)
{
    // The seed is the worst possible edge, so the first part measured replaces it.
    int32_t right = farthest ? INT32_MIN : INT32_MAX;
    auto reach = [&right, farthest](TKFLeafPart* part) {
        // The bounds are in the parent's coordinates, so the parent converts them, not the part
        // itself.
        TKRRect bounds;
        part->GetBoundsInParent(bounds);
        part->GetParentLeafPtr()->LocalToRootRect(bounds);
        // One comparison serves both directions: with 360 held and 350 measured, farthest keeps
        // 360, while nearest finds false == false and takes 350.
        right = (bounds.right > right) == farthest ? bounds.right : right;
    };
    reach(fParts->single.Get());
    reach(fParts->multiple.Get());
    for (int32_t i = 0; i < fParts->multiple->CountElements(); ++i)
        reach(fParts->multiple->ElementAt(i));
    TKRRect panel;
    fParts->single->GetParentLeafPtr()->GetLocalBounds(panel);
    fParts->single->GetParentLeafPtr()->LocalToRootRect(panel);
    // Subtracting the panel's left edge turns root coordinates into the windoid's own.
    return right - panel.left;
}

void QMChoosersScene::Stop() { fParts->Stop(); }
