// The platform-neutral half of the internet session, and the file getter over it.
#include "KRInternet.h"

#include "KRException.h"

TKRInternetSession::TKRInternetSession(const TKRString& name) : fName(name) {}

TKRInternetSession::~TKRInternetSession() = default;

bool TKRInternetFileGetter::GetFile(const TKRString& url, IKRFile* file)
{
    if (!fSession)
        KRThrow(KRErrBadParameter, KRInternetGetterFile, KRInternetGetterNoSessionLine);
    return fSession->DownloadToFile(url, file);
}
