// A menu part that writes the calls a menu makes of it into a log instead of acting on
// them, and a framework menu node that makes such parts, for tests of how the menus
// open, pop up and highlight through their parts. A desktop stands in while a
// KFStandInDesktop (support/KFTestDesktop.h) lives, so that the bar factory and the key
// handling see one.
#pragma once

#include <string>
#include <vector>

#include "KRCountedPtrHelper.h"
#include "menus/KFMenu.h"
#include "menus/KFMenuPart.h"
#include "support/KFTestDesktop.h"
#include "windows/KFDesktopWindow.h"

class KFRecordingMenuPart : public TKFMenuPart {
public:
    KFRecordingMenuPart(std::vector<std::string>& log, bool bar, TKFMenu* menu)
        : TKFMenuPart(bar, menu, nullptr, 0, 0), fLog(log)
    {
    }

    void RefreshKind() override { fLog.push_back("refresh kind"); }
    void ClearMenuLink() override { fLog.push_back("clear menu"); }
    void Close() override { fLog.push_back("close"); }
    void RegisterWithMenuLayer() override { fLog.push_back("register"); }
    void UnregisterFromMenuLayer() override { fLog.push_back("unregister"); }
    void Disconnect() override
    {
        fLog.push_back("disconnect");
        TKFMenuPart::Disconnect();
    }
    void CreateItemPart(TKFMenu*) override { fLog.push_back("item " + std::to_string(fItemsMade++)); }
    void SetOwner(TKFOwner*) override { fLog.push_back("owner"); }
    void SetOwnerResponder(TKFResponder*) override { fLog.push_back("owner responder"); }
    void SetMinimumWidth(int32_t width) override
    {
        fLog.push_back("width " + std::to_string(width));
    }
    void LayoutItems() override { fLog.push_back("layout"); }
    void SetDrawsBackground(bool draws) override
    {
        fLog.push_back(std::string("background ") + (draws ? "1" : "0"));
    }
    void PlaceAt(const TKRPoint& p, int32_t) override
    {
        fLog.push_back("place " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void ShowPart() override { fLog.push_back("show"); }
    void RequestUpdate() override { fLog.push_back("update"); }
    void HideMenu() override { fLog.push_back("hide"); }
    void Invalidate() override { fLog.push_back("invalidate"); }
    void MoveDown(int32_t dy) override { fLog.push_back("down " + std::to_string(dy)); }
    TKFMenu* GetHighlightedMenu() override { return highlighted; }
    void HighlightItemAt(int32_t position, bool) override
    {
        fLog.push_back("highlight " + std::to_string(position));
        highlightedAt = position;
    }

    TKFMenu* highlighted = nullptr; // what the part answers as its highlighted item
    int32_t highlightedAt = -1;

private:
    std::vector<std::string>& fLog;
    int32_t fItemsMade = 0;
};

// A framework menu node whose menu parts record into the log.
class KFRecordingMenu : public TKFMenuBar {
public:
    KFRecordingMenu(std::vector<std::string>& log, bool shownAsBar)
        : TKFMenuBar(shownAsBar), fLog(log)
    {
    }
    static void Create(std::vector<std::string>& log, bool shownAsBar,
                       TKRCountedPtr<KFRecordingMenu>& out)
    {
        TKRCountedPtrOut<KFRecordingMenu>(&out).AdoptNew(new KFRecordingMenu(log, shownAsBar));
    }
    void CreateMenuPart(bool bar, TKFMenu* menu, TKFResponder*, uint8_t notify, uint8_t post,
                        TKRCountedPtr<TKFMenuPart>& out) override
    {
        fLog.push_back("create notify " + std::to_string(notify) + " post " + std::to_string(post));
        TKRCountedPtrOut<TKFMenuPart>(&out).AdoptNew(new KFRecordingMenuPart(fLog, bar, menu));
        lastPart = static_cast<KFRecordingMenuPart*>(out.Get());
    }
    void RefreshItemStates() override
    {
        fLog.push_back("refresh items");
        TKFMenuBar::RefreshItemStates();
    }
    void RefreshMenuStates() override
    {
        fLog.push_back("refresh menus");
        TKFMenuBar::RefreshMenuStates();
    }
    KFRecordingMenuPart* lastPart = nullptr; // not counted

private:
    std::vector<std::string>& fLog;
};
