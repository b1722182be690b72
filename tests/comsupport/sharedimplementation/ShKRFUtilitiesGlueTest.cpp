// The glue bodies of the service operations: menu items and menus, dialogs from 'Dlog'
// trees, the file choosers over the registry, and the binding-group resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KRCommandBinding.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRMenuBar.h"
#include "controls/KFEditTextPart.h"
#include "menus/KFMenu.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KRScriptedFileDialog.h"
#include "support/KRStringListBytes.h"

namespace shkrfutilitiesgluetest {

using kfdialogoid::RecordBytes;

// A node that keeps what a dialog's maker hands it; registered, so that a tree read
// from a resource is one.
class ValueRecordingPart : public TKFNodePart {
public:
    static const char kClassName[];
    static void Create(TKRCountedPtr<ValueRecordingPart>& out)
    {
        TKRCountedPtrOut<ValueRecordingPart>(&out).AdoptNew(new ValueRecordingPart);
    }
    const char* GetClassName() override { return kClassName; }
    // The dialog maker delivers its values through this one call and tells them apart by type. Two
    // types are recorded for the tests; other types go on to the base class, which would otherwise
    // miss its own values.
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override
    {
        if (type == ShDialogInitialDataType) {
            // The bare pointer is kept, not what it points to, so a test can check that the
            // caller's own address arrived.
            initialData = value;
        } else if (type == ShDialogItemListType) {
            const auto* list = static_cast<const TKRArray<uint8_t>*>(value);
            // The address serves for comparison only and must not be read later, since the array
            // belongs to the caller and may be gone by then. The bytes are copied into items for
            // that reason.
            itemStorage = list->GetStorage();
            items.assign(list->GetStorage(), list->GetStorage() + list->GetCount());
        } else {
            TKFNodePart::SetValue(value, type, invalidate, notify);
        }
    }

