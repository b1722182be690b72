// The application object: its construction defaults and the process-wide pointer, the
// title-text functions, the memory check and the start-up that it can end, the error
// report, the accessory part's messages, the program's folders and files, the
// low-memory warning, the quit that a window refuses and the standard actions.
#include <gtest/gtest.h>

#include <windows.h>
// The system header's macro would rename the parts' GetClassName.
#undef GetClassName

#include <string>
#include <vector>

#include "windows/KFAlert.h"
#include "parts/KFLeafPart.h"
#include "windows/KFMainFrame.h"
#include "core/KFStandardActions.h"
#include "support/KFTestApplication.h"
#include "windows/KFToolTipBehavior.h"
#include "toolbars/KFToolbarKeyBehavior.h"
#include "KRColorScheme.h"
#include "KRErrorText.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileTypeList.h"
#include "KRFont.h"
#include "KRGlobals.h"
#include "KRMultiprocessing.h"
#include "KRPlatformWindow.h"
#include "KRProgramEntry.h"
#include "KRSharedResource.h"
#include "KRString.h"
#include "KRUIImage.h"
#include "TKRAAGraphicContext.h"
#include "support/KFFakeWindow.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KRScriptedInput.h"
#include "support/KRStandardErrorCapture.h"
#include "support/KRStringListBytes.h"

