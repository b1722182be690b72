// The window and dialog plug-ins: an untouched apply keeps the windoid as it is, the
// kind pop-up sets the frame flags and the docking box, the class name follows the
// docking sides, the frame images and size limits, the editor's own position and
// shown flag through message 20016, and the dialog's buttons.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "QMPluginTestSupport.h"
#include "editors/parteditors/QMDialogPEP.h"
#include "editors/parteditors/QMWindowPEP.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "lists/KFListPart.h"
#include "parts/KFContainerMessages.h"
#include "support/KRRecordingContext.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace qmwindowpluginstest {

int32_t Code(const char* id) { return static_cast<int32_t>(QMCodeOf(id)); }

// Answers 20016 with its editor, as the property drawer does.
class EditorAnswer : public TKFResponder {
public:
    // The message carries the address of a pointer, and the answer is written there. Any other
    // message, or this one without an address, goes on to the base class.
    void ReceiveMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == QMWhichEditorMessage && data) {
            *reinterpret_cast<TQMWindowPartEditorInterface**>(data) = editor.Get();
            ++asked;
            return;
        }
        TKFResponder::ReceiveMessage(code, sender, data);
    }
    // Held by a counted pointer, while the message hands out the plain one, so the editor lives at
    // least as long as this reference is kept.
    TKRCountedPtr<TQMWindowPartEditorInterface> editor;
    int asked = 0;
};

// What the window level holds of a windoid, and its position and visibility.
std::string StateOf(TKFWindoidPart* w)
{
    std::ostringstream out;
    const TKRWindowInfo& info = w->GetWindowInfo();
    TKRPoint at;
    w->GetPosition(at);
    // The flags are cast to int because fields of a character type would otherwise be streamed as
    // characters and not as digits.
    out << QMText(w->GetName()) << ";" << int(info.closeBox) << int(info.clickS)
        << int(info.resizable) << int(info.initiallyVisible) << int(info.dockable) << ";"
        << info.resizeLimits.left << "," << info.resizeLimits.top << "," << info.resizeLimits.right
        << "," << info.resizeLimits.bottom << ";kind " << w->GetKind() << ";sides ";
    for (int32_t side = 1; side <= 4; ++side)
        out << w->HasOption(side);
    out << ";frame " << w->HasTitleBar() << w->HasSideBar() << w->HasFrame() << w->HasShadow()
        << ";menu " << w->HasMenuBar() << "," << w->GetMenuBarID() << ";responder "
        << w->HasFirstResponderID() << "," << w->GetFirstResponderID() << ";hides "
        << w->HidesOnClose() << ";images ";
    for (int32_t state = 0; state < 4; ++state)
        out << w->GetBackgroundID(state) << " ";
    out << ";at " << at.x << "," << at.y << ";shown " << w->IsShown();
    // A dialog adds its ids and buttons to the line, so the same function serves both plug-ins and
    // tests on plain windoids are not affected.
    if (auto* d = dynamic_cast<TKFDialogoidPart*>(w)) {
        out << ";ok " << d->GetOKID() << ",cancel " << d->GetCancelID() << ",standard "
            << d->UsesDefaultButtons() << ",buttons";
        // Titles and ids are kept side by side: entry i of one belongs to entry i of the other.
        for (uint32_t i = 0; i < d->CountButtonTitles(); ++i)
            out << " " << QMText(d->GetButtonTitle(i)) << "=" << d->GetButtonIDs()[i];
    }
    return out.str();
}

// Fields away from their defaults, so that a field an apply drops shows.
void Dress(TKFWindoidPart* w)
{
    // Works on a copy and sets it back whole, so the fields not named here keep the values the
    // windoid was made with.
    TKRWindowInfo info = w->GetWindowInfo();
    info.closeBox = 1;
    info.resizable = 1;
    // The rectangle is not a place but four limits: left and top are the smallest width and
    // height, right and bottom the largest, as the size test reads them from the panel.
    info.resizeLimits = TKRRect(30, 40, 600, 500);
    w->SetWindowInfo(info);
    w->SetName(TKRString255("Tools"));
    w->SetHasMenuBar(true);
    w->SetMenuBarID(129);
    w->SetHasFirstResponderID(true);
    w->SetFirstResponderID(0x45445420);
    w->SetHidesOnClose(true);
    w->SetShadowed(false);
    w->SetHasSideBar(true);
    // Each of the four states gets its own id, 700 to 703, so an image shown or stored under the
    // wrong state is noticed.
    for (int32_t state = 0; state < 4; ++state)
        w->SetBackgroundID(state, static_cast<uint16_t>(700 + state));
    w->SetPosition(TKRPoint(33, 44), false, false);
    w->SetPartID(7);
}