    const void* initialData = nullptr;
    const uint8_t* itemStorage = nullptr;
    std::vector<uint8_t> items;
};
const char ValueRecordingPart::kClassName[] = "ShValueRecordingPart";
// Its constructor runs during static initialization, so the class is known before a test reads a
// tree that names it.
TClassRegister<ValueRecordingPart> gRegisterValueRecordingPart;

class ShGlue : public kfdialogoid::ModalTest {
protected:
    // Runs f and turns a thrown TKRException into its code, line and source file. Without a throw
    // the answer is KRNoErr, and line and source keep their old values. An error that f merely
    // returns is not seen here, so a caller interested in it must check it inside f.
    static KRErr Failure(const std::function<void()>& f, int32_t& line, std::string& source)
    {
        try {
            f();
        } catch (const TKRException& e) {
            line = e.GetLine();
            // An exception may carry no file name, and a std::string must not be built from a null
            // pointer.
            source = e.GetSourceFile() ? e.GetSourceFile() : "";
            return e.GetCode();
        }
        return KRNoErr;
    }
};

// Three ids cover the three outcomes: 500 has no resource, 501 holds a static text without a
// dialog side, and 502 holds a dialogoid that can be made into a dialog.
TEST_F(ShGlue, MakeDialogNamesTheMissingTreeAndTheTreeWithoutDialogSide)
{
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    label->SetPersistent(true);
    TKRCountedPtr<TKFDialogoidPart> dialogoid;
    TKFDialogoidPart::Create(dialogoid);
    dialogoid->SetPersistent(true);
    ResourceFileBuilder builder;
    builder.Add(FourCC("Dlog"), 501, RecordBytes(label));
    builder.Add(FourCC("Dlog"), 502, RecordBytes(dialogoid));
    // The record's bytes are already in the builder, so the template can be closed before the
    // resources are opened.
    dialogoid->AsPart()->Close();
    dialogoid = nullptr;
    OpenResources(builder);

    int32_t line = 0;
    std::string source;
    TKRCountedPtr<IKFDialogPart> out;
    EXPECT_EQ(Failure([&] { ShMakeDialog(nullptr, &out, 500, false, nullptr, nullptr, 0); }, line,
                      source),
              KRErrBadParameter);
    // Both failures share the code KRErrBadParameter; the reported line tells them apart, 390 for
    // a missing tree and 394 for a tree that is no dialog. These numbers have to change together
    // with those the throws report.
    EXPECT_EQ(line, 390);
    EXPECT_EQ(source, "comsupport/sharedimplementation/ShKRFUtilities");
    EXPECT_EQ(Failure([&] { ShMakeDialog(nullptr, &out, 501, false, nullptr, nullptr, 0); }, line,
                      source),
              KRErrBadParameter);
    EXPECT_EQ(line, 394);
    EXPECT_EQ(out.Get(), nullptr);

    // The last argument of the maker counts items, not bytes: 2 stands for 2 * ShDialogItemBytes
    // bytes here. The bytes after the first three are zero.
    const uint8_t items[2 * ShDialogItemBytes] = {1, 2, 3};
    EXPECT_EQ(ShMakeDialog(nullptr, &out, 502, false, nullptr, items, 2), KRNoErr);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_NE(dynamic_cast<TKFDialogoidPart*>(out.Get()), nullptr);
    out->CloseDialog();
    out = nullptr;
    // A null out is answered by a returned error, whereas a bad tree above is answered by an
    // exception, so this call needs no Failure around it.
    EXPECT_EQ(ShMakeDialog(nullptr, nullptr, 502, false, nullptr, nullptr, 0),
              KRErrInvalidArgument);
}

// The same tree is asked for three times: not floating, floating without a frame resource, and
// floating once the frame is there. Only the last succeeds, which shows that the frame supplies
// the dialog side that the tree lacks.
TEST_F(ShGlue, AFloatingDialogIsTheTreeInTheStandardFrameAndItsContentGetsTheValues)
{
    TKRCountedPtr<ValueRecordingPart> tree;
    ValueRecordingPart::Create(tree);
    tree->SetPersistent(true);
    // The tree measures 240 by 120 and the frame below 100 by 100, so the final size shows which
    // of the two decided it.
    tree->SetBounds(TKRRect(0, 0, 240, 120), false, false);
    ResourceFileBuilder builder;
    builder.Add(FourCC("Dlog"), 503, RecordBytes(tree));
    OpenResources(builder);

    int32_t line = 0;
    std::string source;
    TKRCountedPtr<IKFDialogPart> out;
    EXPECT_EQ(Failure([&] { ShMakeDialog(nullptr, &out, 503, false, nullptr, nullptr, 0); }, line,
                      source),
              KRErrBadParameter);
    EXPECT_EQ(line, 394) << "not floating, the tree itself has no dialog side";
    EXPECT_EQ(
        Failure([&] { ShMakeDialog(nullptr, &out, 503, true, nullptr, nullptr, 0); }, line, source),
        KRErrBadParameter);
    EXPECT_EQ(source, "krf/KFDialogoidPart") << "no standard frame in the chain";
    EXPECT_EQ(out.Get(), nullptr);

    // The frame a program's resource data holds: a plain dialogoid.
    ResourceFileBuilder frames;
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    TKRCountedPtr<TKFDialogoidPart> frame;
    TKFDialogoidPart::Create(frame, info);
    // The floating path looks for its frame under this fixed id, in the same resource type as the
    // trees.
    frames.Add(FourCC("Dlog"), KFDialogoidFrameID, RecordBytes(frame));
    frame->Close();
    frame = nullptr;
    // The frame is added to the resources opened above instead of replacing them: the next call
    // needs both the frame and tree 503.
    OpenMore(frames);

    const char initial[] = "initial data";
    uint8_t items[3 * ShDialogItemBytes];
    // Bytes that count up from 1 make a shifted or shortened copy visible, which equal bytes would
    // hide.
    for (uint32_t i = 0; i < sizeof items; ++i)
        items[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(ShMakeDialog(nullptr, &out, 503, true, initial, items, 3), KRNoErr);
    ASSERT_NE(out.Get(), nullptr);
    auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(out.Get());
    ASSERT_NE(dialogoid, nullptr);
    ASSERT_NE(dialogoid->GetContent(), nullptr);
    ASSERT_EQ(dialogoid->GetContent()->GetChildCount(), 1);
    // The cast works only if reading the resource built the registered class; a plain node would
    // give null here.
    auto* loaded = dynamic_cast<ValueRecordingPart*>(dialogoid->GetContent()->GetChildren()[0]);
    ASSERT_NE(loaded, nullptr) << "the content holds the tree";
    EXPECT_EQ(dialogoid->GetPlatformSize(), TKRPoint(240, 120)) << "sized to the tree";
    // The maker leaves the dialog hidden, so showing it is up to the caller.
    EXPECT_FALSE(dialogoid->IsShown());
    // The two values travel differently. The initial data arrives as the very pointer the caller
    // gave, so it has to stay valid as long as the content uses it; the items arrive as equal
    // bytes at another address.
    EXPECT_EQ(loaded->initialData, static_cast<const void*>(initial));
    EXPECT_EQ(loaded->items, std::vector<uint8_t>(items, items + sizeof items));
    EXPECT_NE(loaded->itemStorage, items) << "the content sees a copy";
    out->CloseDialog();
    out = nullptr;
}

// The menus are placed so that order and depth both matter: 40 exists in both bars, and 41 hangs
// below "Tools" in the second bar, so it is found only by searching past the first bar and down
// into a submenu.
TEST_F(ShGlue, FindMenuAsksTheRegisteredBarsInTheirOrder)
{
    // Two framework bars; the menu 40 in both, 41 in the second only.
    auto item = [](const char* name, int16_t id) {
        TKRMenuItemInfo info;
        info.name = TKRString255(name);
        info.menuId = id;
        TKRCountedPtr<TKFMenu> menu;
        ShMakeMenuItem(nullptr, info, &menu);
        return menu;
    };
    TKRCountedPtr<TKFMenuBar> first, second;
    TKRCountedPtrOut<TKFMenuBar>(&first).AdoptNew(new TKFMenuBar(false));
    TKRCountedPtrOut<TKFMenuBar>(&second).AdoptNew(new TKFMenuBar(false));
    TKRCountedPtr<TKFMenu> inFirst = item("Edit", 40), inSecond = item("Edit again", 40);
    TKRCountedPtr<TKFMenu> parent = item("Tools", 42), sub = item("More", 41);
    first->AppendItem(inFirst);
    parent->AppendItem(sub);
    second->AppendItem(inSecond);
    second->AppendItem(parent);
    // The order of these two calls is the order of the search; swapping them would make 40 answer
    // with "Edit again".
    KRRegisterMenuBar(first, true);
    KRRegisterMenuBar(second, true);

    TKRCountedPtr<TKRMenu> found;
    EXPECT_EQ(ShFindMenu(nullptr, 40, &found), KRNoErr);
    // The answer is the item's menu side, not the item pointer itself, so the comparison goes
    // through AsMenuBar.
    EXPECT_EQ(found.Get(), static_cast<TKRMenu*>(inFirst->AsMenuBar())) << "the first bar's";
    EXPECT_EQ(ShFindMenu(nullptr, 41, &found), KRNoErr);
    EXPECT_EQ(found.Get(), static_cast<TKRMenu*>(sub->AsMenuBar())) << "a submenu of a bar's menu";
    // An unknown id is no error. The pointer still holds menu 41 on the way in, and a caller has
    // to test it for null afterwards.
    EXPECT_EQ(ShFindMenu(nullptr, 43, &found), KRNoErr);
    EXPECT_EQ(found.Get(), nullptr) << "what the cell held went";
    EXPECT_EQ(ShFindMenu(nullptr, 40, nullptr), KRErrInvalidArgument);
    // The registration reaches beyond this test, so both bars are taken out again; otherwise later
    // lookups would still meet these menus.
    KRRegisterMenuBar(second, false);
    KRRegisterMenuBar(first, false);
}

// Each case makes a dialog and asks for controls by their part ids. When one id is missing the
// whole call fails, and neither a dialog nor a window may be left behind.
TEST_F(ShGlue, CreateDialogWithControlsBindsEachControlOrClosesTheDialog)
{
    // A content part with an edit text and a check box, as a dialogoid of its own and as
    // the content the standard frame wraps.
    TKRCountedPtr<TKFNodePart> content;
    TKFNodePart::Create(content);
    content->SetBounds(TKRRect(0, 0, 200, 80), false, false);
    TKRCountedPtr<TKFEditTextPart> edit;
    TKFEditTextPart::Create(edit);
    edit->SetPartID(KFCode("Path"));
    content->AddChild(edit);
    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    box->SetPartID(KFCode("Impt"));
    content->AddChild(box);
    // This dialogoid has a "Path" control but no "Impt", which is what makes the last case fail.
    TKRCountedPtr<TKFDialogoidPart> own;
    TKFDialogoidPart::Create(own);
    TKRCountedPtr<TKFEditTextPart> ownEdit;
    TKFEditTextPart::Create(ownEdit);
    ownEdit->SetPartID(KFCode("Path"));
    own->AddChild(ownEdit);
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    TKRCountedPtr<TKFDialogoidPart> frame;
    TKFDialogoidPart::Create(frame, info);
    ResourceFileBuilder builder;
    builder.Add(FourCC("Dlog"), 600, RecordBytes(content));
    builder.Add(FourCC("Dlog"), 601, RecordBytes(own));
    builder.Add(FourCC("Dlog"), KFDialogoidFrameID, RecordBytes(frame));
    kfdialogoid::AddDialogoidResources(builder);
    content->Close();
    own->AsPart()->Close();
    frame->AsPart()->Close();
    OpenResources(builder);
    // Counted after the templates are closed, so a higher count later can only come from a dialog
    // that a case left open.
    const uint32_t windowsBefore = TKFBaseWindow::CountWindowList();

    struct Case {
        int16_t id;
        bool floating;
        std::vector<uint32_t> ids;
        bool complete;
    };
    // In the third case "Path" is found before "Gone" is missed, so a dialog with one control
    // already bound has to be undone. In the fourth, "Impt" exists in tree 600 but not in 601, so
    // the search must stay within the dialog just made.
    const Case cases[] = {
        {600, true, {KFCode("Path"), KFCode("Impt")}, true},
        {601, false, {KFCode("Path")}, true},
        {600, true, {KFCode("Path"), KFCode("Gone")}, false},
        {601, false, {KFCode("Impt")}, false},
    };
    for (const Case& c : cases) {
        // Sized in full before the bindings take pointers into it. Growing the vector afterwards
        // would move its elements and leave those pointers dangling.
        std::vector<TKRCountedPtr<TKFLeafPart>> controls(c.ids.size());
        std::vector<ShDialogControlBinding> bindings;
        for (size_t i = 0; i < c.ids.size(); ++i)
            bindings.push_back({c.ids[i], KFValueTypeString, &controls[i]});
        TKRCountedPtr<IKFDialogPart> out;
        int32_t line = 0;
        std::string source;
        // If the call throws, the expectation inside is not evaluated and Failure answers with the
        // exception's code. If it returns an error instead, the inner expectation reports that,
        // because Failure would answer KRNoErr.
        const KRErr err = Failure(
            [&] {
                EXPECT_EQ(ShCreateDialogWithControls(&out, c.id, c.floating, nullptr,
                                                     bindings.data(),
                                                     static_cast<uint32_t>(bindings.size())),
                          KRNoErr);
            },
            line, source);
        if (!c.complete) {
            EXPECT_EQ(err, KRErrBadParameter) << c.id;
            // A third line number, 402, marks the missing control, apart from 390 and 394 for the
            // tree itself.
            EXPECT_EQ(line, 402);
            EXPECT_EQ(source, "comsupport/sharedimplementation/ShKRFUtilities");
            EXPECT_EQ(out.Get(), nullptr);
            EXPECT_EQ(TKFBaseWindow::CountWindowList(), windowsBefore) << "the dialog closed";
            continue;
        }
        ASSERT_EQ(err, KRNoErr) << c.id;
        auto* dialogoid = dynamic_cast<TKFDialogoidPart*>(out.Get());
        ASSERT_NE(dialogoid, nullptr) << c.id;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            ASSERT_NE(controls[i], nullptr) << c.id << " " << i;
            EXPECT_EQ(static_cast<uint32_t>(controls[i]->GetPartID()), c.ids[i]);
            // Searching the dialog again must lead to the same object, which shows that the bound
            // control is the one living in this dialog and not just a part with an equal id.
            EXPECT_EQ(dialogoid->FindPartByIDPtr(static_cast<int32_t>(c.ids[i]), nullptr),
                      controls[i].Get());
        }
        // Without this, the windows of the first two cases would still be open when the later
        // cases compare with windowsBefore.
        out->CloseDialog();
    }
    EXPECT_EQ(ShCreateDialogWithControls(nullptr, 600, true, nullptr, nullptr, 0),
              KRErrInvalidArgument);
    TKRCountedPtr<IKFDialogPart> none;
    int32_t line = 0;
    std::string source;
    // No resource has the id 602, so the failure comes from making the dialog, before a control is
    // looked for.
    EXPECT_EQ(Failure([&] { ShCreateDialogWithControls(&none, 602, true, nullptr, nullptr, 0); },
                      line, source),
              KRErrBadParameter);
    EXPECT_EQ(line, 390) << "no tree: MakeDialog's own line";
}

TEST_F(ShGlue, AMenuItemIsMadeFromItsRecordAndANullOutIsRefused)
{
    TKRMenuItemInfo info;
    // The ampersand belongs to the record's name only: the title read back below is "Copy" without
    // it.
    info.name = TKRString255("&Copy");
    info.command = 1204;
    info.menuId = 300;
    TKRCountedPtr<TKFMenu> item;
    EXPECT_EQ(ShMakeMenuItem(nullptr, info, nullptr), KRErrInvalidArgument);
    EXPECT_EQ(ShMakeMenuItem(nullptr, info, &item), KRNoErr);
    ASSERT_NE(item.Get(), nullptr);
    EXPECT_EQ(item->GetCommand(), 1204);
    EXPECT_EQ(item->GetMenuID(), 300);
    TKRDynamicString title;
    item->GetTitle(title);
    EXPECT_STREQ(title.GetCString(), "Copy");

    // No registered bar knows the id: out stays empty.
    TKRCountedPtr<TKRMenu> menu;
    EXPECT_EQ(ShFindMenu(nullptr, 31999, &menu), KRNoErr);
    EXPECT_EQ(menu.Get(), nullptr);
}

// Remembers the codes of the types each dialog offered, in order.
class TypeRecordingDialog : public KRScriptedFileDialog {
public:
    // Records first and then lets the base class give the scripted answer, so a cancelled dialog
    // is recorded as well.
    bool PresentFileDialog(const TKRFileDialogRequest& request) override
    {
        std::vector<uint32_t> codes;
        // A request without types still adds an empty list, which keeps offered[i] in step with
        // the i-th dialog shown.
        for (uint32_t i = 0; request.types && i < request.types->GetCount(); ++i)
            codes.push_back((*request.types)[i].firstCode);
        offered.push_back(codes);
        return KRScriptedFileDialog::PresentFileDialog(request);
    }
    std::vector<std::vector<uint32_t>> offered;
};

class ShChoosers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRegistry = KRGetFileTypeRegistry();
        ASSERT_NE(fRegistry, nullptr);
        // Taken before the three records are added, as TearDown removes from this position to the
        // end. With 5 records before, it removes 3 starting at index 5. This relies on Add
        // appending, and on a test not taking out earlier records.
        fBefore = fRegistry->GetCount();
        Register(kFirst, kKind, "First");
        Register(kSecond, kKind, "Second");
        // The neighbouring kind lets a test see whether the filter compares the kind: a search for
        // kKind must find two records, not three.
        Register(kOther, kKind + 1, "Other");
    }
    void TearDown() override
    {
        fRegistry->RemoveElements(fBefore, fRegistry->GetCount() - fBefore);
    }
    void Register(uint32_t code, uint32_t kind, const char* name)
    {
        TKRFileTypeRecord record(code, kind);
        record.name = TKRString31(name);
        fRegistry->Add(record);
    }

    static constexpr uint32_t kFirst = 0x51464131, kSecond = 0x51464132, kOther = 0x51464133;
    static constexpr uint32_t kKind = 0x51464B44;
    TKRFileTypeList* fRegistry = nullptr;
    uint32_t fBefore = 0;
};

