// The saved file against the sample's tables with the walk's edits, through the core's
// resource reader and the editor's part reader.
#pragma once

#include <string>
#include <vector>

#include "KRFileInfo.h"

// The file's type and creator, and whether they could be read.
struct WalkFileKind {
    bool read = false;
    uint32_t type = 0;
    uint32_t creator = 0;
};
WalkFileKind ReadFileKind(const std::string& file);

// One line per difference; empty when the file is what the walk should have saved.
std::vector<std::string> CompareSavedFile(const std::string& file, const WalkFileKind& before);
