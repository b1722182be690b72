// The tab part: a node part that shows one of several pages at a time. Its tree holds a
// tab strip (a TKFTabArea, part ID 'TabA') along one side and a host part ('Host') that
// holds every page; only the current page is shown. Tabs come from a 'TABS' resource
// (each naming the 'Node' resource of its page) or are added one by one with pages
// made by the program. Named tabs are drawn with scalable images and their names; icon
// tabs as round buttons with an icon, while a name part shows the name of the current
// or hovered tab. Switching hides the old page, sizes and shows the new one and sends
// message 36 with the new tab id. Its tokens follow the node part's in its 'Node'
// block; reading them only stores them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "controls/KFStaticTextPart.h"
#include "lists/KFTabArea.h"
#include "lists/KFTabRecord.h"
#include "parts/KFContainerMessages.h"
#include "parts/KFNodePart.h"

// Where the tab part's errors are raised from.
constexpr const char* KFTabPartSourcePath = "krf/KFTabPart";

// The current tab id while no tab is current.
constexpr int32_t KFNoTab = KFCode("****");

// The part IDs by which a tab part finds its host and its tab area.
constexpr int32_t KFTabHostID = KFCode("Host");
constexpr int32_t KFTabAreaID = KFCode("TabA");

// The sides the strip may lie along.
enum : int32_t { KFTabSideTop = 0, KFTabSideBottom = 1, KFTabSideLeft = 2, KFTabSideRight = 3 };

// The strip's thickness across, and how much neighbouring named tabs overlap.
constexpr int32_t KFTabStripThickness = 20;
constexpr int32_t KFTabOverlap = 6;

class IKFTabPart : public IKRUnknown {
public:
    virtual void LoadTabs(int16_t tabsID) = 0;
    // A tab whose page is loaded from the 'Node' resource; the last value is not used.
    virtual int32_t AddTabByID(int16_t pageNodeID, const TKRString& name, int16_t iconID,
                               bool relayout, bool renumber, bool fitToHost, int32_t unused) = 0;
    virtual int32_t AddTab(IKFPart* page, const TKRString& name, int16_t iconID, bool relayout,
                           bool renumber, bool fitToHost, bool keepSize) = 0;
    virtual void RemoveTab(int32_t tabID, bool renumber, bool relayout) = 0;
    virtual void RemoveAllTabs() = 0;
    virtual void SetCurrentTab(int32_t tabID) = 0;
    virtual int32_t GetCurrentTab() = 0;
    // Loaded when needed; null without a current tab or page.
    virtual IKFPart* GetCurrentTabPart() = 0;
    virtual int32_t GetTabCount() = 0;
    virtual void SetTabSide(int32_t side) = 0;
    virtual void SetIconTabs(bool iconTabs) = 0;
    virtual bool HasIconTabs() = 0;
    // No redraw; unknown ids are ignored.
    virtual void EnableTab(int32_t tabID, bool enabled) = 0;
    // Cut at 31 bytes; unknown ids are ignored.
    virtual void SetTabName(int32_t tabID, const TKRString& name) = 0;
    virtual bool IsTabEnabled(int32_t tabID) = 0;
    // An unknown id leaves the text as it is.
    virtual void GetTabName(int32_t tabID, TKRString& name) = 0;
    // The id of the tab whose page has the part ID; none raises code 0, which the
    // application does not report.
    virtual void GetTabRecord(int32_t partID, int32_t& tabID) = 0;
    virtual IKFPart* GetPart() = 0;

protected:
    ~IKFTabPart() = default;
};

class TKFTabPart : public TKFNodePart, public IKFTabPart {
public:
    static const char kClassName[];

    TKFTabPart();
    static void Create(TKRCountedPtr<TKFTabPart>& out);
    // Every tab goes (message 36 with '****' when one was current).
    ~TKFTabPart() override;

    // ---- the added operations
    // For an index in the list: a changed flag is set and the tab redrawn.
    virtual void SetTabEnabledAt(int32_t index, bool enabled);
    virtual void SetCurrentTabEnabled(bool enabled);
    virtual void ShowPage(int32_t newTabID, int32_t oldTabID);
    virtual TKFLeafPart* GetHost();
    // Hooks for derived parts, told of each page shown and hidden.
    virtual void PageShown(TKFLeafPart* page);
    virtual void PageHidden(TKFLeafPart* page);

    // ---- the main table
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const char* GetClassName() override;
    // After the node part's: the host and the tab area are found by their IDs.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- IKFPart
    // The current page is sized again and named tabs laid out again.
    void SetBounds(const TKRRect& bounds, bool invalidate, bool notify) override;

    // ---- the responder side
    // Control+Tab and the arrows along the strip, while keyboard switching is on.
    bool HandleCommandKey(TKRPlatformEvent* event) override;
    // Every tab gives its page up.
    void Disconnect() override;

