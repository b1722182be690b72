// The editor's document: one resource file opened for editing. It holds the file's
// resources as a tree of database nodes and owns the editors of its resources.
#pragma once

#include "core/KFDocument.h"

class IKRFile;
class TKFApplication;
class TKRResourceFile;

class QMDocument : public TKFDocument {
public:
    // The application becomes the owner and next responder; the name is the file's
    // full path, or the framework's untitled name without a file.
    QMDocument(IKRFile* file, TKFApplication* application);
    ~QMDocument() override;

    // The open resource file, or null.
    virtual TKRResourceFile* GetResourceFile();
};
