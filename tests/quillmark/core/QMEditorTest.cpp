// Opening a resource in its editor and the editor base: titles, modes, one editor per
// resource, the new resource's change, the file current for part resources, the
// window's first place and the cascade, the close question by the preferences, closing
// with 'CDBE' and the close action, the save commands handed to the document, and the
// errors of an editor without its node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRException.h"
#include "KRResourceFile.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "core/QMDatabase.h"
#include "core/QMPreferences.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/RecordTestSupport.h"

#include "QMEditorTestSupport.h"

namespace qmeditortest {

using namespace qmtest;
using records::Code;

// Drives resource nodes through opening, editing, saving, reverting and closing their editors, on
// a scripted screen instead of a real one. A typical test makes a TestCreator for a type, hangs a
// node under the root with AddResource, calls OpenEditor and then looks at the editor's window,
// the node, the recording document and the application's deferred actions. Bytes travel from the
// file or the creator into the window, and on a save or close back into the node. The preferences,
// the cascade position and the window list outlive a single test, so SetUp and TearDown put them
// back. An editor is closed while its document, desktop and file still exist.
class EditorFixture : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        UseScreen(TKRRect(0, 0, 1280, 1024));
        QMMakePreferences();
        // The cascade keeps its position between windows, so without this reset the expected
        // places would depend on which tests ran before.
        QMResetEditorCascade();
        // One object under two pointers: the counted pointer adopts the reference, and
        // testDocument is a plain alias for reaching the test class's own fields.
        TKRCountedPtrOut<QMDocument>(&document).AdoptNew(testDocument =
                                                             new TestDocument(nullptr, app));
    }
    void TearDown() override
    {
        // Editors close first, while the document they report to, the desktop their windows stand
        // on and the file are all still there.
        root.CloseEditors();
        // Closing an editor posts a close action that points at it, so the queue is emptied before
        // the nodes and the document go.
        app->DropQueued();
        root.DeleteChildren();
        document = nullptr;
        desktop.reset();
        KFClearWindowList();
        monitors.reset();
        // The file goes only after the editors and nodes that were opened on it. Deleting null is
        // harmless for the tests that opened none.
        delete file;
        file = nullptr;
        // The preferences object is shared by all tests, and some set the behaviour to 2. Left
        // that way, a later test expecting the question would see a silent save.
        QMGetPreferences()->closeBehaviour = 1;
        ApplicationTest::TearDown();
    }
    // One monitor of the rectangle, and a desktop over it.
    void UseScreen(const TKRRect& screen, const TKRRect* monitor = nullptr)
    {
        // The desktop goes before the monitors it was built over. The old monitors are also
        // released before new ones are made, because reset(new ...) alone would construct the new
        // object first and destroy the old one after it.
        desktop.reset();
        monitors.reset();
        monitors.reset(new KFScopedMonitors({monitor ? *monitor : screen}));
        desktop.reset(new KFStandInDesktop(screen));
    }
    // Finds the type's node under the root or makes it, then adds the resource below it, so two
    // resources of one type share a parent. With inFile false the node stands for a new resource,
    // which the tests open with a null file. The tree owns the node, and DeleteChildren in
    // TearDown ends it, so callers keep only a plain pointer.
    QMResourceDatabase* AddResource(uint32_t type, int32_t id, const char* name = nullptr,
                                    bool inFile = true)
    {
        QMDatabase* typeNode = root.FindChild(type);
        if (!typeNode) {
            typeNode = new QMDatabase(type);
            root.AddChild(typeNode);
        }
        TKRDynamicString text(name);
        // A null name is passed on as no name at all, while "" is passed as an empty string; the
        // title test covers both.
        QMResourceDatabase* node =
            new QMResourceDatabase(type, id, id, 0, 0, nullptr, name ? &text : nullptr, inFile);
        typeNode->AddChild(node);
        return node;
    }
    TestEditor* EditorOf(QMResourceDatabase* node)
    {
        // The cast is unchecked, so the editor must have come from a TestCreator. A node without
        // an editor gives null.
        return static_cast<TestEditor*>(node->GetEditor());
    }
    TKRPoint TopLeft(TestEditor* editor)
    {
        TKRRect rect;
        editor->Window()->GetClientRect(rect);
        return TKRPoint(rect.left, rect.top);
    }
    // A new resource of the test's type opened, its editor's window where it landed.
    TKRPoint OpenAnother()
    {
        QMResourceDatabase* node = AddResource(Code("Test"), ++fNextID, nullptr, false);
        EXPECT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
        // A failed opening gives (-1, -1), which matches none of the expected places, so the
        // comparison fails instead of a null editor being followed.
        return EditorOf(node) ? TopLeft(EditorOf(node)) : TKRPoint(-1, -1);
    }

    // Declared before the desktop, so that even without TearDown the desktop would be destroyed
    // first.
    std::unique_ptr<KFScopedMonitors> monitors;
    std::unique_ptr<KFStandInDesktop> desktop;
    TKRCountedPtr<QMDocument> document;
    // Not owned: it points at the object held by document and must not be used once that is
    // released.
    TestDocument* testDocument = nullptr;
    QMDatabase root{QMRootNodeKey};
    // Owned by the fixture and deleted in TearDown; a test only assigns it.
    TKRResourceFile* file = nullptr;

