// The internet session on Windows: WinINet, bound when the session is made.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRInternet.h"
#include "KRWininetLibraryWin.h"

// The most a download reads from the connection at once.
constexpr uint32_t KRDownloadChunkSize = 32512;

class TWIN_KRInternetSession : public TKRInternetSession {
public:
    // Binds the system's library and opens a session when it is usable; a failure of
    // either leaves the session offline, nothing raised.
    explicit TWIN_KRInternetSession(const TKRString& name);
    // Takes over a binding record its caller made (null reads as a missing library).
    TWIN_KRInternetSession(const TKRString& name, KRWininetLibrary* library);
    // Closes the session, then frees the binding.
    ~TWIN_KRInternetSession() override;

    bool IsConnected() override;
    // False, the file untouched, when the URL does not open or answers an HTTP status
    // outside 200 to 299; false too when a read or the file fails midway (the file
    // then keeps what was written).
    bool DownloadToFile(const TKRString& url, IKRFile* file) override;

    void* GetSessionHandle() const { return fSession; }

private:
    bool Usable() const { return fLibrary && fLibrary->usable; }
    void OpenSession();

    void* fSession = nullptr;
    TKROwnedPtr<KRWininetLibrary> fLibrary;
};
