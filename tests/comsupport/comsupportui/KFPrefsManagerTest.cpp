// The preferences manager: the order of its categories and the pop-up, the 'prfs'
// defaults and the token blocks, the dialog run under the scripted pump (pages switched,
// loaded per run, applied on OK, untouched by Cancel, applied at each change with the
// live switch, its errors), the swatch row, and the registry of the editor's build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KRColorScheme.h"
#include "KRGlobals.h"
#include "comsupport/ComponentTestSupport.h"
#include "comsupportui/ComponentDataPart.h"
#include "comsupportui/KFPrefsManager.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFTextPopupPart.h"
#include "core/KFEditorBuild.h"
#include "core/KFPreferenceServices.h"
#include "parts/KFPartRegistry.h"
#include "support/KFDialogoidTestSupport.h"
#include "support/KFPartTable.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRRecordingContext.h"
#include "support/StreamTestSupport.h"

namespace kfprefsmanagertest {

using namespace kfdialogoid;

// The record of the tests' categories: 'Valu' (in32) at 0, 'Flag' (bool) at 4.
struct TestRecord {
    // The fields stand in the order of the entries in TestMap. The map carries no offsets the test
    // could set, so moving a field without moving its entry would make the manager read and write
    // the wrong bytes.
    int32_t value = 0;
    // One byte, to match the map's 'bool'. With the usual alignment three bytes of padding follow,
    // so sizeof gives 8, and that is the size Register hands to the manager.
    uint8_t flag = 0;
};

constexpr int16_t kMapID = 1000;
// The same number as the map's id. The two do not clash because resources are found by type and id
// together, here 'PMap' and 'prfs'.
constexpr int16_t kDefaultsID = 1000;
constexpr int16_t kBadDefaultsID = 1001;
constexpr int16_t kFirstPage = 2001;
constexpr int16_t kSecondPage = 2002;

// Joins the bytes of two items with nothing between them. Their order also fixes the entry
// indexes: 'Valu' is entry 0 and 'Flag' is entry 1, which the binding interface test relies on.
std::vector<uint8_t> TestMap()
{
    std::vector<uint8_t> map = KRPMapItemBytes(FourCC("Valu"), FourCC("in32"), 0, "Value", "");
    const std::vector<uint8_t> flag = KRPMapItemBytes(FourCC("Flag"), FourCC("bool"), 0, "F", "");
    map.insert(map.end(), flag.begin(), flag.end());
    return map;
}

// Packs the first four characters with the first one highest, so "gnrl" becomes 0x676E726C, the
// same value FourCC gives. Exactly four characters are read, so a shorter text must not be passed.
uint32_t Key(const char* text)
{
    uint32_t key = 0;
    // The cast to an unsigned byte keeps a character above 0x7F from being sign-extended over the
    // characters already packed.
    for (int i = 0; i < 4; ++i)
        key = (key << 8) | static_cast<uint8_t>(text[i]);
    return key;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A part of the pages that counts what it hears, and how many were made.
class TPrefsProbePart : public TKFLeafPart {
public:
    static const char kClassName[];
    // Shared by every probe in the process. The fixture sets it back to zero, and each probe
    // constructed afterwards adds one, so it tells how many times a page was really loaded.
    static int made;
    // Message codes from all probes in one list, in order of arrival. It cannot tell which probe
    // heard a code, so the tests compare counts.
    static std::vector<uint32_t> heard;

    TPrefsProbePart() { ++made; }
    static void Create(TKRCountedPtr<TPrefsProbePart>& out)
    {
        TKRCountedPtrOut<TPrefsProbePart>(&out).AdoptNew(new TPrefsProbePart);
    }
    const char* GetClassName() override { return kClassName; }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        // The code is kept before the base class sees the message, and the base's answer is
        // returned unchanged, so probing does not alter how a message is handled.
        heard.push_back(code);
        return TKFLeafPart::HandleMessage(code, sender, data);
    }
};
const char TPrefsProbePart::kClassName[] = "TPrefsProbePart";
int TPrefsProbePart::made = 0;
std::vector<uint32_t> TPrefsProbePart::heard;
// A page's record refers to its parts by class, so the probe has to be registered before a page
// read from the resources can hold one.
TClassRegister<TPrefsProbePart> gRegisterProbe;

// A page: the box bound to 'Flag' and a probe.
std::vector<uint8_t> PageRecord()
{
    // A live page is built only to be written out as bytes. The pages the dialog shows are other
    // objects, made later from this record.
    TKRCountedPtr<TKFNodePart> page;
    TKFNodePart::Create(page);
    page->SetBounds(TKRRect(0, 0, 200, 100), false, false);
    TKRCountedPtr<TKFCheckboxPart> box;
    TKFCheckboxPart::Create(box);
    // The part's id is the parameter's key. This is what ties the box to the record's flag, and
    // BoxOf finds the box by the same id.
    box->SetPartID(FourCC("Flag"));
    box->SetBounds(TKRRect(10, 10, 150, 30), false, false);
    page->AddChild(box);
    TKRCountedPtr<TPrefsProbePart> probe;
    TPrefsProbePart::Create(probe);
    probe->SetPartID(FourCC("prob"));
    probe->SetBounds(TKRRect(10, 40, 50, 60), false, false);
    page->AddChild(probe);
    // The bytes have to be taken while the tree is still whole, so the page is closed only after
    // this.
    std::vector<uint8_t> bytes = RecordBytes(page);
    page->AsPart()->Close();
    return bytes;
}

// 'Dlog' 10000: the pop-up and, unless left out, the host.
std::vector<uint8_t> DialogRecord(bool withHost = true)
{
    TKRWindowInfo info;
    // A window of 320 by 200: 420 - 100 across and 300 - 100 down. The pop-up and the host below
    // are placed in coordinates that fit inside it.
    info.bounds = TKRRect(100, 100, 420, 300);
    TKRCountedPtr<TKFPreferencesDialog> dialog;
    TKFPreferencesDialog::Create(dialog);
    dialog->SetWindowInfo(info);
    dialog->SetPlatformBounds(info.bounds, false, false);
    TKRCountedPtr<TKFTextPopupPart> popup;
    TKFTextPopupPart::Create(popup);
    // The dialog's pop-up and host are recognised by these fixed ids, and Choose looks the pop-up
    // up by the same one.
    popup->SetPartID(KFPreferencesPopupID);
    popup->SetBounds(TKRRect(10, 10, 200, 30), false, false);
    dialog->AddChild(popup);
    // Leaving the host out gives a dialog that loads but has nowhere to put a page, which the
    // error test needs.
    if (withHost) {
        TKRCountedPtr<TKFNodePart> host;
        TKFNodePart::Create(host);
        host->SetPartID(KFPreferencesHostID);
        host->SetBounds(TKRRect(10, 40, 310, 180), false, false);
        dialog->AddChild(host);
    }
    std::vector<uint8_t> bytes = RecordBytes(dialog);
    dialog->Close();
    return bytes;
}

// Lists the items as the person sees them, from top to bottom. A separator has an empty text and
// is shown as "-", so the expected lists can name it.
std::vector<std::string> PopupTexts(TKFTextPopupPart* popup)
{
    std::vector<std::string> texts;
    for (int16_t i = 0; i < popup->CountItems(); ++i) {
        TKRDynamicString text;
        popup->GetItemText(i, text);
        texts.push_back(text.IsEmpty() ? "-" : KFText(text));
    }
    return texts;
}

// The categories' keys in the manager's own order, including those the pop-up leaves out. Each key
// is unpacked from its highest byte down, the reverse of Key.
std::vector<std::string> Keys(const TKFPrefsManager& manager)
{
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < manager.CountCategories(); ++i) {
        const uint32_t key = manager.GetCategory(int32_t(i))->GetKey();
        std::string text;
        for (int shift = 24; shift >= 0; shift -= 8)
            text += char((key >> shift) & 0xFF);
        keys.push_back(text);
    }
    return keys;
}