namespace {

// The sub-folder's path in the folder, which may or may not end with its separator.
std::string InFolder(std::string folder, const std::string& name)
{
    // The empty test has to come first, since back() on an empty string is undefined. "C:\A" and
    // "C:\A\" both give "C:\A\B\" for the name "B", and an empty folder gives "\B\".
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder + name + '\\';
}

// ---- construction

TEST(ApplicationLifetime, ThePointerLivesFromConstructionToDestruction)
{
    // A plain TEST without the fixture: the fixture's own application would already have set the
    // pointer here.
    EXPECT_EQ(KFGetApplication(), nullptr);
    KRStartResourceFiles();
    {
        // The inner block bounds the application's life. Locals go in reverse order, so ref lets
        // go first and app drops the last reference at the closing brace.
        TKRCountedPtr<KFTestApplication> app;
        KFTestApplication::Create(app);
        EXPECT_EQ(KFGetApplication(), app.Get());
        EXPECT_EQ(KFGetApplicationLink(), static_cast<IKFApplicationLink*>(app.Get()));
        EXPECT_EQ(KFGetApplicationOwner(), static_cast<TKFOwner*>(app.Get()));
        EXPECT_EQ(KRGetAsyncQueue(), app->fMainThreadQueue);

        TKRCountedPtr<TKFApplication> ref;
        KFGetApplicationRef(ref);
        EXPECT_EQ(ref.Get(), app.Get());
        // The two references are app and ref. The process-wide pointer adds none, so it cannot
        // keep the application alive.
        EXPECT_EQ(app->GetRefCount(), 2u);
    }
    EXPECT_EQ(KFGetApplication(), nullptr);
    EXPECT_EQ(KFGetApplicationLink(), nullptr);
    EXPECT_EQ(KRGetAsyncQueue(), nullptr) << "the main-thread queue is unregistered";
    TKRCountedPtr<TKFApplication> none;
    KFGetApplicationRef(none);
    EXPECT_EQ(none.Get(), nullptr);
    KRStartResourceFiles();
}

TEST_F(ApplicationTest, ConstructionDefaults)
{
    KFTestApplication& a = *app;
    EXPECT_EQ(a.fProgressWindow.Get(), nullptr);
    EXPECT_EQ(a.fDefaultFileType, FourCC("TEXT"));
    EXPECT_EQ(a.fCreator, FourCC("KRFA"));
    EXPECT_EQ(a.fCommandFileTypes.GetCount(), 0u);
    EXPECT_EQ(a.fDeferredActions.GetCount(), 0u);
    // The interval of -1 is also what an idle pass leaves when memory is ample, so a new
    // application has no warning due.
    EXPECT_EQ(a.fLowMemoryInterval, -1);
    EXPECT_EQ(a.fLowMemoryDelay, 0u);
    EXPECT_FALSE(a.fQuitRequested);
    EXPECT_EQ(a.fIdleState, 2);
    EXPECT_EQ(a.fDeferredDepth, 1);
    EXPECT_EQ(a.fResourceFiles, nullptr);
    EXPECT_EQ(a.fActive, 1);
    EXPECT_TRUE(a.IsApplicationActive());
    EXPECT_EQ(a.fPreferencesFile.Get(), nullptr);
    EXPECT_EQ(a.fCursorUpdatePending, 0);
    EXPECT_EQ(a.fMouseOverPart.Get(), nullptr);
    ASSERT_NE(a.fRecentFiles, nullptr);
    EXPECT_EQ(a.fRecentFiles->GetCount(), 0u);
    ASSERT_NE(a.fOpenFolder.Get(), nullptr);
    ASSERT_NE(a.fSaveFolder.Get(), nullptr);
    // Two separate file objects, so that setting the open folder does not move the save folder.
    EXPECT_NE(a.fOpenFolder.Get(), a.fSaveFolder.Get());
    EXPECT_EQ(KFPathOf(a.fOpenFolder), "");
    EXPECT_EQ(KFPathOf(a.fSaveFolder), "");
    EXPECT_EQ(a.fRecentMenuDirty, 1);
    EXPECT_EQ(a.fMaxRecentFiles, 10);
    EXPECT_EQ(a.fFirstRecentItem, -1);
    EXPECT_EQ(a.fMenusDirty, 1);
    EXPECT_EQ(a.fMenuBarResourceID, 128);
    EXPECT_EQ(a.fExtraMenuBarResourceID, -1);
    EXPECT_EQ(a.fClockWindow.Get(), nullptr);
    EXPECT_EQ(a.fMenuBarFlag, 1);
    EXPECT_EQ(a.fMenuBarPart.Get(), nullptr);
    EXPECT_EQ(a.fMenuBarLayout.Get(), nullptr);
    EXPECT_EQ(a.fNextUtilityCommand, 1800);
    EXPECT_EQ(a.fNextWebCommand, 1900);
    EXPECT_EQ(a.fNextHelpCommand, 2000);
    EXPECT_EQ(a.fPreferencesLoadFailed, 0);
    EXPECT_EQ(a.fSaveStateAtExit, 1);
    EXPECT_EQ(a.fTrackingMouse, 0);
    EXPECT_EQ(a.fThreadsReady, 0);
    EXPECT_EQ(a.fTimedTask, nullptr);
    EXPECT_EQ(a.fAuxiliaryMenuBar.Get(), nullptr);
    EXPECT_EQ(a.fHelpEntriesLoaded, 0);
    EXPECT_EQ(a.fHelpEntries.GetCount(), 0u);
    EXPECT_EQ(a.fDesktopMode, 1);
    EXPECT_EQ(a.fNativeMenuBarOnly, 0);
    EXPECT_EQ(a.fLanguageNames.GetCount(), 0u);
    EXPECT_EQ(a.fLanguageCodes.GetCount(), 0u);
    EXPECT_EQ(a.fWindowsMenuBehavior, nullptr);
    EXPECT_EQ(a.fOpeningDocument, 0);
    EXPECT_EQ(a.fDefaultFolders.GetCount(), 0u);
    EXPECT_EQ(a.fDefaultFolderCopies.GetCount(), 0u);
    EXPECT_EQ(a.fFrontWindow.Get(), nullptr);
    ASSERT_NE(a.GetClipboard(), nullptr);
    EXPECT_EQ(a.fReportingException, 0);
    EXPECT_EQ(a.fLowMemoryAlertShown, 0);
    EXPECT_EQ(a.fStarted, 0);
    EXPECT_EQ(a.fPreferencesWereReset, 0);
    EXPECT_EQ(a.fEventLoopContext, nullptr);
    EXPECT_NE(a.fMainThreadQueue, nullptr);
    EXPECT_EQ(a.GetStartUpError(), KRNoErr);

    const TKFWindowSettings& w = a.fWindowSettings;
    EXPECT_EQ(w.showToolTips, 1);
    EXPECT_EQ(w.clockShown, 0);
    EXPECT_EQ(w.unusedFlag, 0);
    EXPECT_EQ(w.desktopSkin, 0);
    EXPECT_EQ(w.fullScreen, 1);
    EXPECT_EQ(w.mainWindowBounds, TKRRect(50, 50, 690, 530));
    EXPECT_EQ(w.monitorMask, 0x1FFFFu);
    EXPECT_EQ(w.languageCode, FourCC("****"));
    EXPECT_EQ(w.splitWideDisplays, 0);
    EXPECT_EQ(w.plainMouseTracking, 0);
    for (float role : a.fColorSettings.roleValues)
        EXPECT_EQ(role, 0.0f);
    const TKFDisplayOptions& d = a.fDisplayOptions;
    EXPECT_EQ(d.liveDrag, 1);
    EXPECT_EQ(d.windowShow, 1);
    EXPECT_EQ(d.interfaceAnimation, 1);
    EXPECT_EQ(d.desktopGradient, 1);
    EXPECT_EQ(d.dimMode, 0);
}

TEST_F(ApplicationTest, TheApplicationIsAnOwnerOfKindOneAndKeysShownStatesUnderZero)
{
    EXPECT_EQ(app->GetOwnerKind(), 1);
    EXPECT_EQ(app->GetCurrentRoom(), 0);
}

TEST_F(ApplicationTest, TheWarningClockStartsAtConstruction)
{
    // The queued actions and the two global responder pointers are let go before the fixture's
    // application, so that none of them still names it when the second one is made.
    app->DropQueued();
    KFSetRootResponder(nullptr);
    KFSetCurrentOwner(nullptr);
    app = nullptr;
    KRStartResourceFiles();
    // The scripted clock has to be in place before Create, because the constructor reads the tick:
    // 4242 goes in and the first warning time is 4242.
    KRScriptedInput input;
    input.now = 4242;
    KFTestApplication::Create(app);
    EXPECT_EQ(app->fNextLowMemoryWarning, 4242u);
}

// ---- the title texts

struct PlaceholderCase {
    const char* text;
    bool found;
    // The text after the call, with the marks taken out and the words between them kept.
    const char* after;
    // Where the marked words begin once the marks are gone, or -1 when the text has none.
    int32_t start;
    // The length of the text that does not lie between the marks: for "Undo <<<what>>> now" it is
    // 5 for "Undo " and 4 for " now", so 9.
    int32_t outside;
};

TEST(TitlePlaceholder, FindRemovesTheMarksAndMeasuresWhatIsOutside)
{
    // Without closing marks the rest of the text counts as marked, so "Half <<<open" gives start 5
    // and outside 5. An empty text counts as found with 0 and 0, which makes the whole of it
    // replaceable.
    const PlaceholderCase cases[] = {
        {"Untitled <<<x>>>", true, "Untitled x", 9, 9},
        {"<<<Name>>> copy", true, "Name copy", 0, 5},
        {"Undo <<<what>>> now", true, "Undo what now", 5, 9},
        {"Half <<<open", true, "Half open", 5, 5},
        {"", true, "", 0, 0},
        {"Plain text", false, "Plain text", -1, 10},
    };
    for (const PlaceholderCase& c : cases) {
        TKRDynamicString text(c.text);
        // Both start at 99, a value that no case expects, so an output left unset would show.
        int32_t start = 99, outside = 99;
        EXPECT_EQ(KFFindTitlePlaceholder(text, start, outside), c.found) << c.text;
        EXPECT_EQ(KFText(text), c.after) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
        // On a miss start is still set to -1, but outside is not compared, so a caller should rely
        // on it only after a true result.
        if (c.found) {
            EXPECT_EQ(outside, c.outside) << c.text;
        }
    }
}

TEST(TitlePlaceholder, ReplacePutsTheNameWhereTheMarksStood)
{
    TKRDynamicString text("Untitled <<<x>>>");
    int32_t start = 0, outside = 0;
    ASSERT_TRUE(KFFindTitlePlaceholder(text, start, outside));
    // The length to replace follows from the other two: "Untitled x" has 10 characters, 9 of them
    // outside, so 1 character at position 9 gives way to "Report 2". The values must come from a
    // Find on the same text.
    EXPECT_TRUE(KFReplaceTitlePlaceholder(text, TKRDynamicString("Report 2"), start, outside));
    EXPECT_EQ(KFText(text), "Untitled Report 2");

    // Here text follows the marks: "Undo what now" has 13 characters less 9 outside, so the 4 at
    // position 5 are replaced and " now" stays behind the new name.
    TKRDynamicString middle("Undo <<<what>>> now");
    ASSERT_TRUE(KFFindTitlePlaceholder(middle, start, outside));
    EXPECT_TRUE(KFReplaceTitlePlaceholder(middle, TKRDynamicString("Typing"), start, outside));
    EXPECT_EQ(KFText(middle), "Undo Typing now");

    // The outside length of 0 wins over the start: although start is 3, the first three characters
    // go as well.
    TKRDynamicString whole("anything");
    EXPECT_TRUE(KFReplaceTitlePlaceholder(whole, TKRDynamicString("Name"), 3, 0));
    EXPECT_EQ(KFText(whole), "Name") << "outside length 0 replaces the whole text";

    // A start of -1 is what a failed Find leaves, so its result can be passed on unchecked: the
    // call returns false and the text keeps its value.
    TKRDynamicString kept("kept");
    EXPECT_FALSE(KFReplaceTitlePlaceholder(kept, TKRDynamicString("Name"), -1, 2));
    EXPECT_EQ(KFText(kept), "kept");
}

TEST(TitlePlaceholder, AmpersandsAndValidValues)
{
    // Every ampersand goes, a doubled one too, so "&&" does not turn into a literal "&". The
    // spaces on both sides of it stay, hence the two in the result.
    TKRDynamicString text("&File && Edit&");
    KFStripAmpersands(text);
    EXPECT_EQ(KFText(text), "File  Edit");
    // Just 0 and -1 are refused here; another negative such as -2 is valid, so a test for "greater
    // than zero" could not take this function's place.
    EXPECT_FALSE(KFIsValidValue(0));
    EXPECT_FALSE(KFIsValidValue(-1));
    EXPECT_TRUE(KFIsValidValue(1));
    EXPECT_TRUE(KFIsValidValue(-2));
    EXPECT_TRUE(KFIsValidValue(1101));
}

// ---- the memory check and start-up

struct MemoryCase {
    // Chooses the rule: strict has one threshold, the other form has two.
    bool strict;
    uint32_t available;
    int32_t result;
};

TEST_F(ApplicationTest, CheckMemoryByThresholds)
{
    KFScriptedMemory memory;
    // Strict gives 8 below 20000000 and 0 from there on. Otherwise the result is 10 below 3000000,
    // 9 below 5000000 and 0 from there on, so 19999999 fails the strict check and passes the
    // other. The values sit on both sides of each threshold, to catch a "less than" turned into
    // "less or equal".
    const MemoryCase cases[] = {
        {true, 19999999, 8}, {true, 20000000, 0},  {true, 0, 8},
        {false, 0, 10},      {false, 2999999, 10}, {false, 3000000, 9},
        {false, 4999999, 9}, {false, 5000000, 0},  {false, 19999999, 0},
    };
    for (const MemoryCase& c : cases) {
        // The amount is a static member, so it is set again for each case; the memory object above
        // has to stay alive during the calls.
        KFScriptedMemory::available = c.available;
        EXPECT_EQ(app->CheckMemory(c.strict), c.result) << c.strict << " " << c.available;
    }
}

TEST_F(ApplicationTest, AStrictMemoryFailureEndsStartUpWithItsCodeKeptAndNoAlert)
{
    KFScriptedMemory memory;
    KFRecordingAlertPresenter presenter;
    TKRCountedPtr<KFFakeWindow> progress;
    KFFakeWindow::Create(progress);
    // Set before the start-up, so that its failure has a window to close and the fake can count
    // the call.
    app->SetProgressWindow(progress);

    // One below the strict threshold: CheckMemory gives 8, and StartUp turns that into a false
    // result and a kept error code instead of an exception.
    KFScriptedMemory::available = 19999999;
    EXPECT_FALSE(app->StartUp());
    EXPECT_FALSE(app->IsStarted());
    EXPECT_EQ(app->GetStartUpError(), KFErrLowMemoryStrict);
    EXPECT_EQ(presenter.alerts.size(), 0u) << "a failed start-up shows no alert";
    EXPECT_EQ(progress->closeCount, 1) << "the progress window is closed first";
    EXPECT_EQ(app->GetProgressWindow(), nullptr);
    EXPECT_EQ(app->FindBehavior(KFToolTipBehaviorKind), nullptr);

    // The same application is started again. A failed start-up must therefore leave nothing half
    // done: the kept code is reset and the behaviours, absent after the failure, are added now.
    KFScriptedMemory::available = 20000000;
    EXPECT_TRUE(app->StartUp());
    EXPECT_TRUE(app->IsStarted());
    EXPECT_EQ(app->GetStartUpError(), KRNoErr);
    // These two are asserts because the lines below follow the behaviour chain and would go
    // through a null pointer if one were missing.
    ASSERT_NE(app->FindBehavior(KFToolTipBehaviorKind), nullptr);
    ASSERT_NE(app->FindBehavior(KFToolbarKeyBehaviorKind), nullptr);
    EXPECT_EQ(app->GetFirstBehavior()->GetKind(), KFToolTipBehaviorKind) << "'ttip' first";
    EXPECT_EQ(app->GetFirstBehavior()->GetNextBehavior()->GetKind(), KFToolbarKeyBehaviorKind);
}

TEST_F(ApplicationTest, AFailedStartUpLeavesOneLineOnStandardErrorWhenNobodySeesAlerts)
{
    KFScriptedMemory memory;
    KFScriptedMemory::available = 100;
    const std::string path = tmp / "stderr.txt";
    bool started = true;
    {
        // The capture ends with the block, which puts standard error back and completes the file
        // before it is read below.
        KRStandardErrorToFile capture(path);
        ASSERT_TRUE(capture.Redirected());
        // The line is written just when alerts are answered without a person, so this condition is
        // asserted before the start-up is tried.
        ASSERT_TRUE(KFAlertsAnswerAtOnce());
        started = app->StartUp();
    }
    EXPECT_FALSE(started);
    const std::string written = KRReadWholeFile(path);
    // The code appears twice, signed and as its 32 bits: 65536 - 30003 is 35533, which is 8ACD,
    // below an upper half of FFFF.
    EXPECT_EQ(written, "Start-up failed: error -30003 (0xFFFF8ACD)\n");

    // With a presenter that stands for a person nothing is written.
    KFRecordingAlertPresenter presenter;
    {
        // The same path is used again, so an empty file also shows that the first capture's line
        // is not carried over.
        KRStandardErrorToFile capture(path);
        started = app->StartUp();
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(KRReadWholeFile(path), "");
}

TEST_F(ApplicationTest, FileTypesLoadFromTheApplicationsResource)
{
    // One record: 'TEXT' named "Text", no codes, the extension "txt".
    std::vector<uint8_t> ftyp = {0, 1, 'T', 'E', 'X', 'T', 'T', 'e', 'x', 't',
                                 0, 0, 0,   0,   1,   't', 'x', 't', 0};
    ResourceFileBuilder b;
    b.Add(FourCC("FTYP"), 1000, ftyp);
    OpenResources(b);
    TKRFileTypeList list;
    app->LoadFileTypes(KFOpenDocumentCommand, &list);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0].firstCode, FourCC("TEXT"));

