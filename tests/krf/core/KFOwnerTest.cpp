// Owners: their windows, the close message, and the preference records they keep in
// their token block.
#include <gtest/gtest.h>

#include <string>

#include "KRDynamicString.h"
#include "KRStreamBased.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "core/KFApplicationLink.h"
#include "core/KFOwner.h"
#include "support/KFFakeWindow.h"
#include "support/KFTestChain.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace {

// Makes an owner held by a counted pointer. Whoever calls this also has to call Disconnect on the
// owner when done, as the tests here do at their end.
TKRCountedPtr<TKFOwner> NewOwner()
{
    TKRCountedPtr<TKFOwner> owner;
    TKRCountedPtrOut<TKFOwner>(&owner).AdoptNew(new TKFOwner);
    return owner;
}

// Makes a fake window that has already entered the global window list and taken the current owner,
// if one is set. prefsOwner decides whose records it reads and writes, key names its record, and
// index is the second key tried when the first has no record. A key of 0 means the window keeps no
// preferences.
TKRCountedPtr<KFFakeWindow> NewWindow(TKFOwner* prefsOwner, uint32_t key, uint32_t index = 0)
{
    TKRCountedPtr<KFFakeWindow> window;
    KFFakeWindow::Create(window);
    window->prefsOwner = prefsOwner;
    window->SetPrefsKey(key, index);
    return window;
}

// Looks a record up without creating it, so checking does not change the record count. It tells a
// missing record, "(none)", from one that exists without text, "(empty)". The text is taken by its
// stored size, not up to a zero.
std::string RecordText(TKFOwner& owner, uint32_t key)
{
    TKFPrefsRecord* record = owner.FindPrefsRecord(key, false);
    if (!record)
        return "(none)";
    if (!record->data)
        return "(empty)";
    return std::string(reinterpret_cast<const char*>(record->data), record->size);
}

// The owner's whole block as token text.
std::string WriteOwner(TKFOwner& owner)
{
    TKRstrstream out(KRTranscoderUTF8);
    // Writing the block is not passive: windows whose preference owner is this owner are first
    // asked to store their current state, so records can change or be added here.
    KRWriteStreamBasedBlock(owner, out, FourCC("Ownr"));
    return std::string(reinterpret_cast<const char*>(out.GetStart()),
                       static_cast<size_t>(out.GetOffset()));
}

// Reads one named block from the text into the owner. Entries found under wind become records, and
// an entry whose key already has a record replaces that record's text.
void ReadOwner(TKFOwner& owner, const std::string& text)
{
    TKRstrstreamFromText in(text.c_str(), KRTranscoderUTF8);
    KRReadStreamBasedToken(owner, in);
}

// Runs one call on a fresh owner and checks the code, source name and line of what it raises. The
// parameter is a plain function pointer, so only lambdas without captures can be passed.
void ExpectBadParameter(void (*call)(TKFOwner&), int32_t line)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    try {
        call(*owner);
        // This failure is not fatal, so the owner is still disconnected below when nothing was
        // raised.
        ADD_FAILURE() << "nothing raised for line " << line;
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
        EXPECT_STREQ(e.GetSourceFile(), "krf/KFOwner");
        EXPECT_EQ(e.GetLine(), line);
    }
    owner->Disconnect();
}

class Owners : public testing::Test {
public:
    // The window list is shared by the whole process, so windows left in it would be counted by
    // the next test.
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(Owners, WindowsAreListedOnceAndClosedOnRequest)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    TKRCountedPtr<KFFakeWindow> window = NewWindow(nullptr, 0);
    owner->AddWindow(window);
    // Adding the window again does not list it twice, but it does set the window's owner again,
    // hence a count of 1 window and 2 owner settings.
    owner->AddWindow(window);
    EXPECT_EQ(owner->CountWindows(), 1u);
    EXPECT_EQ(window->ownerSetCount, 2);
    EXPECT_EQ(window->GetOwner(), owner.Get());

    // The key is given only after the window was added, so the search has to compare the key the
    // window has now and not one noted on adding.
    window->SetPrefsKey(FourCC("prkw"), 0);
    EXPECT_EQ(owner->FindWindowByPrefsKey(FourCC("prkw")), window.Get());
    EXPECT_EQ(owner->FindWindowByPrefsKey(FourCC("nope")), nullptr);

    // The window to close travels as a pointer in the message's integer argument. A result of 1
    // means the message was handled; an unknown message gives 0.
    EXPECT_EQ(owner->HandleMessage(KFCloseWindowMessage, nullptr,
                                   reinterpret_cast<intptr_t>(window.Get())),
              1);
    EXPECT_EQ(owner->CountWindows(), 0u);
    EXPECT_EQ(owner->HandleMessage(FourCC("Othr"), nullptr, 0), 0);
    // The close message only took the window off the owner's list. The test's own pointer keeps it
    // alive, so it can still be disconnected here.
    window->Disconnect();
    owner->Disconnect();
}

