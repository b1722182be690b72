// Command bindings: the database refuses a list with a command bound already, keys
// match with optional shift, the alias set merges and sorts and applies, the change
// channel hears 'BnCh', and binding-group records read from their byte layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRChangeNotification.h"
#include "KRCommandBindingsDB.h"
#include "KRException.h"
#include "KRResourceFile.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace krcommandbindingtest {

using namespace records;

std::string Str(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// Contexts made for a test, and the list they stand in; deleted at the end.
struct Contexts {
    // Runs at the end of the test body, before TearDown deletes the database, which was handed the
    // address of this list. The contexts are therefore already gone when the database is deleted.
    ~Contexts()
    {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            delete list[i];
    }
    // The list keeps the context for deletion; the returned pointer is only for filling it in.
    TKRCommandBindingContext* Add(uint32_t id, const char* name)
    {
        auto* context = new TKRCommandBindingContext;
        context->id = id;
        context->name = TKRDynamicString(name);
        list.Append(context);
        return context;
    }
    TKRCommandBindingContextList list;
};

// SetKey takes shift, shift optional, control and alt in that order, so every binding made here
// has control on and alt off. The group already holds the binding when NewBinding returns, so the
// caller has nothing to append.
TKRCommandBinding* Bind(TKRCommandBindingGroup* group, int32_t command, int16_t key,
                        const char* name, uint8_t shift = 0, uint8_t shiftOptional = 0)
{
    TKRCommandBinding* binding = group->NewBinding();
    binding->command = command;
    binding->SetKey(shift, shiftOptional, 1, 0, key, TKRDynamicString(name));
    return binding;
}

TKRCommandBindingGroup* Group(TKRCommandBindingContext* context, uint32_t id, const char* name)
{
    TKRCommandBindingGroup* group = context->NewGroup();
    group->id = id;
    group->name = TKRDynamicString(name);
    return group;
}

// Counts what a channel hears.
class Listener : public TKRCountedObject, public IChangeListener {
public:
    // The counting methods come in through both base classes. Sending all three to
    // TKRCountedObject gives the listener a single use count, whichever base it is reached
    // through.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    // Keeps the kinds in the order they arrive, so a test can check both how many changes were
    // posted and which. Data is only counted, not held.
    void ChannelChanged(IChangeChannel*, uint32_t kind, IKRUnknown* data) override
    {
        kinds.push_back(kind);
        withData += data != nullptr;
    }
    std::vector<uint32_t> kinds;
    int withData = 0;
};

// The database is one shared instance. Deleting it on both sides gives each test an empty one and
// keeps a later test from finding lists whose contexts no longer exist.
class Bindings : public testing::Test {
protected:
    void SetUp() override { KRDeleteCommandBindingsDB(); }
    void TearDown() override { KRDeleteCommandBindingsDB(); }
};

TEST_F(Bindings, AListHoldingABoundCommandIsRefusedWhole)
{
    TKRCommandBindingsDB* db = KRGetCommandBindingsDB();
    ASSERT_EQ(db, KRGetCommandBindingsDB());
    Contexts first, second, third;
    Bind(Group(first.Add(1, "Main"), 10, "File"), 1031, 'w', "Close");
    EXPECT_TRUE(db->AddContexts(&first.list));
    // The first command of this list is free and the second is already bound. If commands were
    // entered one by one, 1201 would stay behind after the refusal. The key 'q' is new, so it is
    // the command that clashes and not the key.
    TKRCommandBindingGroup* g = Group(second.Add(2, "Editor"), 20, "Edit");
    Bind(g, 1201, 'c', "Copy");
    Bind(g, 1031, 'q', "Close too");
    EXPECT_FALSE(db->AddContexts(&second.list));
    EXPECT_EQ(db->contextLists.GetCount(), 1u);
    EXPECT_EQ(db->FindBinding(1201), nullptr) << "nothing of the refused list is found";
    // Binds 1201 again, which succeeds only if the refused list left no claim on it.
    Bind(Group(third.Add(3, "Other"), 30, "Misc"), 1201, 'c', "Copy");
    EXPECT_TRUE(db->AddContexts(&third.list));
    ASSERT_NE(db->FindBinding(1031), nullptr);
    EXPECT_EQ(Str(db->FindBinding(1031)->name), "Close");
    EXPECT_EQ(db->FindBinding(1031)->key, 'W') << "letters are kept upper case";
    EXPECT_EQ(Str(db->FindBinding(1201)->name), "Copy");
}

TEST_F(Bindings, ShiftOptionalOnEitherSideSkipsShift)
{
    Contexts contexts;
    TKRCommandBindingContext* context = contexts.Add(1, "Main");
    TKRCommandBindingGroup* group = Group(context, 1, "G");
    // Stands ahead of the binding looked for, so the search has to pass over a different key
    // first.
    Bind(group, 1, 'x', "other key");
    TKRCommandBinding* optional = Bind(group, 2, 'q', "q optional", 0, 1);

    struct Case {
        uint8_t shift, shiftOptional;
        bool matchesOptional;
    } cases[] = {{0, 0, true}, {1, 0, true}, {1, 1, true}};
    // The stored binding has shift optional, so a probe matches with shift up, with shift down,
    // and when it is shift optional itself.
    for (const Case& c : cases) {
        TKRCommandBinding probe;
        // The probe gives 'Q' where the binding was given 'q'; they match because both are kept in
        // upper case.
        probe.SetKey(c.shift, c.shiftOptional, 1, 0, 'Q', TKRDynamicString("probe"));
        TKRCommandBinding* found = nullptr;
        TKRCommandBindingGroup* in = nullptr;
        context->FindBindingForKey(probe, found, in);
        EXPECT_EQ(found, c.matchesOptional ? optional : nullptr) << int(c.shift);
        EXPECT_EQ(in, c.matchesOptional ? group : nullptr);
    }

    // Without shift optional on either side, shift must agree; alt and control too.
    TKRCommandBindingGroup* strict = Group(contexts.Add(2, "Strict"), 2, "S");
    TKRCommandBinding* plain = Bind(strict, 3, 'Q', "Q plain");
    TKRCommandBinding probe;
    probe.SetKey(1, 0, 1, 0, 'q', TKRDynamicString("probe"));
    // Both results start out set, so the checks after the search prove that a miss writes null to
    // them and does not leave old values.
    TKRCommandBinding* found = plain;
    TKRCommandBindingGroup* in = strict;
    contexts.list[1]->FindBindingForKey(probe, found, in);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(in, nullptr);
    // With shift now equal the same binding is found, which shows that shift alone caused the miss
    // before.
    probe.SetKey(0, 0, 1, 0, 'q', TKRDynamicString("probe"));
    contexts.list[1]->FindBindingForKey(probe, found, in);
    EXPECT_EQ(found, plain);
    probe.SetKey(0, 0, 1, 1, 'q', TKRDynamicString("probe"));
    contexts.list[1]->FindBindingForKey(probe, found, in);
    EXPECT_EQ(found, nullptr) << "alt differs";
}

TEST_F(Bindings, TheAliasSetMergesEqualIdsAndSortsByName)
{
    TKRCommandBindingsDB* db = KRGetCommandBindingsDB();
    Contexts a, b;
    // The context of id 7 and its group 2 start without names, to be filled in from the second
    // list. Every command in the two lists is different, since a repeated one would have its list
    // refused.
    TKRCommandBindingContext* editor = a.Add(7, "");
    Bind(Group(editor, 1, "View"), 1, 'v', "Zoom");
    Bind(Group(editor, 2, ""), 2, 'e', "Erase");
    Bind(Group(a.Add(3, "Alpha"), 5, "Only"), 5, 'a', "All");
    TKRCommandBindingContext* again = b.Add(7, "Editor");
    TKRCommandBindingGroup* merged = Group(again, 2, "Edit");
    Bind(merged, 4, 'b', "Bold");
    Bind(merged, 3, 'c', "Copy");
    // Group 1 was already named "View" by the first list, so this name is dropped while its
    // binding still joins the group.
    Bind(Group(again, 1, "Ignored name"), 6, 'p', "Pan");
    // The order matters: names from the list added first win wherever they are not empty.
    ASSERT_TRUE(db->AddContexts(&a.list));
    ASSERT_TRUE(db->AddContexts(&b.list));

    TKRCommandBindingAliasSet set;
    set.Build(db);
    ASSERT_EQ(set.contexts.GetCount(), 2u) << "the two contexts of id 7 are one alias";
    // "Alpha" was added after the context of id 7 but comes first, so the order is by name and not
    // by insertion or id.
    EXPECT_EQ(Str(set.contexts[0]->name), "Alpha");
    TKRCommandBindingContextAlias* ed = set.FindContext(7);
    ASSERT_EQ(ed, set.contexts[1]);
    EXPECT_EQ(Str(ed->name), "Editor") << "an empty name takes the next context's";
    ASSERT_EQ(ed->groups.GetCount(), 2u);
    EXPECT_EQ(Str(ed->groups[0]->name), "Edit");
    EXPECT_EQ(Str(ed->groups[1]->name), "View") << "a named group keeps its name";
    // "Erase" comes from the first list and the other two from the second. Merged without sorting
    // they would read Erase, Bold, Copy.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ed->groups[0]->bindings.GetCount(); ++i)
        names.push_back(Str(ed->groups[0]->bindings[i]->name));
    EXPECT_EQ(names, (std::vector<std::string>{"Bold", "Copy", "Erase"}));
    names.clear();
    for (uint32_t i = 0; i < ed->groups[1]->bindings.GetCount(); ++i)
        names.push_back(Str(ed->groups[1]->bindings[i]->name));
    EXPECT_EQ(names, (std::vector<std::string>{"Pan", "Zoom"}));
    // The group's list is typed for plain bindings, so the cast checks that its elements really
    // are aliases. Index 1 is "Copy", command 3, and the alias must point to the very binding the
    // database holds.
    auto* alias = dynamic_cast<TKRCommandBindingAlias*>(ed->groups[0]->bindings[1]);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->mirrored, db->FindBinding(3));
    EXPECT_EQ(alias->changed, 0);
    EXPECT_EQ(alias->context, nullptr);
}

