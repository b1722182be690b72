// A menu bar kept in memory for framework tests: its menus and items come from the
// 'CMNU' records installed into it ('MBAR' lists them), and it keeps per item the
// text, the command, the enabled and the checked state, so that tests read the menus
// as a person would see them. Installed as the framework's bar factory for its
// lifetime, it remembers the last bar made of each kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KRMenuBar.h"
#include "KRMenuResource.h"
#include "KRString.h"
#include "menus/KFMenuBarFactory.h"

// Commands are resolved to items through ItemsOf and menu ids through MenuOf, so the state calls
// change every item carrying a command while the queries read the first. Menus arrive whole
// through InsertMenuRecord; single items go through Insert, also when added by way of a SubMenu,
// which forwards to its bar. A state update clears the items (RefreshItemStates), enables or marks
// commands, then derives the titles (RefreshMenuStates), in that order. While a Factory lives, the
// bars it makes are listed in one static list that the tests query.
class KFMemoryMenuBar : public TKRMenuBar {
public:
    struct Item {
        std::string text;
        // 0 stands for no command of its own; ItemsOf can then reach the item by menu and
        // position.
        int32_t command = 0;
        bool separator = false;
        bool enabled = false;
        bool checked = false;
    };
    struct Menu {
        int16_t id = 0;
        std::string title;
        // Brought up to date by RefreshMenuStates alone, so it lags behind item changes until that
        // runs.
        bool titleEnabled = false;
        std::vector<Item> items;
    };

    explicit KFMemoryMenuBar(int32_t kind) : kind(kind) {}

    // ---- the bar's operations
    void RecreateMenuBar() override
    {
        // The counters outlive the menus they were counted with; pointers from Find do not.
        ++recreated;
        menus.clear();
    }
    void BuildFromResource() override { ++built; }
    void RefreshItemStates() override
    {
        ++itemResets;
        for (Menu& m : menus)
            for (Item& i : m.items)
                i.enabled = i.checked = false;
    }
    // A title is enabled when at least one of its items is, so an empty menu ends up disabled.
    // Separators never count, since ItemsOf skips them and they stay disabled.
    void RefreshMenuStates() override
    {
        ++menuRefreshes;
        for (Menu& m : menus) {
            m.titleEnabled = false;
            for (const Item& i : m.items)
                m.titleEnabled = m.titleEnabled || i.enabled;
        }
    }
    // The position is the id of the menu to insert before, not an index. With menus 1, 2 and 3,
    // position 3 puts the new one between 2 and 3; an id not in the bar puts it at the end.
    void InsertMenuRecord(TKRResourceStream& stream, int16_t position, bool) override
    {
        TKRMenuResource record;
        KRReadMenuResource(stream, record);
        Menu menu;
        menu.id = record.menuId;
        menu.title = Text(record.title);
        for (uint32_t i = 0; i < record.items.GetCount(); ++i) {
            Item item;
            item.text = Text(record.items[i].name);
            item.command = record.items[i].command;
            // The record has no separate mark read here: a leading '-' makes the separator. The
            // empty test comes first so that a nameless item stays an ordinary one.
            item.separator = !item.text.empty() && item.text[0] == '-';
            menu.items.push_back(item);
        }
        size_t at = 0;
        while (at < menus.size() && menus[at].id != position)
            ++at;
        menus.insert(menus.begin() + static_cast<std::ptrdiff_t>(at), menu);
    }
    void EnableCommand(int32_t command, bool on) override
    {
        for (Item* i : ItemsOf(command))
            i->enabled = on;
    }
    void SetCommandState(int32_t command, bool on, bool marked) override
    {
        for (Item* i : ItemsOf(command)) {
            i->enabled = on;
            i->checked = marked;
        }
    }
    void SetCommandText(int32_t command, const TKRString& text) override
    {
        for (Item* i : ItemsOf(command))
            i->text = Text(text);
    }
    // On false the caller's text is left untouched.
    bool GetCommandText(int32_t command, TKRString& text) override
    {
        std::vector<Item*> items = ItemsOf(command);
        if (items.empty())
            return false;
        text.SetText(items[0]->text.data(), static_cast<uint32_t>(items[0]->text.size()));
        return true;
    }
    bool IsCommandEnabled(int32_t command, bool& exists) override
    {
        std::vector<Item*> items = ItemsOf(command);
        exists = !items.empty();
        return exists && items[0]->enabled;
    }
    // Compares stored commands only, without the fallback of ItemsOf, so an item holding 0 is not
    // found by its item command. The position given back counts from 0.
    bool FindCommand(int32_t command, int16_t& menuId, int16_t& position) override
    {
        for (const Menu& m : menus)
            for (size_t p = 0; p < m.items.size(); ++p)
                if (m.items[p].command == command) {
                    menuId = m.id;
                    position = static_cast<int16_t>(p);
                    return true;
                }
        return false;
    }
    // False for an unknown menu, a position out of range or an item whose command is 0; the output
    // is then left as it was.
    bool GetItemCommand(int16_t menuId, int16_t position, int32_t& command) override
    {
        const Menu* m = MenuOf(menuId);
        if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size() ||
            m->items[static_cast<size_t>(position)].command == 0)
            return false;
        command = m->items[static_cast<size_t>(position)].command;
        return true;
    }
    void InsertItemInMenu(int16_t menuId, const TKRString& text, int16_t position, int32_t command,
                          uint8_t) override
    {
        Item item;
        item.text = Text(text);
        item.command = command == -1 ? 0 : command; // -1: none of its own
        Insert(menuId, item, position);
    }
    void InsertSeparator(int16_t menuId, int16_t position) override
    {
        Item item;
        item.text = "-";
        item.separator = true;
        Insert(menuId, item, position);
    }
    int16_t InsertMenuFromResource(int16_t, const TKRString&, int16_t, int16_t) override
    {
        return -1;
    }
    // The items after it move up one place, which also changes the item commands that ItemsOf
    // works out from positions.
    void RemoveItem(int16_t menuId, int16_t position) override
    {
        Menu* m = MenuOf(menuId);
        if (m && position >= 0 && static_cast<size_t>(position) < m->items.size())
            m->items.erase(m->items.begin() + position);
    }
    int16_t CountItems(int16_t menuId) override
    {
        const Menu* m = MenuOf(menuId);
        return m ? static_cast<int16_t>(m->items.size()) : 0;
    }
    bool AnswersFalse() override { return false; }
    // A menu of the bar as a menu object; its items go into the bar's menu.
    void GetSubMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* menu) override
    {
        TKRCountedPtrOut<TKRMenu> out(menu);
        if (MenuOf(menuId))
            out.AdoptNew(new SubMenu(this, menuId));
    }

    // ---- for the tests
    const Item* Find(int32_t command)
    {
        std::vector<Item*> items = ItemsOf(command);
        return items.empty() ? nullptr : items[0];
    }
    bool Enabled(int32_t command)
    {
        const Item* i = Find(command);
        return i && i->enabled;
    }
    std::string TextOf(int32_t command)
    {
        const Item* i = Find(command);
        return i ? i->text : "(none)";
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const Menu& m : menus)
            titles.push_back(m.title);
        return titles;
    }

    // The framework's bar factory while a Factory object lives.
    class Factory {
    public:
        // The factory set before is kept for the destructor to put back, so nested objects must
        // end in reverse order. They share one list, which each constructor and destructor
        // empties.
        Factory() : fBefore(KFSetMenuBarFactory(Make)) { sMade.clear(); }
        ~Factory()
        {
            KFSetMenuBarFactory(fBefore);
            sMade.clear();
        }
        Factory(const Factory&) = delete;
        Factory& operator=(const Factory&) = delete;

        // Every bar made so far, oldest first (not counted).
        const std::vector<KFMemoryMenuBar*>& Made() const { return sMade; }
        // The last bar of the kind, or null.
        KFMemoryMenuBar* Last(int32_t kind) const
        {
            // Testing before the decrement lets the unsigned index reach 0 without wrapping: three
            // bars are visited as 2, 1, 0.
            for (size_t i = sMade.size(); i-- > 0;)
                if (sMade[i]->kind == kind)
                    return sMade[i];
            return nullptr;
        }

    private:
        static void Make(int32_t kind, TKRCountedPtr<TKRMenuBar>& out)
        {
            KFMemoryMenuBar* bar = new KFMemoryMenuBar(kind);
            // Only the plain pointer is listed; ownership goes to the caller's out, so an entry is
            // usable only while someone still holds the bar.
            sMade.push_back(bar);
            TKRCountedPtrOut<TKRMenuBar>(&out).AdoptNew(bar);
        }
        static inline std::vector<KFMemoryMenuBar*> sMade;
        KFMenuBarFactory fBefore;
    };

    std::vector<Menu> menus;
    int32_t kind;
    int recreated = 0;
    int built = 0;
    int itemResets = 0;
    int menuRefreshes = 0;

