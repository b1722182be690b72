// The multiple chooser: components added from its menu, set and read as a list, removed
// by key and by its remove area, moved and dropped, the relay of the messages from its
// entries, its record; the form whose entries are single choosers.
#include <gtest/gtest.h>

#include "KREvent.h"
#include "KRstrstream.h"
#include "componentserver/ComponentClass.h"
#include "comsupport/comsupportui/ChooserTestSupport.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/MultipleComponentChooser.h"
#include "comsupportui/SingleComponentChooser.h"
#include "core/KFCode.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KRRecordingContext.h"

namespace multiplecomponentchoosertest {

// Sent with the popup as sender, this code adds the class chosen in its menu; sent from an entry,
// it is relayed as 5104.
constexpr uint32_t kValueChanged = 5;

// Holds one plain chooser, placed in the inherited parent whose Heard() lists the message codes
// that reached it. Add goes the way of the menu and sends messages; Fill goes through
// InsertComponent and sends none, so tests can prepare a list without disturbing the record of
// codes.
class MultipleChooser : public ChooserTest {
protected:
    void SetUp() override
    {
        // Place adds the chooser to the inherited parent, so the base set-up has to run before it.
        ChooserTest::SetUp();
        TMultipleComponentChooser::Create(plain);
        Place(plain.Get());
    }
    void TearDown() override
    {
        // The fixture gives up its own reference before the base class tears down what it set up.
        plain = nullptr;
        ChooserTest::TearDown();
    }
    // The chooser joins the parent before Setup is called. The settings name just the family and
    // leave the other fields at their defaults.
    void Place(TMultipleComponentChooser* chooser)
    {
        parent->AddChild(chooser);
        TMultipleChooserSettings settings;
        settings.family = kTestFamily;
        chooser->Setup(settings);
    }
    void Add(TMultipleComponentChooser* chooser, uint32_t classId)
    {
        // The class id doubles as the popup's action. Selecting it adds nothing here by itself;
        // the message on the next line does, which is why two calls of Add give exactly two 5102
        // codes.
        chooser->GetPopup()->SetSelectedAction(static_cast<int32_t>(classId), false);
        chooser->HandleMessage(kValueChanged, chooser->GetPopup()->AsResponder(), 0);
    }
    // The values of the entries' components, in list order.
    std::vector<int32_t> Values(TMultipleComponentChooser* chooser)
    {
        TComponentParametersArray held;
        chooser->GetComponents(&held);
        std::vector<int32_t> values;
        // A null slot becomes -1 instead of being skipped, so the result keeps the list's length
        // and positions.
        for (uint32_t i = 0; i < held.GetCount(); ++i)
            values.push_back(held[i] ? Value(held[i]) : -1);
        return values;
    }
    // Inserting at CountElements() means appending, so the entries stand in the order of the given
    // values. The local reference ends with each round, and the chooser then keeps the component
    // alive. The last argument, false, keeps the insertion silent: tests that call Fill and then
    // read Heard() find no code from it.
    void Fill(TMultipleComponentChooser* chooser, std::initializer_list<int32_t> values)
    {
        for (int32_t v : values) {
            TKRCountedPtr<TDataComponent> c = Make(kRedClass);
            SetValue(c->AsParameters(), v);
            chooser->InsertComponent(c->AsParameters(), chooser->CountElements(), false);
        }
    }

    TKRCountedPtr<TMultipleComponentChooser> plain;
};

TEST_F(MultipleChooser, EachAddAppendsAComponentAndSends5102)
{
    Add(plain.Get(), kRedClass);
    Add(plain.Get(), kRedClass);
    ASSERT_EQ(plain->CountElements(), 2);
    TComponentParametersArray held;
    plain->GetComponents(&held);
    ASSERT_EQ(held.GetCount(), 2u);
    EXPECT_EQ(held[0]->GetClassID(), kRedClass);
    // Adding the same class twice must give two separate components, not one shared by both
    // entries.
    EXPECT_NE(held[0], held[1]);
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5102, 5102}));
    // Each entry shows its component in an interface part.
    EXPECT_NE(plain->ElementAt(1)->GetContentUIPartPtr(), nullptr);
    // The name reported is that of the base class. The record carries this name too, which
    // RecordWritesWhatItReads has to allow for when it reads the record back.
    EXPECT_STREQ(plain->GetClassName(), "TKFCollapsiblePart");
}

