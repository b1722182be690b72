// The part kinds: the 28 kinds in their order with their names, new parts and
// descriptions, the lookups by class name and alias, making them once and deleting them
// for good, the 'Wind' creator that does both, and the plug-in each kind makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KRException.h"
#include "QMPartEditorTestSupport.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFRadioPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/QMEditorCreator.h"
#include "editors/parteditors/QMDialogButtonPEP.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFCollapsiblePart.h"
#include "lists/KFScrollbarPart.h"
#include "parts/KFImagePart.h"
#include "parts/KFPartRegistry.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace qmpartkindtest {

// The string is built from the pointer and the byte length, not up to the first zero byte, so
// comparisons cover every byte and a failed check prints readable text.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// The buffer starts as "stale", so a kind that leaves its out string untouched answers "stale"
// here. An expected "" therefore proves that the kind cleared the string, not merely that it had
// nothing to add.
std::string Describe(QMPartKind* kind, TKFLeafPart* part)
{
    TKRDynamicString text("stale");
    kind->GetDescription(part, text);
    return Text(text);
}

// Null when the part is not a T. The dialog and window rows rely on that to tell the two classes
// apart; the other rows use the result directly, so the row's class name and its T must name the
// same class.
template <class T> T* As(TKFLeafPart* part) { return dynamic_cast<T*>(part); }

// What the new part of a kind must hold besides its class, place and size.
using ExtrasCheck = std::function<void(TKFLeafPart*)>;

// One expected kind. Rows are matched to the program's list by index, so a row's place in the
// table is as much a part of the expectation as its contents.
struct KindRow {
    const char* className;
    const char* displayName;
    // 0: a window kind, made as its class makes it; negative: the kind sizes the part
    // but the class takes the size of its own layout (the knob's image).
    int32_t width;
    // Compared only when the width is positive; with a width of zero or less the number is never
    // read.
    int32_t height;
    // Runs on the new part while it is still open, after the checks on class, ID, place and size.
    ExtrasCheck extras;
};

// Stands in for "nothing more to check" so that the loop can call extras on every row. An empty
// std::function would throw when called.
void NoExtras(TKFLeafPart*) {}

