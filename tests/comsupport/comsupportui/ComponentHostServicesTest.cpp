// The host services that reach the component user-interface library and the documents:
// a component's preferences bound to an object's settings, the part that shows a data
// block brought up to date, and the front document's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRFile.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentStreamers.h"
#include "comsupportui/ComponentUIPart.h"
#include "comsupportui/PrefsComponent.h"
#include "core/KFDocument.h"
#include "core/KFFileDocument.h"
#include "sharedimplementation/ComponentPreferences.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFFakeWindow.h"

namespace componenthostservicestest {

// Two service interfaces queried from gShUtilities are driven here against components, parts and
// documents that each test builds for itself. A test calls the service, then checks its answer,
// the effect on the target and, where it matters, that a neighbour or a reference count stayed as
// it was. The component tests call RegisterClasses first, because the fixture's SetUp adds no
// class of its own. The settings maker is shared state outside the fixture: SetUp replaces it and
// TearDown puts the earlier one back.
constexpr uint32_t kSize = FourCC("size");

class HostServices : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        // The setter returns the maker it replaces, kept here for TearDown. With no maker set,
        // BindPreferences answers KRErrNoInterface.
        fBefore = KRSetPreferencesSettingsMaker(KRMakeComponentSettings);
        // A fatal assertion leaves SetUp at once, so the queries below do not go through a null
        // pointer. The test body is then skipped, but TearDown still runs.
        ASSERT_NE(gShUtilities, nullptr);
        gShUtilities->QueryInterface(IID_IShComponentServices, &components);
        gShUtilities->QueryInterface(IID_IShFileTypeServices, &files);
        ASSERT_TRUE(components);
        ASSERT_TRUE(files);
    }
    void TearDown() override
    {
        // Dropped by hand because the members would otherwise live until the fixture object is
        // destroyed, which is after the base TearDown.
        components = nullptr;
        files = nullptr;
        KRSetPreferencesSettingsMaker(fBefore);
        ComponentUITest::TearDown();
    }
    // The preferences class 'Pref' of one number and the plain class 'Face' of two.
    void RegisterClasses()
    {
        KRRegisterPrefsFamily();
        KRTestClass prefs;
        prefs.family = KRPreferencesFamily;
        prefs.classId = FourCC("Pref");
        prefs.name = "Preferences";
        prefs.parameters = {{kSize, FourCC("in32"), 0}};
        AddClass(prefs);
        KRTestClass face;
        face.classId = FourCC("Face");
        face.name = "Face";
        face.parameters = {{FourCC("aaaa"), FourCC("in32"), 0},
                           {FourCC("bbbb"), FourCC("in32"), 4}};
        // The tree record has an entry for both keys, which lets a part showing a Face be searched
        // for its bound part by key. Pref gets no record, as no test here shows it in a part.
        face.node = KRTestTreeRecord({FourCC("aaaa"), FourCC("bbbb")});
        AddClass(face);
        Register();
    }
    // Goes to the component server because the class is found by family as well as id. The result
    // is null if creation or the cast fails, so callers assert it. The local pointer gives up its
    // reference on return, leaving the caller with the only one; the binding test relies on that
    // when it expects a count of 1.
    TKRCountedPtr<TDataComponent> MakePrefs()
    {
        TKRCountedPtr<TComponent> made;
        KRGetComponentServer()->CreateInstance(made, KRPreferencesFamily, FourCC("Pref"));
        return TKRCountedPtr<TDataComponent>(dynamic_cast<TDataComponent*>(made.Get()));
    }
    // Gives a reference into the component's own storage, for reading and writing alike. A write
    // through it goes round the component's interface, so a part showing the component does not
    // follow it.
    static int32_t& Number(TDataComponent* component, uint32_t key)
    {
        return ImplementationOf(component)->Value<int32_t>(key);
    }

    TKRCountedPtr<IShComponentServices> components;
    TKRCountedPtr<IShFileTypeServices> files;
    KRPreferencesSettingsMaker fBefore = nullptr;
};

// ---- BindPreferences

TEST_F(HostServices, BindingPreferencesGivesThemTheObjectsSettingsAndTellsTheComponent)
{
    RegisterClasses();
    TKRCountedPtr<TDataComponent> prefs = MakePrefs();
    TKRCountedPtr<TDataComponent> object = MakePrefs();
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(object);
    Number(prefs.Get(), kSize) = 3;
    Number(object.Get(), kSize) = 12;
    // Taken after the direct writes, so that a higher count later can only come from the binding.
    const int told = ImplementationOf(prefs.Get())->dataChanged;

    EXPECT_EQ(components->BindPreferences(object->AsParameters(), prefs->AsParameters()), KRNoErr);
    EXPECT_EQ(Number(prefs.Get(), kSize), 12) << "the object's settings went in";
    EXPECT_EQ(Number(object.Get(), kSize), 12) << "the object keeps its own";
    EXPECT_GT(ImplementationOf(prefs.Get())->dataChanged, told) << "the component was told";
    EXPECT_TRUE(ImplementationOf(prefs.Get())->GuardsIntact());
    EXPECT_EQ(prefs->GetRefCount(), 1u) << "the link let the preferences go";
    EXPECT_EQ(object->GetRefCount(), 1u);
}

