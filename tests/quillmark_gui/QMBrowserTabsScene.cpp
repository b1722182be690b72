/*
 * Shows a browser content part with one tab for each of two groups, over files that draw their own
 * previews. Start writes the files, fills the browser database, assembles the part tree by hand
 * and lets the layout check box's broadcast build the tabs. The queries then read the live parts
 * and the database, so they belong between a successful Start and Stop. The preview colours come
 * from the file names alone, so the picture drawn and the colour a test expects share one
 * function.
 */
#include "QMBrowserTabsScene.h"

#include <string>

#include "KRFileTypeList.h"
#include "KRPixelBufferInfo.h"
#include "KRThreads.h"
#include "browser/BrowserContentPart.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/BrowserFolderSection.h"
#include "browser/BrowserGroup.h"
#include "browser/BrowserPart.h"
#include "browser/BrowserPreview.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "lists/KFTabArea.h"
#include "lists/KFTabPart.h"
#include "support/KRTempFolder.h"
#include "windows/KFWindoidPart.h"

namespace {

// Side of the square preview in pixels; the band's limits in LoadHeader are set against it.
constexpr int32_t kBrowserTabsSide = 64;

// Chooses by the first letter, case included: "Round" and "Ring" give 0xC03030, "Smudge" and
// "Star" give 0x3050C0, and "Pencil" falls to the default. An empty name is read as a space and
// also takes the default.
uint32_t BrowserTabsColourOf(const std::string& name)
{
    switch (name.empty() ? ' ' : name[0]) {
    case 'R':
        return 0xC03030;
    case 'S':
        return 0x3050C0;
    case 'C':
        return 0x30A040;
    default:
        return 0xD09020;
    }
}

// A preset file whose preview is a square of its name's colour with a light band.
class PictureFile : public TBrowserComponentFile {
public:
    PictureFile(TBrowserFolder* folder, TBrowserFamily* family)
        : TBrowserComponentFile(folder, family)
    {
    }
    bool Validate() override
    {
        fValid = 1;
        return true;
    }
    // Makes the preview in memory from the file's name; the file's content is not read.
    void LoadHeader() override
    {
        // A preview already made is kept, so repeated calls do not build it again.
        if (fPreview)
            return;
        const uint32_t colour = BrowserTabsColourOf(GetFileName().GetCString());
        std::vector<uint32_t> pixels(kBrowserTabsSide * kBrowserTabsSide);
        for (int32_t y = 0; y < kBrowserTabsSide; ++y)
            for (int32_t x = 0; x < kBrowserTabsSide; ++x) {
                // The band covers rows 26 to 37 and columns 6 to 57, leaving plain colour above
                // it, where FirstPreviewOnScreen takes its point.
                const bool band = y >= 26 && y < 38 && x >= 6 && x < kBrowserTabsSide - 6;
                // Rows follow one another without gaps: x 10, y 30 is index 30 * 64 + 10 = 1930,
                // inside the band and so 0xFFF0F0F0. At y 10 the same column of "Round" holds
                // 0xFFC03030.
                pixels[y * kBrowserTabsSide + x] = 0xFF000000u | (band ? 0xF0F0F0u : colour);
            }
        // A row is 64 * 4 = 256 bytes, matching the unpadded vector.
        TKRPixelBufferInfo map(pixels.data(), kBrowserTabsSide * 4, kBrowserTabsSide,
                               kBrowserTabsSide, 32, 32, 4, true, 0);
        fPreview = new TBrowserPreview;
        // When the pixels cannot be taken, the new preview is dropped rather than kept without a
        // picture.
        if (!fPreview->SetFromPixelMap(map, nullptr, false))
            DropPreview();
    }
    void Open() override {}
    void InitInfo() override {}
    bool HasData() override { return false; }
    void TakeData(IKFDropCandidate*, uint32_t, int32_t) override {}
};

class PictureFamily : public TBrowserComponentFamily {
public:
    PictureFamily() : TBrowserComponentFamily(-1, -1, KFCode("Pict"), 0, -1) {}
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override
    {
        // The file receives this family as its own, together with the folder being scanned.
        TKRCountedPtrOut<TBrowserFile>(&out).AdoptNew(new PictureFile(folder, this));
    }
    void LoadFileTypes(TKRFileTypeList& list) override
    {
        TKRFileTypeRecord record(KFCode("PRST"), 0);
        record.AddExtension(TKRDynamicString("prs"));
        list.Add(record);
    }
};

} // namespace

struct QMBrowserTabsScene::Parts {
    KRTempFolder tmp;
    // Set when Start had to start the threads itself; Stop shuts them down only then.
    bool ownThreads = false;
    TKRCountedPtr<TKFWindoidPart> window;
    TKRCountedPtr<TBrowserContentPart> content;
    // The tabs and the layout box are also children of the content part; these references let
    // Start and the queries reach them directly.
    TKRCountedPtr<TKFTabPart> tabs;
    TKRCountedPtr<TKFCheckboxPart> layout;
    // Names the step that went wrong; Start fills it before each return of false.
    std::string failure;
};

