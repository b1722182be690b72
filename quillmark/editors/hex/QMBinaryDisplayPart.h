// The display of the hex editor: one part shows a block of bytes as lines of
// hexadecimal digits (mode 0) or of characters (mode 1), with line numbers, a
// selection or caret, keys, the mouse and paste. The block belongs to the window;
// both of the window's parts show and edit the same one. A run of typing is one undo
// step, held by the window's history.
//
// The files: QMBinaryDisplayPart.cpp (construction, the block, the selection, the
// edits, the layout and geometry, invalidation, revealing, notices and the blink),
// QMBinaryDisplayPartDrawing.cpp (drawing) and QMBinaryDisplayPartEditing.cpp (keys,
// paste and the mouse). The actions are in QMBinaryDisplayActions.h.
#pragma once

#include <cstdint>

#include "KRColorRGB16.h"
#include "KRFixedString.h"
#include "KRTextStyle.h"
#include "parts/KFLeafPart.h"

class ITranscoder;
class TKFActionResponder;

// The bytes the window owns and its parts edit: how many are in use and how many are
// allocated (core allocator). The version goes up with every edit, so that the part
// that did not make it knows to show the bytes again.
struct QMBinaryData {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    uint32_t version = 0;
};

// How a part shows its bytes.
enum : int32_t {
    QMBinaryModeHex = 0,
    QMBinaryModeText = 1,
};

// The part messages the display sends up its chain (sender: the part, value 0).
enum : uint32_t {
    QMBinaryDataChangedMessage = 23261,
    QMBinaryChangeUndoneMessage = 23262,
    QMBinarySelectionMessage = 23263,
};

// The commands of its actions.
enum : int32_t {
    QMBinarySelectCommand = 23232,
    QMBinaryChangeCommand = 23233,
};

// The geometry of a hexadecimal line: the numbers are drawn right-aligned in the first
// 16 pixels, a rule stands at x = 17 and the digits begin at 20.
constexpr int32_t QMBinaryNumberWidth = 16;
constexpr int32_t QMBinaryRuleX = 17;
constexpr int32_t QMBinaryHexMargin = 20;
// A line is drawn from one short text: 2n digits and a blank after each pair but the
// last give at most 102 bytes a hexadecimal line; a character line holds 255.
constexpr uint32_t QMBinaryMostHexBytes = 102;
constexpr uint32_t QMBinaryMostTextBytes = 255;
// The buffer grows by this many bytes at a time.
constexpr uint32_t QMBinaryGrowStep = 20;
// The caret's blink in ticks: its period and the part of it the caret shows.
constexpr uint32_t QMBinaryBlinkPeriod = 64;
constexpr uint32_t QMBinaryBlinkShown = 32;
// The size of the display's text.
constexpr uint16_t QMBinaryTextSize = 10;

class TQMBinaryDisplayPart : public TKFLeafPart {
public:
    static const char kClassName[];

    // The font is looked for at once: "Courier", else "Monaco", else "Courier New", at
    // size 10; without any of them the style stays as it is.
    TQMBinaryDisplayPart();
    ~TQMBinaryDisplayPart() override;
    static void Create(TKRCountedPtr<TQMBinaryDisplayPart>& out);
    const char* GetClassName() override;

    // ---- the block
    // The block shown (the window's; not owned, may be null): the part is invalidated,
    // its bounds applied again, the caret put at 0 and message 23263 sent.
    void SetData(QMBinaryData* data);
    QMBinaryData* GetData() const { return fData; }
    // The block is going: forgotten, nothing drawn or sent.
    void ForgetData();
    // count bytes inserted at offset; the buffer grows in steps of 20 to hold them, in
    // one reallocation. Nothing without a block, a count or the bytes.
    void InsertBytes(uint32_t offset, uint32_t count, const uint8_t* bytes);
    // Nothing without a block, with count 0 or when the range reaches past the data.
    void DeleteBytes(uint32_t offset, uint32_t count);
    // The other part edited the block: shown again whole, the height following it.
    void DataChanged();
    // Lines of the data at the bytes a line (0 before the first drawing).
    uint32_t CountLines() const;

