// The round trip of a resource editor, which every editor's tests make: a resource file
// laid out by the builder is opened as a document, a resource's editor is opened through
// its row, edited (with Undo and Redo where the editor has actions), the document is
// saved and closed, the file is opened again and what it holds is compared (the whole
// file too, through the tests' own reader of the format), and the
// editor opened again hands the same bytes back. A save through a file that fails part
// way must leave the file byte for byte.
//
// Every step is also there on its own, for the tests that need another order:
//   QMDocument* doc = OpenFile(builder);
//   QMEditor* editor = OpenEditor(KFCode("STR#"), 128);
//   ... edit through the editor's window, Undo(editor), Redo(editor) ...
//   Save();
//   Reopen();
//   EXPECT_EQ(Stored(KFCode("STR#"), 128), expected);
// The edits a test makes post actions as the keys and buttons do; Perform runs them, as
// the event loop would. A test of the quillmark test program may use it: it reads the
// built program data.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KRFile.h"
#include "core/KFApplication.h"
#include "core/KFStandardActions.h"
#include "core/QMEditor.h"
#include "core/QMEditorWindow.h"
#include "quillmark/core/QMDocumentTestSupport.h"
#include "support/KRFailingFileFactory.h"
#include "support/ResourceFileReader.h"

namespace qmtest {

// A resource of the built program data ("Quillmark.dat") with the first occurrence of one
// text replaced: an editor's part tree without one of its parts, or of another class.
// Empty when the resource or the text is missing.
inline Bytes QMProgramResource(uint32_t type, int16_t id, const std::string& from,
                               const std::string& to)
{
    TKRCountedPtr<IKRFile> path;
    KRNewFile(&path);
    path->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile data(path, false, false);
    TKRResourceHandle* handle = nullptr;
    if (data.GetResourceHere(type, id, handle, true) != KRNoErr || !handle)
        return Bytes();
    std::string text(reinterpret_cast<const char*>(handle->GetData()), handle->GetSize());
    handle->Release();
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return Bytes();
    text.replace(at, from.size(), to);
    return Bytes(text.begin(), text.end());
}
// The token of a part ID as the part writer writes it, for QMProgramResource.
inline std::string QMPartIDToken(uint32_t id) { return "PIDT " + std::to_string(int32_t(id)); }

class QMEditorRoundTrip : public DocumentFixture {
protected:
    // The editor's own creators.
    void SetUp() override
    {
        DocumentFixture::SetUp();
        UseEditorCreators();
    }

    // ---- the file and the document
    // The builder's file written and opened as the document; null when it did not open.
    QMDocument* OpenFile(const ResourceFileBuilder& file)
    {
        WriteFile(file);
        fDocument = Open(fPath);
        return fDocument;
    }
    // The builder's file written (a document open on it is closed first), not opened.
    void WriteFile(const ResourceFileBuilder& file)
    {
        CloseDocument();
        fPath = Write(kFileName, file);
    }
    // The document on the file written last; null when it did not open.
    QMDocument* OpenWritten()
    {
        CloseDocument();
        fDocument = Open(fPath);
        return fDocument;
    }
    // The open document closed without saving and the file opened again.
    QMDocument* Reopen() { return OpenWritten(); }
    // Closed as a person closes it after a question answered Don't Save; what was not
    // saved never reaches the file.
    void CloseDocument()
    {
        if (fDocument)
            fDocument->CloseNow();
        fDocument = nullptr;
        Perform();
    }
    QMDocument* Document() const { return fDocument; }
    const std::string& Path() const { return fPath; }
    // The file on disk, byte for byte.
    std::string FileBytes() const { return KRReadWholeFile(fPath); }
    // The resource's bytes in the file on disk (empty when it is not there). The file is
    // read as it lies: a document open on it keeps it from being read.
    Bytes Stored(uint32_t type, int16_t id) const
    {
        const Listing listing = ListFile(fPath);
        const auto found = listing.find({type, id});
        return found == listing.end() ? Bytes() : found->second.bytes;
    }
    bool IsStored(uint32_t type, int16_t id) const { return ListFile(fPath).count({type, id}) > 0; }
    // The file on disk through the tests' own reader of the format.
    ResourceFileImage FileImage() const
    {
        const std::string bytes = FileBytes();
        return ReadResourceFile(Bytes(bytes.begin(), bytes.end()));
    }