TEST_F(ShChoosers, TheRegistrysTypesOfAKindAndTheKeysOrderOfTheChooser)
{
    TKRClassArray<TShFileTypeEntry> entries;
    // The entries keep the order of registration, so index 0 is the first type and index 1 the
    // second.
    EXPECT_EQ(ShGetFileTypes(nullptr, &entries, kKind), KRNoErr);
    ASSERT_EQ(entries.GetCount(), 2u);
    EXPECT_EQ(entries[0].key, kFirst);
    EXPECT_STREQ(entries[1].name.GetCString(), "Second");
    TKRArray<uint32_t> keys;
    EXPECT_EQ(ShCountFileTypes(nullptr, &keys, 0), KRNoErr);
    EXPECT_EQ(keys.GetCount(), fRegistry->GetCount()) << "kind 0: every record";

    TypeRecordingDialog dialog;
    TKRArray<uint32_t> wanted;
    // The keys are given against the order of registration, so the expected list, kOther before
    // kFirst, proves that the caller's order wins.
    wanted.Append(kOther);
    wanted.Append(0x12345678); // not registered: left out
    wanted.Append(kFirst);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    // The answer is scripted before the chooser is called, since the dialog takes it while the
    // chooser runs.
    dialog.Cancel();
    EXPECT_EQ(ShChooseFileToOpen(nullptr, TKRString255("Open"), nullptr, wanted, file),
              KRErrNoFileChosen);
    ASSERT_EQ(dialog.offered.size(), 1u);
    EXPECT_EQ(dialog.offered[0], (std::vector<uint32_t>{kOther, kFirst}));
    dialog.Choose("C:\\data\\one.qfa");
    // The chosen path is put into the file object that the caller made beforehand; the chooser
    // hands back no new one.
    EXPECT_EQ(ShChooseFileToOpen(nullptr, TKRString255("Open"), nullptr, wanted, file), KRNoErr);
    TKRDynamicString path;
    file->GetPathName(path);
    EXPECT_STREQ(path.GetCString(), "C:\\data\\one.qfa");
}