QMBrowserTabsScene::QMBrowserTabsScene() : fParts(new Parts) {}

QMBrowserTabsScene::~QMBrowserTabsScene() { Stop(); }

// The database is filled before any part exists, since the tabs are built from its groups at the
// end.
bool QMBrowserTabsScene::Start()
{
    Parts& p = *fParts;
    p.ownThreads = g_KRMasterThread == nullptr;
    if (p.ownThreads)
        KRInitThreads();
    if (!KRMakeTree(p.tmp.Path(), {{"Soft", nullptr},
                                   {"Soft\\Round.prs", "a"},
                                   {"Soft\\Smudge.prs", "b"},
                                   {"Soft\\Chalk.prs", "c"},
                                   {"Hard", nullptr},
                                   {"Hard\\Pencil.prs", "d"},
                                   {"Shapes", nullptr},
                                   {"Shapes\\Star.prs", "e"},
                                   {"Shapes\\Ring.prs", "f"}})) {
        p.failure = "the folders";
        return false;
    }
    TKRCountedPtr<PictureFamily> family;
    TKRCountedPtrOut<PictureFamily>(&family).AdoptNew(new PictureFamily);
    TBrowserDB* db = GetBrowserDB();
    db->AddFamily(family);
    db->SetPreviewLayout(KFBrowserLayoutSquare);
    // The order matters: Brushes becomes group 0 with Soft and Hard as its folders 0 and 1, and
    // the queries below rely on those indexes.
    const struct {
        const char* name;
        uint32_t key;
        std::vector<const char*> folders;
    } groups[] = {{"Brushes", KFCode("grpB"), {"Soft", "Hard"}},
                  {"Shapes", KFCode("grpS"), {"Shapes"}}};
    for (const auto& g : groups) {
        TKRCountedPtr<TBrowserGroup> group;
        TKRCountedPtrOut<TBrowserGroup>(&group).AdoptNew(new TBrowserGroup(0, g.key, false));
        group->SetName(TKRDynamicString(g.name));
        db->AddGroup(group);
        for (const char* name : g.folders) {
            TKRCountedPtr<TBrowserFolder> folder;
            group->AddFolder(folder, TKRDynamicString((p.tmp / name).c_str()), false, false);
            if (!folder) {
                p.failure = std::string("the folder ") + name;
                return false;
            }
            // The scan needs the family first, because it supplies the file type and creates the
            // file objects.
            folder->SetFamilyObject(family);
            folder->Rescan(false);
        }
    }
    // Index 0 is Brushes only if the database held no groups before Start.
    TBrowserGroup* brushes = db->GetGroups()[0];
    // Soft has three files in the tree above; any other count means that the scan did not pick
    // them up.
    if (brushes->GetFolders()[0]->GetFiles().GetCount() != 3) {
        p.failure = "the files of " + std::string(brushes->GetFolders()[0]->GetPath().GetCString());
        return false;
    }
    // Folder 1 is Hard, the one CollapsedHeight measures.
    brushes->GetFolders()[1]->SetCollapsed(true);

    TKRWindowInfo info;
    info.bounds = TKRRect(60, 60, 60 + 560, 60 + 460);
    TKFWindoidPart::Create(p.window, info, KFWindoidKindDocument);
    TBrowserContentPart::Create(p.content);
    p.content->SetBounds(TKRRect(0, 0, 560, 460), false, false);
    TKFTabPart::Create(p.tabs);
    p.tabs->SetPartID(KFBrowserTabsPartID);
    p.tabs->SetBounds(TKRRect(0, 30, 560, 460), false, false);
    TKRCountedPtr<TKFTabArea> area;
    TKFTabArea::Create(area);
    area->SetPartID(KFTabAreaID);
    area->SetBounds(TKRRect(0, 0, 560, KFTabStripThickness), false, false);
    TKRCountedPtr<TKFNodePart> host;
    TKFNodePart::Create(host);
    host->SetPartID(KFTabHostID);
    // The host fills what the strip leaves: the tab part runs from 30 to 460, so its inner height
    // is 430.
    host->SetBounds(TKRRect(0, KFTabStripThickness, 560, 430), false, false);
    p.tabs->AddChild(area);
    p.tabs->AddChild(host);
    // Comes after both children are added, as it ties the tab part to the host and tab area among
    // them.
    p.tabs->BindHostAndTabArea();
    p.content->AddChild(p.tabs);
    TKFCheckboxPart::Create(p.layout);
    p.layout->SetPartID(KFBrowserLayoutBoxID);
    p.layout->SetTitle(TKRDynamicString("Wide previews"));
    p.layout->SetBounds(TKRRect(8, 6, 160, 24), false, false);
    p.content->AddChild(p.layout);
    TKRCountedPtr<TKFNodePart> squareOnly;
    TKFNodePart::Create(squareOnly);
    squareOnly->SetPartID(KFBrowserSquareOnlyID);
    squareOnly->SetBounds(TKRRect(170, 6, 180, 24), false, false);
    p.content->AddChild(squareOnly);
    TKRCountedPtr<TKFStaticTextPart> count;
    TKFStaticTextPart::Create(count);
    count->SetPartID(KFBrowserCountPartID);
    count->SetBounds(TKRRect(480, 6, 552, 24), false, false);
    p.content->AddChild(count);
    p.window->AddContentPart(p.content, false);
    // As the window's opener does: the layout box reports once, which builds the tabs.
    const uint8_t square = 0;
    p.layout->SetValue(&square, KFValueTypeBool, true, false);
    p.layout->BroadcastValueChanged();
    // No tab is added by hand above, so two tabs, one for each group, show that the broadcast
    // reached the content part.
    if (p.tabs->GetTabCount() != 2) {
        p.failure = "the tabs: " + std::to_string(p.tabs->GetTabCount());
        return false;
    }
    p.window->RefreshKind();
    p.window->Show(true, false);
    return true;
}

