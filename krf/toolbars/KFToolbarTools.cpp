// The tools of a toolbar: their items, looks, rectangles, keys and names, the shared
// shadows and glows, and the pop-up of a multi-item tool.
#include <new>

#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KROffscreen.h"
#include "KRPolygon.h"
#include "KRUIImage.h"
#include "core/KFApplication.h"
#include "parts/KFSchemeColor.h"
#include "toolbars/KFToolbarPart.h"

namespace {

// Derived colours of the scheme the tools draw in.
constexpr int32_t kFrameOnRole = 3;
// On and off variants of the same two colours: style 1 picks between 3 and 4 for its frame and
// between 12 and 13 for its fill. Style 2 fills with 13 in every state and shows being on with a
// ring in role 18.
constexpr int32_t kFrameRole = 4;
constexpr int32_t kFillOnRole = 12;
constexpr int32_t kFillRole = 13;
constexpr int32_t kGlowRole = 18;

// Used for the disabled looks that AddItem derives from the normal image when the caller supplies
// none.
constexpr float kDisabledCopyTransparency = 0.7f;
constexpr float kMouseOverEnlargement = 1.2f;
constexpr uint32_t kFadedMode = 10;

const TKRColorRGB16 kBlack(0, 0, 0);
const TKRColorRGB16 kWhite(0xFFFF, 0xFFFF, 0xFFFF);

TKRRect Moved(const TKRRect& r, int32_t dx, int32_t dy)
{
    return TKRRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

int32_t Width(const TKRUIImageDisplay& d)
{
    TKRRect b;
    d.GetImageBounds(b);
    return b.right - b.left;
}

int32_t Height(const TKRUIImageDisplay& d)
{
    TKRRect b;
    d.GetImageBounds(b);
    return b.bottom - b.top;
}

TKRRect SizeRect(const TKRUIImageDisplay& d) { return TKRRect(0, 0, Width(d), Height(d)); }

// Effects a tool lacks keep a rectangle of 0,0,0,0; skipping empty ones keeps them out of the
// union.
void AddIfNotEmpty(TKRRect& to, const TKRRect& r)
{
    if (!r.IsEmpty())
        to.Union(r);
}

bool IsOnState(int32_t state)
{
    return state == KFToolStateOverOn || state == KFToolStateOn || state == KFToolStateDisabledOn;
}

bool IsDisabledState(int32_t state)
{
    return state == KFToolStateDisabledOn || state == KFToolStateDisabled;
}

// A black oval as large as the bounds, on transparent pixels: the silhouette of the
// oval styles' shadow and glow.
void MakeOvalImage(const TKRRect& bounds, TKRCountedPtr<TKRUIImage>& out)
{
    const int32_t w = bounds.right - bounds.left;
    const int32_t h = bounds.bottom - bounds.top;
    // Nothing is written to out for empty bounds or when the offscreen can't be made, so the
    // caller has to test the pointer before using it.
    if (w <= 0 || h <= 0)
        return;
    TKROffscreen* offscreen = KRNewOffscreen(w, h, 32, 0, 0, true, true);
    if (!offscreen)
        return;
    const double rx = w / 2.0, ry = h / 2.0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Tests the centre of each pixel against the ellipse, scaled to a unit circle. For a 4
            // by 4 image rx is 2: pixel (0,0) gives -0.75 and -0.75, sum 1.125, and stays
            // transparent; pixel (1,0) gives -0.25 and -0.75, sum 0.625, and becomes opaque.
            const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
            TKRPixelColor pixel = {0, 0, 0, 0};
            if (dx * dx + dy * dy <= 1.0)
                pixel.alpha = 0xFFFF;
            offscreen->SetPixel(x, y, pixel);
        }
    }
    KRNewUIImageFromDescription(offscreen, true, &out, KRNoTintIndex);
    delete offscreen;
}

} // namespace

bool KFIsClickCommand(int16_t value) { return value != -1; }

// ---- the effect cache

TKRArray<TKFToolEffect*>* g_KFToolEffectCache = nullptr;

