// The list part: a leaf part showing a column of equal-height cells. It keeps one flag
// byte per cell (selected, enabled), paints the cell backgrounds and the selection and
// asks its owner, through 'list' messages, to draw the cells' content and to act on
// double clicks, reorderings and drags out of the list. Subclasses draw their own cells
// instead. It takes clicks with single, shift-extended and control-toggled selection,
// the arrow keys, and shows a blinking cursor line between cells when asked. Its
// section is 'List'.
#pragma once

#include <cstdint>

#include "KRClassArray.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRRect.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFLeafPart.h"

class TKFListPart;

// The pointing hand over a cell that can be clicked.
constexpr int32_t KFListPartCellCursorID = 10016;
// The gap kept above every cell for the cursor line.
constexpr int32_t KFListCursorLineGap = 3;
// The cursor line's idle interval, and its blink: shown for the first half of a period.
constexpr int32_t KFListBlinkIdleInterval = 10;
constexpr uint32_t KFListBlinkPeriod = 64;
// A press held longer than this, or moved this far from where it began, drags the cell
// out of a drag-and-drop list.
constexpr uint32_t KFListDragOutDelay = 30;
constexpr int32_t KFListDragSlop = 8;

// What a 'list' message asks of the owner.
enum : int32_t {
    KFListDrawCell = 0,
    KFListDrawSelection = 1, // a selected cell of a custom-draw list
    KFListCellMoved = 2,
    KFListCellDoubleClicked = 3,
    KFListCellDraggedOut = 4,
};

// The argument of a 'list' message, by kind.
union KFListMessageArgument {
    uint8_t selected; // kinds 0 and 1
    int32_t position; // kind 2: where the cell was dropped
    struct {
        int32_t x, y;
    } mouse; // kind 4, local
};

// The record of a 'list' message from a list to its owner.
struct KFListMessageRecord {
    int32_t partID = 0;
    TKFListPart* list = nullptr;
    int32_t kind = 0;
    TKRRect cellRect = TKRRect(0, 0, 0, 0); // local; kinds 0, 1 and 4
    // Kinds 0 and 1: clipped, its background colour set; held for the call.
    TKRCountedPtr<IKRGraphicContext> context;
    uint8_t windowActive = 0;
    uint8_t firstResponder = 0;
    int32_t cell = 0; // for kind 2 the cell that was dragged
    KFListMessageArgument argument = {};
};

// The list as other parts see it; its counting is the part's.
class IKFListPart : public IKRUnknown {
public:
    // Local; a cell below 0 gives cell 0's rectangle, cells at or past the count the
    // rectangles they would have.
    virtual void GetCellRect(int32_t cell, TKRRect& rect) = 0;
    // The first selected cell at or after cell; false when none.
    virtual bool FindNextSelected(int32_t& cell) = 0;
    // Both -1 when nothing is selected.
    virtual void GetSelectionRange(int32_t& first, int32_t& last) = 0;
    virtual int32_t GetCellCount() = 0;
    // 0, or KRErrOutOfMemory with the cells unchanged.
    virtual KRErr InsertCells(int32_t at, int32_t count, bool redraw) = 0;
    // A count of -1, or at least the cell count, removes every cell. Always 0.
    virtual KRErr RemoveCells(int32_t at, int32_t count, bool redraw) = 0;
    virtual void SelectCell(int32_t cell, bool selected, bool redraw) = 0;
    // Nothing in the list itself; lists that keep names replace them here.
    virtual void SetNames(const TKRClassArray<TKRDynamicString>& names) = 0;
    virtual IKFPart* GetPart() = 0;
    virtual void IgnoreListEvent(int32_t event) = 0;

protected:
    ~IKFListPart() = default;
};

class TKFListPart : public TKFLeafPart, public IKFListPart {
public:
    static const char kClassName[];

    TKFListPart();
    static void Create(TKRCountedPtr<TKFListPart>& out);
    ~TKFListPart() override;

