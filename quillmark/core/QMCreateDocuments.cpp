#include "core/QMCreateDocuments.h"

#include "core/KFDocument.h"

void QMCreateResourceDocument(TKRCountedPtr<TKFDocument>& out, IKRFile*, TKFApplication*)
{
    out = nullptr;
}

void QMCreateTextDocument(TKRCountedPtr<TKFDocument>& out, IKRFile*) { out = nullptr; }
