// The edit text: the framework's editable text field. It holds one text on one or
// several lines and presents it as a typed value (text, a 32-bit integer, a real or a
// four-character code), optionally with a measurement unit and a range, in the format
// its info record gives. Keys, the clipboard and the focus edit it; a committed change
// goes out as part message 5 and through the bound-value record. Its section is 'ETxt';
// 'Text' is its localisable string.
//
// The files: KFEditTextPart.cpp (construction, the interface, tokens, loading),
// KFEditTextPartValues.cpp (values, units, codes, ranges, validation, messages),
// KFEditTextPartKeys.cpp (the keys, caret moves and edits), KFEditTextPartEditing.cpp
// (the clipboard, the focus and the commit), KFEditTextPartLayout.cpp (the line table,
// the geometry of lines, characters and the caret, the fit to the text),
// KFEditTextPartSelection.cpp (the selection, invalidation and revealing),
// KFEditTextPartDrawing.cpp (drawing, the blink and the spin box) and
// KFEditTextPartMouse.cpp (clicks and the selection they track). The undoable edit and
// the mouse selection's action have files of their own.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KREvent.h"
#include "controls/KFEditTextInfo.h"
#include "controls/KFSpinControl.h"
#include "parts/KFAutoUpdate.h"
#include "parts/KFFillAttributes.h"
#include "parts/KFLeafPart.h"

class IKFClipboard;
class TKFEditTextSelectMouseAction;

// Where the edit text's errors are raised from.
constexpr const char* KFEditTextPartSourcePath = "krf/KFEditTextPart";

// The part messages of editing: 56 when it begins (no data), 57 when it ends (data: a
// byte that says whether the text changed).
constexpr uint32_t KFPartMessageEditingBegins = 56;
constexpr uint32_t KFPartMessageEditingEnds = 57;

// The clipboard commands.
constexpr int32_t KFCutCommand = 1103;
constexpr int32_t KFCopyCommand = 1104;
constexpr int32_t KFPasteCommand = 1105;

// The program's string lists: the range alert (1 the message, 2 and 3 the integer and
// real words, 4 the unknown-unit message) and the unit names (item unit + 1).
constexpr int16_t KFEditTextRangeAlertList = 10003;
constexpr int16_t KFEditTextUnitNameList = 12002;

// The actions of the edit text: the mouse selection and the undoable edit of several
// lines, whose name is an item of the program's list of action names.
constexpr int32_t KFEditTextSelectCommand = 3000;
constexpr int32_t KFEditTextChangeCommand = 3001;
constexpr int16_t KFEditTextActionNameList = 10001;
constexpr int16_t KFEditTextActionNameIndex = 15;

// The scheme roles it draws in: text and caret, the selection, the frame.
constexpr int32_t KFEditTextTextRole = 31;
constexpr int32_t KFEditTextSelectionRole = 18;
constexpr int32_t KFEditTextFrameRole = 4;

// The caret's blink, in ticks: the period, and the part of it the caret shows.
constexpr uint32_t KFEditTextBlinkPeriod = 64;
constexpr uint32_t KFEditTextBlinkShown = 32;

// Selection modes of a click: characters, words (a double click), and the shift bit
// that extends the selection.
enum : uint32_t {
    KFEditTextSelectCharacters = 1,
    KFEditTextSelectWords = 2,
    KFEditTextSelectExtend = 8,
};

// The line-break character and how long a refusal beeps.
constexpr uint16_t KFEditTextLineBreak = 13;
constexpr uint32_t KFEditTextBeepDuration = 10;

// Bits of the character filter of an insertion.
enum : uint32_t {
    KFEditTextFilterNumbers = 1, // digits and number signs only
    KFEditTextFilterNoMinus = 2,
    KFEditTextFilterNoPlus = 4,
    KFEditTextFilterNoSeparator = 8,
};

// The edit text's background when nothing else is said: role 27 of the scheme.
extern const KFFillAttributes g_KFEditTextDefaultFill;

// One line of the text: the index of its first character and of its end (its line
// break, or the text's length for the last line), and its measured width (-1 until
// the fit to the text measures it; a line whose text only moved keeps it).
struct TKFEditTextLine {
    uint32_t start;
    uint32_t end;
    int32_t width = -1;
};

