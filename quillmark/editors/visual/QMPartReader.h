// The editor's part readers. A part resource names the class of every part it holds,
// also classes only the program that wrote it implements, and classes the editor
// registers but cannot edit. TPartReader falls back on the record's registered
// ancestor (the part palette reads with it); QMPartReader creates a class only when the
// editor knows a part kind for it and a plain node or leaf part otherwise, so that every
// part of any resource can be shown, selected and moved in the visual editor. Either
// keeps the record's class name as the part's stored class name (the framework's reader
// sets it), so the part is written back under the name it was read with.
#pragma once

#include "parts/KFPartRegistry.h"

// Where the readers' errors are raised from, and the line they name.
constexpr const char* QMPartReaderSourcePath = "quillmark/editors/QMPartReader";
constexpr int32_t QMPartReaderLineNoPart = 133;

class TPartReader : public TKFPartReader {
public:
    TPartReader();
    ~TPartReader() override;

    // The record's class with its extension, else the class with extension 0, else
    // the ancestor (with the extension when it is registered, 0 when not); no part at
    // all raises KRErrBadParameter (line 133).
    void CreatePart(TKRiostream& stream) override;
};

class QMPartReader : public TKFPartReader {
public:
    QMPartReader();
    ~QMPartReader() override;

    // The class when it has a part kind, else the ancestor when it has one (the chosen
    // class must be registered: KFErrPartNotCreated); with neither, a TKFNodePart when
    // the registered ancestor is a node part, else a TKFLeafPart (an unregistered
    // ancestor raises KFErrPartNotCreated).
    void CreatePart(TKRiostream& stream) override;
};

// The factories installed in g_KFPartReaderFactory: a new reader owned by the caller,
// or null when none could be made.
TKFPartReader* QMCreateTPartReader();
TKFPartReader* QMCreatePartReader();

// Writes the saved factory back into the hook when the scope ends, on every path.
class QMRestorePartReaderFactory {
public:
    explicit QMRestorePartReaderFactory(KFPartReaderFactory saved) : fSaved(saved) {}
    ~QMRestorePartReaderFactory() { g_KFPartReaderFactory = fSaved; }
    QMRestorePartReaderFactory(const QMRestorePartReaderFactory&) = delete;
    QMRestorePartReaderFactory& operator=(const QMRestorePartReaderFactory&) = delete;

private:
    KFPartReaderFactory fSaved;
};

// The hook holds the factory while the scope lasts and what it held before afterwards.
class QMInstallPartReaderFactory {
public:
    explicit QMInstallPartReaderFactory(KFPartReaderFactory factory)
        : fRestore(g_KFPartReaderFactory)
    {
        g_KFPartReaderFactory = factory;
    }

private:
    QMRestorePartReaderFactory fRestore;
};