// Starts at -1 because 0 is a real item in these pop-ups, so a control that wrote nothing is not
// taken for the first item.
int32_t ItemOf(TKFLeafPart* popup)
{
    int32_t item = -1;
    popup->GetValue(&item, KFValueTypeInt32);
    return item;
}

// As a choice from the pop-up's menu: the item, then message 5 up the chain.
void Choose(QMPartEditorPlugin* plugin, const char* popup, int32_t item)
{
    TKFLeafPart* control = QMControl<TKFLeafPart>(plugin, Code(popup));
    control->SetValue(&item, KFValueTypeInt32, true, false);
    control->BroadcastValueChanged();
}

std::string ClassShown(QMPartEditorPlugin* plugin) { return QMFieldText(plugin, Code("ClsN")); }

// As typing that is committed: the value, then message 5 up the chain.
void Type(QMPartEditorPlugin* plugin, const char* field, int32_t value)
{
    TKFEditTextPart* control = QMField(plugin, Code(field));
    control->SetValueAsInt32(value, true);
    control->BroadcastValueChanged();
}

// Looks at the part's own flag in its part info.
bool EnabledHere(TKFLeafPart* part) { return part->GetPartInfo().enabled != 0; }

// Makes windoids and dialogs dressed alike, so the tests may count on the values set by Dress:
// position 33, 44, the limits 30, 40, 600, 500 and the images from 700.
class WindowPlugins : public QMPluginTest {
protected:
    // The kind is given when the part is made; Dress then sets the fields all kinds share.
    TKFWindoidPart* NewWindoid(int32_t kind)
    {
        TKRCountedPtr<TKFWindoidPart> made;
        TKFWindoidPart::Create(made, TKRWindowInfo(), kind);
        Dress(made);
        return Hold(made);
    }
    // With an empty list the dialog uses its default buttons; with one or more it uses those
    // given. The cancel id is set only when there are at least two, so that one button alone has
    // just the OK id.
    TKFDialogoidPart* NewDialog(std::initializer_list<std::pair<const char*, int32_t>> buttons)
    {
        TKRCountedPtr<TKFDialogoidPart> made;
        TKFDialogoidPart::Create(made);
        Dress(made);
        std::vector<TKRString255> titles;
        TKRArray<TKRString*> titlePointers;
        TKRArray<uint32_t> ids;
        titles.reserve(buttons.size());
        for (const auto& b : buttons) {
            titles.emplace_back(b.first);
            ids.Append(static_cast<uint32_t>(b.second));
        }
        // The addresses are taken only after all the titles are in the vector, because growing it
        // could move the strings and leave earlier pointers wrong.
        for (TKRString255& t : titles)
            titlePointers.Append(&t);
        made->SetUseDefaultButtons(buttons.size() == 0);
        made->SetButtons(titlePointers, ids);
        // The ids come after SetButtons, since remaking the buttons clears them.
        made->SetOKID(Code("Okay"));
        made->SetCancelID(buttons.size() > 1 ? Code("Stop") : 0);
        return Hold(made);
    }
    // Reads the plug-in's own titles and ids but takes the count from the list control, so the two
    // must agree: "Yes=1 No=2 (2 rows)". With no buttons the text is " (0 rows)", with its space
    // in front. It needs a dialog plug-in to be open.
    std::string Rows()
    {
        auto* dialog = dynamic_cast<QMDialogPEP*>(plugin.Get());
        std::string out;
        for (size_t i = 0; i < dialog->GetButtonTitles().size(); ++i)
            out += (out.empty() ? "" : " ") + QMText(dialog->GetButtonTitles()[i]) + "=" +
                   std::to_string(dialog->GetButtonIDs()[i]);
        return out + " (" +
               std::to_string(QMControl<TKFListPart>(plugin, Code("BtnL"))->GetCellCount()) +
               " rows)";
    }
    // A push button has no value to set, so its message is handed straight to the plug-in with the
    // button as the sender.
    void Press(const char* button)
    {
        plugin->HandleMessage(KFPartMessageValueChanged,
                              QMControl<TKFLeafPart>(plugin, Code(button))->AsResponder(), 0);
    }
};

