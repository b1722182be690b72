// The documents the application makes for the files it opens: a text document for a
// file of type 'Text', a resource-file document for any other.
#pragma once

#include "KRCountedPtrHelper.h"

class IKRFile;
class TKFApplication;
class TKFDocument;

// The documents come with their own work (the resource-file document and its window;
// the text document); until then both make none, and out is left empty.
void QMCreateResourceDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file,
                              TKFApplication* owner);
void QMCreateTextDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file);
