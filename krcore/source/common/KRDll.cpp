/*
 * Gives TKRDll its out-of-line destructor, which does nothing of its own.
 */
#include "KRDll.h"

TKRDll::~TKRDll() {}