TEST_F(Bindings, ApplyCopiesChangedKeysBackAndAlwaysPostsTheChange)
{
    TKRCommandBindingsDB* db = KRGetCommandBindingsDB();
    Contexts contexts;
    TKRCommandBindingGroup* group = Group(contexts.Add(1, "Main"), 1, "G");
    Bind(group, 1, 'a', "First");
    Bind(group, 2, 'b', "Second");
    ASSERT_TRUE(db->AddContexts(&contexts.list));
    TKRCountedPtr<Listener> listener;
    TKRCountedPtrOut<Listener>(&listener).AdoptNew(new Listener);
    IChangeChannel* channel = db->GetChangeChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel, db->GetChangeChannel());
    EXPECT_EQ(channel->GetID(), KRAnonymousChannel);
    channel->AddListener(listener);

    // Nothing is edited, yet Apply still posts one change with no data. Listeners therefore can't
    // take the message as proof that a key differs.
    TKRCommandBindingAliasSet unchanged;
    unchanged.Build(db);
    unchanged.Apply();
    EXPECT_EQ(listener->kinds, std::vector<uint32_t>{KRBindingsChangedKind});
    EXPECT_EQ(listener->withData, 0);
    EXPECT_EQ(db->FindBinding(1)->key, 'A');

    TKRCommandBindingAliasSet edited;
    edited.Build(db);
    // Index 1 is "Second", as the aliases are sorted by name. The edit touches only the alias, and
    // the database's binding changes when Apply copies it back.
    edited.contexts[0]->groups[0]->bindings[1]->SetKey(1, 0, 1, 1, 'z', TKRDynamicString("Later"));
    edited.Apply();
    EXPECT_EQ(listener->kinds.size(), 2u);
    // Looked up by command, because the name itself was changed.
    const TKRCommandBinding* second = db->FindBinding(2);
    EXPECT_EQ(second->key, 'Z');
    EXPECT_EQ(second->shift, 1);
    EXPECT_EQ(second->alt, 1);
    EXPECT_EQ(Str(second->name), "Later");
    EXPECT_EQ(db->FindBinding(1)->key, 'A') << "an unchanged alias leaves its binding";
    // The channel belongs to the database, which lives until TearDown, while the listener's
    // pointer ends with this body. It is taken off first so that the channel isn't left with it.
    channel->RemoveListener(listener);
}

