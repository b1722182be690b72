/*
 * Ties a kind of file to its icons, its accepted drag flavours and the making of files from drops.
 * The constructors record resource ids and set up the icons; Init then reads the name and
 * registers the file types, so it has to run once the whole object is built. Drawing goes from
 * DrawIcon to a shared family icon routine, which asks again for images still pending.
 * FindAcceptedFlavor decides whether a drag fits, and NewFileFromData carries dropped data through
 * creation, naming and saving.
 */
#include "browser/BrowserFamily.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRGraphicContext.h"
#include "KRResourceFile.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFile.h"

namespace {

// The family icons are loaded at the image display's reduced scale.
constexpr float kIconScale = -1.0f;

// A display whose image could not be found before is asked for it again.
bool HoldsImage(TKRUIImageDisplay& display, float scale)
{
    // A display that already has its image, or is not pending, is left alone, so repeated draws do
    // not restart a finished load.
    if (!display.HasImage() && display.IsImagePending())
        display.SetImageID(display.GetImageID(), KRNoTintIndex, scale, 1.0f);
    return display.HasImage();
}

int32_t ImageWidth(const TKRUIImageDisplay& display)
{
    TKRRect bounds;
    display.GetImageBounds(bounds);
    return bounds.right - bounds.left;
}

int32_t ImageHeight(const TKRUIImageDisplay& display)
{
    TKRRect bounds;
    display.GetImageBounds(bounds);
    return bounds.bottom - bounds.top;
}

void DrawWhole(TKRUIImageDisplay& display, IKRGraphicContext* context, const TKRRect& rect,
               const TKRRect* clip)
{
    // The source is the whole image, so the size of rect alone decides the scaling.
    TKRRect source;
    display.GetImageBounds(source);
    display.DrawInRect(context, rect, source, clip);
}

bool ListHolds(const TBrowserFlavorList& flavors, uint32_t flavor)
{
    for (uint32_t i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i].flavor == flavor)
            return true;
    return false;
}

} // namespace

// ---- TBrowserFamily

TBrowserFamily::TBrowserFamily(int16_t nameListId, uint32_t familyId)
    : fNameListId(nameListId), fFileTypeResId(nameListId), fExtraId(nameListId),
      fFamilyId(familyId), fFileTypesPending(1)
{
}

TBrowserFamily::~TBrowserFamily() = default;

// Uses fFileTypeResId as the derived constructors left it: a component family registers 7778 here,
// not its name list id.
void TBrowserFamily::Init()
{
    TKRDynamicString name;
    if (KRGetIndexedStringCurrent(name, fNameListId, 1) != KRNoErr)
        name.SetLength(0);
    fName = name;
    // This fills the shared registry; the family's own fFileTypes stays untouched until
    // LoadFileTypesIfPending.
    if (TKRFileTypeList* registry = KRGetFileTypeRegistry())
        KRLoadFileTypeResource(fFileTypeResId, *registry);
}

void TBrowserFamily::DrawBadge(IKRGraphicContext*, const TKRRect&, const TKRRect*) {}

// Writes flavor on a match alone, so an override can call this first and go on to its own flavour
// after a false.
bool TBrowserFamily::FindAcceptedFlavor(const TBrowserFlavorList& flavors, uint32_t& flavor)
{
    if (!ListHolds(flavors, fFamilyId))
        return false;
    flavor = fFamilyId;
    return true;
}

// CreateFile picks the class of file, TakeData fills it and EditInfo asks for the name before
// anything is saved. False covers a cancelled dialog and also a refused replacement, since
// Save(true) asks before it overwrites an existing file.
bool TBrowserFamily::NewFileFromData(TBrowserFolder* folder, IKFDropCandidate* data, uint32_t key,
                                     int32_t flags)
{
    TKRCountedPtr<TBrowserFile> file;
    CreateFile(folder, file);
    if (!file)
        KRThrow(KRErrBadParameter, KFBrowserFamilySourcePath, KFBrowserFamilyLineNoNewFile);
    file->TakeData(data, key, flags);
    if (!file->EditInfo())
        return false;
    return file->Save(true);
}

