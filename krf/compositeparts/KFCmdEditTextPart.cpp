/*
 * Keeps one key stroke as a command binding and shows it as shortcut text. HandleCommandKey turns
 * a key event into the stored binding, rebuilds the title from it and broadcasts the change, after
 * which a listener can read the binding through GetCapturedKey. ClearKey resets the same binding
 * and sets the sticky-shift byte that later captures carry along.
 */
#include "compositeparts/KFCmdEditTextPart.h"

#include "KRDynamicString.h"
#include "KREvent.h"
#include "KRException.h"
#include "menus/KFMenu.h"
#include "parts/KFSchemeColor.h"

// {B07BAEF0-6BA6-4A03-8FD3-27E4D1EDC6C2}
const KRInterfaceId g_KFCmdEditTextPartInterfaceID =
    KRMakeInterfaceId(0xB07BAEF0, 0x6BA6, 0x4A03, 0x8F, 0xD3, 0x27, 0xE4, 0xD1, 0xED, 0xC6, 0xC2);

namespace {

// The scheme's derived colours the capture text is drawn in.
constexpr int32_t kBackgroundRole = 23;
constexpr int32_t kFocusFrameRole = 18;
// Keys up to the blank (Return, Tab, Escape and the like) are not shortcuts.
constexpr int16_t kLastUncapturedKey = 32;

} // namespace

void KFBuildBindingKeyText(TKRString& text, const TKRCommandBinding& binding)
{
    TKRDynamicString shortcut;
    KFBuildShortcutText(shortcut, binding.control != 0, binding.alt != 0, binding.shift != 0,
                        static_cast<uint16_t>(binding.key));
    text.SetCString("  ");
    text.Append(shortcut);
}

const char TKFCmdEditTextPart::kClassName[] = "TKFCmdEditTextPart";

TKFCmdEditTextPart::TKFCmdEditTextPart() { SetAcceptsFirstResponder(true); }

void TKFCmdEditTextPart::Create(TKRCountedPtr<TKFCmdEditTextPart>& out)
{
    TKRCountedPtrOut<TKFCmdEditTextPart>(&out).AdoptNew(new TKFCmdEditTextPart);
}

TKFCmdEditTextPart::~TKFCmdEditTextPart() = default;

KRErr TKFCmdEditTextPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    if (id != g_KFCmdEditTextPartInterfaceID)
        return TKFStaticTextPart::QueryInterface(id, slot);
    if (!slot)
        return KRErrBadParameter;
    KRAssignCountedRef<IKFCmdEditTextPart>(
        static_cast<TKRCountedPtr<IKFCmdEditTextPart>*>(slot)->GetCell(), this);
    return KRNoErr;
}

uint32_t TKFCmdEditTextPart::AddRef() { return TKFStaticTextPart::AddRef(); }

uint32_t TKFCmdEditTextPart::Release() { return TKFStaticTextPart::Release(); }

const char* TKFCmdEditTextPart::GetClassName() { return kClassName; }

void TKFCmdEditTextPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    if (!context)
        return;
    TKRSaveColors saved(context);
    TKRRect bounds;
    GetLocalBounds(bounds);
    // Painted back to front: the fill covers the whole bounds, so the focus frame and the base's
    // text have to come after it.
    context->FillRectWithColor(bounds, KFSchemeRoleColor(kBackgroundRole));
    if (KFGetFirstResponderPtr() == AsResponder()) {
        context->SetPenColor(KFSchemeRoleColor(kFocusFrameRole));
        context->FrameRect(bounds);
    }
    TKFStaticTextPart::DrawContent(context, update);
}

void TKFCmdEditTextPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint&, TKRPlatformEvent*)
{
    Invalidate();
    result = TKFFlagPair(true, true);
}

bool TKFCmdEditTextPart::HandleCommandKey(TKRPlatformEvent* event)
{
    // A null event or a key code of 32 or less is consumed without touching the captured binding:
    // 32 itself is dropped, 33 is taken.
    if (!event || event->keyCode <= kLastUncapturedKey)
        return true;
    // SetKey rewrites fCaptured, so the name is copied out first and handed back. Name and
    // shiftOptional survive a capture, while the key and its modifiers are replaced.
    const TKRDynamicString name(fCaptured.name);
    fCaptured.SetKey(event->modifiers.shift, fCaptured.shiftOptional, event->modifiers.control,
                     event->modifiers.alt, event->keyCode, name);
    TKRDynamicString text;
    KFBuildBindingKeyText(text, fCaptured);
    SetTitle(text);
    // Sent last, so that a listener calling GetCapturedKey finds the new key.
    BroadcastValueChanged();
    return true;
}

void TKFCmdEditTextPart::ClearKey(uint8_t shiftOptional)
{
    // The name is emptied too, and BroadcastValueChanged is not called here, unlike after a
    // capture.
    fCaptured.SetKey(0, shiftOptional, 0, 0, 0, TKRDynamicString());
    SetTitle(TKRDynamicString());
}