TEST_F(ShChoosers, SeveralFilesAreAppendedInOrderAndACancelAppendsNothing)
{
    TypeRecordingDialog dialog;
    TKRArray<uint32_t> wanted;
    wanted.Append(kSecond);
    TKRCountedPtrArray<IKRFile> files;
    dialog.Cancel();
    EXPECT_EQ(ShChooseFiles(nullptr, TKRString255("Add"), nullptr, &files, wanted, 0),
              KRErrNoFileChosen);
    EXPECT_EQ(files.GetCount(), 0u);
    // The names are deliberately not in alphabetical order, so a sorted result would fail the
    // comparison below.
    dialog.ChooseFiles({"C:\\a\\b.qfa", "C:\\a\\c.qfa", "C:\\a\\a.qfa"});
    EXPECT_EQ(ShChooseFiles(nullptr, TKRString255("Add"), nullptr, &files, wanted, 0), KRNoErr);
    ASSERT_EQ(files.GetCount(), 3u);
    const char* expected[] = {"C:\\a\\b.qfa", "C:\\a\\c.qfa", "C:\\a\\a.qfa"};
    for (uint32_t i = 0; i < 3; ++i) {
        TKRDynamicString path;
        files[i]->GetPathName(path);
        EXPECT_STREQ(path.GetCString(), expected[i]);
    }
    // Index 1, because the cancelled dialog has already been recorded at index 0.
    EXPECT_EQ(dialog.offered[1], std::vector<uint32_t>{kSecond});
}

