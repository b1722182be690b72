// The 'TxtP' section and the step after a record was read.
#include "controls/KFTextPopupPart.h"

#include "KRTokenHandlers.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

uint32_t TKFTextPopupPart::GetSectionKey() { return KFCode("TxtP"); }

void TKFTextPopupPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Menu"):
        // The menu is built at once, so 'MnuT' takes its title only when read before.
        fMenuID = KRReadTokenShort(stream);
        BuildMenu();
        return;
    case KFCode("TSty"):
        KRReadTextStyleToken(stream, fTextStyle);
        // The cached width belongs to the old style; zero makes GetRects measure again. The title
        // token does the same.
        fTitleWidth = 0;
        return;
    case KFCode("MnuT"):
        fUseMenuTitle = KRReadTokenBool(stream);
        return;
    case KFCode("Titl"):
        fTitle = KRReadTokenString(stream);
        fTitleWidth = 0;
        return;
    case KFAutoUpdateBlockKey:
        TKFAutoUpdate::Read(stream);
        return;
    case KFCode("Imag"):
        fFaceImageID = KRReadTokenShort(stream);
        // The image is dropped with its old ID so the two can't disagree. The ID read here lasts
        // only until ReadSubParts, which puts the standard one back before loading.
        fFaceImage = nullptr;
        return;
    case KFCode("Shdw"):
        fShadowImageID = KRReadTokenShort(stream);
        fShadowImage = nullptr;
        return;
    case KFCode("DrwS"):
        fDrawSelectedItem = KRReadTokenBool(stream);
        return;
    case KFCode("DrwB"):
        fDrawImages = KRReadTokenBool(stream);
        return;
    case KFCode("CPrp"):
        fCommandStateMode = static_cast<uint32_t>(KRReadTokenLong(stream));
        return;
    // Keys not handled here go to the base class, so a new key must not clash with one of its own.
    default:
        TKFLeafPart::ReadToken(key, stream);
        return;
    }
}

void TKFTextPopupPart::WriteTokens(TKRiostream& stream)
{
    // The base class writes first. After that most values are written only when they differ from
    // their default, so a missing token means the default: fDrawSelectedItem at 1 writes nothing,
    // at 0 it writes false. The text style and the auto-update block are written every time.
    TKFLeafPart::WriteTokens(stream);
    if (fMenuID != -1)
        KRWriteShortToken(stream, KFCode("Menu"), fMenuID);
    KRWriteTextStyleToken(stream, KFCode("TSty"), fTextStyle);
    if (fUseMenuTitle)
        KRWriteBoolToken(stream, KFCode("MnuT"), true);
    if (!fTitle.IsEmpty())
        KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    TKFAutoUpdate::Write(KFAutoUpdateBlockKey, stream);
    if (fFaceImageID != KFTextPopupFaceImageID)
        KRWriteShortToken(stream, KFCode("Imag"), fFaceImageID);
    if (fShadowImageID != KFTextPopupShadowImageID)
        KRWriteShortToken(stream, KFCode("Shdw"), fShadowImageID);
    if (fDrawSelectedItem != 1)
        KRWriteBoolToken(stream, KFCode("DrwS"), fDrawSelectedItem != 0);
    if (fDrawImages != 1)
        KRWriteBoolToken(stream, KFCode("DrwB"), fDrawImages != 0);
    // The mode is unsigned but travels as a signed long; the casts here and in ReadToken undo each
    // other, so the high bit survives.
    if (fCommandStateMode != 0)
        KRWriteLongToken(stream, KFCode("CPrp"), static_cast<int32_t>(fCommandStateMode));
}

void TKFTextPopupPart::ReadSubParts(TKRiostream& stream)
{
    // The base class reads its part of the record before this one settles its own drawing state.
    TKFLeafPart::ReadSubParts(stream);
    SetInvalidatesWhole(true);
    // A record's artwork is always the standard one.
    if (fFaceImageID != KFTextPopupFaceImageID) {
        fFaceImageID = KFTextPopupFaceImageID;
        fFaceImage = nullptr;
    }
    if (fShadowImageID != KFTextPopupShadowImageID) {
        fShadowImageID = KFTextPopupShadowImageID;
        fShadowImage = nullptr;
    }
    // Loading comes after both IDs are settled, so it works from the standard ones whatever the
    // record named.
    LoadImages();
}