private:
    // Incremented before use, so the first ID is 1001, clear of the small IDs the tests choose
    // themselves.
    int32_t fNextID = 1000;
};

// Takes the byte length rather than stopping at a zero byte, so a stray zero inside a title would
// show up in the comparison.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

TEST_F(EditorFixture, TheTitleIsTypeIDAndNameWhenThereIsOne)
{
    struct Case {
        uint32_t type;
        int32_t id;
        const char* name;
        const char* title;
    };
    // The third case has an empty name, which must read like no name: no colon follows the ID. It
    // also shows that a negative ID keeps its sign.
    const Case cases[] = {{Code("STR#"), 128, nullptr, "STR# 128"},
                          {Code("Wind"), 12005, "Main", "Wind 12005: Main"},
                          {Code("Test"), -3, "", "Test -3"}};
    TestCreator strings(Code("STR#")), windows(Code("Wind")), tests(Code("Test"));
    for (const Case& c : cases) {
        QMResourceDatabase* node = AddResource(c.type, c.id, c.name, false);
        ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr) << c.title;
        ASSERT_NE(EditorOf(node), nullptr) << c.title;
        TKRDynamicString name;
        EditorOf(node)->GetName(name);
        EXPECT_EQ(Text(name), c.title);
    }
    EXPECT_EQ(strings.titles, std::vector<std::string>{"STR# 128"});
    EXPECT_EQ(windows.titles, std::vector<std::string>{"Wind 12005: Main"});
    EXPECT_EQ(tests.titles, std::vector<std::string>{"Test -3"});
}

TEST_F(EditorFixture, TheModeChoosesTheOwnTheHexOrTheTextualEditor)
{
    TestCreator own(Code("Test")), hex(QMHexEditorType), textual(QMTextualEditorType);
    const std::vector<std::pair<int32_t, TestCreator*>> cases = {
        {QMOpenWithOwnEditor, &own},
        {QMOpenWithHexEditor, &hex},
        {QMOpenWithTextualEditor, &textual}};
    int32_t id = 1;
    for (const auto& c : cases) {
        QMResourceDatabase* node = AddResource(Code("Test"), id++, nullptr, false);
        ASSERT_EQ(node->OpenEditor(document, nullptr, c.first), KRNoErr);
        for (TestCreator* creator : {&own, &hex, &textual})
            EXPECT_EQ(creator->titles.size(), creator == c.second ? 1u : 0u) << c.first;
        // Cleared so that the next round again expects one title from the chosen creator and none
        // from the other two.
        c.second->titles.clear();
    }
}

