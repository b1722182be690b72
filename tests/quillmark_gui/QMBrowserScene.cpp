/*
 * Puts a browser part on the screen over a small tree of preset files and reports where its
 * sections lie. Start makes the files, registers a family and a group in the browser database,
 * scans the folders through that family, and then opens the window. Sections reads the live parts,
 * so it is called after a successful Start and before Stop. Stop takes everything down from the
 * part to the threads.
 */
#include "QMBrowserScene.h"

#include "KRFileTypeList.h"
#include "KRThreads.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderSection.h"
#include "browser/BrowserGroup.h"
#include "browser/BrowserPart.h"
#include "core/KFCode.h"
#include "parts/KFSchemeColor.h"
#include "support/KRTempFolder.h"
#include "windows/KFWindoidPart.h"

namespace {

// Start gives this key to the group and later hands the same key to the browser part, which is how
// the part comes to show that group.
constexpr uint32_t kGroupKey = KFCode("grpS");

// A preset file that is valid and has nothing to load: the cell shows the family's icon.
class ScreenFile : public TBrowserComponentFile {
public:
    ScreenFile(TBrowserFolder* folder, TBrowserFamily* family)
        : TBrowserComponentFile(folder, family)
    {
    }
    // Accepts the file without reading it, since the files Start writes hold a single letter and
    // no preset data.
    bool Validate() override
    {
        fValid = 1;
        return true;
    }
    void LoadHeader() override {}
    void DropPreview() override {}
    void Open() override {}
    void InitInfo() override {}
    bool HasData() override { return false; }
    void TakeData(IKFDropCandidate*, uint32_t, int32_t) override {}
};

// The ".prs" files of a folder are its presets.
class ScreenFamily : public TBrowserComponentFamily {
public:
    ScreenFamily() : TBrowserComponentFamily(-1, -1, KFCode("Scrn"), 0, -1) {}
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override
    {
        // The new file is tied to the folder being scanned and to this family.
        TKRCountedPtrOut<TBrowserFile>(&out).AdoptNew(new ScreenFile(folder, this));
    }
    void LoadFileTypes(TKRFileTypeList& list) override
    {
        // The extension is given without its dot, so "Round.prs" matches by "prs".
        TKRFileTypeRecord record(KFCode("PRST"), 0);
        record.AddExtension(TKRDynamicString("prs"));
        list.Add(record);
    }
};

} // namespace

QMBrowserScene::QMBrowserScene() : fTmp(new KRTempFolder) {}

// Stop runs before the folder is deleted, so the browser's objects are let go while their files
// still exist.
QMBrowserScene::~QMBrowserScene()
{
    Stop();
    delete fTmp;
}

bool QMBrowserScene::Start()
{
    // Threads are started only when no master thread exists yet, and the flag makes Stop shut down
    // only what this scene started.
    fOwnThreads = g_KRMasterThread == nullptr;
    if (fOwnThreads)
        KRInitThreads();
    if (!KRMakeTree(fTmp->Path(), {{"Brushes", nullptr},
                                   {"Brushes\\Round.prs", "a"},
                                   {"Brushes\\Square.prs", "b"},
                                   {"Brushes\\Chalk.prs", "c"},
                                   {"Shapes", nullptr},
                                   {"Shapes\\Star.prs", "d"}}))
        return false;
    TKRCountedPtr<ScreenFamily> family;
    TKRCountedPtrOut<ScreenFamily>(&family).AdoptNew(new ScreenFamily);
    TBrowserDB* db = GetBrowserDB();
    db->AddFamily(family);
    TKRCountedPtrOut<TBrowserGroup>(&fGroup).AdoptNew(new TBrowserGroup(0, kGroupKey, false));
    db->AddGroup(fGroup);
    // The order here fixes the indexes used later: folder 0 is Brushes, folder 1 is Shapes.
    for (const char* name : {"Brushes", "Shapes"}) {
        TKRCountedPtr<TBrowserFolder> folder;
        fGroup->AddFolder(folder, TKRDynamicString((*fTmp / name).c_str()), false, false);
        if (!folder)
            return false;
        // The family names the file type and creates the file objects, so it is set before the
        // scan.
        folder->SetFamilyObject(family);
        folder->Rescan(false);
    }
    TBrowserFolder* brushes = fGroup->GetFolders()[0];
    TBrowserFolder* shapes = fGroup->GetFolders()[1];
    if (brushes->GetFiles().GetCount() != 3 || shapes->GetFiles().GetCount() != 1)
        return false;
    shapes->SetCollapsed(true);

    TKRWindowInfo info;
    info.bounds = TKRRect(60, 60, 60 + 520, 60 + 420);
    TKFWindoidPart::Create(fWindow, info, KFWindoidKindDocument);
    TBrowserPart::Create(fBrowser);
    fBrowser->SetBounds(TKRRect(0, 0, 520, 420), false, false);
    fWindow->AddContentPart(fBrowser, false);
    fBrowser->SetGroupByKey(kGroupKey);
    fBrowser->SelectFolder(brushes);
    fWindow->RefreshKind();
    fWindow->Show(true, false);
    return true;
}

// Each step tests its own member and clears it, so a second call, such as the destructor's after
// an explicit Stop, does nothing.
void QMBrowserScene::Stop()
{
    if (fBrowser) {
        fBrowser->Disconnect();
        fBrowser = static_cast<TBrowserPart*>(nullptr);
    }
    if (fWindow) {
        fWindow->Close();
        fWindow = static_cast<TKFWindoidPart*>(nullptr);
    }
    if (fGroup) {
        TBrowserDB* db = GetBrowserDB();
        // The database is shared with other scenes, which also count their groups from index 0, so
        // nothing of this one is left in it.
        db->GetGroups().SetCount(0);
        db->GetFamilies().SetCount(0);
        db->SetCurrentGroupKey(0);
        fGroup = static_cast<TBrowserGroup*>(nullptr);
    }
    if (fOwnThreads) {
        KRShutdownThreads();
        fOwnThreads = false;
    }
}

std::vector<QMBrowserScene::SectionEdge> QMBrowserScene::Sections()
{
    std::vector<SectionEdge> out;
    for (uint32_t i = 0; i < fBrowser->GetChildren().GetCount(); ++i) {
        // Children of other kinds are skipped.
        auto* section = dynamic_cast<TBrowserFolderSection*>(fBrowser->GetChildren()[i]);
        if (!section)
            continue;
        TKRRect bounds;
        section->GetLocalBounds(bounds);
        // Both points are worked out in local coordinates first, because LocalToScreenPoint
        // changes its argument in place and the second point borrows the first one's y. Bounds of
        // (0, 0, 500, 24) give (0, 12) and (4, 12).
        TKRPoint edge(bounds.left, (bounds.top + bounds.bottom) / 2);
        TKRPoint inside(bounds.left + 4, edge.y);
        section->LocalToScreenPoint(edge);
        section->LocalToScreenPoint(inside);
        // Current means the group's first folder, the one Start selected; the browser itself is
        // not asked.
        out.push_back({edge, inside, section->GetFolder() == fGroup->GetFolders()[0],
                       bounds.bottom - bounds.top});
    }
    return out;
}

uint32_t QMBrowserScene::Highlight()
{
    const TKRColorRGB16& c = KFSchemeColor(KFCode("HlCl"));
    // Keeps the high byte of each 16-bit channel: red 0x1234 becomes 0x12 and lands in bits 16 to
    // 23.
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}
