// One row of a path table: a path (and whether it names a folder) with every part the
// path rules give for it.
#pragma once

struct KRPathCase {
    const char* path;
    bool isFolder;
    const char* pathName;
    const char* name;
    const char* folderPath;
    const char* parentPath;
    const char* baseName;
    const char* extension;
    const char* url;
};
