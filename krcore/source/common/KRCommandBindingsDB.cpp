/*
 * Keeps the registered lists of binding contexts, finds a command's binding across them and posts
 * a notice when bindings change. One database is made on first request and lives until it is
 * deleted. For editing, an alias set mirrors the database into one sorted tree, joining contexts
 * and groups that share an id; edits mark the aliases, and Apply writes the marked ones back. The
 * aliases point at the database's own bindings, so those have to stay alive from Build to Apply.
 */
#include "KRCommandBindingsDB.h"

#include "KRChangeNotification.h"
#include "KRException.h"

namespace {

constexpr const char* kSourcePath = "krcore/source/common/KRCommandBindingsDB";
enum : int32_t {
    kLineNoManagerForChannel = 42,
    kLineNoManagerForChange = 52,
    kLineNullContext = 243,
    kLineNullContextAlias = 279,
};

// The user-interface thread's alone.
TKRCommandBindingsDB* gDatabase = nullptr;

IChangeManager* ManagerOrRaise(int32_t line)
{
    IChangeManager* manager = KRGetChangeManager();
    if (!manager)
        KRThrow(KRErrBadParameter, kSourcePath, line);
    return manager;
}

// Calls f for one binding after another and ends the whole walk, not just the inner loop, once f
// returns true. Null entries are skipped.
template <class F> void EachBinding(const TKRCommandBindingContextList& list, F f)
{
    for (uint32_t c = 0; c < list.GetCount(); ++c) {
        const TKRCommandBindingContext* context = list[c];
        if (!context)
            continue;
        for (uint32_t g = 0; g < context->groups.GetCount(); ++g) {
            const TKRCommandBindingGroup* group = context->groups[g];
            if (!group)
                continue;
            for (uint32_t b = 0; b < group->bindings.GetCount(); ++b)
                if (group->bindings[b] && f(*group->bindings[b]))
                    return;
        }
    }
}

} // namespace

// ---- the database

TKRCommandBindingsDB::TKRCommandBindingsDB() = default;
TKRCommandBindingsDB::~TKRCommandBindingsDB() = default;

// One command that is already bound in the database rejects the whole list, and nothing is stored.
// Commands repeated within the list itself are not looked for. The list is kept by pointer, so it
// has to live as long as the database uses it.
bool TKRCommandBindingsDB::AddContexts(TKRCommandBindingContextList* list)
{
    if (!list)
        return false;
    bool bound = false;
    EachBinding(*list, [&](const TKRCommandBinding& binding) {
        bound = FindBinding(binding.command) != nullptr;
        return bound;
    });
    if (bound)
        return false;
    if (!contextLists.Append(list))
        KR_THROW(KRErrOutOfMemory);
    return true;
}

TKRCommandBinding* TKRCommandBindingsDB::FindBinding(int32_t command) const
{
    TKRCommandBinding* found = nullptr;
    // EachBinding stops only within its own list, so found also has to end this loop. The list
    // added first wins.
    for (uint32_t i = 0; !found && i < contextLists.GetCount(); ++i)
        if (contextLists[i])
            EachBinding(*contextLists[i], [&](TKRCommandBinding& binding) {
                if (binding.command == command)
                    found = &binding;
                return found != nullptr;
            });
    return found;
}

IChangeChannel* TKRCommandBindingsDB::GetChangeChannel()
{
    // The channel is fetched on first use and kept; as long as none is held, each call asks again.
    if (!fChannel)
        ManagerOrRaise(kLineNoManagerForChannel)->GetChannel(&fChannel, KRAnonymousChannel);
    return fChannel.Get();
}

void TKRCommandBindingsDB::NotifyChanged()
{
    IChangeManager* manager = ManagerOrRaise(kLineNoManagerForChange);
    manager->PostChange(GetChangeChannel(), KRBindingsChangedKind, nullptr);
}

TKRCommandBindingsDB* KRGetCommandBindingsDB()
{
    if (!gDatabase) {
        KRGetChangeManager();
        gDatabase = new TKRCommandBindingsDB;
    }
    return gDatabase;
}

// The global is cleared before the delete, so that code run by the destructor cannot reach the
// dying object through it. A later KRGetCommandBindingsDB makes a new database, and pointers to
// the old one are dead.
void KRDeleteCommandBindingsDB()
{
    TKRCommandBindingsDB* old = gDatabase;
    gDatabase = nullptr;
    delete old;
}

// ---- the alias set

TKRCommandBindingAliasSet::TKRCommandBindingAliasSet() : source(nullptr) {}