TEST_F(Bindings, ANullElementRaisesWithItsLine)
{
    // The expected line and source path must equal what the exception carries, so each row names
    // the place that raises and not just the kind of element.
    struct Case {
        const char* what;
        int32_t line;
        const char* source;
    } cases[] = {{"binding", 130, "krcore/source/common/KRCommandBinding"},
                 {"group", 191, "krcore/source/common/KRCommandBinding"},
                 {"context", 243, "krcore/source/common/KRCommandBindingsDB"}};
    for (const Case& c : cases) {
        // Each pass binds command 1 again, which a database kept from the pass before would
        // refuse; its list would also be gone by then.
        KRDeleteCommandBindingsDB();
        TKRCommandBindingsDB* db = KRGetCommandBindingsDB();
        Contexts contexts;
        TKRCommandBindingContext* context = contexts.Add(1, "C");
        TKRCommandBindingGroup* group = Group(context, 1, "G");
        Bind(group, 1, 'a', "A");
        const std::string what = c.what;
        if (what == "binding")
            group->bindings.Append(nullptr);
        if (what == "group")
            context->groups.Append(nullptr);
        if (what == "context")
            contexts.list.Append(nullptr);
        // Runs outside the try with the null already in place, so it must get past the null
        // without raising. Only the sorting or building below is expected to raise.
        db->AddContexts(&contexts.list);
        TKRCommandBindingAliasSet set;
        try {
            if (what == "binding")
                group->SortBindings();
            else if (what == "group")
                context->SortGroups();
            else
                set.Build(db);
            // Reached only when the call returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const TKRException& e) {
            EXPECT_EQ(e.GetCode(), KRErrBadParameter) << c.what;
            EXPECT_EQ(e.GetLine(), c.line) << c.what;
            EXPECT_STREQ(e.GetSourceFile(), c.source) << c.what;
        }
        // The null is always the last element, so removing one from the end restores the list.
        // Group, context and list then hold only real elements when Contexts is destroyed.
        if (what == "binding")
            group->bindings.RemoveElements(group->bindings.GetCount() - 1, 1);
        if (what == "group")
            context->groups.RemoveElements(context->groups.GetCount() - 1, 1);
        if (what == "context")
            contexts.list.RemoveElements(contexts.list.GetCount() - 1, 1);
    }
}

