// One tab of a tab part: its id and name, the page it shows (or the 'Node' resource the
// page is loaded from), its icon for icon tabs, the two scalable images of a named tab,
// its state and its place in the tab area. The tab part owns its records; a record
// knows its tab part but holds no reference to it.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "KRUIImageDisplay.h"
#include "parts/KFLeafPart.h"
#include "parts/KFScalableImage.h"

class IKRGraphicContext;
class TKFTabPart;

// The 'Body' artwork of named tabs: along the top, and along every other side.
enum : int16_t {
    KFTabNormalBody = 13150,
    KFTabSelectedBody = 13151,
    KFTabSideNormalBody = 13154,
    KFTabSideSelectedBody = 13155,
};

// The page 'Node' id of a tab whose page is loaded or that has none.
constexpr int16_t KFTabNoPageNode = -1;

class KFTabRecord {
public:
    // Tab id -1 and enabled; the icon is the interface image of the id at scale 1.
    KFTabRecord(TKFTabPart* owner, int16_t pageNodeID, TKFLeafPart* page, const TKRString& name,
                int16_t iconID);
    // The members go in reverse order: the two images, the icon, the page, the name.
    ~KFTabRecord();
    KFTabRecord(const KFTabRecord&) = delete;
    KFTabRecord& operator=(const KFTabRecord&) = delete;

    // A changed rectangle is stored; named tabs make and load their images when they
    // have none and give both the rectangle.
    void SetRect(const TKRRect& rect);
    void Draw(IKRGraphicContext* context, const TKRRect& update);

    // The page, loaded from its 'Node' resource on first use; null when there is none.
    TKFLeafPart* GetPage();
    TKFLeafPart* GetLoadedPage() const { return fPage.Get(); }
    void ReleasePage() { fPage = nullptr; }
    // The images and the rectangle go, so that the next layout places the tab afresh
    // with the artwork of a new side.
    void ForgetLayout();

    int32_t GetID() const { return fID; }
    void SetID(int32_t id) { fID = id; }
    const TKRString63& GetName() const { return fName; }
    void SetName(const TKRString& name) { fName = name; }
    int16_t GetPageNodeID() const { return fPageNodeID; }
    TKRUIImageDisplay& GetIcon() { return fIcon; }
    TKFScalableImage* GetSelectedImage() const { return fSelectedImage.Get(); }
    TKFScalableImage* GetNormalImage() const { return fNormalImage.Get(); }
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool selected) { fSelected = selected; }
    bool IsHovered() const { return fHover; }
    void SetHovered(bool hover) { fHover = hover; }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    const TKRRect& GetRect() const { return fRect; }
    TKFTabPart* GetOwner() const { return fOwner; }

private:
    void LoadImage(TKRCountedPtr<TKFScalableImage>& image, int16_t id, int32_t line);
    void DrawNamed(IKRGraphicContext* context, const TKRRect& update, bool current);
    void DrawIcon(IKRGraphicContext* context, const TKRRect& update, bool current);

    int32_t fID;
    TKRString63 fName;
    int16_t fPageNodeID;
    TKRCountedPtr<TKFLeafPart> fPage;
    TKRUIImageDisplay fIcon;
    TKRCountedPtr<TKFScalableImage> fSelectedImage;
    TKRCountedPtr<TKFScalableImage> fNormalImage;
    bool fSelected;
    bool fHover;
    bool fEnabled;
    TKRRect fRect;
    TKFTabPart* fOwner;
};