class IKFEditTextPart : public IKRUnknown {
public:
    // The part behind the interface.
    virtual IKFPart* GetPart() = 0;
    virtual void GetTextInfo(TEditTextInfo& info) = 0;
    // A new kind other than text resets the text to that kind's empty value.
    virtual void SetTextInfo(const TEditTextInfo& info) = 0;
    virtual bool GetNotifyAlways() = 0;
    virtual void SetNotifyAlways(bool flag) = 0;

protected:
    ~IKFEditTextPart() = default;
};

// True when low <= value <= high; otherwise the nearer bound goes to nearest (when
// given). A NaN counts as in range.
bool KFInRangeInt(int32_t value, int32_t low, int32_t high, int32_t* nearest);
bool KFInRangeFloat(float value, float low, float high, float* nearest);
// A value of the unit in points, and a value in points in the unit; units outside 2 to
// 11 leave it unchanged. Rounding keeps three decimals.
float KFConvertToPoints(float value, int32_t unit, int32_t resolution);
float KFConvertFromPoints(float value, int32_t unit, bool round, int32_t resolution);
// Between 16.16 fixed point and floats.
float KFFixedToFloat(int32_t value);
int32_t KFFloatToFixed(float value);

class TKFEditTextPart : public TKFLeafPart, public TKFAutoUpdate, public IKFEditTextPart {
public:
    static const char kClassName[];

    TKFEditTextPart();
    ~TKFEditTextPart() override;
    static void Create(TKRCountedPtr<TKFEditTextPart>& out);

    // The leaf part's counting on every side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IKFEditTextPart
    IKFPart* GetPart() override;
    void GetTextInfo(TEditTextInfo& info) override;
    void SetTextInfo(const TEditTextInfo& info) override;
    bool GetNotifyAlways() override;
    void SetNotifyAlways(bool flag) override;

    // ---- the leaf part's table
    const char* GetClassName() override;
    // The base's, then the lines again and the fit to the text.
    void AssignTextStyle(const TKRTextStyle& style) override;
    // Shown before the first layout: fits to the text.
    void WindowShownChanged(bool shown) override;
    // Nothing while hidden; the text, selection, caret and frame, in the scheme's
    // colours, at 0.4 transparency while disabled. Raises 0x80010005 without a parent.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The caret's blink (not for phase 2), then the spin box shown while Alt is held.
    bool DoIdle(int32_t phase, IKRGraphicContext* context) override;
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    void DidLoadFromResource() override;
    // The cached value from the text, the leaf part's step, and no spin box for text,
    // codes and several lines.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- added operations
    // A key of the text; whether it was handled.
    virtual bool HandleTextKey(int16_t key, const KRModifierState& modifiers);
    // Kinds 1 and 2 against the range: the message, its parameters (new strings the
    // caller deletes) and the nearer bound; the cached value is clamped. Whether the
    // value was out of range.
    virtual bool CheckRange(TKRString& message, TKRArray<TKRString*>& parameters, float* nearest);

    // ---- IKFPart
    void GetValue(void* value, uint32_t type) override;
    // A mixed field shows string 1 of the list 10018 (also after a pass turned it mixed).
    void SetMixedValue() override;
    void EndMultipleValuePass(uint32_t type) override;

    // ---- the value: a text, a number shown as text, or the range
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;
    // A double click selects a number whole; otherwise the mouse selects characters or
    // words until the button is released.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // A part that fills its parent takes the parent's size; never smaller than its text.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // The I-beam.
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;

    // ---- the responder side
    using TKFLeafPart::HandleMessage;
    // Message 15 takes a bound value by kind; 1 and 15 enable by the enable field.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void Disconnect() override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Cut, copy and paste.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // Only while enabled.
    bool AcceptsFirstResponder() override;
    // A value that does not validate keeps the focus.
    int32_t GetResignObstacle() override;
    // A single-line part selects all; the screen is brought up to date.
    void HookSlot25(int32_t value) override;
    // Undo (1101) counts an edit down, any other command up.
    void NoteChange(int32_t command) override;
    // The focus change: editing begins or ends.
    void RequestBringToFront(bool flag) override;

