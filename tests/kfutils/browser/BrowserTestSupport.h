// What the browser tests share: a family whose files answer every operation the scan
// asks of them, the program's strings and file types as a resource file, a program
// folder in the test's temporary folder, and a database emptied after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileIterator.h"
#include "KRResourceFile.h"
#include "browser/BrowserActions.h"
#include "browser/BrowserDB.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "browser/BrowserGroup.h"
#include "core/KFCode.h"
#include "support/KFTestApplication.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace browsertest {

constexpr uint32_t kFTYP = KFCode("FTYP");
constexpr uint32_t kSTRList = KFCode("STR#");
constexpr uint32_t kTestFamilyId = KFCode("Test");
constexpr uint32_t kOtherFamilyId = KFCode("Othr");
constexpr const char* kDescriptionFile = "Folder Info.txt";

// A file that answers what the scan asks: valid, nothing to load or drop.
class TestFile : public TBrowserComponentFile {
public:
    TestFile(TBrowserFolder* folder, TBrowserFamily* family) : TBrowserComponentFile(folder, family)
    {
    }
    bool Validate() override
    {
        fValid = 1;
        return true;
    }
    void LoadHeader() override {}
    void DropPreview() override { ++drops; }
    void Open() override {}
    void InitInfo() override {}
    bool HasData() override { return false; }
    void TakeData(IKFDropCandidate*, uint32_t, int32_t) override {}
    void SetKind(uint32_t kind) { SetKindCode(kind); }

    int drops = 0;
};

// Records what the browser's actions ask of the part that posted them.
class RecordingPart : public TKRCountedObject, public IBrowserEditPart {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void RelayoutBrowser() override { calls.push_back("relayout"); }
    void RebuildBrowser() override { calls.push_back("rebuild"); }

    std::vector<std::string> calls;
};

// A component family of 'FTYP' 7778 (".prs") whose files are TestFiles.
class TestFamily : public TBrowserComponentFamily {
public:
    TestFamily(uint32_t familyId = kTestFamilyId, int16_t iconBase = -1, uint32_t key = 0)
        : TBrowserComponentFamily(-1, -1, familyId, key, iconBase)
    {
    }
    static TKRCountedPtr<TestFamily> Make(uint32_t familyId = kTestFamilyId, int16_t iconBase = -1,
                                          uint32_t key = 0)
    {
        TKRCountedPtr<TestFamily> family;
        TKRCountedPtrOut<TestFamily>(&family).AdoptNew(new TestFamily(familyId, iconBase, key));
        return family;
    }
    void SetNameForTest(const char* name) { fName.SetCString(name); }
    void CreateFile(TBrowserFolder* folder, TKRCountedPtr<TBrowserFile>& out) override
    {
        TKRCountedPtrOut<TBrowserFile>(&out).AdoptNew(new TestFile(folder, this));
    }
};

inline std::vector<uint8_t> FileTypes(const std::vector<std::pair<std::string, std::string>>& types)
{
    std::vector<uint8_t> v = {0, uint8_t(types.size())};
    for (const auto& t : types) {
        v.insert(v.end(), t.first.begin(), t.first.end());
        v.insert(v.end(), {'x', 0, 0, 0, 0, 1});
        v.insert(v.end(), t.second.begin(), t.second.end());
        v.push_back(0);
    }
    return v;
}

inline std::string Text(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

// A text as the quoted token form writes it: a backslash before each backslash and quote.
inline std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The names in a folder, in the order the platform walks it.
inline std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, folder.c_str(), nullptr, false);
    TKRCountedPtr<IKRFile> entry;
    KRNewFile(&entry);
    for (iterator->First(entry); iterator->HasEntry(); iterator->Next(entry)) {
        TKRDynamicString name;
        entry->GetName(name);
        names.push_back(Text(name));
    }
    return names;
}

inline std::vector<std::string> FileNames(const TBrowserFolder& folder)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < folder.GetFiles().GetCount(); ++i)
        names.push_back(Text(folder.GetFiles()[i]->GetFileName()));
    return names;
}