    // ---- the editor
    // The resource's editor, opened through its node as its row opens it; null when the
    // resource is missing or the opening raised (its code in lastError).
    QMEditor* OpenEditor(uint32_t type, int16_t id, int32_t mode = QMOpenWithOwnEditor)
    {
        lastError = KRNoErr;
        if (!fDocument)
            return nullptr;
        TQMWindow* window = WindowOf(fDocument);
        QMResourceDatabase* node = Find(window, type, id);
        if (!node) {
            lastError = KRErrResourceNotFound;
            return nullptr;
        }
        try {
            lastError = window->OpenResource(node, mode);
        } catch (const TKRException& e) {
            lastError = e.GetCode();
        }
        return lastError == KRNoErr ? node->GetEditor() : nullptr;
    }
    // The editor's window as its own class, or null.
    template <class W> static W* EditorWindow(QMEditor* editor)
    {
        return editor ? dynamic_cast<W*>(editor->GetEditorWindow()) : nullptr;
    }
    // The editor of the resource that is open now, or null.
    QMEditor* OpenEditorOf(uint32_t type, int16_t id) const
    {
        QMResourceDatabase* node = fDocument ? Find(WindowOf(fDocument), type, id) : nullptr;
        return node ? node->GetEditor() : nullptr;
    }
    // The editor's window closed as its close box closes it; false when it refused. With
    // unsaved changes and the close behaviour 1 the question comes first (the alerts'
    // script answers it: Save unless told otherwise).
    bool CloseEditor(QMEditor* editor)
    {
        TQMEditorWindow* window = editor ? editor->GetEditorWindow() : nullptr;
        if (!window)
            return false;
        TKRCountedPtr<QMEditor> held(editor);
        const bool closed = window->TryClose();
        Perform();
        return closed;
    }

    // ---- edits, undo and saving, as the event loop runs them
    // What is queued (posted edits, undo and redo, closing actions) performed.
    void Perform()
    {
        for (int pass = 0; pass < 64 && app->fDeferredActions.GetCount() > 0; ++pass)
            app->RunDeferredActions();
    }
    // Undo (1101) or Redo (1102) of the editor's window, performed; false when its
    // history had nothing to undo or redo.
    bool Undo(QMEditor* editor) { return UndoOrRedo(editor, KFUndoCommand); }
    bool Redo(QMEditor* editor) { return UndoOrRedo(editor, KFRedoCommand); }
    bool CanUndo(QMEditor* editor) const
    {
        return editor && editor->GetEditorWindow() && editor->GetEditorWindow()->GetUndoAction();
    }
    // Save of the document as its File menu gives it.
    void Save()
    {
        if (fDocument)
            fDocument->DoSave(KFSaveCommand);
        Perform();
    }

    // ---- the whole trip
    using Edit = std::function<void(QMEditor*)>;

