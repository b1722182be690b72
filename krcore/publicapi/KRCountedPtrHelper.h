// Cells that hold objects: TKRCountedPtr<T> owns one reference on a counted object,
// TKRCountedPtrOut<T> is how getters and factories fill the caller's cell, and
// TKROwnedPtr<T> deletes the plain heap object it holds.
#pragma once

#include <cstdint>

#include "KRErrors.h"
#include "KRException.h"

// Where AdoptNew reports a null object.
constexpr const char* KRCountedPtrHelperFile = "krcore/publicapi/KRCountedPtrHelper";
constexpr int32_t KRAdoptNewNullLine = 166;

// Sets a bare counted cell to p. The new reference is taken before the old one is
// released (the old object may be the last holder of p), and the cell already holds
// p when the old object's destructor runs.
template <class T> T* KRAssignCountedRef(T** cell, T* p)
{
    T* old = *cell;
    if (p == old)
        return p;
    if (p)
        p->AddRef();
    *cell = p;
    if (old)
        old->Release();
    return p;
}

template <class T> class TKRCountedPtrOut;

template <class T> class TKRCountedPtr {
public:
    TKRCountedPtr() : fPointer(nullptr) {}
    // Storing a pointer for later takes a reference.
    explicit TKRCountedPtr(T* p) : fPointer(p)
    {
        if (p)
            p->AddRef();
    }
    TKRCountedPtr(const TKRCountedPtr& other) : TKRCountedPtr(other.fPointer) {}
    ~TKRCountedPtr()
    {
        T* old = fPointer;
        fPointer = nullptr;
        if (old)
            old->Release();
    }

    T* operator=(T* p) { return KRAssignCountedRef(&fPointer, p); }
    // Reads the other's pointer once; answers the raw pointer, not the cell.
    T* operator=(const TKRCountedPtr& other)
    {
        return KRAssignCountedRef(&fPointer, other.fPointer);
    }

    T* Get() const { return fPointer; }
    operator T*() const { return fPointer; }
    T* operator->() const { return fPointer; }
    T& operator*() const { return *fPointer; }
    // The bare cell, for KRAssignCountedRef and for code that fills it in place.
    T** GetCell() { return &fPointer; }

private:
    friend class TKRCountedPtrOut<T>;
    T* fPointer;
};

// Wraps the caller's cell at the start of a getter or factory, emptying it.
template <class T> class TKRCountedPtrOut {
public:
    explicit TKRCountedPtrOut(TKRCountedPtr<T>* cell) : fCell(cell)
    {
        if (cell && cell->fPointer) {
            T* old = cell->fPointer;
            cell->fPointer = nullptr;
            old->Release();
        }
    }
    ~TKRCountedPtrOut() {}

    // A getter hands out an object it keeps: the caller gets a reference of its own.
    // The reference on p comes first, so assigning what the cell holds is harmless.
    TKRCountedPtr<T>* Assign(T* p)
    {
        T* old = fCell->fPointer;
        if (p)
            p->AddRef();
        fCell->fPointer = p;
        if (old)
            old->Release();
        return fCell;
    }

    // A factory hands over a new object's first reference; null means it could not
    // be made.
    TKRCountedPtr<T>* AdoptNew(T* p)
    {
        if (!p)
            KRThrow(KRErrOutOfMemory, KRCountedPtrHelperFile, KRAdoptNewNullLine);
        T* old = fCell->fPointer;
        fCell->fPointer = p;
        if (old)
            old->Release();
        return fCell;
    }

    TKRCountedPtr<T>* GetCell() const { return fCell; }

private:
    TKRCountedPtr<T>* fCell;
};

// A pointer that neither owns nor counts its object.
template <class T> class TKRPlainPtr {
public:
    TKRPlainPtr() : fPointer(nullptr) {}
    explicit TKRPlainPtr(T* p) : fPointer(p) {}
    ~TKRPlainPtr() {}

    T* operator=(T* p) { return fPointer = p; }

    T* Get() const { return fPointer; }
    operator T*() const { return fPointer; }
    T* operator->() const { return fPointer; }
    T& operator*() const { return *fPointer; }
    T** GetCell() { return &fPointer; }

protected:
    T* fPointer;
};

// Sets an owning cell to p, deleting what it held. The cell holds p before the old
// object's destructor runs.
template <class T> T* KRAssignOwned(T** cell, T* p)
{
    T* old = *cell;
    if (p == old)
        return p;
    *cell = p;
    delete old;
    return p;
}

// Owns its object alone: deletes it when replaced or destroyed.
template <class T> class TKROwnedPtr : public TKRPlainPtr<T> {
public:
    TKROwnedPtr() {}
    explicit TKROwnedPtr(T* p) : TKRPlainPtr<T>(p) {}
    TKROwnedPtr(const TKROwnedPtr&) = delete;
    TKROwnedPtr& operator=(const TKROwnedPtr&) = delete;
    ~TKROwnedPtr() { KRAssignOwned<T>(&this->fPointer, nullptr); }

    T* operator=(T* p) { return KRAssignOwned(&this->fPointer, p); }

    // A fresh default object; the old one is deleted only once the new one exists.
    void ReplaceWithNew() { KRAssignOwned(&this->fPointer, new T); }
};
