// The chooser: its 'ChPt' keys as the token text holds them (the file types with and
// without their commas), its value that is its storage's, and the dialogs its trigger
// opens: a folder, a file to open from the storage's path, a cancel, no storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KFCompositeTestSupport.h"
#include "KRFileTypeList.h"
#include "compositeparts/KFChooserPart.h"
#include "controls/KFStaticTextPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KRScriptedFileDialog.h"

namespace kfchooserparttest {

using namespace kfcomposite;

// A chooser of the keys holding a trigger leaf 'trig' and a storage text 'stor'.
std::string ChooserRecord(const std::string& keys, bool withStorage = true)
{
    std::string children = Child("TKFLeafPart", "Part {\r\nPIDT " + IdText("trig") + "\r\n}\r\n");
    if (withStorage)
        children += Child("TKFStaticTextPart", "STxt {\r\nPIDT " + IdText("stor") + "\r\n}\r\n");
    return KFPartRecord("TKFChooserPart", "ChPt {\r\nPIDT " + IdText("choo") + "\r\n" + children +
                                              "CInN 1\r\n" + keys + "}\r\n");
}

class Chooser : public testing::Test {
protected:
    // Read, in the owner, its storage (when it has one) holding the text.
    TKRCountedPtr<TKFChooserPart> Read(const std::string& record,
                                       const char* storageText = "C:\\Work\\a.txt")
    {
        TKRCountedPtr<TKFLeafPart> part;
        try {
            part = KFReadPartRecord(record);
        } catch (const TKRException& e) {
            ADD_FAILURE() << std::hex << e.GetCode() << " "
                          << (e.GetSourceFile() ? e.GetSourceFile() : "") << " " << std::dec
                          << e.GetLine() << "\n"
                          << record;
        }
        TKRCountedPtr<TKFChooserPart> chooser(dynamic_cast<TKFChooserPart*>(part.Get()));
        EXPECT_TRUE(chooser);
        if (!chooser)
            return chooser;
        owner->AddChild(chooser);
        fClose.push_back(chooser);
        if (TKFLeafPart* storage = chooser->FindPartByIDPtr(KFCode("stor"), nullptr)) {
            const TKRDynamicString text(storageText);
            storage->SetValue(&text, KFValueTypeString, false, false);
        }
        return chooser;
    }
    void TearDown() override
    {
        for (auto& part : fClose)
            part->Close();
        owner->Close();
    }
    std::string Storage(TKFChooserPart* chooser)
    {
        TKRDynamicString text;
        chooser->FindPartByIDPtr(KFCode("stor"), nullptr)->GetValue(&text, KFValueTypeString);
        return Str(text);
    }

    KFRegistryScope scope;
    TClassRegister<TKFLeafPart> registerLeaf;
    TClassRegister<TKFNodePart> registerNode;
    TClassRegister<TKFStaticTextPart> registerText;
    TClassRegister<TKFChooserPart> registerChooser;
    TKRCountedPtr<Owner> owner = Owner::Make();
    std::vector<TKRCountedPtr<TKFChooserPart>> fClose;
};

TEST_F(Chooser, ANewChooserWritesItsKeysAfterTheNodePartsInOrder)
{
    TKRCountedPtr<TKFChooserPart> part;
    TKFChooserPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFChooserPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("ChPt"));
    EXPECT_EQ(Tokens(part, false), Tokens(part, true) + "Trig ''''\r\nStor ''''\r\nChKn File\r\n"
                                                        "Titl \"\"\r\nFtyp 0\r\nDFtp ****\r\n");
    part->Close();
}

TEST_F(Chooser, FileTypesReadWithAndWithoutCommasAndAreWrittenWithThem)
{
    const std::string keys[] = {"Ftyp 2,TEXT,PICT\r\n", "Ftyp 2 TEXT PICT\r\n",
                                "Ftyp 2,TEXT PICT\r\n"};
    for (const std::string& ftyp : keys) {
        TKRCountedPtr<TKFChooserPart> chooser =
            Read(ChooserRecord("Trig trig\r\nStor stor\r\nChKn FilS\r\nTitl \"Save as:\"\r\n" +
                               ftyp + "DFtp TEXT\r\n"));
        ASSERT_TRUE(chooser) << ftyp;
        EXPECT_EQ(chooser->GetTrigger(), KFCode("trig"));
        EXPECT_EQ(chooser->GetStorage(), KFCode("stor"));
        EXPECT_EQ(chooser->GetKind(), KFChooseFileToSave);
        EXPECT_EQ(Str(chooser->GetTitle()), "Save as:");
        ASSERT_EQ(chooser->GetFileTypes().GetCount(), 2u) << ftyp;
        EXPECT_EQ(chooser->GetFileTypes()[0], KFCode("TEXT"));
        EXPECT_EQ(chooser->GetFileTypes()[1], KFCode("PICT"));
        EXPECT_EQ(chooser->GetDefaultType(), KFCode("TEXT"));
        EXPECT_EQ(Tokens(chooser, false),
                  Tokens(chooser, true) + "Trig trig\r\nStor stor\r\nChKn FilS\r\n"
                                          "Titl \"Save as:\"\r\nFtyp 2,TEXT,PICT\r\nDFtp TEXT\r\n");
    }
}

