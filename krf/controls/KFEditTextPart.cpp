// Construction, the edit-text interface, the 'ETxt' section and loading.
#include "controls/KFEditTextPart.h"

#include "KRCursor.h"
#include "KRIdleTimer.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

// The background of a new part. WriteTokens omits 'ColB' when the fill equals this one, so a
// loaded part without that token relies on the constructor having set it.
const KFFillAttributes g_KFEditTextDefaultFill(0, 0, 0, 27);

const char TKFEditTextPart::kClassName[] = "TKFEditTextPart";

TKFEditTextPart::TKFEditTextPart()
    : fCachedValue(0.0f), fUnrecognisedUnit(0), fBackground(g_KFEditTextDefaultFill), fSelStart(0),
      fSelEnd(0), fCaret(0), fCaretVisible(0), fCaretShown(1), fLastBlinkTick(KRCurrentTick()),
      fCaretActive(0), fMinWidth(0), fMinHeight(0), fGoalColumn(-1), fFillParent(0),
      fNotifyAlways(0), fMultiLine(0), fPendingEdits(0), fSpinBoxAllowed(1), fAlertOnInvalid(1),
      fAlertShowing(0), fLaidOut(0), fSpinBoxShown(0), fAlwaysShowSpinBox(0)
{
    SetMultipleValueFlag(KFMultipleValueTakesPart, true);
    // The caret blinks on idle calls.
    SetIdleInterval(10);
    SetAcceptsFirstResponder(true);
    BreakLines(1);
}

// A part let go without Disconnect must not leave its control in the container with a
// pointer back to it.
TKFEditTextPart::~TKFEditTextPart() { HideSpinBox(false); }

void TKFEditTextPart::Create(TKRCountedPtr<TKFEditTextPart>& out)
{
    TKRCountedPtrOut<TKFEditTextPart>(&out).AdoptNew(new TKFEditTextPart);
}

KRErr TKFEditTextPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKFLeafPart::QueryInterface(id, slot);
}

// Counting is left to the leaf part, so references taken through the edit-text interface and
// through the part share one count.
uint32_t TKFEditTextPart::AddRef() { return TKFLeafPart::AddRef(); }

uint32_t TKFEditTextPart::Release() { return TKFLeafPart::Release(); }

const char* TKFEditTextPart::GetClassName() { return kClassName; }

// ---- IKFEditTextPart

IKFPart* TKFEditTextPart::GetPart() { return AsPart(); }

void TKFEditTextPart::GetTextInfo(TEditTextInfo& info) { info = fInfo; }

// Replaces the options and, when the kind changes to anything but plain text, resets the content
// to a value valid for the new kind: 0, 0.0 or four question marks. A change to plain text, or the
// same kind again, keeps the text.
void TKFEditTextPart::SetTextInfo(const TEditTextInfo& info)
{
    const uint32_t oldKind = fInfo.textKind;
    // Comes after the old kind is saved and before the value setters below, so that they work with
    // the new options.
    fInfo = info;
    if (info.textKind != oldKind && info.textKind != KFEditTextKindText) {
        switch (info.textKind) {
        case KFEditTextKindInteger:
            SetValueAsInt32(0, true);
            break;
        case KFEditTextKindReal:
            SetValueAsReal32(0.0f, true);
            break;
        case KFEditTextKindFourChar:
            SetFourCharText(TKRDynamicString("????"), true);
            break;
        // A kind outside the known ones empties the text.
        default:
            SetValueAsString(TKRDynamicString(), true);
            break;
        }
    }
    Invalidate();
}

bool TKFEditTextPart::GetNotifyAlways() { return fNotifyAlways != 0; }

void TKFEditTextPart::SetNotifyAlways(bool flag) { fNotifyAlways = flag; }

// ---- the leaf part's table

void TKFEditTextPart::AssignTextStyle(const TKRTextStyle& style)
{
    TKFLeafPart::AssignTextStyle(style);
    // The old line breaks were measured in the previous style, so they are redone before the size
    // is fitted to them.
    BreakLines(1);
    FitToText();
}

void TKFEditTextPart::WindowShownChanged(bool shown)
{
    // Covers a part that has not been laid out by the time its window appears; hiding the window
    // does nothing.
    if (shown && !fLaidOut)
        FitToText();
}

bool TKFEditTextPart::HasCursorAt(const TKRPoint&, TKRPlatformEvent*) { return true; }

void TKFEditTextPart::MouseEntered(const TKRPoint&, TKRPlatformEvent*)
{
    KRSetCursorShape(KRCursorIBeam);
}