TEST_F(MultipleChooser, ListSetAndRead)
{
    // An empty chooser must hand back empty arrays from both readers, not arrays with null slots.
    TComponentParametersArray empty;
    plain->GetComponents(&empty);
    EXPECT_EQ(empty.GetCount(), 0u);
    plain->GetElementComponents(&empty);
    EXPECT_EQ(empty.GetCount(), 0u);

    Fill(plain.Get(), {1, 2});
    TComponentParametersArray held;
    plain->GetComponents(&held);
    // The entry's address serves as its identity: it tells an entry that was kept from one that
    // was made anew.
    TComponentListPartElement* first = plain->ElementAt(0);
    // Setting the components the list already holds must leave the entries as they are, neither
    // doubling them nor replacing them.
    plain->SetComponents(held);
    EXPECT_EQ(plain->ElementAt(0), first) << "the same list rebuilt";
    EXPECT_EQ(plain->CountElements(), 2);

    // Copies, as the value 'cmp#' gives them.
    TComponentParametersArray copies;
    // GetComponents hands out the entries' own components, while the value gives others with the
    // same contents: the pointers differ but the second still reads 2.
    plain->GetValue(&copies, FourCC("cmp#"));
    ASSERT_EQ(copies.GetCount(), 2u);
    EXPECT_NE(copies[0], held[0]);
    EXPECT_EQ(Value(copies[1]), 2);

    // Another list replaces the entries, without messages.
    parent->codes.clear();
    TComponentParametersArray other;
    // The new list holds just the copy with value 2, so {1, 2} must become {2}, with a new entry
    // in first place.
    other.Append(copies[1]);
    plain->SetComponents(other);
    EXPECT_EQ(Values(plain.Get()), (std::vector<int32_t>{2}));
    EXPECT_NE(plain->ElementAt(0), first);
    EXPECT_TRUE(parent->Heard().empty());
}

TEST_F(MultipleChooser, BackspaceRemovesTheSelectedWithOne5103)
{
    Fill(plain.Get(), {1, 2, 3});
    // The selected entries are not neighbours, so the removal has to cope with shifting indexes:
    // once entry 0 is gone, the entry with value 3 stands at 1 and no longer at 2. The one with
    // value 2 must survive.
    for (int32_t i : {0, 2}) {
        plain->ElementAt(i)->SetSelectable(true);
        plain->ElementAt(i)->SetHeaderSelected(true);
    }
    TKRPlatformEvent key;
    key.character = 8;
    EXPECT_TRUE(plain->HandleCommandKey(&key));
    EXPECT_EQ(Values(plain.Get()), (std::vector<int32_t>{2}));
    // Two entries went, but the parent hears one 5103 for the whole removal, not one for each
    // entry.
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5103}));
    // Nothing selected: nothing removed, nothing sent.
    key.character = 127;
    // The key counts as handled even when there is nothing to remove, so the answer is true as
    // before.
    EXPECT_TRUE(plain->HandleCommandKey(&key));
    // The codes are not cleared within this test, so a size of 1 means that just the 5103 from the
    // first removal is there.
    EXPECT_EQ(parent->Heard().size(), 1u);

    // The remove area does the same.
    plain->ElementAt(0)->SetSelectable(true);
    plain->ElementAt(0)->SetHeaderSelected(true);
    TKFFlagPair result;
    // The rectangle is used in the chooser's own coordinates, as HandleMouseDown takes its point.
    // Two units in from the top left corner is inside the area.
    const TKRRect remove = plain->GetRemoveRect();
    plain->HandleMouseDown(result, TKRPoint(remove.left + 2, remove.top + 2), nullptr);
    EXPECT_EQ(plain->CountElements(), 0);
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5103, 5103}));
}