    // ---- the stream side
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- typed values
    int32_t GetValueAsInt32();
    float GetValueAsReal32();
    void GetValueAsString(TKRString& text);
    void SetValueAsInt32(int32_t value, bool notify);
    void SetValueAsReal32(float value, bool notify);
    void SetValueAsString(const TKRString& text, bool notify);
    // With units the value is kept and shown in the new unit.
    void SetUnit(int32_t unit);
    void SetRange(float minimum, float maximum);
    void SetSpacing(float spacing);
    int32_t ClampToRange(int32_t value);
    float ClampToRangeF(float value);
    uint32_t GetTextKind() const { return fInfo.textKind; }
    const TKRString& GetText() const { return fText; }
    // Empty when nothing is selected.
    void GetSelectedText(TKRString& text);
    void GetSelection(uint32_t& start, uint32_t& caret, uint32_t& end) const;

    // ---- four-character codes
    // The text between quotes (a number of up to ten digits stays); empty for other
    // kinds.
    void GetQuotedFourCharText(TKRString& quoted);
    int32_t GetFourCharValue();
    // A code of bytes outside 33 to 127 is shown as its number.
    void SetFourCharValue(int32_t code, bool notify);
    void SetFourCharText(const TKRString& text, bool notify);

    // ---- units
    // The number text and the unit of the text: a unit name right after the number
    // replaces the display unit; an unknown suffix sets the unrecognised-unit flag.
    void SplitUnit(TKRString& number, int32_t& unit);
    // Whether the value is accepted; the range and unit alerts when asked.
    bool Validate(bool showAlert);

    // ---- the spin control's side
    void GetSpinValue(float& value);
    void SetSpinValue(float value);
    void FinishSpin(bool changed);

    // ---- editing
    void BeginEditing();
    // The commit.
    void EndEditing();
    void SelectAll(bool redraw);
    // Whether a character may be typed or pasted under the filter bits.
    bool IsCharAllowed(uint16_t character, uint32_t filter);
    // The filter of an insertion for the text kind.
    uint32_t GetInsertFilter() const;

    // ---- caret moves (with shift they extend the selection)
    void MoveCaret(const KRModifierState& modifiers, uint32_t index);
    void MoveToLineStart(const KRModifierState& modifiers);
    void MoveToLineEnd(const KRModifierState& modifiers);
    void MoveToTextStart(const KRModifierState& modifiers);
    void MoveToTextEnd(const KRModifierState& modifiers);
    void MoveWordLeft(const KRModifierState& modifiers);
    void MoveWordRight(const KRModifierState& modifiers);
    // Several lines: up or down by a line at the goal column.
    void MoveVertically(const KRModifierState& modifiers, bool up);
    // Several lines: a page (the parent's height in lines) up (11) or down (12).
    void MovePage(int16_t key);

    // ---- the line table
    // Breaks the text into lines again from the line (1-based) to the end.
    void BreakLines(uint32_t firstLine);
    // The line (1-based) that holds the index, limited to the text, and its range.
    uint32_t FindLine(uint32_t index, uint32_t& start, uint32_t& end);
    // False outside 1 to the line count.
    bool GetLineRange(uint32_t line, uint32_t& start, uint32_t& end);
    uint32_t CountLines() const { return fLines.GetCount(); }
    // The text from position on: removedCount characters out, inserted in, the lines
    // broken again from the position's line and the part fitted to its text.
    void SpliceText(uint32_t position, uint32_t removedCount, const TKRString& inserted);