// The expected kinds in list order, built on the first call and shared by the tests after that.
// The balloon's registered name is spelt "TKFBallonPart" while its C++ class is TKFBalloonPart;
// the lookup test counts on the second spelling finding nothing, so the row must keep the first.
const std::vector<KindRow>& Kinds()
{
    static const std::vector<KindRow> rows = {
        {"TKFLeafPart", "Leaf Part", 20, 20, NoExtras},
        {"TKFBallonPart", "Balloon", 90, 60,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFBalloonPart>(p)->GetTitle()), "Balloon"); }},
        {"TKFCheckboxPart", "Checkbox", 75, 16,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFCheckboxPart>(p)->GetTitle()), "Checkbox"); }},
        {"TKFColorPart", "Color Part", 30, 30,
         [](TKFLeafPart* p) {
             // The colour starts as 0x1234 in all three channels, so a GetColor that wrote nothing
             // would fail the check. Or-ing the channels gives 0 only when each of them is 0.
             TKRColorRGB16 c;
             c.red = c.green = c.blue = 0x1234;
             As<TKFColorPart>(p)->GetColor(c);
             EXPECT_EQ(c.red | c.green | c.blue, 0) << "black";
         }},
        {"TKFHierarchicalListPart", "Hierarchical List", 90, 60, NoExtras},
        {"TKFDialPart", "Dial", 40, 40, NoExtras},
        {"TKFDialogoidPart", "Dialog", 0, 0,
         [](TKFLeafPart* p) { EXPECT_NE(As<TKFDialogoidPart>(p), nullptr); }},
        {"TKFEditTextPart", "Edit Text", 60, 20,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFEditTextPart>(p)->GetText()), "Edit Text"); }},
        {"TKFImageControlPart", "Image Control", 50, 50, NoExtras},
        {"TKFImagePart", "Image", 50, 50, NoExtras},
        {"TKFLinePart", "Line", 100, 4, NoExtras},
        {"TKFListPart", "List", 100, 16, NoExtras},
        {"TKFNodePart", "Node Part", 50, 50, NoExtras},
        {"TKFNodeReferencePart", "Node Reference", 50, 50, NoExtras},
        {"TKFRadioPart", "Radio Button", 100, 16,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFRadioPart>(p)->GetTitle()), "Radio"); }},
        {"TKFRadioCluster", "Radio Button Cluster", 50, 50, NoExtras},
        {"TKFRectPart", "Rect", 50, 50, NoExtras},
        {"TKFScrollbarPart", "Scrollbar", 100, 16,
         [](TKFLeafPart* p) {
             EXPECT_EQ(As<TKFScrollbarPart>(p)->GetOrientation(), 1) << "'Vert' at 100 x 16";
         }},
        {"TKFScrollPart", "Scroll Part", 100, 200, NoExtras},
        {"TKFLinearSliderPart", "Slider (linear)", 140, 35, NoExtras},
        {"TKFDialogButtonPart", "Dialog Button", 100, 16, NoExtras},
        {"TKFCircularSliderPart", "Slider (Circular)", -80, -30,
         [](TKFLeafPart* p) {
             auto* knob = As<TKFCircularSliderPart>(p);
             EXPECT_EQ(knob->GetThumbCount(), 3);
             // The limits are compared exactly, without a tolerance, so the part must hold these
             // very float values.
             EXPECT_EQ(knob->GetMinimum(), -1.5707964f);
             EXPECT_EQ(knob->GetMaximum(), 1.5707964f);
         }},
        {"TKFSplitBarPart", "Split Bar", 3, 200, NoExtras},
        {"TKFStaticTextPart", "Static Text", 80, 16,
         [](TKFLeafPart* p) {
             EXPECT_EQ(Text(As<TKFStaticTextPart>(p)->GetTitle()), "Static Text");
         }},
        {"TKFTextButtonPart", "Text Button", 50, 20,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFTextButtonPart>(p)->GetTitle()), "Button"); }},
        {"TKFTextPopupPart", "Text Popup", 70, 20,
         [](TKFLeafPart* p) { EXPECT_EQ(Text(As<TKFTextPopupPart>(p)->GetTitle()), "Popup"); }},
        {"TKFStackingPart", "Stacking Part", 50, 50, NoExtras},
        {"TKFWindoidPart", "Window", 0, 0,
         [](TKFLeafPart* p) {
             auto* windoid = As<TKFWindoidPart>(p);
             // A fatal check inside a lambda returns from the lambda alone. It protects the
             // GetKind call below, and the test then goes on to close the part and try the next
             // row.
             ASSERT_NE(windoid, nullptr);
             EXPECT_EQ(windoid->GetKind(), KFWindoidKindDocument);
             EXPECT_EQ(As<TKFDialogoidPart>(p), nullptr);
         }},
    };
    return rows;
}

// The kinds whose description is the new part's title (or text).
const char* const kTitledKinds[] = {"TKFBallonPart",   "TKFCheckboxPart",   "TKFEditTextPart",
                                    "TKFRadioPart",    "TKFStaticTextPart", "TKFTextButtonPart",
                                    "TKFTextPopupPart"};

// Each test gets a fresh fixture and so starts with an empty set of kinds. Members are built in
// order before SetUp runs and destroyed in reverse after TearDown, so the program's own set is put
// back while the editor build is still in force.
class PartKinds : public ApplicationTest {
protected:
    KFScopedEditorBuild editor{true};
    QMOwnPartKinds kinds;
};

// Closes the part and drops the caller's reference, which is why the pointer is taken by
// reference. A null pointer is accepted and stays null.
void Close(TKRCountedPtr<TKFLeafPart>& part)
{
    if (part)
        part->AsPart()->Close();
    part = nullptr;
}