TEST_F(EditorFixture, AnOpenEditorComesToTheFrontInsteadOfASecondOne)
{
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 128, nullptr, false);
    QMResourceDatabase* other = AddResource(Code("Test"), 129, nullptr, false);
    ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    TestEditor* first = EditorOf(node);
    ASSERT_EQ(other->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    // The other editor must be in front at this point, or the last check of the test would hold
    // without anything having moved.
    EXPECT_EQ(desktop->Get()->GetFrontWindowPtr(KFWindoidKindDocument), EditorOf(other)->Window());

    // Asks for the hex mode although only the type's own creator exists: with an editor already
    // open, the mode makes no difference. The two titles counted below are one for each node, and
    // the single load shows that the window's bytes were not read again.
    ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithHexEditor), KRNoErr);
    EXPECT_EQ(EditorOf(node), first) << "no second editor";
    EXPECT_EQ(creator.titles.size(), 2u);
    EXPECT_EQ(first->Window()->loads, 1);
    EXPECT_EQ(desktop->Get()->GetFrontWindowPtr(KFWindoidKindDocument), first->Window());
}

TEST_F(EditorFixture, ANewResourceCountsAsAChangeAndTheNodeLetsItsCopyGo)
{
    TestCreator creator(Code("Test"));
    // The creator supplies the first contents, as a new resource has no bytes in a file.
    creator.newBytes = {5, 6, 7, 8};
    QMResourceDatabase* fresh = AddResource(Code("Test"), 500, nullptr, false);
    ASSERT_EQ(fresh->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    TestEditor* editor = EditorOf(fresh);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Window()->bytes, (Bytes{5, 6, 7, 8}));
    EXPECT_EQ(editor->GetChangeCount(), 1u) << "change 23236";
    EXPECT_EQ(document->GetChangeCount(), 1u) << "the editor's first change reaches the document";
    EXPECT_FALSE(fresh->HoldsData()) << "the editor has its own copy";
    EXPECT_TRUE(fresh->IsModified(1));
    EXPECT_EQ(editor->GetKind(), uint32_t(QMOpenEditorCommand));
    EXPECT_EQ(editor->GetNextResponderPtr(), document.Get());
    EXPECT_EQ(editor->GetOwnerDocument(), document.Get());
    EXPECT_TRUE(editor->Window()->IsShown());
}

TEST_F(EditorFixture, AResourceOfTheFileOpensWithItsBytesAndPartResourcesWithTheFileCurrent)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 1, {1, 1});
    b.Add(Code("Part"), 2, {2, 2, 2});
    b.Add(Code("Test"), 3, {});
    file = OpenReadWrite(tmp / "editors.rsrc", b);
    ASSERT_NE(file, nullptr);
    // The application's own file is current, as while the editor runs.
    ResourceFileBuilder own;
    own.Add(Code("Ownr"), 1, {0});
    OpenResources(own);
    TKRResourceFile* application = KRGetCurrentResourceFile();
    // Were both the same file, the checks on the current file below could not tell a switch from
    // no switch.
    ASSERT_NE(application, file);

    // The second argument marks the creator's type as a part resource, for which the file is made
    // current while the window loads.
    TestCreator plain(Code("Test")), part(Code("Part"), true);
    QMResourceDatabase* one = AddResource(Code("Test"), 1);
    QMResourceDatabase* two = AddResource(Code("Part"), 2);
    QMResourceDatabase* empty = AddResource(Code("Test"), 3);
    for (QMResourceDatabase* node : {one, two, empty})
        ASSERT_EQ(node->OpenEditor(document, file, QMOpenWithOwnEditor), KRNoErr);
    EXPECT_EQ(EditorOf(one)->Window()->bytes, (Bytes{1, 1}));
    EXPECT_EQ(EditorOf(one)->Window()->currentFileAtLoad, application);
    EXPECT_EQ(EditorOf(two)->Window()->bytes, (Bytes{2, 2, 2}));
    EXPECT_EQ(EditorOf(two)->Window()->currentFileAtLoad, file) << "the part resource's file";
    EXPECT_EQ(KRGetCurrentResourceFile(), application) << "put back afterwards";
    EXPECT_EQ(EditorOf(empty)->Window()->bytes, Bytes()) << "an empty resource opens";
    EXPECT_EQ(EditorOf(empty)->Window()->loads, 1);
    for (QMResourceDatabase* node : {one, two, empty}) {
        EXPECT_FALSE(node->HoldsData());
        // Unlike a new resource, one read from the file opens without counting as a change, in the
        // editor or in the document.
        EXPECT_EQ(EditorOf(node)->GetChangeCount(), 0u);
    }
    EXPECT_EQ(document->GetChangeCount(), 0u);

    // A missing resource differs from an empty one: ID 3 has zero bytes and opens, while ID 77 is
    // not in the file, so the error comes back and no editor is left on the node.
    QMResourceDatabase* missing = AddResource(Code("Test"), 77);
    EXPECT_EQ(missing->OpenEditor(document, file, QMOpenWithOwnEditor), KRErrResourceNotFound);
    EXPECT_EQ(missing->GetEditor(), nullptr);
}