// A minimal application for the code under test to find through the application link. It registers
// itself on construction and puts the previous link back on destruction, so it should live only as
// long as the test that needs it.
class Application : public IKFApplicationLink {
public:
    Application() : owner(NewOwner()) { fPrevious = KFSetApplicationLink(this); }
    ~Application()
    {
        // The link is restored first, so that nothing can reach this object's owner through it
        // while the owner is being disconnected.
        KFSetApplicationLink(fPrevious);
        owner->Disconnect();
    }
    TKFOwner* GetApplicationOwner() override { return owner; }
    void RemoveResponderActions(TKFResponder*) override {}
    void UpdateUndoRedoMenuText(int32_t, int32_t, TKFAction*, TKFAction*) override {}

    TKRCountedPtr<TKFOwner> owner;

private:
    IKFApplicationLink* fPrevious;
};

TEST_F(Owners, EveryOwnerIsOfKindOne)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    EXPECT_EQ(owner->GetOwnerKind(), 1);
    owner->Disconnect();
}

TEST_F(Owners, RemovingAWindowAsksTheApplicationFirst)
{
    Application application;
    TKRCountedPtr<TKFOwner> document = NewOwner();
    TKRCountedPtr<KFFakeWindow> listed = NewWindow(nullptr, 0);
    TKRCountedPtr<KFFakeWindow> stranger = NewWindow(nullptr, 0);
    // The stranger belongs to the application's owner and not to the document, so removing it
    // through the document exercises the application's part alone.
    application.owner->AddWindow(stranger);
    document->AddWindow(listed);
    // Not the document's: its list stays, but the application lets go of it.
    document->RemoveWindow(stranger);
    EXPECT_EQ(document->CountWindows(), 1u);
    EXPECT_EQ(application.owner->CountWindows(), 0u);
    document->RemoveWindow(listed);
    EXPECT_EQ(document->CountWindows(), 0u);
    // A window keeps its preferences with the application unless told otherwise.
    EXPECT_TRUE(listed->ArePrefsKeptByApplication());
    // The qualified call bypasses virtual dispatch, so the base class answers and not an override
    // in the fake window.
    EXPECT_EQ(listed->TKFBaseWindow::GetPrefsOwner(), application.owner.Get());
    listed->Disconnect();
    stranger->Disconnect();
    document->Disconnect();
}

TEST_F(Owners, NullArgumentsRaiseWithTheirLines)
{
    // The number is the line the exception must report from krf/KFOwner, so each null check is
    // told apart from the others. Moving those reported numbers means changing them here too.
    ExpectBadParameter([](TKFOwner& o) { o.AddWindow(nullptr); }, 90);
    ExpectBadParameter([](TKFOwner& o) { o.ReadWindowPrefs(nullptr); }, 312);
    ExpectBadParameter([](TKFOwner& o) { o.SetDefaultWindowPrefs(nullptr, TKRDynamicString()); },
                       329);
    ExpectBadParameter([](TKFOwner& o) { o.StoreWindowPrefs(nullptr); }, 351);
}

TEST_F(Owners, DefaultTextNeverOverwritesButStoringAlwaysDoes)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    TKRCountedPtr<KFFakeWindow> window = NewWindow(owner, FourCC("prkw"));
    // The line end after the closing brace is not kept: the text goes in as "}\r\n" at its end and
    // the record ends in "}".
    window->WriteDefaultPrefs(TKRDynamicString(" {\r\nbnds 1,2,3,4\r\n}\r\n"));
    EXPECT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 1,2,3,4\r\n}");
    // The record already has text, so this default is ignored and the bounds stay 1,2,3,4.
    window->WriteDefaultPrefs(TKRDynamicString(" {\r\nbnds 9,9,9,9\r\n}"));
    EXPECT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 1,2,3,4\r\n}");

    // The rectangle's constructor and the bnds token order their numbers differently: each pair is
    // swapped, so 10,20,30,40 is written as 20,10,40,30. The later 1,1,2,2 looks the same either
    // way.
    window->clientRect = TKRRect(10, 20, 30, 40);
    window->WritePrefs();
    EXPECT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 20,10,40,30\r\n}");
    window->clientRect = TKRRect(1, 1, 2, 2);
    window->WritePrefs();
    EXPECT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 1,1,2,2\r\n}");
    // Both defaults and both stores went to the same key, so there is still a single record.
    EXPECT_EQ(owner->CountPrefsRecords(), 1u);
    window->Disconnect();
    owner->Disconnect();
}