// Writes the high byte first, whatever the machine's own order: 300 is 0x012C and becomes 01 2C.
std::vector<uint8_t> BE16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> BE32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
void Put(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

TEST_F(ShGlue, ABindingGroupIsBuiltFromItsResourceAndAMissingOneChangesNothing)
{
    std::vector<uint8_t> record;
    // The header takes 10 bytes: the string list 300 and the index 1 in it, which give the group's
    // name, then the group's id in 4 bytes, then the number of bindings. The one binding adds 16
    // bytes, so the record has 26.
    Put(record, BE16(300));
    Put(record, BE16(1));
    Put(record, BE32(0x45646974));
    Put(record, BE16(1));
    // command 1203, name 2, key 'X', shift, control, no alt, in use
    for (const auto& part :
         {BE32(1203), BE16(2), BE16('X'), BE16(1), BE16(1), BE16(0), BE16(0xFFFF)})
        Put(record, part);
    ResourceFileBuilder builder;
    // Indexes into the list start at 1: the header's 1 is "Editing" and the binding's 2 is "Cut".
    builder.Add(FourCC("STR#"), 300, KRStringListBytes({"Editing", "Cut"}));
    builder.Add(FourCC("BnGp"), 700, record);
    OpenResources(builder);

    TKRCommandBindingGroup group;
    // A missing resource answers KRNoErr and leaves the group as it was, so a caller cannot tell
    // from the result that nothing was read. The same group is then filled by 700.
    EXPECT_EQ(ShReadResource(nullptr, &group, 701), KRNoErr);
    EXPECT_EQ(group.bindings.GetCount(), 0u);
    EXPECT_EQ(group.id, 0u);
    EXPECT_EQ(ShReadResource(nullptr, &group, 700), KRNoErr);
    EXPECT_EQ(group.id, 0x45646974u);
    EXPECT_STREQ(group.name.GetCString(), "Editing");
    ASSERT_EQ(group.bindings.GetCount(), 1u);
    EXPECT_EQ(group.bindings[0]->command, 1203);
}

} // namespace shkrfutilitiesgluetest
