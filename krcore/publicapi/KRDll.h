// A library loaded while the program runs: hands out its exported functions by name
// and finds the plug-in description it holds among its resources.
#pragma once

#include <cstdint>

#include "KRCountedBlock.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class TKRString;

// Error modes for LoadInErrorMode: the system's default handling, and critical and
// open-file errors failed without a box.
constexpr uint32_t KRDllSystemErrorMode = 0;
constexpr uint32_t KRDllQuietErrorMode = 0x8001;

class TKRDll : public TKRCountedObject {
public:
    // Destroying the object leaves the library loaded: owners unload it first.
    ~TKRDll() override;

    virtual int32_t LoadAlias4(const TKRString& path, int32_t unused) = 0;
    virtual int32_t UnloadAlias5() = 0;
    // 0, or the system's own error code (not one of the core's codes); a failed load
    // leaves the object empty.
    virtual int32_t Load(const TKRString& path) = 0;
    virtual int32_t Unload() = 0;
    virtual int32_t LoadAlias8(const TKRString& path) = 0;
    virtual int32_t UnloadAlias9() = 0;
    virtual bool IsLoaded() const = 0;
    // Null for an empty name, an unloaded library or a missing export.
    virtual void* GetFunction(const TKRString& name) const = 0;
    // The first readable plug-in description: its format name, whether the library is
    // marked a plug-in of that family, and its data as a new block. False, outputs
    // untouched, when there is none.
    virtual bool FindPluginResources(TKRString& formatName, uint8_t& marked,
                                     TKRCountedPtr<TKRCountedBlock<uint8_t>>& data) const = 0;
    // As Load, with the system's error mode set to errorMode for the load and put back
    // after it, whatever the result. Load itself keeps the system's boxes away
    // (KRDllQuietErrorMode).
    virtual int32_t LoadInErrorMode(const TKRString& path, uint32_t errorMode) = 0;

protected:
    TKRDll() = default;

    void* fModule = nullptr;
};

// Releases what the cell held and stores a new, empty library object.
void KRNewDll(TKRCountedPtr<TKRDll>& dll);
