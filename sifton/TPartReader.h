// The extractor's part reader. A resource may name part classes that only the program
// which wrote it implements; the extractor then reads such a part as the registered
// ancestor its record names ('RClN') and keeps the record's class name, so that the
// part is written back under the name it was read with.
#pragma once

#include "parts/KFPartRegistry.h"

class TPartReader : public TKFPartReader {
public:
    TPartReader();
    ~TPartReader() override;

    // The record's class with its extension code; when that gives no part, the
    // ancestor, which must be registered (KFErrPartNotCreated otherwise).
    void CreatePart(TKRiostream& stream) override;
};

// The factory the extractor installs in g_KFPartReaderFactory: a new TPartReader owned
// by the caller, or null when none could be made.
TKFPartReader* CreatePartReader();

// Installs CreatePartReader in the part-reader hook for its lifetime and puts the
// value the hook held back on every path out, also when an exception ends the scope.
class TSetupAlternatePartReader {
public:
    TSetupAlternatePartReader();
    ~TSetupAlternatePartReader();
    TSetupAlternatePartReader(const TSetupAlternatePartReader&) = delete;
    TSetupAlternatePartReader& operator=(const TSetupAlternatePartReader&) = delete;

private:
    KFPartReaderFactory fSaved;
};