TEST_F(EditorFixture, TheWindowStartsAt600By50AndTheCascadePlacesIt)
{
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 1, nullptr, false);
    TKRCountedPtr<QMEditor> editor;
    // Built directly instead of through OpenEditor, so the window stays where CreateWindows puts
    // it and the cascade does not advance. That is why the next window still gets the first place,
    // (50, 400).
    TKRCountedPtrOut<QMEditor>(&editor).AdoptNew(
        new TestEditor(document, node, TKRDynamicString("Test 1")));
    editor->CreateWindows();
    EXPECT_EQ(TopLeft(static_cast<TestEditor*>(editor.Get())), TKRPoint(600, 50));
    EXPECT_EQ(editor->CountWindows(), 1u);
    editor->CloseAllWindows();
    app->DropQueued();

    EXPECT_EQ(OpenAnother(), TKRPoint(50, 400));
    EXPECT_EQ(OpenAnother(), TKRPoint(65, 430)) << "15 right, 30 down";
    EXPECT_EQ(OpenAnother(), TKRPoint(80, 460));
}

TEST_F(EditorFixture, TheCascadeStartsNewColumnsNearTheRightEdge)
{
    // R - 550 = 150 and R - 580 = 120: a window further right than 150 ends its column,
    // and a column start beyond 120 starts over at 80.
    UseScreen(TKRRect(0, 0, 700, 1024));
    TestCreator creator(Code("Test"));
    // The eighth window, at 155, is past 150 and ends the first column. The column start moves
    // from 50 to 80, and one step of 15 and 30 puts the next window at (95, 430). The following
    // start, 110, gives (125, 430). The one after would be 140, beyond 120, so it returns to 80
    // and the last window is at (95, 430) again.
    const std::vector<TKRPoint> expected = {
        {50, 400},  {65, 430},  {80, 460},  {95, 490},  {110, 520}, {125, 550},
        {140, 580}, {155, 610}, {95, 430},  {110, 460}, {125, 490}, {140, 520},
        {155, 550}, {125, 430}, {140, 460}, {155, 490}, {95, 430}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(OpenAnother(), expected[i]) << "window " << i + 1;
}

TEST_F(EditorFixture, AWindowOffTheMonitorsStartsANewColumnAt400)
{
    // The monitor ends at 600: no window of 200 pixels at y 400 has its corner on it.
    const TKRRect monitor(0, 0, 1280, 600);
    UseScreen(TKRRect(0, 0, 1280, 1024), &monitor);
    TestCreator creator(Code("Test"));
    // The place (50, 400) is refused, so the column start moves on by 30 and the window takes that
    // start itself, without the extra step. Each later window is refused in the same way, giving
    // 80, 110 and 140 at an unchanged height.
    EXPECT_EQ(OpenAnother(), TKRPoint(80, 400));
    EXPECT_EQ(OpenAnother(), TKRPoint(110, 400));
    EXPECT_EQ(OpenAnother(), TKRPoint(140, 400));
}

TEST_F(EditorFixture, TheCloseQuestionFollowsThePreferences)
{
    struct Case {
        const char* what;
        uint32_t behaviour;
        std::vector<int32_t> answers; // the alert's button: 0 Save, 1 Cancel, 2 Don't Save
        size_t alerts;
        bool closes;
        bool nodeHoldsBytes;
    };
    const Case cases[] = {
        {"asked, Save", 1, {0}, 1, true, true},
        {"asked, Don't Save", 1, {2}, 1, true, false},
        {"asked, Cancel", 1, {1}, 1, false, false},
        {"not asked: saved", 2, {}, 0, true, true},
    };
    TestCreator creator(Code("Test"));
    int32_t id = 1;
    for (const Case& c : cases) {
        QMGetPreferences()->closeBehaviour = c.behaviour;
        QMResourceDatabase* node = AddResource(Code("Test"), id++, nullptr, false);
        ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
        TestEditor* editor = EditorOf(node);
        // The new resource already counts as one change, so there is something to ask about; these
        // bytes let the check tell a save from a discard.
        editor->Window()->bytes = {9, 9};
        // Made anew in each round, so the count of alerts starts at zero.
        KFRecordingAlertPresenter alerts;
        for (int32_t answer : c.answers)
            alerts.Script({answer});
        EXPECT_EQ(editor->CanCloseWindows(), c.closes) << c.what;
        EXPECT_EQ(alerts.alerts.size(), c.alerts) << c.what;
        EXPECT_EQ(node->HoldsData(), c.nodeHoldsBytes) << c.what;
        if (c.nodeHoldsBytes) {
            EXPECT_EQ(BytesOf(node->GetData(), node->GetSize()), (Bytes{9, 9})) << c.what;
            EXPECT_TRUE(node->IsModified(2)) << c.what;
        }
        // Don't Save clears the count just as Save does. Only Cancel leaves the change standing,
        // and with it the open editor.
        EXPECT_EQ(editor->GetChangeCount(), c.closes ? 0u : 1u) << c.what;
    }
}

TEST_F(EditorFixture, ClosingTheWindowHandsTheBytesBackTellsTheDocumentOnceAndPostsTheClose)
{
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 128, nullptr, false);
    ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    // Holds a reference across the close, so that the editor can still be questioned after the
    // node has let it go.
    TKRCountedPtr<QMEditor> editor(EditorOf(node));
    EditorOf(node)->Window()->bytes = {4, 2};
    // Empties the queue of whatever the opening posted, so the single action counted below is the
    // one from the close.
    app->DropQueued();

    // The document closes its editors: unsaved bytes go to the node first.
    EXPECT_EQ(root.CloseEditors(), KRNoErr);
    EXPECT_EQ(node->GetEditor(), nullptr);
    EXPECT_EQ(BytesOf(node->GetData(), node->GetSize()), (Bytes{4, 2}));
    EXPECT_EQ(testDocument->closed, std::vector<QMEditor*>{editor.Get()}) << "'CDBE' once";
    EXPECT_EQ(editor->GetEditorWindow(), nullptr);
    EXPECT_EQ(editor->GetNode(), nullptr);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    auto* close = dynamic_cast<TKFCloseDocAction*>(app->fDeferredActions[0]);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetCommand(), 1031);
    EXPECT_EQ(close->GetDocument(), editor.Get());
    EXPECT_TRUE(node->IsModified(2));
}

