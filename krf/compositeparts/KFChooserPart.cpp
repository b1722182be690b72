/*
 * Turns a change of the trigger child into a file or folder dialog and stores the chosen path in
 * another child. HandleMessage recognises the trigger by its tag and calls Choose, which reads the
 * starting path for a file dialog, runs the dialog for the current kind and writes the answer
 * back. The chooser keeps no path itself: GetValue and SetValue pass to the storage child whenever
 * one is found. The IDs, kind, title and file types travel in the chooser's own stream section.
 */
#include "compositeparts/KFChooserPart.h"

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRTokenArray.h"
#include "KRTokenValues.h"

const char TKFChooserPart::kClassName[] = "TKFChooserPart";

TKFChooserPart::TKFChooserPart()
    : fTrigger(0), fStorage(0), fKind(KFChooseFileToOpen), fDefaultType(KRAnyFileType)
{
}

void TKFChooserPart::Create(TKRCountedPtr<TKFChooserPart>& out)
{
    TKRCountedPtrOut<TKFChooserPart>(&out).AdoptNew(new TKFChooserPart);
}

TKFChooserPart::~TKFChooserPart() = default;

const char* TKFChooserPart::GetClassName() { return kClassName; }

// The child is looked up by ID on every use, so changing the storage ID takes effect at once and
// no pointer to the child is kept.
IKFPart* TKFChooserPart::FindStorage()
{
    TKFLeafPart* storage = FindPartByIDPtr(static_cast<int32_t>(fStorage), nullptr);
    // The chooser answering its own ID would forward its value to itself for ever.
    return storage && storage != this ? storage->AsPart() : nullptr;
}

// ---- the value

void TKFChooserPart::GetValue(void* value, uint32_t type)
{
    if (IKFPart* storage = FindStorage())
        storage->GetValue(value, type);
    else
        TKFNodePart::GetValue(value, type);
}

void TKFChooserPart::SetValue(const void* value, uint32_t type, bool invalidate, bool notify)
{
    if (IKFPart* storage = FindStorage())
        storage->SetValue(value, type, invalidate, notify);
    else
        TKFNodePart::SetValue(value, type, invalidate, notify);
}

// ---- the trigger

uint8_t TKFChooserPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // A chooser without a trigger never opens: its own children of ID 0 are no trigger.
    if (code == KFPartMessageValueChanged && sender && fTrigger != 0 &&
        sender->GetTag() == fTrigger) {
        // The trigger's change ends here with 1; every other message goes on to the node part.
        Choose();
        return 1;
    }
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TKFChooserPart::Choose()
{
    // Checked before any dialog opens, so the user is never asked for a path that has nowhere to
    // go.
    IKFPart* storage = FindStorage();
    if (!storage)
        KRThrow(KRErrBadParameter, KFChooserPartSourcePath, KFChooserLineNoStorage);
    // The part may be let go by whoever hears of the change.
    TKRCountedPtr<TKFChooserPart> keep(this);
    TKRDynamicString path;
    bool chosen = false;
    if (fKind == KFChooseFileToOpen || fKind == KFChooseFileToSave) {
        storage->GetValue(&path, KFValueTypeString);
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (!file)
            KR_THROW(KRErrOutOfMemory);
        // The path now in the storage is given to the file object before the dialog receives it.
        file->SetFullPathName(path.GetCString(), false);
        // No codes offer no types (the list builder would answer every registered one).
        TKRFileTypeList types;
        // With two codes set, both are copied into the array type the list builder takes; with
        // none, the dialog gets an empty list.
        if (fFileTypes.GetCount() != 0) {
            TKRArray<uint32_t> codes;
            for (uint32_t i = 0; i < fFileTypes.GetCount(); ++i)
                if (!codes.Append(fFileTypes[i]))
                    KR_THROW(KRErrOutOfMemory);
            KRBuildFileTypeList(types, codes);
        }
        // The default type reaches only the open dialog; saving passes 0.
        uint32_t type = fKind == KFChooseFileToOpen ? fDefaultType : 0;
        if (fKind == KFChooseFileToOpen)
            chosen = KRChooseFileToOpen(fTitle, file, &types, type, nullptr, nullptr);
        else
            chosen =
                KRChooseFileToSave(fTitle, file, &types, type, nullptr, nullptr, nullptr, nullptr);
        // The file object carries the choice back, so path is replaced only after a confirmed
        // dialog.
        if (chosen)
            file->GetPathName(path);
    } else if (fKind == KFChooseFolder) {
        chosen = KRChooseFolder(fTitle, path);
    }
    // A cancelled dialog, or a kind that matches none of the three, leaves the storage untouched
    // and tells no one.
    if (!chosen)
        return;
    // The storage is set before the chooser broadcasts, because a listener that then reads the
    // chooser is answered from the storage.
    storage->SetValue(&path, KFValueTypeString, true, true);
    BroadcastValueChanged();
}

// ---- the 'ChPt' section

uint32_t TKFChooserPart::GetSectionKey() { return KFCode("ChPt"); }

void TKFChooserPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("Trig"):
        fTrigger = KRReadTokenKey(stream);
        return;
    case KFCode("Stor"):
        fStorage = KRReadTokenKey(stream);
        return;
    case KFCode("ChKn"):
        fKind = KRReadTokenKey(stream);
        return;
    case KFCode("Titl"):
        fTitle = KRReadTokenString(stream);
        return;
    case KFCode("Ftyp"):
        // One line; a "," before a code is skipped when there is one.
        KRReadTokenArray(stream, fFileTypes, false);
        return;
    case KFCode("DFtp"):
        fDefaultType = KRReadTokenKey(stream);
        return;
    default:
        // Keys that are not the chooser's own belong to the node part and must reach it.
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFChooserPart::WriteTokens(TKRiostream& stream)
{
    // The node part's tokens come first, then all six of the chooser's, even those still at their
    // defaults.
    TKFNodePart::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("Trig"), fTrigger);
    KRWriteKeyToken(stream, KFCode("Stor"), fStorage);
    KRWriteKeyToken(stream, KFCode("ChKn"), fKind);
    KRWriteStringToken(stream, KFCode("Titl"), fTitle, true);
    KRWriteTokenArray(stream, KFCode("Ftyp"), fFileTypes, false);
    KRWriteKeyToken(stream, KFCode("DFtp"), fDefaultType);
}