// Every refused call is followed by the same check, so a binding that stopped halfway would show
// up as a changed number or a raised count.
TEST_F(HostServices, BindingPreferencesRefusesWhatItCannotBindAndChangesNothing)
{
    RegisterClasses();
    TKRCountedPtr<TDataComponent> prefs = MakePrefs();
    TKRCountedPtr<TDataComponent> object = MakePrefs();
    TKRCountedPtr<TDataComponent> plain = Make(FourCC("Face"));
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(plain);
    Number(prefs.Get(), kSize) = 3;
    Number(object.Get(), kSize) = 12;
    const int told = ImplementationOf(prefs.Get())->dataChanged;
    const int toldPlain = ImplementationOf(plain.Get())->dataChanged;
    // What the plain component answers when asked for preferences.
    TKRCountedPtr<IComponentPreferences> none;
    // The service should pass on the component's own refusal, so the expected code is asked of the
    // component instead of being written down as a constant.
    const KRErr plainAnswer =
        plain->AsParameters()->QueryInterface(IID_IComponentPreferences, &none);
    ASSERT_NE(plainAnswer, KRNoErr);
    struct Case {
        const char* what;
        IKRUnknown* object;
        IKRUnknown* component;
        KRErr answer;
    } cases[] = {
        {"no object", nullptr, prefs->AsParameters(), KRErrInvalidArgument},
        {"no component", object->AsParameters(), nullptr, KRErrInvalidArgument},
        {"a component without preferences", object->AsParameters(), plain->AsParameters(),
         plainAnswer},
    };
    // The preferences must still hold 3; a 12 would mean the object's settings had gone in despite
    // the error.
    auto unchanged = [&] {
        EXPECT_EQ(Number(prefs.Get(), kSize), 3);
        EXPECT_EQ(ImplementationOf(prefs.Get())->dataChanged, told) << "nobody told";
        EXPECT_EQ(ImplementationOf(plain.Get())->dataChanged, toldPlain);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(components->BindPreferences(c.object, c.component), c.answer);
        unchanged();
    }
    // Without settings objects nothing can move.
    KRSetPreferencesSettingsMaker(nullptr);
    // This is the same kind of pair that binds in the test above, so the missing maker is the only
    // reason left to refuse. TearDown restores the earlier maker.
    EXPECT_EQ(components->BindPreferences(object->AsParameters(), prefs->AsParameters()),
              KRErrNoInterface);
    unchanged();
}

// ---- UpdateComponentPart

TEST_F(HostServices, UpdatingAComponentPartShowsItsDataBlockAgainInThatPartOnly)
{
    RegisterClasses();
    TKRCountedPtr<TDataComponent> first = Make(FourCC("Face"));
    TKRCountedPtr<TDataComponent> second = Make(FourCC("Face"));
    TKRCountedPtr<TComponentUIPart> one, two;
    TComponentUIPart::Create(one);
    TComponentUIPart::Create(two);
    ASSERT_TRUE(one->SetComponent(first->AsParameters(), false, nullptr, false));
    ASSERT_TRUE(two->SetComponent(second->AsParameters(), false, nullptr, false));
    // Reads the number on display, not the one in the component: the part bound to the key is
    // reduced to its leaf and cast to the test value part. The answer -1 means there was no such
    // part, and cannot be mistaken for the 0, 41 and 42 used here.
    auto shown = [](TComponentUIPart* part, uint32_t key) {
        TKRCountedPtr<IKFPart> bound;
        part->FindBoundPart(key, bound);
        auto* value = dynamic_cast<KRTestValuePart*>(TKFLeafPart::FromPart(bound.Get()));
        return value ? value->Get<int32_t>(FourCC("in32")) : -1;
    };
    // The components change their blocks behind the parts' backs.
    Number(first.Get(), FourCC("aaaa")) = 41;
    Number(second.Get(), FourCC("aaaa")) = 42;
    // The component already holds 41 while the part shows 0, so the 41 seen later must come from
    // the update.
    EXPECT_EQ(shown(one.Get(), FourCC("aaaa")), 0);

    // This is the record of the component that was handed in. Finding the part by it shows that
    // the part works on that component itself and not on a copy.
    void* block = ImplementationOf(first.Get())->GetParameterRecord();
    EXPECT_EQ(TComponentUIPart::FindOwnerOfData(block), one.Get());
    const uint32_t held = one->GetRefCount();
    EXPECT_EQ(components->UpdateComponentPart(block), KRNoErr);
    EXPECT_EQ(shown(one.Get(), FourCC("aaaa")), 41);
    EXPECT_EQ(shown(two.Get(), FourCC("aaaa")), 0) << "the other part is left alone";
    EXPECT_EQ(one->GetRefCount(), held) << "the update let the part go again";

    // A block no part shows, none at all, and a part that went.
    int32_t elsewhere = 0;
    EXPECT_EQ(components->UpdateComponentPart(&elsewhere), KRErrBadParameter);
    EXPECT_EQ(components->UpdateComponentPart(nullptr), KRErrInvalidArgument);
    // The component is still held by its pointer after the part closes, so the block itself stays
    // alive. The refusal below is therefore due to the part being gone.
    void* secondBlock = ImplementationOf(second.Get())->GetParameterRecord();
    two->Close();
    two = nullptr;
    EXPECT_EQ(TComponentUIPart::FindOwnerOfData(secondBlock), nullptr);
    EXPECT_EQ(components->UpdateComponentPart(secondBlock), KRErrBadParameter);
    one->Close();
}