    // ---- geometry (local coordinates, measured with the part's text style)
    // Ascent, descent and leading, and 2.
    int32_t GetLineHeight(IKRGraphicContext* context);
    // The rectangle of a line's text (justified, 2 pixels in from the sides), or with
    // run of a run [start, end] of the line; with useGiven the line is [start, end]
    // itself. start and end receive the line's range unless a range was given. False
    // when the line does not exist.
    bool GetLineRect(IKRGraphicContext* context, TKRRect& rect, uint32_t line, uint32_t& start,
                     uint32_t& end, bool useGiven, bool run);
    // The character index nearest a local point.
    uint32_t GetCharIndexAtPoint(IKRGraphicContext* context, const TKRPoint& point);
    // The caret's line ends at its horizontal position.
    void GetCaretPoints(IKRGraphicContext* context, TKRPoint& bottom, TKRPoint& top);
    // Where an index lies, at the middle of its line.
    void GetCharPoint(IKRGraphicContext* context, uint32_t index, TKRPoint& point);
    void DrawCaret(IKRGraphicContext* context, const TKRColorRGB16& colour);

    // ---- selection, invalidation and layout
    // Limited to the text; revealed for a part that fills its parent; with redraw only
    // what changed is invalidated.
    void SetSelection(uint32_t start, uint32_t caret, uint32_t end, bool redraw);
    void Select(uint32_t start, uint32_t caret, uint32_t end);
    void InvalidateRange(IKRGraphicContext* context, uint32_t from, uint32_t to);
    // Nothing without a drawing context.
    void InvalidateCaret();
    // Asks the enclosing scroller (message 8) to show the start or the end of the range;
    // only for a part that fills its parent. Raises 0x80010005 without a parent.
    void RevealRange(uint32_t start, uint32_t end, bool revealStart);
    // A part that fills its parent takes the size of its text, at least.
    void FitToText();
    void ShowSpinBox();
    void HideSpinBox(bool invalidate);
    void EnsureSpinControl();
    TKFSpinControl* GetSpinControl() const { return fSpinControl.Get(); }

    // ---- drawing
    // The lines that meet the rectangle, in the text area; drawn receives the rows drawn.
    void DrawText(IKRGraphicContext* context, const TKRRect& rect, TKRRect& drawn);
    // The run's rectangle erased and its text drawn in it.
    void DrawTextRun(IKRGraphicContext* context, const TKRRect& rect, uint32_t from, uint32_t to);

    // ---- the mouse
    // The action that tracks a click, or null.
    TKFEditTextSelectMouseAction* MakeSelectAction(const TKRPoint& point, TKRPlatformEvent* event);
    // The selection from the anchor to the index in the mode; whether it changed.
    bool TrackSelection(IKRGraphicContext* context, uint32_t anchor, uint32_t index, uint32_t mode,
                        bool redraw);
    // The word at the index: its first and last character.
    void GetWordBounds(uint32_t index, uint32_t& start, uint32_t& end);

    // ---- plain members
    const TKFEditTextInfo& GetInfo() const { return fInfo; }
    float GetCachedValue() const { return fCachedValue; }
    bool HasUnrecognisedUnit() const { return fUnrecognisedUnit != 0; }
    uint32_t GetPendingEdits() const { return fPendingEdits; }
    bool IsMultiLine() const { return fMultiLine != 0; }
    bool IsFillParent() const { return fFillParent != 0; }
    void SetFillParent(bool flag) { fFillParent = flag; }
    bool IsSpinBoxAllowed() const { return fSpinBoxAllowed != 0; }
    void SetSpinBoxAllowed(bool flag) { fSpinBoxAllowed = flag; }
    bool AlertsOnInvalidValue() const { return fAlertOnInvalid != 0; }
    void SetAlertsOnInvalidValue(bool flag) { fAlertOnInvalid = flag; }
    bool AlwaysShowsSpinBox() const { return fAlwaysShowSpinBox != 0; }
    void SetAlwaysShowsSpinBox(bool flag) { fAlwaysShowSpinBox = flag; }
    bool IsSpinBoxShown() const { return fSpinBoxShown != 0; }
    bool IsLaidOut() const { return fLaidOut != 0; }
    bool IsCaretActive() const { return fCaretActive != 0; }
    bool IsCaretVisible() const { return fCaretVisible != 0; }
    void SetCaretVisible(bool flag) { fCaretVisible = flag; }
    uint32_t GetLastBlinkTick() const { return fLastBlinkTick; }
    int32_t GetMinWidth() const { return fMinWidth; }
    int32_t GetMinHeight() const { return fMinHeight; }
    int32_t GetGoalColumn() const { return fGoalColumn; }
    const KFFillAttributes& GetBackground() const { return fBackground; }
    void SetBackground(const KFFillAttributes& fill) { fBackground = fill; }

private:
    // The real value that the text shows, parsed whatever the pending edits.
    float ParseRealValue();
    // The name of a unit, empty when the list has none.
    void GetUnitName(int32_t unit, TKRString& name);
    // The text of a value set through SetValue; false for types that set no text.
    bool MakeValueText(const void* value, uint32_t type, TKRString& text);
    // The four range types set the range; false for others.
    bool SetRangeOf(const void* value, uint32_t type);
    // A new text shown, laid out and selected as a value's; no redraw.
    void ShowText(const TKRString& text);
    void ShowMixedText();
    // The value handed to the bound parts after a key.
    void PublishValue();
    bool HasBoundMembers() const;