// Looks for an effect already generated from the same image with the same settings and shares it,
// otherwise renders one and adds it to the cache. Each successful call counts one use, which
// ReleaseEffectImages gives back. Without a source image, or when rendering fails, the target
// stays as it was, and drawing then skips it because it has no image.
void TTopTool::MakeEffectImage(TKRUIImageDisplay& target, const TKRUIImageDisplay& source,
                               int32_t radius, const TKRColorRGB16& colour, float transparency,
                               int32_t factor)
{
    TKRUIImage* image = source.GetImage();
    if (!image)
        return;
    // Radius and border factor shape the result, so they key it as the colour does: a
    // compact and a full toolbar showing one image get shadows of their own.
    if (!g_KFToolEffectCache)
        g_KFToolEffectCache = new TKRArray<TKFToolEffect*>;
    TKRArray<TKFToolEffect*>& cache = *g_KFToolEffectCache;
    for (uint32_t i = 0; i < cache.GetCount(); ++i) {
        TKFToolEffect* e = cache[i];
        // Images are compared by address, not by content. That works because the entry holds a
        // counted reference to its source, so the address can't pass to another image while the
        // entry exists.
        if (e->source.Get() == image && e->red == colour.red && e->green == colour.green &&
            e->blue == colour.blue && e->radius == radius && e->factor == factor) {
            target.SetImage(e->image.Get());
            // Transparency belongs to the display and not to the generated image, so tools can
            // share one image at different transparencies and it needs no place in the key.
            target.SetTransparency(transparency);
            ++e->uses;
            return;
        }
    }
    TKROffscreen* offscreen = image->MakeShadowOffscreen(radius, factor, &colour);
    if (!offscreen)
        return;
    TKRCountedPtr<TKRUIImage> made;
    KRNewUIImageFromDescription(offscreen, true, &made, KRNoTintIndex);
    delete offscreen;
    if (!made)
        return;
    target.SetImage(made.Get());
    target.SetTransparency(transparency);
    TKFToolEffect* entry = new TKFToolEffect;
    entry->source = image;
    entry->image = made;
    entry->red = colour.red;
    entry->green = colour.green;
    entry->blue = colour.blue;
    entry->radius = radius;
    entry->factor = factor;
    entry->uses = 1;
    // If the entry can't be stored, the target still has its image set; what is lost is the
    // sharing, and the next request with this key renders again.
    if (!cache.Append(entry))
        delete entry;
}

// Gives back the item's uses of the shared effects. The entry is found by its generated image, as
// the item doesn't keep the source, colour or radius it was made with.
void TTopTool::ReleaseEffectImages(TToolItem& item)
{
    TKRUIImageDisplay* displays[3] = {&item.shadow, &item.mouseOverGlow, &item.pressedGlow};
    if (!g_KFToolEffectCache)
        return;
    TKRArray<TKFToolEffect*>& cache = *g_KFToolEffectCache;
    for (TKRUIImageDisplay* d : displays) {
        TKRUIImage* image = d->GetImage();
        if (!image)
            continue;
        for (uint32_t i = 0; i < cache.GetCount(); ++i) {
            TKFToolEffect* e = cache[i];
            if (e->image.Get() != image)
                continue;
            // The last use removes the entry, and with it the cache's references to both the
            // source and the generated image.
            if (--e->uses <= 0) {
                cache.RemoveElements(i, 1);
                delete e;
            }
            break;
        }
        // Clearing the display makes a second call on the same item harmless to the count: it
        // finds no image and goes on.
        d->SetImage(nullptr);
    }
}

// ---- items

TToolItem::TToolItem()
    : command(0), key(0), clickCommand(-1), alwaysEnabled(0), enabled(0), control(0), alt(0),
      style(0)
{
    // Starts as the neutral value for Union, so the first opaque pixel sets the rectangle by
    // itself. AddItem grows it for style 0 only; items of other styles keep this start value.
    opaqueBounds.SetUnionStart();
}

TTopTool::TTopTool()
    : frame(0, 0, 0, 0), previousEnabled(1), marked(0), previousMarked(0), imageRect(0, 0, 0, 0),
      shadowRect(0, 0, 0, 0), mouseOverGlowRect(0, 0, 0, 0), pressedGlowRect(0, 0, 0, 0),
      rectsValid(0), fItems(nullptr), fCurrent(nullptr), fPopUpToolbar(nullptr)
{
}

TTopTool::~TTopTool()
{
    // The list and fCurrent never share an object: AddItem puts a copy of the first item in the
    // list, and selecting an item copies its value into fCurrent. Both sides therefore have to be
    // deleted, and neither is deleted twice.
    if (fItems) {
        for (uint32_t i = 0; i < fItems->GetCount(); ++i) {
            ReleaseEffectImages(*(*fItems)[i]);
            delete (*fItems)[i];
        }
        delete fItems;
    }
    if (fCurrent) {
        ReleaseEffectImages(*fCurrent);
        delete fCurrent;
    }
    fPopUpMenu = nullptr;
}

void TTopTool::Create(TKRCountedPtr<TTopTool>& out)
{
    TKRCountedPtrOut<TTopTool>(&out).AdoptNew(new TTopTool);
}

