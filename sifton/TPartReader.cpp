#include "TPartReader.h"

#include <new>

#include "KRArray.h"
#include "KRException.h"

TPartReader::TPartReader() {}

TPartReader::~TPartReader() {}

void TPartReader::CreatePart(TKRiostream& stream)
{
    const int32_t extension = static_cast<int32_t>(fExtension);
    KFCreateRegisteredPart(fClassName, extension, stream, &fPart);
    if (fPart)
        return;
    // An ancestor nothing registers raises; one that is registered is created from the
    // stream below. Asked of the registry, not of a default instance: a window made
    // only to look at would stay listed.
    TKRArray<TClassRegistry*> registrations;
    KFFindClassRegistrations(fAncestorName, registrations);
    if (!registrations.GetCount())
        throw TKRException(KFErrPartNotCreated);
    KFCreateRegisteredPart(fAncestorName, extension, stream, &fPart);
}

TKFPartReader* CreatePartReader() { return new (std::nothrow) TPartReader; }

TSetupAlternatePartReader::TSetupAlternatePartReader() : fSaved(g_KFPartReaderFactory)
{
    g_KFPartReaderFactory = &CreatePartReader;
}

TSetupAlternatePartReader::~TSetupAlternatePartReader() { g_KFPartReaderFactory = fSaved; }