    // The text from start to end replaced by the inserted text; the selection collapses
    // after it and the lines are broken again from the line that held start.
    void ReplaceText(uint32_t start, uint32_t end, const TKRString& inserted);
    // The range of the text, through the drawing context (the whole part without one).
    void InvalidateText(uint32_t from, uint32_t to);
    // The end of the range a removed selection invalidates: its line's end, or the
    // text's end when it runs past that line.
    uint32_t SelectionDamageEnd();
    // A single-line part counts the edit; one of several lines posts it as an undoable
    // action.
    void RecordEdit(uint32_t position, const TKRString& removed, const TKRString& inserted);
    bool DeleteForward();
    bool DeleteBackward();
    bool InsertCharacter(uint16_t character);
    // Cut, copy and paste; the clipboard is the application's.
    bool CopySelection(bool cut);
    bool Paste();
    IKFClipboard* RequireClipboard(int32_t line);

    // The selection kept within the text, the caret's state as it is.
    void LimitSelection();
    // The text of [from, to).
    void GetTextRange(uint32_t from, uint32_t to, TKRString& out) const;
    // Widths with the part's text style; a line's is measured once.
    int32_t MeasureRange(IKRGraphicContext* context, uint32_t from, uint32_t to);
    int32_t MeasureLine(IKRGraphicContext* context, uint32_t line);
    // The line that a local vertical position falls in (1 to the line count).
    uint32_t LineAtV(IKRGraphicContext* context, int32_t v);
    // The caret's rectangle at an index: its points, a pixel wider each side and lower.
    bool CaretRectAt(IKRGraphicContext* context, uint32_t caret, TKRRect& rect);
    // The invalidation of a selection change: the ranges between the old and new ends
    // and the old caret when it moved.
    void InvalidateSelectionChange(IKRGraphicContext* context, uint32_t oldStart, uint32_t oldCaret,
                                   uint32_t oldEnd, uint32_t start, uint32_t caret, uint32_t end);
    // A selection run drawn on the normal background: its outline.
    void OutlineRun(IKRGraphicContext* context, const TKRRect& rect, bool top, bool bottom);

    float fCachedValue;
    uint8_t fUnrecognisedUnit;
    TKFEditTextInfo fInfo;
    TKRDynamicString fText;
    TKRArray<TKFEditTextLine> fLines;
    TKRCountedPtr<TKFSpinControl> fSpinControl;
    KFFillAttributes fBackground;
    uint32_t fSelStart;
    uint32_t fSelEnd;
    uint32_t fCaret;
    uint8_t fCaretVisible;
    uint8_t fCaretShown;
    uint32_t fLastBlinkTick;
    uint8_t fCaretActive;
    int32_t fMinWidth;
    int32_t fMinHeight;
    int32_t fGoalColumn;
    uint8_t fFillParent;
    uint8_t fNotifyAlways;
    uint8_t fMultiLine;
    uint32_t fPendingEdits;
    uint8_t fSpinBoxAllowed;
    uint8_t fAlertOnInvalid;
    uint8_t fAlertShowing;
    uint8_t fLaidOut;
    uint8_t fSpinBoxShown;
    uint8_t fAlwaysShowSpinBox;
};
