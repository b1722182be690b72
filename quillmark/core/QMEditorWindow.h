// The window of every resource editor: a document windoid that shows one resource's
// bytes and gives the edited bytes back. Each editor's window class supplies both.
#pragma once

#include <cstdint>

#include "windows/KFWindoidPart.h"

class TKRString;

class TQMEditorWindow : public TKFWindoidPart {
public:
    TQMEditorWindow();
    // Named at once (its title bar shows the name).
    explicit TQMEditorWindow(const TKRString& name);
    ~TQMEditorWindow() override;

    // ---- added operations, after the windoid's
    // Shows the resource's bytes.
    virtual void LoadData(const void* bytes, uint32_t size) = 0;
    using TKFWindoidPart::BringToFront;
    // Shown and brought to the front of its layer; false leaves it where it is.
    virtual void BringToFront(bool flag);
    // New bytes of the edited resource, which the caller frees (KRFree), and their
    // size: null only when they could not be made, an empty resource a block of size 0
    // (QMNewBytes).
    virtual void* GetData(uint32_t& size) = 0;
};