// Walks the program's list and the table in step. The count is a fatal check because a longer list
// would index past the end of the table.
TEST_F(PartKinds, TheTwentyEightKindsMakeTheirPartsInTheirOrder)
{
    QMCreatePartKinds();
    const TKRArray<QMPartKind*>& list = QMGetPartKinds();
    ASSERT_EQ(list.GetCount(), Kinds().size());
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const KindRow& row = Kinds()[i];
        QMPartKind* kind = list[i];
        SCOPED_TRACE(row.className);
        EXPECT_EQ(Text(kind->GetClassName()), row.className);
        EXPECT_EQ(Text(kind->GetDisplayName()), row.displayName);
        // The lookup must give back the very object in the list, not just a kind with the same
        // class name.
        EXPECT_EQ(QMFindPartKind(TKRString255(row.className)), kind);

        TKRCountedPtr<TKFLeafPart> part;
        // The ID is 7 rather than 0 so that a kind that passes it on can be told from a window
        // kind, whose part keeps 0.
        kind->CreateNewPart(7, &part);
        ASSERT_NE(part, nullptr);
        // The part of the registered class the kind names.
        EXPECT_EQ(std::string(part->GetClassName()), row.className);
        TKRPoint at, size;
        part->GetPosition(at);
        part->GetSize(size);
        // Three cases by width. The checkbox, 75 x 16, has its ID, place and size checked; the
        // circular slider, -80, has its ID and place checked but not its size; the dialog and
        // window, 0, have only the ID checked, which must be 0.
        if (row.width) {
            EXPECT_EQ(part->GetPartID(), 7);
            EXPECT_EQ(at, TKRPoint(10, 10));
            if (row.width > 0) {
                EXPECT_EQ(size, TKRPoint(row.width, row.height));
            }
        } else {
            // A window as its class makes it: the ID is not given to it.
            EXPECT_EQ(part->GetPartID(), 0);
        }
        row.extras(part);
        Close(part);
    }
}

// A new-part command minus the base is the kind's index in the list, so reordering the kinds
// changes what the commands make. Command 22100 must reach index 0, the leaf part, and 22127 index
// 27, the window, which is last.
TEST_F(PartKinds, TheNewPartCommandsCountFromTheFirstKind)
{
    QMCreatePartKinds();
    const TKRArray<QMPartKind*>& list = QMGetPartKinds();
    ASSERT_EQ(list.GetCount(), 28u);
    auto byCommand = [&](int32_t command) {
        // A command below the base would wrap round to a huge index in the cast, so only commands
        // from the base up may be passed.
        return list[uint32_t(command - QMNewPartCommandBase)];
    };
    TKRCountedPtr<TKFLeafPart> leaf;
    byCommand(22100)->CreateNewPart(0, &leaf);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(std::string(leaf->GetClassName()), "TKFLeafPart");
    TKRRect bounds;
    leaf->GetBoundsInParent(bounds);
    // The place (10, 10) plus the leaf's size of 20 x 20 gives the far corner (30, 30).
    EXPECT_EQ(bounds, TKRRect(10, 10, 30, 30));
    TKRCountedPtr<TKFLeafPart> window;
    byCommand(22127)->CreateNewPart(0, &window);
    auto* windoid = dynamic_cast<TKFWindoidPart*>(window.Get());
    ASSERT_NE(windoid, nullptr);
    EXPECT_EQ(windoid->GetKind(), KFWindoidKindDocument);
    Close(leaf);
    Close(window);
}