// Registers a category whose name is its key text. The manager keeps the record's address and not
// a copy, so the record must live as long as the category is used. A page id of 0 keeps the
// category out of the pop-up, and a defaults id of 0 leaves the record as it is.
void Register(TKFPrefsManager& manager, const char* key, int32_t group, TestRecord* record,
              int16_t pageID = kFirstPage, int16_t defaults = 0)
{
    manager.RegisterCategory(Key(key), pageID, kMapID, defaults, record, sizeof *record,
                             TKRDynamicString(key), group);
}

// The manager's whole block as text, under the token 'prmg', so that tests can compare it with a
// literal.
std::string Written(TKFPrefsManager& manager)
{
    TKRstrstream out(KRTranscoderMacRoman);
    KRWriteStreamBasedBlock(manager, out, FourCC("prmg"));
    return WrittenText(out);
}

class PrefsManager : public ModalTest {
protected:
    void SetUp() override
    {
        ModalTest::SetUp();
        TPrefsProbePart::made = 0;
        TPrefsProbePart::heard.clear();
        // The live switch is global and would outlast a test that turned it on, so it is turned
        // off both before and after each test.
        KFSetLivePreferences(false);
    }
    void TearDown() override
    {
        KFSetLivePreferences(false);
        // The manager's categories go while the application set up by the base class still stands.
        manager.DeleteCategories();
        ModalTest::TearDown();
    }

