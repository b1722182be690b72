// A document windoid that holds component choosers: when one of them reports that the
// components it edits changed, the window's document is marked changed.
#pragma once

#include "windows/KFWindoidPart.h"

class TComponentDocumentWindow : public TKFWindoidPart {
public:
    static const char kClassName[];

    // Staggered unless its record says otherwise: the record is read after this.
    TComponentDocumentWindow();
    static void Create(TKRCountedPtr<TComponentDocumentWindow>& out);

    const char* GetClassName() override;
    using TKFWindoidPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The window writes its stagger entry only when set; this class staggers unless told
    // not to, so an unset one is written too, or its record would come back staggered.
    void WriteTokens(TKRiostream& stream) override;
};
