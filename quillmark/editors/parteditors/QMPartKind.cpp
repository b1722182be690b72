/*
 * Keeps the registry of part kinds and the base kind's behaviour. A kind enters the set gKinds
 * points at while its base constructor runs, and remembers that set so that its destructor leaves
 * the same one. Lookups, aliases and deletion by function go through gKinds, so swapping the set
 * redirects them all at once. A set owns its kinds and aliases and deletes both when it goes.
 */
#include "editors/parteditors/QMPartKind.h"

#include <cstring>

#include "KRException.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "parts/KFLeafPart.h"

namespace {

QMPartKindSet gProgramKinds;
QMPartKindSet* gKinds = &gProgramKinds;

// Lengths are compared first, so "TKFRadio" never matches "TKFRadioPart"; two empty strings are
// equal without touching their bytes.
bool SameBytes(const TKRString& a, const TKRString& b)
{
    const uint32_t length = a.GetByteLength();
    return length == b.GetByteLength() &&
           (length == 0 || std::memcmp(a.GetCString(), b.GetCString(), length) == 0);
}

void DeleteAliases(QMPartKindSet& set)
{
    for (uint32_t i = 0; i < set.aliases.GetCount(); ++i)
        delete set.aliases[i];
    set.aliases.SetCount(0);
    set.aliases.FreeStorage();
}

// Each kind's destructor takes it out of the list.
void DeleteKinds(QMPartKindSet& set)
{
    // Index 0 is read afresh on each turn because the destructor shifts the rest down; a kind that
    // stayed in the list would be deleted twice.
    while (set.kinds.GetCount() > 0)
        delete set.kinds[0];
}

} // namespace

// ---- the base kind

QMPartKind::QMPartKind() : fSet(gKinds), fPluginFactory(&QMPartEditorPlugin::Create)
{
    SetNames("TKFLeafPart", QMLeafPartName);
    // The list holds a pointer, so the names a derived constructor sets after this are the ones
    // lookups see.
    if (!fSet->kinds.Append(this))
        KR_THROW(KRErrOutOfMemory);
}

QMPartKind::~QMPartKind()
{
    // Uses the set joined at construction, not gKinds, which may have been swapped since.
    TKRArray<QMPartKind*>& kinds = fSet->kinds;
    for (uint32_t i = 0; i < kinds.GetCount(); ++i) {
        if (kinds[i] == this) {
            kinds.RemoveElements(i, 1);
            break;
        }
    }
}

void QMPartKind::SetNames(const char* className, const char* displayName)
{
    fClassName.SetCString(className);
    fDisplayName.SetCString(displayName);
}

const TKRString255& QMPartKind::GetClassName() { return fClassName; }

const TKRString255& QMPartKind::GetDisplayName() { return fDisplayName; }

void QMPartKind::GetDescription(TKFLeafPart*, TKRString& text) { text.SetText("", 0); }

void QMPartKind::PlaceNewPart(TKFLeafPart* part, int32_t partID, const TKRPoint& size)
{
    part->SetPartID(partID);
    part->SetPosition(TKRPoint(10, 10), true, false);
    part->SetSize(size, true, false);
}

void QMPartKind::CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out)
{
    if (!out)
        KRThrow(KRErrBadParameter, QMPartEditorPluginSourcePath, QMPartKindLineNoOut);
    TKFLeafPart::Create(*out);
    if (!*out)
        KRThrow(KRErrBadParameter, QMPartEditorPluginSourcePath, QMPartKindLineNoPart);
    PlaceNewPart(*out, partID, TKRPoint(20, 20));
}

void QMPartKind::CreatePlugin(int32_t partID, TKRCountedPtr<QMPartEditorPlugin>* out)
{
    if (!out)
        return;
    fPluginFactory(*out);
    (*out)->SetPartID(partID);
}

void QMPartKind::SetPluginFactory(PluginFactory factory)
{
    fPluginFactory = factory ? factory : &QMPartEditorPlugin::Create;
}

// ---- the sets

QMPartKindSet::~QMPartKindSet()
{
    DeleteAliases(*this);
    DeleteKinds(*this);
    // Without this, gKinds would go on pointing at a destroyed set.
    if (gKinds == this)
        gKinds = &gProgramKinds;
}

QMPartKindSet* QMSwapPartKindSet(QMPartKindSet* set)
{
    QMPartKindSet* before = gKinds;
    gKinds = set ? set : &gProgramKinds;
    return before;
}

QMPartKindSet& QMCurrentPartKindSet() { return *gKinds; }

void QMDeletePartKinds()
{
    DeleteAliases(*gKinds);
    DeleteKinds(*gKinds);
    gKinds->kinds.FreeStorage();
}

void QMAddPartKindAlias(const TKRString& className, QMPartKind* kind)
{
    TKRArray<QMPartKindAlias*>& aliases = gKinds->aliases;
    // The first alias of a name wins; a later one for another kind is ignored.
    for (uint32_t i = 0; i < aliases.GetCount(); ++i)
        if (SameBytes(aliases[i]->className, className))
            return;
    QMPartKindAlias* alias = new QMPartKindAlias;
    alias->className = className;
    alias->kind = kind;
    if (!aliases.Append(alias)) {
        delete alias;
        KR_THROW(KRErrOutOfMemory);
    }
}

QMPartKind* QMFindPartKind(const TKRString& className)
{
    // Class names go before aliases, so an alias spelled like a kind's class name is never
    // reached.
    const TKRArray<QMPartKind*>& kinds = gKinds->kinds;
    for (uint32_t i = 0; i < kinds.GetCount(); ++i)
        if (SameBytes(kinds[i]->GetClassName(), className))
            return kinds[i];
    const TKRArray<QMPartKindAlias*>& aliases = gKinds->aliases;
    for (uint32_t i = 0; i < aliases.GetCount(); ++i)
        if (SameBytes(aliases[i]->className, className))
            return aliases[i]->kind;
    return nullptr;
}

const TKRArray<QMPartKind*>& QMGetPartKinds() { return gKinds->kinds; }
