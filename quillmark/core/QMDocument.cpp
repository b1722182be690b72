#include "core/QMDocument.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "core/KFApplication.h"
#include "core/KFCode.h"
#include "core/QMClassRegistrations.h"
#include "core/QMEditor.h"
#include "core/QMWindow.h"
#include "lists/KFListPart.h"
#include "windows/KFAlert.h"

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
        document->fWindow->Open(file, name);
        QMInstallDocumentResourceFinder();
    } catch (const TKRException&) {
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
    TKRCountedPtr<TQMWindow> window(fWindow);
    KRErr result = KRNoErr;
    switch (command) {
    case KFSaveCommand:
    case KFCloseCommand:
    case KFQuitCommand:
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
        SetChangeCount(0);
        return;
    }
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
    LetWindowGo();
    TKFDocument::CloseAllWindows();
}

void QMDocument::DiscardChanges()
{
    TKFDocument::DiscardChanges();
    if (fWindow)
        fWindow->ClearModified();
}

bool QMDocument::UsesFile(IKRFile* file)
{
    return file && fWindow && fWindow->GetFile() && fWindow->GetFile()->IsSameFile(file);
}

uint8_t QMDocument::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code == QMEditorClosedMessage && fWindow)
        return fWindow->HandleMessage(code, sender, data);
    return TKFDocument::HandleMessage(code, sender, data);
}

TKRResourceFile* QMDocument::GetResourceFile()
{
    return fWindow ? fWindow->GetResourceFile() : nullptr;
}

void QMDocument::ExportStrings() {}
