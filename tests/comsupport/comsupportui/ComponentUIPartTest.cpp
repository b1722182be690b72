// The component user-interface part: a component's 'Node' interface found and bound, kept
// for another component of its class, 'useC', multiple-value passes over components,
// the implementations' event entries, the sub-parts' messages, the component dialog and
// the part's registration and token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "KRstrstream.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentUIPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedDialogs.h"
#include "windows/KFDialogoidPart.h"

namespace componentuiparttest {

using Texts = std::vector<std::string>;

// The two parameters stay the same for every class, while parts picks the ids that go into its
// 'Node' tree. A test can so give a class fewer parts than parameters: with {'bbbb'} the class
// still has an 'aaaa' parameter, but no part shows it.
KRTestClass Face(uint32_t classId, const char* name, std::vector<uint32_t> parts)
{
    KRTestClass type;
    type.classId = classId;
    type.name = name;
    type.parameters = {{FourCC("aaaa"), FourCC("in32"), 0}, {FourCC("bbbb"), FourCC("in32"), 4}};
    type.node = KRTestTreeRecord(parts);
    return type;
}

// Each test gets one fresh part that shows no component yet. The tests describe their classes with
// AddClass, call Register, and only then Make components.
class UIPart : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        TComponentUIPart::Create(part);
    }
    // The part is closed and let go before the base fixture takes down what it set up, the reverse
    // of the order in SetUp.
    void TearDown() override
    {
        part->Close();
        part = nullptr;
        ComponentUITest::TearDown();
    }
    // Writes through the component's parameter interface, whereas Stored reads from the
    // implementation itself. A check with Stored therefore sees what really arrived, not what an
    // interface reports.
    void Set(TDataComponent* component, uint32_t key, int32_t value)
    {
        component->AsParameters()->SetValue(key, &value, false);
    }
    int32_t Stored(TDataComponent* component, uint32_t key)
    {
        return ImplementationOf(component)->Value<int32_t>(key);
    }
    // Gives null both when no part is bound to the key and when the bound part is not a
    // KRTestValuePart, so tests can use it to check absence. The counted reference ends with the
    // function: the returned pointer is good only while the interface keeps the part, and must be
    // fetched again after another component is set.
    KRTestValuePart* Shown(uint32_t key)
    {
        TKRCountedPtr<IKFPart> bound;
        part->FindBoundPart(key, bound);
        return dynamic_cast<KRTestValuePart*>(TKFLeafPart::FromPart(bound.Get()));
    }
    // A pass with the components, as a chooser of several runs one.
    void Pass(std::initializer_list<TDataComponent*> components)
    {
        // Multiple-value mode is switched on here and not off again, so a part stays in it after
        // the first pass.
        part->SetMultipleValueMode(true);
        part->BeginMultipleValuePass();
        for (TDataComponent* c : components) {
            // The value of 'comp' is an interface pointer, so SetValue gets the address of that
            // pointer. A null entry is handed on as a null interface rather than skipped.
            IComponentParameters* p = c ? c->AsParameters() : nullptr;
            part->SetValue(&p, FourCC("comp"), true, true);
        }
        part->EndMultipleValuePass(FourCC("comp"));
    }

    TKRCountedPtr<TComponentUIPart> part;
};

