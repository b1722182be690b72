// The string whose buffer lives on the memory manager's heap and is reallocated to
// exactly the length the text needs: file contents, token text, messages.
#pragma once

#include <cstdint>

#include "KRString.h"

class TKRDynamicString : public TKRString {
public:
    // Empty, with a one-byte buffer.
    TKRDynamicString();
    // A null pointer gives the empty string.
    TKRDynamicString(const char* text);
    // With no bytes the string is empty but has capacity length (pre-sizing).
    TKRDynamicString(const char* bytes, uint32_t length);
    TKRDynamicString(const TKRString& other);
    TKRDynamicString(const TKRString& other, uint32_t first, uint32_t count);
    TKRDynamicString(const TKRDynamicString& other);
    ~TKRDynamicString() override;

    TKRString& operator=(const TKRString& other) override;
    TKRDynamicString& operator=(const TKRDynamicString& other);
    // An ANSI or double-byte character of the platform's code page: two bytes, high
    // first, when the high byte is a lead byte of the code page, else the low byte.
    TKRString& AppendChar(uint16_t character) override;
    TKRString& Append(const TKRString& other) override;
    void Insert(const TKRString& text, int32_t index) override;
    // Grows the buffer first when the length passes the capacity.
    void SetLength(uint32_t byteLength) override;
    // A capacity below the byte length cuts the text there.
    void SetCapacity(uint32_t capacity) override;
    char* GetBuffer() override;
    // The buffer becomes capacity + 1 bytes, keeping the bytes that fit.
    virtual void Reallocate(uint32_t capacity);

    void AppendBytes(const char* bytes, uint32_t length);

private:
    void AllocateBuffer(const char* bytes, uint32_t length);

    char* fBuffer;
};
