// A tool group: what a program asks for when it wants a palette that the user can show,
// hide, float and dock. It holds a panel (a toolbar panel built from a 'TBAR' record,
// or any windoid loaded from a 'Wind' resource) through a dockable manager, which
// docks it and keeps its state in the application's preferences, and the panel's
// toolbar when it has one.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"

class IKFPart;
class IKFResponder;
class TKFDockableManager;
class TKFToolbarPart;
class TKFWindoidPart;
class TKRString;

constexpr const char* KFToolGroupSourcePath = "krf/KFToolGroup";
enum : int32_t {
    KFToolGroupLineNoWindResource = 61,
    KFToolGroupLineNotWindoid = 65,
    KFToolGroupLineNoPanelResource = 82,
    KFToolGroupLineNotToolbarPanel = 86,
    KFToolGroupLineNoPanelToolbar = 90,
    KFToolGroupLineNoToolbar = 106,
    KFToolGroupLineLinkedPart = 148,
    KFToolGroupLineAddTool = 162,
    KFToolGroupLineGetScale = 169,
    KFToolGroupLineSetScale = 176,
    KFToolGroupLineFindPart = 183,
    KFToolGroupLineLoadToolbar = 190,
    KFToolGroupLineIsVisible = 196,
    KFToolGroupLineSetVisible = 202,
};

// {F868A942-6986-4642-BD71-CC2A9445ED67}
extern const KRInterfaceId g_KFToolGroupInterfaceID;
// {845540C8-F320-49BA-BCB8-4FD60BF03CD3}
extern const KRInterfaceId g_KFToolGroupClassID;

class IKFToolGroup : public IKRUnknown {
public:
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    // The toolbar's drag source.
    virtual void SetLinkedPart(IKFResponder* part) = 0;
    // The toolbar's AddTool, unchanged.
    virtual void AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                         const TKRString& name, int32_t clickCommand, bool alwaysEnabled,
                         bool shadow, int32_t insertBefore) = 0;
    // Null when no part of the panel's content has the id.
    virtual IKFPart* FindPart(int32_t partID) = 0;
    // The toolbar's second image factor; a new one loads and lays out nothing.
    virtual float GetScale() = 0;
    virtual void SetScale(float scale) = 0;
    // The manager's record; nothing without a manager.
    virtual void WritePrefs() = 0;
    virtual void ReadPrefs() = 0;
    // Stored as the record only while there is none.
    virtual void WritePrefsWithValue(const TKRString& text) = 0;

protected:
    ~IKFToolGroup() = default;
};

class TKFToolGroup : public TKRCountedObject, public IKFToolGroup {
public:
    TKFToolGroup();
    ~TKFToolGroup() override;

    // An empty group: no manager, no toolbar.
    static void Create(TKRCountedPtr<TKFToolGroup>& out);
    // 'TBAR': a toolbar panel of one column around the record, sharing its placement
    // with no other panel; 'Wind': the windoid of that resource, without toolbar; any
    // other type: an empty group. The manager keeps its record under (prefsKey, 0).
    static void CreateFromResource(TKRCountedPtr<TKFToolGroup>& out, int16_t resourceID,
                                   uint32_t resourceType, uint32_t prefsKey, float scale);

    // The framework's toolbar panel, empty and in one row; its tools come through
    // AddTool.
    void CreateToolbarPanel(uint32_t prefsKey, uint32_t prefsIndex);
    // Fills the toolbar from the 'TBAR' record.
    void LoadToolbarResource(int16_t recordID);

    TKFDockableManager* GetManager() const { return fManager.Get(); }
    TKFToolbarPart* GetToolbar() const { return fToolbar.Get(); }

    // ---- IKRUnknown
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }

    // ---- IKFToolGroup; in the editor's build visibility is the manager's wanted state
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    void SetLinkedPart(IKFResponder* part) override;
    void AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                 const TKRString& name, int32_t clickCommand, bool alwaysEnabled, bool shadow,
                 int32_t insertBefore) override;
    IKFPart* FindPart(int32_t partID) override;
    float GetScale() override;
    void SetScale(float scale) override;
    void WritePrefs() override;
    void ReadPrefs() override;
    void WritePrefsWithValue(const TKRString& text) override;

private:
    // A new manager for the panel: its key, the panel as its window, its record read.
    void AttachPanel(TKFWindoidPart* panel, uint32_t prefsKey, uint32_t prefsIndex);
    TKFDockableManager* NeedManager(int32_t line) const;
    TKFToolbarPart* NeedToolbar(int32_t line) const;

    TKRCountedPtr<TKFDockableManager> fManager;
    TKRCountedPtr<TKFToolbarPart> fToolbar;
};
