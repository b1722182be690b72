// A fresh folder in the system's temporary folder for one test, removed with
// everything in it at the end.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class KRTempFolder {
public:
    KRTempFolder();
    ~KRTempFolder();
    KRTempFolder(const KRTempFolder&) = delete;
    KRTempFolder& operator=(const KRTempFolder&) = delete;
    // The folder's path, ending with a backslash.
    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + name; }
    // The names of the files and folders in it, sorted.
    std::vector<std::string> Names() const;

private:
    std::string fPath;
};

// Writes bytes to a new file with plain Win32 calls; reads a whole file back.
bool KRWriteWholeFile(const std::string& path, const std::string& bytes);
std::string KRReadWholeFile(const std::string& path);

// One entry of a small tree: a file with these bytes, or a folder when bytes is null.
struct KRTreeEntry {
    const char* name; // below the tree's folder, "sub\\inner.txt"
    const char* bytes;
};

// Makes the entries in order below a folder path that ends with a backslash; names the
// first that could not be made.
testing::AssertionResult KRMakeTree(const std::string& folder,
                                    std::initializer_list<KRTreeEntry> entries);
