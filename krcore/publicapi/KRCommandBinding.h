// Command bindings: which key, with which modifiers, invokes a command, kept in three
// levels (contexts, groups inside a context, bindings inside a group). The alias forms
// mirror the real ones for the bindings editor, which changes a copy and applies it.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRErrors.h"
#include "KRException.h"

class TKRResourceStream;
class TKRCommandBindingContext;

class TKRCommandBinding {
public:
    TKRCommandBinding();
    // Everything but the context link.
    TKRCommandBinding(const TKRCommandBinding& other);
    TKRCommandBinding& operator=(const TKRCommandBinding& other);
    virtual ~TKRCommandBinding();

    // Makes the binding active; 'a' to 'z' are kept as 'A' to 'Z'.
    virtual void SetKey(uint8_t shift, uint8_t shiftOptional, uint8_t control, uint8_t alt,
                        int16_t key, const TKRString& name);

    // The same key, alt and control, and the same shift unless either side makes
    // shift optional. Whether a binding is active is not compared.
    bool SameKeyAs(const TKRCommandBinding& other) const;

    // The modifier bytes in their order (shift, optional shift, control, alt) and the
    // key code.
    uint8_t GetModifier1() const { return shift; }
    uint8_t GetModifier2() const { return shiftOptional; }
    uint8_t GetModifier3() const { return control; }
    int16_t GetKeyCode() const { return key; }

    int32_t command;
    uint8_t active;
    uint8_t shift;
    uint8_t shiftOptional;
    uint8_t control;
    uint8_t alt;
    int16_t key;
    TKRDynamicString name;
    TKRCommandBindingContext* context;
};

class TKRCommandBindingAlias : public TKRCommandBinding {
public:
    TKRCommandBindingAlias();
    // A copy of the binding that mirrors it, unchanged.
    explicit TKRCommandBindingAlias(TKRCommandBinding& mirrored);
    // Also marks the alias changed.
    void SetKey(uint8_t shift, uint8_t shiftOptional, uint8_t control, uint8_t alt, int16_t key,
                const TKRString& name) override;

    TKRCommandBinding* mirrored;
    uint8_t changed;
};

// Owns its bindings.
class TKRCommandBindingGroup {
public:
    TKRCommandBindingGroup();
    virtual ~TKRCommandBindingGroup();
    TKRCommandBindingGroup(const TKRCommandBindingGroup&) = delete;
    TKRCommandBindingGroup& operator=(const TKRCommandBindingGroup&) = delete;

    virtual TKRCommandBinding* CreateBinding();

    TKRCommandBinding* FindBinding(int32_t command) const;
    // Made by CreateBinding and appended.
    TKRCommandBinding* NewBinding();
    // By name, byte-wise; a null binding raises KRErrBadParameter.
    void SortBindings();

    uint32_t id;
    TKRDynamicString name;
    TKRArray<TKRCommandBinding*> bindings;
};

class TKRCommandBindingGroupAlias : public TKRCommandBindingGroup {
public:
    TKRCommandBinding* CreateBinding() override;
};

// Owns its groups.
class TKRCommandBindingContext {
public:
    TKRCommandBindingContext();
    virtual ~TKRCommandBindingContext();
    TKRCommandBindingContext(const TKRCommandBindingContext&) = delete;
    TKRCommandBindingContext& operator=(const TKRCommandBindingContext&) = delete;

    virtual TKRCommandBindingGroup* CreateGroup();

    TKRCommandBindingGroup* FindGroup(uint32_t id) const;
    TKRCommandBindingGroup* NewGroup();
    // The first binding of any group, in order, with the same key (SameKeyAs); both
    // out values null when there is none.
    void FindBindingForKey(const TKRCommandBinding& binding, TKRCommandBinding*& found,
                           TKRCommandBindingGroup*& group) const;
    // By name, byte-wise; a null group raises KRErrBadParameter.
    void SortGroups();

    uint32_t id;
    TKRDynamicString name;
    TKRArray<TKRCommandBindingGroup*> groups;
};

class TKRCommandBindingContextAlias : public TKRCommandBindingContext {
public:
    TKRCommandBindingGroup* CreateGroup() override;
};

// One 16-byte entry of a binding-group record.
struct TKRCommandBindingRecord {
    int32_t command = 0;
    int16_t nameIndex = 0;
    int16_t key = 0;
    int16_t modifiers = 0; // bit 0 shift, bit 1 shift optional
    int16_t control = 0;
    int16_t alt = 0;
    uint16_t flags = 0xFFFF; // bit 0: in use

    enum : uint16_t { InUse = 0x0001 };
    enum : int16_t { ShiftBit = 0x0001, ShiftOptionalBit = 0x0002 };
};

// A group with its bindings, whose names stand in a 'STR#' list.
class TKRCommandBindingGroupRecord {
public:
    // A count that the remaining bytes cannot hold is refused before anything is kept.
    void Read(TKRResourceStream& stream);
    // Names, id and one binding per entry in use; a name that cannot be read is empty.
    void BuildGroup(TKRCommandBindingGroup& group) const;

    uint16_t stringListId = 0;
    uint16_t nameIndex = 0; // from 1; 0: no name
    uint32_t groupId = 0;
    TKRArray<TKRCommandBindingRecord> entries;
};

// Sorts contexts, groups or bindings by name, byte-wise and stable; every element is
// checked before one moves: a null one raises KRErrBadParameter from source and line.
template <class T> void KRSortByName(TKRArray<T*>& items, const char* source, int32_t line)
{
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        if (!items[i])
            KRThrow(KRErrBadParameter, source, line);
    for (uint32_t i = 1; i < items.GetCount(); ++i) {
        T* moving = items[i];
        uint32_t j = i;
        for (; j > 0 && moving->name.Compare(items[j - 1]->name) < 0; --j)
            items[j] = items[j - 1];
        items[j] = moving;
    }
}
