// A folder link made for one test and removed at its end: on Windows a symbolic link to
// a folder; under Wine, whose link call makes nothing, a symbolic link of the host
// system, made by the host's own "ln", which Wine lists as a folder with the
// reparse-point attribute, as Windows lists a folder link.
#pragma once

#include <string>

class KRFolderLink {
public:
    // link: the new link's path (no separator at its end); target: an existing folder.
    KRFolderLink(const std::string& link, const std::string& target);
    ~KRFolderLink();
    KRFolderLink(const KRFolderLink&) = delete;
    KRFolderLink& operator=(const KRFolderLink&) = delete;

    // Made, and listed as a folder that is a reparse point.
    bool Made() const { return fMade; }
    // What went wrong when it was not made.
    const std::string& Why() const { return fWhy; }

private:
    std::string fLink;
    std::string fWhy;
    bool fMade = false;
};