TEST_F(PartKinds, DescriptionsAreTitlesNamesOrNothing)
{
    QMCreatePartKinds();
    for (const KindRow& row : Kinds()) {
        SCOPED_TRACE(row.className);
        QMPartKind* kind = QMFindPartKind(TKRString255(row.className));
        ASSERT_NE(kind, nullptr);
        TKRCountedPtr<TKFLeafPart> part;
        kind->CreateNewPart(0, &part);
        bool titled = false;
        for (const char* name : kTitledKinds)
            titled = titled || std::string(name) == row.className;
        // Every row falls into one of three cases: a titled kind must say something, a window kind
        // gives the window's name, and any other kind gives an empty string.
        if (titled) {
            // The title the new part was given, read back through the kind.
            EXPECT_FALSE(Describe(kind, part).empty());
        } else if (!row.width) {
            // The unchecked cast holds because only the dialog and window rows have a width of 0.
            // A new row with that width must also be a kind whose part derives from TKFBaseWindow.
            auto* window = static_cast<TKFBaseWindow*>(part.Get());
            window->SetName(TKRString255("Palette"));
            // The window info is read, given another name and written back, which changes the
            // title but not the name set before. With the two strings different, "Palette" can
            // only have come from the window's name.
            TKRWindowInfo info = window->GetWindowInfo();
            info.name = TKRString255("Second title");
            window->SetWindowInfo(info);
            ASSERT_EQ(Text(window->GetTitle()), "Second title");
            EXPECT_EQ(Describe(kind, part), "Palette") << "the name, not the title";
        } else {
            EXPECT_EQ(Describe(kind, part), "");
        }
        Close(part);
    }

    QMPartKind* text = QMFindPartKind(TKRString255("TKFStaticTextPart"));
    TKRCountedPtr<TKFLeafPart> label;
    text->CreateNewPart(0, &label);
    As<TKFStaticTextPart>(label)->SetTitle(TKRString255("Width:"));
    EXPECT_EQ(Describe(text, label), "Width:");
    // An emptied title must give an empty description, with neither the earlier "Width:" nor the
    // starting "stale" left behind.
    As<TKFStaticTextPart>(label)->SetTitle(TKRString255(""));
    EXPECT_EQ(Describe(text, label), "");
    // A part of another class says nothing through a titled kind.
    TKRCountedPtr<TKFLeafPart> leaf;
    TKFLeafPart::Create(leaf);
    EXPECT_EQ(Describe(text, leaf), "");
    // An image has nothing to say, whatever it shows.
    QMPartKind* image = QMFindPartKind(TKRString255("TKFImagePart"));
    TKRCountedPtr<TKFLeafPart> picture;
    image->CreateNewPart(0, &picture);
    As<TKFImagePart>(picture)->SetImageID(128);
    EXPECT_EQ(Describe(image, picture), "");
    Close(label);
    Close(leaf);
    Close(picture);
}

TEST_F(PartKinds, TheLeafKindRefusesAMissingOutReference)
{
    QMCreatePartKinds();
    // Reaching the line after the call counts as a failure, since the call has to throw. The line
    // and source name carried by the exception are checked along with its code, so changing what
    // the throw reports breaks this test.
    try {
        QMGetPartKinds()[0]->CreateNewPart(0, nullptr);
        ADD_FAILURE() << "made a part for nobody";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_EQ(e.GetLine(), 449);
        EXPECT_STREQ(e.GetSourceFile(), "quillmark/editors/parteditors/QMPartEditorPlugin");
    }
    // The other kinds make nothing for nobody.
    for (uint32_t i = 1; i < QMGetPartKinds().GetCount(); ++i)
        EXPECT_NO_THROW(QMGetPartKinds()[i]->CreateNewPart(0, nullptr)) << i;
}

TEST_F(PartKinds, LookupsAreExactAndAliasesComeAfterTheKinds)
{
    // The test's own set is still empty here, so even a name that is valid later finds nothing.
    EXPECT_EQ(QMFindPartKind(TKRString255("TKFLeafPart")), nullptr) << "nothing before the kinds";
    QMCreatePartKinds();
    struct Lookup {
        const char* name;
        const char* finds; // the class name of the kind found, or none
    };
    // The first two names are not class names of kinds and are found through aliases. The rest
    // show that case matters and that a name one letter short or one letter long does not match.
    const Lookup lookups[] = {
        {"TKFWindow", "TKFWindoidPart"},
        {"TKFDialog", "TKFDialogoidPart"},
        {"TKFLeafPart", "TKFLeafPart"},
        {"tkfleafpart", nullptr},
        {"TKFLeafPar", nullptr},
        {"TKFLeafPartX", nullptr},
        {"TKFTabPart", nullptr},
        {"TKFBalloonPart", nullptr},
        {"", nullptr},
    };
    for (const Lookup& l : lookups) {
        QMPartKind* kind = QMFindPartKind(TKRString255(l.name));
        if (!l.finds) {
            EXPECT_EQ(kind, nullptr) << l.name;
            continue;
        }
        ASSERT_NE(kind, nullptr) << l.name;
        EXPECT_EQ(Text(kind->GetClassName()), l.finds) << l.name;
    }
    // An alias of a name that has one already changes nothing; a new one is found
    // after the kinds.
    QMPartKind* leaf = QMGetPartKinds()[0];
    // The first alias for a name wins: "TKFWindow" still finds the window kind although the leaf
    // is now offered for it. In the same way the alias "TKFNodePart" below cannot hide the kind of
    // that name, because kinds are searched first.
    QMAddPartKindAlias(TKRString255("TKFWindow"), leaf);
    EXPECT_EQ(Text(QMFindPartKind(TKRString255("TKFWindow"))->GetClassName()), "TKFWindoidPart");
    QMAddPartKindAlias(TKRString255("TKFTabPart"), leaf);
    EXPECT_EQ(QMFindPartKind(TKRString255("TKFTabPart")), leaf);
    QMAddPartKindAlias(TKRString255("TKFNodePart"), leaf);
    EXPECT_EQ(Text(QMFindPartKind(TKRString255("TKFNodePart"))->GetClassName()), "TKFNodePart");
}