// A binding-group record laid out from its table: the list id, the name index, the
// group id, the count, then 16-byte entries.
Bytes GroupRecord(uint16_t list, uint16_t nameIndex, uint32_t groupId,
                  const std::vector<Bytes>& entries)
{
    // The header takes 10 bytes: 2 for the list, 2 for the name index, 4 for the group id and 2
    // for the count. The count is taken from the entries, so a record with a false count has to be
    // put together or cut by hand.
    Bytes b = Cat({BE16(list), BE16(nameIndex), BE32(groupId), BE16(uint16_t(entries.size()))});
    for (const Bytes& e : entries)
        b.insert(b.end(), e.begin(), e.end());
    return b;
}
// One entry is 16 bytes: 4 for the command and 2 for each of the six fields after it. The order of
// the parameters is the order in the record.
Bytes Entry(int32_t command, int16_t nameIndex, int16_t key, int16_t modifiers, int16_t control,
            int16_t alt, uint16_t flags)
{
    return Cat({BE32(uint32_t(command)), BE16(uint16_t(nameIndex)), BE16(uint16_t(key)),
                BE16(uint16_t(modifiers)), BE16(uint16_t(control)), BE16(uint16_t(alt)),
                BE16(flags)});
}

TEST_F(Bindings, GroupRecordsBuildTheBindingsOfTheirEntriesInUse)
{
    KRStartResourceFiles();
    KRTempFolder tmp;
    ResourceFileBuilder builder;
    // Name indexes count from 1, so 1 is "Editing", 2 is "Cut" and 3 is "Paste".
    builder.Add(Code("STR#"), 300, KRStringListBytes({"Editing", "Cut", "Paste", "Unused"}));
    TKRResourceFile* file = KROpenResourceImage(tmp / "names.rsrc", builder.Build());
    ASSERT_NE(file, nullptr);

    // Bit 0 of the modifiers is shift and bit 1 is shift optional, as the first and last entries
    // show. Bit 0 of the flags marks an entry in use: 0xFFFE leaves out the middle one although
    // all its other flags are set.
    const Bytes bytes = GroupRecord(300, 1, 0x45646974,
                                    {Entry(1203, 2, 'x', 0x0001, 0x0101, 0x0000, 0xFFFF),
                                     Entry(1204, 4, 'y', 0, 1, 0, 0xFFFE),
                                     Entry(1205, 3, 'v', 0x0002, 1, 1, 0x0001)});
    ASSERT_EQ(bytes.size(), 10u + 3 * 16u);
    ResourceReading reading(bytes);
    TKRCommandBindingGroupRecord record;
    record.Read(*reading);
    // Reading keeps all three entries; the unused one is dropped only when the group is built.
    EXPECT_EQ(record.entries.GetCount(), 3u);
    TKRCommandBindingGroup group;
    record.BuildGroup(group);
    EXPECT_EQ(Str(group.name), "Editing");
    EXPECT_EQ(group.id, 0x45646974u);
    ASSERT_EQ(group.bindings.GetCount(), 2u) << "the entry with bit 0 clear makes none";
    const TKRCommandBinding& cut = *group.bindings[0];
    EXPECT_EQ(cut.command, 1203);
    EXPECT_EQ(cut.active, 1);
    EXPECT_EQ(cut.key, 'X');
    EXPECT_EQ(cut.shift, 1);
    EXPECT_EQ(cut.shiftOptional, 0);
    EXPECT_EQ(cut.control, 1) << "the low byte of 0x0101";
    EXPECT_EQ(Str(cut.name), "Cut");
    const TKRCommandBinding& paste = *group.bindings[1];
    EXPECT_EQ(paste.command, 1205);
    EXPECT_EQ(paste.shift, 0);
    EXPECT_EQ(paste.shiftOptional, 1);
    EXPECT_EQ(paste.alt, 1);
    EXPECT_EQ(Str(paste.name), "Paste");
    EXPECT_EQ(TKRCommandBindingRecord().flags, 0xFFFF) << "a fresh entry is in use";

    // A name index outside the list gives an empty name; a name index of 0 none.
    TKRCommandBindingGroupRecord missing;
    // No list 301 was put in the file, so neither the group's name nor the entry's can be found.
    // The binding must still be made.
    ResourceReading other(GroupRecord(301, 2, 9, {Entry(1, 1, 'a', 0, 1, 0, 1)}));
    missing.Read(*other);
    TKRCommandBindingGroup unnamed;
    // Starts with a name so that the check below shows it being replaced by the empty one.
    unnamed.name = TKRDynamicString("kept");
    missing.BuildGroup(unnamed);
    EXPECT_EQ(Str(unnamed.name), "");
    ASSERT_EQ(unnamed.bindings.GetCount(), 1u);
    EXPECT_EQ(Str(unnamed.bindings[0]->name), "");
    // The names are fetched while a group is built, so the file has to stay open until both groups
    // are done.
    delete file;
}

