// A part tree read back as the extractor reads one: each record as its own class, else
// as the registered ancestor its record names, and written again by the framework. What
// another reader of a saved record sees, for the editors' tests (the extractor's reader
// itself is not linked into them).
#pragma once

#include <new>
#include <string>

#include "KRArray.h"
#include "KRException.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "parts/KFPartRegistry.h"

class KFExtractorPartReader : public TKFPartReader {
public:
    void CreatePart(TKRiostream& stream) override
    {
        const int32_t extension = static_cast<int32_t>(fExtension);
        KFCreateRegisteredPart(fClassName, extension, stream, &fPart);
        if (fPart)
            return;
        TKRArray<TClassRegistry*> registrations;
        KFFindClassRegistrations(fAncestorName, registrations);
        if (!registrations.GetCount())
            throw TKRException(KFErrPartNotCreated);
        KFCreateRegisteredPart(fAncestorName, extension, stream, &fPart);
    }

    static TKFPartReader* Make() { return new (std::nothrow) KFExtractorPartReader; }
};

// The record's tree as the extractor's reader builds it, written again; empty when no
// tree reads. The tree is closed again (a window among it stays listed otherwise).
inline std::string KFExtractorTreeText(const std::string& record)
{
    const KFPartReaderFactory saved = g_KFPartReaderFactory;
    g_KFPartReaderFactory = &KFExtractorPartReader::Make;
    TKRCountedPtr<TKFLeafPart> part;
    std::string copy = record + '\0';
    try {
        TKRstrstreamFromBuffer in(&copy[0], static_cast<int32_t>(record.size()),
                                  KRTranscoderMacRoman, 1);
        KFReadPartFromStream(in, part);
    } catch (const TKRException&) {
        part = nullptr;
    }
    g_KFPartReaderFactory = saved;
    if (!part)
        return std::string();
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, part);
    part->AsPart()->Close();
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}