    // ---- the stream side: 'icoT', 'alNI', 'TABS', 'TabA', 'Page', 'FitH'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // ---- IKFTabPart
    void LoadTabs(int16_t tabsID) override;
    int32_t AddTabByID(int16_t pageNodeID, const TKRString& name, int16_t iconID, bool relayout,
                       bool renumber, bool fitToHost, int32_t unused) override;
    int32_t AddTab(IKFPart* page, const TKRString& name, int16_t iconID, bool relayout,
                   bool renumber, bool fitToHost, bool keepSize) override;
    void RemoveTab(int32_t tabID, bool renumber, bool relayout) override;
    void RemoveAllTabs() override;
    void SetCurrentTab(int32_t tabID) override;
    int32_t GetCurrentTab() override { return fCurrentTab; }
    IKFPart* GetCurrentTabPart() override;
    int32_t GetTabCount() override { return static_cast<int32_t>(fTabs.GetCount()); }
    void SetTabSide(int32_t side) override;
    void SetIconTabs(bool iconTabs) override;
    bool HasIconTabs() override { return fIconTabs != 0; }
    void EnableTab(int32_t tabID, bool enabled) override;
    void SetTabName(int32_t tabID, const TKRString& name) override;
    bool IsTabEnabled(int32_t tabID) override;
    void GetTabName(int32_t tabID, TKRString& name) override;
    void GetTabRecord(int32_t partID, int32_t& tabID) override;
    IKFPart* GetPart() override { return AsPart(); }

    // ---- plain members
    // The host and the tab area by their IDs among the descendants; the area learns
    // its tab part.
    void BindHostAndTabArea();
    void LayoutTabs();
    void RenumberTabs();
    void RemoveTabAt(int32_t index, bool renumber, bool relayout);
    // The record joins the list (its page the host); the new tab id.
    int32_t InsertTabRecord(KFTabRecord* record, bool relayout, bool renumber, bool fitToHost,
                            bool keepSize);
    // Null for an unknown id.
    KFTabRecord* FindTab(int32_t tabID) const;
    int32_t IndexOfTab(int32_t tabID) const;
    KFTabRecord* GetTabAt(uint32_t index) const
    {
        return index < fTabs.GetCount() ? fTabs[index] : nullptr;
    }

    int16_t GetTabsID() const { return fTabsID; }
    int32_t GetTabSide() const { return fSide; }
    bool IsVertical() const { return fSide == KFTabSideLeft || fSide == KFTabSideRight; }
    bool GetKeyboardSwitching() const { return fKeyboardSwitching != 0; }
    void SetKeyboardSwitching(bool on) { fKeyboardSwitching = on; }
    bool GetNameBesideIcons() const { return fNameBesideIcons != 0; }
    void SetNameBesideIcons(bool beside) { fNameBesideIcons = beside; }
    bool GetFitWidth() const { return fFitWidth != 0; }
    bool GetFitHeight() const { return fFitHeight != 0; }
    void SetFitToHost(bool width, bool height)
    {
        fFitWidth = width;
        fFitHeight = height;
    }
    int16_t GetMinimumTabWidth() const { return fMinimumTabWidth; }
    int32_t GetHostID() const { return fHostID; }
    int32_t GetTabAreaID() const { return fTabAreaID; }
    TKFStaticTextPart* GetNamePart() const { return fNamePart.Get(); }
    TKFTabArea* GetTabArea() const { return fTabArea.Get(); }

private:
    void LayoutIconTabs();
    void LayoutNamedTabs();
    // The size a page takes in the host: at least the host's, exactly it where a fit
    // flag is set; exactly it in both with fitBoth.
    TKRPoint PageSizeFor(TKFLeafPart* page, bool fitBoth);
    // The tab's page becomes the host's last child, shown and enabled.
    void ShowAsCurrent(KFTabRecord* tab);
    // A rectangle of the part's own coordinates as the bounds of a descendant.
    void PlaceDescendant(TKFLeafPart* part, const TKRRect& local, bool invalidate, bool notify);
    // The tab id the keys move to from the current one.
    int32_t NextTabID();
    int32_t PreviousTabID();

    int16_t fTabsID;
    int32_t fCurrentTab;
    TKRArray<KFTabRecord*> fTabs;
    uint8_t fKeyboardSwitching;
    uint8_t fIconTabs;
    uint8_t fNameBesideIcons;
    TKRCountedPtr<TKFStaticTextPart> fNamePart;
    int16_t fMinimumTabWidth;
    int32_t fSide;
    int32_t fHostID;
    int32_t fTabAreaID;
    TKRCountedPtr<TKFLeafPart> fHost;
    TKRCountedPtr<TKFTabArea> fTabArea;
    uint8_t fFitWidth;
    uint8_t fFitHeight;
};