TEST_F(WindowPlugins, AnUntouchedApplyKeepsTheWindoidAndItsPositionAndVisibility)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t command;
    } rows[] = {{"document", KFWindoidKindDocument, 23181},
                {"floating", KFWindoidKindFloating, 23181},
                {"tool", KFWindoidKindTool, 23181}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TKFWindoidPart* w = NewWindoid(row.kind);
        // Hidden on purpose, so an apply that showed the windoid again would change the state.
        w->SetShown(false, false);
        // A floating windoid that docks: applying sets 'Dock' for every floating one.
        if (row.kind == KFWindoidKindFloating) {
            // A side and the dock flag are set together, so that the forced flag is no difference
            // here.
            w->SetOption(2);
            TKRWindowInfo info = w->GetWindowInfo();
            info.dockable = 1;
            w->SetWindowInfo(info);
        }
        const std::string before = StateOf(w);
        Fill(&QMWindowPEP::Create, w);
        QMPartChangeAction* action = Apply(w);
        EXPECT_EQ(action->GetCommand(), row.command);
        EXPECT_EQ(StateOf(w), before);
        // Undoing an action that changed nothing must change nothing either, which also checks the
        // old values the action took.
        Undo();
        EXPECT_EQ(StateOf(w), before);
    }
    // The dialog goes through its own plug-in and so has another command, 23186, but it must keep
    // the window fields and its buttons just as well.
    TKFDialogoidPart* d = NewDialog({{"Yes", 1}, {"No", 2}});
    const std::string before = StateOf(d);
    Fill(&QMDialogPEP::Create, d);
    EXPECT_EQ(Apply(d)->GetCommand(), 23186);
    EXPECT_EQ(StateOf(d), before);
}

TEST_F(WindowPlugins, EachKindSetsItsFrameFlagsAndOnlyFloatingEnablesDocking)
{
    // Item 5 is the floating kind and the only one that opens the docking box. Its flags are the
    // same as those of item 3, so the flags alone do not tell the two apart.
    const struct {
        int32_t item;
        const char* flags; // 'HTtl', 'HSBr', 'HFrm', 'HShd'
        bool docks;
    } rows[] = {{0, "0000", false}, {1, "0000", false}, {2, "0000", false}, {3, "1001", false},
                {4, "0000", false}, {5, "1001", true},  {6, "1011", false}, {7, "0001", false}};
    // One panel goes through all the items, so each choice has to clear flags as well as set them:
    // item 4 must take away the title bar and shadow that item 3 has just given.
    TKFWindoidPart* w = NewWindoid(KFWindoidKindDocument);
    Fill(&QMWindowPEP::Create, w);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        Choose(plugin, "WndK", row.item);
        // The digits stand in the order of the boxes named in the loop, so "1011" is a title bar,
        // no side bar, a frame and a shadow.
        std::string flags;
        for (const char* box : {"HTtl", "HSBr", "HFrm", "HShd"})
            flags += QMIsChecked(QMBox(plugin, Code(box))) ? "1" : "0";
        EXPECT_EQ(flags, row.flags);
        EXPECT_EQ(EnabledHere(QMBox(plugin, Code("DLoc"))), row.docks);
    }
}

TEST_F(WindowPlugins, AnotherKindClearsTheDockSidesAndDockFlagOnApply)
{
    TKFWindoidPart* w = NewWindoid(KFWindoidKindFloating);
    // Sides 2 and 4 are set; the panel must tick 'DLft' for side 2 and leave 'DTop' clear.
    w->SetOption(2);
    w->SetOption(4);
    Fill(&QMWindowPEP::Create, w);
    EXPECT_TRUE(EnabledHere(QMBox(plugin, Code("DLoc"))));
    EXPECT_TRUE(QMIsChecked(QMBox(plugin, Code("DLft"))));
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("DTop"))));
    EXPECT_EQ(ItemOf(QMControl<TKFLeafPart>(plugin, Code("WndK"))), 5);
    // Nothing was changed in the panel, yet this apply matters: it settles the dock flag, so the
    // state kept below already has it and can be compared after the undo.
    Apply(w);
    EXPECT_EQ(w->GetWindowInfo().dockable, 1) << "floating: 'Dock' from the enabled box";
    const std::string floating = StateOf(w);

    Fill(&QMWindowPEP::Create, w);
    // Item 3 is the document kind. Choosing it must take away what belongs to docking, both sides
    // and the dock flag, without any of their boxes being touched.
    Choose(plugin, "WndK", 3);
    Apply(w);
    EXPECT_EQ(w->GetKind(), KFWindoidKindDocument);
    EXPECT_EQ(w->GetParentLeafPtr(), static_cast<TKFLeafPart*>(window.Get()))
        << "a held windoid stays where it is";
    EXPECT_EQ(w->GetWindowInfo().dockable, 0);
    for (int32_t side = 1; side <= 4; ++side)
        EXPECT_FALSE(w->HasOption(side)) << side;
    // The sides and the flag were cleared as a result of the kind, so the action must have kept
    // them too for the whole state to return.
    Undo();
    EXPECT_EQ(StateOf(w), floating);
    Redo();
    EXPECT_EQ(w->GetKind(), KFWindoidKindDocument);
    EXPECT_FALSE(w->HasOption(2));
}