// Builds one item complete with key, looks and effects, then files it. The first item becomes
// fCurrent and the tool has no list; the second call creates the list, which from then on holds
// every item in the order added. Adding more items doesn't change which one is current.
void TTopTool::AddItem(int32_t command, int32_t kind, const TKRUIImageDisplay* const displays[6],
                       uint16_t key, const TKRString& name, int32_t clickCommand,
                       bool alwaysEnabled, bool shadow, bool compact)
{
    // FindKey compares keys exactly, so letters are stored as capitals: 'b' is 98 and becomes 98 -
    // 97 + 65 = 66, 'B'. A key taken from a binding below replaces this value without the
    // conversion.
    if (key >= 'a' && key <= 'z')
        key = static_cast<uint16_t>(key - 'a' + 'A');
    TToolItem* item = new TToolItem;
    item->command = command;
    item->style = kind;
    item->key = key;
    item->clickCommand = clickCommand;
    item->name = name;
    item->alwaysEnabled = alwaysEnabled;
    // An active binding for the command wins over the key passed in and is the only source of the
    // Control and Alt flags here; without one both flags stay 0.
    if (TKRCommandBindingsDB* db = KRGetCommandBindingsDB())
        if (TKRCommandBinding* binding = db->FindBinding(command))
            if (binding->active) {
                item->key = static_cast<uint16_t>(binding->key);
                item->control = binding->control;
                item->alt = binding->alt;
            }
    // The order of the slots must match the order of the caller's six displays. A null entry
    // leaves its slot without an image, which the fallbacks below and in Draw rely on.
    TKRUIImageDisplay* slots[6] = {&item->normal, &item->mouseOver,   &item->disabled,
                                   &item->on,     &item->onMouseOver, &item->disabledOn};
    for (int i = 0; i < 6; ++i)
        if (displays[i])
            *slots[i] = *displays[i];

    if (kind == 0) {
        // Only the opaque pixels of the image catch clicks.
        TKRRect bounds;
        item->normal.GetImageBounds(bounds);
        // Collects a single rectangle around all pixels that aren't fully transparent, so gaps
        // between them fall inside it. Opaque pixels at (3,2) and (10,12) give 3,2,11,13. Each
        // pixel is added as a 1 by 1 rectangle because right and bottom are exclusive.
        for (int32_t y = bounds.top; y < bounds.bottom; ++y)
            for (int32_t x = bounds.left; x < bounds.right; ++x)
                if (item->normal.GetOpacityAt(TKRPoint(x, y)) != 0)
                    item->opaqueBounds.Union(TKRRect(x, y, x + 1, y + 1));
    }
    if (displays[0]) {
        // A missing disabled look becomes a fainter copy of the normal one. Draw uses both
        // disabled displays for style 0 without a fallback of its own, so they have to be filled
        // here.
        if (!item->disabled.HasImage()) {
            item->disabled = *displays[0];
            item->disabled.SetTransparency(kDisabledCopyTransparency);
        }
        if (!item->disabledOn.HasImage()) {
            item->disabledOn = *displays[0];
            item->disabledOn.SetTransparency(kDisabledCopyTransparency);
        }
    }
    const TKRColorRGB16 glow = KFSchemeRoleColor(kGlowRole);
    switch (kind) {
    case 0:
        // Style 0 is the one style whose shadow depends on compact, through the border factor: 1
        // for a compact toolbar, 2 otherwise.
        if (shadow)
            MakeEffectImage(item->shadow, item->normal, 1, kBlack, 0.3f, compact ? 1 : 2);
        // Without a mouse-over image the tool asks for its normal image again at higher
        // brightness: a requested brightness of 1.0 becomes 1.2. The mode is copied too, so both
        // looks are drawn the same way.
        if (!item->mouseOver.HasImage() && item->normal.HasImage()) {
            const TKRUIImage* image = item->normal.GetImage();
            item->mouseOver.SetImageID(item->normal.GetImageID(), image->GetTintIndex(),
                                       image->GetRequestedScale(),
                                       image->GetRequestedBrightness() * kMouseOverEnlargement);
            item->mouseOver.SetMode(item->normal.GetMode());
        }
        // The glow stands in for a missing "on" image, so none is generated when the caller
        // supplied one.
        if (!item->on.HasImage())
            MakeEffectImage(item->pressedGlow, item->normal, 4, glow, 0.0f, 2);
        break;
    // Shadow and glow come from an oval the size of the image, not from the image's own outline,
    // since Draw shows this style as a filled oval. The shadow argument isn't consulted: this
    // style gets its shadow either way.
    case 2: {
        TKRRect bounds;
        item->normal.GetImageBounds(bounds);
        TKRCountedPtr<TKRUIImage> oval;
        MakeOvalImage(bounds, oval);
        if (oval) {
            TKRUIImageDisplay ovalDisplay;
            ovalDisplay.SetImage(oval.Get());
            MakeEffectImage(item->shadow, ovalDisplay, 2, kBlack, 1.0f, 2);
            MakeEffectImage(item->mouseOverGlow, ovalDisplay, 2, kWhite, 0.0f, 2);
        }
        break;
    }
    case 3:
        if (shadow)
            MakeEffectImage(item->shadow, item->normal, 1, kBlack, 0.3f, 2);
        MakeEffectImage(item->pressedGlow, item->normal, 4, glow, 0.4f, 2);
        break;
    case 4:
        MakeEffectImage(item->pressedGlow, item->normal, 4, glow, 0.0f, 2);
        break;
    // This style gets no shadow or glow; its states differ only in the transparency Draw picks.
    case 5:
        item->normal.SetMode(kFadedMode);
        break;
    default:
        break;
    }

    // The rectangles are measured from the current item, so they become stale here and not when
    // later items are appended to the list.
    if (!fCurrent) {
        fCurrent = item;
        rectsValid = 0;
        return;
    }
    // The list must contain the first item as well, since lookups by command and key search only
    // the list once it exists.
    if (!fItems) {
        fItems = new TKRArray<TToolItem*>;
        fItems->Append(new TToolItem(*fCurrent));
    }
    fItems->Append(item);
}

