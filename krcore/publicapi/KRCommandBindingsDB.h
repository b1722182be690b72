// The process-wide database of command bindings, and the alias set through which the
// bindings editor changes them. Programs register lists of contexts; the database
// owns none of them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCommandBinding.h"
#include "KRCountedPtrHelper.h"

class IChangeChannel;

using TKRCommandBindingContextList = TKRArray<TKRCommandBindingContext*>;

constexpr uint32_t KRBindingsChangedKind = 0x426E4368; // 'BnCh'

class TKRCommandBindingsDB {
public:
    TKRCommandBindingsDB();
    ~TKRCommandBindingsDB();
    TKRCommandBindingsDB(const TKRCommandBindingsDB&) = delete;
    TKRCommandBindingsDB& operator=(const TKRCommandBindingsDB&) = delete;

    // Appends the list unless one of its commands is bound already; answers whether
    // it was added.
    bool AddContexts(TKRCommandBindingContextList* list);
    // The first binding of the command, lists in registration order.
    TKRCommandBinding* FindBinding(int32_t command) const;
    // A private channel, made on first use.
    IChangeChannel* GetChangeChannel();
    // Posts 'BnCh' with no data on the channel.
    void NotifyChanged();

    TKRArray<TKRCommandBindingContextList*> contextLists;

private:
    TKRCountedPtr<IChangeChannel> fChannel;
};

// Made on first use, after the change manager.
TKRCommandBindingsDB* KRGetCommandBindingsDB();
// At shutdown; the next use makes a new one.
void KRDeleteCommandBindingsDB();

// A mirror of every registered context, group and binding, sorted by name; owns its
// aliases, which point at the bindings they mirror.
class TKRCommandBindingAliasSet {
public:
    TKRCommandBindingAliasSet();
    ~TKRCommandBindingAliasSet();
    TKRCommandBindingAliasSet(const TKRCommandBindingAliasSet&) = delete;
    TKRCommandBindingAliasSet& operator=(const TKRCommandBindingAliasSet&) = delete;

    // Contexts and groups of equal ids are merged into one alias each.
    void Build(TKRCommandBindingsDB* database);
    TKRCommandBindingContextAlias* FindContext(uint32_t id) const;
    // Every changed alias's key goes back to its binding; then 'BnCh', changed or not.
    void Apply();

    TKRArray<TKRCommandBindingContextAlias*> contexts;
    TKRCommandBindingsDB* source;

private:
    void Merge(TKRCommandBindingContextAlias& into, const TKRCommandBindingContext& from);
    void Sort();
};