TEST_F(WindowPlugins, TheClassNameFollowsTheDockSides)
{
    using P = QMPartEditorPlugin*;
    // Makes a step for the table below: a function that sets one box of the panel. Box and state
    // are captured by value, because the step runs long after this call has returned.
    auto tick = [](const char* box, bool on) {
        return [box, on](P p) { QMBox(p, Code(box))->SetChecked(on, true); };
    };
    auto kind = [](int32_t item) { return [item](P p) { Choose(p, "WndK", item); }; };
    // Only two names are exchanged: TKFWindoidPart becomes TKFDrawerPart as soon as one side is
    // ticked and returns when the last is cleared or a kind is chosen. With two sides ticked and
    // one cleared it stays a drawer. A name of its own, such as QMOwnWindoid, is left alone.
    const struct {
        const char* name;
        const char* start;
        std::vector<std::function<void(P)>> steps;
        const char* shown;
    } rows[] = {
        {"a side ticked", "TKFWindoidPart", {tick("DTop", true)}, "TKFDrawerPart"},
        {"the last side unticked",
         "TKFWindoidPart",
         {tick("DTop", true), tick("DRgt", true), tick("DTop", false), tick("DRgt", false)},
         "TKFWindoidPart"},
        {"one of two unticked",
         "TKFWindoidPart",
         {tick("DTop", true), tick("DRgt", true), tick("DTop", false)},
         "TKFDrawerPart"},
        {"another kind", "TKFWindoidPart", {tick("DBtm", true), kind(3)}, "TKFWindoidPart"},
        {"a drawer made floating again", "TKFDrawerPart", {kind(5)}, "TKFWindoidPart"},
        {"another name", "QMOwnWindoid", {tick("DLft", true)}, "QMOwnWindoid"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TKFWindoidPart* w = NewWindoid(KFWindoidKindFloating);
        // Stored before the panel is filled, because the panel starts from the name the windoid
        // has.
        w->SetStoredClassName(TKRString255(row.start));
        Fill(&QMWindowPEP::Create, w);
        // The steps run in order and nothing is applied, so the name has to follow in the panel
        // itself.
        for (const auto& step : row.steps)
            step(plugin);
        EXPECT_EQ(ClassShown(plugin), row.shown);
    }
}

TEST_F(WindowPlugins, FrameImagesAreEditedInThePanelAndReachThePartOnApply)
{
    TKFWindoidPart* w = NewWindoid(KFWindoidKindDocument);
    Fill(&QMWindowPEP::Create, w);
    // The one image field serves all four states; 'WImT' chooses which. It starts at state 0,
    // hence 700.
    EXPECT_EQ(QMField(plugin, Code("WImg"))->GetValueAsInt32(), 700);
    EXPECT_EQ(ItemOf(QMControl<TKFLeafPart>(plugin, Code("WImT"))), 0);
    Choose(plugin, "WImT", 2);
    EXPECT_EQ(QMField(plugin, Code("WImg"))->GetValueAsInt32(), 702);
    // More than 16 bits on purpose: 0x1F777 loses its top digit and is kept as 0xF777.
    Type(plugin, "WImg", 0x1F777);
    // Goes to another state and back, so the number must have been remembered for state 2 and not
    // just left standing in the field.
    Choose(plugin, "WImT", 3);
    EXPECT_EQ(QMField(plugin, Code("WImg"))->GetValueAsInt32(), 703);
    Choose(plugin, "WImT", 2);
    EXPECT_EQ(QMField(plugin, Code("WImg"))->GetValueAsInt32(), 0xF777) << "cut to 16 bits";
    EXPECT_EQ(w->GetBackgroundID(2), 702) << "the part only on apply";
    Apply(w);
    EXPECT_EQ(w->GetBackgroundID(2), 0xF777);
    // The neighbouring state keeps its id, so only the edited one was changed.
    EXPECT_EQ(w->GetBackgroundID(1), 701);
    Undo();
    EXPECT_EQ(w->GetBackgroundID(2), 702);

    // Without 'Wiod' the ids stay.
    Fill(&QMWindowPEP::Create, w);
    Choose(plugin, "WImT", 1);
    // Typed for state 1 but dropped, because the box is cleared before the apply; the part still
    // has 701.
    Type(plugin, "WImg", 9);
    QMBox(plugin, Code("Wiod"))->SetChecked(false, true);
    Apply(w);
    EXPECT_EQ(w->GetBackgroundID(1), 701);
}

TEST_F(WindowPlugins, SizeLimitsAndFlagsGoToTheirPlaces)
{
    TKFWindoidPart* w = NewWindoid(KFWindoidKindDocument);
    Fill(&QMWindowPEP::Create, w);
    EXPECT_EQ(QMField(plugin, Code("MinW"))->GetValueAsInt32(), 30);
    EXPECT_EQ(QMField(plugin, Code("MinH"))->GetValueAsInt32(), 40);
    EXPECT_EQ(QMField(plugin, Code("MaxW"))->GetValueAsInt32(), 600);
    EXPECT_EQ(QMField(plugin, Code("MaxH"))->GetValueAsInt32(), 500);
    EXPECT_EQ(QMFieldText(plugin, Code("WTtl")), "Tools");
    // All the values differ from each other and from those Dress gave, so two fields that were
    // swapped would show.
    const struct {
        const char* field;
        int32_t value;
    } numbers[] = {{"MinW", 11},  {"MinH", 22},  {"MaxW", 333},
                   {"MaxH", 444}, {"MbID", 200}, {"FRsp", 77}};
    for (const auto& n : numbers)
        QMField(plugin, Code(n.field))->SetValueAsInt32(n.value, true);
    QMField(plugin, Code("WTtl"))->SetValueAsString(TKRString255("Palette"), true);
    // These six were set by Dress and are now cleared; the boxes in the next loop are ticked
    // instead. Both directions are tried in one apply.
    for (const char* box : {"GAwy", "Rsiz", "HasM", "HRsp", "HCls", "HSBr"})
        QMBox(plugin, Code(box))->SetChecked(false, true);
    for (const char* box : {"ClkS", "IVis", "HShd", "HFrm"})
        QMBox(plugin, Code(box))->SetChecked(true, true);
    // Taken after the panel was edited but before the apply. It still shows the windoid as it was,
    // since the edits so far are only in the panel.
    const std::string before = StateOf(w);
    Apply(w);
    const TKRWindowInfo& info = w->GetWindowInfo();
    EXPECT_EQ(info.resizeLimits, TKRRect(11, 22, 333, 444));
    EXPECT_EQ(QMText(w->GetName()), "Palette");
    // In order: close box off, 'ClkS' on, resizable off, initially visible on.
    EXPECT_EQ(std::string() + char('0' + info.closeBox) + char('0' + info.clickS) +
                  char('0' + info.resizable) + char('0' + info.initiallyVisible),
              "0101");
    EXPECT_FALSE(w->HasMenuBar());
    // The id is stored even though the menu bar itself was turned off; the number and its switch
    // are applied separately, and the same holds for the first responder below.
    EXPECT_EQ(w->GetMenuBarID(), 200);
    EXPECT_FALSE(w->HasFirstResponderID());
    EXPECT_EQ(w->GetFirstResponderID(), 77u);
    EXPECT_FALSE(w->HidesOnClose());
    EXPECT_FALSE(w->HasSideBar());
    EXPECT_TRUE(w->HasShadow());
    EXPECT_TRUE(w->HasFrame());
    Undo();
    EXPECT_EQ(StateOf(w), before);
}

// Nobody answers message 20016 here, so the panel falls back to the windoid's own position. The 90
// typed into 'PosX' then has no editor to go to and must not move the windoid.
TEST_F(WindowPlugins, WithoutAnEditorTheActionHoldsNoneAndThePanelShowsTheWindoid)
{
    TKFWindoidPart* w = NewWindoid(KFWindoidKindDocument);
    Fill(&QMWindowPEP::Create, w);
    EXPECT_EQ(QMField(plugin, Code("PosX"))->GetValueAsInt32(), 33);
    QMField(plugin, Code("PosX"))->SetValueAsInt32(90, true);
    // The cast reaches the window level's values; the assertion stops the test before a null
    // action is used.
    auto* action = dynamic_cast<QMWindowChangeAction*>(Apply(w));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetWindowValues().editor.Get(), nullptr);
    TKRPoint at;
    w->GetPosition(at);
    EXPECT_EQ(at, TKRPoint(33, 44)) << "the windoid keeps its own position";
}