// ---- rectangles and sizes

void TTopTool::ComputeRects()
{
    // Without an item rectsValid stays 0, so the next request tries again.
    if (!fCurrent)
        return;
    const TToolItem& it = *fCurrent;
    const int32_t w = Width(it.normal), h = Height(it.normal);
    shadowRect = mouseOverGlowRect = pressedGlowRect = TKRRect(0, 0, 0, 0);
    // Half of what the glow adds to the image's width, used as the offset on both axes. A 40 wide
    // glow round a 32 wide image gives 4 and is placed at -4,-4, which centres it. The values
    // matter only where the glow has an image, as checked below.
    const int16_t dm = static_cast<int16_t>((Width(it.mouseOverGlow) - w) / 2);
    const int16_t dp = static_cast<int16_t>((Width(it.pressedGlow) - w) / 2);
    switch (it.style) {
    case 0:
    case 3:
        imageRect = TKRRect(0, 0, w, h);
        if (it.shadow.HasImage())
            shadowRect = Moved(SizeRect(it.shadow), 1, 1);
        if (it.mouseOverGlow.HasImage())
            mouseOverGlowRect = Moved(SizeRect(it.mouseOverGlow), -dm, -dm);
        if (it.pressedGlow.HasImage())
            pressedGlowRect = Moved(SizeRect(it.pressedGlow), -dp, -dp);
        break;
    case 1:
        // Style 1 keeps the position of the image's own bounds, while the other styles place their
        // image at 0,0.
        it.normal.GetImageBounds(imageRect);
        break;
    case 2:
        imageRect = TKRRect(0, 0, w, h);
        if (it.shadow.HasImage())
            shadowRect = Moved(SizeRect(it.shadow), -6, -6);
        if (it.mouseOverGlow.HasImage()) {
            // Aligns the glow by its lower right corner, 6 beyond the image, while the shadow
            // above is aligned by its upper left corner at -6,-6. With a 32 by 32 image and a 44
            // by 44 glow the result is -6,-6,38,38.
            const int32_t gw = Width(it.mouseOverGlow), gh = Height(it.mouseOverGlow);
            mouseOverGlowRect = TKRRect(w + 6 - gw, h + 6 - gh, w + 6, h + 6);
        }
        break;
    default:
        imageRect = TKRRect(0, 0, w, h);
        if (it.pressedGlow.HasImage())
            pressedGlowRect = Moved(SizeRect(it.pressedGlow), -dp, -dp);
        break;
    }
    rectsValid = 1;
}

// Gives the tool's extent relative to its own origin, computing the rectangles first if needed.
// The image always counts; shadow and glows are added on request, so the result can start at
// negative coordinates.
void TTopTool::GetBounds(TKRRect& out, bool withShadow, bool withGlows)
{
    if (!rectsValid)
        ComputeRects();
    out = imageRect;
    if (withShadow)
        AddIfNotEmpty(out, shadowRect);
    if (withGlows) {
        AddIfNotEmpty(out, mouseOverGlowRect);
        AddIfNotEmpty(out, pressedGlowRect);
    }
    // Style 1 has no effect rectangles to add, so it gets a fixed margin of 2 on each side
    // instead: a 32 by 32 image then reports 36 by 36.
    if ((withShadow || withGlows) && fCurrent && fCurrent->style == 1)
        out.Inset(-2, -2);
}

int32_t TTopTool::GetWidth(bool withAll)
{
    TKRRect r;
    GetBounds(r, withAll, withAll);
    return r.right - r.left;
}

int32_t TTopTool::GetHeight(bool withAll)
{
    TKRRect r;
    GetBounds(r, withAll, withAll);
    return r.bottom - r.top;
}

// ---- drawing

int32_t TTopTool::ComputeState(bool highlighted, bool on, bool dimmed)
{
    // A tool shows as on either because the toolbar passes it as on or because its own marked byte
    // is set.
    const bool lit = on || marked;
    // Disabled is tested before highlighted, so a disabled or dimmed tool doesn't react visibly to
    // the mouse.
    if (!IsEnabled() || dimmed)
        return lit ? KFToolStateDisabledOn : KFToolStateDisabled;
    if (highlighted)
        return lit ? KFToolStateOverOn : KFToolStateOver;
    return lit ? KFToolStateOn : KFToolStateNormal;
}