    // A try block in place of EXPECT_THROW, because the exception's code, source name and line are
    // checked too. ADD_FAILURE is reached just when nothing was raised.
    try {
        app->LoadFileTypes(KFOpenDocumentCommand, nullptr);
        ADD_FAILURE() << "no list raises";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFApplication");
        // The reported place is pinned along with the code, so it has to stay the same when the
        // function changes around it.
        EXPECT_EQ(e.GetLine(), 4006);
    }

    KFScriptedMemory memory;
    ASSERT_TRUE(app->StartUp());
    // The registry is a different store from the list filled above: LoadFileTypes with a list
    // fills that list, and start-up is what makes the types known to the whole program.
    ASSERT_NE(KRGetFileTypeRegistry(), nullptr);
    EXPECT_NE(KRGetFileTypeRegistry()->Find(FourCC("TEXT")), nullptr) << "start-up loads them";
}

TEST_F(ApplicationTest, StartUpSetsTheNineInterfaceImageColoursFromTheScheme)
{
    // Base colours all different, so that the nine roles' colours are too.
    TKRColorScheme scheme;
    scheme.SetMajorColor(TKRColorRGB16(0x9000, 0x1000, 0x1000));
    scheme.SetMinorColor(TKRColorRGB16(0x1000, 0x9000, 0x1000));
    scheme.SetControlColor(TKRColorRGB16(0x1000, 0x1000, 0x9000));
    scheme.SetHighlightColor(TKRColorRGB16(0x1111, 0x2222, 0x3333));
    scheme.SetBackgroundColor(TKRColorRGB16(0x9000, 0x9000, 0x1000));
    scheme.SetDragColor(TKRColorRGB16(0x4444, 0x5555, 0x6666));
    // The scheme has to be global before StartUp, which copies the colours out of it.
    g_KRColorScheme = scheme;
    KFScriptedMemory memory;
    const bool started = app->StartUp();
    // The default scheme is put back before the assert. ASSERT_TRUE leaves the test on failure,
    // and the altered scheme would then reach the tests that follow.
    g_KRColorScheme = TKRColorScheme();
    ASSERT_TRUE(started);
    // The position is the image colour's index and the value is the scheme's role: index 0 takes
    // role 3, index 5 role 26 and index 8 role 22. The local scheme still has the colours to
    // compare with.
    const int32_t roles[] = {3, 8, 13, 18, 23, 26, 1, 2, 22};
    for (uint32_t index = 0; index < 9; ++index) {
        ASSERT_NE(KRGetUIImageColor(index), nullptr) << index;
        EXPECT_EQ(*KRGetUIImageColor(index), scheme.GetRoleColor(roles[index])) << index;
    }
}

TEST_F(ApplicationTest, ShutDownServicesReleasesTheRandomKey)
{
    KRSetRandomSeed(99);
    app->ShutDownServices();
    // The seed is process-wide state. If it outlived the shutdown, the first number would follow
    // from 99 and not be the 12345 of an unseeded generator.
    EXPECT_EQ(KRRandom(), 12345u) << "the seed went with its key";
}

TEST_F(ApplicationTest, ShutDownServicesShutsTheRendererAndTheFontListDown)
{
    // Two rows of two pixels at 4 bytes each: 8 bytes a row and 16 in all, just what the four
    // values hold.
    uint32_t pixels[4] = {0, 0, 0, 0};
    TKRPixelBufferInfo info{};
    info.base = pixels;
    info.rowBytes = 8;
    info.rowStep = 8;
    info.width = 2;
    info.height = 2;
    info.depth = 32;
    info.bytesPerPixel = 4;
    info.topDown = 1;
    info.valid = 1;
    (new TKRAAGraphicContext(&info))->Release();
    // Making one context is enough to create the shared scan converter. It outlives the context,
    // which is released at once, so the shutdown has something to free.
    ASSERT_NE(KRSharedScanConverter(), nullptr);
    // A font list held here as well: the shutdown gives the global's reference back.
    auto* list = new TFontList;
    list->AddRef();
    KRSetFontList(list);
    // Read after KRSetFontList, so the count already includes the global's reference; the shutdown
    // has to take away exactly one.
    const uint32_t before = list->GetRefCount();
    app->ShutDownServices();
    EXPECT_EQ(KRSharedScanConverter(), nullptr);
    EXPECT_EQ(list->GetRefCount(), before - 1);
    list->Release();
}

