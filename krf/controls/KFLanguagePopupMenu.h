// The language pop-up: a text pop-up whose menu lists, after the items of its record's
// menu, the interface languages the application knows, each item's command being the
// language's code, so that the chosen language is the pop-up's 'actn' value. The
// languages are added each time a record is read and are never written: its section is
// exactly the text pop-up's.
#pragma once

#include "controls/KFTextPopupPart.h"

class TKFLanguagePopupMenu : public TKFTextPopupPart {
public:
    static const char kClassName[];

    TKFLanguagePopupMenu();
    ~TKFLanguagePopupMenu() override;
    static void Create(TKRCountedPtr<TKFLanguagePopupMenu>& out);

    const char* GetClassName() override;
    // In place of the text pop-up's step: one item per language of the application
    // (none without one), name and code, after what the menu holds.
    void ReadSubParts(TKRiostream& stream) override;
};