TEST_F(WindowPlugins, TheEditorsStoredPositionAndShownFlagAreShownAndExchanged)
{
    // Stands in for the drawer that would answer in the running program. The editor gets a
    // position and a shown flag unlike the windoid's, so it is clear which of the two the panel
    // shows.
    TKRCountedPtr<EditorAnswer> drawer;
    TKRCountedPtrOut<EditorAnswer>(&drawer).AdoptNew(new EditorAnswer);
    TKRCountedPtrOut<TQMWindowPartEditorInterface>(&drawer->editor)
        .AdoptNew(new TQMWindowPartEditorInterface);
    TQMWindowPartEditorInterface* editor = drawer->editor.Get();
    editor->SetSavedRootPosition(TKRPoint(120, 130));
    editor->SetSavedRootShown(false);

    TKFWindoidPart* w = NewWindoid(KFWindoidKindDocument);
    // Fill is not used here because the drawer has to be linked as the next responder before the
    // panel is filled; filled earlier, it would find no editor.
    QMWindowPEP::Create(plugin);
    plugin->SetNextResponder(drawer.Get());
    plugin->UpdatePanelFromPart(w);
    EXPECT_EQ(QMField(plugin, Code("PosX"))->GetValueAsInt32(), 120);
    EXPECT_EQ(QMField(plugin, Code("PosY"))->GetValueAsInt32(), 130);
    EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("Shwn"))));

    QMField(plugin, Code("PosY"))->SetValueAsInt32(150, true);
    QMBox(plugin, Code("Shwn"))->SetChecked(true, true);
    // Remembered so that the apply can be checked for leaving the windoid's own visibility alone;
    // only the editor's stored flag is meant to change.
    const bool windoidShown = w->IsShown();
    auto* action = dynamic_cast<QMWindowChangeAction*>(Apply(w));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetWindowValues().editor.Get(), editor);
    // Only 'PosY' was typed, so x stays at the editor's 120 and y becomes 150.
    EXPECT_EQ(editor->GetSavedRootPosition(), TKRPoint(120, 150));
    EXPECT_TRUE(editor->GetSavedRootShown());
    TKRPoint at;
    w->GetPosition(at);
    // The windoid stays where Dress put it: with an editor the position belongs to the editor.
    EXPECT_EQ(at, TKRPoint(33, 44));
    EXPECT_EQ(w->IsShown(), windoidShown);
    Undo();
    EXPECT_EQ(editor->GetSavedRootPosition(), TKRPoint(120, 130));
    EXPECT_FALSE(editor->GetSavedRootShown());
    Redo();
    EXPECT_EQ(editor->GetSavedRootPosition(), TKRPoint(120, 150));

    // The plug-in belongs to the fixture and outlives the drawer made here, so the link is cut
    // first. Then the editor is closed while it still exists, and only after that is the reference
    // dropped.
    plugin->SetNextResponder(nullptr);
    editor->Close();
    drawer->editor = nullptr;
}