TKRCommandBindingAliasSet::~TKRCommandBindingAliasSet()
{
    for (uint32_t i = 0; i < contexts.GetCount(); ++i)
        delete contexts[i];
}

// Expects a fresh set: nothing is cleared, so a second call would mirror the bindings again. If
// one list has context 5 with group 1 and another has context 5 with groups 1 and 2, the result is
// one context 5 whose group 1 holds the bindings of both.
void TKRCommandBindingAliasSet::Build(TKRCommandBindingsDB* database)
{
    source = database;
    if (!database)
        return;
    for (uint32_t l = 0; l < database->contextLists.GetCount(); ++l) {
        const TKRCommandBindingContextList* list = database->contextLists[l];
        if (!list)
            continue;
        for (uint32_t c = 0; c < list->GetCount(); ++c) {
            const TKRCommandBindingContext* context = (*list)[c];
            // A null list is passed over, but a null context raises. Aliases made up to then still
            // belong to the set.
            if (!context)
                KRThrow(KRErrBadParameter, kSourcePath, kLineNullContext);
            TKRCommandBindingContextAlias* alias = FindContext(context->id);
            if (!alias) {
                alias = new TKRCommandBindingContextAlias;
                alias->id = context->id;
                alias->name = context->name;
                if (!contexts.Append(alias)) {
                    delete alias;
                    KR_THROW(KRErrOutOfMemory);
                }
            }
            Merge(*alias, *context);
        }
    }
    Sort();
}

void TKRCommandBindingAliasSet::Merge(TKRCommandBindingContextAlias& into,
                                      const TKRCommandBindingContext& from)
{
    for (uint32_t g = 0; g < from.groups.GetCount(); ++g) {
        const TKRCommandBindingGroup* group = from.groups[g];
        if (!group)
            continue;
        TKRCommandBindingGroup* alias = into.FindGroup(group->id);
        if (!alias) {
            alias = into.NewGroup();
            alias->id = group->id;
            alias->name = group->name;
        } else if (alias->name.IsEmpty()) {
            // The first name that is not empty is kept for the joined group.
            alias->name = group->name;
        }
        for (uint32_t b = 0; b < group->bindings.GetCount(); ++b) {
            TKRCommandBinding* binding = group->bindings[b];
            if (!binding)
                continue;
            // Made here rather than through NewBinding, whose aliases mirror nothing.
            TKRCommandBindingAlias* mirror = new TKRCommandBindingAlias(*binding);
            if (!alias->bindings.Append(mirror)) {
                delete mirror;
                KR_THROW(KRErrOutOfMemory);
            }
        }
    }
    if (into.name.IsEmpty())
        into.name = from.name;
}

void TKRCommandBindingAliasSet::Sort()
{
    KRSortByName(contexts, kSourcePath, kLineNullContextAlias);
    for (uint32_t i = 0; i < contexts.GetCount(); ++i) {
        contexts[i]->SortGroups();
        for (uint32_t g = 0; g < contexts[i]->groups.GetCount(); ++g)
            contexts[i]->groups[g]->SortBindings();
    }
}

TKRCommandBindingContextAlias* TKRCommandBindingAliasSet::FindContext(uint32_t id) const
{
    for (uint32_t i = 0; i < contexts.GetCount(); ++i)
        if (contexts[i] && contexts[i]->id == id)
            return contexts[i];
    return nullptr;
}

void TKRCommandBindingAliasSet::Apply()
{
    for (uint32_t c = 0; c < contexts.GetCount(); ++c) {
        TKRCommandBindingContextAlias* context = contexts[c];
        if (!context)
            continue;
        for (uint32_t g = 0; g < context->groups.GetCount(); ++g) {
            TKRCommandBindingGroup* group = context->groups[g];
            if (!group)
                continue;
            for (uint32_t b = 0; b < group->bindings.GetCount(); ++b) {
                // The cast relies on these groups holding only aliases, which is what Merge
                // appends and what an alias group's CreateBinding makes.
                auto* alias = static_cast<TKRCommandBindingAlias*>(group->bindings[b]);
                if (alias && alias->changed && alias->mirrored)
                    alias->mirrored->SetKey(alias->shift, alias->shiftOptional, alias->control,
                                            alias->alt, alias->key, alias->name);
            }
        }
    }
    // Posted once, after the keys are written, even when no alias had changed. If there is no
    // change manager this raises, with the new keys already in place.
    if (source)
        source->NotifyChanged();
}