TEST_F(Bindings, AGroupRecordWhoseEntriesTheBytesCannotHoldIsRefused)
{
    // The count 0xFFFF reads as -1 in 16 signed bits, and the last case ends after 4 of the 10
    // header bytes.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut inside an entry",
         Cat({GroupRecord(1, 0, 2, {Entry(1, 0, 'a', 0, 1, 0, 1)}), Bytes{}})},
        {"negative count", Cat({BE16(1), BE16(0), BE32(2), BE16(0xFFFF)})},
        {"cut in the header", Cat({BE16(1), BE16(0)})},
    };
    // Leaves 23 of 26 bytes: the header is whole and announces one entry of 16 bytes, but only 13
    // follow.
    cases[0].bytes.resize(cases[0].bytes.size() - 3);
    for (const Case& c : cases) {
        ResourceReading reading(c.bytes);
        TKRCommandBindingGroupRecord record;
        // A marker that no case contains. The first two cases have a readable group id of 2, yet
        // 77 must remain, so the record may take over its fields only once everything has been
        // read.
        record.groupId = 77;
        EXPECT_THROW(record.Read(*reading), TKRException) << c.what;
        EXPECT_EQ(record.groupId, 77u) << c.what << ": nothing kept";
        EXPECT_EQ(record.entries.GetCount(), 0u) << c.what;
    }
}

} // namespace krcommandbindingtest
