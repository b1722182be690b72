/*
 * Builds a small component tree from two test classes and answers where its parts stand on the
 * screen and what colour its drop mark has. The public methods hand over to Parts, which holds the
 * tree, its components and the program's data. Start has to come first, as Fill makes its
 * components from the classes registered there; the queries then read the tree Fill left, and Stop
 * ends them. Fill and the queries share the tree's node order: 1 is the first element, 2 the
 * second.
 */
#include "QMComponentTreeScene.h"

#include <gtest/gtest.h>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRstrstream.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreePart.h"
#include "core/KFEditorBuild.h"
#include "parts/KFSchemeColor.h"
#include "support/KFButtonResources.h"
#include "support/KFCollapsibleArtwork.h"
#include "support/KFDesktopArtwork.h"
#include "support/KFTextPopupResources.h"
#include "support/KRPaintingContext.h"
#include "windows/KFWindoidPart.h"

namespace {

constexpr uint32_t kLister = FourCC("lstr");
constexpr uint32_t kShown = FourCC("grad");
constexpr uint32_t kElem = FourCC("elem");

} // namespace

// Deriving from the fixture lends its SetUp and TearDown to a plain object; the empty TestBody is
// there because gtest leaves it pure virtual.
struct QMComponentTreeScene::Parts : public ComponentUITest {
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
        KRTestClass lister;
        lister.classId = kLister;
        lister.name = "Layers";
        // Fill later asks for the list's address by this same kElem key.
        lister.parameters = {{kElem, FourCC("cmp#"), 0, 0, "fmly tstf Name \"Layer\""}};
        AddClass(lister);
        KRTestClass shown;
        shown.classId = kShown;
        shown.name = "Gradient";
        shown.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
        shown.node = KRTestTreeRecord({FourCC("aaaa")});
        AddClass(shown);
        Register();
    }
    void Fill(TKFWindoidPart* panel)
    {
        TComponentTreePart::Create(tree);
        // The token is passed apart from the stream, so the text holds only what follows it: the
        // family the lister's elements also name.
        TKRstrstreamFromText family(" tstf", KRTranscoderUTF8);
        tree->ReadToken(FourCC("fmly"), family);
        tree->SetBounds(TKRRect(8, 8, 340, 300), false, false);
        panel->AddContentPart(tree, false);
        root = Make(kLister);
        first = Make(kShown);
        second = Make(kShown);
        first->AsParameters()->SetOption0(1);
        second->AsParameters()->SetOption0(0);
        void* at = nullptr;
        root->AsParameters()->GetValueAddress(kElem, &at);
        // The address is untyped, so this cast must agree with the 'cmp#' parameter; appending
        // writes straight into the root's own list.
        auto* list = static_cast<TKRCountedPtrArray<IComponentParameters>*>(at);
        list->Append(first->AsParameters());
        list->Append(second->AsParameters());
        tree->SetRoot(root->AsParameters(), true);
        // The mark goes on the node itself, so SetRoot must have built the nodes first.
        tree->GetNodes()[2].dropMark = 2;
    }
    void Stop()
    {
        tree = nullptr;
        root = first = second = nullptr;
        // The program's data closes while the application's resource files still run.
        data.reset();
        TearDown();
    }

    // Declared first, so it is made before the other members and destroyed after them.
    KFScopedEditorBuild editor{true};
    TKRCountedPtr<IKRFile> path;
    std::unique_ptr<TKRResourceFile> data;
    TKRCountedPtr<TComponentTreePart> tree;
    TKRCountedPtr<TDataComponent> root, first, second;
};

QMComponentTreeScene::QMComponentTreeScene() : fParts(new Parts) {}

QMComponentTreeScene::~QMComponentTreeScene() = default;

void QMComponentTreeScene::Start() { fParts->Start(); }

void QMComponentTreeScene::Fill(TKFWindoidPart* panel) { fParts->Fill(panel); }

TKRRect QMComponentTreeScene::DividerOnScreen()
{
    // Only the column matters: a divider at 219 gives 219 to 220, one pixel high.
    TKRRect at(fParts->tree->GetDivider(), 0, fParts->tree->GetDivider() + 1, 1);
    fParts->tree->LocalToScreenRect(at);
    return at;
}

TKRRect QMComponentTreeScene::InterfaceOnScreen()
{
    TKFLeafPart* ui = fParts->tree->GetNodes()[1].rowPart;
    if (!ui)
        return TKRRect(0, 0, 0, 0);
    TKRRect bounds;
    ui->GetLocalBounds(bounds);
    ui->LocalToScreenRect(bounds);
    return bounds;
}

TKRRect QMComponentTreeScene::MarkedRowOnScreen()
{
    TKRRect row = fParts->tree->GetNodes()[2].rowRect;
    TKRRect local;
    fParts->tree->GetLocalBounds(local);
    // The row keeps its top and bottom but is widened to the tree's full width.
    row.left = 0;
    row.right = local.right;
    fParts->tree->LocalToScreenRect(row);
    return row;
}

uint32_t QMComponentTreeScene::MarkColour()
{
    return KRPaintingContext::Blend(KRPaintingContext::Pixel(KFSchemeRoleColor(26)),
                                    KRPaintingContext::Pixel(KFSchemeRoleColor(22)), 0.5f);
}

int32_t QMComponentTreeScene::Divider() { return fParts->tree->GetDivider(); }

void QMComponentTreeScene::Stop() { fParts->Stop(); }