    // The probes of the records built here are not counted.
    void OpenPrefsResources(bool withHost = true, bool withDialog = true)
    {
        ResourceFileBuilder b;
        AddDialogoidResources(b);
        b.Add(FourCC("PMap"), kMapID, TestMap());
        // The defaults are a token block in text form. They differ from the zeros of a fresh
        // TestRecord, so a test can tell that they were read.
        b.Add(FourCC("prfs"), kDefaultsID, Bytes("{\r\nValu 7\r\nFlag 1\r\n}\r\n"));
        // 'Valu' is well formed, but 'Flag' opens a block where a value belongs and the text ends
        // there. Reading therefore fails after the first entry, not at the start.
        b.Add(FourCC("prfs"), kBadDefaultsID, Bytes("{\r\nValu 9\r\nFlag {\r\n"));
        if (withDialog)
            b.Add(FourCC("Dlog"), KFPreferencesDialogID, DialogRecord(withHost));
        b.Add(FourCC("Node"), kFirstPage, PageRecord());
        b.Add(FourCC("Node"), kSecondPage, PageRecord());
        OpenResources(b);
        // The two PageRecord calls above each constructed a probe. Without this reset every count
        // of loaded pages would be two too high.
        TPrefsProbePart::made = 0;
    }

    TKFPreferencesDialog* Running() const
    {
        // Gives null both when nothing is running modally and when the modal part is some other
        // dialog, so each step checks the result before using it.
        return dynamic_cast<TKFPreferencesDialog*>(Desktop()->GetModalPart());
    }
    static TKFCheckboxPart* BoxOf(TKFPreferencesDialog* dialog, int32_t page)
    {
        // A page that has not been shown in this run has no holder, and the answer is then null.
        TComponentDataPart* holder = dialog->GetPageHolder(page);
        return holder ? dynamic_cast<TKFCheckboxPart*>(
                            holder->FindPartByIDPtr(FourCC("Flag"), nullptr))
                      : nullptr;
    }
    // Acts as a person choosing from the pop-up. The number is the pop-up's item, which counts
    // separators, and not the category's index. The two agree in the dialog tests because their
    // categories share one group and all have pages.
    static void Choose(TKFPreferencesDialog* dialog, int32_t item)
    {
        TKFLeafPart* popup = dialog->FindPartByIDPtr(KFPreferencesPopupID, nullptr);
        ASSERT_NE(popup, nullptr);
        // The value is set without notifying, and the change is then broadcast on its own, so the
        // dialog hears of it once.
        popup->AsPart()->SetValue(&item, FourCC("in32"), false, false);
        popup->BroadcastValueChanged();
    }
    static void Tick(TKFPreferencesDialog* dialog, int32_t page, uint8_t on = 1)
    {
        TKFCheckboxPart* box = BoxOf(dialog, page);
        ASSERT_NE(box, nullptr);
        box->SetValue(&on, KFValueTypeBool, true, false);
        box->BroadcastValueChanged();
    }
    // Queues the press of OK or Cancel behind the steps already given. It must come after the step
    // it ends and before RunDialog, which does not return until the dialog is dismissed.
    void Finish(bool ok)
    {
        // The choice is captured by value because the step runs after Finish has returned.
        Then([this, ok] {
            TKFPreferencesDialog* dialog = Running();
            ASSERT_NE(dialog, nullptr);
            Press(dialog, ok ? dialog->GetOKID() : dialog->GetCancelID());
        });
    }

    TKFPrefsManager manager;
    // The settings applied after OK rebuild menus this application has none of.
    KFRecordingAlertPresenter alerts;
};

