// What the component tree part and the explorer's tree pane draw with alike: the
// scheme's roles, the label style, the popup box's width, the drop marks, centred
// interface images and two rectangle helpers.
#pragma once

#include <cstdint>

#include "KRRect.h"

class IKRGraphicContext;

namespace ctdraw {

constexpr int32_t kBackgroundRole = 22; // 'BkLi'
constexpr int32_t kSeparatorRole = 24;  // 'BkDa'
constexpr int32_t kHighlightRole = 21;  // 'BkVL'
constexpr int32_t kSelectionRole = 17;  // 'HlLi'
constexpr int32_t kTextRole = 30;       // 'TxDa'
constexpr int32_t kDropRole = 26;       // 'DNDC'
constexpr int32_t kLabelTextStyle = 1;
constexpr float kInsertMarkTransparency = 0.3f;
constexpr float kReplaceMarkTransparency = 0.5f;

inline bool Meets(const TKRRect& a, const TKRRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline TKRRect Inset(const TKRRect& r, int32_t dx, int32_t dy)
{
    return TKRRect(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy);
}

// The class popup box's width the program's 'ctpw' 1000 gives (a 16-bit big-endian
// value), else the width given.
int16_t PopupWidth(int16_t fallback);

// The interface image centred in the rectangle, drawn when it meets the clip; nothing
// for an empty rectangle or a missing image.
void DrawImageCentred(IKRGraphicContext* context, const TKRRect& clip, const TKRRect& rect,
                      int16_t imageID);

// A row's drop mark: 1 a band along the row's top from insertLeft, 2 the whole row from
// the left edge, both to right; the context's transparency is left as the mark set it.
void DrawDropMark(IKRGraphicContext* context, uint32_t mark, int32_t insertLeft, const TKRRect& row,
                  int32_t right);

} // namespace ctdraw
