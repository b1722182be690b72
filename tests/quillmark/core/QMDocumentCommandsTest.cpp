// The resource commands over two documents: copy and paste between them (a taken id
// takes the next free one, a new type gets its row), duplicate, clear, info, new
// resources both ways and rewrite, none of them undone by Undo; both files saved and
// read again hold exactly what the commands made. Empty resources travel like others,
// clearing a never-saved resource open in its editor removes it once, and a copy that
// finds no bytes says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/QMDialogs.h"
#include "core/QMEditor.h"
#include "support/RecordTestSupport.h"
#include "windows/KFDialog.h"

#include "QMDocumentTestSupport.h"

namespace qmdocumentcommandstest {

using namespace qmtest;
using records::Code;

class ResourceCommands : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        UseEditorCreators();
        AddCreator(Code("abcd"));
        AddCreator(Code("Othr"));
    }
    // The dialog the modal run shows now.
    template <class Dialog> static Dialog* ShownDialog()
    {
        for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i)
            if (auto* dialog = dynamic_cast<Dialog*>(TKFBaseWindow::GetWindowListEntry(i)))
                if (dialog->IsShown())
                    return dialog;
        return nullptr;
    }
    static void SetText(TKFLeafPart* root, uint32_t id, const char* text)
    {
        auto* field = dynamic_cast<TKFEditTextPart*>(root->FindPartByIDPtr(int32_t(id), nullptr));
        ASSERT_NE(field, nullptr) << id;
        field->SetValueAsString(TKRDynamicString(text), true);
    }
    static void Tick(TKFLeafPart* root, uint32_t id)
    {
        auto* box = dynamic_cast<TKFCheckboxPart*>(root->FindPartByIDPtr(int32_t(id), nullptr));
        ASSERT_NE(box, nullptr) << id;
        box->SetChecked(true, true);
    }
    // The info dialog answered: step changes its controls, then OK.
    void AnswerInfo(std::function<void(TQMInfoDlg*)> step)
    {
        Then([step] {
            TQMInfoDlg* dialog = ShownDialog<TQMInfoDlg>();
            ASSERT_NE(dialog, nullptr);
            step(dialog);
            KFPressButtonPart(dialog, KFCode("OkBt"));
        });
    }
    std::vector<std::vector<int32_t>> AllIDs(TQMWindow* window)
    {
        std::vector<std::vector<int32_t>> out;
        QMDatabase* root = window;
        for (uint32_t t = 0; t < root->GetChildCount(); ++t) {
            std::vector<int32_t> ids;
            for (uint32_t r = 0; r < root->GetChild(t)->GetChildCount(); ++r)
                ids.push_back(
                    static_cast<QMResourceDatabase*>(root->GetChild(t)->GetChild(r))->GetID());
            out.push_back(ids);
        }
        return out;
    }
};

std::string NameOf(QMResourceDatabase* node)
{
    const TKRDynamicString* name = node ? node->GetName() : nullptr;
    return name ? std::string(name->GetCString(), name->GetByteLength()) : std::string();
}