// ---- GetFrontDocumentFile

TEST_F(HostServices, TheFrontDocumentsFileIsThatOfTheFrontmostDocumentWindow)
{
    TKRCountedPtr<IKRFile> out;
    EXPECT_EQ(files->GetFrontDocumentFile(nullptr), KRErrInvalidArgument);
    // Asked before this test makes any window; later the answer would depend on the window order.
    EXPECT_EQ(files->GetFrontDocumentFile(&out), KRErrNoImplementation) << "no window";
    EXPECT_FALSE(out);

    auto fileAt = [](const char* path) {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(path, false);
        return file;
    };
    TKRCountedPtr<IKRFile> fileA = fileAt("C:\\docs\\A.txt"), fileB = fileAt("C:\\docs\\B.txt");
    TKRCountedPtr<TKFFileDocument> a, b;
    TKFFileDocument::Create(fileA, a);
    TKFFileDocument::Create(fileB, b);
    TKRCountedPtr<TKFDocument> bare;
    TKFDocument::Create(bare);
    // The palette is added to no document, which makes it the window that the search has to pass
    // over.
    TKRCountedPtr<KFFakeWindow> windowA, windowB, windowBare, palette;
    KFFakeWindow::Create(windowA);
    KFFakeWindow::Create(windowB);
    KFFakeWindow::Create(windowBare);
    KFFakeWindow::Create(palette);
    a->AddWindow(windowA);
    b->AddWindow(windowB);
    bare->AddWindow(windowBare);

    struct Case {
        const char* what;
        std::vector<TKFBaseWindow*> frontLast; // brought to the front in this order
        KRErr answer;
        IKRFile* file;
    } cases[] = {
        {"A in front", {windowA.Get()}, KRNoErr, fileA.Get()},
        {"B in front", {windowB.Get()}, KRNoErr, fileB.Get()},
        {"a window of no document before A", {windowA.Get(), palette.Get()}, KRNoErr, fileA.Get()},
        {"a document without a file in front", {windowBare.Get()}, KRErrNoImplementation, nullptr},
    };
    // The window order carries over from case to case. After the third the palette lies before A,
    // and A before B, so the last case puts the bare document's window in front of them all. It
    // expects an error although A lies behind: a window without a document is passed over, but a
    // document without a file ends the search.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TKFBaseWindow* window : c.frontLast)
            TKFBaseWindow::MoveToFrontOfWindowList(window);
        // Cleared so that the file from the case before cannot pass for this one's answer.
        out = nullptr;
        EXPECT_EQ(files->GetFrontDocumentFile(&out), c.answer);
        EXPECT_EQ(out.Get(), c.file);
    }
    // AddRef returns the raised count, so one less is the count before the call, and Release
    // undoes the probe. The out pointer is empty here, so its reference is not yet included.
    const uint32_t held = fileB->AddRef() - 1;
    fileB->Release();
    TKFBaseWindow::MoveToFrontOfWindowList(windowB);
    ASSERT_EQ(files->GetFrontDocumentFile(&out), KRNoErr);
    EXPECT_EQ(fileB->AddRef() - 1, held + 1) << "handed out with a reference";
    fileB->Release();
    out = nullptr;

    // The window list is reached through static functions and outlives this test, so the windows
    // are taken from their documents and then from the list before the local pointers let them go.
    a->RemoveWindow(windowA);
    b->RemoveWindow(windowB);
    bare->RemoveWindow(windowBare);
    for (KFFakeWindow* window : {windowA.Get(), windowB.Get(), windowBare.Get(), palette.Get()})
        TKFBaseWindow::RemoveFromWindowList(window);
}

} // namespace componenthostservicestest
