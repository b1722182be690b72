// Field-less bases whose class-level allocation operators take memory from the
// core memory manager: TKRObject for plain core classes, TKRObject0 for strings.
#pragma once

#include <cstddef>
#include <new>

#include "KRMemMgr.h"

// The aligned forms serve classes aligned beyond what a block gives (4 bytes):
// without them such a class would take the plain form and a misaligned address.
#define KR_CLASS_ALLOCATION                                                                    \
    static void* operator new(std::size_t size) { return KRNewBlockChecked(size); }          \
    static void* operator new[](std::size_t size) { return KRNewBlockChecked(size); }        \
    static void operator delete(void* p) { KRDeleteBlock(p); }                               \
    static void operator delete[](void* p) { KRDeleteBlock(p); }                             \
    static void* operator new(std::size_t size, std::align_val_t alignment)                  \
    {                                                                                          \
        return KRNewAlignedBlock(size, static_cast<std::size_t>(alignment));                   \
    }                                                                                          \
    static void* operator new[](std::size_t size, std::align_val_t alignment)                \
    {                                                                                          \
        return KRNewAlignedBlock(size, static_cast<std::size_t>(alignment));                   \
    }                                                                                          \
    static void operator delete(void* p, std::align_val_t) { KRDeleteAlignedBlock(p); }      \
    static void operator delete[](void* p, std::align_val_t) { KRDeleteAlignedBlock(p); }    \
    static void* operator new(std::size_t, void* place) { return place; }                    \
    static void operator delete(void*, void*) {}

class TKRObject {
public:
    KR_CLASS_ALLOCATION
};

class TKRObject0 {
public:
    KR_CLASS_ALLOCATION
};
