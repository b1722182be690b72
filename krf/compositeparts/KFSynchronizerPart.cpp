/*
 * Forwards a value from one child to another. The tokens supply two part IDs and a value type,
 * ReadSubParts turns the IDs into pointers once the children have been read, and HandleMessage
 * runs Copy when the source's change message arrives. Disconnect clears the pointers, after which
 * messages merely pass to the base.
 */
#include "compositeparts/KFSynchronizerPart.h"

#include "KRDynamicString.h"
#include "KRTokenValues.h"
#include "core/KFCode.h"

const char TKFSynchronizerPart::kClassName[] = "TKFSynchronizerPart";

TKFSynchronizerPart::TKFSynchronizerPart()
    : fSource(0), fDestination(0), fDataType(0), fSourcePart(nullptr), fDestinationPart(nullptr)
{
}

void TKFSynchronizerPart::Create(TKRCountedPtr<TKFSynchronizerPart>& out)
{
    TKRCountedPtrOut<TKFSynchronizerPart>(&out).AdoptNew(new TKFSynchronizerPart);
}

TKFSynchronizerPart::~TKFSynchronizerPart() = default;

const char* TKFSynchronizerPart::GetClassName() { return kClassName; }

void TKFSynchronizerPart::ReadSubParts(TKRiostream& stream)
{
    // Children of the older form follow the block: they are read before the lookup.
    TKFNodePart::ReadSubParts(stream);
    fSourcePart = nullptr;
    fDestinationPart = nullptr;
    // Zero means not set: one missing setting leaves both pointers null, which switches the
    // copying off. The lookup is made only here, so a later SetSource or SetDestination changes
    // the ID but not the pointer.
    if (fSource == 0 || fDestination == 0 || fDataType == 0)
        return;
    // The synchronizer itself is neither: it would copy into itself for ever.
    TKFLeafPart* source = FindPartByIDPtr(static_cast<int32_t>(fSource), nullptr);
    TKFLeafPart* destination = FindPartByIDPtr(static_cast<int32_t>(fDestination), nullptr);
    fSourcePart = source && source != this ? source->AsPart() : nullptr;
    fDestinationPart = destination && destination != this ? destination->AsPart() : nullptr;
}

void TKFSynchronizerPart::Disconnect()
{
    // Cleared before the base call: the pointers hold no count, and a change message arriving
    // during the disconnection must find null and skip Copy.
    fSourcePart = nullptr;
    fDestinationPart = nullptr;
    TKFNodePart::Disconnect();
}

uint8_t TKFSynchronizerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    // Both pointers are tested here because Copy uses them unchecked. The message goes on to the
    // base whether or not a copy was made.
    if (sender && code == KFPartMessageValueChanged && fSourcePart && fDestinationPart &&
        sender->GetTag() == fSource)
        Copy();
    return TKFNodePart::HandleMessage(code, sender, data);
}

void TKFSynchronizerPart::Copy()
{
    // Each type in storage of its own size: a wider value read into a 32-bit cell would
    // write past it.
    switch (fDataType) {
    case KFValueTypeBool:
    case KFValueTypeInt16:
    case KFValueTypeInt32:
    case KFValueTypeReal32: {
        // Zeroed so that a value narrower than 32 bits leaves known bytes in the rest. Both calls
        // get the same fDataType, so the destination reads the cell as the source filled it.
        uint32_t cell = 0;
        fSourcePart->GetValue(&cell, fDataType);
        fDestinationPart->SetValue(&cell, fDataType, true, false);
        return;
    }
    case KFValueTypeReal64: {
        double value = 0;
        fSourcePart->GetValue(&value, fDataType);
        fDestinationPart->SetValue(&value, fDataType, true, false);
        return;
    }
    case KFValueTypeString: {
        // For this type the pointer handed over is to a string object, not to its characters.
        TKRDynamicString text;
        fSourcePart->GetValue(&text, fDataType);
        fDestinationPart->SetValue(&text, fDataType, true, false);
        return;
    }
    default:
        // Of no type whose storage is known: nothing is copied.
        return;
    }
}

// ---- the 'Sync' section

uint32_t TKFSynchronizerPart::GetSectionKey() { return KFCode("Sync"); }

void TKFSynchronizerPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    switch (key) {
    case KFCode("SrcP"):
        fSource = KRReadTokenKey(stream);
        return;
    case KFCode("DstP"):
        fDestination = KRReadTokenKey(stream);
        return;
    case KFCode("DtaT"):
        fDataType = KRReadTokenKey(stream);
        return;
    default:
        TKFNodePart::ReadToken(key, stream);
        return;
    }
}

void TKFSynchronizerPart::WriteTokens(TKRiostream& stream)
{
    TKFNodePart::WriteTokens(stream);
    KRWriteKeyToken(stream, KFCode("SrcP"), fSource);
    KRWriteKeyToken(stream, KFCode("DstP"), fDestination);
    KRWriteKeyToken(stream, KFCode("DtaT"), fDataType);
}