TEST_F(UIPart, AComponentsNodeInterfaceIsLoadedAndBound)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa"), FourCC("bbbb")}));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Face"));
    ASSERT_TRUE(component);
    Set(component.Get(), FourCC("aaaa"), 3);
    Set(component.Get(), FourCC("bbbb"), 4);

    EXPECT_TRUE(part->SetComponent(component->AsParameters(), true, nullptr, false));
    ASSERT_NE(part->GetInterfacePart(), nullptr);
    EXPECT_EQ(part->GetChildCount(), 1);
    EXPECT_FALSE(part->WasBuiltAutomatically());
    ASSERT_NE(Shown(FourCC("aaaa")), nullptr);
    EXPECT_EQ(Shown(FourCC("aaaa"))->Get<int32_t>(FourCC("in32")), 3);
    EXPECT_EQ(Shown(FourCC("bbbb"))->Get<int32_t>(FourCC("in32")), 4);
    // The part itself is the one listener; the count drops to zero again after Disconnect at the
    // end of the test.
    EXPECT_EQ(component->GetListeners().GetCount(), 1u);
    TKRCountedPtr<IComponentParameters> main;
    part->GetComponent(&main);
    EXPECT_EQ(main.Get(), component->AsParameters());
    IComponentParameters* asValue = nullptr;
    // The value comes back with a reference for the caller, which is why it is released below.
    // GetComponent fills a counted pointer instead, which releases by itself.
    part->GetValue(&asValue, FourCC("comp"));
    EXPECT_EQ(asValue, component->AsParameters());
    if (asValue)
        asValue->Release();

    // The person's edit reaches the component, announced up the chain.
    TKRCountedPtr<KRTestListener> above;
    TKRCountedPtrOut<KRTestListener>(&above).AdoptNew(new KRTestListener);
    part->SetNextResponder(above.Get());
    KRTestValuePart* a = Shown(FourCC("aaaa"));
    a->Give(FourCC("in32"), int32_t(30));
    // The broadcast carries the edit from the sub-part through the binding into the component, and
    // then up to the next responder: 5120 comes first as the announcement, then 5111 with the
    // edited part as its data.
    a->BroadcastValueChanged();
    EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), 30);
    EXPECT_EQ(above->Codes(), (std::vector<uint32_t>{5120, 5111}));
    EXPECT_EQ(above->heard[1].data, reinterpret_cast<intptr_t>(a->AsPart()));
    // The part lives until TearDown but the listener only until the end of this test, so the link
    // is taken back first.
    part->SetNextResponder(nullptr);

    // The component loads the same interface itself.
    TKRCountedPtr<IKFPart> loaded;
    EXPECT_EQ(component->AsParameters()->LoadUI(&loaded), KRNoErr);
    ASSERT_TRUE(loaded);
    // Parts carry the parameter key as their part id, which is how a tree and a class's parameters
    // are matched; hence the cast of a key to the id type.
    EXPECT_NE(loaded->FindPartByIDPtr(static_cast<int32_t>(FourCC("bbbb"))), nullptr);
    // The tree loaded here belongs to the caller and is closed here, apart from the one the part
    // shows.
    loaded->Close();

    // Leaving the chain leaves the component.
    part->Disconnect();
    EXPECT_EQ(component->GetListeners().GetCount(), 0u);
    EXPECT_EQ(part->GetInterfacePart(), nullptr);
}

TEST_F(UIPart, AnotherComponentOfTheClassKeepsTheInterfaceAndAnotherClassGetsItsOwn)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa")}));
    // This class has an 'aaaa' parameter too but shows only 'bbbb'. Finding no part for 'aaaa'
    // later proves that the old interface's bindings are gone, not that the parameter is missing.
    AddClass(Face(FourCC("Othr"), "Other", {FourCC("bbbb")}));
    Register();
    TKRCountedPtr<TDataComponent> first = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> second = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> other = Make(FourCC("Othr"));
    ASSERT_TRUE(first && second && other);
    Set(first.Get(), FourCC("aaaa"), 1);
    Set(second.Get(), FourCC("aaaa"), 2);
    part->SetComponent(first->AsParameters(), true, nullptr, false);
    // Held, so that a new interface cannot take its place in memory.
    TKRCountedPtr<TKFLeafPart> interface(part->GetInterfacePart());
    ASSERT_NE(interface.Get(), nullptr);

    // The listener has to move with the component although the interface stays: first drops to
    // zero listeners and second rises to one.
    part->SetComponent(second->AsParameters(), true, nullptr, false);
    EXPECT_EQ(part->GetInterfacePart(), interface.Get()) << "the same class keeps its interface";
    EXPECT_EQ(Shown(FourCC("aaaa"))->Get<int32_t>(FourCC("in32")), 2) << "showing its values";
    EXPECT_EQ(first->GetListeners().GetCount(), 0u);
    EXPECT_EQ(second->GetListeners().GetCount(), 1u);
    EXPECT_EQ(part->CountComponents(), 1u);

    part->SetComponent(other->AsParameters(), true, nullptr, false);
    EXPECT_NE(part->GetInterfacePart(), interface.Get());
    EXPECT_EQ(part->GetChildCount(), 1) << "the old interface went";
    // The test's own reference keeps the old interface alive, so its missing parent can still be
    // looked at after the switch.
    EXPECT_EQ(interface->GetParentLeafPtr(), nullptr);
    EXPECT_EQ(Shown(FourCC("aaaa")), nullptr);
    EXPECT_NE(Shown(FourCC("bbbb")), nullptr);
}

