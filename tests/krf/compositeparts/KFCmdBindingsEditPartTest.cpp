// The command-bindings editor over a database of the application's context and two
// sub-contexts: the capture text's keys and look, the filling of a page of the eight
// children, the conflicts a key finds, assigning, and the copy that reaches the
// database only with message 62.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCompositeTestSupport.h"
#include "KRChangeNotification.h"
#include "KRCommandBindingsDB.h"
#include "KREvent.h"
#include "compositeparts/KFCmdBindingsEditPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "lists/KFNameListPart.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFPartGlobals.h"
#include "support/KFTestApplication.h"
#include "support/KRRecordingContext.h"
#include "support/KRStringListBytes.h"

namespace kfcmdbindingseditparttest {

using namespace kfcomposite;

constexpr uint32_t kStrList = 0x53545223; // 'STR#'

// Counts what the database's channel hears.
class ChangeListener : public TKRCountedObject, public IChangeListener {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void ChannelChanged(IChangeChannel*, uint32_t kind, IKRUnknown*) override
    {
        kinds.push_back(kind);
    }
    std::vector<uint32_t> kinds;
};

// Contexts of the test's making, registered with the database; deleted at the end.
struct Database {
    ~Database()
    {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            delete list[i];
    }
    TKRCommandBindingContext* Context(uint32_t id, const char* name)
    {
        auto* context = new TKRCommandBindingContext;
        context->id = id;
        context->name = TKRDynamicString(name);
        list.Append(context);
        return context;
    }
    static TKRCommandBindingGroup* Group(TKRCommandBindingContext* context, uint32_t id,
                                         const char* name)
    {
        TKRCommandBindingGroup* group = context->NewGroup();
        group->id = id;
        group->name = TKRDynamicString(name);
        return group;
    }
    static void Bind(TKRCommandBindingGroup* group, int32_t command, int16_t key, const char* name,
                     uint8_t shiftOptional = 0)
    {
        TKRCommandBinding* binding = group->NewBinding();
        binding->command = command;
        binding->SetKey(0, shiftOptional, 1, 0, key, TKRDynamicString(name));
    }
    TKRCommandBindingContextList list;
};

// The eight children (and the assign button), by class.
enum Child { kOld, kNew, kDup1, kDup2, kSticky, kContexts, kGroups, kList, kAssign };

class CmdBindings : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        KRDeleteCommandBindingsDB();
        ResourceFileBuilder builder;
        std::vector<std::string> names(10, "-");
        names[0] = "Ctrl+";
        names[8] = "Shift";
        names[9] = "Alt";
        builder.Add(kStrList, 10000, KRStringListBytes(names));
        OpenResources(builder);

