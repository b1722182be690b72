// The process table of colours and the colour references that name its entries.
#include "KRArray.h"
#include "KRColorRGB16.h"

TKRArray<TKRColorRGB16>& KRProcessColorTable()
{
    static TKRArray<TKRColorRGB16> table;
    return table;
}

TKRColorRGB16& TKRColorRef::GetRGB16(TKRColorRGB16& out) const
{
    const TKRArray<TKRColorRGB16>& table = KRProcessColorTable();
    // An index the table does not reach (a stale one) falls back to the own channels
    // rather than read past the table.
    out = index != 0 && index < table.GetCount() ? table[index] : color;
    return out;
}