// Two cached objects, one also held here.
void CacheTwo(TKRCountedPtr<TKRSharedResource>& held)
{
    // After the loop object 2 has no holder but the cache, while object 1 is also held by the
    // caller. That difference is what a purge goes by.
    for (int16_t id : {1, 2}) {
        auto* object = new TKRSharedResource(id, FourCC("tsAP"), false);
        object->Register(10);
        if (id == 1)
            held = object;
        // Gives up the reference that came with new; from here the registered object lives by the
        // cache's reference.
        object->Release();
    }
}

TEST_F(ApplicationTest, ClosingTheProgressWindowPurgesAndShutdownReleasesTheCache)
{
    // The cache is shared by the whole process, so it is emptied first to make the counts of 2 and
    // 1 below exact.
    KRReleaseAllSharedResources();
    TKRCountedPtr<TKRSharedResource> held;
    CacheTwo(held);
    // With no progress window set the call does nothing, not even the purge, so both objects are
    // still listed.
    app->CloseProgressWindow();
    EXPECT_EQ(KRFindSharedResourceList(FourCC("tsAP"))->GetCount(), 2u) << "no window, no purge";

    TKRCountedPtr<KFFakeWindow> progress;
    KFFakeWindow::Create(progress);
    app->SetProgressWindow(progress);
    // Now there is a window, so closing it also purges: object 2 goes because the cache alone held
    // it, and object 1 stays.
    app->CloseProgressWindow();
    EXPECT_EQ(progress->closeCount, 1);
    ASSERT_EQ(KRFindSharedResourceList(FourCC("tsAP"))->GetCount(), 1u);
    EXPECT_EQ(KRFindSharedResourceList(FourCC("tsAP"))->GetAt(0), held.Get());

    // Unlike the purge, the shutdown also lets go of objects that are held elsewhere and removes
    // the list itself, so the lookup gives null and not an empty list.
    app->ShutDownServices();
    EXPECT_EQ(KRFindSharedResourceList(FourCC("tsAP")), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1u) << "held here, it lives on";
}

TEST_F(ApplicationTest, CommandFileTypesAreKeptPerCommand)
{
    // Starts at 0 to show that an unknown command writes '****' to the output and does not leave
    // it as it was.
    uint32_t type = 0;
    app->GetCommandFileType(1020, type);
    EXPECT_EQ(type, FourCC("****"));
    app->SetCommandFileType(1020, FourCC("TEXT"));
    app->SetCommandFileType(1021, FourCC("PICT"));
    // The second value for 1020 replaces 'TEXT' in its pair and adds none, so two commands make
    // two pairs after three calls.
    app->SetCommandFileType(1020, FourCC("rsrc"));
    app->GetCommandFileType(1020, type);
    EXPECT_EQ(type, FourCC("rsrc"));
    app->GetCommandFileType(1021, type);
    EXPECT_EQ(type, FourCC("PICT"));
    EXPECT_EQ(app->fCommandFileTypes.GetCount(), 2u) << "one pair per command";
}

TEST_F(ApplicationTest, TheNotificationCallbackForwardsToTheApplication)
{
    // The callback is a free function that finds the application through the process-wide pointer.
    // It hands on the number and returns 1, or 0 once that pointer is null.
    EXPECT_EQ(KFApplicationNotificationCallback(5, 0), 1);
    EXPECT_EQ(app->notifications, std::vector<int32_t>({5}));
    app->DropQueued();
    KFSetRootResponder(nullptr);
    KFSetCurrentOwner(nullptr);
    app = nullptr;
    EXPECT_EQ(KFApplicationNotificationCallback(6, 0), 0) << "no application";
}

// ---- the error report

class ErrorReports : public ApplicationTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it provides the application and what OpenResources
        // needs.
        ApplicationTest::SetUp();
        // The error texts: enough entries for every index asked for, each its number.
        std::vector<std::string> errors;
        // Entry i has the text "E" and i, so the text in an alert tells which index was looked up.
        for (int i = 1; i <= 200; ++i)
            errors.push_back("E" + std::to_string(i));
        ResourceFileBuilder b;
        // In this template ^0 takes the error text, ^1 the upper half of the code and ^2 the lower
        // half.
        b.Add(FourCC("STR#"), 10005, KRStringListBytes({"Error ^0 [^1/^2]"}));
        b.Add(FourCC("STR#"), -128, KRStringListBytes(errors));
        OpenResources(b);
    }

    // Goes through the same index function as the report, so the tests check that the right text
    // is fetched without fixing the index of a code.
    std::string ErrorText(KRErr code) { return "E" + std::to_string(KRGetErrorTextIndex(code)); }

    KFRecordingAlertPresenter presenter;
};

TEST_F(ErrorReports, SilentCodesShowNothing)
{
    // These codes stay silent even with a file and a line, so the code alone decides whether an
    // alert is shown.
    for (KRErr code : {KRNoErr, KRErrSilent}) {
        const TKRException e(code, "C:\\x.cpp", 3);
        app->ReportException(&e);
    }
    EXPECT_EQ(presenter.alerts.size(), 0u);
}

TEST_F(ErrorReports, WithoutAnExceptionTheGeneralFailureIsShown)
{
    app->ReportException(nullptr);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    // A null exception is reported as KRErrFailed, whose halves are 1 and 1. No file lines follow,
    // as there is no place to name.
    EXPECT_EQ(presenter.alerts[0].message, "Error " + ErrorText(KRErrFailed) + " [1/1]");
}

TEST_F(ErrorReports, CodeHalvesAndTheFileNameWithoutItsFolder)
{
    // The halves 1 and 36 make the code 65536 + 36 = 65572. Of the path just the part after the
    // last backslash is shown, and the lines are parted by carriage returns.
    const TKRException e(KRErrBadFormat, "C:\\src\\krf\\KFSample.cpp", 52);
    app->ReportException(&e);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message,
              "Error " + ErrorText(KRErrBadFormat) + " [1/36]\r\rFile: KFSample.cpp\rLine: 52");

    presenter.alerts.clear();
    // Made from a code alone, so the message ends after the halves with no file or line. FFFF
    // without its top bit is 7FFF, 32767, and 8ACD is 35533.
    const TKRException negative(KFErrLowMemoryStrict);
    app->ReportException(&negative);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    // -30003 is FFFF8ACD: the upper half without its sign bit and the lower half.
    EXPECT_EQ(presenter.alerts[0].message,
              "Error " + ErrorText(KFErrLowMemoryStrict) + " [32767/35533]");
}

TEST_F(ErrorReports, ADetailTextReplacesTheTemplate)
{
    // The detail takes the place of the text and the code halves, but the file and line are still
    // added when the exception has them. The second case has neither and shows the detail alone.
    const TKRException e(KRErrSystem, new TKRDynamicString("The disk is gone"), "D:\\a\\b.cpp", 7);
    app->ReportException(&e);
    const TKRException bare(KRErrSystem, new TKRDynamicString("Plain detail"), nullptr, 0);
    app->ReportException(&bare);
    const TKRException empty(KRErrSystem, new TKRDynamicString(""), nullptr, 0);
    app->ReportException(&empty);
    ASSERT_EQ(presenter.alerts.size(), 3u);
    EXPECT_EQ(presenter.alerts[0].message, "The disk is gone\r\rFile: b.cpp\rLine: 7");
    EXPECT_EQ(presenter.alerts[1].message, "Plain detail");
    EXPECT_EQ(presenter.alerts[2].message, "Error " + ErrorText(KRErrSystem) + " [1/11]")
        << "an empty detail falls back to the template";
}