TEST_F(PrefsManager, CategoriesFollowTheirGroupsAndThePopupSeparatesThem)
{
    OpenPrefsResources();
    TestRecord records[6];
    Register(manager, "gnrl", 0, &records[0]);
    Register(manager, "CSch", 1, &records[1]);
    Register(manager, "ApSp", 0, &records[2]);
    Register(manager, "KeyB", 0, &records[3]);
    // Groups are sorted in ascending order, and within one group the order of registration is
    // kept. 'CSch' was registered second but goes last, because its group is 1 and the others are
    // in group 0.
    EXPECT_EQ(Keys(manager), (std::vector<std::string>{"gnrl", "ApSp", "KeyB", "CSch"}));

    TKRCountedPtr<TKFTextPopupPart> popup;
    TKFTextPopupPart::Create(popup);
    manager.FillCategoryPopup(popup.Get());
    EXPECT_EQ(PopupTexts(popup.Get()),
              (std::vector<std::string>{"gnrl", "ApSp", "KeyB", "-", "CSch"}));
    // Item 4 is 'CSch'. The separator at item 3 takes a place in the pop-up but not in the list,
    // so the category's index is one less.
    EXPECT_EQ(manager.IndexOfPopupItem(4), 3);
    EXPECT_EQ(manager.IndexOfPopupItem(3), -1); // the separator

    // A group -1 goes first and no separator follows it; a category without a page is
    // in the list, not in the pop-up.
    Register(manager, "frst", -1, &records[4]);
    Register(manager, "nopg", 0, &records[5], 0);
    EXPECT_EQ(Keys(manager),
              (std::vector<std::string>{"frst", "gnrl", "ApSp", "KeyB", "nopg", "CSch"}));
    // The same pop-up is filled a second time. The six items expected below show that the old ones
    // are replaced and not added to.
    manager.FillCategoryPopup(popup.Get());
    EXPECT_EQ(PopupTexts(popup.Get()),
              (std::vector<std::string>{"frst", "gnrl", "ApSp", "KeyB", "-", "CSch"}));
    EXPECT_EQ(manager.FindCategory(FourCC("nopg"))->GetPopupItem(), -1);
    // Index 4 is 'nopg', which has no item. The range runs past both ends of the six items, so
    // numbers outside the pop-up are tried as well.
    for (int32_t item = -1; item < 8; ++item)
        EXPECT_NE(manager.IndexOfPopupItem(item), 4) << item;
    EXPECT_EQ(manager.IndexOfPopupItem(-1), -1);
    // Having no page only hides a category from the person; its settings are still written.
    EXPECT_NE(Written(manager).find("nopg {"), std::string::npos);

    // A second registration of a key changes nothing.
    TestRecord other;
    // Every argument but the key differs from the first registration, so any of them taken over
    // would show in the checks below.
    manager.RegisterCategory(FourCC("gnrl"), 9, 9, 0, &other, sizeof other,
                             TKRDynamicString("again"), 5);
    EXPECT_EQ(manager.CountCategories(), 6u);
    EXPECT_EQ(manager.FindCategory(FourCC("gnrl"))->GetData(), &records[0]);
    EXPECT_EQ(KFText(manager.FindCategory(FourCC("gnrl"))->GetCategoryName()), "gnrl");
    manager.SetCategoryName(FourCC("gnrl"), TKRDynamicString("General"));
    // No category has this key, and the call must pass without effect.
    manager.SetCategoryName(FourCC("none"), TKRDynamicString("Nobody"));
    EXPECT_EQ(KFText(manager.FindCategory(FourCC("gnrl"))->GetCategoryName()), "General");
}