// The content part is disconnected first, then the remaining references are dropped, the window is
// closed and the database emptied, with the threads last. Cleared pointers and the cleared flag
// make a second call harmless, which the destructor depends on.
void QMBrowserTabsScene::Stop()
{
    Parts& p = *fParts;
    if (p.content) {
        p.content->Disconnect();
        p.content = static_cast<TBrowserContentPart*>(nullptr);
    }
    p.tabs = static_cast<TKFTabPart*>(nullptr);
    p.layout = static_cast<TKFCheckboxPart*>(nullptr);
    if (p.window) {
        p.window->Close();
        p.window = static_cast<TKFWindoidPart*>(nullptr);
        TBrowserDB* db = GetBrowserDB();
        db->GetGroups().SetCount(0);
        db->GetFamilies().SetCount(0);
        db->SetCurrentGroupKey(0);
    }
    if (p.ownThreads) {
        KRShutdownThreads();
        p.ownThreads = false;
    }
}

std::vector<std::string> QMBrowserTabsScene::TabNames()
{
    std::vector<std::string> names;
    // Tab numbers start at 1, so two tabs are asked for as 1 and 2; CurrentTab answers in the same
    // numbering.
    for (int32_t id = 1; id <= fParts->tabs->GetTabCount(); ++id) {
        TKRDynamicString name;
        fParts->tabs->GetTabName(id, name);
        names.push_back(name.GetCString());
    }
    return names;
}

const std::string& QMBrowserTabsScene::Failure() const { return fParts->failure; }

int32_t QMBrowserTabsScene::CurrentTab() { return fParts->tabs->GetCurrentTab(); }

namespace {

// Finds a section by its place among the sections of the current tab's browser; null when there is
// no such browser or too few sections.
TBrowserFolderSection* SectionOf(TBrowserContentPart* content, uint32_t index)
{
    auto* browser = dynamic_cast<TBrowserPart*>(content->GetCurrentBrowserPart());
    if (!browser)
        return nullptr;
    uint32_t seen = 0;
    for (uint32_t i = 0; i < browser->GetChildren().GetCount(); ++i)
        if (auto* section = dynamic_cast<TBrowserFolderSection*>(browser->GetChildren()[i]))
            if (seen++ == index)
                return section;
    return nullptr;
}

// Matches by folder, so the order of the sections does not matter. The folder belongs to the first
// group, so while another group's tab is current nothing matches and the result is null.
TBrowserFolderSection* SectionOfFolder(TBrowserContentPart* content, uint32_t folder)
{
    TBrowserGroup* group = GetBrowserDB()->GetGroups()[0];
    // Four tries are more than the two folders of the first group need; SectionOf gives null past
    // the last section.
    for (uint32_t i = 0; i < 4; ++i)
        if (TBrowserFolderSection* section = SectionOf(content, i))
            if (section->GetFolder() == group->GetFolders()[folder])
                return section;
    return nullptr;
}

} // namespace

// Gives (-1, -1) when the first folder's section or its grid is not there.
TKRPoint QMBrowserTabsScene::FirstPreviewOnScreen()
{
    TBrowserFolderSection* section = SectionOfFolder(fParts->content, 0);
    TBrowserFolderGrid* grid = section ? section->GetGrid() : nullptr;
    if (!grid)
        return TKRPoint(-1, -1);
    TKRPoint cell;
    grid->CellSize(cell);
    // Above the band across the picture, in the first cell.
    TKRPoint at(cell.x / 2, 12);
    grid->LocalToScreenPoint(at);
    return at;
}

// Asks the scanned folder which file came first instead of assuming an order. If that is
// "Chalk.prs", the answer is 0x30A040.
uint32_t QMBrowserTabsScene::FirstPreviewColour()
{
    TBrowserGroup* group = GetBrowserDB()->GetGroups()[0];
    return BrowserTabsColourOf(group->GetFolders()[0]->GetFiles()[0]->GetFileName().GetCString());
}

// Gives -1 when the section is missing, which a caller can tell from a real height.
int32_t QMBrowserTabsScene::CollapsedHeight()
{
    TBrowserFolderSection* section = SectionOfFolder(fParts->content, 1);
    if (!section)
        return -1;
    TKRRect bounds;
    section->GetLocalBounds(bounds);
    return bounds.bottom - bounds.top;
}
