/*
 * Holds the application's own clippings and trades them with the system clipboard when the
 * application is switched in or out. Coming to the front, it compares the system's owner with the
 * one it remembers; if they differ, fSystemIsNewer makes GetClipping and GetFlavors try the system
 * first for text and images. Going to the back, it writes out one flavor unless the system's
 * contents are still the newer ones. Clear drops the contents and that mark together, so a
 * clipping set afterwards outranks the system's.
 */
#include "parts/KFClipboard.h"

#include <cstring>
#include <memory>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRMemMgr.h"
#include "KROffscreen.h"
#include "parts/KFStandardClippings.h"

namespace {

// Where a failed copy of a clipping's bytes is reported from.
constexpr const char* kClipboardSource = "krf/KFClipboard";
constexpr int32_t kCopyLine = 153;

const KFClipboardSystem kSystemClipboard = {
    KRClipboardHasText,   KRClipboardHasImage,  KRGetClipboardOwner,   KRReadClipboardText,
    KRWriteClipboardText, KRReadClipboardImage, KRWriteClipboardImage,
};
// All access to the system clipboard goes through this pointer, so replacing the table redirects
// every read and write.
const KFClipboardSystem* g_system = &kSystemClipboard;

void AppendOnce(TKRArray<uint32_t>& flavors, uint32_t flavor)
{
    for (uint32_t i = 0; i < flavors.GetCount(); ++i) {
        if (flavors[i] == flavor)
            return;
    }
    flavors.Append(flavor);
}

} // namespace

// Null selects the built-in table, and a null result means that table was in use, so passing the
// result back restores the former state. The table is not copied and must live as long as it is
// set.
const KFClipboardSystem* KFSetClipboardSystem(const KFClipboardSystem* system)
{
    const KFClipboardSystem* before = g_system == &kSystemClipboard ? nullptr : g_system;
    g_system = system ? system : &kSystemClipboard;
    return before;
}

// ---- clippings

TKFClipping::TKFClipping() : fFlavor(KFFlavorAny), fData(nullptr), fSize(0), fOwnsData(0) {}

TKFClipping::TKFClipping(uint32_t flavor, const void* data, uint32_t size, uint32_t mode)
    : TKFClipping()
{
    SetData(flavor, data, size, mode);
}

TKFClipping::~TKFClipping()
{
    // Bytes stored with KFClippingKeep belong to the caller and are left alone.
    if (fOwnsData)
        KRFree(fData);
}

KRErr TKFClipping::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKFClipping::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKFClipping::Release() { return TKRCountedObject::Release(); }

// A plain clipping offers no conversion: it answers false and leaves the output untouched, which
// GetClipping takes as not found.
bool TKFClipping::Convert(TKRCountedPtr<IKFClipping>&, uint32_t) { return false; }

void TKFClipping::SetData(uint32_t flavor, const void* data, uint32_t size, uint32_t mode)
{
    // At least one of the three mode bits is required. The check comes first, so a bad mode leaves
    // the clipping as it was.
    if (!(mode & (KFClippingCopy | KFClippingKeep | KFClippingNoBytes)))
        KRThrow(KRErrInvalidSocketArgument, nullptr, 0);
    void* stored = nullptr;
    if (mode & KFClippingKeep) {
        // Keep wins over the other bits. Only the pointer is stored, so the caller's bytes have to
        // outlive the clipping or its next SetData.
        stored = const_cast<void*>(data);
    } else if (size > 0) {
        stored = KRAllocate(size);
        if (!stored)
            KRThrow(KRErrOutOfMemory, kClipboardSource, kCopyLine);
        // Without source bytes the block is zeroed: size 16 and null data give 16 zero bytes to
        // fill in later. The data may also lie in this clipping's present bytes, as those are
        // freed only further down.
        if (data)
            std::memcpy(stored, data, size);
        else
            std::memset(stored, 0, size);
    }
    // The old bytes go only once the new ones are in hand.
    if (fOwnsData)
        KRFree(fData);
    fFlavor = flavor;
    fData = stored;
    fSize = size;
    fOwnsData = !(mode & KFClippingKeep);
}

bool TKFFlatClipping::Convert(TKRCountedPtr<IKFClipping>& out, uint32_t)
{
    // The result is this same clipping with one more reference, not a copy, whatever flavor was
    // asked for.
    out = static_cast<IKFClipping*>(this);
    return true;
}