TEST_F(PrefsManager, DefaultsAndTheBlockRoundTrip)
{
    OpenPrefsResources();
    TestRecord first, second, bad;
    bad.value = 3;
    Register(manager, "frst", 0, &first, kFirstPage, kDefaultsID);
    Register(manager, "secd", 0, &second);
    // Defaults that raise midway are given up; the category stays.
    Register(manager, "badd", 0, &bad, kFirstPage, kBadDefaultsID);
    // The defaults are read into the record during registration, before anything else asks for
    // them.
    EXPECT_EQ(first.value, 7);
    EXPECT_EQ(first.flag, 1);
    EXPECT_EQ(manager.CountCategories(), 3u);
    EXPECT_NE(manager.FindCategory(FourCC("badd")), nullptr);

    second.value = -12;
    // A current category other than 0 is set before writing, so that the check on the manager read
    // back would notice if the block carried it.
    manager.SetCurrentCategory(2);
    const std::string golden = "prmg {\r\n"
                               "frst {\r\nValu 7\r\nFlag 1\r\n}\r\n"
                               "secd {\r\nValu -12\r\nFlag 0\r\n}\r\n"
                               "badd {\r\nValu " +
                               std::to_string(bad.value) + "\r\nFlag " + std::to_string(bad.flag) +
                               "\r\n}\r\n}\r\n";
    const std::string written = Written(manager);
    EXPECT_EQ(written, golden);

    // Read into fresh records, with a block of a key no category has skipped.
    TestRecord a, b, c;
    TKFPrefsManager again;
    Register(again, "frst", 0, &a);
    Register(again, "secd", 0, &b);
    Register(again, "badd", 0, &c);
    std::string text = written;
    // The unknown block goes before the first known one. If it were not skipped up to its closing
    // brace, every category after it would be misread.
    text.insert(text.find("frst {"), "zzzz {\r\nValu 99\r\n}\r\n");
    TextInput in(text, KRTranscoderMacRoman);
    KRReadStreamBasedToken(again, *in);
    EXPECT_EQ(a.value, 7);
    EXPECT_EQ(a.flag, 1);
    EXPECT_EQ(b.value, -12);
    EXPECT_EQ(c.value, bad.value);
    // The current category is not kept.
    EXPECT_EQ(again.GetCurrentCategory(), 0);
    // Writing the second manager gives the first text again, which also shows that the unknown
    // 'zzzz' block was dropped and not carried along.
    EXPECT_EQ(Written(again), golden);
}

TEST_F(PrefsManager, TheCategoryAnswersAsABindingInterface)
{
    OpenPrefsResources();
    TestRecord record;
    Register(manager, "gnrl", 0, &record);
    TKFPrefsCategory* category = manager.FindCategory(FourCC("gnrl"));
    IComponentParameters* parameters = category->AsParameters();
    TKRCountedPtr<IComponentParameters> asked;
    EXPECT_EQ(parameters->QueryInterface(IID_IComponentParameters2, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), parameters);
    TKRCountedPtr<IKRUnknown> other;
    // An interface the category does not offer must give an error and leave the pointer null.
    EXPECT_EQ(parameters->QueryInterface(IID_IComponent, &other), KRErrNoImplementation);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(parameters->GetFamilyID(), FourCC("prpn"));
    EXPECT_EQ(parameters->GetClassID(), FourCC("gnrl"));
    EXPECT_EQ(parameters->GetParameterCount(), 2);
    TParameterEntry entry;
    EXPECT_EQ(parameters->GetParameterEntry(1, &entry), KRNoErr);
    EXPECT_EQ(entry.key, FourCC("Flag"));
    // Indexes start at 0, so with two entries the index 2 is the first invalid one.
    EXPECT_EQ(parameters->GetParameterEntry(2, &entry), KRErrInvalidArgument);
    uint32_t type = 0;
    EXPECT_EQ(parameters->GetParameterType(FourCC("Valu"), &type), KRNoErr);
    EXPECT_EQ(type, FourCC("in32"));
    EXPECT_EQ(parameters->GetParameterType(FourCC("Nope"), &type), KRErrNoImplementation);
    const int32_t value = 41;
    // Outside a dialog a value set through the interface goes straight into the registered record.
    EXPECT_EQ(parameters->SetValue(FourCC("Valu"), &value, false), KRNoErr);
    EXPECT_EQ(record.value, 41);
    EXPECT_EQ(category->GetDataSize(), int32_t(sizeof record));
}