// Reports once more while its alert is up, and raises for the first alert when told.
class ReentrantPresenter : public IKFAlertPresenter {
public:
    // KFSetAlertPresenter returns the presenter it replaces. The destructor puts that one back, so
    // the fixture's presenter is active again after a test that used this class.
    ReentrantPresenter() : fBefore(KFSetAlertPresenter(this)) {}
    ~ReentrantPresenter() { KFSetAlertPresenter(fBefore); }
    int32_t PresentAlert(const TKFAlertRequest& request) override
    {
        // The message is recorded before anything can raise, so an alert that fails still counts
        // as one of the messages.
        messages.push_back(request.message ? KFText(*request.message) : "");
        if (raiseNext) {
            // Cleared before the throw, so that just one alert fails and the next one is answered
            // normally.
            raiseNext = false;
            KR_THROW(KRErrOutOfMemory);
        }
        // The size test limits the inner report to the first alert. Without it a report that was
        // not dropped would nest again and again, and the test would not end.
        if (nested && messages.size() == 1) {
            const TKRException inner(KRErrBadParameter);
            KFGetApplication()->ReportException(&inner);
        }
        return 0;
    }
    std::vector<std::string> messages;
    bool raiseNext = false;
    bool nested = false;

private:
    IKFAlertPresenter* fBefore;
};

TEST_F(ErrorReports, AReportWhileOneIsShownIsDropped)
{
    ReentrantPresenter reentrant;
    reentrant.nested = true;
    // The report sets its flag and shows the alert, in which the presenter reports again. The
    // inner call finds the flag set and returns, so one message is recorded and the flag is 0 at
    // the end.
    app->ReportException(nullptr);
    EXPECT_EQ(reentrant.messages.size(), 1u);
    EXPECT_EQ(app->fReportingException, 0);
}

TEST_F(ErrorReports, AReportThatRaisesLeavesLaterReportsWorking)
{
    ReentrantPresenter failing;
    failing.raiseNext = true;
    const TKRException first(KRErrBadFormat);
    // The presenter's own exception passes out of ReportException, so the flag and the hook
    // blocker have to be undone on that way too. A flag left set would drop every later report.
    EXPECT_THROW(app->ReportException(&first), TKRException);
    EXPECT_EQ(app->fReportingException, 0) << "the guard is cleared on the way out";
    EXPECT_EQ(KRGetAllocationHookBlockerValue(), 0u) << "and the hook blocker ended";
    const TKRException second(KRErrFileNotFound);
    app->ReportException(&second);
    // The first message was recorded before its alert raised, so the second report's text is at
    // index 1.
    ASSERT_EQ(failing.messages.size(), 2u);
    EXPECT_EQ(failing.messages[1], "Error " + ErrorText(KRErrFileNotFound) + " [1/43]");
}

TEST_F(ErrorReports, AConsoleReportReachesStandardErrorWithoutWaiting)
{
    // With no presenter the alert goes to the console. The fixture's presenter is kept to be put
    // back before the checks.
    IKFAlertPresenter* recording = KFSetAlertPresenter(nullptr);
    const std::string path = tmp / "report.txt";
    const uint32_t before = GetTickCount();
    {
        KRStandardErrorToFile capture(path);
        ASSERT_TRUE(capture.Redirected());
        const TKRException e(KRErrBadFormat, "C:\\src\\Here.cpp", 9);
        app->ReportException(&e);
    }
    // Unsigned subtraction, so the difference is right even if the tick count wraps between the
    // two readings.
    const uint32_t elapsed = GetTickCount() - before;
    KFSetAlertPresenter(recording);
    // On the console each carriage return of the message becomes a newline, and one more ends the
    // text.
    EXPECT_EQ(KRReadWholeFile(path),
              "Alert: Error " + ErrorText(KRErrBadFormat) + " [1/36]\n\nFile: Here.cpp\nLine: 9\n");
    EXPECT_LT(elapsed, 5000u);
}

// ---- the accessory part's messages

class AccessoryMessages : public ApplicationTest {
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        TKFLeafPart::Create(bar);
        app->SetMenuBarPart(bar->AsPart());
        // For these tests the main frame's calls go to a table in which just the second entry is
        // set, so a minimize can be counted without a real frame.
        frameBefore = KFSetMainFrameCalls(&kFrame);
        // The counter is static and would carry its value over from the test before.
        minimized = 0;
    }
    void TearDown() override
    {
        KFSetMainFrameCalls(frameBefore);
        ApplicationTest::TearDown();
    }

    // A part with the tag, in the accessory part when inBar is set.
    TKRCountedPtr<TKFLeafPart> Button(const char (&tag)[5], bool inBar)
    {
        TKRCountedPtr<TKFLeafPart> part;
        TKFLeafPart::Create(part);
        // The tag is stored as the part's ID, by which the application tells one button from
        // another.
        part->SetPartID(static_cast<int32_t>(FourCC(tag)));
        if (inBar)
            part->SetParent(bar);
        return part;
    }

    // Static, because the table holds plain function pointers, which cannot carry the fixture; the
    // count is static for the same reason.
    static void Minimize() { ++minimized; }
    static inline int minimized = 0;
    static constexpr KFMainFrameCalls kFrame = {nullptr, Minimize, nullptr,
                                                nullptr, nullptr,  nullptr};

    TKRCountedPtr<TKFLeafPart> bar;
    const KFMainFrameCalls* frameBefore = nullptr;
};

TEST_F(AccessoryMessages, QuitInTheBarPostsAQuitActionAndElsewhereGoesOn)
{
    TKRCountedPtr<TKFLeafPart> quit = Button("QitW", true);
    // Message 9 from this button does not quit at once. It posts an action, so the quit runs
    // later, when the deferred actions are run.
    EXPECT_EQ(app->HandleMessage(9, quit->AsResponder(), 0), 1);
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    EXPECT_EQ(app->GetDeferredAction(0)->kind, uint32_t(KFQuitCommand));

    TKRCountedPtr<TKFLeafPart> stray = Button("QitW", false);
    EXPECT_EQ(app->HandleMessage(9, stray->AsResponder(), 0), 0);
    // A responder with the same tag that is not a part: the tag alone is not enough, the sender
    // must be a part inside the accessory part.
    TKRCountedPtr<TKFResponder> plain;
    TKFResponder::Create(plain);
    plain->SetTag(FourCC("QitW"));
    EXPECT_EQ(app->HandleMessage(9, plain.Get(), 0), 0) << "not a part";
    TKRCountedPtr<TKFLeafPart> other = Button("Othr", true);
    EXPECT_EQ(app->HandleMessage(9, other->AsResponder(), 0), 0) << "another tag";
    EXPECT_EQ(app->HandleMessage(10, quit->AsResponder(), 0), 0) << "another message";
    // The count is still 1, so none of the four refused messages posted anything.
    EXPECT_EQ(app->CountDeferredActions(), 1u);
}

TEST_F(AccessoryMessages, MinimizeAndFullScreen)
{
    TKRCountedPtr<TKFLeafPart> minimize = Button("MnzW", true);
    EXPECT_EQ(app->HandleMessage(9, minimize->AsResponder(), 0), 1);
    EXPECT_EQ(minimized, 1);

    TKRCountedPtr<TKFLeafPart> full = Button("FLSW", true);
    ASSERT_TRUE(app->IsDesktopMode());
    // The setting starts at 1, so the first message turns it to 0 and the second back to 1. Each
    // time the new value also reaches the desktop mode and a menu rebuild is queued.
    EXPECT_EQ(app->HandleMessage(9, full->AsResponder(), 0), 1);
    EXPECT_EQ(app->fWindowSettings.fullScreen, 0);
    EXPECT_FALSE(app->IsDesktopMode()) << "the colour scheme applies the mode";
    EXPECT_TRUE(app->IsEventKindQueued(KFRebuildMenusCommand));
    EXPECT_EQ(app->HandleMessage(9, full->AsResponder(), 0), 1);
    EXPECT_EQ(app->fWindowSettings.fullScreen, 1);
    EXPECT_TRUE(app->IsDesktopMode());
    EXPECT_EQ(app->CountDeferredActions(), 1u) << "rebuilds coalesce";
}

