// The dialog family and its files over a 'Bfam' component of the component server: the
// connection and each line a missing component raises, the name, icons and file types
// the component gives, its picture shown over the file's own preview, its flavours and
// data, and one open-document action of command 1020 per open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrowserFileTestSupport.h"
#include "KRMemMgr.h"
#include "browser/BrowserDialogFamily.h"
#include "browser/BrowserDialogFile.h"
#include "componentserver/Component.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ComponentTestSupport.h"
#include "core/KFStandardActions.h"
#include "support/StreamTestSupport.h"

namespace {

using namespace browsertest;

// One id serves in three places: the class in the component resource, the family's id, and the
// flavour under which a file offers itself.
constexpr uint32_t kDialogClass = KFCode("Tdlg");

// The browser-family side of the test's 'Bfam' components, scripted by the test.
class TestFamilySide : public TKRCountedObject, public IBrowserFamilyComponent {
public:
    // With answersInterface off, the request falls through to the base class like any unknown one.
    // The component can then be made but not used as a browser family, which is the second way for
    // connecting to fail.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == IID_IBrowserFamilyComponent && answersInterface)
            return KRAnswerInterface<IBrowserFamilyComponent>(slot, this);
        return TKRCountedObject::QueryInterface(id, slot);
    }
    // Both bases declare the counting methods. Sending them to the counted object keeps one count,
    // whichever interface pointer a holder uses.
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void GetName(TKRString& name) override { name.SetCString("Dialog files"); }
    int16_t GetIconBaseId() override { return iconBase; }
    void AddFileTypes(TKRFileTypeList& list) override
    {
        TKRFileTypeRecord record(KFCode("DLGF"), 0);
        record.AddExtension(TKRDynamicString("dlg"));
        list.Add(record);
    }
    // Has three outcomes: true asks for the file's own preview, false with a filled map gives the
    // component's picture, and false with nothing filled means no preview at all.
    bool GetPreview(IKRFile* file, TKRPixelBufferInfo& map, uint8_t& useMask,
                    uint8_t*& mask) override
    {
        TKRDynamicString path;
        file->GetPathName(path);
        // Noted before any of the outcomes, so the test can see how often the component was asked
        // and for which path.
        asked.push_back(Text(path));
        if (ownPreview)
            return true;
        if (givePicture) {
            // Each pixel holds its own index below a full top byte, so a single pixel tells where
            // it came from. Neither this buffer nor the mask is freed here; both leave through the
            // output parameters.
            void* pixels = KRAllocate(64 * 64 * 4);
            for (int32_t i = 0; i < 64 * 64; ++i)
                static_cast<uint32_t*>(pixels)[i] = 0xFF000000u | static_cast<uint32_t>(i);
            // 256 is the length of one row in bytes: 64 pixels of 4 bytes.
            map = TKRPixelBufferInfo(pixels, 256, 64, 64, 32, 32, 4, true, 0);
            mask = static_cast<uint8_t*>(KRAllocate(64 * 64));
            // The mask has one byte per pixel. All are set but the first, so exactly one pixel of
            // the picture is masked out.
            std::memset(mask, 1, 64 * 64);
            mask[0] = 0;
            useMask = 1;
        }
        return false;
    }
    void AddDragFlavors(IKRFile*, TBrowserFlavorList& flavors) override
    {
        flavors.Append(TBrowserFlavor{KFCode("xtra"), 7});
    }
    bool GetDragData(IKRFile*, uint32_t flavor, int32_t, TKRCountedPtr<IKRUnknown>& out) override
    {
        // Refusing other flavours is what lets the file answer for its own.
        if (flavor != KFCode("xtra"))
            return false;
        // The object reaches the unknown interface through both of its bases, so the cast names
        // one of them. The test compares with a pointer made by the same route.
        out = static_cast<TKRCountedObject*>(this);
        return true;
    }
    bool HandlesDoubleClick(IKRFile*) override { return doubleClick; }

    // Switches that a test may turn at any time: the methods read them on each call, so a change
    // also affects components already connected.
    bool answersInterface = true;
    int16_t iconBase = 0;
    bool ownPreview = false;
    bool givePicture = true;
    bool doubleClick = true;
    std::vector<std::string> asked;
};

// The side the next component is made with.
TestFamilySide* gNextSide = nullptr;

// The maker handed to the server. With no side set, the component is left without an
// implementation.
void MakeDialogComponent(TKRCountedPtr<TComponent>& out)
{
    TComponent::Create(out);
    if (gNextSide) {
        // The global is a plain pointer that holds no reference, so one is added before the object
        // is passed on.
        gNextSide->AddRef();
        out->SetImplementation(static_cast<TKRCountedObject*>(gNextSide));
    }
}

