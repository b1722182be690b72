// Whether the machine is online, and downloads of the resource at a URL into a file.
// The platform layer makes the real session; a machine without the system's internet
// library still runs, its session reporting offline and every download failing.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRDynamicString.h"

class IKRFile;
class TKRString;

class TKRInternetSession : public TKRCountedObject {
public:
    ~TKRInternetSession() override;

    virtual bool IsConnected() = 0;
    // True when the whole resource reached the file. A null file raises
    // KRErrBadParameter; every other failure answers false.
    virtual bool DownloadToFile(const TKRString& url, IKRFile* file) = 0;

    const TKRString& GetName() const { return fName; }

protected:
    explicit TKRInternetSession(const TKRString& name);

private:
    TKRDynamicString fName;
};

// Something that fetches the resource at a URL into a file.
class IKRFileGetter {
public:
    virtual bool GetFile(const TKRString& url, IKRFile* file) = 0;

protected:
    ~IKRFileGetter() = default;
};

// Fetches through an internet session.
class TKRInternetFileGetter : public TKRObject, public IKRFileGetter {
public:
    // Keeps a reference to the session (null is kept too, and GetFile then raises).
    explicit TKRInternetFileGetter(TKRInternetSession* session) : fSession(session) {}
    virtual ~TKRInternetFileGetter() = default;

    // The session's download; without a session KRErrBadParameter.
    bool GetFile(const TKRString& url, IKRFile* file) override;

    TKRInternetSession* GetSession() const { return fSession.Get(); }

private:
    TKRCountedPtr<TKRInternetSession> fSession;
};

constexpr const char* KRInternetGetterFile = "krcore/source/common/KRInternet";
constexpr int32_t KRInternetGetterNoSessionLine = 36;
constexpr const char* KRInternetSessionFile = "krcore/source/win/WIN_KRInternet";
constexpr int32_t KRInternetSessionNullFileLine = 198;