        // Sorted by name in the copy: Application (Main), Editor, Viewer; groups and
        // bindings likewise.
        TKRCommandBindingContext* main = db.Context(KFCode("Main"), "Application");
        TKRCommandBindingGroup* file = Database::Group(main, 1, "File");
        Database::Bind(file, 1001, 'o', "Open");
        Database::Bind(file, 1002, 'p', "Print");
        Database::Bind(file, 1003, 's', "Save", 1);
        Database::Bind(file, 1004, 'u', "");
        TKRCommandBindingGroup* edit = Database::Group(main, 2, "Edit");
        Database::Bind(edit, 1101, 'c', "Copy");
        TKRCommandBindingGroup* text =
            Database::Group(db.Context(KFCode("Edtr"), "Editor"), 3, "Text");
        Database::Bind(text, 2001, 'b', "Bold");
        Database::Bind(text, 2002, 'k', "Kern");
        Database::Bind(text, 2003, 'p', "Paste plain");
        Database::Bind(text, 2004, 'e', "Emphasis");
        TKRCommandBindingGroup* zoom =
            Database::Group(db.Context(KFCode("View"), "Viewer"), 4, "Zoom");
        Database::Bind(zoom, 3001, 'k', "Keep");
        Database::Bind(zoom, 3002, 'm', "Magnify");
        Database::Bind(zoom, 3003, 'c', "Clone");
        ASSERT_TRUE(KRGetCommandBindingsDB()->AddContexts(&db.list));
    }
    void TearDown() override
    {
        if (page)
            page->Close();
        page = nullptr;
        KRDeleteCommandBindingsDB();
        ApplicationTest::TearDown();
    }

    // A page as a dialog's record holds it, read back: without the child left out.
    void Load(int leaveOut = -1)
    {
        TKRCountedPtr<TKFCmdBindingsEditPart> made;
        TKFCmdBindingsEditPart::Create(made);
        made->SetPartID(KFCode("page"));
        made->SetBounds(TKRRect(0, 0, 400, 300), false, false);
        const struct {
            Child which;
            const char* id;
        } children[] = {{kOld, "oldc"},    {kNew, "newc"},    {kDup1, "dup1"},
                        {kDup2, "dup2"},   {kSticky, "StkS"}, {kContexts, "ctxt"},
                        {kGroups, "catg"}, {kList, "List"},   {kAssign, "asgn"}};
        for (const auto& c : children) {
            if (c.which == leaveOut)
                continue;
            TKRCountedPtr<TKFLeafPart> part;
            if (c.which == kNew) {
                TKRCountedPtr<TKFCmdEditTextPart> capture;
                TKFCmdEditTextPart::Create(capture);
                part = capture.Get();
            } else if (c.which == kSticky) {
                TKRCountedPtr<TKFCheckboxPart> box;
                TKFCheckboxPart::Create(box);
                part = box.Get();
            } else if (c.which == kContexts || c.which == kGroups) {
                TKRCountedPtr<TKFTextPopupPart> popup;
                TKFTextPopupPart::Create(popup);
                part = popup.Get();
            } else if (c.which == kList) {
                TKRCountedPtr<TKFNameListPart> list;
                TKFNameListPart::Create(list);
                part = list.Get();
            } else if (c.which == kAssign) {
                TKFLeafPart::Create(part);
            } else {
                TKRCountedPtr<TKFStaticTextPart> label;
                TKFStaticTextPart::Create(label);
                part = label.Get();
            }
            part->SetPartID(static_cast<int32_t>(Code(c.id)));
            part->SetBounds(TKRRect(0, 0, 200, 20), false, false);
            made->AddChild(part);
        }
        record = KFWrittenRecord(made);
        made->Close();
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(record);
        page = dynamic_cast<TKFCmdBindingsEditPart*>(read.Get());
        ASSERT_TRUE(page);
    }

    TKFLeafPart* Part(const char* id)
    {
        return page->FindPartByIDPtr(static_cast<int32_t>(Code(id)), nullptr);
    }
    std::string Text(const char* id)
    {
        TKRDynamicString text;
        Part(id)->GetValue(&text, KFValueTypeString);
        return Str(text);
    }
    IKFTextPopupPart* Popup(const char* id) { return dynamic_cast<TKFTextPopupPart*>(Part(id)); }
    TKFNameListPart* List() { return dynamic_cast<TKFNameListPart*>(Part("List")); }
    TKFCmdEditTextPart* Capture() { return dynamic_cast<TKFCmdEditTextPart*>(Part("newc")); }
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < List()->GetNames().GetCount(); ++i)
            names.push_back(Str(List()->GetNames()[i]));
        return names;
    }
    // The child tells the page of its change, as a click on it would.
    void Changed(const char* id) { page->HandleMessage(5, Part(id)->AsResponder(), 0); }
    void Choose(int32_t context, int32_t group, int32_t row)
    {
        Popup("ctxt")->SetSelectedItem(context, false);
        Changed("ctxt");
        Popup("catg")->SetSelectedItem(group, false);
        Changed("catg");
        List()->SetValue(&row, KFValueTypeInt32, false, false);
        Changed("List");
    }
    // The key typed into the capture text; whether it took it.
    bool Type(int16_t key, bool control, bool shift = false, bool alt = false)
    {
        TKRPlatformEvent event;
        event.keyCode = key;
        event.character = key;
        event.modifiers.control = control;
        event.modifiers.shift = shift;
        event.modifiers.alt = alt;
        return Capture()->HandleCommandKey(&event);
    }
    const TKRCommandBinding* Bound(int32_t command)
    {
        return KRGetCommandBindingsDB()->FindBinding(command);
    }

    Database db;
    TKRCountedPtr<TKFCmdBindingsEditPart> page;
    std::string record;
};