class DialogFamily : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The new object's first reference is adopted by fSide, which keeps it alive for the test;
        // the global below merely borrows it.
        TKRCountedPtrOut<TestFamilySide>(&fSide).AdoptNew(new TestFamilySide);
        gNextSide = fSide;
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"D", nullptr}}));
    }
    void TearDown() override
    {
        // Cleared first, so that no component can be made with a side that is about to go away.
        gNextSide = nullptr;
        if (fServer)
            KRDeleteComponentServer();
        // The class resources are released after the server that scanned them, and the base
        // fixture is taken down last.
        fClasses.reset();
        BrowserTest::TearDown();
    }
    // Makes the class known in two steps: the family is registered with its maker, then a resource
    // naming the class is scanned. A server without these steps cannot supply the class, as the
    // first test shows.
    void MakeServer()
    {
        fServer = KRCreateComponentServer();
        fServer->RegisterFamily(TKRString63("Browser kinds"), nullptr,
                                KFBrowserDialogComponentFamily, MakeDialogComponent, 0, -1, 1,
                                false);
        KRTestCOMP record;
        // The family id has to match the one just registered, and the class id is the one the
        // tests connect with.
        record.familyId = KFBrowserDialogComponentFamily;
        record.classId = kDialogClass;
        record.name = "Dialog kind";
        record.classVersion = 1;
        ResourceFileBuilder builder;
        builder.Add(KFCode("COMP"), 128, KRCOMPBytes(record));
        fClasses = std::make_unique<KRScopedResourceImage>(tmp / "classes.rsrc", builder.Build());
        fServer->ScanCOMPResources(nullptr, nullptr, fClasses->Get(), nullptr, 0, nullptr, nullptr);
    }
    // The order matters: Init raises while there is no component, so the connection comes first.
    // The icon base passed here gives way to the one the component reports.
    TKRCountedPtr<TBrowserDialogFamily> Connected(int16_t iconBase = -1)
    {
        TKRCountedPtr<TBrowserDialogFamily> family;
        NewBrowserDialogFamily(kDialogClass, iconBase, family);
        family->ConnectComponent();
        family->Init();
        return family;
    }
    // Makes a file of the family and gives it a path in the folder D. Nothing is written to disk;
    // a test that needs content writes it itself.
    TKRCountedPtr<TBrowserFile> FileOf(TBrowserDialogFamily* family, TBrowserFolder* folder,
                                       const std::string& name)
    {
        TKRCountedPtr<TBrowserFile> file;
        family->CreateFile(folder, file);
        file->SetFile(TKRDynamicString((tmp / ("D\\" + name)).c_str()));
        return file;
    }

    TKRCountedPtr<TestFamilySide> fSide;
    TComponentServer* fServer = nullptr;
    std::unique_ptr<KRScopedResourceImage> fClasses;
    KRRecordedAlerts fRecorded;
};

TEST_F(DialogFamily, EachOperationWithoutItsComponentRaisesAtItsLine)
{
    TKRCountedPtr<TBrowserDialogFamily> family;
    // This family is left unconnected. Making it, and a file of it, works without a component; the
    // calls in the table below are the ones that need one.
    NewBrowserDialogFamily(kDialogClass, -1, family);
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    TKRCountedPtr<TBrowserFile> file = FileOf(family, folder, "a.dlg");
    TBrowserFlavorList flavors;
    TKRCountedPtr<IKRUnknown> data;
    TKRFileTypeList types;
    // Each call is wrapped in a function so that one loop can run them all. The source is checked
    // with the line, since the raises are spread over two files; moving them means changing this
    // table.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* source;
        int32_t line;
    } cases[] = {
        {"connecting without a server", [&] { family->ConnectComponent(); },
         "kfutils/browser/BrowserDialogFamily", 38},
        {"Init", [&] { family->Init(); }, "kfutils/browser/BrowserDialogFamily", 47},
        {"LoadFileTypes", [&] { family->LoadFileTypes(types); },
         "kfutils/browser/BrowserDialogFamily", 60},
        {"AddDragFlavors", [&] { file->AddDragFlavors(flavors); },
         "kfutils/browser/BrowserDialogFile", 129},
        {"GetFlavorData", [&] { file->GetFlavorData(kDialogClass, 0, data); },
         "kfutils/browser/BrowserDialogFile", 140},
        {"HandlesDoubleClick", [&] { file->HandlesDoubleClick(); },
         "kfutils/browser/BrowserDialogFile", 153},
    };
    for (const auto& c : cases) {
        const RaisedError raised = Raised(c.call);
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.what;
        EXPECT_EQ(raised.source, c.source) << c.what;
        EXPECT_EQ(raised.line, c.line) << c.what;
    }
    EXPECT_TRUE(flavors.GetCount() == 0) << "nothing appended before the component is asked";

    // A server without the class, and a class whose component lacks the interface.
    fServer = KRCreateComponentServer();
    // A server that does not know the class raises at the same line as no server at all.
    EXPECT_EQ(Raised([&] { family->ConnectComponent(); }).line, 38);
    // Removed before MakeServer creates the next one, which overwrites the pointer.
    KRDeleteComponentServer();
    MakeServer();
    fSide->answersInterface = false;
    // Now the component is made but refuses the interface, so the raise comes from a later line.
    EXPECT_EQ(Raised([&] { family->ConnectComponent(); }).line, 41);
    // A failed connection leaves the family with no component, and the same family can try again,
    // as the next call does.
    EXPECT_EQ(family->GetComponent(), nullptr);
    fSide->answersInterface = true;
    family->ConnectComponent();
    EXPECT_EQ(family->GetComponent(), static_cast<IBrowserFamilyComponent*>(fSide.Get()));
}

