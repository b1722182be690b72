#include "CFontRegistry.h"

#include <new>

#include "CFont.h"
#include "KRFixedString.h"
#include "KRTextStyle.h"

CFontRegistry::CFontRegistry(IKRFontList* list, CScanConverterBase* sharedConverter)
    : fontList(list), converter(sharedConverter)
{
}

CFontRegistry::~CFontRegistry()
{
    while (!fonts.IsEmpty()) {
        CQueue* link = fonts.First();
        link->Unlink();
        delete static_cast<CFont*>(link);
    }
}

CFont* CFontRegistry::FindOrCreateFont(const TKRTextStyle& style)
{
    TKRString255 name;
    style.GetFontName(name);
    // Faces are compared as the list searches them, so a face with bits the search
    // ignores finds the font made before instead of making one per lookup.
    const uint16_t face = style.GetFace() & KRFontFaceSearchMask;
    TKRString255 fontName;
    for (CQueue* link = fonts.First(); link != &fonts; link = link->next) {
        IKRFont* platform = static_cast<CFont*>(link)->GetPlatformFont();
        platform->GetName(fontName);
        if (fontName.EqualsIgnoreCase(name) && static_cast<uint16_t>(platform->GetFace()) == face)
            return static_cast<CFont*>(link);
    }
    if (!fontList)
        return nullptr;
    TKRCountedPtr<IKRFont> found;
    if (fontList->FindFont(name, KRAnyFontKind, style.GetFace(), 0, &found, -1) <= 0 || !found)
        return nullptr;
    // A substitute shares the font already made for it.
    return GetFont(found.Get());
}

CFont* CFontRegistry::GetFont(IKRFont* platform)
{
    if (!platform)
        return nullptr;
    for (CQueue* link = fonts.First(); link != &fonts; link = link->next)
        if (static_cast<CFont*>(link)->GetPlatformFont() == platform)
            return static_cast<CFont*>(link);
    CFont* made = new (std::nothrow) CFont(platform, converter, this);
    if (made)
        fonts.Append(made);
    return made;
}
