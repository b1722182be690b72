// The popped part: while a text pop-up's menu is open it stands in the desktop's menu
// layer over the pop-up's place and repeats the pop-up's drawing there, so the pop-up
// shows above the windows the menu covers; clicks on it go no further. It is never read
// from a record nor registered, and answers the leaf part's class name: the pop-up
// makes it, names itself as its source and owns it.
#pragma once

#include "KRRect.h"
#include "parts/KFLeafPart.h"

class TKFPoppedPart : public TKFLeafPart {
public:
    TKFPoppedPart();
    ~TKFPoppedPart() override;
    static void Create(TKRCountedPtr<TKFPoppedPart>& out);

    // The source's drawing of the update within the source rectangle, this part's
    // coordinates standing for the source's; without a source, or outside that
    // rectangle, nothing.
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // Taken and consumed, nothing else.
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;

    // The part whose drawing is repeated (not counted: its maker owns this part and
    // clears the source before it lets it go) and the area of it, in its coordinates.
    // No redraw.
    void SetSource(TKFLeafPart* source, const TKRRect& sourceRect);
    TKFLeafPart* GetSource() const { return fSource; }
    const TKRRect& GetSourceRect() const { return fSourceRect; }

private:
    TKFLeafPart* fSource;
    TKRRect fSourceRect;
};
