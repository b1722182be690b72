// The glyph fonts of all anti-aliased contexts: one CFont per platform font, made on
// demand and kept until the registry goes at renderer shutdown.
#pragma once

#include "CQueue.h"
#include "KRCountedPtrHelper.h"
#include "KRFont.h"

class CFont;
class CScanConverterBase;
class TKRTextStyle;

class CFontRegistry {
public:
    CFontRegistry(IKRFontList* fontList, CScanConverterBase* converter);
    // Deletes every font.
    ~CFontRegistry();
    CFontRegistry(const CFontRegistry&) = delete;
    CFontRegistry& operator=(const CFontRegistry&) = delete;

    // The font of the style's family and face (the face bits a search compares), asked
    // of the font list when no font has it yet; null when the list has no such family
    // or memory runs out.
    CFont* FindOrCreateFont(const TKRTextStyle& style);
    // The font made for the platform font, made when missing; null for null.
    CFont* GetFont(IKRFont* font);

    IKRFontList* GetFontList() const { return fontList.Get(); }
    CScanConverterBase* GetConverter() const { return converter; }
    CQueue& GetFonts() { return fonts; }

private:
    TKRCountedPtr<IKRFontList> fontList;
    CScanConverterBase* converter;
    CQueue fonts; // in order of creation
};