inline std::vector<std::string> SubfolderNames(const TBrowserFolder& folder)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < folder.GetSubfolders().GetCount(); ++i)
        names.push_back(Text(folder.GetSubfolders()[i]->GetDisplayName()));
    return names;
}

// The application of the test with the browser's resources, its program file in
// "prog" of the temporary folder, and an empty database at the end.
class BrowserTest : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResourceFileBuilder builder;
        AddResources(builder);
        OpenResources(builder);
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"prog", nullptr}, {"prog\\Quillmark.exe", "MZ"}}));
        TKRCountedPtr<IKRFile> program;
        KRNewFile(&program);
        program->SetPathName((tmp / "prog\\Quillmark.exe").c_str(), false);
        KFSetApplicationFile(program);
    }
    void TearDown() override
    {
        TBrowserDB* db = GetBrowserDB();
        db->GetFamilies().SetCount(0);
        db->GetGroups().SetCount(0);
        db->SetCurrentGroupKey(0);
        db->SetViewKind(KFBrowserSmallIcons);
        db->SetPreviewLayout(KFBrowserLayoutWide);
        KFReleaseApplicationFile();
        ApplicationTest::TearDown();
    }
    // The strings and types every browser test reads; a test adds its own first.
    virtual void AddResources(ResourceFileBuilder& builder)
    {
        std::vector<std::string> strings(29, "");
        strings[7] = "Delete ^0?";
        strings[8] = "Replace ^0?";
        strings[9] = "Replace the file ^0?";
        strings[10] = "No component in ^0";
        strings[12] = "Cannot move to ^0";
        strings[13] = "Cannot copy to ^0";
        strings[14] = "Cannot duplicate as ^0";
        strings[15] = "Cannot rename to ^0";
        strings[16] = "Cannot save ^0";
        strings[18] = kDescriptionFile;
        strings[19] = "Names hold none of \\ / : * ? \" < > |";
        strings[21] = "The folder list holds no folders.";
        strings[22] = "The file is not valid.";
        strings[24] = "Save all files again?";
        strings[25] = "Cannot read ^0";
        strings[28] = "No Libraries folder inside a Runtime folder.";
        builder.Add(kSTRList, 7777, KRStringListBytes(strings));
        // The dialogs' standard button titles.
        builder.Add(kSTRList, 10004, KRStringListBytes({"OK", "Cancel"}));
        builder.Add(
            kSTRList, 7780,
            KRStringListBytes({"presets", "brushes", "shapes", "styles", "colours", "tools"}));
        builder.Add(kSTRList, 7781,
                    KRStringListBytes({"Presets shown", "Brushes shown", "Shapes shown",
                                       "Styles shown", "Colours shown", "Tools shown"}));
        builder.Add(kFTYP, 7778, FileTypes({{"PRST", "prs"}}));
    }

    std::string Prog() const { return tmp / "prog\\"; }

    TKRCountedPtr<TestFamily> Registered(uint32_t familyId = kTestFamilyId)
    {
        TKRCountedPtr<TestFamily> family = TestFamily::Make(familyId);
        GetBrowserDB()->AddFamily(family);
        return family;
    }
    TKRCountedPtr<TBrowserGroup> Group(uint32_t key = KFCode("grpA"), bool runtime = false)
    {
        TKRCountedPtr<TBrowserGroup> group;
        TKRCountedPtrOut<TBrowserGroup>(&group).AdoptNew(new TBrowserGroup(0, key, runtime));
        return group;
    }
    TKRCountedPtr<TBrowserFolder> Folder(TBrowserGroup* group, const std::string& path,
                                         bool runtime = false, bool relative = false)
    {
        TKRCountedPtr<TBrowserFolder> folder;
        group->AddFolder(folder, TKRDynamicString(path.c_str()), relative, runtime);
        return folder;
    }
};

} // namespace browsertest