TEST_F(UIPart, APassOverTwoClassesEndsWithNoInterface)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa")}));
    // Both classes show the same part id, so it is the difference in class alone that leaves the
    // pass below without an interface.
    AddClass(Face(FourCC("Othr"), "Other", {FourCC("aaaa")}));
    Register();
    TKRCountedPtr<TDataComponent> first = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> second = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> other = Make(FourCC("Othr"));
    ASSERT_TRUE(first && second && other);
    part->SetComponent(first->AsParameters(), true, nullptr, false);
    ASSERT_NE(part->GetInterfacePart(), nullptr);

    // The interface of the earlier single component is still in place when this pass begins; the
    // pass must remove it, while both components still count as shown.
    Pass({first.Get(), other.Get()});
    EXPECT_EQ(part->GetPendingClassID(), 0u) << "no common class";
    EXPECT_EQ(part->GetInterfacePart(), nullptr);
    EXPECT_EQ(part->GetChildCount(), 0);
    EXPECT_EQ(part->CountComponents(), 2u);
    TKRCountedPtr<IComponentParameters> main;
    part->GetComponent(&main);
    EXPECT_EQ(main.Get(), nullptr) << "several shown, none is the one";

    // Two of one class: their interface, both listening, a differing value mixed.
    Set(first.Get(), FourCC("aaaa"), 1);
    Set(second.Get(), FourCC("aaaa"), 2);
    // The values 1 and 2 differ, so the part for 'aaaa' turns mixed.
    Pass({first.Get(), second.Get()});
    EXPECT_EQ(part->GetPendingClassID(), FourCC("Face"));
    ASSERT_NE(part->GetInterfacePart(), nullptr);
    EXPECT_EQ(first->GetListeners().GetCount(), 1u);
    EXPECT_EQ(second->GetListeners().GetCount(), 1u);
    EXPECT_EQ(other->GetListeners().GetCount(), 0u);
    ASSERT_NE(Shown(FourCC("aaaa")), nullptr);
    EXPECT_TRUE(Shown(FourCC("aaaa"))->IsMixedValue());
    // Showing a mixed value must not write anything back: each component keeps its own number.
    EXPECT_EQ(Stored(first.Get(), FourCC("aaaa")), 1);
    EXPECT_EQ(Stored(second.Get(), FourCC("aaaa")), 2);
}

TEST_F(UIPart, NoNodeAndNoParameterMapGetsTheAutomaticPlaceholder)
{
    KRTestClass bare;
    bare.classId = FourCC("Bare");
    bare.name = "Bare";
    bare.withoutMap = true;
    AddClass(bare);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Bare"));
    ASSERT_TRUE(component);
    // The result is false here and true where a 'Node' interface was found, yet the component is
    // taken on and counted all the same.
    EXPECT_FALSE(part->SetComponent(component->AsParameters(), true, nullptr, false));
    ASSERT_NE(part->GetInterfacePart(), nullptr);
    EXPECT_TRUE(part->WasBuiltAutomatically());
    auto* automatic = dynamic_cast<TKFNodePart*>(part->GetInterfacePart());
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->GetChildCount(), 1);
    EXPECT_EQ(part->CountComponents(), 1u);
}

