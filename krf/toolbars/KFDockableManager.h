// The dockable manager of one panel: it docks the panel's content into a dock area and
// takes it back, shows and hides the panel floating or docked, and keeps where it was
// docked in the application's preferences.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "core/KFPrefsWriter.h"
#include "toolbars/KFDockAreaNodePart.h"

class IKFDockableManager : public IKRUnknown {
public:
    virtual void Dock(IKFDockAreaPart* area, const TKRPoint& screenPoint,
                      const TKRPoint& anchor) = 0;
    // With a screen point the anchor is required.
    virtual void Undock(const TKRPoint* screenPoint, const TKRPoint* anchor) = 0;
    // x along the area's line, y the line's index in the area's array of lines.
    virtual void SetDockPosition(const TKRPoint& position) = 0;

protected:
    ~IKFDockableManager() = default;
};

class TKFMenu;
class TKFWindoidPart;

constexpr const char* KFDockableManagerSourcePath = "krf/KFDockableManager";
constexpr int32_t KFDockableManagerLineDock = 160;
constexpr int32_t KFDockableManagerLineUndock = 200;
constexpr int32_t KFDockableManagerLineNoWindow = 272;
constexpr int32_t KFDockableManagerLineNoContent = 276;
constexpr int32_t KFDockableManagerLineNotDockable = 279;
constexpr int32_t KFDockableManagerLineNoMenu = 380;
constexpr int32_t KFDockableManagerLineNoEntry = 387;
constexpr int32_t KFDockableManagerLineNoItem = 394;
constexpr int32_t KFDockableManagerLineNoCommandEntry = 408;

// The first command of the editor's menu of panels and how many it offers.
constexpr int32_t KFFirstDockablePanelCommand = 2100;
constexpr int32_t KFMaxDockablePanels = 100;
// What the editor's build stores in the panel part's 16-bit field.
constexpr int16_t KFDockablePanelFieldValue = 10003;

extern const KRInterfaceId g_KFDockableManagerClassID;
extern const KRInterfaceId g_KFDockableManagerInterfaceID;

class TKFDockableManager : public TKRCountedObject,
                           public TKFPrefsWriter,
                           public IKFDockableManager {
public:
    TKFDockableManager();
    // Closes the window; a content part that lies nowhere is closed too. The editor's
    // build also leaves the list of offered panels.
    ~TKFDockableManager() override;

    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }

    // The panel; its content part must be a dockable part, which learns its manager.
    void SetWindow(TKFWindoidPart* window);
    TKFWindoidPart* GetWindow() const { return fWindow.Get(); }
    IKFDockablePart* GetDockable() const { return fDockable.Get(); }
    // Defaults given before the preferences are read.
    void SetDockState(const TKRPoint& position, uint32_t areaKey, bool docked);
    const TKRPoint& GetDockPosition() const { return fDockPosition; }
    uint32_t GetDockAreaKey() const { return fDockAreaKey; }
    bool IsDocked() const { return fDocked != 0; }
    bool IsVisible() const { return fVisible != 0; }
    // Shows or hides the panel floating, or its content in its area.
    void SetVisible(bool visible);
    IKFPart* FindContentPart(int32_t partID);

    // ---- the editor's build
    bool GetShow() const { return fShow != 0; }
    void SetShow(bool show) { fShow = show; }
    bool IsWanted() const { return fWanted != 0; }
    // A wanted panel is offered in the menu of panels and shows when the user's choice
    // says so.
    void SetWanted(bool wanted);

    // ---- IKFDockableManager
    void Dock(IKFDockAreaPart* area, const TKRPoint& screenPoint, const TKRPoint& anchor) override;
    void Undock(const TKRPoint* screenPoint, const TKRPoint* anchor) override;
    void SetDockPosition(const TKRPoint& position) override { fDockPosition = position; }

    // ---- TKFPrefsWriter: 'DckA', 'IsDk', ('Show'), 'DkPs', 'Wind'
    TKFOwner* GetPrefsOwner() override;
    void ReadPrefToken(uint32_t key, TKRiostream& stream) override;
    void WritePrefTokens(TKRiostream& stream) override;
    void PrefsRead() override;

private:
    TKFLeafPart* ContentPart() const;
    void TakeContentOut();
    void PutContentBack();
    void LeaveOfferedList();

    TKRCountedPtr<TKFWindoidPart> fWindow;
    TKRCountedPtr<IKFDockablePart> fDockable;
    TKRPoint fDockPosition;
    uint32_t fDockAreaKey;
    uint8_t fDocked;
    uint8_t fShow;
    uint8_t fWanted;
    uint8_t fVisible;
};

void KFCreateDockableManager(TKRCountedPtr<TKFDockableManager>& out);

// ---- the editor's menu of panels
// The offered managers in menu order.
uint32_t KFCountOfferedDockablePanels();
TKFDockableManager* KFGetOfferedDockablePanel(uint32_t index);
// One item per offered panel (at most 100), appended after what the menu holds: its
// window's name ("???" for none), command 2100 + index, enabled, and marked when the
// panel's show choice is set.
void KFFillDockablePanelMenu(TKFMenu* menu);
// 2100 + i flips the i-th panel's show choice and shows or hides it; other commands
// answer false.
bool KFHandleDockablePanelCommand(int32_t command);