void TBrowserFamily::LoadFileTypes(TKRFileTypeList& list)
{
    KRLoadFileTypeResource(fFileTypeResId, list);
}

void TBrowserFamily::LoadFileTypesIfPending()
{
    if (!fFileTypesPending)
        return;
    LoadFileTypes(fFileTypes);
    // Cleared after the load, so a load that raises leaves the flag set and the next call tries
    // again.
    fFileTypesPending = 0;
}

// ---- TBrowserImageFamily

TBrowserImageFamily::TBrowserImageFamily(int16_t nameListId, int16_t extraId, uint32_t familyId,
                                         uint32_t key, int16_t iconBaseId)
    : TBrowserFamily(nameListId, familyId), fKey(key)
{
    // The base constructor has set this to nameListId; the image family replaces it with an id of
    // its own.
    fExtraId = extraId;
    LoadIcons(iconBaseId);
}

void TBrowserImageFamily::LoadIcons(int16_t iconBaseId)
{
    if (iconBaseId <= 0)
        return;
    // The three ids must be consecutive: a base of 500 gives 500 for large, 501 for small and 502
    // for wide large.
    fLargeIcon.SetImageID(iconBaseId, KRNoTintIndex, kIconScale, 1.0f);
    fSmallIcon.SetImageID(static_cast<int16_t>(iconBaseId + 1), KRNoTintIndex, kIconScale, 1.0f);
    fWideLargeIcon.SetImageID(static_cast<int16_t>(iconBaseId + 2), KRNoTintIndex, kIconScale,
                              1.0f);
}

// The wide large icon is used in the wide layout once its image is there; until then the ordinary
// large icon stands in. A view kind that is neither small nor large leaves display null and draws
// nothing.
void TBrowserImageFamily::DrawFamilyIcon(IKRGraphicContext* context, const TKRRect& rect,
                                         int32_t layout, int32_t viewKind, const TKRRect* clip)
{
    TKRUIImageDisplay* display = nullptr;
    if (viewKind == KFBrowserSmallIcons)
        display = &fSmallIcon;
    else if (viewKind == KFBrowserLargeIcons)
        display = layout == KFBrowserLayoutWide && HoldsImage(fWideLargeIcon, kIconScale)
                      ? &fWideLargeIcon
                      : &fLargeIcon;
    if (!display || !HoldsImage(*display, kIconScale))
        return;
    TKRRect target = rect;
    // Both sides move in by half the spare width, while the height stays that of rect. From 0 to
    // 100 with an image 60 wide, half is 20 and the target runs from 20 to 80. A wider image makes
    // half negative, so the target sticks out on both sides. An odd spare pixel stays in the
    // target: 101 and 60 give a target 61 wide.
    const int32_t half = (rect.right - rect.left - ImageWidth(*display)) / 2;
    target.left += half;
    target.right -= half;
    DrawWhole(*display, context, target, clip);
}

void TBrowserImageFamily::DrawIcon(IKRGraphicContext* context, const TKRRect& rect, int32_t layout,
                                   int32_t viewKind, const TKRRect* clip, TBrowserFile*)
{
    DrawFamilyIcon(context, rect, layout, viewKind, clip);
}

void TBrowserImageFamily::GetImageRect(int32_t layout, int32_t viewKind, TKRRect& rect)
{
    KFBrowserGetImageSize(layout, viewKind, rect);
}

void TBrowserImageFamily::DrawBadge(IKRGraphicContext* context, const TKRRect& rect,
                                    const TKRRect* clip)
{
    // The badge is loaded at its first draw, not in the constructor, and a draw that finds no
    // image asks for it again.
    if (!fBadge.HasImage())
        fBadge.SetImageID(KFBrowserBadgeImage, KRNoTintIndex, 1.0f, 1.0f);
    if (!fBadge.HasImage())
        return;
    // A cell 64 high shows the badge at its own size. For a cell from 0 to 128 high with its right
    // edge at 200, the scale is 2, so a badge of 20 by 16 covers 157 to 197 across and 93 to 125
    // down.
    const float scale = static_cast<float>(rect.bottom - rect.top) / 64.0f;
    TKRRect target;
    target.right = rect.right - 3;
    target.bottom = rect.bottom - 3;
    target.left = static_cast<int32_t>(static_cast<float>(target.right) -
                                       scale * static_cast<float>(ImageWidth(fBadge)));
    target.top = static_cast<int32_t>(static_cast<float>(target.bottom) -
                                      scale * static_cast<float>(ImageHeight(fBadge)));
    DrawWhole(fBadge, context, target, clip);
}