TEST_F(WindowPlugins, TheStandardButtonsBoxShowsOkutAndCantOrZeros)
{
    // With the box clear, the ids shown depend on the number of buttons: none gives 0 for both,
    // one gives only the OK id, two give both. The dialog has 'Okay' and 'Stop' in every row, so
    // each 0 is the panel's doing.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> buttons;
        bool standard;
        const char* ok;
        const char* cancel;
    } rows[] = {
        {"standard", {}, true, "'Okut'", "'Cant'"},
        {"none, cleared", {}, false, "0", "0"},
        {"one, cleared", {{"Go", 5}}, false, "'Okay'", "0"},
        {"two, cleared", {{"Yes", 1}, {"No", 2}}, false, "'Okay'", "'Stop'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made without buttons and then given those of the row, so every row starts from the same
        // dialog. The ids are set last, because setting the buttons clears them.
        TKFDialogoidPart* d = NewDialog({});
        std::vector<TKRString255> titles;
        TKRArray<TKRString*> pointers;
        TKRArray<uint32_t> ids;
        for (const auto& b : row.buttons) {
            titles.emplace_back(b.first);
            ids.Append(uint32_t(b.second));
        }
        for (auto& t : titles)
            pointers.Append(&t);
        d->SetButtons(pointers, ids);
        d->SetUseDefaultButtons(false);
        d->SetOKID(Code("Okay"));
        d->SetCancelID(Code("Stop"));
        Fill(&QMDialogPEP::Create, d);
        EXPECT_FALSE(QMIsChecked(QMBox(plugin, Code("DefB"))));
        if (row.standard)
            QMBox(plugin, Code("DefB"))->SetChecked(true, true);
        TKRString255 quoted;
        // A code comes out in quotes and an id of zero as a bare 0, which is why the expected
        // texts have both forms.
        QMField(plugin, Code("OkID"))->GetQuotedFourCharText(quoted);
        EXPECT_EQ(QMText(quoted), row.ok);
        QMField(plugin, Code("CnID"))->GetQuotedFourCharText(quoted);
        EXPECT_EQ(QMText(quoted), row.cancel);
        // While the standard buttons are in use their ids are fixed, so the id fields and the add
        // button are closed.
        EXPECT_EQ(EnabledHere(QMField(plugin, Code("OkID"))), !row.standard);
        EXPECT_EQ(EnabledHere(QMControl<TKFLeafPart>(plugin, Code("AddB"))), !row.standard);
        EXPECT_FALSE(EnabledHere(QMControl<TKFLeafPart>(plugin, Code("WndK"))))
            << "a dialog's kind is not edited";
    }
}

