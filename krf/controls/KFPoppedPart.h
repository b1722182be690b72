// The popped part: while a text pop-up's menu is open it stands in the desktop's menu
// layer over the pop-up's place and repeats the pop-up's drawing there, so the pop-up
// shows above the windows the menu covers. It is never read from a record nor
// registered: the pop-up makes it, names itself as its source and owns it. Until the
// popped part draws, Create makes none, and the pop-up opens its menu without one.
#pragma once

#include "KRRect.h"
#include "parts/KFLeafPart.h"

class TKFPoppedPart : public TKFLeafPart {
public:
    TKFPoppedPart();
    ~TKFPoppedPart() override;
    // Makes no part yet: out is left empty.
    static void Create(TKRCountedPtr<TKFPoppedPart>& out);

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