    // ---- the list's own operations
    // Kind 1 and kind 0 messages.
    virtual void DrawCustomCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                                bool selected);
    virtual void DrawCell(IKRGraphicContext* context, const TKRRect& cellRect, int32_t cell,
                          bool selected);
    // Tracks a plain click on a cell.
    virtual void HandleSingleClick(const TKRPoint& point, int32_t cell);
    // Kind 3, 4 and 2 messages.
    virtual void HandleDoubleClick(const TKRPoint& point, int32_t cell);
    virtual void StartCellDrag(const TKRRect& cellRect, int32_t cell, const TKRPoint& point);
    virtual void NotifyCellChanged(int32_t from, int32_t to);

    // ---- the main table
    // Answers the list's interface with its list side.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The height follows the cells first.
    bool ParentBoundsChanged(const TKRRect& oldParentBounds, const TKRRect& newParentBounds,
                             bool invalidate) override;
    // CanSelectAt.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    // The cursor line's blink.
    bool DoIdle(int32_t phase, IKRGraphicContext* context) override;

    // ---- IKFPart
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    // As tall as the cells, and with fill parent at least as tall as the parent and,
    // held to neither side, as wide.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;
    // 'in32': the first selected cell, -1 for none.
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the responder side
    // The arrows, Home and End.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Gaining and losing the key focus.
    void RequestBringToFront(bool becomes) override;

    // ---- the stream side: the 'List' section
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- IKFListPart
    void GetCellRect(int32_t cell, TKRRect& rect) override;
    bool FindNextSelected(int32_t& cell) override;
    void GetSelectionRange(int32_t& first, int32_t& last) override;
    int32_t GetCellCount() override { return fCellCount; }
    KRErr InsertCells(int32_t at, int32_t count, bool redraw) override;
    KRErr RemoveCells(int32_t at, int32_t count, bool redraw) override;
    void SelectCell(int32_t cell, bool selected, bool redraw) override;
    void SetNames(const TKRClassArray<TKRDynamicString>& names) override;
    IKFPart* GetPart() override { return AsPart(); }
    void IgnoreListEvent(int32_t event) override;

    // ---- plain members
    IKFListPart* AsListPart() { return this; }

    // Bits 0 and 1 of the cell's flag byte; false for a cell outside the list.
    bool IsCellSelected(int32_t cell) const;
    bool IsCellEnabled(int32_t cell) const;
    // Inside the list and at least partly visible through the part and its ancestors.
    bool IsCellVisible(int32_t cell);
    // The cell at a local y, not clamped; upperHalf tells whether y lies in the upper
    // half of the cell's pitch.
    int32_t GetCellIndexAt(int32_t y, bool* upperHalf = nullptr);
    // 0 to the cell count: the places the cursor line can stand.
    int32_t ClampInsertionIndex(int32_t index) const;
    // Selections are on and the point lies in the part.
    bool CanSelectAt(const TKRPoint& point);
    // No redraw, no message; a disabled cell keeps its state.
    void SetCellSelectedQuietly(int32_t cell, bool selected);
    // Every enabled cell; with redraw each changed cell is invalidated.
    void SetAllSelected(bool selected, bool redraw);
    // Disabling deselects the cell first.
    void SetCellEnabled(int32_t cell, bool enabled);
    // Bit 0 set or cleared, the other bits kept; the new byte.
    uint8_t SetCellSelectedBit(int32_t cell, bool selected);
    // 0 for a cell outside the list.
    uint8_t GetCellFlags(int32_t cell) const;

    // The height of pitch x cell count, applied through the part's bounds.
    void AdjustHeightToCells();
    // Cells are at least one pixel high.
    void SetCellHeight(int32_t height);
    int32_t GetCellHeight() const { return fCellHeight; }
    // The cell height, and the gap above each cell with the cursor line on.
    int32_t GetPitch() const;

    void SetSingleSelection(bool flag) { fSingleSelection = flag; }
    bool GetSingleSelection() const { return fSingleSelection != 0; }
    void SetMultipleSelection(bool flag) { fMultipleSelection = flag; }
    bool GetMultipleSelection() const { return fMultipleSelection != 0; }
    void SetDisjointSelection(bool flag) { fDisjointSelection = flag; }
    bool GetDisjointSelection() const { return fDisjointSelection != 0; }
    void SetCustomDraw(bool flag) { fCustomDraw = flag; }
    bool GetCustomDraw() const { return fCustomDraw != 0; }
    void SetDragCells(bool flag) { fDragCells = flag; }
    bool GetDragCells() const { return fDragCells != 0; }
    void SetDragAndDrop(bool flag) { fDragAndDrop = flag; }
    bool GetDragAndDrop() const { return fDragAndDrop != 0; }
    // Applies the part's bounds again, so that the fill rule takes effect at once.
    void SetFillParent(bool flag);
    bool GetFillParent() const { return fFillParent != 0; }
    // The blink's idle interval on, no idle calls off.
    void SetShowsCursorLine(bool flag);
    bool GetShowsCursorLine() const { return fShowsCursorLine != 0; }

    int32_t GetCursorPosition() const { return fCursorPosition; }
    bool IsCursorShown() const { return fCursorShown != 0; }
    uint32_t GetBlinkReference() const { return fBlinkReference; }
    // The 3-pixel gap above the cell at the cursor position.
    TKRRect GetCursorLineRect();
    void InvalidateCursorLine();

    // Asks an enclosing scroll part to show the local rectangle (message 8 up the chain).
    void RevealRect(const TKRRect& rect, bool startAlignedH, bool startAlignedV);
    void MakeCellVisible(int32_t cell, bool redraw);
    // One cell drawn outside a full redraw.
    void DrawCellAt(IKRGraphicContext* context, int32_t cell);
    void DrawCustomCellAt(IKRGraphicContext* context, int32_t cell, bool selected);
    // The drop line of a reordering drag; drawn twice with the inverting pen it is gone.
    void DrawDragLine(IKRGraphicContext* context, int32_t from, int32_t to);

    using TKFLeafPart::UpdateCursor;
    // The pointing hand over a visible cell, the arrow elsewhere.
    void UpdateCursor(const TKRPoint& point);
    // Phase 2 ends an idle period and draws nothing.
    void BlinkCursorLine(int32_t phase);

