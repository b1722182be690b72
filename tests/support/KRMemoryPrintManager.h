// A print manager whose PostScript streams are memory streams: what a stream held when
// it was deleted lands in `text`, so a test reads a context's whole output, trailer
// included, once the context is gone.
#pragma once

#include <string>

#include "KRPrintManager.h"
#include "KRstrstream.h"

class KRMemoryPrintManager : public TKRPrintManager {
public:
    std::string text;
    int streamsMade = 0;

    TKRiostream* NewPostscriptStream(TKRiostream*& stream) override
    {
        ++streamsMade;
        stream = new Stream(text);
        return stream;
    }
    uint16_t GetResolution() override { return 600; }

private:
    class Stream : public TKRstrstream {
    public:
        explicit Stream(std::string& into) : TKRstrstream(0), fInto(into) {}
        ~Stream() override
        {
            fInto.append(reinterpret_cast<const char*>(GetStart()),
                         static_cast<size_t>(GetOffset()));
        }

    private:
        std::string& fInto;
    };
};