TEST_F(ResourceCommands, TwoDocumentsEditedAndSavedHoldExactlyWhatTheCommandsMade)
{
    ResourceFileBuilder a;
    a.Add(Code("abcd"), 1, {1});
    a.AddNamed(Code("abcd"), 2, "two", {2, 2}, QMAttributePurgeable);
    a.Add(Code("abcd"), 3, {});
    a.Add(Code("Othr"), 10, {0xAA});
    ResourceFileBuilder b;
    b.Add(Code("abcd"), 1, {0x10});
    b.Add(Code("STR#"), 128, {0, 0});
    const std::string pathA = Write("a.rsrc", a);
    const std::string pathB = Write("b.rsrc", b);
    QMDocument* documentA = Open(pathA);
    QMDocument* documentB = Open(pathB);
    ASSERT_TRUE(documentA && documentB);
    TQMWindow* windowA = WindowOf(documentA);
    TQMWindow* windowB = WindowOf(documentB);

    // Copy 1 and the empty 3 of A, paste them into B, where 1 is taken.
    SelectResources(windowA, {1, 3});
    windowA->DoCommand(QMCopyCommand);
    ASSERT_EQ(QMGetResourceScrap().size(), 2u);
    EXPECT_TRUE(alerts.alerts.empty()) << "an empty resource copies";
    SelectResources(windowB, {});
    windowB->DoCommand(QMPasteCommand);
    EXPECT_EQ(ShownIDs(windowB), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(BytesOf(Find(windowB, Code("abcd"), 2)->GetData(), 1), (Bytes{1}));
    EXPECT_EQ(Find(windowB, Code("abcd"), 3)->GetSize(), 0u);
    EXPECT_EQ(documentB->GetChangeCount(), 2u) << "change 23267 for each";

    // Another type into B: a new type row.
    ChooseType(windowA, Code("Othr"));
    SelectResources(windowA, {10});
    windowA->DoCommand(QMCopyCommand);
    FocusTypes(windowB);
    windowB->DoCommand(QMPasteCommand);
    EXPECT_EQ(TypeTexts(windowB), (std::vector<std::string>{"abcd", "Othr", "STR#"}));
    EXPECT_EQ(windowB->GetTypeList()->GetCellCount(), 3);
    EXPECT_EQ(ShownIDs(windowB), std::vector<int32_t>{10}) << "the pasted type is shown";

    // Duplicate B's 2 (the next free id is 4), then clear B's 1 (in the file) and 4.
    ChooseType(windowB, Code("abcd"));
    SelectResources(windowB, {2});
    windowB->DoCommand(QMDuplicateCommand);
    EXPECT_EQ(ShownIDs(windowB), (std::vector<int32_t>{1, 2, 3, 4}));
    SelectResources(windowB, {1, 4});
    windowB->DoCommand(QMClearCommand);
    EXPECT_EQ(ShownIDs(windowB), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(windowB->CountPendingDeletions(), 1u) << "only the one in the file";

    // Info in A: a name alone keeps id and attributes; a taken id is refused, the rest
    // changes.
    ChooseType(windowA, Code("abcd"));
    SelectResources(windowA, {2});
    AnswerInfo([](TQMInfoDlg* dialog) { SetText(dialog, QMPartInfoName, "renamed"); });
    windowA->DoCommand(QMResourceInfoCommand);
    QMResourceDatabase* two = Find(windowA, Code("abcd"), 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(NameOf(two), "renamed");
    EXPECT_EQ(two->GetAttributes(), QMAttributePurgeable);
    SelectResources(windowA, {1});
    AnswerInfo([](TQMInfoDlg* dialog) {
        SetText(dialog, QMPartResourceID, "2");
        SetText(dialog, QMPartInfoName, "one");
        Tick(dialog, QMPartLocked);
    });
    alerts.alerts.clear();
    windowA->DoCommand(QMResourceInfoCommand);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Not a unique ID."});
    QMResourceDatabase* one = Find(windowA, Code("abcd"), 1);
    ASSERT_NE(one, nullptr) << "the old id kept";
    EXPECT_EQ(NameOf(one), "one");
    EXPECT_EQ(one->GetAttributes(), QMAttributeLocked);
    EXPECT_TRUE(one->IsModified(2));

    // New resources: from the dialog with the type list focused, and the next free id
    // of the shown type with the resource list focused.
    FocusTypes(windowA);
    Then([] {
        TQMNewDlg* dialog = ShownDialog<TQMNewDlg>();
        ASSERT_NE(dialog, nullptr);
        SetText(dialog, QMPartTypeText, "abcd");
        SetText(dialog, QMPartNewName, "made");
        KFPressButtonPart(dialog, KFCode("OkBt"));
    });
    windowA->DoCommand(QMNewResourceCommand);
    QMResourceDatabase* made = Find(windowA, Code("abcd"), 128);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(NameOf(made), "made");
    EXPECT_NE(made->GetEditor(), nullptr) << "opened in its editor";
    KFSetFirstResponder(windowA->GetResourceList()->AsResponder());
    windowA->DoCommand(QMNewResourceCommand);
    ASSERT_NE(Find(windowA, Code("abcd"), 129), nullptr);
    EXPECT_EQ(ShownIDs(windowA), (std::vector<int32_t>{1, 2, 3, 128, 129}));

    // Rewrite through the editor: the node takes the bytes the editor writes.
    SelectResources(windowA, {3});
    windowA->DoCommand(QMRewriteCommand);
    QMResourceDatabase* three = Find(windowA, Code("abcd"), 3);
    EXPECT_EQ(three->GetEditor(), nullptr);
    EXPECT_TRUE(three->HoldsData());
    EXPECT_EQ(three->GetSize(), 0u);

    // Undo reverses none of it.
    const auto beforeA = AllIDs(windowA);
    const auto beforeB = AllIDs(windowB);
    windowA->DoCommand(KFUndoCommand);
    windowB->DoCommand(KFUndoCommand);
    EXPECT_EQ(AllIDs(windowA), beforeA);
    EXPECT_EQ(AllIDs(windowB), beforeB);
    EXPECT_NE(Find(windowA, Code("abcd"), 128), nullptr);

    alerts.alerts.clear();
    documentA->DoSave(KFSaveCommand);
    documentB->DoSave(KFSaveCommand);
    EXPECT_TRUE(alerts.alerts.empty()) << (alerts.alerts.empty() ? "" : alerts.alerts[0].message);
    EXPECT_EQ(documentA->GetChangeCount(), 0u);
    EXPECT_EQ(documentB->GetChangeCount(), 0u);
    documentA->CloseNow();
    documentB->CloseNow();

    Listing expectedA;
    expectedA[{Code("abcd"), 1}] = {{1}, "one", QMAttributeLocked};
    expectedA[{Code("abcd"), 2}] = {{2, 2}, "renamed", QMAttributePurgeable};
    expectedA[{Code("abcd"), 3}] = {{}, "", 0};
    expectedA[{Code("abcd"), 128}] = {{1, 2, 3}, "made", 0};
    expectedA[{Code("abcd"), 129}] = {{1, 2, 3}, "", 0};
    expectedA[{Code("Othr"), 10}] = {{0xAA}, "", 0};
    EXPECT_EQ(ListFile(pathA), expectedA);
    Listing expectedB;
    expectedB[{Code("abcd"), 2}] = {{1}, "", 0};
    expectedB[{Code("abcd"), 3}] = {{}, "", 0};
    expectedB[{Code("Othr"), 10}] = {{0xAA}, "", 0};
    expectedB[{Code("STR#"), 128}] = {{0, 0}, "", 0};
    EXPECT_EQ(ListFile(pathB), expectedB);
}

TEST_F(ResourceCommands, ClearingANeverSavedResourceOpenInItsEditorRemovesItOnce)
{
    ResourceFileBuilder b;
    b.Add(Code("abcd"), 1, {1});
    QMDocument* document = Open(Write("clear.rsrc", b));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    KFSetFirstResponder(window->GetResourceList()->AsResponder());
    window->DoCommand(QMNewResourceCommand);
    QMResourceDatabase* fresh = Find(window, Code("abcd"), 128);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->GetEditor(), nullptr);
    // Its editor's changes undone: closing it leaves the node without bytes, and the
    // window drops it on 'CDBE' while Clear closes the editor.
    fresh->GetEditor()->SetChangeCount(0);
    ASSERT_EQ(Find(window, Code("abcd"), 1)->OpenEditor(document, window->GetResourceFile(), 0),
              KRNoErr);
    SelectResources(window, {1, 128});
    window->DoCommand(QMClearCommand);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(ShownIDs(window), std::vector<int32_t>{});
    EXPECT_EQ(window->GetResourceList()->GetCellCount(), 0);
    EXPECT_EQ(window->CountPendingDeletions(), 1u);
    document->DoSave(KFSaveCommand);
    document->CloseNow();
    EXPECT_EQ(ListFile(tmp / "clear.rsrc"), Listing());
}

TEST_F(ResourceCommands, ACopyWithoutBytesIsAlertedAndAnEmptySelectionKeepsTheScrap)
{
    ResourceFileBuilder b;
    b.Add(Code("abcd"), 1, {1});
    b.Add(Code("abcd"), 2, {2});
    QMDocument* document = Open(Write("copy.rsrc", b));
    ASSERT_NE(document, nullptr);
    TQMWindow* window = WindowOf(document);
    // A resource the map lists but the file cannot give: its bytes are not copied.
    Find(window, Code("abcd"), 2)->SetFileID(99);
    SelectResources(window, {1, 2});
    window->DoCommand(QMCopyCommand);
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{"Not all selected resources could be copied."});
    ASSERT_EQ(QMGetResourceScrap().size(), 1u);
    EXPECT_EQ(QMGetResourceScrap()[0].id, 1);
    // Nothing selected: the scrap stays.
    SelectResources(window, {});
    window->DoCommand(QMCopyCommand);
    EXPECT_EQ(QMGetResourceScrap().size(), 1u);
}

} // namespace qmdocumentcommandstest