TEST_F(EditorFixture, TheUsersCloseAsksThenClosesTheSameWay)
{
    QMGetPreferences()->closeBehaviour = 2;
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 128, nullptr, false);
    ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    // The counted pointer keeps the editor alive through its own window's close command.
    TKRCountedPtr<TestEditor> editor(EditorOf(node));
    editor->Window()->bytes = {1, 2, 3, 4};
    app->DropQueued();
    // The window's close command: it asks (here: saves unasked) and closes.
    EXPECT_TRUE(editor->Window()->DoCommand(KFCloseCommand));
    EXPECT_EQ(node->GetEditor(), nullptr);
    EXPECT_EQ(BytesOf(node->GetData(), node->GetSize()), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(testDocument->closed.size(), 1u);
    EXPECT_EQ(app->CountDeferredActions(), 1u);
}

TEST_F(EditorFixture, SaveAndSaveAsGoToTheDocument)
{
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 1, nullptr, false);
    ASSERT_EQ(node->OpenEditor(document, nullptr, QMOpenWithOwnEditor), KRNoErr);
    QMEditor* editor = EditorOf(node);
    EXPECT_TRUE(editor->DoCommand(KFSaveCommand));
    EXPECT_TRUE(editor->DoCommand(KFSaveAsCommand));
    app->DropQueued();
    // Must add nothing to the document's record, which the comparison below shows by listing the
    // two save commands alone.
    editor->DoCommand(KFRevertCommand);
    EXPECT_EQ(testDocument->commands, (std::vector<int32_t>{KFSaveCommand, KFSaveAsCommand}))
        << "revert stays with the editor";
}