// Takes a rectangle relative to the tool and places it at the tool's frame. A missing image, an
// empty rectangle or one outside the update area draws nothing. A negative transparency means the
// display's own value is used.
void TTopTool::DrawDisplay(IKRGraphicContext* context, TKRUIImageDisplay& display,
                           const TKRRect& rect, const TKRRect& frameRect, const TKRRect& update,
                           float transparency)
{
    if (!display.HasImage() || rect.IsEmpty())
        return;
    TKRRect placed = Moved(rect, frameRect.left, frameRect.top);
    if (!placed.Intersects(update))
        return;
    // The display belongs to the item and is drawn again later, so a transparency passed for this
    // one call is undone afterwards; otherwise the value set in AddItem would be lost.
    const float kept = display.GetTransparency();
    if (transparency >= 0.0f)
        display.SetTransparency(transparency);
    display.Draw(context, placed, &update);
    display.SetTransparency(kept);
}

void TTopTool::DrawPopUpMark(IKRGraphicContext* context, const TKRRect& f)
{
    context->SetPenColor(kWhite);
    // The non-throwing new returns null on failure, so running out of memory is reported as the
    // library's own error.
    TKRPolygon* polygon = new (std::nothrow) TKRPolygon(4);
    if (!polygon)
        KRThrow(KRErrOutOfMemory, KFToolbarPartSourcePath, KFToolbarLineMarkPolygon);
    // A small triangle pointing right in the lower right corner. For a frame of 0,0,32,32 its
    // corners are (27,27), (27,31) and (31,29), and the last line closes it at the start.
    polygon->MoveTo(f.right - 5, f.bottom - 5);
    polygon->LineTo(f.right - 5, f.bottom - 1);
    polygon->LineTo(f.right - 1, f.bottom - 3);
    polygon->LineTo(f.right - 5, f.bottom - 5);
    context->FramePolygon(*polygon);
    delete polygon;
}

