// Small helpers for tests that read and write text through memory streams.
#pragma once

#include <cstdint>
#include <string>

#include "KRErrors.h"
#include "KRException.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"

// A reading stream over a private copy of the bytes (zero bytes allowed).
class TextInput {
public:
    explicit TextInput(const std::string& bytes, int32_t kind = KRTranscoderUTF8)
        : fBytes(bytes.empty() ? std::string(1, '\0') : bytes),
          fStream(&fBytes[0], static_cast<int32_t>(bytes.size()), kind, 1)
    {
        if (bytes.empty())
            fStream.SetEnd();
    }
    TKRstrstream& operator*() { return fStream; }
    TKRstrstream* operator->() { return &fStream; }
    // The bytes not read yet.
    std::string Rest() { return fBytes.substr(static_cast<size_t>(fStream.Tell()), RestLength()); }

private:
    size_t RestLength() { return static_cast<size_t>(fStream.GetLength() - fStream.Tell()); }

    std::string fBytes;
    TKRstrstreamFromBuffer fStream;
};

// Everything written into a growable memory stream so far.
inline std::string WrittenText(TKRstrstream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetStart()),
                       static_cast<size_t>(stream.GetOffset()));
}

// What an operation raised: code 0 when it raised nothing.
struct RaisedError {
    KRErr code = 0;
    int32_t line = -1;
    std::string source;
};

template <class Operation> RaisedError Raised(Operation operation)
{
    RaisedError raised;
    try {
        operation();
    } catch (const TKRException& e) {
        raised.code = e.GetCode();
        raised.line = e.GetLine();
        raised.source = e.GetSourceFile() != nullptr ? e.GetSourceFile() : "";
    }
    return raised;
}
