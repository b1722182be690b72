/*
 * Builds a component interface inside a windoid for a GUI test, from a component class whose ten
 * parameters span ten value types. The scene forwards to a gtest fixture that it drives by hand,
 * in the order Start, Fill, the queries, then Stop. Start opens the resources and registers the
 * classes, and Fill makes the component and hosts its interface. The queries then find controls by
 * using parameter keys as part IDs.
 */
#include "QMAutoInterfaceScene.h"

#include <gtest/gtest.h>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/AutoPMAPPart.h"
#include "comsupportui/ComponentUIPart.h"
#include "core/KFEditorBuild.h"
#include "support/KFButtonResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFTextPopupResources.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr uint32_t kChosenFamily = FourCC("lyrs");

// The order matters: Automatic() pairs each key with a parameter by index, and
// CountFieldOnScreen() takes index 1 as the "Count" field.
const uint32_t kKeys[] = {FourCC("name"), FourCC("cont"), FourCC("scal"), FourCC("enab"),
                          FourCC("tint"), FourCC("ramp"), FourCC("offs"), FourCC("plac"),
                          FourCC("brsh"), FourCC("layr")};

KRTestClass Automatic()
{
    KRTestClass type;
    type.classId = FourCC("Auto");
    type.name = "Automatic";
    type.parameters = {
        {kKeys[0], FourCC("s255"), 0, 0, "", "Name"},
        {kKeys[1], FourCC("in32"), 272, 0, "", "Count"},
        {kKeys[2], FourCC("re32"), 276, 0, "", "Scale"},
        {kKeys[3], FourCC("bool"), 280, 0, "", "Enabled"},
        {kKeys[4], FourCC("RGBc"), 284, 0, "", "Tint"},
        {kKeys[5], FourCC("grad"), 292, 0, "", "Ramp"},
        {kKeys[6], FourCC("vec2"), 308, 0, "", "Offset"},
        {kKeys[7], FourCC("vec3"), 316, 0, "", "Place"},
        {kKeys[8], FourCC("comp"), 328, 0, "fmly lyrs", "Brush"},
        {kKeys[9], FourCC("cmp#"), 332, 0, "fmly lyrs", "Layers"},
    };
    return type;
}

// The class in the family that the "Brush" and "Layers" parameters name in "fmly lyrs", so that
// text and kChosenFamily have to agree.
KRTestClass Chosen()
{
    KRTestClass type;
    type.family = kChosenFamily;
    type.classId = FourCC("Leaf");
    type.name = "Leaf";
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
    type.node = KRTestTreeRecord({FourCC("aaaa")});
    return type;
}

} // namespace

struct QMAutoInterfaceScene::Parts : public ComponentUITest {
    // gtest declares this pure virtual; the empty body lets the fixture be created with new,
    // outside the test runner.
    void TestBody() override {}
    void Start()
    {
        SetUp();
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        data.reset(new TKRResourceFile(path, false, false));
        // On failure this returns from Start() only, so the classes below stay unregistered while
        // the caller carries on.
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        ResourceFileBuilder b;
        KFAddDesktopArtwork(b);
        KFAddCollapsibleArtwork(b);
        kfpopup::AddPopupResources(b);
        kfbutton::AddButtonResources(b);
        OpenResources(b);
        KRGetComponentServer()->RegisterFamily(TKRString63("Layers"), nullptr, kChosenFamily,
                                               TDataComponent::Create, KRNoClassCode, -1, 1, false);
        AddClass(Automatic());
        AddClass(Chosen());
        Register();
    }
    // True only if the interface was built automatically and is a TAutoPMAPPart. If no component
    // could be made, ui stays null and the queries must not be called.
    bool Fill(TKFWindoidPart* panel)
    {
        component = Make(FourCC("Auto"));
        if (!component)
            return false;
        TComponentUIPart::Create(ui);
        ui->SetBounds(TKRRect(8, 8, 400, 560), false, false);
        panel->AddContentPart(ui, false);
        ui->SetComponent(component->AsParameters(), true, nullptr, false);
        return ui->WasBuiltAutomatically() &&
               dynamic_cast<TAutoPMAPPart*>(ui->GetInterfacePart()) != nullptr;
    }
    void Stop()
    {
        // Null when Fill() did not run or made no component. The part is closed before the
        // component it shows is released.
        if (ui)
            ui->Close();
        ui = nullptr;
        component = nullptr;
        // The program's data closes while the application's resource files still run.
        data.reset();
        TearDown();
    }

    KFScopedEditorBuild editor{true};
    TKRCountedPtr<IKRFile> path;
    std::unique_ptr<TKRResourceFile> data;
    TKRCountedPtr<TDataComponent> component;
    TKRCountedPtr<TComponentUIPart> ui;
};

QMAutoInterfaceScene::QMAutoInterfaceScene() : fParts(new Parts) {}

QMAutoInterfaceScene::~QMAutoInterfaceScene() = default;

void QMAutoInterfaceScene::Start() { fParts->Start(); }

bool QMAutoInterfaceScene::Fill(TKFWindoidPart* panel) { return fParts->Fill(panel); }

// Counts the keys that have a control, from 0 to 10; with no interface part the result is 0.
int QMAutoInterfaceScene::CountControls()
{
    TKFLeafPart* shown = fParts->ui->GetInterfacePart();
    int count = 0;
    for (uint32_t key : kKeys)
        if (shown && shown->FindPartByIDPtr(static_cast<int32_t>(key), nullptr))
            ++count;
    return count;
}

TKRRect QMAutoInterfaceScene::CountFieldOnScreen()
{
    // Unlike CountControls(), this needs both the interface part and the field to exist, so call
    // it only after a successful Fill().
    TKFLeafPart* field =
        fParts->ui->GetInterfacePart()->FindPartByIDPtr(static_cast<int32_t>(kKeys[1]), nullptr);
    TKRRect bounds;
    field->GetLocalBounds(bounds);
    field->LocalToScreenRect(bounds);
    return bounds;
}

void QMAutoInterfaceScene::Stop() { fParts->Stop(); }
