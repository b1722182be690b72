// What a browser file already answers from its folder (path, file object, family and
// description), and that everything else it does is refused as not built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "parts/KFDragDrop.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

class BrowserFiles : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        fGroup = Group();
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\Some file.prs", "x"}}));
        fFolder = Folder(fGroup, tmp / "F");
        fFolder->SetFamilyObject(fFamily);
    }
    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TBrowserFolder> fFolder;
};

TEST_F(BrowserFiles, ThePathIsTheFoldersAndTheNameAndTheDescriptionComesFromTheFile)
{
    TestFile file(fFolder, fFamily);
    const RaisedError unnamed = Raised([&] {
        TKRDynamicString path;
        file.GetPath(path);
    });
    EXPECT_EQ(unnamed.code, KRErrBadParameter);
    EXPECT_EQ(unnamed.line, 117);
    EXPECT_EQ(unnamed.source, "kfutils/browser/BrowserFile");

    file.SetFile(TKRDynamicString((tmp / "elsewhere\\Some file.prs").c_str()));
    EXPECT_EQ(Text(file.GetFileName()), "Some file.prs");
    TKRDynamicString path;
    file.GetPath(path);
    EXPECT_EQ(Text(path), tmp / "F\\Some file.prs") << "the folder's path, not the one given";
    TKRCountedPtr<IKRFile> object;
    file.GetFile(object);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->Exists());
    EXPECT_EQ(file.GetFamily(), fFamily.Get());
    file.LoadDescription();
    EXPECT_EQ(Text(file.GetDisplayName()), "Some file");
    EXPECT_TRUE(file.GetComment().IsEmpty());
    EXPECT_FALSE(file.IsDemo());
}

TEST_F(BrowserFiles, EveryOtherOperationIsRefusedAsNotBuilt)
{
    TKRCountedPtr<TBrowserFile> held;
    TKRCountedPtrOut<TBrowserFile>(&held).AdoptNew(new TestFile(fFolder, fFamily));
    TBrowserFile& file = *held;
    file.SetFile(TKRDynamicString("Some file.prs"));
    TKRDynamicString text;
    TKRRect rect;
    TBrowserFlavorList flavors;
    TKRCountedPtr<IKRUnknown> object;
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"SetNameAndComment", [&] { file.TBrowserFile::SetNameAndComment(text, text); }},
        {"Resave", [&] { file.TBrowserFile::Resave(); }},
        {"GetImageRect", [&] { file.TBrowserFile::GetImageRect(0, 7777, rect); }},
        {"Draw", [&] { file.TBrowserFile::Draw(nullptr, rect, 0, 7777, nullptr); }},
        {"HandlesDoubleClick", [&] { file.HandlesDoubleClick(); }},
        {"AddDragFlavors", [&] { file.AddDragFlavors(flavors); }},
        {"GetFlavorData", [&] { file.GetFlavorData(kTestFamilyId, 0, object); }},
        {"DragEnded", [&] { file.DragEnded(); }},
        {"ReadFrom", [&] { file.ReadFrom(nullptr); }},
        {"WriteTo", [&] { file.WriteTo(nullptr); }},
        {"CopyOrMoveTo", [&] { file.CopyOrMoveTo(fFolder, true, false); }},
        {"EditNameAndComment", [&] { file.EditNameAndComment(); }},
        {"DeleteFile", [&] { file.DeleteFile(false); }},
        {"Duplicate", [&] { file.Duplicate(text, false); }},
        {"EditInfo", [&] { file.EditInfo(); }},
        {"Save", [&] { file.Save(false); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raised(c.second).code, KRErrInterfaceNotImplemented) << c.first;
    EXPECT_EQ(KRReadWholeFile(tmp / "F\\Some file.prs"), "x") << "nothing touched the file";
    // A dropped file of the folder's own family is taken, which is not built either.
    EXPECT_EQ(Raised([&] {
                  TKRCountedPtr<TBrowserFolder> other = Folder(fGroup, tmp / "G");
                  other->SetFamilyObject(fFamily);
                  other->TakeFile(&file, true);
              }).code,
              KRErrInterfaceNotImplemented);
    EXPECT_EQ(file.GetFolder(), fFolder.Get());
}

// A drag that hands out one browser file for the family's flavour.
class OneFileDrag : public TKRCountedObject, public IKFDropCandidate {
public:
    explicit OneFileDrag(TBrowserFile* file) : fFile(file) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return TKRCountedObject::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    int32_t GetFlavorData(uint32_t flavor, int32_t reserved, void*& data) override
    {
        asked.push_back(flavor);
        modes.push_back(reserved);
        if (flavor != kTestFamilyId)
            return 1;
        data = static_cast<IKRUnknown*>(fFile);
        return 0;
    }
    IKRUnknown* GetSource(IKRUnknown*& source) override { return source = nullptr; }
    void GetFlavors(TKRArray<uint32_t>&) override {}

    std::vector<uint32_t> asked;
    std::vector<int32_t> modes;

private:
    TBrowserFile* fFile;
};

TEST_F(BrowserFiles, ADropOfTheFoldersOwnFileIsRefusedAndOtherDataBecomesANewFile)
{
    TKRCountedPtr<TBrowserFile> file;
    fFolder->AddFile(TKRDynamicString((tmp / "F\\Some file.prs").c_str()), file, false, false);
    ASSERT_NE(file, nullptr);
    OneFileDrag drag(file);
    EXPECT_FALSE(fFolder->AcceptDrop(&drag, kTestFamilyId, 1));
    EXPECT_EQ(drag.modes, (std::vector<int32_t>{1}));
    // Into another folder: taken, which copies or moves (not built yet).
    TKRCountedPtr<TBrowserFolder> other = Folder(fGroup, tmp / "G");
    other->SetFamilyObject(fFamily);
    EXPECT_EQ(Raised([&] { other->AcceptDrop(&drag, kTestFamilyId, 1); }).code,
              KRErrInterfaceNotImplemented);
    EXPECT_EQ(fFolder->GetFiles().GetCount(), 1u) << "nothing moved, nothing removed";
    // Data of another flavour: the family makes a file and lets the person name it.
    EXPECT_EQ(Raised([&] { other->AcceptDrop(&drag, KFCode("Comp"), 0); }).code,
              KRErrInterfaceNotImplemented);
    EXPECT_EQ(other->GetFiles().GetCount(), 0u) << "the caller refreshes the folder";
}

} // namespace
