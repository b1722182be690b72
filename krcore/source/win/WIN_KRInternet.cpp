// Downloads through WinINet. Certificates are always checked and no dialog is ever
// shown: a site the library would ask about fails to open instead.
#include "WIN_KRInternet.h"

#include "KRException.h"
#include "KRFile.h"
#include "KRScopedBlock.h"
#include "KRString.h"
#include "KRTranscoder.h"
#include "KRfstream.h"

namespace {

constexpr DWORD KRInternetFlagNoUI = 0x200;

// Closes an opened URL on every way out, a throw included.
class TScopedRequest {
public:
    TScopedRequest(const KRWininetLibrary& library, void* handle)
        : fLibrary(library), fHandle(handle)
    {
    }
    ~TScopedRequest()
    {
        try {
            Close();
        } catch (...) {
        }
    }
    TScopedRequest(const TScopedRequest&) = delete;
    TScopedRequest& operator=(const TScopedRequest&) = delete;

    void* Get() const { return fHandle; }
    void Close()
    {
        void* handle = fHandle;
        fHandle = nullptr;
        if (handle)
            fLibrary.InternetCloseHandle(handle);
    }

private:
    const KRWininetLibrary& fLibrary;
    void* fHandle;
};

} // namespace

TWIN_KRInternetSession::TWIN_KRInternetSession(const TKRString& name) : TKRInternetSession(name)
{
    try {
        KRGetWininetLibrary(fLibrary);
    } catch (...) {
        fLibrary = nullptr;
    }
    OpenSession();
}

TWIN_KRInternetSession::TWIN_KRInternetSession(const TKRString& name, KRWininetLibrary* library)
    : TKRInternetSession(name), fLibrary(library)
{
    OpenSession();
}

TWIN_KRInternetSession::~TWIN_KRInternetSession()
{
    if (fSession && Usable()) {
        try {
            fLibrary->InternetCloseHandle(fSession);
        } catch (...) {
        }
    }
    fSession = nullptr;
}

void TWIN_KRInternetSession::OpenSession()
{
    try {
        if (Usable())
            fSession = fLibrary->OpenSession();
    } catch (...) {
        fSession = nullptr;
    }
}

bool TWIN_KRInternetSession::IsConnected()
{
    return fSession && Usable() && fLibrary->IsConnected();
}

bool TWIN_KRInternetSession::DownloadToFile(const TKRString& url, IKRFile* file)
{
    if (!file)
        KRThrow(KRErrBadParameter, KRInternetSessionFile, KRInternetSessionNullFileLine);
    if (!fSession || !Usable())
        return false;
    TScopedRequest request(
        *fLibrary,
        fLibrary->InternetOpenUrlA(fSession, url.GetCString(), nullptr, 0, KRInternetFlagNoUI, 0));
    if (!request.Get())
        return false;
    // An error page is not the resource; a handle that is no HTTP request (or a
    // library without the query) has no status and goes on.
    uint32_t status = 0;
    if (fLibrary->QueryStatusCode(request.Get(), status) && (status < 200 || status > 299))
        return false;

    TKRScopedBlock buffer(KRDownloadChunkSize);
    TKRfstreamFromFile stream(file, KRFilePermissionWrite, KRTranscoderMacRoman,
                              KRFileStreamWindowSize, nullptr);
    bool complete = !stream.Failed();
    while (complete) {
        DWORD count = 0;
        if (!fLibrary->InternetReadFile(request.Get(), buffer.Get(), KRDownloadChunkSize, &count) ||
            count > KRDownloadChunkSize) {
            complete = false;
            break;
        }
        if (count == 0)
            break;
        stream.Write(buffer.Get(), static_cast<int32_t>(count));
    }
    request.Close();
    const KRErr written = stream.Close();
    return complete && written == KRNoErr;
}
