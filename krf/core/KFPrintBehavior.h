// The print behaviour: performs the print command for its owner, the print dialog
// first, then the document in which the owner's print target draws.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRRect.h"
#include "core/KFBehavior.h"

class TKRPrintManager;
class TKFPrintBehavior;

// What a responder answers, asked with g_KFPrintTargetInterfaceID, to print itself.
class IKFPrintTarget : public IKRUnknown {
public:
    virtual void PrintWith(TKFPrintBehavior* behavior) = 0;
    virtual void PageSetupChanged(TKFPrintBehavior* behavior) = 0;

protected:
    ~IKFPrintTarget() = default;
};

class TKFPrintBehavior : public TKFBehavior {
public:
    static constexpr int32_t kPrintCommand = 1178;

    TKFPrintBehavior();
    ~TKFPrintBehavior() override;

    // Print is always handled here; every other command travels on.
    bool DoCommand(int32_t command) override;
    // The rest of the chain, then print, page setup (1176) and 1175 enabled.
    void UpdateCommands() override;

    // Made on first use; null when the platform makes none.
    TKRPrintManager* GetPrintManager();
    // 0 and 0 without a printer.
    void GetPaperSize(int32_t& width, int32_t& height);
    // The empty rectangle without a printer.
    TKRRect& GetPageRect(TKRRect& rect);
    // The page-setup dialog; when confirmed, the owner's print target hears of it.
    void PageSetup();
    virtual void SpareHookA(intptr_t value);
    virtual void SpareHookB(intptr_t value);

private:
    void Print();

    TKRCountedPtr<TKRPrintManager> fPrintManager;
};
