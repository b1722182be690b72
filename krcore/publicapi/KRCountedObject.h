// Reference-counted objects. A new object starts with one reference, owned by its
// creator; whoever keeps a pointer adds a reference, whoever drops one releases it.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRObject.h"

// A 16-byte interface identifier, compared as four 32-bit words.
struct KRInterfaceId {
    uint32_t words[4];
};

inline bool operator==(const KRInterfaceId& a, const KRInterfaceId& b)
{
    return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2] &&
           a.words[3] == b.words[3];
}
inline bool operator!=(const KRInterfaceId& a, const KRInterfaceId& b) { return !(a == b); }

// An identifier from its registry form {d1-d2-d3-b0b1-b2b3b4b5b6b7}, laid out as the
// system lays out its 16-byte identifiers (the first three fields little-endian).
constexpr KRInterfaceId KRMakeInterfaceId(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0,
                                          uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4,
                                          uint8_t b5, uint8_t b6, uint8_t b7)
{
    return KRInterfaceId{
        {d1, uint32_t(d2) | uint32_t(d3) << 16,
         uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24,
         uint32_t(b4) | uint32_t(b5) << 8 | uint32_t(b6) << 16 | uint32_t(b7) << 24}};
}

// The three operations every interface of the system begins with.
class IKRUnknown {
public:
    // slot is the address of the caller's TKRCountedPtr<I>, I being the interface
    // that id names; on success it receives that interface with one reference for
    // the caller and the answer is 0.
    virtual KRErr QueryInterface(const KRInterfaceId& id, void* slot) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Objects are deleted by their own Release, never through the interface.
    ~IKRUnknown() = default;
};

// Counted by plain reads and writes: for objects one thread uses at a time.
class TKRCountedObject : public IKRUnknown {
public:
    KR_CLASS_ALLOCATION

    TKRCountedObject() : fRefCount(1) {}
    TKRCountedObject(const TKRCountedObject&) = delete;
    TKRCountedObject& operator=(const TKRCountedObject&) = delete;

    // The base offers no interface: KRErrNoInterface, slot untouched.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual ~TKRCountedObject();

    uint32_t GetRefCount() const { return fRefCount; }

private:
    uint32_t fRefCount;
};

// Counted through interlocked operations: for objects several threads may hold.
// The destructor runs on the thread that dropped the last reference.
class TKRSMPCountedObject : public IKRUnknown {
public:
    KR_CLASS_ALLOCATION

    TKRSMPCountedObject() : fRefCount(1) {}
    TKRSMPCountedObject(const TKRSMPCountedObject&) = delete;
    TKRSMPCountedObject& operator=(const TKRSMPCountedObject&) = delete;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual ~TKRSMPCountedObject();

    uint32_t GetRefCount() const { return static_cast<uint32_t>(fRefCount); }

protected:
    // The interlocked decrement alone, for a class whose Release does more than delete
    // at zero: the new count.
    int32_t DropReference();

private:
    volatile int32_t fRefCount;
};