    // The file opened, the resource's editor opened and edited, the document saved and
    // closed; then the file holds expected for the resource and every other resource as
    // it was, and the editor opened on the file again hands expected back unchanged.
    // The mode opens another editor than the type's own (QMOpenWith...).
    void RoundTrip(const ResourceFileBuilder& file, uint32_t type, int16_t id, const Edit& edit,
                   const Bytes& expected, int32_t mode = QMOpenWithOwnEditor)
    {
        WriteFile(file);
        Listing wanted = ListFile(fPath);
        ASSERT_EQ(wanted.count({type, id}), 1u) << "the resource is in the file";
        wanted[{type, id}].bytes = expected;
        const ResourceFileImage original = FileImage();
        ASSERT_NE(original.Find(type, id), nullptr);
        ReadResource edited = *original.Find(type, id);
        edited.data = expected;
        ASSERT_NE(OpenWritten(), nullptr);
        QMEditor* editor = OpenEditor(type, id, mode);
        ASSERT_NE(editor, nullptr) << "opening raised 0x" << std::hex << lastError;
        edit(editor);
        Perform();
        Save();
        EXPECT_TRUE(alerts.alerts.empty()) << AlertTexts().front();
        CloseDocument();
        EXPECT_EQ(ListFile(fPath), wanted);
        EXPECT_TRUE(SavedWithOnly(original, FileImage(), {{{type, id}, edited}}));

        ASSERT_NE(Reopen(), nullptr);
        editor = OpenEditor(type, id, mode);
        ASSERT_NE(editor, nullptr) << "opening again raised 0x" << std::hex << lastError;
        uint32_t size = 0;
        void* bytes = editor->GetEditorWindow()->GetData(size);
        EXPECT_NE(bytes, nullptr) << "bytes even for an empty resource";
        EXPECT_EQ(BytesOf(bytes, size), expected) << "what the editor shows after reopening";
        KRFree(bytes);
        CloseDocument();
    }

    // The edit saved through a file that fails at its first, second, ... write, for
    // every write a clean save makes: each save is alerted as failed, and the file stays
    // byte for byte, also once the document is closed.
    void ExpectFailingSavesLeaveTheFile(const ResourceFileBuilder& file, uint32_t type, int16_t id,
                                        const Edit& edit, int32_t mode = QMOpenWithOwnEditor)
    {
        uint32_t writes = 0;
        {
            KRFailingFileFactory counting;
            ASSERT_NE(OpenFile(file), nullptr);
            QMEditor* editor = OpenEditor(type, id, mode);
            ASSERT_NE(editor, nullptr) << "opening raised 0x" << std::hex << lastError;
            edit(editor);
            Perform();
            Save();
            ASSERT_TRUE(alerts.alerts.empty()) << AlertTexts().front();
            writes = counting.MostWrites();
            CloseDocument();
        }
        ASSERT_GE(writes, 1u) << "a clean save writes";
        for (uint32_t n = 1; n <= writes; ++n) {
            KRFailingFileFactory failing;
            WriteFile(file);
            const std::string before = FileBytes();
            ASSERT_NE(OpenWritten(), nullptr) << "write " << n;
            QMEditor* editor = OpenEditor(type, id, mode);
            ASSERT_NE(editor, nullptr) << "write " << n;
            edit(editor);
            Perform();
            alerts.alerts.clear();
            failing.failWriteAt = n;
            Save();
            ASSERT_EQ(AlertTexts().size(), 1u) << "write " << n;
            EXPECT_EQ(AlertTexts()[0].rfind("Save failed with errror# ", 0), 0u)
                << "write " << n << ": " << AlertTexts()[0];
            EXPECT_EQ(FileBytes(), before) << "write " << n;
            CloseDocument();
            EXPECT_EQ(FileBytes(), before) << "write " << n << ", closed";
            alerts.alerts.clear();
        }
    }

private:
    static constexpr const char* kFileName = "roundtrip.rsrc";

    bool UndoOrRedo(QMEditor* editor, int32_t command)
    {
        TQMEditorWindow* window = editor ? editor->GetEditorWindow() : nullptr;
        if (!window)
            return false;
        TKFAction* entry =
            command == KFUndoCommand ? window->GetUndoAction() : window->GetRedoAction();
        if (!entry)
            return false;
        KFDispatchCommand(window, command);
        Perform();
        return true;
    }

    std::string fPath;
    QMDocument* fDocument = nullptr;
};

} // namespace qmtest
