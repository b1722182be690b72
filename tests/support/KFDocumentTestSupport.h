// What the document tests share: a base document that records its save and revert
// hooks, a small file document whose content is one line of text, an application
// whose document factory makes those line documents, and a fixture with the string
// lists the documents read, a temporary folder for their files and a clean document
// list before and after each test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// The system header's macros would rename the file document's DeleteFile and the
// parts' GetClassName.
#undef DeleteFile
#undef GetClassName

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/KFDocument.h"
#include "core/KFFileDocument.h"
#include "core/KFFileHandler.h"
#include "KFTestApplication.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMenuBar.h"
#include "KRfstream.h"
#include "support/KFMemoryMenuBar.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"

constexpr uint32_t kText = 0x54455854; // 'TEXT'

// The code the call raised; 0x7FFFFFFF when it raised nothing (0 is a code a test may
// expect to be raised).
inline KRErr CodeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return 0x7FFFFFFF;
}

// A base document that records what the framework asks of it.
class KFRecordingDocument : public TKFDocument {
public:
    static void Create(TKRCountedPtr<KFRecordingDocument>& out)
    {
        TKRCountedPtrOut<KFRecordingDocument>(&out).AdoptNew(new KFRecordingDocument);
    }
    void DoSave(int32_t command) override
    {
        saves.push_back(command);
        if (saveCleans)
            SetChangeCount(0);
    }
    void Revert() override { ++reverts; }
    using TKFDocument::fChangeCount;

    std::vector<int32_t> saves;
    bool saveCleans = true;
    int32_t reverts = 0;
};

// An owner that counts the changes it is told of.
class KFChangeCountingOwner : public TKFOwner {
public:
    void NoteChange(int32_t command) override { told.push_back(command); }
    std::vector<int32_t> told;
};

// A file document whose content is one line: written as its bytes and a line end,
// read back up to the line end.
class KFLineDocument : public TKFFileDocument {
public:
    explicit KFLineDocument(IKRFile* file) : TKFFileDocument(file) {}
    static void Create(IKRFile* file, TKRCountedPtr<KFLineDocument>& out)
    {
        TKRCountedPtrOut<KFLineDocument>(&out).AdoptNew(new KFLineDocument(file));
    }

    void WriteContent(TKRiostream& stream, uint32_t, bool) override
    {
        ++contentWrites;
        stream.Write(line.data(), static_cast<int32_t>(line.size()));
        stream.Write("\r\n", 2);
    }
    void ReadContent(TKRiostream& stream, uint32_t) override
    {
        ++contentReads;
        if (failRead != KRNoErr)
            KR_THROW(failRead);
        TKRDynamicString text;
        stream.ReadLine(text, '\n');
        line.assign(text.GetCString(), text.GetByteLength());
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    bool IsStationery(uint32_t type) override
    {
        return stationeryType != 0 && type == stationeryType;
    }
    void CreateWindows() override
    {
        ++windowsCreated;
        if (failCreateWindows != KRNoErr)
            KR_THROW(failCreateWindows);
    }
    void FileWritten(IKRFile*, uint32_t, bool isCopy) override { written.push_back(isCopy); }
    // Edits the content as an action would.
    void Edit(const std::string& text)
    {
        line = text;
        NoteChange(1);
    }
    std::string Name()
    {
        TKRString255 name;
        GetName(name);
        return std::string(name.GetCString(), name.GetByteLength());
    }

    std::string line;
    uint32_t stationeryType = 0;
    KRErr failRead = KRNoErr;
    KRErr failCreateWindows = KRNoErr;
    int32_t contentWrites = 0;
    int32_t contentReads = 0;
    int32_t windowsCreated = 0;
    std::vector<bool> written;
};

// Makes line documents (unless told not to) and opens them for real.
class KFDocumentApplication : public KFTestApplication {
public:
    static void Create(TKRCountedPtr<KFDocumentApplication>& out)
    {
        TKRCountedPtrOut<KFDocumentApplication>(&out).AdoptNew(new KFDocumentApplication);
    }
    void CreateDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file,
                        uint32_t&) override
    {
        kinds.push_back(kind);
        if (!makesDocuments)
            return;
        TKRCountedPtr<KFLineDocument> document;
        KFLineDocument::Create(file, document);
        document->stationeryType = stationeryType;
        document->failRead = failRead;
        document->failCreateWindows = failCreateWindows;
        made.push_back(document.Get());
        if (keep)
            keep->push_back(TKRCountedPtr<TKFDocument>(document.Get()));
        out = document.Get();
    }
    void OpenDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file, uint32_t type,
                      bool visible, bool openAsCopy) override
    {
        TKFApplication::OpenDocument(out, kind, file, type, visible, openAsCopy);
    }

    bool makesDocuments = true;
    uint32_t stationeryType = 0;
    KRErr failRead = KRNoErr;
    KRErr failCreateWindows = KRNoErr;
    std::vector<int32_t> kinds;
    std::vector<KFLineDocument*> made; // not counted
    // When set, every document made is also held here (a failed opening lets go of it).
    std::vector<TKRCountedPtr<TKFDocument>>* keep = nullptr;
};

