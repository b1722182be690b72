#include "TPartReader.h"

#include <new>

TPartReader::TPartReader() {}

TPartReader::~TPartReader() {}

void TPartReader::CreatePart(TKRiostream& stream)
{
    const int32_t extension = static_cast<int32_t>(fExtension);
    KFCreateRegisteredPart(fClassName, extension, stream, &fPart);
    if (fPart)
        return;
    // Only looked at: an unregistered ancestor raises, a registered one is created
    // from the stream below.
    {
        TKRCountedPtr<TKFLeafPart> probe;
        KFCreateDefaultPart(fAncestorName, extension, &probe, true);
    }
    KFCreateRegisteredPart(fAncestorName, extension, stream, &fPart);
}

TKFPartReader* CreatePartReader() { return new (std::nothrow) TPartReader; }

TSetupAlternatePartReader::TSetupAlternatePartReader() : fSaved(g_KFPartReaderFactory)
{
    g_KFPartReaderFactory = &CreatePartReader;
}

TSetupAlternatePartReader::~TSetupAlternatePartReader() { g_KFPartReaderFactory = fSaved; }