TEST_F(EditorFixture, RevertLoadsTheNodesBytesAgain)
{
    ResourceFileBuilder b;
    b.Add(Code("Test"), 1, {7, 7});
    file = OpenReadWrite(tmp / "revert.rsrc", b);
    ASSERT_NE(file, nullptr);
    // Revert takes no file argument, so the document is given the file beforehand.
    testDocument->file = file;
    TestCreator creator(Code("Test"));
    QMResourceDatabase* node = AddResource(Code("Test"), 1);
    ASSERT_EQ(node->OpenEditor(document, file, QMOpenWithOwnEditor), KRNoErr);
    TestEditor* editor = EditorOf(node);
    editor->Window()->bytes = {0};
    // Both the wrong bytes and the count are set by hand, so the test sees each of them put back.
    editor->SetChangeCount(2);
    editor->Revert();
    EXPECT_EQ(editor->Window()->bytes, (Bytes{7, 7}));
    EXPECT_EQ(editor->GetChangeCount(), 0u);
    EXPECT_FALSE(node->HoldsData());
}

TEST_F(EditorFixture, AnEditorWithoutItsNodeRaisesWithItsLine)
{
    struct Case {
        const char* what;
        void (*run)(TestEditor*);
        int32_t line;
    };
    // All four raise the same error code from the same source name, so the value expected from
    // GetLine is what tells the operations apart.
    const Case cases[] = {
        {"show", [](TestEditor* e) { e->ShowWindows(); }, 464},
        {"close the window", [](TestEditor* e) { e->CloseOwnedWindow(e->Window()); }, 493},
        {"revert", [](TestEditor* e) { e->Revert(); }, 521},
        {"save", [](TestEditor* e) { e->DoSave(KFCloseCommand); }, 529},
    };
    for (const Case& c : cases) {
        TKRCountedPtr<TestEditor> editor;
        TKRCountedPtrOut<TestEditor>(&editor).AdoptNew(
            new TestEditor(document, nullptr, TKRDynamicString("Test 1")));
        editor->CreateWindows();
        // Holds the window separately, since it still has to be closed after the operation on the
        // editor has failed.
        TKRCountedPtr<TQMEditorWindow> window(editor->Window());
        try {
            c.run(editor);
            // Records the failure without leaving the test, so the window is still closed below
            // and the remaining cases run.
            ADD_FAILURE() << c.what << " went on without its node";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.what;
            EXPECT_STREQ(e.GetSourceFile(), "quillmark/core/QMEditor") << c.what;
            EXPECT_EQ(e.GetLine(), c.line) << c.what;
        }
        // A node again, so that the window can close as any other.
        QMResourceDatabase stand(Code("Test"), 1, 1, 0, 0, nullptr, nullptr, false);
        editor->fNode = &stand;
        window->Close();
    }

    // The base makes no window.
    TKRCountedPtr<QMEditor> base;
    TKRCountedPtrOut<QMEditor>(&base).AdoptNew(
        new QMEditor(document, nullptr, TKRDynamicString("Base")));
    try {
        base->CreateWindows();
        ADD_FAILURE() << "the base made a window";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrPureVirtualCall);
    }
    // Starts at a value other than zero, so the check proves that GetData writes the size even
    // when it returns no data.
    uint32_t size = 7;
    EXPECT_EQ(base->GetData(size), nullptr);
    EXPECT_EQ(size, 0u);
}

} // namespace qmeditortest