TEST_F(PrefsManager, OKAppliesThePagesAndThePopupSwitchesThem)
{
    OpenPrefsResources();
    TestRecord first, second;
    Register(manager, "frst", 0, &first, kFirstPage);
    Register(manager, "secd", 0, &second, kSecondPage);
    // Declared outside the step because the step captures by reference and runs inside RunDialog,
    // while this function's locals still exist.
    TComponentDataPart* firstHolder = nullptr;
    Then([&] {
        TKFPreferencesDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetCurrentPage(), 0);
        firstHolder = dialog->GetPageHolder(0);
        ASSERT_NE(firstHolder, nullptr);
        // Pages are loaded when first shown, so the second has no holder until it is chosen.
        EXPECT_EQ(dialog->GetPageHolder(1), nullptr);
        // The page carries its id inside the holder.
        EXPECT_NE(firstHolder->FindPartByIDPtr(kFirstPage, nullptr), nullptr);
        Choose(dialog, 1);
        EXPECT_EQ(dialog->GetCurrentPage(), 1);
        TComponentDataPart* shown = dialog->GetPageHolder(1);
        ASSERT_NE(shown, nullptr);
        // The page shown chosen again: nothing.
        Choose(dialog, 1);
        EXPECT_EQ(dialog->GetPageHolder(1), shown);
        TKFNodePart* host =
            dynamic_cast<TKFNodePart*>(dialog->FindPartByIDPtr(KFPreferencesHostID, nullptr));
        ASSERT_NE(host, nullptr);
        // The host holds only the page being shown. The first page leaves the host but stays
        // loaded, which is why two probes hear the message after OK.
        ASSERT_EQ(host->GetChildren().GetCount(), 1u);
        EXPECT_EQ(host->GetChildren()[0], static_cast<TKFLeafPart*>(shown));
        Tick(dialog, 1);
        // Nothing reaches the record before OK.
        EXPECT_EQ(second.flag, 0);
        // Drops what the probes heard while pages were loaded and switched, so the count after the
        // run covers only the closing of the dialog.
        TPrefsProbePart::heard.clear();
    });
    Finish(true);
    manager.RunDialog();
    EXPECT_EQ(second.flag, 1);
    EXPECT_EQ(first.flag, 0);
    // OK makes the page last shown the current category, and the next run starts from it.
    EXPECT_EQ(manager.GetCurrentCategory(), 1);
    // Each loaded page's probe heard 62 once.
    EXPECT_EQ(std::count(TPrefsProbePart::heard.begin(), TPrefsProbePart::heard.end(),
                         KFPreferencesAppliedMessage),
              2);
    // One probe for each of the two pages. Choosing the shown page again did not load it a second
    // time.
    EXPECT_EQ(TPrefsProbePart::made, 2);

    // A second run loads the pages again, starting at the current category.
    Then([&] {
        TKFPreferencesDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetCurrentPage(), 1);
        EXPECT_EQ(dialog->GetPageHolder(0), nullptr);
        TKFCheckboxPart* box = BoxOf(dialog, 1);
        ASSERT_NE(box, nullptr);
        uint8_t shownValue = 0;
        box->GetValue(&shownValue, KFValueTypeBool);
        EXPECT_EQ(shownValue, 1);
    });
    Finish(true);
    manager.RunDialog();
    // The count was not reset between the runs: two from the first, and one from the second, which
    // showed only the page at index 1.
    EXPECT_EQ(TPrefsProbePart::made, 3);
}

TEST_F(PrefsManager, CancelKeepsTheRecordsAndTheLiveSwitchAppliesEveryChange)
{
    OpenPrefsResources();
    TestRecord record;
    Register(manager, "frst", 0, &record, kFirstPage);
    // Both categories share one record, so a change applied from either page would show in the
    // same flag.
    Register(manager, "secd", 0, &record, kSecondPage);
    manager.SetCurrentCategory(0);
    Then([&] {
        TKFPreferencesDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        Tick(dialog, 0);
        Choose(dialog, 1);
    });
    Finish(false);
    manager.RunDialog();
    EXPECT_EQ(record.flag, 0);
    // Cancel also discards the switch to page 1, so the current category stays where it was.
    EXPECT_EQ(manager.GetCurrentCategory(), 0);

    KFSetLivePreferences(true);
    Then([&] {
        TKFPreferencesDialog* dialog = Running();
        ASSERT_NE(dialog, nullptr);
        Tick(dialog, 0);
        // With the live switch on, the record has changed while the dialog is still open and
        // before any button is pressed.
        EXPECT_EQ(record.flag, 1);
    });
    Finish(false);
    manager.RunDialog();
    // Cancel does not take back what the live switch has already applied.
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(manager.GetCurrentCategory(), 0);
}

