// A byte buffer that grows 1000 bytes at a time, for texts of unknown length read one
// byte after another. It always has room for a terminating zero.
#pragma once

#include <cstdint>

class KRGrowableText {
public:
    KRGrowableText();
    ~KRGrowableText();
    KRGrowableText(const KRGrowableText&) = delete;
    KRGrowableText& operator=(const KRGrowableText&) = delete;

    void Append(char byte);
    // Zero-terminates the text and answers it; the buffer stays the object's.
    char* Terminate();

    uint32_t GetCapacity() const { return fCapacity; }
    uint32_t GetLength() const { return fLength; }

private:
    uint32_t fCapacity; // the buffer holds fCapacity + 1 bytes
    char* fData;
    uint32_t fLength;
};
