// Browser families: what kind of file a folder holds. A family has a display name, the
// file types that belong to it, the icons that stand for its files and the class of
// browser file that represents one of them. One line of inheritance: the abstract
// family, the image family (icons and a badge), the component family (kind images and a
// component key) and the preset family (its files keep a component's settings).
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRFileTypeList.h"
#include "KRFixedString.h"
#include "KRRect.h"
#include "KRUIImageDisplay.h"
#include "core/KFCode.h"

class IKFDropCandidate;
class IKRGraphicContext;
class TBrowserFile;
class TBrowserFolder;

constexpr const char* KFBrowserFamilySourcePath = "kfutils/browser/BrowserFamily";
enum : int32_t {
    KFBrowserFamilyLineNoStandardFolder = 299,
    KFBrowserFamilyLineNoNewFile = 458,
    KFBrowserFamilyLineNoPresetFamily = 576,
};

// The small icon, the wide and large icons, and the badge drawn over a file's cell.
constexpr int16_t KFBrowserBadgeImage = 7810;
// The file types of every component family.
constexpr int16_t KFBrowserComponentFileTypes = 7778;

// One entry of a dragged file's flavour list: the flavour and a word of the caller's.
struct TBrowserFlavor {
    uint32_t flavor;
    uint32_t value;
};
using TBrowserFlavorList = TKRValueArray<TBrowserFlavor>;

class TBrowserFamily : public TKRCountedObject {
public:
    // The three resource ids all start as nameListId.
    TBrowserFamily(int16_t nameListId, uint32_t familyId);
    ~TBrowserFamily() override;
    TBrowserFamily(const TBrowserFamily&) = delete;
    TBrowserFamily& operator=(const TBrowserFamily&) = delete;

    // The name from item 1 of the name list (empty when there is none) and the 'FTYP'
    // into the process-wide file-type registry.
    virtual void Init();
    // A new file of this family in the folder.
    virtual void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) = 0;
    virtual void DrawIcon(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                          int32_t viewKind, const TKRRect* clip, TBrowserFile* file) = 0;
    virtual void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect) = 0;
    virtual void DrawBadge(IKRGraphicContext* context, const TKRRect& rect, const TKRRect* clip);
    // True when a folder of this family takes a drag of these flavours; the flavour it
    // takes goes to flavor.
    virtual bool FindAcceptedFlavor(const TBrowserFlavorList& flavors, uint32_t& flavor);
    // A new file made from dropped data, named by the person and saved; false when the
    // person cancelled. The caller refreshes the folder.
    virtual bool NewFileFromData(TBrowserFolder* folder, IKFDropCandidate* data, uint32_t key,
                                 int32_t flags);
    // The 'FTYP' of the family into the list.
    virtual void LoadFileTypes(TKRFileTypeList& list);

    uint32_t GetFamilyId() const { return fFamilyId; }
    const TKRString& GetName() const { return fName; }
    int16_t GetNameListId() const { return fNameListId; }
    int16_t GetFileTypeResId() const { return fFileTypeResId; }
    int16_t GetExtraId() const { return fExtraId; }
    TKRFileTypeList& GetFileTypes() { return fFileTypes; }
    bool AreFileTypesPending() const { return fFileTypesPending != 0; }
    // The file types once, before the first scan of a folder of the family.
    void LoadFileTypesIfPending();

protected:
    int16_t fNameListId;
    int16_t fFileTypeResId;
    int16_t fExtraId;
    uint32_t fFamilyId;
    TKRString255 fName;
    TKRFileTypeList fFileTypes;
    uint8_t fFileTypesPending;
};

class TBrowserImageFamily : public TBrowserFamily {
public:
    // Icons from iconBaseId (large), + 1 (small) and + 2 (wide large) when it is
    // positive; none otherwise.
    TBrowserImageFamily(int16_t nameListId, int16_t extraId, uint32_t familyId, uint32_t key,
                        int16_t iconBaseId);

    // The family icon of the view kind, centred across the rectangle.
    void DrawIcon(IKRGraphicContext* context, const TKRRect& rect, int32_t layout, int32_t viewKind,
                  const TKRRect* clip, TBrowserFile* file) override;
    void GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect) override;
    // Image 7810 at the rectangle's scale, 3 in from its right and bottom.
    void DrawBadge(IKRGraphicContext* context, const TKRRect& rect, const TKRRect* clip) override;
    virtual bool IsForKey(uint32_t key);

    uint32_t GetKey() const { return fKey; }
    TKRUIImageDisplay& GetWideLargeIcon() { return fWideLargeIcon; }
    TKRUIImageDisplay& GetLargeIcon() { return fLargeIcon; }
    TKRUIImageDisplay& GetSmallIcon() { return fSmallIcon; }
    TKRUIImageDisplay& GetBadge() { return fBadge; }

protected:
    // Loads the three icons by the rule of the constructor.
    void LoadIcons(int16_t iconBaseId);
    void DrawFamilyIcon(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                        int32_t viewKind, const TKRRect* clip);

    uint32_t fKey;
    TKRUIImageDisplay fWideLargeIcon;
    TKRUIImageDisplay fLargeIcon;
    TKRUIImageDisplay fSmallIcon;
    TKRUIImageDisplay fBadge;
};

struct TBrowserKindImage {
    uint32_t kind;
    int16_t imageId;
};

class TBrowserComponentFamily : public TBrowserImageFamily {
public:
    // As the image family; the file types are 'FTYP' 7778.
    TBrowserComponentFamily(int16_t nameListId, int16_t extraId, uint32_t familyId, uint32_t key,
                            int16_t iconBaseId);

    // A file of a kind with an image draws that image (the last entry of the kind)
    // across the rectangle; every other the family icon.
    void DrawIcon(IKRGraphicContext* context, const TKRRect& rect, int32_t layout, int32_t viewKind,
                  const TKRRect* clip, TBrowserFile* file) override;
    // The family id first, then the component key.
    bool FindAcceptedFlavor(const TBrowserFlavorList& flavors, uint32_t& flavor) override;
    virtual void AddKindImage(uint32_t kind, int16_t imageId);

    uint32_t GetComponentKey() const { return fComponentKey; }
    const TKRValueArray<TBrowserKindImage>& GetKindImages() const { return fKindImages; }

protected:
    uint32_t fComponentKey;
    TKRValueArray<TBrowserKindImage> fKindImages;
};

class TBrowserPresetFamily : public TBrowserComponentFamily {
public:
    TBrowserPresetFamily(int16_t nameListId, int16_t extraId, uint32_t familyId, uint32_t key,
                         int16_t iconBaseId);
    // A preset file of this family in the folder.
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override;
};

// A preset family into out.
void NewBrowserPresetFamily(int16_t nameListId, int16_t extraId, uint32_t familyId, uint32_t key,
                            int16_t iconBaseId, TKRCountedPtr<TBrowserFamily>& out);