TEST_F(AccessoryMessages, OtherMessagesReachTheOwner)
{
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    // The window pointer travels in the message's last argument. The application has no case of
    // its own for this message and hands it on to the owner, which takes the window off its list.
    app->AddWindow(window);
    EXPECT_EQ(app->CountWindows(), 1u);
    EXPECT_EQ(
        app->HandleMessage(KFCloseWindowMessage, nullptr, reinterpret_cast<intptr_t>(window.Get())),
        1);
    EXPECT_EQ(app->CountWindows(), 0u);
}

// ---- folders and files of the program

TEST_F(ApplicationTest, TheProgramFileAndItsFolder)
{
    TKRCountedPtr<IKRFile> program;
    app->GetApplicationFileRef(program);
    ASSERT_NE(program.Get(), nullptr);
    EXPECT_TRUE(program->Exists());
    TKRDynamicString name;
    program->GetName(name);
    // Tied to the name of the test program, as is the companion file below, which has the same
    // name with "dat". Renaming the program means changing both.
    EXPECT_EQ(KFText(name), "krf_tests.exe");
    TKRCountedPtr<IKRFile> again;
    app->GetApplicationFileRef(again);
    EXPECT_EQ(again.Get(), program.Get()) << "made once";

    TKRDynamicString folder;
    app->GetApplicationFolderPath(folder);
    TKRDynamicString expected;
    KRGetApplicationFolderPath(expected);
    EXPECT_EQ(KFText(folder), KFText(expected));
    EXPECT_EQ(folder.GetCString()[folder.GetByteLength() - 1], '\\');

    TKRCountedPtr<IKRFile> companion;
    app->GetCompanionDataFile(&companion);
    EXPECT_EQ(KFPathOf(companion), KFText(folder) + "krf_tests.dat");
    TKRCountedPtr<IKRFile> font;
    EXPECT_TRUE(app->GetInterfaceFontFile(font, 1));
    EXPECT_EQ(KFPathOf(font), KFText(folder) + "VelaSansItalic.ttf");
    // Style 2 has no font file, which is told by the false result and not by an exception.
    EXPECT_FALSE(app->GetInterfaceFontFile(font, 2));
}

TEST_F(ApplicationTest, OpenAndSaveFoldersFallBackAndOnlyTakeFoldersThatExist)
{
    TKRDynamicString documents;
    KRGetSpecialFolder(KRSpecialFolderDocuments, documents);
    ASSERT_FALSE(documents.IsEmpty());
    TKRDynamicString path;
    app->GetOpenFolderPath(path);
    // rfind with position 0 looks at the start alone, so this asks whether the path begins with
    // the documents folder and leaves room for a sub-folder or a separator behind it.
    EXPECT_EQ(KFText(path).rfind(KFText(documents), 0), 0u) << KFText(path);

    const std::string here = tmp.Path();
    app->SetOpenFolder(TKRDynamicString(here.c_str()));
    app->GetOpenFolderPath(path);
    EXPECT_EQ(KFText(path), here);
    app->SetOpenFolder(TKRDynamicString((here + "missing\\").c_str()));
    app->GetOpenFolderPath(path);
    EXPECT_EQ(KFText(path), here) << "a folder that does not exist is not taken";

    // The folder exists when it is set and is removed afterwards. So the existence has to be
    // tested when the path is asked for, not just when it is set.
    const std::string gone = tmp / "gone\\";
    ASSERT_TRUE(CreateDirectoryA(gone.c_str(), nullptr));
    app->SetSaveFolder(TKRDynamicString(gone.c_str()));
    app->GetSaveFolderPath(path);
    EXPECT_EQ(KFText(path), gone);
    ASSERT_TRUE(RemoveDirectoryA(gone.c_str()));
    app->GetSaveFolderPath(path);
    EXPECT_EQ(KFText(path).rfind(KFText(documents), 0), 0u) << "a deleted folder falls back";
}

TEST_F(ApplicationTest, DefaultFolderOneIsTheTitleFolderInTheApplicationData)
{
    // The tick count makes a title that is unlikely to exist yet, because the folders are made in
    // the user's real application data and documents.
    const std::string title = "KFAppTest" + std::to_string(GetTickCount());
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 10014, KRStringListBytes({title}));
    OpenResources(b);
    TKRDynamicString appData, documents;
    KRGetSpecialFolder(KRSpecialFolderAppData, appData);
    KRGetSpecialFolder(KRSpecialFolderDocuments, documents);
    ASSERT_FALSE(appData.IsEmpty());
    const std::string inAppData = InFolder(KFText(appData), title);
    const std::string inDocuments = InFolder(KFText(documents), title);

    IKRFile* folder = app->GetDefaultFolder(1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(KFPathOf(folder), inAppData);
    EXPECT_TRUE(folder->Exists()) << "created on first use";
    // Numbers 0 and 2 lead to the same documents folder, so the two removals at the end cover all
    // three.
    EXPECT_EQ(KFPathOf(app->GetDefaultFolder(0)), inDocuments);
    EXPECT_EQ(KFPathOf(app->GetDefaultFolder(2)), inDocuments);
    ASSERT_EQ(app->fDefaultFolderCopies.GetCount(), 3u);
    // The copy is a file object of its own with the same path, not a second reference to the
    // folder handed out.
    EXPECT_NE(app->fDefaultFolderCopies[1], folder);
    EXPECT_EQ(KFPathOf(app->fDefaultFolderCopies[1]), inAppData);
    EXPECT_EQ(app->GetDefaultFolder(1), folder) << "built once";

    // RemoveDirectoryA succeeds just for an empty folder, so this also shows that nothing was
    // written into it.
    EXPECT_TRUE(RemoveDirectoryA(inAppData.c_str()));
    EXPECT_TRUE(RemoveDirectoryA(inDocuments.c_str()));
}

TEST_F(ApplicationTest, FilesInTheProgramFolderAndTheProgressWindow)
{
    ResourceFileBuilder b;
    b.Add(FourCC("STR#"), 3000, KRStringListBytes({"help.txt", "infos.txt"}));
    OpenResources(b);
    TKRDynamicString folder;
    app->GetApplicationFolderPath(folder);
    TKRCountedPtr<IKRFile> file;
    // The index counts from 1: 2 picks "infos.txt", the second string of the list.
    app->MakeFileInApplicationFolder(file, 3000, 2);
    EXPECT_EQ(KFPathOf(file), KFText(folder) + "infos.txt");
    EXPECT_FALSE(file->IsFolder());

    KRScriptedInput input;
    input.now = 500;
    TKRCountedPtr<KFFakeWindow> progress;
    KFFakeWindow::Create(progress);
    app->SetProgressWindow(progress);
    app->DismissProgressWindow();
    EXPECT_EQ(progress->closeCount, 1);
    EXPECT_EQ(app->GetProgressWindow(), progress.Get()) << "dismissed, still held";
    // The second argument is the deadline and the scripted clock stands at 500. A deadline of 500
    // is not yet passed, one of 499 is, so no real waiting is needed.
    EXPECT_TRUE(KFProgressTimeoutCallback(0, 500));
    EXPECT_EQ(app->GetProgressWindow(), progress.Get()) << "not past the deadline";
    EXPECT_TRUE(KFProgressTimeoutCallback(0, 499));
    EXPECT_EQ(app->GetProgressWindow(), nullptr) << "closed and dropped after it";
    // Dismissing closed the window once and kept it; the timeout closes it again, so a progress
    // window must bear a second close.
    EXPECT_EQ(progress->closeCount, 2);
}

struct ClampCase {
    TKRRect before;
    TKRRect after;
};

