// UTF-8 strings with character count, byte length and capacity.
#pragma once

#include "KRObject.h"

class TKRString : public TKRObject0 {
public:
    virtual ~TKRString();
};
