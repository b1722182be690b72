/*
 * Passes each request to the matching maker and hands the document back as a TKFDocument.
 */
#include "core/QMCreateDocuments.h"

#include "core/KFDocument.h"
#include "core/QMDocument.h"
#include "core/QMTextEditor.h"

void QMCreateResourceDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file, TKFApplication* owner)
{
    out = nullptr;
    TKRCountedPtr<QMDocument> document;
    QMDocument::Create(document, file, owner);
    // Assigned only once Create has returned, so a raise leaves out null.
    out = document.Get();
}

void QMCreateTextDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file)
{
    QMCreateTextEditor(out, file);
}