void KFNewClipping(TKRCountedPtr<TKFClipping>& out, uint32_t flavor, const void* data,
                   uint32_t size, uint32_t mode)
{
    TKRCountedPtrOut<TKFClipping>(&out).AdoptNew(new TKFClipping(flavor, data, size, mode));
}

void KFNewFlatClipping(TKRCountedPtr<TKFFlatClipping>& out, uint32_t flavor, const void* data,
                       uint32_t size, uint32_t mode)
{
    TKRCountedPtrOut<TKFFlatClipping>(&out).AdoptNew(new TKFFlatClipping(flavor, data, size, mode));
}

// ---- the clipboard

TKFClipboard::TKFClipboard() {}

TKFClipboard::~TKFClipboard()
{
    // The clipboard owns the translators given to AddTranslator.
    for (TKFClipboardTranslator* translator : fTranslators)
        delete translator;
}

KRErr TKFClipboard::QueryInterface(const KRInterfaceId& id, void* slot)
{
    return TKRCountedObject::QueryInterface(id, slot);
}

uint32_t TKFClipboard::AddRef() { return TKRCountedObject::AddRef(); }

uint32_t TKFClipboard::Release() { return TKRCountedObject::Release(); }

void TKFClipboard::Clear()
{
    fContents.clear();
    fSystemIsNewer = 0;
}

bool TKFClipboard::SetClipping(IKFClipping* clipping, uint32_t)
{
    // Held first: it may be one of the contents that Clear lets go.
    TKRCountedPtr<IKFClipping> kept(clipping);
    Clear();
    // Null still empties the clipboard; false only says that nothing was put in its place.
    if (!kept)
        return false;
    fContents.push_back(kept);
    return true;
}

// Adds beside the other contents but replaces at most one: the first of the same flavor, or
// failing that the first that converts to it. If a clipping of flavor 1 converts to 2 and a 2 is
// added, the 1 goes. The new one always stands last.
bool TKFClipboard::AddClipping(IKFClipping* clipping, uint32_t)
{
    if (!clipping)
        return false;
    const uint32_t flavor = clipping->GetFlavor();
    auto same = fContents.end();
    for (auto it = fContents.begin(); it != fContents.end(); ++it) {
        if ((*it)->GetFlavor() == flavor) {
            same = it;
            break;
        }
    }
    if (same == fContents.end()) {
        for (auto it = fContents.begin(); it != fContents.end(); ++it) {
            if ((*it)->GetConvertedFlavor() == flavor) {
                same = it;
                break;
            }
        }
    }
    // The new one is held before the old one lets go: it may be the same clipping.
    TKRCountedPtr<IKFClipping> added(clipping);
    if (same != fContents.end())
        fContents.erase(same);
    fContents.push_back(added);
    return true;
}

// Tries the system, then a clipping of the exact flavor, then one that converts to it, and last
// the translators. The contents are searched in the order they were added. If all fail, the error
// is the one from the system read, or KRErrClipboard when the system was not asked.
KRErr TKFClipboard::GetClipping(uint32_t flavor, TKRCountedPtr<IKFClipping>& out, uint32_t options)
{
    KRErr result = KRErrClipboard;
    if (fSystemIsNewer && (flavor == KFFlavorText || flavor == KFFlavorImage)) {
        KRClipboardOwner owner = nullptr;
        if (flavor == KFFlavorText) {
            TKRDynamicString text;
            result = g_system->readText(text, owner);
            if (result == 0)
                KFNewTextClipping(out, text);
        } else {
            TKROffscreen* read = nullptr;
            result = g_system->readImage(read, owner);
            // Takes over the image even when the read failed, so whatever came back is deleted at
            // the end of this block.
            std::unique_ptr<TKROffscreen> image(read);
            if (result == 0 && image)
                KFNewImageClipping(out, image.get());
        }
        if (result == 0)
            return 0;
    }
    for (const auto& content : fContents) {
        if (content->GetFlavor() == flavor) {
            out = content;
            return 0;
        }
    }
    for (const auto& content : fContents) {
        if (content->GetConvertedFlavor() == flavor) {
            // Only the first clipping with this converted flavor is tried; if it refuses, the
            // search goes on to the translators.
            if (content->Convert(out, 0))
                result = 0;
            break;
        }
    }
    // Translating needs bit 1 of the options and runs only when nothing was found so far.
    if (result != 0 && (options & 1)) {
        for (const auto& content : fContents) {
            const uint32_t from = content->GetFlavor();
            for (TKFClipboardTranslator* t : fTranslators) {
                // A translator from 1 to 2 serves a request for 2 from a clipping of 1. The
                // opposite request, 1 from a clipping of 2, needs kBothWays.
                const bool forward = t->fFromFlavor == from && t->fToFlavor == flavor;
                const bool back = (t->fFlags & TKFClipboardTranslator::kBothWays) &&
                                  t->fToFlavor == from && t->fFromFlavor == flavor;
                if (forward || back) {
                    t->Translate(content.Get(), flavor, out);
                    if (out)
                        result = 0;
                    break;
                }
            }
        }
    }
    return result;
}