// TBrowserFile::Validate passes the kind from the information block here, so this decides which
// files count as valid in the family.
bool TBrowserImageFamily::IsForKey(uint32_t key) { return key == fKey; }

// ---- TBrowserComponentFamily

TBrowserComponentFamily::TBrowserComponentFamily(int16_t nameListId, int16_t extraId,
                                                 uint32_t familyId, uint32_t key,
                                                 int16_t iconBaseId)
    : TBrowserImageFamily(nameListId, extraId, familyId, key, iconBaseId), fComponentKey(key)
{
    // Set after the base constructor has put nameListId there; Init and LoadFileTypes both read
    // this field.
    fFileTypeResId = KFBrowserComponentFileTypes;
}

void TBrowserComponentFamily::DrawIcon(IKRGraphicContext* context, const TKRRect& rect,
                                       int32_t layout, int32_t viewKind, const TKRRect* clip,
                                       TBrowserFile* file)
{
    // A null file or one of another class gives kind 0, which goes straight to the family icon.
    TBrowserComponentFile* componentFile = dynamic_cast<TBrowserComponentFile*>(file);
    const uint32_t kind = componentFile ? componentFile->GetKindCode() : 0;
    if (kind != 0) {
        TKRUIImageDisplay image;
        // The loop runs on after a match, so an entry added later for the same kind overrides an
        // earlier one.
        for (uint32_t i = 0; i < fKindImages.GetCount(); ++i)
            if (fKindImages[i].kind == kind)
                image.SetImageID(fKindImages[i].imageId, KRNoTintIndex, 1.0f, 1.0f);
        if (image.HasImage()) {
            // Unlike the family icon, a kind image is stretched over the whole rectangle and not
            // centred.
            DrawWhole(image, context, rect, clip);
            return;
        }
    }
    DrawFamilyIcon(context, rect, layout, viewKind, clip);
}

bool TBrowserComponentFamily::FindAcceptedFlavor(const TBrowserFlavorList& flavors,
                                                 uint32_t& flavor)
{
    // A dragged component file offers both flavours. The family id wins, and for it the file hands
    // over itself; the component key is the fallback for drags that offer just that.
    if (TBrowserImageFamily::FindAcceptedFlavor(flavors, flavor))
        return true;
    if (!ListHolds(flavors, fComponentKey))
        return false;
    flavor = fComponentKey;
    return true;
}

void TBrowserComponentFamily::AddKindImage(uint32_t kind, int16_t imageId)
{
    if (!fKindImages.Append(TBrowserKindImage{kind, imageId}))
        KR_THROW(KRErrOutOfMemory);
}

// ---- TBrowserPresetFamily

TBrowserPresetFamily::TBrowserPresetFamily(int16_t nameListId, int16_t extraId, uint32_t familyId,
                                           uint32_t key, int16_t iconBaseId)
    : TBrowserComponentFamily(nameListId, extraId, familyId, key, iconBaseId)
{
}

void TBrowserPresetFamily::CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out)
{
    NewBrowserPresetFile(folder, this, out);
}

void NewBrowserPresetFamily(int16_t nameListId, int16_t extraId, uint32_t familyId, uint32_t key,
                            int16_t iconBaseId, TKRCountedPtr<TBrowserFamily>& out)
{
    // Neither this function nor the constructors call Init, so the name and the registered file
    // types are still missing when the family is handed out.
    TBrowserPresetFamily* family =
        new TBrowserPresetFamily(nameListId, extraId, familyId, key, iconBaseId);
    if (!family)
        KRThrow(KRErrBadParameter, KFBrowserFamilySourcePath, KFBrowserFamilyLineNoPresetFamily);
    TKRCountedPtrOut<TBrowserFamily>(&out).AdoptNew(family);
}
