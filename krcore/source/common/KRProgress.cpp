/*
 * Keeps a title, a total and a current value, and passes each change through ShowProgress, which
 * here does nothing and returns 0.
 */
#include "KRProgress.h"

TKRProgress::TKRProgress() : fTotal(0), fCurrent(0) {}

TKRProgress::TKRProgress(const TKRString& title, uint32_t total)
    : fTitle(title), fTotal(total), fCurrent(0)
{
}

TKRProgress::~TKRProgress() {}

KRErr TKRProgress::Begin(const TKRString& text, uint32_t total)
{
    fTitle = text;
    fTotal = total;
    fCurrent = 0;
    return ShowProgress(0);
}

KRErr TKRProgress::Advance(int32_t delta)
{
    // The sum is unsigned: going below zero wraps high and clamps to the total.
    return SetValue(fCurrent + static_cast<uint32_t>(delta));
}

KRErr TKRProgress::SetValue(uint32_t value)
{
    if (value > fTotal)
        value = fTotal;
    // ShowProgress runs while fCurrent still holds the previous value; the new one is stored
    // afterwards even if an error code comes back.
    const KRErr result = ShowProgress(value);
    fCurrent = value;
    return result;
}

KRErr TKRProgress::Finish()
{
    const KRErr result = ShowProgress(fTotal);
    fCurrent = fTotal;
    return result;
}

KRErr TKRProgress::ShowProgress(uint32_t) { return 0; }