TEST_F(CmdBindings, ThePageFillsItsContextsGroupsAndBindingsAndShowsTheFirst)
{
    Load();
    ASSERT_TRUE(page->IsActive());
    IKFTextPopupPart* contexts = Popup("ctxt");
    ASSERT_EQ(contexts->CountItems(), 3);
    std::vector<std::string> names;
    for (int16_t i = 0; i < 3; ++i) {
        TKRDynamicString name;
        contexts->GetItemText(i, name);
        names.push_back(Str(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Application", "Editor", "Viewer"}));
    EXPECT_EQ(contexts->GetSelectedItem(), 0);
    EXPECT_EQ(Popup("catg")->CountItems(), 2);
    TKRDynamicString group;
    Popup("catg")->GetItemText(0, group);
    EXPECT_EQ(Str(group), "Edit");
    EXPECT_EQ(ListNames(), std::vector<std::string>{"Copy"});
    EXPECT_EQ(Text("oldc"), "  Ctrl+C ");
    EXPECT_EQ(Text("newc"), "");
    // Copy's key is also the viewer's Clone: the application's keys meet every
    // sub-context's.
    EXPECT_EQ(Text("dup1"), "Clone\r(Viewer, Zoom)");
    EXPECT_EQ(Text("dup2"), "");

    // The File group: the binding without a name is listed so.
    Choose(0, 1, 0);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"????", "Open", "Print", "Save"}));
    EXPECT_EQ(Text("oldc"), "  Ctrl+U ");
    // Save's sticky shift shows in the box, and the capture keeps it.
    Choose(0, 1, 3);
    uint8_t sticky = 0;
    Part("StkS")->GetValue(&sticky, KFValueTypeBool);
    EXPECT_EQ(sticky, 1);
    EXPECT_EQ(Capture()->GetCapturedKey().shiftOptional, 1);
}

TEST_F(CmdBindings, TheCaptureTakesKeysAboveTheBlankAndConsumesTheOthers)
{
    Load();
    EXPECT_TRUE(Type('a', true));
    const TKRCommandBinding& captured = Capture()->GetCapturedKey();
    EXPECT_EQ(captured.key, 'A');
    EXPECT_EQ(captured.control, 1);
    EXPECT_EQ(Text("newc"), "  Ctrl+A ");
    EXPECT_TRUE(Type('x', true, true, true));
    EXPECT_EQ(Text("newc"), "  Ctrl+Alt+Shift+X ");
    for (int16_t key : {13, 9, 32}) {
        EXPECT_TRUE(Type(key, false)) << "consumed " << key;
        EXPECT_EQ(Text("newc"), "  Ctrl+Alt+Shift+X ") << key;
    }
    EXPECT_EQ(Capture()->GetCapturedKey().key, 'X');
    Capture()->ClearKey(1);
    EXPECT_EQ(Text("newc"), "");
    EXPECT_EQ(Capture()->GetCapturedKey().key, 0);
    EXPECT_EQ(Capture()->GetCapturedKey().shiftOptional, 1);

    // Its own identifier, with a reference; the other framework identifiers go on.
    TKRCountedPtr<IKFCmdEditTextPart> side;
    EXPECT_EQ(Capture()->QueryInterface(g_KFCmdEditTextPartInterfaceID, &side), KRNoErr);
    EXPECT_EQ(side.Get(), static_cast<IKFCmdEditTextPart*>(Capture()));
    TKRCountedPtr<IKFPart> part;
    EXPECT_EQ(Capture()->QueryInterface(g_KFPartInterfaceID, &part), KRNoErr);
    EXPECT_EQ(part.Get(), Capture()->AsPart());
}