TEST_F(UIPart, UseFirstChildTakesTheFirstChildOnce)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa")}));
    AddClass(Face(FourCC("Othr"), "Other", {FourCC("aaaa")}));
    Register();
    TKRCountedPtr<TKFNodePart> own;
    TKFNodePart::Create(own);
    TKRCountedPtr<KRTestValuePart> ownA;
    KRTestValuePart::Create(ownA);
    // Without the parameter's key as its id this part would not be bound, and the value 6 below
    // would not reach it.
    ownA->SetPartID(static_cast<int32_t>(FourCC("aaaa")));
    own->AddChild(ownA.Get());
    part->AddChild(own.Get());
    // The child is added and the flag set before the first component arrives, because the part
    // looks for its interface when a component is set.
    part->SetUsesFirstChild(true);

    TKRCountedPtr<TDataComponent> face = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> other = Make(FourCC("Othr"));
    ASSERT_TRUE(face && other);
    Set(face.Get(), FourCC("aaaa"), 6);
    part->SetComponent(face->AsParameters(), true, nullptr, false);
    EXPECT_EQ(part->GetInterfacePart(), own.Get()) << "the first child is the interface";
    EXPECT_EQ(ownA->Get<int32_t>(FourCC("in32")), 6);
    EXPECT_EQ(part->GetChildCount(), 1);

    // Going to another class gives up the first child for good. Back at the first class, the
    // interface is loaded from the 'Node' tree. The test still holds own and ownA, so a new part
    // cannot have the same address and the comparisons are reliable.
    part->SetComponent(other->AsParameters(), true, nullptr, false);
    EXPECT_NE(part->GetInterfacePart(), own.Get()) << "another class gets its own";
    part->SetComponent(face->AsParameters(), true, nullptr, false);
    EXPECT_NE(part->GetInterfacePart(), own.Get()) << "used once";
    EXPECT_NE(Shown(FourCC("aaaa")), ownA.Get());
}

TEST_F(UIPart, TheEventEntriesFollowWhatTheImplementationAnswers)
{
    // Each row switches the three entries on or off and lists the log expected from setting the
    // component. With all three on, 5109 goes to NotifyUIEvent, then HandleEvent, then the
    // handler, and 5110 follows to HandleEvent only.
    struct Row {
        bool handles, notifies, handler;
        Texts heard;
    } rows[] = {
        {false, false, false, {}},
        {true, false, false, {"Ev HandleEvent 5109", "Ev HandleEvent 5110"}},
        {false, true, false, {"Ev NotifyUIEvent 5109"}},
        {false, false, true, {"handler 5109 of 1"}},
        {true,
         true,
         true,
         {"Ev NotifyUIEvent 5109", "Ev HandleEvent 5109", "handler 5109 of 1",
          "Ev HandleEvent 5110"}},
    };
    uint32_t id = FourCC("Ev00");
    // All classes are added before the single Register, which is why the rows are walked twice.
    // Both walks start from the same id and step before use, so row n makes a component of the
    // class it described.
    for (const Row& r : rows) {
        KRTestClass type = Face(++id, "Ev", {FourCC("aaaa")});
        type.handlesEvent = r.handles;
        type.notifiesUIEvent = r.notifies;
        type.hasUIHandler = r.handler;
        AddClass(type);
    }
    Register();
    id = FourCC("Ev00");
    for (const Row& r : rows) {
        TKRCountedPtr<TDataComponent> component = Make(++id);
        ASSERT_TRUE(component);
        // The log is shared by all implementations, so it is emptied of the previous row's entries
        // before the component is set.
        KRTestImplementation::Log().clear();
        part->SetComponent(component->AsParameters(), true, nullptr, false);
        EXPECT_EQ(part->AnswersHandleEvent(), r.handles);
        EXPECT_EQ(part->AnswersNotifyUIEvent(), r.notifies);
        EXPECT_EQ(part->HasUIHandler(), r.handler);
        EXPECT_EQ(KRTestImplementation::Log(), r.heard) << r.handles << r.notifies << r.handler;

        // An edit of the interface reaches every entry the implementation answers.
        KRTestImplementation::Log().clear();
        Shown(FourCC("aaaa"))->BroadcastValueChanged();
        // One call per entry that is on: a true counts as 1, so the last row expects three log
        // lines and the first none.
        EXPECT_EQ(KRTestImplementation::Log().size(),
                  size_t(r.handles) + size_t(r.notifies) + size_t(r.handler));
    }
}

