// The progress reporter: a small window loaded from 'Wind' 1500, its progress part
// (part 'Prog') and static text line (part 'PTxt') fed as the operation goes, shown from
// the first display and hidden when the operation finishes. Parts of those IDs that are
// of other classes are left alone.
#pragma once

#include <cstdint>

#include "KRProgress.h"
#include "controls/KFProgressPart.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFLeafPart.h"

constexpr int16_t KFProgressWindowID = 1500;
constexpr int32_t KFProgressBarPartID = KFCode("Prog");
constexpr int32_t KFProgressTextPartID = KFCode("PTxt");

class TKFProgress : public TKRProgress {
public:
    explicit TKFProgress(bool noWindow);
    TKFProgress(const TKRString& title, uint32_t total, bool noWindow);
    ~TKFProgress() override;

    KRErr Begin(const TKRString& text, uint32_t total) override;
    KRErr Finish() override;
    KRErr ShowProgress(uint32_t value) override;
    // One waiting key message, else one mouse message, to the event handler.
    virtual KRErr HandlePendingInput();

    TKFLeafPart* GetWindow() const { return fWindow; }
    TKFProgressPart* GetBarPart() const { return fProgressPart; }
    TKFStaticTextPart* GetTextPart() const { return fTextPart; }

private:
    void InvalidateWindow();

    uint8_t fFinished;
    uint8_t fNoWindow;
    TKRCountedPtr<TKFLeafPart> fWindow;
    TKRCountedPtr<TKFProgressPart> fProgressPart;
    TKRCountedPtr<TKFStaticTextPart> fTextPart;
};