// Its block breaks off after the bounds, as when a later token cannot be written.
class FailingWindow : public KFFakeWindow {
public:
    void WritePrefTokens(TKRiostream& stream) override
    {
        // The base part runs before the throw, so the bounds are already in the stream when the
        // failure comes. A store that wrote straight into the record would leave this half block
        // behind.
        KFFakeWindow::WritePrefTokens(stream);
        if (failing)
            throw TKRException(KRErrDiskFull);
    }
    bool failing = false;
};

TEST_F(Owners, AStoreThatRaisesKeepsTheRecordsOldText)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    TKRCountedPtr<FailingWindow> window;
    TKRCountedPtrOut<FailingWindow>(&window).AdoptNew(new FailingWindow);
    window->prefsOwner = owner;
    window->SetPrefsKey(FourCC("prkw"), 0);
    window->clientRect = TKRRect(10, 20, 30, 40);
    // This first store succeeds, since failing starts out false, and gives the record the text
    // that must survive.
    window->WritePrefs();
    ASSERT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 20,10,40,30\r\n}");

    window->failing = true;
    // The rectangle changes along with the failure, so old and new text differ and a record
    // overwritten too early would be seen.
    window->clientRect = TKRRect(1, 1, 2, 2);
    EXPECT_EQ(Raised([&] { window->WritePrefs(); }).code, KRErrDiskFull);
    EXPECT_EQ(RecordText(*owner, FourCC("prkw")), " {\r\nbnds 20,10,40,30\r\n}");
    EXPECT_EQ(owner->CountPrefsRecords(), 1u);
    // The owner's block still carries the placement stored before.
    window->failing = false;
    // Without a preference owner the window is not asked to store when the block is written.
    // Otherwise its new rectangle 1,1,2,2 would replace the older text this check is looking for.
    window->prefsOwner = nullptr;
    EXPECT_NE(WriteOwner(*owner).find("prkw {\r\nbnds 20,10,40,30\r\n}"), std::string::npos);

    // A window that never stored and fails its first store leaves no text behind.
    TKRCountedPtr<FailingWindow> fresh;
    TKRCountedPtrOut<FailingWindow>(&fresh).AdoptNew(new FailingWindow);
    fresh->prefsOwner = owner;
    fresh->SetPrefsKey(FourCC("new "), 0);
    fresh->failing = true;
    EXPECT_EQ(Raised([&] { fresh->WritePrefs(); }).code, KRErrDiskFull);
    // The record is created before the window writes its tokens, so it remains after the failure,
    // but with no data.
    EXPECT_EQ(RecordText(*owner, FourCC("new ")), "(empty)");
    fresh->failing = false;
    window->Disconnect();
    fresh->Disconnect();
    owner->Disconnect();
}

TEST_F(Owners, ReadingFeedsTheWritersTokensAndFallsBackToItsSecondKey)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    TKRCountedPtr<KFFakeWindow> writer = NewWindow(owner, FourCC("prkw"));
    // Unknown entries of the block are skipped.
    writer->WriteDefaultPrefs(TKRDynamicString(" {\r\nxtra { a 1 }\r\nbnds 5,6,7,8\r\n}"));
    TKRCountedPtr<KFFakeWindow> reader = NewWindow(owner, FourCC("prkw"));
    reader->ReadPrefs();
    // The text 5,6,7,8 gives the rectangle 6,5,8,7, the same swap within pairs as in writing.
    EXPECT_EQ(reader->clientRect, TKRRect(6, 5, 8, 7));
    EXPECT_EQ(reader->prefsReadCount, 1);

    // No record is named "none", so the reader goes on to the second key and finds the one stored
    // under "prkw".
    TKRCountedPtr<KFFakeWindow> second = NewWindow(owner, FourCC("none"), FourCC("prkw"));
    second->ReadPrefs();
    EXPECT_EQ(second->clientRect, TKRRect(6, 5, 8, 7));

    // Without a key nothing is read, and the hook does not run either.
    TKRCountedPtr<KFFakeWindow> keyless = NewWindow(owner, 0);
    keyless->ReadPrefs();
    keyless->WritePrefs();
    EXPECT_EQ(keyless->prefsReadCount, 0);
    // Neither the failed search for "none" nor the keyless window's WritePrefs added a record.
    EXPECT_EQ(owner->CountPrefsRecords(), 1u);
    for (KFFakeWindow* w : {writer.Get(), reader.Get(), second.Get(), keyless.Get()})
        w->Disconnect();
    owner->Disconnect();
}

