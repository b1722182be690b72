// The progress window: a frameless windoid in the desktop's menu layer that stacks
// labelled progress bars, one row each, centred at the top of the desktop. It sizes
// itself to its rows with a short animation, shows itself when the first bar appears
// and hides when the last row goes. Its bars wait a quarter of a second before they
// appear, so quick work never shows the window. It works on the main thread only: a
// call from any other thread does nothing.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRRect.h"
#include "controls/KFProgressPart.h"
#include "controls/KFStaticTextPart.h"
#include "windows/KFWindoidPart.h"

// The window's background artwork.
constexpr int16_t KFProgressWindowBody = 2005;
// A bar added to the window waits this many ticks before it may appear.
constexpr uint32_t KFProgressWindowShowDelay = 15;
// The window is redrawn whole at most this often while its bars move.
constexpr uint32_t KFProgressWindowUpdateTicks = 120;

class TKFProgressWindow : public TKFWindoidPart {
public:
    static const char kClassName[];

    // A menu-kind windoid without adornments over its background artwork, not shown.
    TKFProgressWindow();
    ~TKFProgressWindow() override;
    static void Create(TKRCountedPtr<TKFProgressWindow>& out);

    const char* GetClassName() override;
    // As the image part draws.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The windoid's, then the rows are let go.
    void Disconnect() override;

    // ---- the rows; a bar is named by the part AddProgress gave, null names the first
    // A new row of a bar from 0 to maximum, with the value as a percentage, and its title;
    // it is laid out when the bar's delay has run out. out gets the bar.
    void AddProgress(const TKRString& title, TKRCountedPtr<IKFPart>& out, float maximum);
    // The row goes; the window lays out again when its bar had appeared, and hides when no
    // row is left.
    void RemoveProgress(IKFPart* part);
    void SetProgressTitle(const TKRString& title, IKFPart* part);
    // Each sets the bar's value (after letting it appear when its delay ran out).
    void AdvanceProgress(float delta, IKFPart* part);
    void SetProgressValue(float value, IKFPart* part);
    void SetProgressFraction(float fraction, IKFPart* part);
    // The row of the bar, -1 when it is not one of the window's.
    int32_t FindProgressIndex(IKFPart* part);

    // Places the rows and answers the window's rectangle on the screen: the empty marker
    // without rows or without a desktop.
    TKRRect ComputeLayout();
    // Shows the window and moves it to the layout, in three steps when windows animate.
    void AnimateToLayout();
    // The desktop redraws what is pending when the last forced update is old enough.
    void UpdateIfDue();

    uint32_t CountRows() const { return fProgressList.GetCount(); }
    TKFProgressPart* GetProgressPart(uint32_t row) const { return fProgressList[row]; }
    TKFStaticTextPart* GetTitlePart(uint32_t row) const { return fTitleList[row]; }
    const TKRRect& GetRememberedBounds() const { return fRememberedBounds; }

private:
    // The row's value set through 're32', after the row may have appeared.
    void SetRowValue(int32_t row, float value);

    TKRCountedPtrArray<TKFProgressPart> fProgressList;
    TKRCountedPtrArray<TKFStaticTextPart> fTitleList;
    TKRRect fRememberedBounds;
    uint32_t fLastUpdateTime;
};
