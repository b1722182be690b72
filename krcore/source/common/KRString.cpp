#include "KRString.h"

TKRString::~TKRString() = default;