// Records made by storing a window, by default text and by reading, with an emptied
// record among them.
TEST_F(Owners, TheBlockWrittenAndReadBackGivesTheSameRecords)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    TKRCountedPtr<KFFakeWindow> stored = NewWindow(owner, FourCC("prkw"));
    stored->clientRect = TKRRect(10, 20, 30, 40);
    // This window has no preference owner, yet its default goes into the owner the call is made
    // on, filed under the window's key.
    TKRCountedPtr<KFFakeWindow> foreign = NewWindow(nullptr, FourCC("frgn"));
    owner->SetDefaultWindowPrefs(foreign, TKRDynamicString(" {\r\nbnds 0,0,1,1\r\n}"));
    // A record whose window failed to store: no text.
    ASSERT_NE(owner->FindPrefsRecord(FourCC("gone"), true), nullptr);
    owner->SetDefaultWindowPrefs(NewWindow(nullptr, FourCC("dflt")),
                                 TKRDynamicString(" {\r\ndfps 3\r\n}"));

    // At this point the owner has records for frgn, gone and dflt but none for prkw. Writing the
    // block makes the stored window save itself, which adds the fourth.
    const std::string written = WriteOwner(*owner);
    // The window was asked for its state (its record comes last, as it is made then);
    // the one with another preference owner was not, and the emptied record is left out.
    EXPECT_EQ(written, "Ownr {\r\n"
                       "wind {\r\n"
                       "frgn {\r\nbnds 0,0,1,1\r\n}\r\n"
                       "dflt {\r\ndfps 3\r\n}\r\n"
                       "prkw {\r\nbnds 20,10,40,30\r\n}\r\n"
                       "}\r\n"
                       "}\r\n");

    TKRCountedPtr<TKFOwner> copy = NewOwner();
    ReadOwner(*copy, written);
    // Three and not four: the record without text was not written, so reading cannot bring it
    // back.
    ASSERT_EQ(copy->CountPrefsRecords(), 3u);
    for (uint32_t key : {FourCC("prkw"), FourCC("frgn"), FourCC("dflt")})
        EXPECT_EQ(RecordText(*copy, key), RecordText(*owner, key)) << std::hex << key;
    EXPECT_EQ(RecordText(*copy, FourCC("gone")), "(none)");
    stored->Disconnect();
    // The copy is no window's preference owner, so it writes just what it read. Equal text shows
    // that the order of the records survives as well.
    EXPECT_EQ(WriteOwner(*copy), written);

    // An entry for a key that has a record replaces its text.
    ReadOwner(*copy, "Ownr { wind { dflt { dfps 9 } } }");
    // The block's text is kept as it was read, spaces included, and is not laid out again with
    // line ends.
    EXPECT_EQ(RecordText(*copy, FourCC("dflt")), " { dfps 9 }");
    EXPECT_EQ(copy->CountPrefsRecords(), 3u);
    foreign->Disconnect();
    owner->Disconnect();
    copy->Disconnect();
}

TEST_F(Owners, TheListOfBaseWindowsKeepsFrontToBackOrder)
{
    TKRCountedPtr<KFFakeWindow> a = NewWindow(nullptr, 0);
    TKRCountedPtr<KFFakeWindow> b = NewWindow(nullptr, 0);
    ASSERT_EQ(TKFBaseWindow::CountWindowList(), 2u);
    // The window entered the list when it was made, so entering it again must leave the count at
    // 2.
    TKFBaseWindow::EnterWindowList(a);
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 2u);
    // After the move b is entry 0 and a is entry 1. An index past the end, here 2, gives null and
    // does not raise.
    TKFBaseWindow::MoveToFrontOfWindowList(b);
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(0), b.Get());
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(1), a.Get());
    EXPECT_EQ(TKFBaseWindow::GetWindowListEntry(2), nullptr);
    // Disconnecting takes a window off the list; a stays on it until the list is cleared.
    b->Disconnect();
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 1u);
    KFClearWindowList();
    EXPECT_EQ(TKFBaseWindow::CountWindowList(), 0u);
}

TEST_F(Owners, NewWindowsTakeTheCurrentOwnerAndTheClearActionTakesItAway)
{
    TKRCountedPtr<TKFOwner> owner = NewOwner();
    // The current owner is global state that every window made from now on picks up, so it is set
    // back to null as soon as the window exists.
    KFSetCurrentOwner(owner);
    EXPECT_EQ(KFGetCurrentOwner(), owner.Get());
    TKRCountedPtr<KFFakeWindow> window = NewWindow(nullptr, 0);
    EXPECT_EQ(window->GetOwner(), owner.Get());
    KFSetCurrentOwner(nullptr);

    // The count is taken before the action is made, so a reference the action failed to give back
    // would show up in the comparison below.
    const uint32_t held = window->GetRefCount();
    // The test keeps no pointer to the action after handing it over. Performing it clears the
    // window's owner, which was set when the window was made.
    owner->PerformAction(new TKFClearOwnerAction(1, owner, window));
    EXPECT_EQ(window->GetOwner(), nullptr);
    EXPECT_EQ(window->GetRefCount(), held) << "the action let go of the window";
    window->Disconnect();
    owner->Disconnect();
}

} // namespace
