// The per-row table of a scan converter: an entry per row that reads clean except where
// the pass in progress has linked edges into it.
#pragma once

#include <cstdint>

#include "KRArray.h"

template <class Entry> class CRowTable {
public:
    explicit CRowTable(const Entry& clean) : fClean(clean) {}
    CRowTable(const CRowTable&) = delete;
    CRowTable& operator=(const CRowTable&) = delete;

    int32_t Count() const { return static_cast<int32_t>(fEntries.GetCount()); }
    Entry& operator[](int32_t row) { return fEntries[static_cast<uint32_t>(row)]; }
    Entry* Storage() const { return fEntries.GetStorage(); }

    // n rows; the rows not held before start clean.
    bool Resize(int32_t n)
    {
        const int32_t old = Count();
        if (!fEntries.SetCount(static_cast<uint32_t>(n)))
            return false;
        Reset(old, n);
        return true;
    }
    // Rows [from, to), clipped to the table.
    void Reset(int32_t from, int32_t to)
    {
        if (from < 0)
            from = 0;
        if (to > Count())
            to = Count();
        for (int32_t row = from; row < to; ++row)
            fEntries[static_cast<uint32_t>(row)] = fClean;
    }

private:
    TKRArray<Entry> fEntries;
    Entry fClean;
};