TEST_F(PrefsManager, AMissingDialogHostCategoryOrPageIsReported)
{
    TestRecord record;
    {
        OpenPrefsResources(true, false);
        Register(manager, "frst", 0, &record);
        const RaisedError raised = Raised([&] { manager.RunDialog(); });
        EXPECT_EQ(raised.code, KRErrBadParameter);
        EXPECT_EQ(raised.line, KFPrefsManagerLineNoDialog);
        EXPECT_EQ(raised.source, KFPrefsManagerSourcePath);
    }
    // The key has to be released first, since registering 'frst' again would otherwise change
    // nothing.
    manager.DeleteCategories();
    ResourceFileBuilder b;
    AddDialogoidResources(b);
    b.Add(FourCC("Dlog"), KFPreferencesDialogID, DialogRecord(false));
    OpenMore(b);
    Register(manager, "frst", 0, &record);
    const RaisedError raised = Raised([&] { manager.RunDialog(); });
    EXPECT_EQ(raised.line, KFPrefsManagerLineNoHost);
    // The failed run must not leave its dialog behind as the modal part, or the application would
    // stay blocked.
    EXPECT_EQ(Desktop()->GetModalPart(), nullptr);

    // On a dialog with a host: an index without a category, and a page that is missing.
    ResourceFileBuilder withHost;
    withHost.Add(FourCC("Dlog"), KFPreferencesDialogID, DialogRecord(true));
    // This dialog has the same id as the one without a host, and the steps below rely on the file
    // opened last being found first.
    OpenMore(withHost);
    TKRCountedPtr<TKFLeafPart> root;
    KFLoadPartFromResource(FourCC("Dlog"), KFPreferencesDialogID, &root, false);
    auto* dialog = dynamic_cast<TKFPreferencesDialog*>(root.Get());
    ASSERT_NE(dialog, nullptr);
    dialog->SetManager(&manager);
    // Only one category is registered at this point, so index 3 names none.
    EXPECT_EQ(Raised([&] { dialog->SwitchToPage(3); }).line, KFPrefsManagerLineNoCategory);
    Register(manager, "nopg", 0, &record, 3333);
    dialog->SetManager(&manager);
    // The category exists but no 'Node' 3333 does. The page still becomes the current one, and
    // only its holder is missing.
    dialog->SwitchToPage(1);
    EXPECT_EQ(dialog->GetCurrentPage(), 1);
    EXPECT_EQ(dialog->GetPageHolder(1), nullptr);
    // This dialog was loaded by hand and never run, so the test has to close it.
    root->AsPart()->Close();
}

TEST(PrefsSwatchRow, CellsShareTheWidthAndTheRemainderStaysUndrawn)
{
    TKRCountedPtr<TKFShowPrefColorsPart> row;
    TKFShowPrefColorsPart::Create(row);
    row->SetBounds(TKRRect(0, 0, 100, 12), false, false);
    row->SetFirstRole(4);
    // Three cells in a width of 100 are 33 wide each, from 0 to 33, 33 to 66 and 66 to 99. The
    // last column, from 99 to 100, is not filled.
    row->SetColorCount(3);
    KRRecordingContext context;
    row->DrawContent(&context, TKRRect(0, 0, 100, 12));
    const std::vector<std::string> fills = context.CallsNamed("FillRectWithColor");
    ASSERT_EQ(fills.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The cells take consecutive roles from the first one, here 4, 5 and 6.
        const TKRColorRGB16& colour = g_KRColorScheme.GetRoleColor(4 + i);
        char expected[96];
        std::snprintf(expected, sizeof expected,
                      "FillRectWithColor([%d 0 %d 12], rgb(%04x,%04x,%04x))", 33 * i, 33 * (i + 1),
                      colour.red, colour.green, colour.blue);
        EXPECT_EQ(fills[size_t(i)], expected);
    }
    row->AsPart()->Close();
}

TEST(PrefsSwatchRow, ItsTokensReadBackByteForByte)
{
    TKRCountedPtr<TKFShowPrefColorsPart> row;
    TKFShowPrefColorsPart::Create(row);
    // The role goes to its code and back before it is set, so this also checks that the two
    // conversions undo each other.
    row->SetFirstRole(KRColorRoleFromCode(KRColorRoleToCode(7)));
    row->SetColorCount(5);
    // As a part that was read writes itself.
    TKRCountedPtr<TKFLeafPart> first = KFReadPartRecord(KFWrittenRecord(row.Get()));
    row->AsPart()->Close();
    ASSERT_NE(first, nullptr);
    const std::string written = KFWrittenRecord(first.Get());
    first->AsPart()->Close();
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8)
        code += char((KRColorRoleToCode(7) >> shift) & 0xFF);
    // The code is expected as four characters and the count as a plain number, and the closing
    // brace straight after them shows that these two tokens come last.
    EXPECT_NE(written.find("\r\nCLID " + code + "\r\ncolC 5\r\n}"), std::string::npos) << written;
    TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(written);
    ASSERT_NE(read, nullptr);
    auto* again = dynamic_cast<TKFShowPrefColorsPart*>(read.Get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFirstRole(), 7);
    EXPECT_EQ(again->GetColorCount(), 5);
    EXPECT_EQ(KFWrittenRecord(read.Get()), written);
    read->AsPart()->Close();
}

