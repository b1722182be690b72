/*
 * Loads an indexed string list into memory and hands out its entries by number, counted from 1.
 * Pointers from KRGetMessageString last until the next load or free.
 */
#include "KRMessageStrings.h"

#include "KRClassArray.h"
#include "KRResourceFile.h"

namespace {

TKRClassArray<TKRDynamicString>* g_messageStrings = nullptr;

} // namespace

void KRLoadMessageStrings()
{
    KRFreeMessageStrings();
    g_messageStrings = new TKRClassArray<TKRDynamicString>;
    uint32_t count = 0;
    // A failed count still leaves an empty list, so later lookups give the empty string; null is
    // kept for strings not loaded.
    if (KRCountIndexedStringsCurrent(count, KRMessageStringsId) != KRNoErr)
        count = 0;
    for (uint32_t i = 1; i <= count; ++i) {
        TKRDynamicString* text = g_messageStrings->AppendNew();
        KRGetIndexedStringCurrent(*text, KRMessageStringsId, static_cast<int32_t>(i));
    }
}

const TKRDynamicString* KRGetMessageString(int32_t n)
{
    if (!g_messageStrings)
        return nullptr;
    if (n < 1 || static_cast<uint32_t>(n) > g_messageStrings->GetCount()) {
        static const TKRDynamicString empty;
        return &empty;
    }
    return &(*g_messageStrings)[static_cast<uint32_t>(n - 1)];
}

void KRFreeMessageStrings()
{
    delete g_messageStrings;
    g_messageStrings = nullptr;
}