TEST_F(DialogFamily, TheComponentGivesTheNameIconsAndFileTypes)
{
    MakeServer();
    // Icon base 0 from the component: no icons, whatever the family was made with.
    TKRCountedPtr<TBrowserDialogFamily> family = Connected(-1);
    EXPECT_EQ(Text(family->GetName()), "Dialog files");
    for (TKRUIImageDisplay* icon :
         {&family->GetLargeIcon(), &family->GetSmallIcon(), &family->GetWideLargeIcon()}) {
        EXPECT_FALSE(icon->HasImage());
        EXPECT_FALSE(icon->IsImagePending());
    }
    // The family has its id but no name list and no extra id, both -1. Its key is the same -1 seen
    // as an unsigned number.
    EXPECT_EQ(family->GetFamilyId(), kDialogClass);
    EXPECT_EQ(family->GetNameListId(), -1);
    EXPECT_EQ(family->GetExtraId(), -1);
    EXPECT_EQ(family->GetKey(), 0xFFFFFFFFu);
    // A positive base names the three icons.
    fSide->iconBase = 500;
    // A second family is made after the change, so that its Init sees the new base. Both families
    // talk to the same scripted side.
    TKRCountedPtr<TBrowserDialogFamily> withIcons = Connected(-1);
    // The icons are numbered upwards from the base: large 500, small 501, wide large 502.
    EXPECT_EQ(withIcons->GetLargeIcon().GetImageID(), 500);
    EXPECT_EQ(withIcons->GetSmallIcon().GetImageID(), 501);
    EXPECT_EQ(withIcons->GetWideLargeIcon().GetImageID(), 502);

    TKRFileTypeList types;
    family->LoadFileTypes(types);
    ASSERT_EQ(types.GetCount(), 1u);
    EXPECT_EQ(types[0].firstCode, KFCode("DLGF"));

    // The family's files share its component.
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    TKRCountedPtr<TBrowserFile> file = FileOf(family, folder, "a.dlg");
    // CreateFile returns the general file type; the cast shows that a dialog file was made, which
    // is what carries the component.
    auto* dialogFile = dynamic_cast<TBrowserDialogFile*>(file.Get());
    ASSERT_NE(dialogFile, nullptr);
    EXPECT_EQ(dialogFile->GetFamilyComponent(), family->GetComponent());
    EXPECT_EQ(file->GetFamily(), family.Get());
    // This test writes no a.dlg, so both answers are given without the file being on disk.
    EXPECT_TRUE(file->Validate());
    EXPECT_TRUE(file->HasData());
}