// The framework's registrations and, only in the editor's build, the two of the
// preferences.
TEST(PrefsRegistry, TheEditorsBuildAddsThePreferenceClasses)
{
    TKRArray<TClassRegistry*> all;
    KFListClassRegistrations(all);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < all.GetCount(); ++i) {
        const TKRString255& name = all[i]->GetClassName();
        // The name is copied by its byte length, so the comparison does not depend on a
        // terminator.
        names.emplace_back(name.GetCString(), name.GetByteLength());
    }
    auto count = [&](const char* name) { return std::count(names.begin(), names.end(), name); };
    for (const KFPartTableRow& row : KFPartTable()) {
        std::string upper(row.registeredName);
        // The registry lists class names in capitals, so the table's names are raised to match
        // before counting.
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // At least one is asked for here, while the two preference classes below must be
        // registered exactly once.
        EXPECT_GE(count(upper.c_str()), 1) << row.registeredName;
    }
    EXPECT_EQ(count("TKFPREFERENCESDIALOG"), 1);
    EXPECT_EQ(count("TKFSHOWPREFCOLORSPART"), 1);
    TKRCountedPtr<TKFLeafPart> made;
    // The part is asked for by its name in mixed case, although the registry lists it in capitals.
    KFCreateDefaultPart(TKRString255("TKFShowPrefColorsPart"), 0, &made, false);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TKFShowPrefColorsPart");
    made->AsPart()->Close();
}

// The colour settings reach the scheme whole: all six colours, and every role value the
// build's pages edit except roles 7 to 11, which stay the scheme's.
TEST(PrefsColorSettings, TheColourStepHandsEverySettingToTheScheme)
{
    // The scheme is global, so it is put back at the end. The checks in the loop are all of the
    // kind that continue after a failure, so the last line is still reached.
    const TKRColorScheme saved = g_KRColorScheme;
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "framework");
        KFScopedEditorBuild build(editor);
        // Each pass starts from a fresh scheme. Otherwise values left by the editor's pass would
        // be taken for values the framework's pass had kept.
        g_KRColorScheme = TKRColorScheme();
        const TKRColorScheme before = g_KRColorScheme;
        TKRColorRGB colors[6];
        float ramp[32];
        // Every red and green value differs from one colour to the next, so two settings handed
        // over in the wrong order would be noticed.
        for (int32_t i = 0; i < 6; ++i)
            colors[i] = TKRColorRGB{0.1f * float(i + 1), 0.05f * float(i), 0.5f};
        for (int32_t i = 0; i < 32; ++i)
            ramp[i] = 0.01f * float(i + 1);
        KFApplyColorSettingsToScheme(colors, ramp);
        const TKRColorScheme& after = g_KRColorScheme;
        // The same order as the colours array: major, minor, control, highlight, background, drag.
        const TKRColorRGB16* bases[] = {&after.GetMajorColor(),      &after.GetMinorColor(),
                                        &after.GetControlColor(),    &after.GetHighlightColor(),
                                        &after.GetBackgroundColor(), &after.GetDragColor()};
        for (int32_t i = 0; i < 6; ++i) {
            TKRColorRGB back;
            back.FromRGB16(*bases[i]);
            // The scheme keeps 16 bits for each channel, so a value may come back changed by
            // rounding; one step of 1/65535 is allowed.
            EXPECT_NEAR(back.red, colors[i].red, 1.0 / 65535) << "colour " << i;
            EXPECT_NEAR(back.green, colors[i].green, 1.0 / 65535) << "colour " << i;
            EXPECT_NEAR(back.blue, colors[i].blue, 1.0 / 65535) << "colour " << i;
        }
        // The framework's pages stop at role 26, so in that build roles 27 to 31 must keep the
        // scheme's own values.
        const int32_t last = editor ? 31 : 26;
        for (int32_t role = 1; role <= 31; ++role) {
            const bool kept = (role >= 7 && role <= 11) || role > last;
            // Roles count from 1 and the array from 0: role 12 takes ramp[11], which is 0.12,
            // while role 7 keeps its earlier value in both builds.
            EXPECT_EQ(after.GetRampValue(role), kept ? before.GetRampValue(role) : ramp[role - 1])
                << "role " << role;
        }
    }
    g_KRColorScheme = saved;
}

} // namespace kfprefsmanagertest
