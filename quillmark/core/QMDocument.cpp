#include "core/QMDocument.h"

#include "KRDynamicString.h"
#include "KRFile.h"
#include "core/KFApplication.h"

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

TKRResourceFile* QMDocument::GetResourceFile() { return nullptr; }