TEST_F(CmdBindings, TheCaptureTextFillsItsShadeAndFramesItselfAsFirstResponder)
{
    Load();
    KRRecordingContext context;
    Capture()->DrawContent(&context, TKRRect(0, 0, 0, 0));
    const auto countFrames = [&] {
        int frames = 0;
        for (const std::string& call : context.Calls())
            frames += call.rfind("FrameRect", 0) == 0;
        return frames;
    };
    bool filled = false;
    for (const std::string& call : context.Calls())
        filled = filled || call.rfind("FillRectWithColor([0 0 200 20]", 0) == 0;
    EXPECT_TRUE(filled) << "the whole part in the scheme's shade";
    EXPECT_EQ(countFrames(), 0);
    KFSetFirstResponder(Capture()->AsResponder());
    KRRecordingContext focused;
    Capture()->DrawContent(&focused, TKRRect(0, 0, 0, 0));
    int frames = 0;
    for (const std::string& call : focused.Calls())
        frames += call.rfind("FrameRect", 0) == 0;
    EXPECT_EQ(frames, 1);
    KFSetFirstResponder(nullptr);
}

TEST_F(CmdBindings, AKeyConflictsInItsContextAndBetweenTheApplicationAndSubContexts)
{
    struct Case {
        const char* what;
        int32_t context, group, row; // the selected binding
        int16_t key;
        bool shift;
        const char* dup1;
        const char* dup2;
        size_t conflicts;
    } cases[] = {
        {"another command of the context", 0, 0, 0, 'o', false, "Open\r(Application, File)", "", 1},
        {"the application's key in two sub-contexts", 0, 0, 0, 'k', false, "Kern\r(Editor, Text)",
         "Keep\r(Viewer, Zoom)", 2},
        {"a sub-context's key in its own and the application's", 1, 0, 0, 'p', false,
         "Paste plain\r(Editor, Text)", "Print\r(Application, File)", 2},
        {"a sub-context's key in the application's only", 1, 0, 0, 'o', false,
         "Open\r(Application, File)", "", 1},
        {"two sub-contexts never meet", 1, 0, 0, 'm', false, "", "", 0},
        {"sticky shift takes either shift", 0, 0, 0, 's', true, "Save\r(Application, File)", "", 1},
        {"without it shift must agree", 0, 0, 0, 'o', true, "", "", 0},
        {"the selected binding's own key", 1, 0, 0, 'b', false, "", "", 0},
        {"a free key", 0, 0, 0, 'q', false, "", "", 0},
    };
    Load();
    for (const Case& c : cases) {
        Choose(c.context, c.group, c.row);
        ASSERT_TRUE(Type(c.key, true, c.shift)) << c.what;
        EXPECT_EQ(Text("dup1"), c.dup1) << c.what;
        EXPECT_EQ(Text("dup2"), c.dup2) << c.what;
        EXPECT_EQ(page->GetConflicts().GetCount(), c.conflicts) << c.what;
    }
}