TEST_F(UIPart, APassOverComponentsThatOnlyHandleEventsIsReported)
{
    KRTestClass type = Face(FourCC("Hndl"), "Handler", {FourCC("aaaa")});
    type.handlesEvent = true;
    AddClass(type);
    Register();
    // Created before the pass so that the alert raised by it is recorded.
    KFRecordingAlertPresenter alerts;
    TKRCountedPtr<TDataComponent> a = Make(FourCC("Hndl"));
    TKRCountedPtr<TDataComponent> b = Make(FourCC("Hndl"));
    ASSERT_TRUE(a && b);
    // Cleared after both components are made, so the empty log checked at the end speaks of the
    // pass alone.
    KRTestImplementation::Log().clear();
    Pass({a.Get(), b.Get()});
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message,
              "Handler: should implement GetUIHandler instead of HandleEvent !");
    // Of two components neither hears the single entry.
    EXPECT_EQ(KRTestImplementation::Log(), Texts{});
}

TEST_F(UIPart, AttributesOfTheMapAreReadByTheirParts)
{
    KRTestClass type = Face(FourCC("Attr"), "Attributes", {FourCC("aaaa"), FourCC("bbbb")});
    // The attribute text pairs a key with its value. Only the first parameter gets one, so the
    // part for 'bbbb' must keep a family of 0.
    type.parameters[0].attributes = "fmly wxyz";
    AddClass(type);
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Attr"));
    ASSERT_TRUE(component);
    part->SetComponent(component->AsParameters(), true, nullptr, false);
    EXPECT_EQ(Shown(FourCC("aaaa"))->family, FourCC("wxyz"));
    EXPECT_EQ(Shown(FourCC("bbbb"))->family, 0u);
}

TEST_F(UIPart, ACancelledDialogGivesTheComponentItsParametersBack)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa")}));
    AddDialogFrame();
    Register();

    // Each round uses a new component that starts at 1 and is edited to 5 in the dialog.
    // Cancelling must bring back 1 and end with message 14; confirming keeps 5 and ends with
    // message 5.
    for (const bool confirm : {false, true}) {
        TKRCountedPtr<TDataComponent> component = Make(FourCC("Face"));
        ASSERT_TRUE(component);
        Set(component.Get(), FourCC("aaaa"), 1);
        KFScriptedDialogs dialogs;
        dialogs.confirm = confirm;
        TKRString63 title;
        // Runs while the dialog is up, the only time its parts can be looked up and edited.
        dialogs.whileRunning = [&](TKFBaseWindow* dialog) {
            dialog->CopyName(title);
            auto* edited = dynamic_cast<KRTestValuePart*>(
                dialog->FindPartByIDPtr(static_cast<int32_t>(FourCC("aaaa")), nullptr));
            // A failed ASSERT leaves only this lambda, not the test; the checks after the dialog
            // still run.
            ASSERT_NE(edited, nullptr);
            EXPECT_EQ(edited->Get<int32_t>(FourCC("in32")), 1);
            edited->Give(FourCC("in32"), int32_t(5));
            // The edit goes straight into the component and not into a copy, so a cancel has to
            // put the old value back.
            edited->BroadcastValueChanged();
            EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), 5) << "live while it runs";
        };
        TKRCountedPtr<KRTestListener> listener;
        TKRCountedPtrOut<KRTestListener>(&listener).AdoptNew(new KRTestListener);
        EXPECT_EQ(
            part->RunComponentDialog(component->AsParameters(), nullptr, listener.Get(), nullptr),
            confirm);
        ASSERT_EQ(dialogs.ran.size(), 1u);
        EXPECT_EQ(dialogs.closed, dialogs.ran);
        EXPECT_EQ(Stored(component.Get(), FourCC("aaaa")), confirm ? 5 : 1);
        EXPECT_EQ(listener->Codes().back(), confirm ? 5u : 14u);
        EXPECT_EQ(std::string(title.GetCString()), "Face");
        // The scripted calls only record the close.
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(dialogs.ran[0]))
            dialogoid->CloseDialog();
    }
}

