/*
 * Turns a mouse drag into new split values for one layout. The constructor records the split at
 * the start, and TrackMouse adds the mouse's whole distance from its first point to that value, so
 * errors do not build up from step to step. Counted pointers hold the window and the layout for as
 * long as the action exists.
 */
#include "kflayout/KFLayoutSizer.h"

#include "KRException.h"
#include "windows/KFWindoidPart.h"
#include "windows/KFWindow.h"

namespace {

// Moving a split is not a change that can be undone: the action has no command.
constexpr int32_t kNoCommand = 0;

TKFWindoidPart* RequireWindow(TKFWindoidPart* window, TKFLayoutElement* layout)
{
    // Runs while the base class's arguments are being evaluated, before the window is used for its
    // responder and the layout for its starting split.
    if (!window || !layout)
        KRThrow(KRErrBadParameter, KFLayoutSizerSourcePath, KFLayoutSizerLineConstruct);
    return window;
}

} // namespace

TKFLayoutSizer::TKFLayoutSizer(TKFWindoidPart* window, TKFLayoutElement* layout, int32_t childIndex,
                               int32_t orientation, const TKRPoint& point)
    : TKFMouseAction(kNoCommand, RequireWindow(window, layout)->GetActionResponderPtr(), false,
                     false, nullptr, nullptr, nullptr, &point, false),
      fSizedWindow(window), fSplitLayout(layout), fChildIndex(childIndex),
      fOrientation(orientation), fStartSplit(layout->GetSplit(childIndex))
{
}

TKFLayoutSizer::~TKFLayoutSizer() = default;

TKFMouseAction* TKFLayoutSizer::TrackMouse(int32_t phase, TKRPoint& first, TKRPoint& previous,
                                           TKRPoint& current, bool moved)
{
    if (!fSizedWindow)
        KRThrow(KRErrBadParameter, KFLayoutSizerSourcePath, KFLayoutSizerLineTrack);
    if (phase == kBegin) {
        fSplitLayout->BeginSizing();
    } else if (phase == kEnd) {
        fSplitLayout->EndSizing();
    } else if (moved) {
        const int32_t dx = current.x - first.x;
        const int32_t dy = current.y - first.y;
        int32_t split = fStartSplit;
        // Right and bottom panes grow as the mouse moves towards smaller coordinates, so the
        // distance is subtracted. With a start split of 200 on the right and a move from x 500 to
        // 470, dx is -30 and the split becomes 230.
        switch (fOrientation) {
        case KFLayoutLeft:
            split += dx;
            break;
        case KFLayoutTop:
            split += dy;
            break;
        case KFLayoutRight:
            split -= dx;
            break;
        case KFLayoutBottom:
            split -= dy;
            break;
        default:
            break;
        }
        // The value may lie outside the bounds, as the layout does the clamping. fStartSplit stays
        // unclamped by this, so the edge meets the mouse again when it comes back.
        fSplitLayout->SetSplit(fChildIndex, split);
        KFInvalidateAllWindows();
    }
    return TKFMouseAction::TrackMouse(phase, first, previous, current, moved);
}
