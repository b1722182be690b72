// WinINet, bound when the internet session first needs it: without the library or any
// of its five entry points the service reads as offline. The status query is looked up
// too but is not needed: without it downloads go on unchecked.
#pragma once

#include <windows.h>

#include <cstdint>

#include "KRCountedPtrHelper.h"

struct KRWininetLibrary {
    using InternetOpenAProc = void*(WINAPI*)(const char* agent, DWORD access, const char* proxy,
                                             const char* bypass, DWORD flags);
    using InternetCloseHandleProc = BOOL(WINAPI*)(void* handle);
    using InternetGetConnectedStateProc = BOOL(WINAPI*)(DWORD* flags, DWORD reserved);
    using InternetOpenUrlAProc = void*(WINAPI*)(void* session, const char* url, const char* headers,
                                                DWORD headersLength, DWORD flags,
                                                DWORD_PTR context);
    using InternetReadFileProc = BOOL(WINAPI*)(void* file, void* buffer, DWORD count, DWORD* read);
    using HttpQueryInfoAProc = BOOL(WINAPI*)(void* request, DWORD level, void* buffer,
                                             DWORD* length, DWORD* index);

    KRWininetLibrary() = default;
    KRWininetLibrary(const KRWininetLibrary&) = delete;
    KRWininetLibrary& operator=(const KRWininetLibrary&) = delete;
    // Frees the library when it was loaded.
    ~KRWininetLibrary();

    // Loads the system's "wininet.dll" and looks up the five entry points; usable only
    // when all were found. Nothing raised gets out.
    void Bind();

    // A session for the agent "Torvane" with the system's own access settings; 0 when
    // not usable.
    void* OpenSession() const;
    // The system says it is connected and not offline; false when not usable.
    bool IsConnected() const;
    // The HTTP status of an opened URL; false when there is no query or the handle is
    // not an HTTP request.
    bool QueryStatusCode(void* request, uint32_t& status) const;

    HMODULE module = nullptr;
    uint8_t usable = 0;
    InternetOpenAProc InternetOpenA = nullptr;
    InternetCloseHandleProc InternetCloseHandle = nullptr;
    InternetGetConnectedStateProc InternetGetConnectedState = nullptr;
    InternetOpenUrlAProc InternetOpenUrlA = nullptr;
    InternetReadFileProc InternetReadFile = nullptr;
    HttpQueryInfoAProc HttpQueryInfoA = nullptr;
};

// Binds a new record, then frees the one the pointer held, and stores the new one.
void KRGetWininetLibrary(TKROwnedPtr<KRWininetLibrary>& library);
