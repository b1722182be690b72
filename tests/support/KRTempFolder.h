// A fresh folder in the system's temporary folder for one test, removed with
// everything in it at the end.
#pragma once

#include <string>

class KRTempFolder {
public:
    KRTempFolder();
    ~KRTempFolder();
    KRTempFolder(const KRTempFolder&) = delete;
    KRTempFolder& operator=(const KRTempFolder&) = delete;
    // The folder's path, ending with a backslash.
    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + name; }

private:
    std::string fPath;
};

// Writes bytes to a new file with plain Win32 calls; reads a whole file back.
bool KRWriteWholeFile(const std::string& path, const std::string& bytes);
std::string KRReadWholeFile(const std::string& path);