TEST_F(UIPart, ItIsRegisteredAndAlwaysWritesUseFirstChild)
{
    TKRCountedPtr<TKFLeafPart> made;
    // The registered name and the class name differ: the part is made as TComponentUIPart but
    // calls itself TKFNodePart, which is also the name that gets written.
    KFCreateDefaultPart(TKRDynamicString("TComponentUIPart"), 0, &made, true);
    ASSERT_NE(dynamic_cast<TComponentUIPart*>(made.Get()), nullptr);
    EXPECT_STREQ(made->GetClassName(), "TKFNodePart");
    made->Close();

    TKRCountedPtr<IComponentUIHost> host;
    EXPECT_EQ(part->QueryInterface(IID_IComponentUIHost, &host), KRNoErr);
    EXPECT_EQ(static_cast<IComponentUIHost*>(part.Get()), host.Get());
    EXPECT_TRUE(KFIsComponentDataPart(part->AsPart()));

    for (const bool use : {false, true}) {
        part->SetUsesFirstChild(use);
        // The token is expected for false as well, as "useC 0", so a reader never has to assume a
        // default.
        std::string text = KFWrittenRecord(part.Get());
        const std::string token = std::string("useC ") + (use ? "1" : "0");
        EXPECT_NE(text.find(token), std::string::npos) << text;
        // Read back under its registered name.
        const std::string written = "\"TKFNodePart\"";
        const size_t at = text.find(written);
        // Stops the test when the name is not found, since replace throws for a position past the
        // end of the text.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, written.size(), "\"TComponentUIPart\"");
        TKRstrstreamFromText stream(text.c_str(), KRTranscoderUTF8);
        TKRCountedPtr<TKFLeafPart> read;
        KFReadPartFromStream(stream, read);
        auto* back = dynamic_cast<TComponentUIPart*>(read.Get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->UsesFirstChild(), use);
        back->Close();
    }
}

TEST_F(UIPart, TrackingMessagesAnnounceTheEditOnceAndEndWithOrWithoutAChange)
{
    AddClass(Face(FourCC("Face"), "Face", {FourCC("aaaa")}));
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Face"));
    ASSERT_TRUE(component);
    part->SetComponent(component->AsParameters(), true, nullptr, false);
    TKRCountedPtr<KRTestListener> above;
    TKRCountedPtrOut<KRTestListener>(&above).AdoptNew(new KRTestListener);
    part->SetNextResponder(above.Get());
    KRTestValuePart* a = Shown(FourCC("aaaa"));
    ASSERT_NE(a, nullptr);
    // Message 4 carries a pointer to a byte telling whether the value changed, so the two bytes
    // must outlive the loop that sends them. The other messages are sent with null.
    const uint8_t changed = 1, unchanged = 0;
    struct Row {
        std::vector<std::pair<uint32_t, const uint8_t*>> sent;
        std::vector<uint32_t> heard;
    } rows[] = {
        // Begin, track, end without a change.
        {{{2, nullptr}, {3, nullptr}, {4, &unchanged}}, {5120, 5112, 5122}},
        // Begin, end with a change, then the value: the edit was announced already.
        {{{2, nullptr}, {4, &changed}, {5, nullptr}}, {5120, 5111}},
        // A commit passes as 5117 without an announcement; a plain value announces.
        {{{14, nullptr}, {5, nullptr}}, {5117, 5120, 5111}},
    };
    // The rows run on one part without a reset, so each also checks that the edit before it was
    // finished: the plain value in the third row announces 5120 again although the second row had
    // already done so.
    for (const Row& r : rows) {
        above->heard.clear();
        for (const auto& message : r.sent)
            part->HandleMessage(message.first, a->AsResponder(),
                                reinterpret_cast<intptr_t>(message.second));
        EXPECT_EQ(above->Codes(), r.heard);
    }
    part->SetNextResponder(nullptr);
}

