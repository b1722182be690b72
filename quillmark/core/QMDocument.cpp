/*
 * Ties a resource-file document to its one window, which is also the root of the resource tree,
 * and saves, closes and exports strings through it. Create makes the document, loads the window
 * from the application's resources and opens the file in it, closing the window again if a step
 * throws. Most other methods pass their work to fWindow, which is null once the window has been
 * let go, so they test it first. Closing the window or the whole document goes through
 * LetWindowGo, which closes the editors before dropping the reference. ExportStrings builds its
 * text in memory by walking types and then resources, and writes it in one step.
 */
#include "core/QMDocument.h"

#include <cstdio>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "KRTranscoder.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMWindow.h"
#include "core/localizers/QMReplaceFileContents.h"
#include "lists/KFListPart.h"
#include "windows/KFAlert.h"

// The application is both the owner and the next responder. No window exists yet, as Create adds
// it. Without a file the name is a made-up untitled one.
QMDocument::QMDocument(IKRFile* file, TKFApplication* application)
{
    fParentOwner = application;
    SetNextResponder(application);
    TKRDynamicString name;
    if (file)
        file->GetPathName(name);
    else
        MakeUntitledName(name);
    SetName(name);
}

QMDocument::~QMDocument() = default;

void QMDocument::Create(TKRCountedPtr<QMDocument>& out, IKRFile* file, TKFApplication* application)
{
    out = nullptr;
    TKRCountedPtr<QMDocument> document;
    TKRCountedPtrOut<QMDocument>(&document).AdoptNew(new QMDocument(file, application));
    try {
        {
            // The window comes from the program's own resources.
            TKRSaveResourceFile savedFile;
            // This block ends before Open is called below, so savedFile is gone by the time the
            // document's own file is opened.
            if (application && application->GetResourceFiles())
                KRSetCurrentResourceFile(application->GetResourceFiles());
            TKRCountedPtr<TKFLeafPart> part;
            QMLoadWithOwnClass(TKRDynamicString(TQMWindow::kClassName), KFCode("Wind"),
                               QMDocumentWindowID, part);
            document->fWindow = dynamic_cast<TQMWindow*>(part.Get());
            if (!document->fWindow) {
                if (part)
                    part->AsPart()->Close();
                KRThrow(KRErrBadParameter, QMDocumentSourcePath, QMDocumentLineNoWindow);
            }
            document->AddWindow(document->fWindow);
        }
        TKRDynamicString name;
        document->GetName(name);
        // The file may be null, for an untitled document; the name then comes from
        // MakeUntitledName.
        document->fWindow->Open(file, name);
        QMInstallDocumentResourceFinder();
    } catch (const TKRException&) {
        // The local reference keeps the window alive while fWindow is cleared. Clearing it before
        // Close means that a call back into CloseOwnedWindow finds no window to let go a second
        // time.
        if (TKRCountedPtr<TQMWindow> window = document->fWindow) {
            document->fWindow = nullptr;
            window->Close();
        }
        throw;
    }
    out = document;
}

void QMDocument::NoteChange(int32_t change)
{
    TKFDocument::NoteChange(change);
    if (fWindow && fWindow->GetResourceList())
        fWindow->GetResourceList()->Invalidate();
}

// Calling this twice does no harm, as the second call finds fWindow null. It is cleared only after
// the editors are closed, so an editor-closed message that arrives meanwhile is still passed on by
// HandleMessage.
void QMDocument::LetWindowGo()
{
    if (!fWindow)
        return;
    TKRCountedPtr<TQMWindow> window(fWindow);
    window->CloseEditors();
    fWindow = nullptr;
}

void QMDocument::CloseOwnedWindow(TKFBaseWindow* window)
{
    // Only the document's own window is let go here, while the base class is told of whichever
    // window was passed.
    if (window && window == static_cast<TKFBaseWindow*>(fWindow.Get()))
        LetWindowGo();
    TKFDocument::CloseOwnedWindow(window);
}

void QMDocument::CreateWindows()
{
    if (fWindow)
        fWindow->Show(true, true);
}