void TKFEditTextPart::MouseMoved(const TKRPoint&, TKRPlatformEvent*)
{
    KRSetCursorShape(KRCursorIBeam);
}

void TKFEditTextPart::DidLoadFromResource()
{
    if (fAlwaysShowSpinBox && !fSpinBoxShown)
        ShowSpinBox();
    // The 'Text' case has already broken the lines once, but WriteTokens puts 'TInf' and other
    // tokens after 'Text', so the layout is repeated with everything loaded.
    BreakLines(1);
    FitToText();
    TKFLeafPart::DidLoadFromResource();
}

void TKFEditTextPart::ReadSubParts(TKRiostream& stream)
{
    // The section holds the text but not the cached number, so the number is taken from the text
    // again.
    fCachedValue = ParseRealValue();
    TKFLeafPart::ReadSubParts(stream);
    // Only single-line integer and real fields can keep a spin box; for the others this overrides
    // what 'SpnB' gave.
    if (fInfo.textKind == KFEditTextKindText || fInfo.textKind == KFEditTextKindFourChar ||
        fMultiLine)
        fSpinBoxAllowed = 0;
}

// ---- the responder side

bool TKFEditTextPart::AcceptsFirstResponder()
{
    return TKFLeafPart::AcceptsFirstResponder() && IsEnabled();
}

void TKFEditTextPart::Disconnect()
{
    HideSpinBox(false);
    TKFLeafPart::Disconnect();
    // The change actions in the history hold the part by bare pointer, so they must go before it
    // does.
    ClearHistory();
    ResetMembers();
}

// Keeps count of the edits since the last commit: two edits and an undo leave 1. Every command
// other than undo adds one, a redo included. With fNotifyAlways set, each change is broadcast,
// undo too.
void TKFEditTextPart::NoteChange(int32_t command)
{
    // An undo past the last commit leaves nothing pending, not a count that wrapped.
    if (command == KFUndoCommand) {
        if (fPendingEdits > 0)
            --fPendingEdits;
    } else {
        ++fPendingEdits;
    }
    if (fNotifyAlways)
        BroadcastValueChanged();
}

// ---- the 'ETxt' section

uint32_t TKFEditTextPart::GetSectionKey() { return KFCode("ETxt"); }

void TKFEditTextPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Text"):
        KRReadTokenStringInto(stream, fText);
        BreakLines(1);
        FitToText();
        return;
    case KFCode("Ntfy"):
        fAlertOnInvalid = KRReadTokenBool(stream);
        return;
    case KFCode("NtyA"):
        fNotifyAlways = KRReadTokenBool(stream);
        return;
    case KFCode("ColB"):
        // Clears the role left by the default fill before the token's attributes are read over it.
        fBackground.role = 0;
        KFReadFillAttributes(stream, fBackground);
        return;
    case KFCode("ASSB"):
        fAlwaysShowSpinBox = KRReadTokenBool(stream);
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    case KFCode("FilP"):
        fFillParent = KRReadTokenBool(stream);
        return;
    case KFCode("TInf"):
        fInfo.ReadBlock(stream);
        // The part keeps its own copy of the flag, and several lines also force filling the
        // parent. A 'FilP' token read later can still replace that, but WriteTokens writes 'FilP'
        // only when it is true.
        fMultiLine = fInfo.multiLine;
        if (fMultiLine)
            fFillParent = 1;
        return;
    case KFCode("SpnB"):
        fSpinBoxAllowed = KRReadTokenBool(stream);
        return;
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFEditTextPart::WriteTokens(TKRiostream& stream)
{
    TKFLeafPart::WriteTokens(stream);
    KRWriteStringToken(stream, KFCode("Text"), fText, true);
    // The optional flags are written only when they differ from the constructor's values, so
    // changing a value there changes how existing streams load. 'Ntfy' is written in either state.
    if (fNotifyAlways)
        KRWriteBoolToken(stream, KFCode("NtyA"), true);
    if (fSpinBoxAllowed != 1)
        KRWriteBoolToken(stream, KFCode("SpnB"), fSpinBoxAllowed != 0);
    if (fAlwaysShowSpinBox)
        KRWriteBoolToken(stream, KFCode("ASSB"), true);
    KRWriteBoolToken(stream, KFCode("Ntfy"), fAlertOnInvalid != 0);
    KRWriteStreamBasedBlock(fInfo, stream, KFCode("TInf"));
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
    if (fFillParent)
        KRWriteBoolToken(stream, KFCode("FilP"), true);
    if (fBackground != g_KFEditTextDefaultFill)
        KFWriteFillAttributes(stream, KFCode("ColB"), fBackground);
}
