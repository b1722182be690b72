// The documents the application makes for the files it opens: a text document for a
// file of type 'Text', a resource-file document for any other.
#pragma once

#include "KRCountedPtrHelper.h"

class IKRFile;
class TKFApplication;
class TKFDocument;

// A resource-file document on the file (none: untitled), its window open; a failure
// raises and leaves out empty.
void QMCreateResourceDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file,
                              TKFApplication* owner);
// A text document (QMTextEditor) on the file, its window loaded; a failure raises and
// leaves out empty.
void QMCreateTextDocument(TKRCountedPtr<TKFDocument>& out, IKRFile* file);
