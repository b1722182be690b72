// What the resource-file document tests share: an application whose resource file is
// the built "Quillmark.dat", a desktop on one monitor, the scripted pump and alerts,
// the editor's creators or recording ones, and documents opened on files laid out by
// the builder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "core/QMDocument.h"
#include "core/QMEditorCreator.h"
#include "core/QMPreferences.h"
#include "core/QMWindow.h"
#include "lists/KFListPart.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"

#include "QMEditorTestSupport.h"

namespace qmtest {

// Tests derive from this and call Write, then Open, and work on the window through the static
// helpers. Documents, recording creators and the desktop belong to the fixture, so a test holds
// plain pointers and leaves the cleaning up to TearDown.
class DocumentFixture : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        pump.input.tickStep = 1;
        monitors.reset(new KFScopedMonitors({TKRRect(0, 0, 1280, 1024)}));
        desktop.reset(new KFStandInDesktop(TKRRect(0, 0, 1280, 1024)));
        TKRCountedPtr<IKRFile> path;
        KRNewFile(&path);
        path->SetFullPathName(QM_DATA_FILE, false);
        // Handed to the application, and not deleted by the fixture. The open error is checked
        // first, so a missing data file stops the test here with its path.
        TKRResourceFile* data = new TKRResourceFile(path, false, false);
        ASSERT_EQ(data->GetOpenError(), KRNoErr) << QM_DATA_FILE;
        app->SetResourceFiles(data);
        QMMakePreferences();
        // The editor cascade, the window placement and the scrap are kept outside the fixture and
        // would carry over from one test to the next.
        QMResetEditorCascade();
        QMResetDocumentWindowPlacement();
        QMGetResourceScrap().clear();
    }
    void TearDown() override
    {
        // The documents are closed while the application, the desktop and the creators still
        // exist. Those that a test has closed already are in the list too.
        for (TKRCountedPtr<QMDocument>& document : documents)
            if (document)
                document->CloseNow();
        documents.clear();
        app->DropQueued();
        KFSetFirstResponder(nullptr);
        QMGetResourceScrap().clear();
        creators.clear();
        QMDeleteEditorCreators();
        // The reverse of SetUp: the desktop goes before the monitors it was set up on.
        desktop.reset();
        KFClearWindowList();
        monitors.reset();
        ApplicationTest::TearDown();
    }

    // The editor's own creators, then recording ones for the test's types.
    void UseEditorCreators() { QMMakeEditorCreators(); }
    // The fixture owns the creator. The pointer given back stays good when more are added, since
    // the vector moves the owners and not the creators.
    TestCreator* AddCreator(uint32_t type, bool partResource = false)
    {
        creators.emplace_back(new TestCreator(type, partResource));
        return creators.back().get();
    }

    // The path is returned even when the write fails, because ASSERT cannot be used in a function
    // with a result; the failure is still reported. An existing file of that name is overwritten.
    std::string Write(const std::string& name, ResourceFileBuilder builder)
    {
        const Bytes image = builder.Build();
        const std::string path = tmp / name;
        EXPECT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end()))) << path;
        return path;
    }
    // A document on the file at the path (empty: untitled); null when it did not open.
    QMDocument* Open(const std::string& path)
    {
        // Stays null for an empty path, which is how Create is asked for an untitled document.
        TKRCountedPtr<IKRFile> file;
        if (!path.empty()) {
            KRNewFile(&file);
            file->SetFullPathName(path.c_str(), false);
        }
        TKRCountedPtr<QMDocument> document;
        try {
            QMDocument::Create(document, file, app);
        } catch (const TKRException& e) {
            // Exceptions of other kinds pass through to the test. A later successful Open does not
            // reset the code.
            lastError = e.GetCode();
            return nullptr;
        }
        // This reference is what keeps the returned plain pointer good until TearDown, even after
        // the document is closed.
        documents.push_back(document);
        return document;
    }
    static TQMWindow* WindowOf(QMDocument* document) { return document->GetDocumentWindow(); }

    static std::vector<std::string> TypeTexts(TQMWindow* window)
    {
        std::vector<std::string> out;
        QMDatabase* root = window;
        for (uint32_t i = 0; i < root->GetChildCount(); ++i) {
            const uint32_t key = root->GetChild(i)->GetKey();
            // The key holds its first character in the top byte: 0x53545223 gives 'S', 'T', 'R',
            // '#'.
            out.push_back({char(key >> 24), char(key >> 16), char(key >> 8), char(key)});
        }
        return out;
    }
    static std::vector<int32_t> ShownIDs(TQMWindow* window)
    {
        std::vector<int32_t> ids;
        for (int32_t row = 0; row < window->GetResourceList()->GetCellCount(); ++row)
            if (QMResourceDatabase* node = window->GetShownResource(row))
                ids.push_back(node->GetID());
        return ids;
    }
    // The type's row chosen, as a click chooses it.
    static void ChooseType(TQMWindow* window, uint32_t type)
    {
        QMDatabase* root = window;
        for (uint32_t i = 0; i < root->GetChildCount(); ++i) {
            if (root->GetChild(i)->GetKey() != type)
                continue;
            window->GetTypeList()->SetAllSelected(false, false);
            // The child's index serves as the row, which relies on the tree and the type list
            // having the same order.
            window->GetTypeList()->SelectCell(int32_t(i), true, false);
            // Sent once the new row is in place, so that the window fills its resource list for
            // the finished selection.
            window->GetTypeList()->BroadcastValueChanged();
            return;
        }
        // Without this, a mistyped code would leave the old type shown and the test would go on
        // with the wrong resources.
        ADD_FAILURE() << "no such type";
    }
    // The shown type's resources of these ids selected, and the resource list focused.
    static void SelectResources(TQMWindow* window, const std::vector<int32_t>& ids)
    {
        // Ids that are not shown are passed over without a failure. An empty list of ids clears
        // the selection and still moves the focus.
        TKFListPart* list = window->GetResourceList();
        list->SetAllSelected(false, false);
        for (int32_t row = 0; row < list->GetCellCount(); ++row)
            for (int32_t id : ids)
                if (window->GetShownResource(row)->GetID() == id)
                    list->SelectCell(row, true, false);
        KFSetFirstResponder(list->AsResponder());
    }
    static void FocusTypes(TQMWindow* window)
    {
        KFSetFirstResponder(window->GetTypeList()->AsResponder());
    }
    // Searches the whole tree, not just the shown type, and gives null when the type or the id is
    // absent. The tree owns the node, so the pointer ends with the removal of the resource.
    static QMResourceDatabase* Find(TQMWindow* window, uint32_t type, int32_t id)
    {
        QMDatabase* root = window;
        for (uint32_t i = 0; i < root->GetChildCount(); ++i) {
            QMDatabase* node = root->GetChild(i);
            if (node->GetKey() != type)
                continue;
            for (uint32_t r = 0; r < node->GetChildCount(); ++r) {
                auto* resource = static_cast<QMResourceDatabase*>(node->GetChild(r));
                if (resource->GetID() == id)
                    return resource;
            }
        }
        return nullptr;
    }
    std::vector<std::string> AlertTexts() const
    {
        std::vector<std::string> out;
        for (const auto& alert : alerts.alerts)
            out.push_back(alert.message);
        return out;
    }
    void Then(std::function<void()> f) { app->PostAction(new KFScriptedStep(std::move(f))); }

    KFScriptedPump pump;
    KFRecordingAlertPresenter alerts;
    std::unique_ptr<KFScopedMonitors> monitors;
    // Declared after the monitors, so it is destroyed before them even if TearDown did not get to
    // reset it.
    std::unique_ptr<KFStandInDesktop> desktop;
    std::vector<std::unique_ptr<TestCreator>> creators;
    std::vector<TKRCountedPtr<QMDocument>> documents;
    KRErr lastError = KRNoErr;
};

} // namespace qmtest