// Draws what one pass contributes to the tool, so a complete tool takes one call for each pass.
// The displays come from the item passed in, but the rectangles are those of the current item.
void TTopTool::Draw(IKRGraphicContext* context, const TKRRect& update, const TToolItem* item,
                    const TKRRect& f, int32_t pass, bool highlighted, bool on, bool big,
                    bool dimmed)
{
    if (!item)
        return;
    if (!rectsValid)
        ComputeRects();
    // The const is dropped because DrawDisplay changes a display's transparency for the length of
    // a draw and then restores it.
    TToolItem& it = *const_cast<TToolItem*>(item);
    const int32_t state = ComputeState(highlighted, on, dimmed);
    // Transparency -1 keeps the display's own.
    constexpr float own = -1.0f;
    switch (it.style) {
    case 0:
        if (pass == KFToolPassShadow && !IsDisabledState(state))
            DrawDisplay(context, it.shadow, shadowRect, f, update, own);
        else if (pass == KFToolPassGlow) {
            // Glows replace missing images: an on state glows only when it has no picture of its
            // own, and the mouse-over glow shows only without a mouse-over picture.
            if ((state == KFToolStateOverOn && !it.onMouseOver.HasImage()) ||
                (state == KFToolStateOn && !it.on.HasImage()))
                DrawDisplay(context, it.pressedGlow, pressedGlowRect, f, update, own);
            else if (state == KFToolStateOver && !it.mouseOver.HasImage())
                DrawDisplay(context, it.mouseOverGlow, mouseOverGlowRect, f, update, own);
        } else if (pass == KFToolPassImage) {
            TKRUIImageDisplay* d = nullptr;
            switch (state) {
            case KFToolStateOverOn:
                // When the specific picture is missing, the on states fall back to the mouse-over
                // look, which together with the glow from the earlier pass sets them apart from
                // the normal state.
                d = it.onMouseOver.HasImage() ? &it.onMouseOver : &it.mouseOver;
                break;
            case KFToolStateOver:
                d = it.mouseOver.HasImage() ? &it.mouseOver : &it.normal;
                break;
            case KFToolStateOn:
                d = it.on.HasImage() ? &it.on : &it.mouseOver;
                break;
            case KFToolStateNormal:
                d = &it.normal;
                break;
            case KFToolStateDisabledOn:
                d = &it.disabledOn;
                break;
            default:
                d = &it.disabled;
                break;
            }
            DrawDisplay(context, *d, imageRect, f, update, own);
        }
        break;
    case 1:
        // Style 1 paints everything in this one pass, because the order matters: filled oval,
        // picture on top, then the frame over the picture's edge.
        if (pass == KFToolPassBackground) {
            const bool lit = IsOnState(state);
            const TKRColorRGB16 fill = KFSchemeRoleColor(lit ? kFillOnRole : kFillRole);
            const TKRColorRGB16 frameColour = KFSchemeRoleColor(lit ? kFrameOnRole : kFrameRole);
            // Here b is the transparency for the oval and i the one for the picture. A normal tool
            // has a solid oval and a faint picture at 0.6, a disabled one has both at 0.7, and the
            // remaining states draw both solid.
            float b = 0.0f, i = 0.0f;
            if (state == KFToolStateNormal)
                i = 0.6f;
            else if (IsDisabledState(state))
                b = i = 0.7f;
            TKRRect r = Moved(imageRect, f.left, f.top);
            context->SetTransparency(b);
            TKRRect oval = r;
            oval.Inset(1, 1);
            context->FillOvalWithColor(oval, fill);
            DrawDisplay(context, it.normal, imageRect, f, update, i);
            context->SetPen(4, 0, 2, frameColour);
            context->FrameOval(oval);
            context->SetTransparency(0.0f);
        }
        break;
    case 2: {
        // Here s is for the shadow and glow, b for the oval and i for the picture. A normal tool
        // draws its shadow at 0.3 + 0.2 = 0.5 and its glow at 0.3; a disabled one uses 0.9 and
        // 0.7.
        float s = 0.3f, b = 0.0f, i = 0.0f;
        if (state == KFToolStateNormal)
            i = 0.5f;
        else if (IsDisabledState(state))
            s = b = i = 0.7f;
        if (pass == KFToolPassShadow) {
            DrawDisplay(context, it.shadow, shadowRect, f, update, s + 0.2f);
            DrawDisplay(context, it.mouseOverGlow, mouseOverGlowRect, f, update, s);
        } else if (pass == KFToolPassBackground) {
            TKRRect r = Moved(imageRect, f.left, f.top);
            // Together these steps take one pixel off the right and bottom only: 0,0,32,32 becomes
            // 1,1,31,31 and then 0,0,31,31. The ring of an on state goes one further in, at
            // 1,1,30,30.
            r.Inset(1, 1);
            r.left -= 1;
            r.top -= 1;
            context->SetTransparency(b);
            context->FillOvalWithColor(r, KFSchemeRoleColor(kFillRole));
            if (IsOnState(state)) {
                r.Inset(1, 1);
                context->SetPen(4, 0, 2, KFSchemeRoleColor(kGlowRole));
                context->FrameOval(r);
            }
        } else if (pass == KFToolPassImage) {
            DrawDisplay(context, it.normal, imageRect, f, update, i);
        }
        // Pen and transparency belong to the shared context, so they are reset for whatever is
        // drawn next.
        context->SetDefaultPen();
        context->SetTransparency(0.0f);
        break;
    }
    case 3:
        // In style 3 the normal image is the plate and the mouse-over image is the face centred on
        // it. The glow's pass lies between the two, so it covers the plate but stays under the
        // face.
        if (pass == KFToolPassShadow && !IsDisabledState(state))
            DrawDisplay(context, it.shadow, shadowRect, f, update, own);
        else if (pass == KFToolPassBackground)
            DrawDisplay(context, it.normal, imageRect, f, update,
                        IsDisabledState(state) ? 0.7f : 0.0f);
        else if (pass == KFToolPassGlow && (state == KFToolStateOverOn || state == KFToolStateOn))
            DrawDisplay(context, it.pressedGlow, pressedGlowRect, f, update, own);
        else if (pass == KFToolPassImage && it.mouseOver.HasImage()) {
            TKRRect centred = SizeRect(it.mouseOver);
            centred.CenterOn(imageRect);
            // Relies on the numeric order of the states: 0 to 2, the mouse-over and on states,
            // draw solid, 3 is normal, and 4 and 5 are disabled. Renumbering the enum would change
            // this and the same test in style 4.
            const float t = state <= KFToolStateOn       ? 0.0f
                            : state == KFToolStateNormal ? 0.4f
                                                         : 0.7f;
            DrawDisplay(context, it.mouseOver, centred, f, update, t);
        }
        break;
    case 4:
        if (pass == KFToolPassGlow && (state == KFToolStateOverOn || state == KFToolStateOn))
            DrawDisplay(context, it.pressedGlow, pressedGlowRect, f, update, own);
        else if (pass == KFToolPassImage) {
            const float t = state <= KFToolStateOn       ? 0.0f
                            : state == KFToolStateNormal ? 0.5f
                                                         : 0.85f;
            DrawDisplay(context, it.normal, imageRect, f, update, t);
        }
        break;
    case 5:
        if (pass == KFToolPassImage) {
            // Unlike styles 3 and 4, this one also tells mouse-over (0.3) from on (0.0), as it has
            // no glow to show the difference.
            float t = 0.7f;
            if (state == KFToolStateOverOn || state == KFToolStateOn)
                t = 0.0f;
            else if (state == KFToolStateOver)
                t = 0.3f;
            else if (state == KFToolStateNormal)
                t = 0.5f;
            DrawDisplay(context, it.normal, imageRect, f, update, t);
        }
        break;
    default:
        break;
    }
    // Not tied to a pass: the mark is drawn in each call that has big set, provided the tool has
    // more than one item.
    if (big && fItems)
        DrawPopUpMark(context, f);
}

// ---- items by command and key

