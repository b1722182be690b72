// How a core pop-up menu (TKRPopupItemList) is measured, placed, hit, highlighted and
// drawn: the text handler shows the items as a column of lines, the icon handler as a
// row or column of icons. The rectangle handed in is the whole menu's in the pop-up
// window; item indexes are the list's.
#pragma once

#include <cstdint>

#include "KRRect.h"
#include "KRTextStyle.h"

class IKRGraphicContext;
class TKRPopupItemList;

class TKRPopupMenuHandler {
public:
    TKRPopupMenuHandler() = default;
    TKRPopupMenuHandler(const TKRPopupMenuHandler&) = delete;
    TKRPopupMenuHandler& operator=(const TKRPopupMenuHandler&) = delete;

    // size comes in as the list's starting size.
    virtual void MeasureMenu(TKRPopupItemList& list, IKRGraphicContext* context,
                             TKRPoint& size) = 0;
    // Moves point so that the item comes to lie under it.
    virtual void AlignToItem(TKRPopupItemList& list, IKRGraphicContext* context, int32_t item,
                             TKRPoint& point) = 0;
    virtual void GetItemAt(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                           const TKRPoint& point, int32_t& index);
    virtual void HiliteItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                            int32_t item, bool on) = 0;
    // The enabled item under the point, else -1; the highlight follows a change.
    virtual void TrackMouse(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                            const TKRPoint& previousPoint, const TKRPoint& point,
                            int32_t previousIndex, int32_t& index);
    // Erases the menu and draws every item.
    virtual void DrawMenu(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                          int32_t selected);
    virtual void DrawItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                          int32_t item, bool selected) = 0;
    virtual void OnPopupShown(TKRPopupItemList& list, IKRGraphicContext* context);
    virtual void OnPopupHidden(TKRPopupItemList& list, IKRGraphicContext* context);
    virtual ~TKRPopupMenuHandler() = default;

protected:
    // A separator: a line through the middle of the rectangle in the scheme's 'BkVL'.
    static void DrawSeparator(IKRGraphicContext* context, const TKRRect& rect);
};

class TKRPopupTextMenuHandler : public TKRPopupMenuHandler {
public:
    // Items are the style's ascent and descent (from the measuring context; 0 without
    // one) plus 5 high.
    explicit TKRPopupTextMenuHandler(const TKRTextStyle& style);

    void MeasureMenu(TKRPopupItemList& list, IKRGraphicContext* context, TKRPoint& size) override;
    void AlignToItem(TKRPopupItemList& list, IKRGraphicContext* context, int32_t item,
                     TKRPoint& point) override;
    void GetItemAt(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                   const TKRPoint& point, int32_t& index) override;
    // Inverts the item: twice restores it.
    void HiliteItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                    int32_t item, bool on) override;
    void DrawItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                  int32_t item, bool selected) override;
    void OnPopupShown(TKRPopupItemList& list, IKRGraphicContext* context) override;

    int32_t GetItemHeight() const { return fItemHeight; }
    TKRRect GetItemRect(const TKRRect& rect, int32_t item) const;

private:
    TKRTextStyle fStyle;
    int32_t fItemHeight;
};

class TKRPopupIconMenuHandler : public TKRPopupMenuHandler {
public:
    // Icons side by side when horizontal, else stacked.
    explicit TKRPopupIconMenuHandler(bool horizontal);

    // Every cell is as large as the largest icon, and the menu holds one cell per item.
    void MeasureMenu(TKRPopupItemList& list, IKRGraphicContext* context, TKRPoint& size) override;
    void AlignToItem(TKRPopupItemList& list, IKRGraphicContext* context, int32_t item,
                     TKRPoint& point) override;
    void GetItemAt(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                   const TKRPoint& point, int32_t& index) override;
    void HiliteItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                    int32_t item, bool on) override;
    // A redraw shows no highlight: only HiliteItem draws it.
    void DrawItem(TKRPopupItemList& list, IKRGraphicContext* context, const TKRRect& rect,
                  int32_t item, bool selected) override;

    int32_t GetCellWidth() const { return fCellWidth; }
    int32_t GetCellHeight() const { return fCellHeight; }
    TKRRect GetCellRect(const TKRRect& rect, int32_t item) const;

private:
    bool fHorizontal;
    int32_t fCellWidth;
    int32_t fCellHeight;
};
