// A property record: how a part editor reads one property into a part or fetches it
// from one (IKFPart::ReadCustomData and WriteCustomData). The key names the property;
// value points to what the editor hands in, storage to where the part puts its own.
// Both point to the type the part's class keeps for the key (a byte, a 16- or 32-bit
// integer, a float, two floats, a TKRString); a part leaves a key it does not know,
// and a record without the pointer it needs, alone.
#pragma once

#include <cstdint>

class TKFPropertyRecord {
public:
    TKFPropertyRecord(uint32_t key, const void* value, void* storage)
        : fKey(key), fValue(value), fStorage(storage)
    {
    }

    uint32_t GetKey() const { return fKey; }
    const void* GetValue() const { return fValue; }
    void* GetStorage() const { return fStorage; }

    // The value and the storage as the type of the key; null without them.
    template <class T> const T* ValueAs() const { return static_cast<const T*>(fValue); }
    template <class T> T* StorageAs() const { return static_cast<T*>(fStorage); }

private:
    uint32_t fKey;
    const void* fValue;
    void* fStorage;
};