// Codes from an entry are folded into fewer codes for the parent. A value change, 5100, 5101 and
// 5111 become 5104; 5107, 5108 and 5112 become 5108; 5117 passes unchanged. Each case must produce
// exactly one message.
TEST_F(MultipleChooser, MessagesFromTheEntriesAreRelayed)
{
    Fill(plain.Get(), {1});
    // The sender decides what the chooser does with a code, so the messages are sent in the name
    // of an entry, not of the popup.
    TKFResponder* inside = plain->ElementAt(0)->AsResponder();
    struct Case {
        uint32_t code;
        uint32_t sent;
    } cases[] = {{kValueChanged, 5104}, {5100, 5104}, {5101, 5104}, {5111, 5104},
                 {5107, 5108},          {5108, 5108}, {5112, 5108}, {5117, 5117}};
    for (const Case& c : cases) {
        parent->codes.clear();
        plain->HandleMessage(c.code, inside, 0);
        EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{c.sent})) << c.code;
    }
    // The none command of a menu that offers it adds nothing.
    parent->codes.clear();
    // Fill inserted its component without using the popup, so no class has been chosen in the
    // menu. The same code that adds an entry in Add now gives 5104 instead of 5102, and the count
    // stays at 1.
    plain->HandleMessage(kValueChanged, plain->GetPopup()->AsResponder(), 0);
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5104}));
    EXPECT_EQ(plain->CountElements(), 1);
}

TEST_F(MultipleChooser, RecordWritesWhatItReads)
{
    // Both settings are changed from what Setup left, so that the record has something to show:
    // the mask is written as 'MskE 4' and the grouping by name as 'Sort 1'.
    plain->SetExclusionMask(4);
    plain->SetGroupByName(true);
    std::string text = KFWrittenRecord(plain.Get());
    for (const char* token : {"fmly tstf", "MskE 4", "Sort 1"})
        EXPECT_NE(text.find(token), std::string::npos) << token << " in " << text;
    // The record names the base class, so reading it as it stands would not ask for a chooser. The
    // first occurrence, which belongs to the outermost part, is replaced by the chooser's own
    // class name.
    const std::string name = "\"TKFCollapsiblePart\"";
    const size_t at = text.find(name);
    // This has to stop the test, because replace() throws when it is given npos as its position.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, name.size(), "\"TMultipleComponentChooser\"");
    TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
    TKRCountedPtr<TKFLeafPart> read;
    KFReadPartFromStream(stream, read);
    auto* back = dynamic_cast<TMultipleComponentChooser*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPopup()->GetExclusionMask(), 4u);
    EXPECT_TRUE(back->GetPopup()->GetGroupByName());
    // One popup and one list: the chooser's own children are not in its record.
    EXPECT_EQ(back->GetChildren().GetCount(), 2u);
    // Setup is not called on the part that was read, so the two menu items come from the family in
    // the record.
    EXPECT_EQ(back->GetPopup()->CountItems(), 2);
    TKRString255 title;
    back->GetTitle(title);
    // The test sets no title; the chooser read from the record has one nevertheless.
    EXPECT_STREQ(title.GetCString(), "Test family");
    // The same pointer receives the next part, so this one is closed while it can still be
    // reached.
    back->Close();

    // 'Mini' without 'fmly': the add menu stays empty.
    const char* mini = "PCls {\r\nClsN \"TMultipleComponentChooser\"\r\nPExt ''''\r\n"
                       "RClN \"TMultipleComponentChooser\"\r\nMuCh {\r\nMini 1\r\n}\r\n}\r\n";
    TKRstrstreamFromText miniStream(mini, KRTranscoderUTF8);
    KFReadPartFromStream(miniStream, read);
    back = dynamic_cast<TMultipleComponentChooser*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetMiniElements());
    EXPECT_EQ(back->GetPopup()->CountItems(), 0);
    EXPECT_EQ(back->GetHeaderStyle(), KFHeaderStylePlain);
    // The setting must survive being written again, not just being read.
    EXPECT_NE(KFWrittenRecord(back).find("Mini 1"), std::string::npos);
    back->Close();
}