bool TTopTool::IsEnabled() { return fCurrent && (fCurrent->alwaysEnabled || fCurrent->enabled); }

// With a list, the result is the list's entry and not fCurrent, even when the command is the
// current one. A change made through it doesn't reach the copy that is drawn.
TToolItem* TTopTool::ItemOf(int32_t command) const
{
    if (fItems) {
        for (uint32_t i = 0; i < fItems->GetCount(); ++i)
            if ((*fItems)[i]->command == command)
                return (*fItems)[i];
        return nullptr;
    }
    return fCurrent && fCurrent->command == command ? fCurrent : nullptr;
}

// With anyItem false, items that send a click command are left out unless the always-enabled
// exception applies; items with a clickCommand of -1 match in either case.
bool TTopTool::HasCommand(int32_t command, bool anyItem)
{
    if (!fItems) {
        return fCurrent && fCurrent->command == command &&
               (anyItem || fCurrent->clickCommand == -1 || fCurrent->alwaysEnabled);
    }
    for (uint32_t i = 0; i < fItems->GetCount(); ++i) {
        const TToolItem* it = (*fItems)[i];
        if (it->command == command &&
            (anyItem || it->clickCommand == -1 || (fCurrent && fCurrent->alwaysEnabled)))
            return true;
    }
    return false;
}

// Copies the item over the object fCurrent points to, so the pointer itself stays valid. An
// unknown command, or a tool without a list, changes nothing.
void TTopTool::SelectItem(int32_t command)
{
    if (!fItems)
        return;
    for (uint32_t i = 0; i < fItems->GetCount(); ++i)
        if ((*fItems)[i]->command == command)
            *fCurrent = *(*fItems)[i];
}

void TTopTool::SelectNextItem()
{
    if (!fItems || !fCurrent || fItems->GetCount() == 0)
        return;
    uint32_t next = 0;
    for (uint32_t i = 0; i < fItems->GetCount(); ++i)
        if ((*fItems)[i]->command == fCurrent->command) {
            // Wraps round after the last item: with three items, index 2 leads to (2 + 1) % 3 = 0.
            // If the current command isn't in the list, the first item is taken.
            next = (i + 1) % fItems->GetCount();
            break;
        }
    *fCurrent = *(*fItems)[next];
}

int32_t TTopTool::GetCommand() const { return fCurrent ? fCurrent->command : 0; }

int32_t TTopTool::CountItems() const
{
    if (fItems)
        return static_cast<int32_t>(fItems->GetCount());
    // A lone item with command 0 counts as no item, matching GetCommand, which returns 0 for a
    // tool without one.
    return fCurrent && fCurrent->command != 0 ? 1 : 0;
}

void TTopTool::SetEnabled(bool enabled)
{
    if (fCurrent)
        fCurrent->enabled = enabled;
}

void TTopTool::SetItemEnabled(int32_t command, bool enabled)
{
    if (TToolItem* it = ItemOf(command))
        it->enabled = enabled;
    // The current item is a separate copy of its list entry, so the flag has to be set in both for
    // drawing and IsEnabled to follow.
    if (fItems && fCurrent && fCurrent->command == command)
        fCurrent->enabled = enabled;
}

bool TTopTool::FindKey(uint16_t key, bool control, bool alt, int32_t& command,
                       int32_t& clickCommand)
{
    // Key 0 means no key and must not match items that have none. The current item's state decides
    // for the whole tool: while it is disabled, no item in the list answers a key.
    if (key == 0 || !IsEnabled())
        return false;
    auto matches = [&](const TToolItem* it) {
        // Modifiers must match exactly, so an item with plain B isn't found for Control-B. The
        // first match in list order wins, and the outputs are untouched when there is none.
        return it->key == key && (it->control != 0) == control && (it->alt != 0) == alt;
    };
    const TToolItem* found = nullptr;
    if (fItems) {
        for (uint32_t i = 0; i < fItems->GetCount() && !found; ++i)
            if (matches((*fItems)[i]))
                found = (*fItems)[i];
    } else if (fCurrent && matches(fCurrent)) {
        found = fCurrent;
    }
    if (!found)
        return false;
    command = found->command;
    clickCommand = found->clickCommand;
    return true;
}

bool TTopTool::GetNameForCommand(int32_t command, TKRString& name, int32_t& clickCommand)
{
    const TToolItem* it = ItemOf(command);
    if (!it)
        return false;
    name = it->name;
    clickCommand = it->clickCommand;
    return true;
}

bool TTopTool::SetNameForCommand(int32_t command, const TKRString& name)
{
    TToolItem* it = ItemOf(command);
    if (!it)
        return false;
    it->name = name;
    return true;
}

void TTopTool::GetName(TKRString& name) const
{
    if (fCurrent)
        name = fCurrent->name;
}

uint16_t TTopTool::GetKey() const { return fCurrent ? fCurrent->key : 0; }

