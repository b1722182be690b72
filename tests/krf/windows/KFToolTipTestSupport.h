// A fixture for tool-tip tests: the tip window's resource, a desktop, scripted input
// and a part in the document layer to ask tips for.
#pragma once

#include <memory>
#include <string>

#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/KFToolTipResources.h"
#include "support/KRScriptedInput.h"
#include "windows/KFDesktopWindow.h"
#include "windows/KFToolTipBehavior.h"
#include "windows/KFToolTipWindow.h"

// A desktop of 800 x 600 at the screen's origin with a tip part at (200, 100) to (300, 140)
// in its document layer; the mouse rests inside the part unless a test moves it.
class ToolTipTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        KFAddToolTipWindow(b, WindowRecord());
        OpenResources(b);
        desktop.reset(new KFStandInDesktop(TKRRect(0, 0, 800, 600)));
        TKRCountedPtrOut<TKFLeafPart>(&part).AdoptNew(new TKFLeafPart);
        part->SetBounds(kPartRect, false, false);
        (*desktop)->AddWindoid(KFLayerDocument, part);
        input.now = 1000;
        input.positions = {TKRPoint(250, 120)};
    }
    void TearDown() override
    {
        (*desktop)->RemoveWindoid(KFLayerDocument, part);
        part = nullptr;
        behavior.reset();
        desktop.reset();
        ApplicationTest::TearDown();
    }
    virtual std::string WindowRecord() { return KFToolTipWindowRecord(); }
    void MoveMouse(const TKRPoint& where) { input.positions = {where}; }
    KRRecordingContext* Screen() const
    {
        return static_cast<KFFakeDesktopPlatformWindow*>(KFFakePlatformOf(desktop->Get()))->Screen();
    }

    const TKRRect kPartRect = TKRRect(200, 100, 300, 140);
    const TKRPoint kNoPoint = TKRPoint(KFToolTipNoPoint, KFToolTipNoPoint);
    KFScopedMonitors monitors{TKRRect(0, 0, 800, 600)};
    KRScriptedInput input;
    std::unique_ptr<KFStandInDesktop> desktop;
    TKRCountedPtr<TKFLeafPart> part;
    std::unique_ptr<TKFToolTipBehavior> behavior{new TKFToolTipBehavior};
};
