#include "editors/visual/QMPartReader.h"

#include <new>

#include "KRException.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/visual/QMLoadedRecord.h"
#include "parts/KFNodePart.h"

namespace {

// An instance the registry made only to be looked at. It is closed as it goes: a
// window made by its constructor would otherwise stay listed with the desktop.
class TLookedAt {
public:
    TLookedAt() = default;
    ~TLookedAt()
    {
        if (!fPart)
            return;
        try {
            fPart->AsPart()->Close();
        } catch (const TKRException&) {
            // Only looked at: the record's own outcome is the one that counts.
        }
        fPart = nullptr;
    }
    TLookedAt(const TLookedAt&) = delete;
    TLookedAt& operator=(const TLookedAt&) = delete;

    // Whether the name has an enabled registration (fail: raise when it has none).
    bool Find(const TKRString& name, int32_t extension, bool fail)
    {
        KFFindClassRegistry(name, extension, &fPart, fail);
        return fPart.Get() != nullptr;
    }
    TKFLeafPart* Get() const { return fPart.Get(); }

private:
    TKRCountedPtr<TKFLeafPart> fPart;
};

} // namespace

// ---- the palette's reader

TPartReader::TPartReader() {}

TPartReader::~TPartReader() {}

void TPartReader::CreatePart(TKRiostream& stream)
{
    const int32_t extension = static_cast<int32_t>(fExtension);
    TLookedAt own;
    TLookedAt plain;
    TLookedAt ancestor;
    if (own.Find(fClassName, extension, false))
        KFCreateRegisteredPart(fClassName, extension, stream, &fPart);
    else if (plain.Find(fClassName, 0, false))
        KFCreateRegisteredPart(fClassName, 0, stream, &fPart);
    else {
        const bool found = ancestor.Find(fAncestorName, extension, false);
        KFCreateRegisteredPart(fAncestorName, found ? extension : 0, stream, &fPart);
    }
    if (!fPart)
        KRThrow(KRErrBadParameter, QMPartReaderSourcePath, QMPartReaderLineNoPart);
}

TKFPartReader* QMCreateTPartReader() { return new (std::nothrow) TPartReader; }

// ---- the visual editor's reader

QMPartReader::QMPartReader() {}

QMPartReader::~QMPartReader() {}

void QMPartReader::CreatePart(TKRiostream& stream)
{
    // Inside the record, before its section: where the visual editor finds the record
    // of the part again.
    const int32_t at = stream.Tell();
    const int32_t extension = static_cast<int32_t>(fExtension);
    const TKRString* chosen = nullptr;
    if (QMFindPartKind(fClassName))
        chosen = &fClassName;
    else if (QMFindPartKind(fAncestorName))
        chosen = &fAncestorName;
    TLookedAt instance;
    if (chosen) {
        instance.Find(*chosen, extension, true);
        KFCreateRegisteredPart(*chosen, extension, stream, &fPart);
    } else {
        instance.Find(fAncestorName, extension, true);
        const char* substitute =
            instance.Get()->IsNodePart() ? TKFNodePart::kClassName : TKFLeafPart::kClassName;
        KFCreateRegisteredPart(TKRString255(substitute), extension, stream, &fPart);
    }
    QMLoadedRecord::NoteRead(stream, at, fPart.Get());
}

TKFPartReader* QMCreatePartReader() { return new (std::nothrow) QMPartReader; }