// The position counts places in the list as it stands before the dragged entry is taken out.
// Moving 1 from index 0 to position 2 of {1, 2, 3} means before the 3. Taking it out shifts the 3
// to index 1, so the entry goes in there and the result is {2, 1, 3}. Position 3 is the end, and
// upward moves need no such shift.
TEST_F(MultipleChooser, AMoveFurtherDownLandsWhereItWasDropped)
{
    struct Case {
        int32_t from, position;
        std::vector<int32_t> after;
    } cases[] = {
        {0, 2, {2, 1, 3}},
        {0, 3, {2, 3, 1}},
        {2, 0, {3, 1, 2}},
        {1, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same three entries, otherwise the order left by one case would
        // decide the next.
        plain->RemoveAllComponents();
        Fill(plain.Get(), {1, 2, 3});
        TComponentParametersArray held;
        plain->GetComponents(&held);
        // The last argument chooses between moving, true, and copying, false. The component has to
        // be one from the list for a move within it.
        plain->DropComponent(held[static_cast<uint32_t>(c.from)], c.position, true);
        EXPECT_EQ(Values(plain.Get()), c.after) << c.from << " to " << c.position;
    }
    // A copy leaves the original in place.
    plain->RemoveAllComponents();
    Fill(plain.Get(), {1, 2});
    TComponentParametersArray held;
    plain->GetComponents(&held);
    // Position 2 is the end of a list of two, so the copy of the first entry comes last.
    plain->DropComponent(held[0], 2, false);
    EXPECT_EQ(Values(plain.Get()), (std::vector<int32_t>{1, 2, 1}));
}

TEST_F(MultipleChooser, EntriesOfTheSingleChooserFormRefuseDropsAndTheListTakesThem)
{
    TKRCountedPtr<TMultiCompChooserWithSCC> scc;
    TMultiCompChooserWithSCC::Create(scc);
    Place(scc.Get());
    Fill(scc.Get(), {1, 2});
    // In this form an entry is itself a chooser that could take drops. The test needs it as one in
    // order to ask about that.
    auto* entry = dynamic_cast<TSingleComponentChooser*>(scc->ElementAt(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->RefusesDrops());
    EXPECT_TRUE(entry->IsSelectable());
    EXPECT_NE(entry->GetPresetPanel(), nullptr);
    EXPECT_EQ(entry->GetFamily(), kTestFamily);

    // Dragged from the first entry onto the place of the second: a move within.
    auto* source = dynamic_cast<TSingleComponentChooser*>(scc->ElementAt(0));
    TKRCountedPtr<TChooserDragItem> item;
    // The item carries both the component and the chooser it came from, so a target can tell a
    // drag within the list from one that comes from elsewhere. The out helper takes over the new
    // object, so it is not deleted by hand.
    TKRCountedPtrOut<TChooserDragItem>(&item).AdoptNew(
        new TChooserDragItem(source->ComponentAt(0), source));
    uint32_t flavor = 0;
    bool accept = true;
    TKRCountedPtr<TKFDropArea> area;
    // Asked directly, the entry must offer no area, which leaves the drop to the list around it.
    entry->FindDropTarget(TKRPoint(1, 1), nullptr, item.Get(), flavor, &area, accept);
    EXPECT_EQ(area.Get(), nullptr);

    TKRRect at;
    entry->GetBoundsInRoot(at);
    // The point lies one unit inside the lower left of the second entry. It is worked out in root
    // coordinates and then turned into the chooser's, because FindDropTarget is called on the
    // chooser.
    TKRPoint point(at.left + 1, at.bottom - 1);
    scc->RootToLocalPoint(point);
    scc->FindDropTarget(point, nullptr, item.Get(), flavor, &area, accept);
    auto* listArea = dynamic_cast<TMultipleChooserDropArea*>(area.Get());
    ASSERT_NE(listArea, nullptr);
    // Even near the lower edge of the second entry the drop goes to that entry's place, 1, and not
    // behind it.
    EXPECT_EQ(listArea->GetPosition(), 1);
    parent->codes.clear();
    area->DropAreaAccept(item.Get(), flavor, false, point);
    // The component goes in at 1 and the original stays, so {1, 2} becomes {1, 1, 2}. The parent
    // hears of it as one addition, 5102.
    EXPECT_EQ(Values(scc.Get()), (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(parent->Heard(), (std::vector<uint32_t>{5102}));

    // Disconnected, the list lets the chooser go.
    scc->Disconnect();
    EXPECT_EQ(scc->GetList()->GetDropOwner(), nullptr);
}

TEST_F(MultipleChooser, TheTitleIsDrawnAgainOverTheHeaderUnlessEntriesAreMini)
{
    plain->SetTitle(TKRString63("Layers"), false);
    // This is a copy, so the changes below reach the chooser just through SetTextFill.
    KFFillAttributes fill = *plain->GetTextFill();
    fill.role = 0;
    // The three channels differ, so the colour can be recognised in the recorded call, which
    // writes them in hexadecimal.
    fill.SetColor(TKRColorRGB16(0x1111, 0x2222, 0x3333));
    plain->SetTextFill(fill);
    // This is the tail of the recorded call, the title with its last two arguments. Other texts
    // drawn by the chooser do not match it and are not counted.
    const std::string title = "\"Layers\", 1, 4)";
    // The plain case must come first: 'Mini' is read into the same chooser, and nothing in the
    // loop turns it off again.
    for (bool mini : {false, true}) {
        if (mini) {
            TKRstrstreamFromText stream("1", KRTranscoderUTF8);
            plain->ReadToken(KFCode("Mini"), stream);
        }
        // A new context for each round keeps the calls of the first drawing out of the second
        // count.
        KRRecordingContext context;
        TKRRect bounds;
        plain->GetLocalBounds(bounds);
        plain->DrawContent(&context, bounds);
        int titles = 0;
        std::string colour;
        for (const std::string& call : context.Calls()) {
            // A call starts with the name when rfind finds it at position 0. The latest colour is
            // remembered, so at a title call this is the colour in force for it.
            if (call.rfind("SetTextColor(", 0) == 0)
                colour = call;
            if (call.rfind("DrawTextInRect(", 0) != 0 || call.find(title) == std::string::npos)
                continue;
            ++titles;
            // In the header's own text colour; a mini header's style gave it its own.
            if (!mini) {
                EXPECT_EQ(colour, "SetTextColor(rgb(1111,2222,3333))");
            }
        }
        // The header draws it once; the chooser again without mini entries.
        EXPECT_EQ(titles, mini ? 1 : 2) << context.Names();
    }
}

TEST_F(MultipleChooser, EntriesStandBelowTheHeaderAndReachTheParentsRightEdge)
{
    TKRCountedPtr<KRMessageParent> panel;
    KRMessageParent::Create(panel);
    // The panel is 360 wide and the chooser's right edge starts at 350, so a right edge of 360
    // below can come just from the fitting.
    panel->SetBounds(TKRRect(0, 0, 360, 400), false, false);
    TKRCountedPtr<TMultipleComponentChooser> placed;
    TMultipleComponentChooser::Create(placed);
    placed->SetTitle(TKRString63("Layers"), false);
    placed->SetBounds(TKRRect(8, 160, 350, 176), false, false);
    panel->AddChild(placed.Get());
    TMultipleChooserSettings settings;
    settings.family = kTestFamily;
    placed->Setup(settings);
    Fill(placed.Get(), {1, 2});
    // An open entry shows its interface at the interface's size.
    TKRCountedPtr<TDataComponent> open = Make(kRedClass);
    // With this option set, the entry starts expanded, which the assertion on its collapse state
    // confirms before anything is measured.
    open->AsParameters()->SetOption0(1);
    placed->InsertComponent(open->AsParameters(), 0, false);
    TComponentListPartElement* first = placed->ElementAt(0);
    ASSERT_EQ(first->GetCollapseState(), KFCollapseStateExpanded);
    TKRRect shown;
    first->GetContentPartPtr()->GetBoundsInParent(shown);
    EXPECT_EQ(shown.right - shown.left, 120);
    EXPECT_EQ(shown.bottom - shown.top, 80);
    EXPECT_TRUE(first->GetContentPartPtr()->IsShown());
    // Fitting again must change nothing. An error of a few units that adds up from one call to the
    // next would show in the second or third round.
    for (int round = 0; round < 3; ++round) {
        placed->SizeToFit();
        TKRRect bounds;
        placed->GetBoundsInParent(bounds);
        EXPECT_EQ(bounds.right, 360) << "round " << round;
        TKRRect list;
        placed->GetList()->GetBoundsInParent(list);
        EXPECT_EQ(list.top, placed->GetHeaderRect().bottom);
        for (int32_t i = 0; i < placed->CountElements(); ++i) {
            TKRRect entry;
            placed->ElementAt(i)->GetBoundsInParent(entry);
            // The entry's rectangle is relative to the list, so the list's left edge is added
            // before comparing it with the chooser's width. For a chooser from 8 to 360 the limit
            // is 352.
            EXPECT_LE(list.left + entry.right, bounds.right - bounds.left) << i;
        }
    }
    // This panel belongs to the test and not to the fixture, so the test closes it itself.
    panel->Close();
}

constexpr uint32_t kCompactClass = FourCC("cmpc");
constexpr int16_t kCompactNode = 7000;

// The family again with a class that offers a compact interface in 'Node' 7000.
class MiniEntries : public MultipleChooser {
protected:
    void AddClasses() override
    {
        KRTestClass type;
        type.classId = kCompactClass;
        type.name = "Small";
        type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}};
        // The ordinary interface has the field 'aaaa' alone, while the compact one below also has
        // 'tiny'. A lookup of 'tiny' therefore tells which of the two was built.
        type.node = KRTestTreeRecord({FourCC("aaaa")});
        type.withUIInfo = true;
        // This slot of the class's interface information names the compact 'Node'. The number must
        // match the id under which the resource is added below.
        type.uiValues[3] = kCompactNode;
        AddClass(type);
        resources.Add(FourCC("Node"), kCompactNode,
                      KRTestTreeRecord({FourCC("aaaa"), FourCC("tiny")}));
    }
    void Mini(TMultipleComponentChooser* chooser)
    {
        TKRstrstreamFromText stream("1", KRTranscoderUTF8);
        // The setting is switched on through the token a record would carry, with "1" as its
        // value.
        chooser->ReadToken(KFCode("Mini"), stream);
    }
};

TEST_F(MiniEntries, ACompactClassShowsItsCompactInterfaceInTheEntrysHeader)
{
    // The four cases cross the mini setting with a class that has a compact interface and one that
    // has none. A part appears in the header just when both are given. Without mini entries, the
    // expected style for the compact class is its 'Node' number itself, 7000, and 0 for the other
    // class.
    const struct {
        bool mini;
        uint32_t classId;
        int32_t style;
        bool headerPart;
    } cases[] = {
        {true, kCompactClass, KFHeaderStyleRuledBelow, true},
        {true, kRedClass, KFHeaderStyleRuled, false},
        {false, kCompactClass, kCompactNode, false},
        {false, kRedClass, 0, false},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TMultipleComponentChooser> chooser;
        TMultipleComponentChooser::Create(chooser);
        // Mini is set before Setup and before the insertion, so the entry is built with it in
        // force.
        if (c.mini)
            Mini(chooser.Get());
        Place(chooser.Get());
        TKRCountedPtr<TDataComponent> made = Make(c.classId);
        SetValue(made->AsParameters(), 9);
        chooser->InsertComponent(made->AsParameters(), 0, false);
        TComponentListPartElement* entry = chooser->ElementAt(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetHeaderStyle(), c.style) << c.mini;
        // A null header part and a part of another kind both give null here, so one check covers
        // the two.
        auto* compact = dynamic_cast<TComponentUIPart*>(entry->GetHeaderPartPtr());
        EXPECT_EQ(compact != nullptr, c.headerPart) << c.mini;
        // The checks below use the compact part, so cases without one end here, after closing
        // their chooser.
        if (!compact) {
            chooser->Close();
            continue;
        }
        // A second interface of the entry's own component, expanded below the header.
        EXPECT_NE(compact, entry->GetContentUIPartPtr());
        TKRCountedPtr<IComponentParameters> bound;
        compact->GetComponent(&bound);
        // The two interfaces are separate parts but must be bound to the same component, so that
        // both show the entry's values.
        EXPECT_EQ(bound.Get(), entry->ComponentAt(0));
        // Its fields come from the compact 'Node'.
        const int32_t tiny = static_cast<int32_t>(FourCC("tiny"));
        EXPECT_NE(compact->FindPartByIDPtr(tiny, nullptr), nullptr);
        EXPECT_EQ(entry->GetContentUIPartPtr()->FindPartByIDPtr(tiny, nullptr), nullptr);
        EXPECT_EQ(entry->GetCollapseState(), KFCollapseStateExpanded);
        TKRRect content;
        entry->GetContentPartPtr()->GetBoundsInParent(content);
        // The content must begin where the header ends, leaving the compact interface uncovered.
        EXPECT_EQ(content.top, entry->GetHeaderRect().bottom);
        chooser->Close();
    }
}

} // namespace multiplecomponentchoosertest