TEST_F(ApplicationTest, ClampMainWindowBoundsKeepsTheWindowUsable)
{
    TKRRect screen;
    KRGetPrimaryScreenRect(screen);
    // The cases need room for a corner 50 inside the far edges that does not meet the one at 50,
    // 50.
    ASSERT_GT(screen.right, 200);
    ASSERT_GT(screen.bottom, 200);
    const int32_t right = screen.right - 50, bottom = screen.bottom - 50;
    // A window is widened to at least 640 by 480 where it stands: 100 + 640 is 740 and 120 + 480
    // is 600. A corner below -50, or less than 50 from the far edges, moves to 50, 50 and the size
    // is kept: from -51 to 800 is 851 wide, so the right edge becomes 901. Values exactly on a
    // limit stay.
    const ClampCase cases[] = {
        {TKRRect(50, 50, 690, 530), TKRRect(50, 50, 690, 530)},
        {TKRRect(100, 120, 300, 200), TKRRect(100, 120, 740, 600)},
        {TKRRect(-50, -50, 800, 700), TKRRect(-50, -50, 800, 700)},
        {TKRRect(-51, -51, 800, 700), TKRRect(50, 50, 901, 801)},
        {TKRRect(right, bottom, right + 700, bottom + 500),
         TKRRect(right, bottom, right + 700, bottom + 500)},
        {TKRRect(right + 1, bottom + 1, right + 701, bottom + 501), TKRRect(50, 50, 750, 550)},
    };
    for (const ClampCase& c : cases) {
        app->fWindowSettings.mainWindowBounds = c.before;
        app->ClampMainWindowBounds();
        EXPECT_EQ(app->fWindowSettings.mainWindowBounds, c.after)
            << c.before.left << "," << c.before.top << "," << c.before.right << ","
            << c.before.bottom;
    }
}

TEST_F(ApplicationTest, TheMainMonitorOfTheMaskBoundsTheWindow)
{
    // The known monitors are cleared and two invented ones listed, so the limits do not depend on
    // the machine.
    KRShutdownWindows();
    KRAddMonitorRect(TKRRect(0, 0, 800, 600), true);
    KRAddMonitorRect(TKRRect(800, 0, 2000, 1000), false);
    app->fWindowSettings.monitorMask = 0x2FFFF; // the second monitor is the main one
    // The clamp works with the mask that the window code holds, not with the setting, so the
    // scheme has to be applied first to hand it on.
    app->SetColorScheme();
    EXPECT_EQ(KRGetMonitorMask(), 0x2FFFFu) << "the colour scheme hands the mask on";
    // The second monitor ends at 2000 and 1000, so the last allowed corner is 1950, 950. By the
    // first monitor, which ends at 800 and 600, it would be moved.
    app->fWindowSettings.mainWindowBounds = TKRRect(1950, 950, 2600, 1450);
    app->ClampMainWindowBounds();
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, TKRRect(1950, 950, 2600, 1450));
    // One further in both directions: back to 50, 50 with the size of 649 by 499 kept, which gives
    // 699 and 549.
    app->fWindowSettings.mainWindowBounds = TKRRect(1951, 951, 2600, 1450);
    app->ClampMainWindowBounds();
    EXPECT_EQ(app->fWindowSettings.mainWindowBounds, TKRRect(50, 50, 699, 549));
    app->DropQueued();
    // The mask and the monitor list are process-wide, so the default mask is put back for the
    // tests that follow.
    KRSetMonitorMask(0x1FFFF);
    KRShutdownWindows();
}

// Flag files beside the program, removed again however the test ends.
class FlagFiles {
public:
    explicit FlagFiles(std::initializer_list<const char*> names)
    {
        TKRDynamicString folder;
        KRGetApplicationFolderPath(folder);
        for (const char* name : names) {
            fPaths.push_back(KFText(folder) + name);
            // The files are empty: a switch goes by the file's presence, not by what is in it.
            KRWriteWholeFile(fPaths.back(), "");
        }
    }
    ~FlagFiles()
    {
        for (const std::string& path : fPaths)
            DeleteFileA(path.c_str());
    }
    // A copy would hold the same paths, and the first of the two to go would delete the files
    // under the other.
    FlagFiles(const FlagFiles&) = delete;
    FlagFiles& operator=(const FlagFiles&) = delete;

private:
    std::vector<std::string> fPaths;
};

TEST(DebugFlags, EachFileBesideTheProgramTurnsItsSwitchOn)
{
    {
        FlagFiles files({"nukesmp.dbg", "liveprefs.dbg"});
        // Each reading sets all three switches, those without a file to off. That is why the
        // second block finds the first block's switches cleared.
        KFReadDebugFlags();
        EXPECT_FALSE(KFGetForceMultiprocessor());
        EXPECT_TRUE(KFGetDisableMultiprocessor());
        EXPECT_TRUE(KFGetLivePreferences());
    }
    {
        FlagFiles files({"forcesmp.dbg"});
        KFReadDebugFlags();
        EXPECT_TRUE(KFGetForceMultiprocessor());
        EXPECT_FALSE(KFGetDisableMultiprocessor());
        EXPECT_FALSE(KFGetLivePreferences());
    }
    // Both blocks have deleted their files, so this reading also leaves the process-wide switches
    // off for the tests that follow.
    KFReadDebugFlags();
    EXPECT_FALSE(KFGetForceMultiprocessor());
    EXPECT_FALSE(KFGetDisableMultiprocessor());
    EXPECT_FALSE(KFGetLivePreferences());
}

// ---- the low-memory warning

class LowMemory : public ApplicationTest {
protected:
    void SetUp() override
    {
        // Set before the base set-up, which makes the application: its first warning time is the
        // tick at construction, here 100.
        input.now = 100;
        ApplicationTest::SetUp();
        ResourceFileBuilder b;
        // The text's number in the list is the result of CheckMemory: entry 9 for 9 and entry 10
        // for 10. The eight empty strings are there to bring the two to these places.
        b.Add(FourCC("STR#"), 10005,
              KRStringListBytes(
                  {"", "", "", "", "", "", "", "", "Memory low^0", "Memory very low^0"}));
        OpenResources(b);
        KFScriptedMemory::available = 2999999;
    }

    // An idle pass of the responders at the tick; the warnings shown so far.
    size_t IdleAt(uint32_t tick)
    {
        // The count is cumulative, so an unchanged return value means that this pass showed
        // nothing.
        input.now = tick;
        app->IdleResponders(1);
        return presenter.alerts.size();
    }

    KRScriptedInput input;
    KFScriptedMemory memory;
    KFRecordingAlertPresenter presenter;
};

