// Field-less bases whose class-level allocation operators take memory from the
// core memory manager: TKRObject for plain core classes, TKRObject0 for strings.
#pragma once

#include <cstddef>

#include "KRMemMgr.h"

#define KR_CLASS_ALLOCATION                                                                    \
    static void* operator new(std::size_t size) { return KRNewBlockChecked(size); }          \
    static void* operator new[](std::size_t size) { return KRNewBlockChecked(size); }        \
    static void operator delete(void* p) { KRDeleteBlock(p); }                               \
    static void operator delete[](void* p) { KRDeleteBlock(p); }                             \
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