TEST_F(DialogFamily, TheComponentsPictureIsShownOverTheFilesOwnPreview)
{
    MakeServer();
    TKRCountedPtr<TBrowserDialogFamily> family = Connected();
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    folder->SetPath(TKRDynamicString((tmp / "D").c_str()));
    // The file's own preview is a wide one, 86 by 64, so its layout differs from that of the
    // component's 64 by 64 picture and shows which of the two was taken.
    const std::vector<uint8_t> own = PixelBytes(86 * 64, FixturePlane);
    ASSERT_TRUE(KRWriteWholeFile(tmp / "D\\a.dlg", "\xEF\xBB\xBF"
                                                   "Prev {\r\nTVPr {\r\n" +
                                                       PlanesText(own) + "\r\n}\r\n}\r\n"));
    TKRCountedPtr<TBrowserFile> file = FileOf(family, folder, "a.dlg");
    file->LoadHeader();
    ASSERT_NE(file->GetPreview(), nullptr);
    // One load asks the component exactly once, with the file's full path.
    EXPECT_EQ(fSide->asked, std::vector<std::string>{tmp / "D\\a.dlg"});
    const TBrowserPreview& picture = *file->GetPreview();
    EXPECT_EQ(picture.GetLayout(), 0) << "the component's square picture";
    // The masked pixel comes out white; unmasked it would have been 0xFF000000, its index being 0.
    EXPECT_EQ(*picture.GetPixelInfo().GetPixelAddress32(0, 0), 0xFFFFFFFFu) << "masked";
    // Column 5 of row 1 is index 64 + 5 = 69, so the rows have kept their order.
    EXPECT_EQ(*picture.GetPixelInfo().GetPixelAddress32(5, 1), 0xFF000000u | 69u);

    // Asked to show the file's own block, the component gets it.
    fSide->ownPreview = true;
    file->DropPreview();
    file->LoadHeader();
    ASSERT_NE(file->GetPreview(), nullptr);
    EXPECT_EQ(file->GetPreview()->GetLayout(), 1);
    // 22016 is 86 * 64 pixels of 4 bytes, and the bytes must match those stored in the file.
    EXPECT_EQ(std::vector<uint8_t>(file->GetPreview()->GetPixels(),
                                   file->GetPreview()->GetPixels() + 22016),
              own);
    // Neither: no preview at all.
    fSide->ownPreview = false;
    fSide->givePicture = false;
    // This time the preview is not dropped first: loading itself has to clear the earlier one,
    // even though the file still contains its own block.
    file->LoadHeader();
    EXPECT_EQ(file->GetPreview(), nullptr);
}

TEST_F(DialogFamily, OpeningPostsOneOpenActionOfCommand1020)
{
    MakeServer();
    TKRCountedPtr<TBrowserDialogFamily> family = Connected();
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    folder->SetPath(TKRDynamicString((tmp / "D").c_str()));
    ASSERT_TRUE(KRWriteWholeFile(tmp / "D\\a.prs", ""));
    // Loads the file types, so that the name a.prs can be resolved to a type of its own. The
    // component's type is DLGF, so the PRST found below cannot have come from it.
    KRLoadFileTypeResource(7778, *KRGetFileTypeRegistry());
    TKRCountedPtr<TBrowserFile> file = FileOf(family, folder, "a.prs");
    // The actions are left waiting between the passes, so the count grows by one per open and the
    // newest stands at opens - 1.
    for (uint32_t opens = 1; opens <= 2; ++opens) {
        file->Open();
        ASSERT_EQ(app->CountDeferredActions(), opens);
        auto* action = dynamic_cast<TKFOpenDocAction*>(app->GetDeferredAction(opens - 1));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetCommand(), 1020);
        EXPECT_EQ(action->GetFileType(), KFCode("PRST")) << "the file's own type";
        EXPECT_FALSE(action->RemembersFolder());
        EXPECT_FALSE(action->GetOpenFlag());
        EXPECT_TRUE(action->IsSaveAsOnly());
        TKRDynamicString path;
        // The action carries the file itself; its path must be that of the file opened.
        action->GetFile()->GetPathName(path);
        EXPECT_EQ(Text(path), tmp / "D\\a.prs");
    }
    // The component is asked on each call, so changing its answer changes the file's at once.
    fSide->doubleClick = false;
    EXPECT_FALSE(file->HandlesDoubleClick());
    fSide->doubleClick = true;
    EXPECT_TRUE(file->HandlesDoubleClick());
}

TEST_F(DialogFamily, FlavoursAndDataComeFromTheComponentThenTheFile)
{
    MakeServer();
    TKRCountedPtr<TBrowserDialogFamily> family = Connected();
    TKRCountedPtr<TBrowserFolder> folder;
    NewBrowserFolder(nullptr, true, folder);
    TKRCountedPtr<TBrowserFile> file = FileOf(family, folder, "a.dlg");
    TBrowserFlavorList flavors;
    file->AddDragFlavors(flavors);
    // In the list the file's own flavour comes first, with value 0, and the component's is
    // appended after it.
    ASSERT_EQ(flavors.GetCount(), 2u);
    EXPECT_EQ(flavors[0].flavor, kDialogClass);
    EXPECT_EQ(flavors[0].value, 0u);
    EXPECT_EQ(flavors[1].flavor, KFCode("xtra"));
    TKRCountedPtr<IKRUnknown> data;
    // For data the component is asked first. It accepts this flavour, so the object returned is
    // the component's side.
    EXPECT_TRUE(file->GetFlavorData(KFCode("xtra"), 0, data));
    EXPECT_EQ(data.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(fSide.Get())));
    // The component refuses this one, so the file answers, with itself as the data.
    EXPECT_TRUE(file->GetFlavorData(kDialogClass, 0, data));
    EXPECT_EQ(data.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(file.Get())));
    // Neither of them knows this flavour, which gives false and not an error.
    EXPECT_FALSE(file->GetFlavorData(KFCode("othr"), 0, data));
}

} // namespace