// Lives on the stack, so Release only counts and never deletes. The count starts at 1 for the test
// itself; a count of 1 at the end means that every reference taken was given back. The pointers in
// told are kept without a reference and serve for comparison only.
class Companion final : public IComponentUICompanion {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // Answers to the companion interface alone, so the part, which is handed a plain
        // IKRUnknown, has to ask for exactly this one.
        if (id == IID_IComponentUICompanion)
            return KRAnswerInterface<IComponentUICompanion>(slot, this);
        return KRRefuseInterface(slot);
    }
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override { return --count; }
    void SetComponent(IComponentParameters* component) override { told.push_back(component); }
    uint32_t count = 1;
    std::vector<IComponentParameters*> told;
};

TEST_F(UIPart, ACompanionIsToldTheComponentAndADialogRunsTheTreeOfTheId)
{
    KRTestClass type = Face(FourCC("Face"), "Face", {FourCC("aaaa")});
    AddClass(type);
    // A second tree, found by its number and not through a class, for the dialog message below.
    resources.Add(FourCC("Node"), 4321, KRTestTreeRecord({FourCC("aaaa")}));
    AddDialogFrame();
    Register();
    TKRCountedPtr<TDataComponent> component = Make(FourCC("Face"));
    ASSERT_TRUE(component);
    Set(component.Get(), FourCC("aaaa"), 7);
    part->SetComponent(component->AsParameters(), true, nullptr, false);
    TKRCountedPtr<KRTestListener> above;
    TKRCountedPtrOut<KRTestListener>(&above).AdoptNew(new KRTestListener);
    part->SetNextResponder(above.Get());

    Companion companion;
    // The message data is a bare integer, so the pointer is first cast to IKRUnknown, the type the
    // receiver turns it back into.
    part->HandleMessage(KRComponentUIMessageAttachCompanion, nullptr,
                        reinterpret_cast<intptr_t>(static_cast<IKRUnknown*>(&companion)));
    // A component is shown already, so the companion is told at once while the message is handled,
    // with no further SetComponent.
    EXPECT_EQ(companion.told, std::vector<IComponentParameters*>{component->AsParameters()});
    EXPECT_EQ(above->Codes(), std::vector<uint32_t>{5119});
    EXPECT_EQ(ImplementationOf(component.Get())->extras.count(KRCompanionKey), 1u)
        << "the component hears of its companion";

    // Message 51: the tree of the id in a dialog of its own, over the shown component.
    KFScriptedDialogs dialogs;
    // Stays 0 if the dialog never runs or has no part for 'aaaa', so the 7 expected below proves
    // that the dialog shows the component's value.
    int32_t seen = 0;
    dialogs.whileRunning = [&](TKFBaseWindow* dialog) {
        auto* shown = dynamic_cast<KRTestValuePart*>(
            dialog->FindPartByIDPtr(static_cast<int32_t>(FourCC("aaaa")), nullptr));
        if (shown)
            seen = shown->Get<int32_t>(FourCC("in32"));
    };
    // The data of this message is the tree's resource id itself, not a pointer.
    part->HandleMessage(KRComponentUIMessageRunDialog, nullptr, 4321);
    EXPECT_EQ(dialogs.ran.size(), 1u);
    EXPECT_EQ(seen, 7);
    if (!dialogs.ran.empty())
        if (auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(dialogs.ran[0]))
            dialogoid->CloseDialog();
    part->SetNextResponder(nullptr);
    // The companion is a local of this test and the part lasts until TearDown, so the part must
    // drop its reference here, before the companion goes out of scope.
    part->Disconnect();
    EXPECT_EQ(companion.count, 1u) << "the companion let go";
}

} // namespace componentuiparttest