class DocumentTest : public testing::Test {
protected:
    static constexpr uint32_t kStrList = 0x53545223; // 'STR#'

    // The framework's texts: list 10001 (8 untitled, 9 and 10 the reasons, 12 and 13
    // the actions), 10005 (3 locked, 5 notice, 7 revert, 13 read-only), 10006 (the
    // button titles, unless left out) and 12000 (the question).
    static void AddStringLists(ResourceFileBuilder& builder, bool withButtonTitles)
    {
        builder.Add(kStrList, 10001,
                    KRStringListBytes({"-", "-", "-", "-", "-", "-", "-", "Untitled <<<n>>>",
                                       "closing", "quitting", "-", "saving", "reverting"}));
        builder.Add(kStrList, 10005,
                    KRStringListBytes({"-", "-", "^0 is locked; ^1 anyway?", "-",
                                       "^0 is open already", "-", "Revert ^0?", "-", "-", "-", "-",
                                       "-", "^0 is read-only. Replace it?"}));
        if (withButtonTitles)
            builder.Add(kStrList, 10006, KRStringListBytes({"Save", "Don't Save", "Cancel"}));
        builder.Add(kStrList, 12000, KRStringListBytes({"Save ^0 before ^1? [^2]"}));
    }

    void SetUp() override { StartWith(true); }

    void StartWith(bool withButtonTitles)
    {
        KRStartResourceFiles();
        KFClearDocumentList();
        KFResetUntitledCounter();
        KFDocumentApplication::Create(app);
        KFSetRootResponder(app);
        KFSetCurrentOwner(app);
        ResourceFileBuilder builder;
        AddStringLists(builder, withButtonTitles);
        TKRResourceFile* file = KROpenResourceImage(tmp / "app.rsrc", builder.Build());
        ASSERT_NE(file, nullptr);
        app->SetResourceFiles(file);
    }

    void TearDown() override
    {
        // The test's documents go before the application: each holds it as its parent owner.
        for (auto& document : held)
            document->CloseNow();
        held.clear();
        // Every document still listed closes; what the queue holds goes with it.
        while (KFCountDocuments() > 0) {
            TKRCountedPtr<TKFDocument> document(KFGetDocument(KFCountDocuments() - 1));
            document->CloseNow();
            document->UnregisterDocument();
        }
        KFCloseTestApplication(app);
        EXPECT_EQ(KFGetApplication(), nullptr) << "the application outlived its test";
        KFClearDocumentList();
        KFResetUntitledCounter();
        KRStartResourceFiles();
    }

    // A document opened from a file in the folder, or a new untitled one, held by the test.
    TKFDocument* OpenHeld(const std::string& name, bool visible, bool asCopy = false)
    {
        TKRCountedPtr<TKFDocument> document;
        app->OpenDocument(document, KFOpenDocumentCommand, FileAt(tmp / name), kText, visible,
                          asCopy);
        held.push_back(document);
        return document.Get();
    }
    TKFDocument* NewHeld()
    {
        TKRCountedPtr<TKFDocument> document;
        app->NewDocument(document, KFNewDocumentCommand);
        held.push_back(document);
        return document.Get();
    }

    // A new file object for the path.
    static TKRCountedPtr<IKRFile> FileAt(const std::string& path)
    {
        TKRCountedPtr<IKRFile> file;
        KRNewPlatformFile(&file);
        file->SetFullPathName(path.c_str(), false);
        return file;
    }

    // The file names in the temporary folder, sorted, without the application's own.
    std::vector<std::string> FolderContents() const
    {
        std::vector<std::string> names = tmp.Names();
        names.erase(std::remove(names.begin(), names.end(), "app.rsrc"), names.end());
        return names;
    }

    KRTempFolder tmp;
    TKRCountedPtr<KFDocumentApplication> app;
    // The document list holds no references: the test does.
    std::vector<TKRCountedPtr<TKFDocument>> held;
};

// UTF-8 signature.
inline const std::string kSignature = "\xEF\xBB\xBF";

// A menu bar kept in memory as the main bar while it lives, with the menus given.
class KFInstalledMemoryBar {
public:
    explicit KFInstalledMemoryBar(std::vector<KFMemoryMenuBar::Menu> menus)
    {
        TKRCountedPtrOut<KFMemoryMenuBar>(&bar).AdoptNew(new KFMemoryMenuBar(0));
        bar->menus = std::move(menus);
        KRSetMainMenuBar(bar);
    }
    ~KFInstalledMemoryBar() { KRSetMainMenuBar(nullptr); }
    KFInstalledMemoryBar(const KFInstalledMemoryBar&) = delete;
    KFInstalledMemoryBar& operator=(const KFInstalledMemoryBar&) = delete;

    static KFMemoryMenuBar::Menu MenuOf(int16_t id, std::vector<int32_t> commands)
    {
        KFMemoryMenuBar::Menu menu;
        menu.id = id;
        for (int32_t command : commands) {
            KFMemoryMenuBar::Item item;
            item.text = "item " + std::to_string(command);
            item.command = command;
            menu.items.push_back(item);
        }
        return menu;
    }

    TKRCountedPtr<KFMemoryMenuBar> bar;
};