TEST_F(PartKinds, MadeOnceAndAfterDeletingNeverAgain)
{
    QMCreatePartKinds();
    // The second call must add nothing: the count stays at 28 instead of doubling to 56, and the
    // aliases stay at two, "TKFWindow" and "TKFDialog".
    QMCreatePartKinds();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 28u);
    EXPECT_EQ(kinds.Set().aliases.GetCount(), 2u);

    QMDeletePartKinds();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 0u);
    EXPECT_EQ(kinds.Set().aliases.GetCount(), 0u);
    // Aliases point at kinds, so they have to go together with them; otherwise this lookup would
    // return a deleted kind.
    EXPECT_EQ(QMFindPartKind(TKRString255("TKFWindow")), nullptr);
    EXPECT_EQ(QMFindPartKind(TKRString255("TKFLeafPart")), nullptr);
    // An empty set is not enough for the kinds to be made again, since the set remembers that it
    // has been filled. A test that needs them afresh needs a new set, as the fixture provides.
    QMCreatePartKinds();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 0u);
    EXPECT_EQ(kinds.Set().aliases.GetCount(), 0u);
}

TEST_F(PartKinds, TheWindowCreatorMakesAndDeletesThem)
{
    QMMakeEditorCreators();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 28u);
    EXPECT_NE(QMFindPartKind(TKRString255("TKFDialog")), nullptr);
    QMDeleteEditorCreators();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 0u);
    EXPECT_EQ(QMFindPartKind(TKRString255("TKFDialog")), nullptr);
    // The creators can be made a second time, but the kinds do not come back with them. The last
    // call deletes this second round of creators.
    QMMakeEditorCreators();
    EXPECT_EQ(QMGetPartKinds().GetCount(), 0u) << "made once for the program";
    QMDeleteEditorCreators();
}

// The base class opens the resource data in SetUp, which the plug-ins need for their panels. The
// test's own kinds are destroyed before the base's editor build ends.
class PartKindPlugins : public QMEditorTest {
protected:
    QMOwnPartKinds kinds;
};

