// Sends standard error to a file while it lives, so that a test can read what a
// console path wrote there.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

class KRStandardErrorToFile {
public:
    explicit KRStandardErrorToFile(const std::string& path)
    {
        std::fflush(stderr);
        fSaved = _dup(_fileno(stderr));
        const int fd =
            _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
        fRedirected = fSaved >= 0 && fd >= 0 && _dup2(fd, _fileno(stderr)) == 0;
        if (fd >= 0)
            _close(fd);
    }
    ~KRStandardErrorToFile()
    {
        std::fflush(stderr);
        if (fSaved >= 0) {
            _dup2(fSaved, _fileno(stderr));
            _close(fSaved);
        }
    }
    KRStandardErrorToFile(const KRStandardErrorToFile&) = delete;
    KRStandardErrorToFile& operator=(const KRStandardErrorToFile&) = delete;
    bool Redirected() const { return fRedirected; }

private:
    int fSaved = -1;
    bool fRedirected = false;
};