void QMDocument::DoSave(int32_t command)
{
    if (!fWindow)
        return;
    // Holds the window through the save, even if fWindow is cleared meanwhile.
    TKRCountedPtr<TQMWindow> window(fWindow);
    KRErr result = KRNoErr;
    switch (command) {
    case KFSaveCommand:
    case KFCloseCommand:
    case KFQuitCommand:
        // A document without a resource file has nothing to save into, so Save, Close and Quit act
        // as Save As.
        result =
            window->GetResourceFile() ? window->Save(window->GetResourceFile()) : window->SaveAs(0);
        break;
    case KFSaveAsCommand:
        result = window->SaveAs(0);
        break;
    default:
        return;
    }
    if (result == KRNoErr) {
        // The count is reset only on success; after a failure the document still counts as
        // changed.
        SetChangeCount(0);
        return;
    }
    // A silent error shows no alert, but the changes stay counted.
    if (result == KRErrSilent)
        return;
    TKRDynamicString text("Save failed with errror# ");
    TKRDynamicString number;
    number.SetInteger(result);
    text.Append(number);
    KFShowAlert(text);
}

void QMDocument::CloseAllWindows()
{
    // Lets the editors close before the base class closes the windows.
    LetWindowGo();
    TKFDocument::CloseAllWindows();
}

void QMDocument::DiscardChanges()
{
    TKFDocument::DiscardChanges();
    // The window keeps its own modified state beside the document's change count, so both have to
    // be cleared.
    if (fWindow)
        fWindow->ClearModified();
}

bool QMDocument::UsesFile(IKRFile* file)
{
    return file && fWindow && fWindow->GetFile() && fWindow->GetFile()->IsSameFile(file);
}

uint8_t QMDocument::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Goes to the window instead of the base class; once the window is gone the message takes the
    // ordinary path.
    if (code == QMEditorClosedMessage && fWindow)
        return fWindow->HandleMessage(code, sender, data);
    return TKFDocument::HandleMessage(code, sender, data);
}

TKRResourceFile* QMDocument::GetResourceFile()
{
    return fWindow ? fWindow->GetResourceFile() : nullptr;
}

namespace {

// The text's characters in the transcoder's bytes, appended to out; a byte that starts
// no character carries none.
void AppendEncoded(TKRArray<uint8_t>& out, const TKRString& text, ITranscoder* transcoder)
{
    const char* p = text.GetCString();
    const char* end = p + text.GetByteLength();
    while (p < end) {
        const uint32_t length = KRUTF8SequenceLength(static_cast<uint8_t>(*p));
        // A sequence cut off by the end of the text is skipped byte by byte, so nothing past the
        // end is read. After "A", a lead byte asking for three with only two left is dropped, and
        // then its follower too.
        if (length == 0 || length > static_cast<uint32_t>(end - p)) {
            p += 1;
            continue;
        }
        // The result is held by reference, so its bytes are copied out before the next EncodeChar.
        const TKRArray<uint8_t>& encoded = transcoder->EncodeChar(KRDecodeUTF8Char(p));
        for (uint32_t i = 0; i < encoded.GetCount(); ++i)
            out.Append(encoded[i]);
        p += length;
    }
}

void AppendText(TKRArray<uint8_t>& out, const char* text, ITranscoder* transcoder)
{
    AppendEncoded(out, TKRDynamicString(text), transcoder);
}

void AppendNumber(TKRArray<uint8_t>& out, int32_t value, ITranscoder* transcoder)
{
    TKRDynamicString number;
    number.SetInteger(value);
    AppendEncoded(out, number, transcoder);
}

// The strings of one resource, its data loaded only while they are taken: data the
// node did not hold before goes again unless an editor works on it.
void CollectResourceStrings(QMEditorCreator* creator, QMResourceDatabase* node,
                            TKRResourceFile* file, QMStringList& out)
{
    // Has to be asked before LoadData, which changes the answer. It decides whether the data is
    // released afterwards.
    const bool held = node->HoldsData();
    if (!held) {
        bool loadedFromFile = false;
        bool created = false;
        const KRErr err = node->LoadData(file, loadedFromFile, created);
        if (err != KRNoErr)
            KR_THROW(err);
    }
    try {
        // Whatever is thrown here, the data loaded above is released on the same terms as on
        // success, and the exception goes on to the caller.
        creator->CollectNodeStrings(node, out);
    } catch (...) {
        if (!held && !node->GetEditor())
            KRFree(node->DetachData());
        throw;
    }
    if (!held && !node->GetEditor())
        KRFree(node->DetachData());
}

} // namespace

