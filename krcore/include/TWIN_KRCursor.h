// The platform cursor: a system cursor made from a 'CURS' resource. Made by
// KRNewCursor; nothing else constructs it.
#pragma once

#include <windows.h>

#include "KRCursor.h"

class TWIN_KRCursor : public TKRCursor {
public:
    // Looks up the resource in the open resource files; a missing or short one leaves
    // the cursor without a system cursor.
    explicit TWIN_KRCursor(int32_t id);
    ~TWIN_KRCursor() override;

    void Set() override;
    bool IsLoaded() const override { return fHandle != nullptr; }

    HCURSOR GetHandle() const { return fHandle; }

private:
    HCURSOR fHandle;
};