TEST_F(Chooser, ItsValueIsItsStoragesAndWithoutOneTheLeafPartsOwn)
{
    TKRCountedPtr<TKFChooserPart> chooser = Read(ChooserRecord("Stor stor\r\n"), "first");
    ASSERT_TRUE(chooser);
    TKRDynamicString text;
    chooser->GetValue(&text, KFValueTypeString);
    EXPECT_EQ(Str(text), "first");
    const TKRDynamicString second("second");
    chooser->SetValue(&second, KFValueTypeString, true, false);
    EXPECT_EQ(Storage(chooser), "second");

    // A storage ID that names the chooser itself is no storage.
    TKRCountedPtr<TKFChooserPart> self = Read(ChooserRecord("Stor choo\r\n"));
    ASSERT_TRUE(self);
    TKRDynamicString untouched("untouched");
    self->GetValue(&untouched, KFValueTypeString);
    EXPECT_EQ(Str(untouched), "untouched");
}

TEST_F(Chooser, AFolderTriggerFillsTheStorageAndTellsOfBothChanges)
{
    KRScriptedFileDialog dialogs;
    dialogs.ChooseFolder("C:\\Chosen\\");
    TKRCountedPtr<TKFChooserPart> chooser =
        Read(ChooserRecord("Trig trig\r\nStor stor\r\nChKn Fldr\r\nTitl \"Pick a folder\"\r\n"));
    ASSERT_TRUE(chooser);
    Report(chooser, KFCode("trig"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].folder);
    EXPECT_EQ(dialogs.shown[0].prompt, "Pick a folder");
    EXPECT_EQ(Storage(chooser), "C:\\Chosen\\");
    // The chooser's own change (a static text storage tells of none); the trigger's went
    // no further.
    EXPECT_EQ(owner->changes, std::vector<std::string>{"choo"});
}

TEST_F(Chooser, TheOpenDialogStartsAtTheStoragesPathWithAnyType)
{
    KRScriptedFileDialog dialogs;
    dialogs.Choose("C:\\Work\\b.txt");
    TKRCountedPtr<TKFChooserPart> chooser =
        Read(ChooserRecord("Trig trig\r\nStor stor\r\nTitl \"Open:\"\r\n"));
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->GetKind(), KFChooseFileToOpen);
    Report(chooser, KFCode("trig"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const KRScriptedFileDialog::Shown& shown = dialogs.shown[0];
    EXPECT_FALSE(shown.save);
    EXPECT_FALSE(shown.folder);
    EXPECT_EQ(shown.prompt, "Open:");
    EXPECT_EQ(shown.initialPath, "C:\\Work\\a.txt");
    EXPECT_EQ(shown.initialType, KRAnyFileType);
    EXPECT_EQ(shown.typeCount, 0u) << "no file types offer none";
    EXPECT_EQ(Storage(chooser), "C:\\Work\\b.txt");
    EXPECT_EQ(owner->changes, std::vector<std::string>{"choo"});

    // The save dialog the same way.
    TKRCountedPtr<TKFChooserPart> saver =
        Read(ChooserRecord("Trig trig\r\nStor stor\r\nChKn FilS\r\n"), "C:\\Out\\x.dat");
    ASSERT_TRUE(saver);
    dialogs.Choose("C:\\Out\\y.dat");
    Report(saver, KFCode("trig"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(dialogs.shown[1].save);
    EXPECT_EQ(dialogs.shown[1].initialPath, "C:\\Out\\x.dat");
    EXPECT_EQ(Storage(saver), "C:\\Out\\y.dat");
}

TEST_F(Chooser, ACancelledDialogChangesNothingAndTellsNothing)
{
    struct Case {
        const char* kind;
    } cases[] = {{"File"}, {"FilS"}, {"Fldr"}, {"Othr"}};
    for (const Case& c : cases) {
        KRScriptedFileDialog dialogs;
        dialogs.Cancel();
        TKRCountedPtr<TKFChooserPart> chooser =
            Read(ChooserRecord(std::string("Trig trig\r\nStor stor\r\nChKn ") + c.kind + "\r\n"));
        ASSERT_TRUE(chooser);
        owner->changes.clear();
        Report(chooser, KFCode("trig"));
        EXPECT_EQ(Storage(chooser), "C:\\Work\\a.txt") << c.kind;
        EXPECT_TRUE(owner->changes.empty()) << c.kind;
        EXPECT_EQ(dialogs.shown.size(), std::string(c.kind) == "Othr" ? 0u : 1u) << c.kind;
    }
}

TEST_F(Chooser, WithoutAStorageTheTriggerRaisesLine150AndOtherMessagesPassOn)
{
    KRScriptedFileDialog dialogs;
    TKRCountedPtr<TKFChooserPart> chooser =
        Read(ChooserRecord("Trig trig\r\nStor none\r\nChKn Fldr\r\n", false));
    ASSERT_TRUE(chooser);
    const TKRException e = RaisedBy([&] { Report(chooser, KFCode("trig")); });
    EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    EXPECT_STREQ(e.GetSourceFile(), "krf/compositeparts/KFChooserPart");
    EXPECT_EQ(e.GetLine(), 150);
    EXPECT_TRUE(dialogs.shown.empty());

    // A change from another child, and another message from the trigger, go up.
    TKRCountedPtr<TKFLeafPart> other;
    TKFLeafPart::Create(other);
    other->SetPartID(KFCode("othr"));
    chooser->AddChild(other);
    Report(chooser, KFCode("othr"));
    EXPECT_EQ(owner->changes, std::vector<std::string>{"othr"});
    TKFLeafPart* trigger = chooser->FindPartByIDPtr(KFCode("trig"), nullptr);
    chooser->HandleMessage(KFPartMessageTrackBegin, trigger->AsResponder(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace kfchooserparttest
