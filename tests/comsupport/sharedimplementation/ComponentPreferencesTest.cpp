/*
 * Exercises a registry that keeps component settings as text blocks in one file, by writing files
 * byte for byte, reading them in and comparing what is written back. An entry begins as saved
 * text; the first request for its preferences makes a component through the component server,
 * reads the text into that component's parameters and drops the text. From then on a write takes
 * the block from the live object, while entries nobody asked for go back out as their saved text.
 * The fixture needs the server, the family and the settings maker in place before a registry is
 * asked for preferences. The parameters object is shared: the component holds it, and the settings
 * object reads and writes through it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRComponentRecord.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRResourceFile.h"
#include "KRTokenValues.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentFamily.h"
#include "componentserver/ComponentServer.h"
#include "sharedimplementation/ComponentPreferences.h"
#include "support/KRFailingFileFactory.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace componentpreferencestest {

constexpr uint32_t kValue = FourCC("Valu");

// What a preferences component keeps: one value.
class Parameters final : public TKRCountedObject {
public:
    int32_t value = 0;
    // Makes the next write of these settings raise, so a test can spoil one entry and leave its
    // neighbours alone.
    bool failWrite = false;
};

class Settings final : public TPreferencesSettings {
public:
    explicit Settings(Parameters* parameters) : fParameters(parameters) {}
    // Takes one key and its value at a time, so a value read before a later error in the block
    // stays in the parameters. Unknown keys go to the base.
    void ReadToken(uint32_t key, TKRiostream& stream) override
    {
        if (key == kValue)
            fParameters->value = KRReadTokenLong(stream);
        else
            TKRStreamBased::ReadToken(key, stream);
    }
    void WriteTokens(TKRiostream& stream) override
    {
        // Raises before a byte of the value is written.
        if (fParameters->failWrite)
            KR_THROW(KRErrFailed);
        KRWriteLongToken(stream, kValue, fParameters->value);
    }

private:
    TKRCountedPtr<Parameters> fParameters;
};

// Set by a test to make the maker answer null although the component and its interface are there.
// SetUp puts it back, as it outlives a single test.
bool gNoSettings = false;
TPreferencesSettings* MakeSettings(IKRUnknown* object)
{
    if (gNoSettings || !object)
        return nullptr;
    // The cast is unchecked. It holds because the components made here hand out a Parameters
    // object from GetParameters; another component type in this family would need its own maker.
    return new Settings(static_cast<Parameters*>(object));
}

// A component of family 'prfs' that answers the preferences interface itself.
class PrefsComponent final : public TComponent, public IComponentPreferences {
public:
    static void Create(TKRCountedPtr<TComponent>& out)
    {
        // Counts constructions, so a test can tell a kept object from one made anew.
        ++made;
        TKRCountedPtrOut<TComponent>(&out).AdoptNew(new PrefsComponent);
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // Only this id is answered here. Anything else goes to TComponent, which knows nothing of
        // the preferences side.
        if (id == IID_IComponentPreferences)
            return KRAnswerInterface<IComponentPreferences>(slot, this);
        return TComponent::QueryInterface(id, slot);
    }
    // Both counting calls go to TComponent's count, so a pointer to either base keeps the one
    // object alive.
    uint32_t AddRef() override { return TComponent::AddRef(); }
    uint32_t Release() override { return TComponent::Release(); }
    IKRUnknown* GetParameters() override { return fParameters; }

    static inline int made = 0;

private:
    TKRCountedPtr<Parameters> fParameters{new Parameters};
};

// Passes null through, yet most callers use the result at once: a test that isn't about null
// should first be sure the preferences exist. The pointer is borrowed from the component.
Parameters* ParametersOf(IComponentPreferences* preferences)
{
    return preferences ? static_cast<Parameters*>(preferences->GetParameters()) : nullptr;
}

// Builds the exact bytes the registry writes for one entry, so expected files can be compared as
// whole strings. Block(FourCC("Pr01"), 11) gives the start line, "Pr01 {", "Valu 11", "}" and the
// closing line, each followed by the given line end.
std::string Block(uint32_t id, int32_t value, const std::string& end = "\r\n")
{
    // The id goes out highest byte first, each cast keeping the low eight bits after the shift.
    // The closing 0 lets the array be joined as a C string.
    const char key[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
    return "<COMPONENT>" + end + key + " {" + end + "Valu " + std::to_string(value) + end + "}" +
           end + "</COMPONENT>" + end;
}

class Preferences : public testing::Test {
protected:
    void SetUp() override
    {
        KRStartResourceFiles();
        gNoSettings = false;
        PrefsComponent::made = 0;
        // The earlier maker is kept so that TearDown can put it back; the maker is global and
        // would otherwise leak into other tests.
        fBefore = KRSetPreferencesSettingsMaker(MakeSettings);
        TComponentServer* server = KRCreateComponentServer();
        TComponentFamily* family =
            server->RegisterFamily(TKRString63(""), nullptr, KRPreferencesFamily,
                                   PrefsComponent::Create, KRNoClassCode, -1, 1, false);
        // Only these three ids have a class. "Pr03", "None" and "Zzzz" in the tests are ids the
        // server can't make anything for.
        for (uint32_t id : {FourCC("Pr01"), FourCC("Pr02"), FourCC("NoIf")}) {
            TCOMPRecord record;
            record.familyId = KRPreferencesFamily;
            record.classId = id;
            record.classVersion = 1;
            TComponentClass* added = family->AddBuiltInClass(
                record, nullptr, TComponentIdentifiers(), nullptr, 1, nullptr, nullptr);
            // One class whose component has no preferences interface.
            if (id == FourCC("NoIf"))
                added->SetCreationFunction(TComponent::Create);
        }
        fPath = fTmp / "Prefs Components";
        // This only names the file. Nothing is on disk until a test writes it, which is why a test
        // can expect that it doesn't exist.
        KRNewFile(&fFile);
        fFile->SetFullPathName(fPath.c_str(), false);
        KRMakeComponentPreferencesRegistry(fRegistry, fFile);
    }
    void TearDown() override
    {
        // The registry goes before the server, since its entries hold objects made through the
        // server's classes. One test has deleted the server already when this runs.
        fRegistry = nullptr;
        KRDeleteComponentServer();
        KRSetPreferencesSettingsMaker(fBefore);
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
    // on.
    void WriteFile(const std::string& bytes) { ASSERT_TRUE(KRWriteWholeFile(fPath, bytes)); }
    std::string FileText() { return KRReadWholeFile(fPath); }
    // Ids in entry order with duplicates kept, so a comparison checks the file's order too.
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < fRegistry->CountEntries(); ++i)
            ids.push_back(fRegistry->GetEntry(i)->id);
        return ids;
    }

    KRTempFolder fTmp;
    std::string fPath;
    TKRCountedPtr<IKRFile> fFile;
    TKRCountedPtr<TComponentPreferencesRegistry> fRegistry;
    KRPreferencesSettingsMaker fBefore = nullptr;
};

TEST_F(Preferences, TheRegistryIsTheProgramsWhileItLives)
{
    EXPECT_EQ(KRGetComponentPreferencesRegistry(), fRegistry.Get());
    EXPECT_EQ(fRegistry->GetFile(), fFile.Get());
    TKRCountedPtr<TComponentPreferencesRegistry> second;
    // The newest registry takes the global place. When it goes the place is empty: the first
    // registry, though still alive, doesn't come back into it.
    KRMakeComponentPreferencesRegistry(second, fFile);
    EXPECT_EQ(KRGetComponentPreferencesRegistry(), second.Get());
    second = nullptr;
    EXPECT_EQ(KRGetComponentPreferencesRegistry(), nullptr);
    // Reading and writing without a registry do nothing.
    KRReadComponentBlocks();
    KRWriteComponentBlocks();
    EXPECT_FALSE(fFile->Exists());
}

TEST_F(Preferences, TwoBlocksOfOneIdAreTwoEntriesAndTheFirstIsUsed)
{
    WriteFile("text outside blocks\r\n" + Block(FourCC("Pr01"), 11) + "between\r\n" +
              Block(FourCC("Pr01"), 22));
    KRReadComponentBlocks();
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{FourCC("Pr01"), FourCC("Pr01")}));
    EXPECT_STREQ(fRegistry->GetEntry(0)->text, "Pr01 {\r\nValu 11\r\n}\r\n");
    // The size counts the closing zero: "Pr01 {" and its line end are 8 characters, "Valu 11" and
    // its line end 9, the brace and its line end 3, together 20, plus 1.
    EXPECT_EQ(fRegistry->GetEntry(0)->textSize, 21);
    IComponentPreferences* preferences = fRegistry->GetPreferences(FourCC("Pr01"));
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(ParametersOf(preferences)->value, 11);
    EXPECT_EQ(fRegistry->CountEntries(), 2u);
    // The text is used up by the first request. The second entry of the same id keeps its own, so
    // it isn't lost at the next write.
    EXPECT_EQ(fRegistry->GetEntry(0)->text, nullptr);
    EXPECT_EQ(fRegistry->GetEntry(0)->textSize, 0);
    EXPECT_NE(fRegistry->GetEntry(1)->text, nullptr);
}

// Each case is a whole file with the ids it should give. The marker lines must match to the
// character, and a block without its closing line or with only blank lines gives no entry.
TEST_F(Preferences, OnlyWholeBlocksBetweenExactLinesMakeEntries)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"no closing line",
         Block(FourCC("Pr01"), 1) + "<COMPONENT>\r\nPr02 {\r\nValu 2\r\n}\r\n",
         {FourCC("Pr01")}},
        {"a closing line with a space", "<COMPONENT>\r\nPr02 {\r\n}\r\n</COMPONENT> \r\n", {}},
        {"trailing spaces", "<COMPONENT> \r\nPr02 {\r\n}\r\n</COMPONENT>\r\n", {}},
        {"leading spaces", " <COMPONENT>\r\nPr02 {\r\n}\r\n</COMPONENT>\r\n", {}},
        {"other case", "<component>\r\nPr02 {\r\n}\r\n</COMPONENT>\r\n", {}},
        {"nothing after the start", "<COMPONENT>\r\n", {}},
        {"an empty block before a whole one",
         "<COMPONENT>\r\n</COMPONENT>\r\n" + Block(FourCC("Pr02"), 2),
         {FourCC("Pr02")}},
        {"an empty block of blank lines between two",
         Block(FourCC("Pr01"), 1) + "<COMPONENT>\r\n\r\n \r\n</COMPONENT>\r\n" +
             Block(FourCC("Pr02"), 2),
         {FourCC("Pr01"), FourCC("Pr02")}},
        {"empty", "", {}},
    };
    for (const Case& k : cases) {
        WriteFile(k.file);
        // All cases share one registry, so this also shows that a read replaces the earlier
        // entries and doesn't add to them.
        fRegistry->ReadBlocks();
        EXPECT_EQ(Ids(), k.ids) << k.what;
    }
    // The block after an empty one keeps its own settings.
    WriteFile("<COMPONENT>\r\n</COMPONENT>\r\n" + Block(FourCC("Pr02"), 5));
    fRegistry->ReadBlocks();
    ASSERT_EQ(Ids(), std::vector<uint32_t>{FourCC("Pr02")});
    EXPECT_STREQ(fRegistry->GetEntry(0)->text, "Pr02 {\r\nValu 5\r\n}\r\n");
    EXPECT_EQ(ParametersOf(fRegistry->GetPreferences(FourCC("Pr02")))->value, 5);
    // A missing file gives none, and what was read before goes.
    fFile->Delete();
    // Reading a file that isn't there raises nothing; it simply leaves the registry empty.
    fRegistry->ReadBlocks();
    EXPECT_EQ(fRegistry->CountEntries(), 0u);
}

TEST_F(Preferences, EveryLineEndReadsAlike)
{
    for (const std::string end : {"\n", "\r", "\r\n", "\n\r"}) {
        WriteFile(Block(FourCC("Pr02"), 7, end) + Block(FourCC("Pr01"), 8, end));
        fRegistry->ReadBlocks();
        ASSERT_EQ(Ids(), (std::vector<uint32_t>{FourCC("Pr02"), FourCC("Pr01")}));
        // The line ends inside a block are kept as they were found, including the unusual "\n\r",
        // so the saved text can be written back unchanged.
        EXPECT_EQ(std::string(fRegistry->GetEntry(0)->text),
                  "Pr02 {" + end + "Valu 7" + end + "}" + end);
        EXPECT_EQ(ParametersOf(fRegistry->GetPreferences(FourCC("Pr01")))->value, 8);
        EXPECT_EQ(ParametersOf(fRegistry->GetPreferences(FourCC("Pr02")))->value, 7);
    }
}

TEST_F(Preferences, AFileReadAndWrittenAgainKeepsItsBlocks)
{
    // Covers a class nobody has registered and an id that comes twice. No preferences are asked
    // for, so each block must survive as plain text.
    const std::string blocks =
        Block(FourCC("Pr01"), 1) + Block(FourCC("Zzzz"), 2) + Block(FourCC("Pr01"), 3);
    WriteFile(blocks);
    KRReadComponentBlocks();
    KRWriteComponentBlocks();
    EXPECT_EQ(FileText(), blocks);
    // A file of other line ends keeps each saved text as it was, in lines that end CR LF.
    WriteFile(Block(FourCC("Zzzz"), 4, "\n"));
    KRReadComponentBlocks();
    KRWriteComponentBlocks();
    // Only the marker lines get CR LF; the three lines between them keep their bare LF.
    EXPECT_EQ(FileText(), "<COMPONENT>\r\nZzzz {\nValu 4\n}\n</COMPONENT>\r\n");
    // The folder holds the one file, so the write left no helper file behind.
    EXPECT_EQ(fTmp.Names(), std::vector<std::string>{"Prefs Components"});
}

TEST_F(Preferences, AClassTakesItsSavedTextOnceAndWritesItsOwnSettings)
{
    WriteFile(Block(FourCC("Pr01"), 41) + Block(FourCC("Pr02"), 42));
    KRReadComponentBlocks();
    IComponentPreferences* first = fRegistry->GetPreferences(FourCC("Pr01"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PrefsComponent::made, 1);
    EXPECT_EQ(ParametersOf(first)->value, 41);
    // Changed on purpose: were the saved text read again, the value would fall back to 41.
    ParametersOf(first)->value = 99;
    // Asked again: the same object, its text not read again.
    EXPECT_EQ(fRegistry->GetPreferences(FourCC("Pr01")), first);
    EXPECT_EQ(PrefsComponent::made, 1);
    EXPECT_EQ(ParametersOf(first)->value, 99);
    // A class never asked for before: a new entry.
    IComponentPreferences* fresh = fRegistry->GetPreferences(FourCC("Pr03"));
    // "Pr03" has no class, so the answer is null, and the file written below shows no block for
    // it.
    EXPECT_EQ(fresh, nullptr);
    KRWriteComponentBlocks();
    // Both ways of writing in one file: the first block comes from the live object with 99, the
    // second from saved text never touched.
    EXPECT_EQ(FileText(), Block(FourCC("Pr01"), 99) + Block(FourCC("Pr02"), 42));
}

TEST_F(Preferences, APreferencesObjectThatCannotBeHadGivesNullAndKeepsItsText)
{
    const std::string blocks =
        Block(FourCC("None"), 1) + Block(FourCC("NoIf"), 2) + Block(FourCC("Pr02"), 3);
    WriteFile(blocks);
    KRReadComponentBlocks();
    // The second round shows that a failed request neither uses up the text nor adds an entry.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // No class of that id; a component without the interface.
        EXPECT_EQ(fRegistry->GetPreferences(FourCC("None")), nullptr);
        EXPECT_EQ(fRegistry->GetPreferences(FourCC("NoIf")), nullptr);
    }
    // No settings object for it.
    gNoSettings = true;
    // The class and the interface are fine for this id; only the settings object is missing, and
    // that is enough to refuse.
    EXPECT_EQ(fRegistry->GetPreferences(FourCC("Pr02")), nullptr);
    gNoSettings = false;
    EXPECT_EQ(fRegistry->CountEntries(), 3u);
    KRWriteComponentBlocks();
    EXPECT_EQ(FileText(), blocks);
    // Without a server nothing is made and nothing is added.
    KRDeleteComponentServer();
    EXPECT_EQ(fRegistry->GetPreferences(FourCC("Pr01")), nullptr);
    EXPECT_EQ(fRegistry->CountEntries(), 3u);
}

TEST_F(Preferences, SavedSettingsThatDoNotReadAreDroppedAndTheObjectKeepsWhatItRead)
{
    // The inner brace has no key before it and the block is one closing brace short. "Valu 5"
    // stands before that fault, so it is read.
    WriteFile("<COMPONENT>\r\nPr01 {\r\nValu 5\r\n{\r\n}\r\n</COMPONENT>\r\n");
    KRReadComponentBlocks();
    IComponentPreferences* preferences = fRegistry->GetPreferences(FourCC("Pr01"));
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(ParametersOf(preferences)->value, 5);
    EXPECT_EQ(fRegistry->GetEntry(0)->text, nullptr);
    KRWriteComponentBlocks();
    // The faulty text is gone, and the block is written afresh from the object with the value it
    // got.
    EXPECT_EQ(FileText(), Block(FourCC("Pr01"), 5));
}

TEST_F(Preferences, AnEntryWhoseSettingsFailIsLeftOutAndTheOthersWritten)
{
    WriteFile(Block(FourCC("Pr01"), 1) + Block(FourCC("Pr02"), 2));
    KRReadComponentBlocks();
    ParametersOf(fRegistry->GetPreferences(FourCC("Pr01")))->failWrite = true;
    KRWriteComponentBlocks();
    // The failing entry leaves no trace, not even its marker lines, and the write as a whole
    // doesn't raise.
    EXPECT_EQ(FileText(), Block(FourCC("Pr02"), 2));
}

TEST_F(Preferences, AFailingWriteLeavesTheOldFile)
{
    const std::string blocks = Block(FourCC("Pr01"), 1) + Block(FourCC("Pr02"), 2);
    WriteFile(blocks);
    KRReadComponentBlocks();
    ParametersOf(fRegistry->GetPreferences(FourCC("Pr01")))->value = 77;
    {
        KRFailingFileFactory factory;
        factory.failWriteAt = 1;
        // A failing file is reported to the caller, unlike a failing entry, which is skipped.
        EXPECT_THROW(KRWriteComponentBlocks(), TKRException);
        // Proves that the write reached a file of this factory, so the exception can't come from
        // some earlier step.
        EXPECT_FALSE(factory.made.empty());
    }
    EXPECT_EQ(FileText(), blocks);
    EXPECT_EQ(fTmp.Names(), std::vector<std::string>{"Prefs Components"});
    // Written once more, it lands.
    KRWriteComponentBlocks();
    // The failed attempt changed nothing in memory: the 77 is still there to be written.
    EXPECT_EQ(FileText(), Block(FourCC("Pr01"), 77) + Block(FourCC("Pr02"), 2));
}

TEST_F(Preferences, ClearingDropsTheEntriesAndTheFile)
{
    WriteFile(Block(FourCC("Pr01"), 1));
    KRReadComponentBlocks();
    ASSERT_EQ(fRegistry->CountEntries(), 1u);
    fRegistry->Clear();
    EXPECT_EQ(fRegistry->CountEntries(), 0u);
    EXPECT_FALSE(fFile->Exists());
    // Clearing again, with no entries and no file, must be harmless.
    fRegistry->Clear();
}

TEST_F(Preferences, AComponentReachesItsClassesPreferences)
{
    WriteFile(Block(FourCC("Pr02"), 64));
    KRReadComponentBlocks();
    // Declared before the component so that it outlives it; the component is given its address.
    TComponentClass record;
    TKRCountedPtr<TComponent> component;
    TComponent::Create(component);
    component->SetClassRecord(&record);
    // The class record names no preferences id yet, so there is nothing to look up.
    EXPECT_EQ(component->GetPreferences(), nullptr);
    TComponentInfo info;
    info.preferencesId = FourCC("Pr02");
    record.SetInfo(info);
    // The id in the class record leads through the registry to the "Pr02" component, and its
    // parameters come back, not the component itself.
    auto* parameters = static_cast<Parameters*>(component->GetPreferences());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->value, 64);
    EXPECT_EQ(component->GetPreferences(), parameters);
    fRegistry = nullptr;
    EXPECT_EQ(component->GetPreferences(), nullptr);
}

} // namespace componentpreferencestest