void TTopTool::RefreshKeys(TKRCommandBindingsDB* database)
{
    if (!database)
        KRThrow(KRErrBadParameter, KFToolbarPartSourcePath, KFToolbarLineNoBindings);
    auto refresh = [database](TToolItem* it) {
        TKRCommandBinding* binding = database->FindBinding(it->command);
        // An item whose command has no active binding keeps the key and modifiers it already had.
        if (!binding || !binding->active)
            return;
        it->key = static_cast<uint16_t>(binding->key);
        it->control = binding->control;
        it->alt = binding->alt;
    };
    if (fItems) {
        for (uint32_t i = 0; i < fItems->GetCount(); ++i)
            refresh((*fItems)[i]);
    } else if (fCurrent) {
        refresh(fCurrent);
    }
}

void TTopTool::GetDragImage(TKRUIImageDisplay& out)
{
    if (!fCurrent)
        return;
    // For style 3 the normal image is only the plate behind the tool, so the face is dragged
    // instead.
    out = fCurrent->style == 3 ? fCurrent->mouseOver : fCurrent->normal;
}

// ---- the pop-up

bool TTopTool::ShowFlyout(TKFToolbarPart* toolbar, IKRGraphicContext*, const TKRPoint& point)
{
    if (!fItems || !toolbar)
        return false;
    // False tells the caller that no pop-up was shown; nothing in the tool has been set up for one
    // at this point.
    if (!TKFToolbarMenu::Create(fPopUpMenu) || !fPopUpMenu)
        return false;
    for (uint32_t i = 0; i < fItems->GetCount(); ++i) {
        const TToolItem* it = (*fItems)[i];
        TKRMenuItemInfo info;
        info.name = it->name;
        info.command = it->command;
        info.itemPartClass.SetCString("TKFToolbarMenuItemPart");
        info.userValue = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
        TKRCountedPtr<TKFMenu> entry;
        TKFMenuBar::CreateFromItem(info, entry);
        if (!entry)
            continue;
        // The entry carries its index in fItems, not its position in the menu, so the number still
        // names the right item when an earlier entry couldn't be made and was skipped.
        entry->SetIconID(static_cast<int16_t>(i));
        fPopUpMenu->AppendItem(entry.Get());
    }
    TKRPoint mouse = point;
    toolbar->LocalToScreenPoint(mouse);
    // A single column opens its pop-up to the right of the tool, other layouts open it below. For
    // a frame of 0,40,32,72 that is (32,40) or (0,72), still in toolbar coordinates until
    // converted.
    TKRPoint corner = toolbar->GetColumns() == 1 ? TKRPoint(frame.right, frame.top)
                                                 : TKRPoint(frame.left, frame.bottom);
    toolbar->LocalToScreenPoint(corner);
    // Set before the menu opens, since HandleMessage needs it for the choice and for the closing
    // message. The pointer isn't counted.
    fPopUpToolbar = toolbar;
    // Tracking follows the mouse that opened the pop-up; its choice comes back as 41.
    TKRPlatformEvent event;
    event.where = point;
    event.globalWhere = mouse;
    event.clickCount = 1;
    event.modifiers.leftButton = 1;
    fPopUpMenu->PopUp(this, corner, nullptr, &event, 0, true, false);
    return true;
}

uint8_t TTopTool::HandleMessage(uint32_t code, TKFResponder*, intptr_t data)
{
    // For a chosen entry, data points to a 16-bit index into fItems. A tool without a list or a
    // message without data does nothing here beyond hiding the tool tip.
    if (code == KFPartMessageMenuItemChosen && fItems && data) {
        const int16_t index = *reinterpret_cast<const int16_t*>(data);
        // The sign is checked before the cast to unsigned, and an index outside the list is
        // ignored.
        if (index >= 0 && static_cast<uint32_t>(index) < fItems->GetCount()) {
            const TToolItem* it = (*fItems)[index];
            // A mode item goes through the toolbar's TrySelectCommand, which may refuse it, so
            // this method doesn't change the current item itself. An item with a click command is
            // sent to the first responder, and the selection stays as it is.
            if (it->clickCommand == -1) {
                if (fPopUpToolbar) {
                    fPopUpToolbar->Invalidate();
                    fPopUpToolbar->TrySelectCommand(it->command);
                }
            } else if (TKFResponder* first = KFGetFirstResponderPtr()) {
                KFDispatchCommand(first, it->clickCommand);
            }
        }
    } else if (code == KFPartMessageMenuClosed && fPopUpToolbar) {
        fPopUpToolbar->Invalidate();
    }
    // Runs for every message, whatever its code, and the method then returns 1 without passing
    // anything to the base class.
    if (TKFApplication* app = KFGetApplication())
        app->HideToolTip(false);
    return 1;
}

void TTopTool::Disconnect()
{
    TKFResponder::Disconnect();
    // The menu was opened with this tool as its receiver, so the tool lets go of it on
    // disconnecting and doesn't wait for the destructor.
    fPopUpMenu = nullptr;
}
