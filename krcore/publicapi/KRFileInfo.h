// What the file system says about one file or folder.
#pragma once

#include <cstdint>

struct TKRFileInfo {
    bool isFolder = false;
    bool isReadOnly = false;
    bool isHidden = false;
    uint64_t created = 0;  // Windows file time: 100 ns units since 1601-01-01
    uint64_t modified = 0; // time of the last write, same unit
    uint64_t size = 0;     // 0 for folders
    uint32_t type = 0;     // four-character file type code
    uint32_t creator = 0;  // four-character creator code
    // The platform's: a folder link (a reparse point), which walks never enter.
    bool isLink = false;
};