TEST_F(WindowPlugins, ButtonRowsAreAddedChangedAndDeleted)
{
    using P = QMPartEditorPlugin*;
    // Fills the two entry fields as a user would before pressing a button; the list changes only
    // with the press.
    auto entry = [](const char* title, int32_t id) {
        return [title, id](P p) {
            QMField(p, Code("BTtl"))->SetValueAsString(TKRString255(title), true);
            QMField(p, Code("BtID"))->SetValueAsInt32(id, true);
        };
    };
    // Rows are counted from 0, so select(1) picks "No".
    auto select = [](int32_t row) {
        return
            [row](P p) { QMControl<TKFListPart>(p, Code("BtnL"))->SelectCell(row, true, false); };
    };
    // The selection decides where a press works. Adding goes before the selected row or at the
    // end, changing replaces the selected row or appends, and deleting takes the selected row or
    // the last. An entry without a title or with the id 0 is not added.
    const struct {
        const char* name;
        std::vector<std::function<void(P)>> steps;
        const char* press;
        const char* rows;
    } rows[] = {
        {"add, none selected", {entry("Maybe", 3)}, "AddB", "Yes=1 No=2 Maybe=3 (3 rows)"},
        {"add before the selected",
         {select(1), entry("Maybe", 3)},
         "AddB",
         "Yes=1 Maybe=3 No=2 (3 rows)"},
        {"change the selected", {select(0), entry("Sure", 9)}, "Chng", "Sure=9 No=2 (2 rows)"},
        {"change, none selected, appends",
         {entry("Sure", 9)},
         "Chng",
         "Yes=1 No=2 Sure=9 (3 rows)"},
        {"no id adds nothing", {entry("Maybe", 0)}, "AddB", "Yes=1 No=2 (2 rows)"},
        {"no title adds nothing", {entry("", 4)}, "AddB", "Yes=1 No=2 (2 rows)"},
        {"delete the selected", {select(0)}, "DelB", "No=2 (1 rows)"},
        {"delete, none selected, takes the last", {}, "DelB", "Yes=1 (1 rows)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh dialog for each row, so the buttons always start as Yes=1 and No=2.
        TKFDialogoidPart* d = NewDialog({{"Yes", 1}, {"No", 2}});
        Fill(&QMDialogPEP::Create, d);
        for (const auto& step : row.steps)
            step(plugin);
        Press(row.press);
        EXPECT_EQ(Rows(), row.rows);
    }
    // Deleting down to none clears both ids; one more delete changes nothing.
    TKFDialogoidPart* d = NewDialog({{"Yes", 1}, {"No", 2}});
    Fill(&QMDialogPEP::Create, d);
    // Nothing is selected, so "No" goes first. With one button left the cancel id is cleared and
    // the OK id stays.
    Press("DelB");
    EXPECT_EQ(QMField(plugin, Code("CnID"))->GetFourCharValue(), 0);
    EXPECT_EQ(QMField(plugin, Code("OkID"))->GetFourCharValue(), Code("Okay"));
    Press("DelB");
    Press("DelB");
    EXPECT_EQ(Rows(), " (0 rows)");
    EXPECT_EQ(QMField(plugin, Code("OkID"))->GetFourCharValue(), 0);
}

TEST_F(WindowPlugins, ChoosingARowShowsItsTitleAndID)
{
    TKFDialogoidPart* d = NewDialog({{"Yes", 1}, {"No", 2}});
    Fill(&QMDialogPEP::Create, d);
    auto* list = QMControl<TKFListPart>(plugin, Code("BtnL"));
    list->SelectCell(1, true, false);
    // The message is sent by hand after the selection, as the list would send it; on receiving it
    // the plug-in copies the row into the entry fields.
    plugin->HandleMessage(KFPartMessageValueChanged, list->AsResponder(), 0);
    EXPECT_EQ(QMFieldText(plugin, Code("BTtl")), "No");
    EXPECT_EQ(QMField(plugin, Code("BtID"))->GetValueAsInt32(), 2);
}

TEST_F(WindowPlugins, RowsShowTheTitleThenTheIDAsNumberOrCode)
{
    // A small number is written as a number and 'Okut' as its four letters. 0x21212121 is as large
    // as a code but is still written in decimal, so size alone does not decide.
    const struct {
        int32_t id;
        const char* text;
    } ids[] = {{1, "1"}, {0x21212121, "555819297"}, {Code("Okut"), "Okut"}};
    for (const auto& row : ids)
        EXPECT_EQ(QMText(QMButtonIDText(row.id)), row.text) << row.id;

    TKFDialogoidPart* d = NewDialog({{"One", 1}, {"Fine", Code("Okut")}});
    Fill(&QMDialogPEP::Create, d);
    auto* list = QMControl<TKFListPart>(plugin, Code("BtnL"));
    TKRCountedPtr<KRRecordingContext> context;
    TKRCountedPtrOut<KRRecordingContext>(&context).AdoptNew(new KRRecordingContext);
    for (int32_t cell = 0; cell < 2; ++cell) {
        // One record for each cell, as a list asks its owner to draw. Cells are 18 high, so cell 1
        // covers 18 to 36.
        KFListMessageRecord record;
        record.list = list;
        record.kind = KFListDrawCell;
        record.cell = cell;
        record.cellRect = TKRRect(0, 18 * cell, 200, 18 * cell + 18);
        // The recording context keeps the calls as text, so the drawing can be compared without
        // any pixels.
        record.context = context.Get();
        plugin->HandleMessage(KFPartMessageList, list->AsResponder(),
                              reinterpret_cast<intptr_t>(&record));
    }
    // Each cell gives two calls in the same rectangle, the title first and then the id, which
    // differ in the third argument.
    EXPECT_EQ(context->CallsNamed("DrawTextInRect"),
              (std::vector<std::string>{"DrawTextInRect([0 0 200 18], \"One\", 1, 4)",
                                        "DrawTextInRect([0 0 200 18], \"1\", 4, 4)",
                                        "DrawTextInRect([0 18 200 36], \"Fine\", 1, 4)",
                                        "DrawTextInRect([0 18 200 36], \"Okut\", 4, 4)"}));
}

TEST_F(WindowPlugins, TheButtonListIsAppliedUndoneAndRedoneWithItsIDs)
{
    TKFDialogoidPart* d = NewDialog({{"Yes", 1}, {"No", 2}});
    const std::string before = StateOf(d);
    Fill(&QMDialogPEP::Create, d);
    QMField(plugin, Code("BTtl"))->SetValueAsString(TKRString255("Later"), true);
    QMField(plugin, Code("BtID"))->SetValueAsInt32(3, true);
    Press("AddB");
    // The cancel id is edited together with the list, so a single action has to carry the new
    // button and the new id.
    QMField(plugin, Code("CnID"))->SetFourCharValue(Code("Quit"), true);
    Apply(d);
    EXPECT_EQ(d->CountButtonTitles(), 3u);
    EXPECT_EQ(QMText(d->GetButtonTitle(2)), "Later");
    EXPECT_EQ(d->GetButtonIDs()[2], 3);
    // Remaking the buttons clears the ids; the applied ones come after.
    EXPECT_EQ(d->GetOKID(), Code("Okay"));
    EXPECT_EQ(d->GetCancelID(), Code("Quit"));
    const std::string applied = StateOf(d);
    // The added button must go and the cancel id return to 'Stop', although undo makes the buttons
    // again; the old ids have to be set after that.
    Undo();
    EXPECT_EQ(StateOf(d), before);
    Redo();
    EXPECT_EQ(StateOf(d), applied);
}

} // namespace qmwindowpluginstest
