// The key-capture text of the command-bindings editor: a static text that takes one key
// stroke with its modifier keys as a command binding and shows it as shortcut text. It
// takes every key, so none reaches a dialog's default button while it captures.
#pragma once

#include <cstdint>

#include "KRCommandBinding.h"
#include "KRCountedObject.h"
#include "controls/KFStaticTextPart.h"

// Where the bindings editor and its capture text raise their errors from.
constexpr const char* KFCmdBindingsEditPartSourcePath = "krf/compositeparts/KFCmdBindingsEditPart";

// Answered by the capture text with its IKFCmdEditTextPart side; the bindings editor asks
// its 'newc' child for it.
extern const KRInterfaceId g_KFCmdEditTextPartInterfaceID;

// What the bindings editor does with its capture text.
class IKFCmdEditTextPart : public IKRUnknown {
public:
    // The key captured last, with the sticky shift the editor gave it.
    virtual const TKRCommandBinding& GetCapturedKey() = 0;
    // No key, the given sticky-shift byte, an empty text.
    virtual void ClearKey(uint8_t shiftOptional) = 0;
    virtual IKFPart* GetPart() = 0;

protected:
    ~IKFCmdEditTextPart() = default;
};

// The text a binding's key shows: two blanks and the shortcut text.
void KFBuildBindingKeyText(TKRString& text, const TKRCommandBinding& binding);

class TKFCmdEditTextPart : public TKFStaticTextPart, public IKFCmdEditTextPart {
public:
    static const char kClassName[];

    TKFCmdEditTextPart();
    static void Create(TKRCountedPtr<TKFCmdEditTextPart>& out);
    ~TKFCmdEditTextPart() override;

    // ---- the main table
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    // The scheme's background shade, a highlight frame while it is the first
    // responder, and the text.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;

    // ---- IKFPart: a click only redraws it (both flags)
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // ---- the responder side
    // A key above 32 is captured, shown and told (message 5); every key is consumed.
    bool HandleCommandKey(TKRPlatformEvent* event) override;

    // ---- IKFCmdEditTextPart
    const TKRCommandBinding& GetCapturedKey() override { return fCaptured; }
    void ClearKey(uint8_t shiftOptional) override;
    IKFPart* GetPart() override { return AsPart(); }

private:
    TKRCommandBinding fCaptured;
};