    // ---- the selection
    // Clamped to the data (both 0 without a block), what changes invalidated, the
    // nibble count cleared; endRun ends the edit run, notify sends message 23263.
    void SetSelection(int64_t start, int64_t end, bool endRun, bool notify);
    uint32_t GetSelectionStart() const { return fSelStart; }
    uint32_t GetSelectionEnd() const { return fSelEnd; }
    // Sends message 8 for the selection's rectangle; forward aligns it by its end.
    void RevealSelection(bool forward);

    // ---- layout and geometry (local coordinates)
    // Bytes a line and the cell width from the width and the character width; nothing
    // before the character width is measured.
    void Layout();
    // The left edge of byte i of a line from the line's text (in hexadecimal mode the
    // 20-pixel margin is the caller's to add).
    int32_t OffsetToX(uint32_t i) const;
    // The byte a point falls on, not clamped.
    int64_t PointToOffset(const TKRPoint& point) const;
    // The local rectangles of the bytes [from, to): the first and the last line from and
    // to the bytes, the lines between whole.
    void InvalidateRange(uint32_t from, uint32_t to);
    // Where the text of a line begins: 20 in hexadecimal mode, else 0.
    int32_t TextLeft() const;

    int32_t GetMode() const { return fMode; }
    void SetMode(int32_t mode) { fMode = mode; }
    uint32_t GetBytesPerLine() const { return fBytesPerLine; }
    int32_t GetLineHeight() const { return fLineHeight; }
    float GetCharWidth() const { return fCharWidth; }
    float GetCellWidth() const { return fCellWidth; }
    int32_t GetNibbleCount() const { return fNibbleCount; }
    bool IsCaretVisible() const { return fCaretVisible != 0; }
    bool IsInEditRun() const { return fInEditRun != 0; }
    const TKRTextStyle& GetStyle() const { return fStyle; }
    const TKRColorRGB16& GetHighlight() const { return fHighlight; }

    // ---- the framework part's operations
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // In hexadecimal mode the line-number margin takes no click; elsewhere the mouse
    // selects until the button is released.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // As tall as the lines of the data, or as the parent when that is taller.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Paste (1105); every other command is the base's.
    bool DoCommand(int32_t command) override;
    void DoUpdateCommands() override;
    // 23233 becomes message 23261, 1101 message 23262.
    void NoteChange(int32_t command) override;
    // The caret's blink.
    bool HandleIdle(int32_t phase) override;

    // ---- what the actions use
    // The first measurement of a drawing: the relayout posted, the character width and
    // line height read, the layout made.
    void Measure(IKRGraphicContext* context);
    // The undo record of a run, posted when none is open.
    void OpenEditRun();
    // The action that performs and undoes: the block takes the saved bytes, the action
    // the block's.
    void SwapData(uint8_t*& bytes, uint32_t& length, uint32_t& start, uint32_t& end);
    // The window whose history holds the part's actions; the part itself without one.
    TKFActionResponder* GetHistoryOwner();

private:
    void FindFont();
    // The bytes a line of a part of that width.
    uint32_t BytesPerLineFor(int32_t width) const;
    // After an edit of this part's: the version taken, and when lines came or went,
    // what changed with them invalidated and the height applied again.
    void EditMade(uint32_t linesBefore);
    bool HandleArrow(uint16_t key, bool shift);
    void Backspace();
    void ForwardDelete();
    bool TypeKey(uint16_t key);
    void Paste();
    // The invalidation of Backspace's second case.
    void InvalidateDeletion();
    // Deletes the selected bytes; the caret at the start.
    void DeleteSelection();
    // Before the first drawing the whole part stands for any range: invalidated, true.
    bool InvalidatedWhole();
    // The caret's rectangle: x +- 1 over its line.
    void InvalidateCaret();
    // The line of an offset, and the local x of an offset within its line.
    uint32_t LineOf(uint32_t offset) const;
    int32_t XOf(uint32_t offset) const;
    // The text of one line into out.
    void LineText(uint32_t first, uint32_t count, TKRString& out, ITranscoder* roman) const;

    QMBinaryData* fData;
    uint32_t fSelStart;
    uint32_t fSelEnd;
    TKRTextStyle fStyle;
    TKRColorRGB16 fHighlight;
    float fCharWidth;
    float fCellWidth;
    uint32_t fBytesPerLine;
    int32_t fLineHeight;
    int32_t fMode;
    int32_t fNibbleCount;
    uint32_t fCaretTick;
    uint8_t fCaretVisible;
    uint8_t fInEditRun;
    // The block's version this part shows.
    uint32_t fShownVersion;
};