TEST_F(LowMemory, WarningsAreSpacedBy1800TicksOr9000AfterTheFirstButton)
{
    EXPECT_EQ(IdleAt(100), 0u) << "not before the tick of construction has passed";
    EXPECT_EQ(app->GetLowMemoryInterval(), 1800);
    // A warning needs a tick past the one noted. Shown at 101, the next is noted for 101 + 1800 =
    // 1901, so 1901 is still silent and 1902 shows the second.
    EXPECT_EQ(IdleAt(101), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Memory very low");
    EXPECT_EQ(IdleAt(1901), 1u);
    // Scripts the answer to the next alert alone. The wait becomes 1800 + 7200 = 9000 ticks from
    // 1902, so 10902 is silent and 10903 shows the third; that one is not answered 1, and the
    // extra delay falls back to 0.
    presenter.Script({1});
    EXPECT_EQ(IdleAt(1902), 2u);
    EXPECT_EQ(app->fLowMemoryDelay, 7200u) << "the answer 1 waits longer";
    EXPECT_EQ(IdleAt(1902 + 9000), 2u);
    KFScriptedMemory::available = 3000000;
    EXPECT_EQ(IdleAt(1903 + 9000), 3u);
    EXPECT_EQ(presenter.alerts[2].message, "Memory low");
    EXPECT_EQ(app->fLowMemoryDelay, 0u);
    EXPECT_EQ(app->fLowMemoryAlertShown, 0);

    // From 5000000 on the check gives 0, so even a tick far past the noted one shows nothing and
    // the interval returns to -1.
    KFScriptedMemory::available = 5000000;
    EXPECT_EQ(IdleAt(50000), 3u);
    EXPECT_EQ(app->GetLowMemoryInterval(), -1);
}

TEST_F(LowMemory, NoWarningWhileInactive)
{
    app->fActive = 0;
    EXPECT_EQ(IdleAt(5000), 0u);
    app->fActive = 1;
    // The interval is set by hand and WarnLowMemory called directly, past the idle pass, so the
    // flag for a shown alert is what holds the warning back.
    app->fLowMemoryInterval = 1800;
    app->fLowMemoryAlertShown = 1;
    app->WarnLowMemory(10);
    EXPECT_EQ(presenter.alerts.size(), 0u) << "not while one is shown";
}

// ---- quitting and the standard actions

TEST_F(ApplicationTest, AQuitWhoseWindowRefusesToCloseClearsTheQuitFlag)
{
    TKRCountedPtr<KFFakeWindow> stubborn;
    KFFakeWindow::Create(stubborn);
    stubborn->refusesToClose = true;
    app->AddWindow(stubborn);
    // The action is handed over with new and kept in the queue; nothing is asked of the windows
    // until the deferred actions run.
    app->PostAction(new TKFQuitAction(KFQuitCommand));
    app->RunDeferredActions();
    EXPECT_FALSE(app->IsQuitRequested());
    EXPECT_EQ(stubborn->canCloseAsked, 1);
    // The window is asked before it is closed, so a refusal leaves it untouched and still listed,
    // and a later quit can try again.
    EXPECT_EQ(stubborn->closeCount, 0);
    EXPECT_EQ(app->CountWindows(), 1u);

    TKRCountedPtr<KFFakeWindow> willing;
    KFFakeWindow::Create(willing);
    app->AddWindow(willing);
    // Both windows agree now, so the same kind of action goes through: they are closed, taken off
    // the list, and the quit flag stays set.
    stubborn->refusesToClose = false;
    app->PostAction(new TKFQuitAction(KFQuitCommand));
    app->RunDeferredActions();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(willing->closeCount, 1) << "the last window first";
    EXPECT_EQ(stubborn->closeCount, 1);
    EXPECT_EQ(app->CountWindows(), 0u);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 0u);
}

struct ActionFields {
    const char* name;
    // Owned by the case; the loop deletes it after the checks.
    TKFAction* action;
    uint32_t kind;
    uint8_t changesMenus;
    uint32_t coalescing;
};

TEST_F(ApplicationTest, StandardActionsCarryTheirEventFields)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    const ActionFields cases[] = {
        {"new", new TKFNewDocumentAction(1013), 1013, 1, 0},
        {"open", new TKFOpenDocAction(1020, file, FourCC("TEXT"), true, false, true), 1020, 1, 0},
        {"print", new TKFPrintDocAction(1050, file), 1050, 0, 0},
        {"close", new TKFCloseDocAction(1031, nullptr), 1031, 1, 0},
        {"quit", new TKFQuitAction(1036), 1036, 0, 0},
        {"about", new TKFAboutBoxAction(1001), 1001, 0, 0},
        {"rebuild", new TKFRebuildMenusAction, 3101, 1, KRCoalesceReplaceQueued},
        {"update", new TKFUpdateAction, 3100, 0, KRCoalesceDropNew},
    };
    for (const ActionFields& c : cases) {
        // These are EXPECTs and not ASSERTs, so a mismatch still reaches the delete at the end and
        // the cases after it are still checked.
        EXPECT_EQ(c.action->kind, c.kind) << c.name;
        EXPECT_EQ(c.action->changesMenus, c.changesMenus) << c.name;
        EXPECT_EQ(c.action->coalescing, c.coalescing) << c.name;
        EXPECT_EQ(c.action->family, KREventFamilyAction) << c.name;
        EXPECT_EQ(c.action->priority, KRDefaultEventPriority) << c.name;
        // The cast makes both sides the same base class, since the address of a base part can
        // differ from that of the whole object.
        EXPECT_EQ(c.action->GetOwner(), static_cast<TKFActionResponder*>(app.Get())) << c.name;
        EXPECT_FALSE(c.action->CanUndo()) << c.name;
        EXPECT_FALSE(c.action->CausesChange()) << c.name;
        EXPECT_EQ(c.action->GetTarget(), nullptr) << c.name;
        EXPECT_TRUE(c.action->DeleteWhenDone()) << c.name;
        delete c.action;
    }
    TKFOpenDocAction open(1021, file, FourCC("TEXT"), true, false, true);
    EXPECT_EQ(open.GetFile(), file.Get());
    EXPECT_EQ(open.GetFileType(), FourCC("TEXT"));
    EXPECT_TRUE(open.RemembersFolder());
    EXPECT_FALSE(open.GetOpenFlag());
    EXPECT_TRUE(open.IsSaveAsOnly());
    // The count of 3 is the local pointer, the action and this AddRef. The actions of the loop
    // that were given the file have been deleted and must have released it, or the number would be
    // higher.
    EXPECT_EQ(file->AddRef(), 3u) << "the action holds the file";
    file->Release();
}

TEST_F(ApplicationTest, RebuildActionsReplaceTheQueuedOneAndUpdatesKeepTheFirst)
{
    // The pointers are kept to tell the actions apart in the queue. They are just compared
    // afterwards, not followed, because a replaced action may be gone.
    TKFRebuildMenusAction* firstRebuild = new TKFRebuildMenusAction;
    TKFRebuildMenusAction* secondRebuild = new TKFRebuildMenusAction;
    TKFUpdateAction* firstUpdate = new TKFUpdateAction;
    app->PostAction(firstRebuild);
    app->PostAction(firstUpdate);
    app->PostAction(secondRebuild);
    app->PostAction(new TKFUpdateAction);
    ASSERT_EQ(app->CountDeferredActions(), 2u);
    // The replacing rebuild does not take over the old one's place: the first is removed and the
    // new one goes to the end, so the update moves up to 0. The second update is dropped and the
    // first keeps its place.
    EXPECT_EQ(app->GetDeferredAction(0), firstUpdate);
    EXPECT_EQ(app->GetDeferredAction(1), secondRebuild);
}

TEST_F(ApplicationTest, StartUpListsTheMonitorsSoTheMainOneIsKnown)
{
    KFScriptedMemory memory;
    KRShutdownWindows();
    // Starts with a rectangle that is not empty, so that the emptiness below must come from the
    // call.
    TKRRect main(1, 2, 3, 4);
    KRGetMainMonitorRect(main);
    EXPECT_TRUE(main.IsEmpty()) << "no monitor before the start-up";
    ASSERT_TRUE(app->StartUp());
    KRGetMainMonitorRect(main);
    EXPECT_GT(main.right - main.left, 0);
    EXPECT_GT(main.bottom - main.top, 0);
    TKRArray<TKRRect> first;
    KRGetMonitorRects(first, true);

    // StartUp may run again on a started application. The list must be rebuilt and not added to,
    // or each monitor would be counted twice.
    ASSERT_TRUE(app->StartUp());
    TKRArray<TKRRect> second;
    KRGetMonitorRects(second, true);
    EXPECT_EQ(second.GetCount(), first.GetCount()) << "a second start-up lists them anew";
    KRShutdownWindows();
}

TEST_F(ApplicationTest, DisconnectAndClose)
{
    KFScriptedMemory memory;
    ASSERT_TRUE(app->StartUp());
    TKRCountedPtr<KFFakeWindow> front;
    KFFakeWindow::Create(front);
    app->fFrontWindow = front.Get();
    // Disconnect takes the application out of the shared state, the behaviours, the responder
    // pointers and the front window, while the object itself lives on. Close follows and drops the
    // clipboard.
    app->Disconnect();
    EXPECT_EQ(app->FindBehavior(KFToolTipBehaviorKind), nullptr);
    EXPECT_EQ(app->FindBehavior(KFToolbarKeyBehaviorKind), nullptr);
    EXPECT_EQ(KFGetRootResponderPtr(), nullptr);
    EXPECT_EQ(KFGetFirstResponderPtr(), nullptr);
    EXPECT_EQ(app->fFrontWindow.Get(), nullptr);
    app->Close();
    EXPECT_EQ(app->GetClipboard(), nullptr);
}

} // namespace