// Appends to the list without clearing it and skips flavors already there. The system's come
// first, then those of the contents, then what the translators could make.
void TKFClipboard::GetFlavors(TKRArray<uint32_t>& flavors, bool includeTranslations)
{
    if (fSystemIsNewer) {
        if (g_system->hasText())
            AppendOnce(flavors, KFFlavorText);
        if (g_system->hasImage())
            AppendOnce(flavors, KFFlavorImage);
    }
    for (const auto& content : fContents) {
        AppendOnce(flavors, content->GetFlavor());
        AppendOnce(flavors, content->GetConvertedFlavor());
    }
    if (!includeTranslations)
        return;
    for (const auto& content : fContents) {
        const uint32_t flavor = content->GetFlavor();
        for (TKFClipboardTranslator* t : fTranslators) {
            if (t->fFromFlavor == flavor)
                AppendOnce(flavors, t->fToFlavor);
            else if ((t->fFlags & TKFClipboardTranslator::kBothWays) && t->fToFlavor == flavor)
                AppendOnce(flavors, t->fFromFlavor);
        }
    }
}

void TKFClipboard::HandleApplicationSwitch(bool becomingActive, bool synchronise)
{
    // Without synchronise the switch changes nothing, in either direction.
    if (!synchronise)
        return;
    if (becomingActive) {
        KRClipboardOwner owner = nullptr;
        g_system->getOwner(owner);
        // The same owner means that nobody has written since the last export, so the application's
        // own contents still count. A different one means that another program's data is waiting.
        fSystemIsNewer = owner != fSystemOwner;
    } else if (!fSystemIsNewer) {
        // Skipped while the system's contents are newer, since exporting would replace them with
        // older ones.
        ExportToSystem();
    }
}

// Writes a single flavor, the one KRChooseClipboardFlavor picks from the list. With an empty list
// or no choice the system clipboard stays untouched.
void TKFClipboard::ExportToSystem()
{
    TKRArray<uint32_t> flavors;
    GetFlavors(flavors, true);
    uint32_t chosen = 0;
    if (flavors.GetCount() == 0 || KRChooseClipboardFlavor(flavors, chosen) != 0)
        return;
    TKRCountedPtr<IKFClipping> clipping;
    if (GetClipping(chosen, clipping, 0) != 0 || !clipping)
        return;
    if (chosen == KFFlavorText) {
        // Any 'text' clipping holds the text's bytes.
        TKRDynamicString text;
        // A clipping without bytes leaves the text empty, and the empty text is still written.
        if (clipping->GetData())
            text.SetText(static_cast<const char*>(clipping->GetData()), clipping->GetDataSize());
        // The write call is given fSystemOwner, which HandleApplicationSwitch compares with the
        // system's owner on the way back in.
        g_system->writeText(text, fSystemOwner);
    } else if (auto* image = dynamic_cast<TKFImageClipping*>(clipping.Get())) {
        if (image->GetOffscreen())
            g_system->writeImage(image->GetOffscreen(), fSystemOwner);
    }
}

void TKFClipboard::AddTranslator(TKFClipboardTranslator* translator)
{
    // Takes ownership, so the caller must not delete the translator or add it a second time. Where
    // several fit, the one added first is used.
    if (translator)
        fTranslators.push_back(translator);
}

void KFNewClipboard(TKRCountedPtr<TKFClipboard>& out)
{
    TKRCountedPtrOut<TKFClipboard>(&out).AdoptNew(new TKFClipboard);
}