private:
    // Holds a counted reference, so the bar outlives the menu object, and finds its menu by id at
    // each call, since a pointer into the menus could go stale when they change.
    class SubMenu : public TKRMenu {
    public:
        SubMenu(KFMemoryMenuBar* bar, int16_t id) : fBar(bar), fId(id) {}
        void InsertItem(const TKRMenuItemInfo& item, int16_t position) override
        {
            if (item.isSeparator)
                fBar->InsertSeparator(fId, position);
            else
                fBar->InsertItemInMenu(fId, item.name, position, item.command, 0);
        }
        // Checking and enabling by position have no effect here; the states change through the
        // bar's command calls.
        void CheckItem(int16_t, bool) override {}
        void EnableItem(int16_t, bool) override {}

    private:
        TKRCountedPtr<KFMemoryMenuBar> fBar;
        int16_t fId;
    };

    static std::string Text(const TKRString& s)
    {
        return std::string(s.GetCString(), s.GetByteLength());
    }

    // Separators are passed over because they hold command 0 like items without a command.
    std::vector<Item*> ItemsOf(int32_t command)
    {
        std::vector<Item*> items;
        for (Menu& m : menus)
            for (Item& i : m.items)
                if (i.command == command && !i.separator)
                    items.push_back(&i);
        // An item without a command of its own answers to its item command.
        if (items.empty() && KRIsMenuItemCommand(command)) {
            // The low byte is the position from 0 and the seven bits above it the menu id: low
            // bits 0x0203 mean menu 2, position 3, its fourth item. An item with a command of its
            // own is not matched this way.
            Menu* m = MenuOf(static_cast<int16_t>((command & 0x7FFF) >> 8));
            const size_t position = static_cast<size_t>(command & 0xFF);
            if (m && position < m->items.size() && m->items[position].command == 0 &&
                !m->items[position].separator)
                items.push_back(&m->items[position]);
        }
        return items;
    }
    Menu* MenuOf(int16_t id)
    {
        for (Menu& m : menus)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    // An unknown menu is ignored. In a menu of three items, position 1 makes the new one second, 3
    // puts it last, and -1 or 7 also append.
    void Insert(int16_t menuId, const Item& item, int16_t position)
    {
        Menu* m = MenuOf(menuId);
        if (!m)
            return;
        if (position < 0 || static_cast<size_t>(position) > m->items.size())
            m->items.push_back(item);
        else
            m->items.insert(m->items.begin() + position, item);
    }
};