TEST_F(CmdBindings, AssigningTakesTheKeyFromEveryConflictFirst)
{
    Load();
    // Copy takes Ctrl+K from the editor's Kern and the viewer's Keep.
    Choose(0, 0, 0);
    Type('k', true);
    ASSERT_EQ(page->GetConflicts().GetCount(), 2u);
    Changed("asgn");
    TKRCommandBindingAliasSet* copy = page->GetEditedCopy();
    ASSERT_NE(copy, nullptr);
    const TKRCommandBinding* copied = copy->contexts[0]->groups[0]->bindings[0];
    EXPECT_EQ(Str(copied->name), "Copy");
    EXPECT_EQ(copied->key, 'K');
    EXPECT_EQ(copied->control, 1);
    EXPECT_EQ(copy->contexts[1]->groups[0]->bindings[2]->key, 0) << "Kern";
    EXPECT_EQ(copy->contexts[2]->groups[0]->bindings[1]->key, 0) << "Keep";
    EXPECT_EQ(Text("oldc"), "  Ctrl+K ");
    EXPECT_EQ(Text("newc"), "");
    // Nothing reached the program yet.
    EXPECT_EQ(Bound(1101)->key, 'C');
    EXPECT_EQ(Bound(2002)->key, 'K');
}

TEST_F(CmdBindings, AssigningWithNothingCapturedClearsTheSelectedBindingOnly)
{
    Load();
    // Copy's own Ctrl+C is the viewer's Clone too: that one keeps it.
    Choose(0, 0, 0);
    ASSERT_EQ(page->GetConflicts().GetCount(), 1u);
    Changed("asgn");
    TKRCommandBindingAliasSet* copy = page->GetEditedCopy();
    EXPECT_EQ(copy->contexts[0]->groups[0]->bindings[0]->key, 0) << "Copy";
    EXPECT_EQ(copy->contexts[2]->groups[0]->bindings[0]->key, 'C') << "Clone";
    EXPECT_EQ(Text("oldc"), "");
    EXPECT_EQ(page->GetConflicts().GetCount(), 0u);
}

TEST_F(CmdBindings, OnlyMessage62BringsTheCopyToTheProgram)
{
    TKRCountedPtr<ChangeListener> listener;
    TKRCountedPtrOut<ChangeListener>(&listener).AdoptNew(new ChangeListener);
    IChangeChannel* channel = KRGetCommandBindingsDB()->GetChangeChannel();
    ASSERT_NE(channel, nullptr);
    channel->AddListener(listener);
    Load();
    Choose(1, 0, 0); // Bold
    Type('j', true);
    Changed("asgn");
    EXPECT_EQ(Bound(2001)->key, 'B');
    // Without a sender, and any other message, nothing goes back.
    page->HandleMessage(KFPartMessageApplyPreferences, nullptr, 0);
    page->HandleMessage(61, Part("asgn")->AsResponder(), 0);
    EXPECT_EQ(Bound(2001)->key, 'B');
    EXPECT_TRUE(listener->kinds.empty());

    EXPECT_EQ(page->HandleMessage(KFPartMessageApplyPreferences, Part("asgn")->AsResponder(), 0),
              1);
    EXPECT_EQ(Bound(2001)->key, 'J');
    EXPECT_EQ(listener->kinds, std::vector<uint32_t>{KRBindingsChangedKind});
    channel->RemoveListener(listener);
}

TEST_F(CmdBindings, AMissingChildRaisesAndNoDatabaseLeavesThePageInactive)
{
    for (int leaveOut : {kOld, kNew, kDup1, kDup2, kSticky, kContexts, kGroups, kList}) {
        page = nullptr;
        const TKRException e = RaisedBy([&] { Load(leaveOut); });
        EXPECT_EQ(e.GetCode(), KRErrBadParameter) << leaveOut;
    }
    // No assign button is needed.
    page = nullptr;
    Load(kAssign);
    EXPECT_TRUE(page->IsActive());
    page->Close();
    page = nullptr;

    // A database without contexts: the page is inactive and ignores its children.
    KRDeleteCommandBindingsDB();
    Load(kList);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->IsActive());
    EXPECT_EQ(Popup("ctxt")->CountItems(), 0);
    Changed("ctxt");
    page->HandleMessage(KFPartMessageApplyPreferences, Part("ctxt")->AsResponder(), 0);
    EXPECT_EQ(Popup("ctxt")->CountItems(), 0);
}

} // namespace kfcmdbindingseditparttest
