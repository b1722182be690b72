// The framework's visible progress: a small window loaded from 'Wind' 1500, its bar
// (part 'Prog') and text line (part 'PTxt') fed as the operation goes, shown from the
// first display and hidden when the operation finishes.
#pragma once

#include <cstdint>

#include "KRProgress.h"
#include "parts/KFLeafPart.h"

constexpr int16_t KFProgressWindowID = 1500;
constexpr int32_t KFProgressBarPartID = KFCode("Prog");
constexpr int32_t KFProgressTextPartID = KFCode("PTxt");

// The bar's range as its 'mr32' value.
struct KFProgressRange {
    float minimum;
    float maximum;
};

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
    TKFLeafPart* GetBarPart() const { return fProgressPart; }
    TKFLeafPart* GetTextPart() const { return fTextPart; }

private:
    void InvalidateWindow();

    uint8_t fFinished;
    uint8_t fNoWindow;
    TKRCountedPtr<TKFLeafPart> fWindow;
    TKRCountedPtr<TKFLeafPart> fProgressPart;
    TKRCountedPtr<TKFLeafPart> fTextPart;
};
