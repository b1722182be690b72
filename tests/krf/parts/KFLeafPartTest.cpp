/*
 * Checks a leaf part through small trees built under a fake window, reading back state, reference
 * counts, invalidated areas and messages. The fixture makes a new window for each test and links a
 * recording responder above it, so what the window does not keep can be examined once the call
 * returns. A helper builds parts in a fixed order: create, set the ID, link the parent, set the
 * bounds. Smaller classes watch destruction, add an interface or record idle calls. The first
 * responder, mouse-over part and root responder are global state, so they must be put back before
 * the next test runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRGlobals.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "core/KFBehavior.h"
#include "parts/KFLeafPart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRResourceImageFile.h"
#include "support/KRStringListBytes.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"
#include "support/StreamTestSupport.h"

namespace kfleafparttest {

// Builds the string from pointer and length rather than up to a zero byte, so the whole content is
// compared and a failed check prints it readably.
std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

// A part that tells when it is destroyed.
class WatchedPart : public TKFLeafPart {
public:
    // The flag belongs to the test and must outlive the part, because the destructor writes
    // through this pointer.
    explicit WatchedPart(bool* destroyed) : fDestroyed(destroyed) {}
    ~WatchedPart() override { *fDestroyed = true; }

private:
    bool* fDestroyed;
};

// A responder that records the messages it is handed, as a handler and as a listener.
class RecordingResponder : public TKFResponder {
public:
    // The records of messages 1 and 6 live only while they are sent: what they said
    // is copied.
    struct Received {
        uint32_t code;
        TKFResponder* sender;
        intptr_t data;
        bool asListener;
        uint32_t innerMessage;
        // Family and enabled stay -1 when a message carries no enable record, which keeps "no
        // record" apart from a real family 0 or a real disable.
        int32_t family;
        int32_t enabled;
    };

    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        Record(code, sender, data, false);
        // A relay is accepted through the handled field of the sender's own record, not through
        // the return value. With takesRelay left false the relay stays unhandled, and the sender
        // goes on to its second message.
        if (code == KFPartMessageRelay && takesRelay)
            reinterpret_cast<KFRelayRecord*>(data)->handled = 1;
        return takesEverything ? 1 : 0;
    }
    using TKFResponder::HandleMessage;
    void ListenerMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        Record(code, sender, data, true);
    }
    using TKFResponder::ListenerMessage;

    // Called by both entry points, so one list holds handled and listened messages in the order
    // they arrived; asListener tells them apart.
    void Record(uint32_t code, TKFResponder* sender, intptr_t data, bool asListener)
    {
        Received r = {code, sender, data, asListener, 0, -1, -1};
        const KFEnableFamilyRecord* record = nullptr;
        // A relay wraps another message: its number and its record are one level further in.
        // Without data there is nothing to unwrap, and the defaults stay.
        if (code == KFPartMessageRelay && data) {
            r.innerMessage = reinterpret_cast<const KFRelayRecord*>(data)->message;
            record = reinterpret_cast<const KFRelayRecord*>(data)->record;
        } else if (code == KFPartMessageEnableFamily) {
            // Here the data is the enable record itself. Data of 0 gives a null record, which the
            // test below skips.
            record = reinterpret_cast<const KFEnableFamilyRecord*>(data);
        }
        if (record) {
            r.family = record->family;
            r.enabled = record->enabled;
        }
        received.push_back(r);
    }

    std::vector<Received> received;
    bool takesRelay = false;
    bool takesEverything = false;
};

class LeafPart : public testing::Test {
protected:
    void SetUp() override
    {
        KFFakeWindowPart::Create(fWindow, TKRPoint(200, 100));
        // The new responder starts with one reference. The fixture's pointer must take its own
        // before Release gives up the first one, or the responder would be destroyed here.
        RecordingResponder* root = new RecordingResponder;
        fRoot = root;
        root->Release();
        fWindow->SetNextResponder(fRoot.Get());
    }
    void TearDown() override
    {
        // Both settings outlive a test. They are cleared while the window and the fixture's
        // pointers still exist, so the next test does not start with a part from this one.
        KFSetFirstResponder(nullptr);
        KFSetMouseOverPart(nullptr);
    }

    // Makes a part whose bounds are relative to its parent; a null parent makes an orphan with no
    // window. A test that needs the window to reach down to a part makes it an orphan first and
    // hands it to AddChild.
    TKRCountedPtr<TKFLeafPart> Part(TKFLeafPart* parent, const TKRRect& bounds, int32_t id = 0)
    {
        TKRCountedPtr<TKFLeafPart> part;
        TKFLeafPart::Create(part);
        part->SetPartID(id);
        part->SetParent(parent);
        part->SetBounds(bounds, false, false);
        return part;
    }

    TKRCountedPtr<KFFakeWindowPart> fWindow;
    TKRCountedPtr<RecordingResponder> fRoot;
};

// ---- identity and lifetime

TEST_F(LeafPart, NewPartHasTheDefaults)
{
    TKRCountedPtr<TKFLeafPart> part;
    TKFLeafPart::Create(part);
    EXPECT_EQ(part->GetRefCount(), 1u);

    // Starting from -1 proves that the part writes the zeros itself.
    TKRPoint size(-1, -1), position(-1, -1);
    part->GetSize(size);
    part->GetPosition(position);
    EXPECT_EQ(size, TKRPoint(0, 0));
    EXPECT_EQ(position, TKRPoint(0, 0));
    EXPECT_EQ(part->GetPartID(), 0);
    EXPECT_TRUE(part->IsEnabled());
    EXPECT_TRUE(part->IsShown());
    // Shown is the part's own flag, while visible also needs a window above it. A new part has no
    // parent, so the two differ from the start.
    EXPECT_FALSE(part->IsVisible());
    EXPECT_FALSE(part->AcceptsFirstResponder());
    EXPECT_FALSE(part->IsStatic());
    EXPECT_TRUE(part->IsPersistent());
    EXPECT_TRUE(part->KeepsRegions());
    EXPECT_TRUE(part->IsMenuFrameworkDrawn());
    EXPECT_FALSE(part->IsRegistered());
    EXPECT_EQ(part->GetCoverMode(), 0);
    EXPECT_EQ(part->GetResourceFileReference(), -1);
    EXPECT_EQ(part->GetPartVersion(), 0);
    EXPECT_EQ(part->GetWebLink(), nullptr);
    EXPECT_EQ(part->GetAlternateSize(), nullptr);
    EXPECT_EQ(part->GetAlternatePosition(), nullptr);
    EXPECT_EQ(part->GetTag(), 0u);
    EXPECT_EQ(part->GetSectionKey(), KFCode("Part"));
    // The cached visible rectangle starts as not computed.
    EXPECT_EQ(part->GetCachedVisibleRect(), TKRRect(KRRectUnionStartLow, KRRectUnionStartLow,
                                                    KRRectUnionStartHigh, KRRectUnionStartHigh));
    // Its own thread-local key, whose value for this thread is 0.
    ASSERT_NE(part->GetLocalStorageKey(), nullptr);
    EXPECT_EQ(KRGetLocalStorageValue(part->GetLocalStorageKey()), nullptr);
    TKRCountedPtr<TKFLeafPart> other;
    TKFLeafPart::Create(other);
    EXPECT_NE(other->GetLocalStorageKey(), part->GetLocalStorageKey());

    EXPECT_STREQ(part->GetClassName(), "TKFLeafPart");
    // The name is returned by reference to one stored string, so a second call must give the same
    // address.
    const TKRString255& stored = part->GetStoredClassName();
    EXPECT_EQ(Text(stored), "TKFLeafPart");
    EXPECT_EQ(&part->GetStoredClassName(), &stored);
    part->SetStoredClassName(TKRString255("TKFButtonPart"));
    EXPECT_EQ(Text(part->GetStoredClassName()), "TKFButtonPart");
}

TEST_F(LeafPart, ThePartInformationDefaultsWithStandardTextStyleTwo)
{
    TKFPartInfo info;
    info.helpListID = 300;
    // -1 selects the style's own values, so face 3 would count if the constructor kept the style
    // it is given.
    info.textStyle.standardStyle = -1;
    info.textStyle.face = 3;
    // This part is on the stack and ends with its scope. Nothing may release the reference it
    // starts with, since the last release destroys a part.
    TKFLeafPart part(41, info, TKRPoint(5, 6), TKRPoint(70, 80));
    EXPECT_EQ(part.GetPartID(), 41);
    EXPECT_EQ(part.GetHelpListID(), 300);
    TKRPoint p;
    part.GetPosition(p);
    EXPECT_EQ(p, TKRPoint(5, 6));
    part.GetSize(p);
    EXPECT_EQ(p, TKRPoint(70, 80));
    // The given style is replaced by standard text style 2.
    EXPECT_EQ(part.GetPartInfo().textStyle.standardStyle, KRGetStandardTextStyle(2)->standardStyle);
    EXPECT_EQ(part.GetPartInfo().textStyle.face, KRGetStandardTextStyle(2)->face);
}

TEST_F(LeafPart, StaticPartSurvivesAnyNumberOfReleases)
{
    bool destroyed = false;
    // A plain pointer is used because the test counts by hand; a counted pointer would add a
    // reference of its own.
    TKFLeafPart* part = new WatchedPart(&destroyed);
    part->SetStatic(true);
    // While a part is static its count never drops below 1: each of these calls finds 1 and
    // answers 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(part->Release(), 1u);
    EXPECT_EQ(part->AsPart()->Release(), 1u);
    EXPECT_EQ(part->AsResponder()->Release(), 1u);
    EXPECT_FALSE(destroyed);
    // Every side counts the one count.
    part->AsResponder()->AddRef();
    // Adding still counts on a static part: the seven releases left 1, and these two calls make it
    // 3. Once the part is no longer static, three releases take it through 2 and 1 to 0, and only
    // the last destroys it.
    part->AsPart()->AddRef();
    EXPECT_EQ(part->GetRefCount(), 3u);
    part->SetStatic(false);
    part->Release();
    part->Release();
    EXPECT_FALSE(destroyed);
    part->Release();
    EXPECT_TRUE(destroyed);
}

// ---- the tree

TEST_F(LeafPart, EnabledOnlyWhenEveryAncestorIs)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 100, 100));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(10, 10, 20, 20));
    parent->SetEnabled(false);
    EXPECT_FALSE(child->IsEnabled());
    // Disabling the parent leaves the child's own flag at 1. The answer is worked out from the
    // ancestors at each call, so enabling the parent again brings the child back without touching
    // it.
    EXPECT_EQ(child->GetPartInfo().enabled, 1);
    parent->SetEnabled(true);
    EXPECT_TRUE(child->IsEnabled());
    child->SetEnabled(false);
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_TRUE(parent->IsEnabled());
}

TEST_F(LeafPart, VisibleOnlyUnderAShownChain)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 100, 100));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(10, 10, 20, 20));
    // An orphan is shown but has no window, so it is not visible.
    TKRCountedPtr<TKFLeafPart> orphan = Part(nullptr, TKRRect(0, 0, 5, 5));
    EXPECT_TRUE(child->IsVisible());
    EXPECT_FALSE(orphan->IsVisible());
    parent->SetShown(false, false);
    // Hiding the parent does not change the child's own flag, only what IsVisible finds on the way
    // up.
    EXPECT_TRUE(child->IsShown());
    EXPECT_FALSE(child->IsVisible());
    parent->SetShown(true, false);
    EXPECT_TRUE(child->IsVisible());
}

TEST_F(LeafPart, ShowingAndEnablingInvalidateOnlyOnAChange)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(5, 5, 105, 95));
    TKRCountedPtr<TKFLeafPart> part = Part(parent, TKRRect(10, 20, 40, 60));
    // The parent's origin (5, 5) is added to each corner: 10, 20, 40, 60 becomes 15, 25, 45, 65.
    const TKRRect area(15, 25, 45, 65); // in the window
    // Drops anything recorded while the parts were built, so the counts below belong to the calls
    // under test.
    fWindow->invalidated.clear();

    part->SetShown(true, false);
    part->SetEnabled(true);
    EXPECT_TRUE(fWindow->invalidated.empty());

    part->SetShown(false, false); // invalidated while it still counts as shown
    ASSERT_EQ(fWindow->invalidated.size(), 1u);
    EXPECT_EQ(fWindow->invalidated[0], area);
    part->SetShown(false, false);
    // The part does become disabled here, which is why enabling it again below is a change and
    // gives the third area.
    part->SetEnabled(false); // hidden: nothing to repaint
    EXPECT_EQ(fWindow->invalidated.size(), 1u);
    part->SetShown(true, false);
    ASSERT_EQ(fWindow->invalidated.size(), 2u);
    EXPECT_EQ(fWindow->invalidated[1], area);
    part->SetEnabled(true);
    ASSERT_EQ(fWindow->invalidated.size(), 3u);
    EXPECT_EQ(fWindow->invalidated[2], area);
}

TEST_F(LeafPart, ParentIsTheNextResponderAndTheFallback)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(0, 0, 5, 5));
    EXPECT_EQ(child->GetNextResponderPtr(), parent->AsResponder());
    EXPECT_EQ(child->GetParentPtr(), parent->AsPart());
    // Held by the test, by the child's parent link and by its next-responder link.
    EXPECT_EQ(parent->GetRefCount(), 3u);

    // Without a link of its own the part still passes on to its parent.
    child->SetNextResponder(static_cast<TKFResponder*>(nullptr));
    EXPECT_EQ(child->GetOwnNextResponder(), nullptr);
    EXPECT_EQ(child->GetNextResponderPtr(), parent->AsResponder());
    // A link of its own goes first.
    child->SetNextResponder(fRoot.Get());
    EXPECT_EQ(child->GetNextResponderPtr(), fRoot.Get());

    // Clearing the parent also clears the part's own link, which pointed to the root responder by
    // now. The parent's count went from 3 to 2 when the next-responder link was replaced, and goes
    // to 1 here.
    child->SetParent(nullptr);
    EXPECT_EQ(child->GetNextResponderPtr(), nullptr);
    EXPECT_EQ(child->GetParentPtr(), nullptr);
    EXPECT_EQ(parent->GetRefCount(), 1u);
}

TEST_F(LeafPart, AncestorQueries)
{
    // The top and the lowest part share ID 5 on purpose, so a search that began at the part itself
    // would give the wrong one.
    TKRCountedPtr<TKFLeafPart> top = Part(fWindow, TKRRect(0, 0, 50, 50), 5);
    TKRCountedPtr<TKFLeafPart> middle = Part(top, TKRRect(0, 0, 40, 40), 9);
    TKRCountedPtr<TKFLeafPart> part = Part(middle, TKRRect(0, 0, 10, 10), 5);
    TKRCountedPtr<TKFLeafPart> stranger = Part(fWindow, TKRRect(0, 0, 10, 10), 3);

    // Never the part itself, even with its own ID.
    EXPECT_EQ(part->FindAncestorByID(5), top->AsPart());
    EXPECT_EQ(part->FindAncestorByID(9), middle->AsPart());
    EXPECT_EQ(part->FindAncestorByID(3), nullptr);
    // The window has no parent to search, so even ID 0, the default of a new part, finds nothing.
    EXPECT_EQ(fWindow->FindAncestorByID(0), nullptr);

    EXPECT_TRUE(part->IsSelfOrAncestor(part->AsPart()));
    EXPECT_TRUE(part->IsSelfOrAncestor(top->AsPart()));
    EXPECT_FALSE(part->IsSelfOrAncestor(stranger->AsPart()));
    EXPECT_FALSE(top->IsSelfOrAncestor(part->AsPart()));
    EXPECT_TRUE(top->IsAncestorOf(part));
    // Here a part does count as its own ancestor, unlike in FindAncestorByID.
    EXPECT_TRUE(part->IsAncestorOf(part));
    EXPECT_FALSE(part->IsAncestorOf(top));

    // On a leaf this search looks at the part alone: it matches its own ID 5 but does not climb to
    // the middle part with ID 9.
    EXPECT_EQ(part->FindPartByIDPtr(5, nullptr), part.Get());
    EXPECT_EQ(part->FindPartByIDPtr(9, nullptr), nullptr);
    EXPECT_EQ(part->AsPart()->FindPartByIDPtr(5), part->AsPart());
    // The pointer starts out holding a part, so the check proves that a failed search clears it
    // instead of leaving the old result.
    TKRCountedPtr<TKFLeafPart> found = stranger;
    part->FindPartByID(9, found, nullptr);
    EXPECT_EQ(found.Get(), nullptr);
    TKRCountedPtr<IKFPart> foundPart;
    part->AsPart()->FindPartByID(foundPart, 5);
    EXPECT_EQ(foundPart.Get(), part->AsPart());
}

TEST_F(LeafPart, WindowLookupsGoThroughTheParents)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<TKFLeafPart> child = Part(parent, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> orphan = Part(nullptr, TKRRect(0, 0, 5, 5));

    EXPECT_EQ(child->GetWindowPtr(), fWindow.Get());
    EXPECT_EQ(child->GetBaseWindowPtr(), fWindow.Get());
    EXPECT_EQ(child->GetTopBaseWindowPtr(), fWindow.Get());
    // Starts out holding the orphan, so the lookup has to replace a value; the lookup on the
    // orphan further down has to clear it again.
    TKRCountedPtr<TKFLeafPart> window = orphan;
    child->GetWindow(window);
    EXPECT_EQ(window.Get(), fWindow.Get());
    TKRCountedPtr<IKFPart> windowPart;
    child->AsPart()->GetBaseWindow(windowPart);
    EXPECT_EQ(windowPart.Get(), fWindow->AsPart());
    // The base window answers its own window side.
    EXPECT_EQ(child->GetWindowInterface(), static_cast<IKFWindow*>(fWindow.Get()));
    EXPECT_EQ(orphan->GetWindowInterface(), nullptr);

    EXPECT_EQ(orphan->GetWindowPtr(), nullptr);
    EXPECT_EQ(orphan->GetTopBaseWindowPtr(), nullptr);
    orphan->GetWindow(window);
    EXPECT_EQ(window.Get(), nullptr);
    orphan->AsPart()->GetWindow(windowPart);
    EXPECT_EQ(windowPart.Get(), nullptr);
    EXPECT_FALSE(orphan->CanBeTarget());
}

TEST_F(LeafPart, AttachingRegistersWithTheWindowOnce)
{
    TKRCountedPtr<TKFLeafPart> child = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> orphan = Part(nullptr, TKRRect(0, 0, 5, 5));
    // Without a window there is nothing to register with: the call answers false and the part
    // stays unregistered.
    EXPECT_FALSE(orphan->AttachToWindow());
    EXPECT_FALSE(orphan->IsRegistered());

    EXPECT_TRUE(child->AttachToWindow());
    // The second call still answers true but does not reach the window again, so the list below
    // has one entry.
    EXPECT_TRUE(child->AttachToWindow());
    EXPECT_TRUE(child->IsRegistered());
    ASSERT_EQ(fWindow->attached.size(), 1u);
    EXPECT_EQ(fWindow->attached[0], child.Get());

    child->DetachFromWindow();
    EXPECT_FALSE(child->IsRegistered());
    EXPECT_TRUE(child->AttachToWindow());
    // The fake window's list is a log of attachments: detaching takes nothing out, so attaching
    // again makes it two entries.
    EXPECT_EQ(fWindow->attached.size(), 2u);
}

// ---- looking up interfaces of sub-parts

const KRInterfaceId kFacetID = {{0x46616365, 0x74000001, 0x00000002, 0x00000003}};

class IFacet : public IKRUnknown {
public:
    virtual int32_t Answer() = 0;

protected:
    // Protected and not virtual, so nobody can delete through the interface; the object goes only
    // by its reference count.
    ~IFacet() = default;
};

// Both bases bring AddRef and Release. The overrides send both to the leaf part's single count, so
// a reference taken through the interface keeps the whole part alive.
class FacetPart : public TKFLeafPart, public IFacet {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != kFacetID)
            return TKFLeafPart::QueryInterface(id, slot);
        // The slot is untyped, so the caller must pass the address of a counted pointer to this
        // same interface. The compiler cannot check it, and any other pointer type would be
        // written to wrongly.
        TKRCountedPtrOut<IFacet>(static_cast<TKRCountedPtr<IFacet>*>(slot)).Assign(this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return TKFLeafPart::AddRef(); }
    uint32_t Release() override { return TKFLeafPart::Release(); }
    int32_t Answer() override { return 42; }
};

struct QueryCase {
    const char* name;
    int32_t partID;
    bool withID;
    bool withOut;
    bool required;
    int32_t line; // the error's line, 0 for none
    bool found;
};

TEST_F(LeafPart, QuerySubPartInterfaces)
{
    TKRCountedPtr<FacetPart> facet;
    TKRCountedPtrOut<FacetPart>(&facet).AdoptNew(new FacetPart);
    // The queries go to this part itself, which is a leaf, so only ID 7 can be found.
    facet->SetPartID(7);
    const QueryCase cases[] = {
        {"found", 7, true, true, true, 0, true},
        {"missing optional part", 8, true, true, false, 0, false},
        {"missing required part", 8, true, true, true, 985, false},
        {"null interface id", 7, false, true, false, 973, false},
        {"null out pointer", 7, true, false, false, 974, false},
    };
    for (const QueryCase& c : cases) {
        TKRCountedPtr<IFacet> first;
        TKRCountedPtr<IFacet> out;
        // What the out pointer held is released.
        TKRCountedPtr<FacetPart> held;
        TKRCountedPtrOut<FacetPart>(&held).AdoptNew(new FacetPart);
        // Gives the out pointer a reference to let go of: the held part counts 2 here and must be
        // back at 1 after the query, also when the part asked for is missing.
        out = held.Get();
        TKRArray<TKFSubPartQuery> table;
        // The first entry is valid in each case, so the table always has a result to keep before
        // the entry under test is reached.
        table.Append({7, &kFacetID, 1, &first});
        table.Append(
            {c.partID, c.withID ? &kFacetID : nullptr, c.required, c.withOut ? &out : nullptr});
        // Runs the query and catches what it raises, giving KRNoErr when nothing was raised, so
        // good and bad cases share one loop.
        const RaisedError raised = Raised([&] { facet->QuerySubPartInterfaces(table); });
        if (c.line) {
            EXPECT_EQ(raised.code, KRErrBadParameter) << c.name;
            EXPECT_EQ(raised.line, c.line) << c.name;
            EXPECT_EQ(raised.source, "krf/KFLeafPart") << c.name;
        } else {
            EXPECT_EQ(raised.code, KRNoErr) << c.name;
        }
        // An entry before a failure keeps its result.
        ASSERT_NE(first.Get(), nullptr) << c.name;
        EXPECT_EQ(first->Answer(), 42) << c.name;
        // With a null ID or a null out pointer the entry is refused before the out pointer is of
        // interest, so only the other cases check it.
        if (c.withID && c.withOut) {
            EXPECT_EQ(out.Get() != nullptr, c.found) << c.name;
            EXPECT_EQ(held->GetRefCount(), 1u) << c.name;
        }
    }
}

// ---- options, texts and values

TEST_F(LeafPart, TextStyleFromAStandardStyleOrItsOwnValues)
{
    TKRCountedPtr<TKFLeafPart> part = Part(nullptr, TKRRect(0, 0, 5, 5));
    int32_t index = 0, size = 0, face = 0;
    TKRString255 font;
    // Index -1 means the part uses the font, size and face that are passed, and they read back
    // unchanged.
    part->SetTextStyle(-1, TKRString255("Courier"), 14, 3);
    part->GetTextStyle(index, font, size, face);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Text(font), "Courier");
    EXPECT_EQ(size, 14);
    EXPECT_EQ(face, 3);
    // Any other index takes nothing from the arguments.
    part->SetTextStyle(5, TKRString255("Courier"), 14, 3);
    part->GetTextStyle(index, font, size, face);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(Text(font), "");
    EXPECT_EQ(size, 65535);
    EXPECT_EQ(face, 0);
}

TEST_F(LeafPart, OptionSetters)
{
    TKRCountedPtr<TKFLeafPart> part = Part(nullptr, TKRRect(0, 0, 5, 5));
    part->SetErasesBackground(true);
    part->SetInvalidatesWhole(true);
    part->SetCursorID(128);
    part->SetEmbossed(false);
    // One call sets both the part ID and the tag, as the two checks for 12 show.
    part->SetIdentifier(12);
    // This value is the resource file reference, which is -1 on a new part.
    part->SetResourceID(3);
    TKFConstraints constraints;
    constraints.stickRight = 1;
    constraints.stickBottom = 1;
    part->SetConstraints(constraints);
    const TKFPartInfo& info = part->GetPartInfo();
    EXPECT_TRUE(part->ErasesBackground());
    EXPECT_EQ(info.invalidatesWhole, 1);
    EXPECT_EQ(info.cursorID, 128);
    EXPECT_EQ(info.embossed, 0);
    EXPECT_EQ(part->GetPartID(), 12);
    EXPECT_EQ(part->GetTag(), 12u);
    EXPECT_EQ(part->GetResourceFileReference(), 3);
    EXPECT_EQ(info.constraints.stickRight, 1);
    EXPECT_EQ(info.constraints.stickBottom, 1);
    EXPECT_EQ(info.constraints.stickLeft, 0);
    // Opaque is a short way to set the cover mode: on gives 2 and off gives 0. Mode 1 is set
    // directly.
    part->SetOpaque(true);
    EXPECT_EQ(part->GetCoverMode(), 2);
    part->SetOpaque(false);
    EXPECT_EQ(part->GetCoverMode(), 0);
    part->SetCoverMode(1);
    EXPECT_EQ(part->GetCoverMode(), 1);
}

TEST_F(LeafPart, WebLinkIsRemovedByAnEmptyText)
{
    TKRCountedPtr<TKFLeafPart> part = Part(nullptr, TKRRect(0, 0, 5, 5));
    part->SetWebLink(TKRString255("http://example.invalid/a"));
    ASSERT_NE(part->GetWebLink(), nullptr);
    EXPECT_EQ(Text(*part->GetWebLink()), "http://example.invalid/a");
    part->SetWebLink(TKRString255("b"));
    EXPECT_EQ(Text(*part->GetWebLink()), "b");
    part->SetWebLink(TKRString255(""));
    EXPECT_EQ(part->GetWebLink(), nullptr);
}

TEST_F(LeafPart, HasNoValue)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    // Both numbers must survive, which shows that GetValue writes nothing at all, not even a zero.
    int32_t buffer[2] = {11, 22};
    part->GetValue(buffer, KFValueTypeInt32);
    EXPECT_EQ(buffer[0], 11);
    EXPECT_EQ(buffer[1], 22);
    const int32_t value = 5;
    fWindow->invalidated.clear();
    // Even with both flags on, a plain leaf part stores nothing, repaints nothing and tells
    // nobody.
    part->SetValue(&value, KFValueTypeInt32, true, true);
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_TRUE(fRoot->received.empty());
}

class PartStrings : public LeafPart {
protected:
    // Runs once before the first test of this group, since the resource files must be started
    // before any is opened.
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    // Writes a resource file holding one string list into the temporary folder and opens it. The
    // caller owns the result and must delete it, which also closes the file; it may be null, so
    // tests check it first.
    TKRResourceFile* Open(const std::string& name, int16_t id,
                          const std::vector<std::string>& strings)
    {
        ResourceFileBuilder b;
        b.Add(FourCC("STR#"), id, KRStringListBytes(strings));
        return KROpenResourceImage(fTmp / name, b.Build());
    }

    KRTempFolder fTmp;
};

TEST_F(PartStrings, HelpAndToolTipFromTheCurrentChain)
{
    TKRResourceFile* file = Open("help.rsrc", 700, {"first", "second help", "tip"});
    ASSERT_NE(file, nullptr);
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKFPartInfo& info = part->GetPartInfo();
    TKRString255 text("unchanged");
    EXPECT_FALSE(part->GetHelpText(text)); // 'HlpB' -1
    info.helpListID = 700;
    // String indexes count from 1: with this list, 2 gives "second help" and 3 gives "tip".
    info.helpIndex = 2;
    EXPECT_TRUE(part->GetHelpText(text));
    EXPECT_EQ(Text(text), "second help");
    // The list exists but has only three strings, so a missing string answers false just as a
    // missing list does.
    info.helpIndex = 9;
    EXPECT_FALSE(part->GetHelpText(text));

    EXPECT_FALSE(part->GetToolTipText(text, 0, 0)); // 'TTpB' -1
    info.toolTipListID = 700;
    info.toolTipIndex = 3;
    EXPECT_TRUE(part->GetToolTipText(text, 0, 0));
    EXPECT_EQ(Text(text), "tip");
    part->SetShown(false, false); // only while visible
    EXPECT_FALSE(part->GetToolTipText(text, 0, 0));
    EXPECT_FALSE(part->GetHelpText(text)); // index 9 is still missing
    delete file;
}

TEST_F(PartStrings, HelpFromTheRecordedFileReopenedAndClosedAgain)
{
    TKRResourceFile* file = Open("recorded.rsrc", 701, {"from the recorded file"});
    ASSERT_NE(file, nullptr);
    // Read before the file is deleted. The record index stays usable afterwards, and it is what
    // lets the part open the file again.
    const uint32_t record = file->GetRecordIndex();
    delete file;
    // Uses the same list ID 701 with another text, so the text alone tells which file answered.
    TKRResourceFile* other = Open("other.rsrc", 701, {"from the current file"});

    // The part has no window and is not visible, yet help text is still found; only the tool tip
    // needs a visible part.
    TKRCountedPtr<TKFLeafPart> part = Part(nullptr, TKRRect(0, 0, 5, 5));
    part->GetPartInfo().helpListID = 701;
    part->GetPartInfo().helpIndex = 1;
    TKRString255 text;
    EXPECT_TRUE(part->GetHelpText(text));
    EXPECT_EQ(Text(text), "from the current file");

    part->SetResourceID(static_cast<int32_t>(record));
    // Emptied so that the text of the earlier call cannot pass for a result.
    text = TKRString255("");
    EXPECT_TRUE(part->GetHelpText(text));
    EXPECT_EQ(Text(text), "from the recorded file");
    // Closed again: the current file is the one before.
    EXPECT_EQ(KRGetCurrentResourceFile(), other);
    // A recorded file that does not exist gives false.
    part->SetResourceID(100000);
    EXPECT_FALSE(part->GetHelpText(text));
    delete other;
}

// ---- messages

TEST_F(LeafPart, BroadcastEnableNeedsSendEnable)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    RecordingResponder* listener = new RecordingResponder;
    part->AddListener(listener);
    // A new part does not send enable messages, so neither the chain nor its own listener hears of
    // this.
    part->BroadcastEnable(false);
    EXPECT_TRUE(fRoot->received.empty());
    EXPECT_TRUE(listener->received.empty());
    // The listener is unlinked while the test still holds its reference, so the part is never left
    // with a listener that is gone.
    part->RemoveListener(listener);
    listener->Release();
}

TEST_F(LeafPart, BroadcastEnableRelaysUpTheChainToTheWindowsFamily)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    part->GetPartInfo().sendsEnable = 1;
    part->GetPartInfo().enableFamily = 77;
    // Made without a parent and then added to the window, because the window has to reach it from
    // above when it passes the message down.
    TKRCountedPtr<TKFLeafPart> member = Part(nullptr, TKRRect(10, 0, 15, 5));
    member->GetPartInfo().receivesEnable = 1;
    member->GetPartInfo().enableFamily = 77;
    fWindow->AddChild(member);
    TKRCountedPtr<TKFLeafPart> stranger = Part(nullptr, TKRRect(20, 0, 25, 5));
    stranger->GetPartInfo().receivesEnable = 1;
    // Receives enable messages like the member, but family 78 is not 77, so it must stay as it is.
    stranger->GetPartInfo().enableFamily = 78;
    fWindow->AddChild(stranger);
    part->BroadcastEnable(false);
    // The window takes the relay and tells its tree: the family's parts follow, the
    // chain above the window hears nothing.
    EXPECT_TRUE(fRoot->received.empty());
    EXPECT_FALSE(member->IsEnabled());
    EXPECT_TRUE(stranger->IsEnabled());
    part->BroadcastEnable(true);
    EXPECT_TRUE(member->IsEnabled());
}

TEST_F(LeafPart, BroadcastEnableWithoutWindowEndsAtTheLastResponderAsListener)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(nullptr, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<TKFLeafPart> part = Part(parent, TKRRect(0, 0, 5, 5));
    // The parent has no parent of its own, so this link makes the recording responder the end of
    // the chain: part, parent, root.
    parent->SetNextResponder(fRoot.Get());
    part->GetPartInfo().sendsEnable = 1;
    part->GetPartInfo().enableFamily = 4;
    part->BroadcastEnable(true);
    // The relay climbs first and comes back unhandled. The enable record is then sent without its
    // wrapping to the last responder, as a listener, which makes the second entry.
    ASSERT_EQ(fRoot->received.size(), 2u);
    EXPECT_EQ(fRoot->received[0].code, KFPartMessageRelay);
    EXPECT_FALSE(fRoot->received[0].asListener);
    EXPECT_EQ(fRoot->received[1].code, KFPartMessageEnableFamily);
    EXPECT_TRUE(fRoot->received[1].asListener);
    EXPECT_EQ(fRoot->received[1].sender, part->AsResponder());
    EXPECT_EQ(fRoot->received[1].family, 4);
    EXPECT_EQ(fRoot->received[1].enabled, 1);
}

struct EnableCase {
    const char* name;
    uint8_t receives;
    int32_t family;
    bool fromItself;
    bool enabledAfter;
};

// Each row sends "disable" to a part of family 9. Only the first row meets all three conditions:
// it receives, 9 equals 9, and the sender is another part. The others leave it enabled.
TEST_F(LeafPart, EnableFamilyMessageNeedsReceiveEnableAndTheSameFamily)
{
    const EnableCase cases[] = {
        {"same family", 1, 9, false, false},
        {"another family", 1, 8, false, true},
        {"not receiving", 0, 9, false, true},
        {"from itself", 1, 9, true, true},
    };
    for (const EnableCase& c : cases) {
        TKRCountedPtr<TKFLeafPart> sender = Part(fWindow, TKRRect(0, 0, 5, 5));
        TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
        part->GetPartInfo().receivesEnable = c.receives;
        part->GetPartInfo().enableFamily = 9;
        KFEnableFamilyRecord record = {c.family, 0};
        TKFResponder* from = c.fromItself ? part->AsResponder() : sender->AsResponder();
        part->ListenerMessage(KFPartMessageEnableFamily, from, reinterpret_cast<intptr_t>(&record));
        EXPECT_EQ(part->IsEnabled(), c.enabledAfter) << c.name;
    }
    // Handled directly, the message answers 0 and enables again.
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    part->GetPartInfo().receivesEnable = 1;
    part->SetEnabled(false);
    // No family is set on this part, and the record names family 0 with enabled 1. The null sender
    // is accepted too.
    KFEnableFamilyRecord record = {0, 1};
    EXPECT_EQ(part->HandleMessage(KFPartMessageEnableFamily, nullptr,
                                  reinterpret_cast<intptr_t>(&record)),
              0);
    EXPECT_TRUE(part->IsEnabled());
}

TEST_F(LeafPart, CollectLiveTakesVisiblePartsThatWantMouseMoves)
{
    TKRCountedPtr<TKFLeafPart> wanting = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> hidden = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> indifferent = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> orphan = Part(nullptr, TKRRect(0, 0, 5, 5));
    wanting->SetWantsMouseMoved(true);
    hidden->SetWantsMouseMoved(true);
    hidden->SetShown(false, false);
    orphan->SetWantsMouseMoved(true);
    // The list holds plain pointers and no references, so the parts must outlive it.
    TKRArray<TKFResponder*> live;
    for (TKFLeafPart* p : {wanting.Get(), hidden.Get(), indifferent.Get(), orphan.Get()})
        EXPECT_EQ(
            p->HandleMessage(KFPartMessageCollectLive, nullptr, reinterpret_cast<intptr_t>(&live)),
            0);
    ASSERT_EQ(live.GetCount(), 1u);
    EXPECT_EQ(live[0], wanting->AsResponder());
    EXPECT_TRUE(wanting->WantsMouseMoved());
    // The wish was set, but the getter also asks whether the part is visible, so a hidden part
    // answers false.
    EXPECT_FALSE(hidden->WantsMouseMoved());
    // No list: nothing happens.
    EXPECT_EQ(wanting->HandleMessage(KFPartMessageCollectLive, nullptr, 0), 0);
}

TEST_F(LeafPart, ResignFocusHandsTheFirstResponderToTheWindow)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFLeafPart> other = Part(fWindow, TKRRect(0, 0, 5, 5));
    // Another part has the focus, so this resign must change nothing: a part gives away only a
    // focus it holds.
    KFSetFirstResponder(other);
    part->HandleMessage(KFPartMessageResignFocus, nullptr, 0);
    EXPECT_EQ(KFGetFirstResponderPtr(), other->AsResponder());

    KFSetFirstResponder(part);
    EXPECT_EQ(part->HandleMessage(KFPartMessageResignFocus, nullptr, 0), 0);
    EXPECT_EQ(KFGetFirstResponderPtr(), fWindow->AsResponder());

    // Without a window the root responder takes it.
    TKRCountedPtr<TKFLeafPart> orphan = Part(nullptr, TKRRect(0, 0, 5, 5));
    KFSetRootResponder(fRoot);
    KFSetFirstResponder(orphan);
    orphan->HandleMessage(KFPartMessageResignFocus, nullptr, 0);
    EXPECT_EQ(KFGetFirstResponderPtr(), fRoot.Get());
    // The root responder is global and TearDown does not reset it, so the test does so itself.
    KFSetRootResponder(nullptr);
}

TEST_F(LeafPart, SentMessagesReachTheChainAndTheListeners)
{
    TKRCountedPtr<TKFLeafPart> part = Part(fWindow, TKRRect(0, 0, 5, 5));
    RecordingResponder* listener = new RecordingResponder;
    part->AddListener(listener);
    // Only the address is compared below; the number is never read.
    int32_t data = 3;
    part->BroadcastTrackBegin(reinterpret_cast<intptr_t>(&data));
    part->BroadcastTracking(reinterpret_cast<intptr_t>(&data));
    part->BroadcastTrackEnd(reinterpret_cast<intptr_t>(&data));
    part->BroadcastValueChanged();
    // The codes follow the four calls above in order: begin, tracking, end, value changed. The
    // listener gets them straight from the part, so it sees 5 where the root sees 9.
    const uint32_t codes[] = {2, 3, 4, 5};
    // The window passes a value change on as its own message 9.
    const uint32_t aboveTheWindow[] = {2, 3, 4, 9};
    ASSERT_EQ(fRoot->received.size(), 4u);
    ASSERT_EQ(listener->received.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fRoot->received[i].code, aboveTheWindow[i]);
        EXPECT_EQ(listener->received[i].code, codes[i]);
        EXPECT_EQ(listener->received[i].sender, part->AsResponder());
        // The three tracking messages carry the caller's data up unchanged; the value change, at
        // index 3, carries 0.
        EXPECT_EQ(fRoot->received[i].data, i < 3 ? reinterpret_cast<intptr_t>(&data) : 0);
    }
    part->RemoveListener(listener);
    listener->Release();
}

// Keeps the context pointers only to compare addresses. They hold no reference, so they must not
// be used after the call.
class IdlePart : public TKFLeafPart {
public:
    bool DoIdle(int32_t phase, IKRGraphicContext* context) override
    {
        phases.push_back(phase);
        contexts.push_back(context);
        return true;
    }
    std::vector<int32_t> phases;
    std::vector<IKRGraphicContext*> contexts;
};

TEST_F(LeafPart, IdleHookRunsWithTheDrawingContext)
{
    KFTestContext* context = new KFTestContext;
    fWindow->context = context;
    TKRCountedPtr<IdlePart> part;
    TKRCountedPtrOut<IdlePart>(&part).AdoptNew(new IdlePart);
    EXPECT_FALSE(part->HandleIdle(1)); // no window: no context
    EXPECT_TRUE(part->phases.empty());
    part->SetParent(fWindow);
    // The answer is the hook's own true; in the call without a window it was false because the
    // hook never ran.
    EXPECT_TRUE(part->HandleIdle(2));
    ASSERT_EQ(part->phases.size(), 1u);
    EXPECT_EQ(part->phases[0], 2);
    EXPECT_EQ(part->contexts[0], static_cast<IKRGraphicContext*>(context));
    EXPECT_EQ(context->GetRefCount(), 1u); // released again
    // The count of 1 shows that the window's pointer holds no reference. It is cleared before the
    // test releases the context, so the window is not left pointing at a destroyed object.
    fWindow->context = nullptr;
    context->Release();
}

TEST_F(LeafPart, DisconnectLetsGoOfEverything)
{
    TKRCountedPtr<TKFLeafPart> parent = Part(fWindow, TKRRect(0, 0, 50, 50));
    TKRCountedPtr<TKFLeafPart> part = Part(parent, TKRRect(0, 0, 5, 5));
    TKRCountedPtr<TKFResponder> supervisor;
    TKFResponder::Create(supervisor);
    part->SetSupervisor(supervisor);
    // The behavior is handed over to the part, and closing has to empty the part's list of it.
    part->AddBehavior(new TKFBehavior(KFCode("test")));
    KFSetFirstResponder(part);
    KFSetMouseOverPart(part);
    fWindow->firstResponderPart = part->AsResponder();
    // The test, the parent link, the next-responder link and the supervisor's link.
    EXPECT_EQ(parent->GetRefCount(), 4u);

    part->AsPart()->Close();
    // The focus goes to the window, which is found through the parent, so closing has to settle
    // the focus before it drops the parent link.
    EXPECT_EQ(KFGetFirstResponderPtr(), fWindow->AsResponder());
    EXPECT_EQ(fWindow->firstResponderPart, nullptr);
    EXPECT_EQ(KFGetMouseOverPartPtr(), nullptr);
    EXPECT_EQ(part->GetParentPtr(), nullptr);
    EXPECT_EQ(part->GetSupervisor(), nullptr);
    EXPECT_EQ(part->GetOwnNextResponder(), nullptr);
    EXPECT_EQ(part->GetNextResponderPtr(), nullptr);
    EXPECT_EQ(part->GetFirstBehavior(), nullptr);
    EXPECT_EQ(parent->GetRefCount(), 1u);
    // Only the test's reference is left: neither the focus, the mouse-over setting nor the
    // supervisor still holds the part.
    EXPECT_EQ(part->GetRefCount(), 1u);

    // A part that is not the window's choice leaves the choice alone.
    fWindow->firstResponderPart = fWindow->AsResponder();
    // The window's choice is now the window itself. Closing clears the choice only when it names
    // the part being closed, so this one stays.
    parent->AsPart()->Close();
    EXPECT_EQ(fWindow->firstResponderPart, fWindow->AsResponder());
}

} // namespace kfleafparttest