void QMDocument::ExportStrings()
{
    IKRFile* documentFile = fWindow ? fWindow->GetFile() : nullptr;
    // An untitled document has no path to name the export after.
    if (!documentFile)
        return;
    TKRCountedPtr<ITranscoder> roman;
    KRNewMacTranscoder(&roman);
    TKRDynamicString name;
    documentFile->GetName(name);
    // The whole text is made before the file is touched: a failure while collecting
    // leaves an earlier export as it was.
    TKRArray<uint8_t> text;
    AppendText(text, "Strings for", roman);
    AppendEncoded(text, name, roman);
    TKRResourceFile* resourceFile = GetResourceFile();
    // The window is the root of the resource tree: its children are the types.
    QMDatabase* root = fWindow.Get();
    for (uint32_t t = 0; t < root->GetChildCount(); ++t) {
        QMDatabase* typeNode = root->GetChild(t);
        if (!typeNode)
            continue;
        // Looked up once for each type. A type without a creator still gets its heading, but no
        // rows.
        QMEditorCreator* creator = QMFindEditorCreator(typeNode->GetKey());
        TKRDynamicString type;
        type.SetNumberOrCode(typeNode->GetKey(), true);
        AppendText(text, "\r", roman);
        AppendEncoded(text, type, roman);
        AppendText(text, " resources.\r", roman);
        for (uint32_t r = 0; r < typeNode->GetChildCount(); ++r) {
            auto* node = dynamic_cast<QMResourceDatabase*>(typeNode->GetChild(r));
            if (!node || !creator)
                continue;
            QMStringList strings;
            CollectResourceStrings(creator, node, resourceFile, strings);
            // Each string becomes one row, counted from 0 within its resource. The second string
            // of resource 128, "Hi", gives "Res ID #128", a tab, 1, a tab, Hi, a tab, a space and
            // a carriage return.
            for (uint32_t k = 0; k < strings.GetCount(); ++k) {
                AppendText(text, "Res ID #", roman);
                AppendNumber(text, node->GetID(), roman);
                AppendText(text, "\t", roman);
                AppendNumber(text, static_cast<int32_t>(k), roman);
                AppendText(text, "\t", roman);
                AppendEncoded(text, strings[k], roman);
                AppendText(text, "\t \r", roman);
            }
        }
    }
    TKRDynamicString path;
    documentFile->GetPathName(path);
    // Added to the full path, so an existing extension stays: "Demo.rsrc" exports to
    // "Demo.rsrc.strings" beside it.
    path.Append(TKRDynamicString(".strings"));
    // Covers only the writing; an error thrown while collecting passes to the caller without this
    // alert.
    try {
        TKRCountedPtr<IKRFile> exportFile;
        KRNewFile(&exportFile);
        KRErr err = exportFile->SetPathName(path.GetCString(), false);
        if (err != KRNoErr)
            KR_THROW(err);
        QMReplaceFileContents(exportFile.Get(), text.GetStorage(), text.GetCount(), false);
    } catch (const TKRException& e) {
        // The user asked for the file: say where it could not go, and why.
        TKRDynamicString message("The strings could not be exported to ");
        message.Append(path);
        message.Append(TKRDynamicString(" (error "));
        char code[16];
        // Always eight hex digits, so 5 reads 0x00000005. With the prefix and the terminator that
        // is 11 characters, within the 16 of the buffer.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.GetCode()));
        message.Append(TKRDynamicString(code));
        message.Append(TKRDynamicString(")."));
        KFShowAlert(message);
    }
}
