// The component-record upgrade: every 'COMP' resource of every resource file directly in
// a folder gets the current interface version. Each file is written anew through a
// temporary file that takes its place in one step once every record is upgraded, so a
// malformed record or a failed write ends the walk with that file as it was.
#pragma once

#include <cstdint>

#include "KRFile.h"
#include "KRFileTypeRecord.h"
#include "KRRecursiveFileIterator.h"

// The interface version the upgrade gives every record.
constexpr int32_t QMCurrentInterfaceVersion = 102;

class QMCOMPUpgradeIterator : public TRecursiveFileIterator {
public:
    // The folder ends with the separator. Sub-folders are not entered; the files are
    // those of the registry's resource-file type 'Rsrc', every file without it.
    explicit QMCOMPUpgradeIterator(const TKRString& folder);
    void VisitFile(IKRFile* file) override;

private:
    TKRFileTypeRecord fFilterRecord;
};

// A file that does not open as a resource file, or a record that does not read, raises
// its error.
void QMUpgradeCOMPResources(IKRFile* file);

// The tool-table entry.
void QMRunCOMPUpgrade(const TKRString& folder);