// Each kind's plug-in: its sections top to bottom under the part ID the kind is given,
// and the change action it builds for a fresh part of the kind (the most derived level
// makes it). The kinds without a level of their own yet show the base alone.
TEST_F(PartKindPlugins, EveryKindMakesItsPluginAndItsAction)
{
    const std::vector<std::string> leaf = {"Leaf Part"};
    const std::vector<std::string> node = {"Leaf Part", "Image", "Node"};
    // Takes the vector by value, so leaf and node stay unchanged and calls can be nested:
    // with(with(node, "Window"), "Dialog") gives Leaf Part, Image, Node, Window, Dialog.
    auto with = [](std::vector<std::string> v, const char* last) {
        v.push_back(last);
        return v;
    };
    // Matched to the kinds by index alone. With the size fixed at 28, a forgotten row would still
    // compile and leave an entry with no sections and command 0 at the end, so rows must be added
    // in list order.
    const struct {
        std::vector<std::string> sections;
        int32_t command;
    } expected[28] = {
        {leaf, 23100},                                         // leaf part
        {with(node, "Balloon"), 23121},                        // balloon
        {with(leaf, "Checkbox"), 23111},                       // check box
        {with(leaf, "Color Part"), 23196},                     // colour part
        {with(leaf, "Hierarchical List"), 23171},              // hierarchical list
        {leaf, 23100},                                         // dial
        {with(with(node, "Window"), "Dialog"), 23186},         // dialog
        {with(leaf, "Edit Text"), 23126},                      // edit text
        {with(leaf, "Image Control"), 23131},                  // image control
        {with(leaf, "Image"), 23136},                          // image
        {leaf, 23100},                                         // line
        {with(leaf, "List"), 23141},                           // list
        {node, 23276},                                         // node
        {with(node, "Node Reference"), 23176},                 // node reference
        {with(leaf, "Radio Button"), 23116},                   // radio button
        {node, 23276},                                         // radio cluster
        {leaf, 23100},                                         // rect
        {with(leaf, "Scrollbar"), 23151},                      // scroll bar
        {with(node, "Scroll Part"), 23146},                    // scroll part
        {{"Leaf Part", "Slider", "Linear Sld"}, 23191},        // linear slider
        {{"Leaf Part", "Text Button", "DialogButton"}, 23276}, // dialog button
        {{"Leaf Part", "Slider", "Circular Sld"}, 23191},      // circular slider
        {leaf, 23100},                                         // split bar
        {with(leaf, "Static Text"), 23156},                    // static text
        {with(leaf, "Text Button"), 23161},                    // text button
        {with(leaf, "Text Popup"), 23166},                     // text pop-up
        {node, 23276},                                         // stacking part
        {with(node, "Window"), 23181},                         // window
    };
    QMCreatePartKinds();
    ASSERT_EQ(QMGetPartKinds().GetCount(), 28u);
    for (uint32_t i = 0; i < 28; ++i) {
        QMPartKind* kind = QMGetPartKinds()[i];
        TKRCountedPtr<QMPartEditorPlugin> plugin;
        // The plug-in's ID is 1 while the part below gets 5, so the check cannot pass by picking
        // up the part's ID.
        kind->CreatePlugin(1, &plugin);
        ASSERT_NE(plugin, nullptr) << i;
        EXPECT_EQ(plugin->GetPartID(), 1) << i;
        std::vector<std::string> titles;
        // The children are read in order, so the titles compare both which sections there are and
        // how they follow one another. A child that is not a collapsible section ends the test.
        for (int32_t c = 0; c < plugin->GetChildCount(); ++c) {
            auto* section = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[c]);
            ASSERT_NE(section, nullptr) << i;
            titles.push_back(Text(section->GetTitleText()));
        }
        EXPECT_EQ(titles, expected[i].sections) << i;

        TKRCountedPtr<TKFLeafPart> part;
        kind->CreateNewPart(5, &part);
        ASSERT_NE(part, nullptr) << i;
        // The panel is filled from the part before the action is built. The action starts as null,
        // so a plug-in that builds none is caught, and one is expected even though nothing in the
        // panel was edited.
        plugin->UpdatePanelFromPart(part);
        QMPartChangeAction* action = nullptr;
        plugin->BuildChangeAction(part, nullptr, action);
        ASSERT_NE(action, nullptr) << i;
        EXPECT_EQ(action->GetCommand(), expected[i].command) << i;
        // Index 20 is the dialog button. Its command, 23276, is also that of the node, radio
        // cluster and stacking kinds, so the number alone does not show that the right action was
        // made; its class does.
        if (i == 20) {
            EXPECT_NE(dynamic_cast<QMDialogButtonChangeAction*>(action), nullptr);
        }
        // The action belongs to the caller once built, and nothing here hands it on, so the test
        // deletes it itself. The plug-in and part are closed explicitly before their counted
        // pointers let go at the end of the pass.
        delete action;
        plugin->Close();
        part->Close();
    }
}

} // namespace qmpartkindtest