protected:
    // The whole byte, for lists that keep more in it.
    void SetCellFlags(int32_t cell, uint8_t flags);

private:
    bool IsCell(int32_t cell) const { return cell >= 0 && cell < fCellCount; }
    // The message of the kind with the fields every kind carries.
    void SendListMessage(KFListMessageRecord& record);
    // Room for at least count flag bytes; false when it cannot be had.
    bool ReserveCells(int32_t count);
    void SetCursorPosition(int32_t position);
    // The mouse in local coordinates, read through the input source.
    TKRPoint MouseInLocal();
    // The three ways a press goes on.
    void ExtendRange(int32_t cell);
    void ToggleCells(int32_t cell);
    void PlainClick(const TKRPoint& point, int32_t cell, int32_t clickCount);
    // True when the kind 4 message was sent.
    bool WaitForDragOut(const TKRPoint& point, int32_t cell);
    void TrackClick(const TKRPoint& point, int32_t cell);
    bool MoveByArrow(bool down);

    int32_t fCellHeight;
    uint8_t fSingleSelection;
    uint8_t fMultipleSelection;
    uint8_t fDisjointSelection;
    uint8_t fCustomDraw;
    uint8_t fDragCells;
    uint8_t fDragAndDrop;
    uint8_t fFillParent;
    uint8_t fShowsCursorLine;
    uint8_t* fCellFlags;
    int32_t fCellCount;
    // Flag bytes allocated; grown by half again so that filling a list is linear.
    int32_t fCellCapacity;
    int32_t fCursorPosition;
    uint8_t fCursorShown;
    uint32_t fBlinkReference;
};
