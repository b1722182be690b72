// The host: its registry of interfaces, the places of its utilities table called through
// the table itself (as a module calls them), the per-thread generator, the alerts and
// messages on the main thread and from a worker, the posted message, the progress rows,
// the windows, and the operations that need an application or a resource.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "KRCharacterTable.h"
#include "KRDynamicString.h"
#include "KRMemMgr.h"
#include "KRMultiprocessing.h"
#include "KROffscreen.h"
#include "KRPlatform.h"
#include "KRPlatformVersion.h"
#include "KRResourceFile.h"
#include "KRThreads.h"
#include "KRUnknownInterface.h"
#include "componentserver/ComponentServer.h"
#include "comsupport/ShTestWorkers.h"
#include "controls/KFProgressPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFAction.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShUtilities.h"
#include "support/KFProgressResources.h"
#include "support/KFRecordingAlertPresenter.h"
#include "support/KFScriptedPump.h"
#include "support/KFTestApplication.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "windows/KFProgressWindow.h"

namespace {

// An operation by its place in the table: what a module compiled elsewhere calls.
template <class R, class... A> R CallPlace(IShUtilities* utilities, int place, A... arguments)
{
    using Entry = R(__thiscall*)(IShUtilities*, A...);
    // An object with virtual methods begins with the pointer to its table, so reading the object's
    // first word as void** gives the places as an array of addresses.
    void** table = *reinterpret_cast<void***>(utilities);
    // The entry's signature is built from R and from the deduced types of the arguments, and
    // nothing checks it against the method really at that place. A caller must therefore pass
    // exactly the types the method takes: 0u and not 0 for an unsigned parameter, and a pointer
    // cast to the base string where the method takes one.
    return reinterpret_cast<Entry>(table[place])(utilities, arguments...);
}

// Indexes into the table, counted from zero, so place 10 is the eleventh entry. They are a binary
// contract: a virtual method added, removed or moved ahead of one of these shifts it, and the
// calls through CallPlace then land in another method.
enum : int {
    kGetTicks = 10,
    kRandom = 11,
    kSetRandomSeed = 12,
    kRandomStep = 13,
    kGetHostValue = 14,
    kGetHostInfo = 15,
    kShowMessage = 16,
    kShowAlert = 46,
    kPostMessage = 63,
};

// Gives the calling test a host of its own with one reference, held by the returned pointer. The
// reference counts checked below start from that one.
TKRCountedPtr<ShUtilities> MakeHost()
{
    TKRCountedPtr<ShUtilities> host;
    ShMakeUtilities(host);
    return host;
}

// A counted object that tells how many references it has.
class Probe : public TKRCountedObject {};

// An arbitrary identifier for the registry test, which needs one that the host does not answer by
// itself.
const KRInterfaceId kServiceId =
    KRMakeInterfaceId(0xA1B2C3D4, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA);

// ---- the registry

TEST(ShUtilitiesRegistry, TheLaterOfTwoRegistrationsAnswersAndAnUnknownIdEmptiesTheSlot)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    // Both probes live on the stack with a count that starts at 1. Balanced references bring them
    // back to 1 and so do not delete them.
    Probe first, second;
    EXPECT_EQ(host->RegisterInterface(kServiceId, &first), KRNoErr);
    EXPECT_EQ(host->RegisterInterface(kServiceId, &second), KRNoErr);
    // The second registration is added beside the first and does not replace it, so two entries
    // stand under one identifier.
    EXPECT_EQ(host->CountInterfaces(), 2u);
    EXPECT_EQ(first.GetRefCount(), 1u) << "the registry holds no reference";

    TKRCountedPtr<IKRUnknown> answer;
    EXPECT_EQ(host->QueryInterface(kServiceId, &answer), KRNoErr);
    EXPECT_EQ(answer.Get(), static_cast<IKRUnknown*>(&second));
    // One reference is the probe's own and one belongs to the answer, since a query hands out a
    // counted interface.
    EXPECT_EQ(second.GetRefCount(), 2u);

    // The same slot is used again while it still holds the second probe, which shows that a failed
    // query clears it and does not leave a stale pointer behind.
    const KRInterfaceId unknown =
        KRMakeInterfaceId(0x0BADF00D, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA);
    EXPECT_EQ(host->QueryInterface(unknown, &answer), KRErrNoInterface);
    EXPECT_EQ(answer.Get(), nullptr);
    EXPECT_EQ(second.GetRefCount(), 1u) << "the slot's old interface is released";

    TKRCountedPtr<IShUtilities> utilities;
    EXPECT_EQ(host->QueryInterface(IID_IShUtilities, &utilities), KRNoErr);
    EXPECT_EQ(utilities.Get(), host->AsUtilities());
    // By the COM identity rule, asking for IUnknown through any interface of an object gives one
    // and the same pointer. The host has more than one base that leads to IKRUnknown, so the
    // comparison goes through TKRCountedObject to name the one that counts as the identity.
    TKRCountedPtr<IKRUnknown> identity;
    EXPECT_EQ(utilities->QueryInterface(IID_IUnknown, &identity), KRNoErr);
    EXPECT_EQ(identity.Get(), static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(host.Get())));
    // The three references are those of host, utilities and identity.
    EXPECT_EQ(host->GetRefCount(), 3u);
}

// ---- the places of the table

// The character table the core installs for text conversion, and nothing before.
TEST(ShUtilitiesPlaces, TheCodePageTableIsTheCoresCharacterTable)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    // The character table is global to the process, so one left installed by an earlier test would
    // make the first null check fail.
    KRDisposeCharacterTable();
    EXPECT_EQ(host->GetCodePageTable(), nullptr);
    // Two maps of 256 bytes and two empty expansion lists.
    const std::vector<uint8_t> data(514, 0);
    KRInstallCharacterTable(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_NE(KRGetCharacterTable(), nullptr);
    EXPECT_EQ(host->GetCodePageTable(), static_cast<void*>(KRGetCharacterTable()));
    KRDisposeCharacterTable();
    // One host has now answered null, the table and null again, so it looks the table up at each
    // call and keeps no copy of the pointer.
    EXPECT_EQ(host->GetCodePageTable(), nullptr);
}

// The four flags are those the platform layer recorded (their reading of the system's
// version is the core's test), each implying the one before.
TEST(ShUtilitiesPlaces, ThePlatformFlagsAreThePlatformLayersVersionFlags)
{
    // Read from the platform layer directly, so the test holds on whichever system it runs and
    // does not fix the values themselves.
    const bool expected[4] = {KRGetPlatformVersionFlag(KRPlatformFlagNTFamily),
                              KRGetPlatformVersionFlag(KRPlatformFlagNT5),
                              KRGetPlatformVersionFlag(KRPlatformFlagNT51),
                              KRGetPlatformVersionFlag(KRPlatformFlagNT6)};
    TKRCountedPtr<ShUtilities> host = MakeHost();
    const bool flags[4] = {host->GetPlatformFlag1(), host->GetPlatformFlag2(),
                           host->GetPlatformFlag3(), host->GetPlatformFlag4()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flags[i], expected[i]) << "flag " << i + 1;
        // A later flag may be set only if the one before it is. Flags of 1, 0, 1, 0 would fail at
        // i = 2, because flags[1] is clear.
        if (i > 0 && flags[i]) {
            EXPECT_TRUE(flags[i - 1]) << "flag " << i + 1 << " without the one before";
        }
    }
    EXPECT_EQ(flags[0], KRIsWindowsNT());
    // The count is one past the last flag, and asking for it answers false.
    EXPECT_FALSE(KRGetPlatformVersionFlag(KRPlatformFlagCount));
}

TEST(ShUtilitiesPlaces, TheGeneratorStepAndTheHostValues)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    IShUtilities* u = host->AsUtilities();
    // A step computes x * 1103515245 + 12345 in 32 bits, so 0 gives 12345 and 1 gives 1103515245 +
    // 12345 = 1103527590. The state is the argument here, so no thread's seed takes part.
    EXPECT_EQ(CallPlace<uint32_t>(u, kRandomStep, 0u), 12345u);
    EXPECT_EQ(CallPlace<uint32_t>(u, kRandomStep, 1u), 1103527590u);

    // The host's ticks must fall between two direct readings of the clock, which avoids expecting
    // an exact time.
    const uint32_t before = KRGetTickCount();
    const uint32_t ticks = CallPlace<uint32_t>(u, kGetTicks);
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, KRGetTickCount());

    // The scan mode is a global that other code reads too, so it is saved here and put back after
    // the loop. Two different values are tried so that a constant answer cannot pass.
    const int32_t mode = g_ComponentServerScanMode;
    for (int32_t value : {0, 3}) {
        g_ComponentServerScanMode = value;
        EXPECT_EQ(CallPlace<int32_t>(u, kGetHostValue), value);
    }
    g_ComponentServerScanMode = mode;

    // The filler 0xABABABAB shows how many bytes were written. On a little-endian machine "Vers"
    // replaces all four and leaves 0x00000001, while "FN83" and "Stud" replace just the lowest
    // byte, giving 0xABABAB00 and 0xABABAB01. Keys are case-sensitive: "vers" is unknown, answers
    // 1 and leaves the filler alone.
    const struct {
        const char* key;
        KRErr answer;
        uint32_t stored; // in the low bytes the key's size takes
    } rows[] = {
        {"Vers", 0, 0x00000001}, {"FN83", 0, 0xABABAB00}, {"Stud", 0, 0xABABAB01},
        {"vers", 1, 0xABABABAB}, {"ABCD", 1, 0xABABABAB},
    };
    for (const auto& row : rows) {
        uint32_t out = 0xABABABAB;
        const uint32_t key = KRKeyFromString(row.key);
        EXPECT_EQ(CallPlace<KRErr>(u, kGetHostInfo, static_cast<void*>(&out), key), row.answer)
            << row.key;
        EXPECT_EQ(out, row.stored) << row.key;
        // Without a place for the value a known key is refused and an unknown one
        // still answers 1.
        const KRErr answer = CallPlace<KRErr>(u, kGetHostInfo, static_cast<void*>(nullptr), key);
        EXPECT_EQ(answer, row.answer == 0 ? KRErrInvalidArgument : 1) << row.key;
    }
}

// ---- the generator on threads of their own

struct Draws {
    // Set by the test before the thread starts, and ignored unless seeded is true.
    uint32_t seed = 0;
    bool seeded = false;
    // Starts at -1 so that a seeding call that was not made cannot pass for the success answer 0.
    KRErr seedAnswer = -1;
    // Filled by the worker and read by the test after the thread has been joined, so it needs no
    // lock.
    std::vector<uint32_t> values;
    IShUtilities* utilities = nullptr;
};

// Seeds the thread it runs on if asked, then draws four numbers through the table. The results go
// into the Draws object and are checked on the main thread, so that object must outlive the
// thread.
void DrawBody(uint32_t, void* parameter)
{
    auto* draws = static_cast<Draws*>(parameter);
    if (draws->seeded)
        draws->seedAnswer = CallPlace<KRErr>(draws->utilities, kSetRandomSeed, draws->seed);
    for (int i = 0; i < 4; ++i)
        draws->values.push_back(CallPlace<uint32_t>(draws->utilities, kRandom));
}

// Runs thread bodies while the main thread goes on serving the calls that workers hand over to it.
class Workers : public testing::Test {
protected:
    void Start(KRSystemThreadBody body, void* parameter)
    {
        // A failed ASSERT inside a helper returns from the helper alone. The test is marked as
        // failed but continues after Start.
        ASSERT_TRUE(workers.Start(body, parameter));
    }
    // Serving has to come before joining: a worker that waits for the main thread to show an alert
    // would not finish if the main thread were already blocked in the join. If serving fails, the
    // join is skipped and the result is false.
    bool ServeUntilDone() { return ShTestWorkers::ServeUntilDone() && workers.JoinAll(); }
    ShTestWorkers workers;
};

TEST_F(Workers, TwoThreadsSeededAlikeDrawOneSequenceAndAnUnseededOneStartsAt12345)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    // Gives the main thread a seed that none of the workers uses. The last check finds it
    // unchanged if the generator's state really belongs to a thread.
    CallPlace<KRErr>(host->AsUtilities(), kSetRandomSeed, 5u); // the main thread's own
    Draws a, b, c;
    for (Draws* d : {&a, &b, &c})
        d->utilities = host->AsUtilities();
    // The two seeded workers run one after the other, not together. With one shared state the
    // second would still reseed it, so it is the main thread's draw at the end that tells a shared
    // state from a separate one.
    a.seed = b.seed = 77;
    a.seeded = b.seeded = true;
    Start(DrawBody, &a);
    ASSERT_TRUE(ServeUntilDone());
    Start(DrawBody, &b);
    ASSERT_TRUE(ServeUntilDone());
    Start(DrawBody, &c);
    ASSERT_TRUE(ServeUntilDone());

    // The expected draws are worked out here with unsigned arithmetic, which wraps at 32 bits.
    // From 77 the first is 77 * 1103515245 + 12345 = 84970686210, which wraps to 3366307586, and
    // each draw is the seed of the next.
    std::vector<uint32_t> expected;
    uint32_t value = 77;
    for (int i = 0; i < 4; ++i)
        expected.push_back(value = value * 1103515245u + 12345u);
    EXPECT_EQ(a.seedAnswer, 0);
    EXPECT_EQ(a.values, expected);
    EXPECT_EQ(b.values, expected);
    // Stops the test before the indexing below would read from an empty vector.
    ASSERT_FALSE(c.values.empty());
    // An unseeded thread starts from state 0, so its first draw is 0 * 1103515245 + 12345.
    EXPECT_EQ(c.values[0], 12345u);
    EXPECT_EQ(c.values[1], 12345u * 1103515245u + 12345u);
    // From seed 5 the draw is 5517588570, which wraps to 1222621274. A worker's seed of 77 leaking
    // into the main thread would give another number.
    EXPECT_EQ(CallPlace<uint32_t>(host->AsUtilities(), kRandom), 5u * 1103515245u + 12345u)
        << "the main thread kept its own seed";
}

// ---- alerts and messages

// Notes on which thread each alert was shown.
class ThreadNotingPresenter : public KFRecordingAlertPresenter {
public:
    // Notes the calling thread first, then lets the base class record the alert and supply the
    // scripted answer.
    int32_t PresentAlert(const TKFAlertRequest& request) override
    {
        threads.push_back(ShTestThreadId());
        return KFRecordingAlertPresenter::PresentAlert(request);
    }
    // Grows by one for each alert shown. Clearing alerts does not clear it, so the two match by
    // index only while alerts has not been cleared.
    std::vector<uint32_t> threads;
};

// Passes the string by address, which is how a reference parameter travels in the call. The
// argument suppress points to the caller's flag, or is null when there is none; a flag already set
// keeps the alert from showing and makes the answer 0.
int16_t ShowAlertAt(IShUtilities* u, int32_t kind, const TKRString& message, uint8_t* suppress)
{
    return CallPlace<int16_t>(u, kShowAlert, kind, &message, suppress);
}

// The choice stands between the three texts that fill ^0 to ^2 and the three button titles, and
// the arguments must keep that order because the call is made by place. The strings are typed as
// the base class, so their addresses deduce as const TKRString* without a cast.
int16_t ShowMessageAt(IShUtilities* u, int32_t severity, const TKRString& message,
                      const TKRString& p0, const TKRString& p1, const TKRString& p2, int32_t choice,
                      const TKRString& b0, const TKRString& b1, const TKRString& b2)
{
    return CallPlace<int16_t>(u, kShowMessage, severity, &message, &p0, &p1, &p2, choice, &b0, &b1,
                              &b2);
}

TEST(ShUtilitiesAlerts, KindsOutsideOneToThreeShowTheKindZeroAlertAndASetFlagShowsNothing)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    // The presenter is not passed to the host. It receives the alerts simply by existing, so it
    // must be alive whenever one is shown.
    ThreadNotingPresenter presenter;
    presenter.Script({1, 1, 1, 1});
    const TKRDynamicString text("Careful");
    // Kinds 1 and 3 keep their own layout, while 7, 0 and -1 lie outside the range on either side
    // and fall back to layout 0.
    const struct {
        int32_t kind, layout;
    } kinds[] = {{7, 0}, {0, 0}, {-1, 0}, {1, 1}, {3, 3}};
    uint8_t flag = 0;
    for (const auto& k : kinds) {
        // Cleared on each pass so that index 0 is the alert of the current row.
        presenter.alerts.clear();
        ShowAlertAt(host->AsUtilities(), k.kind, text, &flag);
        ASSERT_EQ(presenter.alerts.size(), 1u) << k.kind;
        EXPECT_EQ(presenter.alerts[0].layoutKind, k.layout) << k.kind;
        EXPECT_EQ(presenter.alerts[0].message, "Careful");
        // The presenter gets the caller's own flag by address, not a copy, so a change made there
        // reaches the caller.
        EXPECT_EQ(presenter.alerts[0].suppress, &flag);
    }
    presenter.alerts.clear();
    flag = 1;
    // An answer of 2 stands ready, so the 0 that comes back must be the host's own and not the
    // presenter's.
    presenter.Script({2});
    EXPECT_EQ(ShowAlertAt(host->AsUtilities(), 2, text, &flag), 0);
    EXPECT_TRUE(presenter.alerts.empty());
}

TEST(ShUtilitiesAlerts, AMessageFillsItsTextsAndShowsTheLeadingTitlesInItsLayout)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    KFRecordingAlertPresenter presenter;
    // The third text is empty, so ^2 disappears and "Copy ^0 to ^1^2?" becomes "Copy a to b?".
    const TKRDynamicString message("Copy ^0 to ^1^2?"), from("a"), to("b"), none;
    const TKRDynamicString yes("Yes"), no("No");
    // Choices 2 and 3 select layouts 1 and 2. The rest, here 1, 0 and the out-of-range 5, use
    // layout 0.
    const struct {
        int32_t choice, layout;
    } choices[] = {{2, 1}, {3, 2}, {1, 0}, {0, 0}, {5, 0}};
    for (const auto& c : choices) {
        presenter.alerts.clear();
        presenter.Script({2});
        // The titles are "Yes", an empty one and "No". The list ends at the first empty title, so
        // "No" is dropped even though it has text. The presenter's answer 2 comes back unchanged.
        EXPECT_EQ(
            ShowMessageAt(host->AsUtilities(), 3, message, from, to, none, c.choice, yes, none, no),
            2);
        ASSERT_EQ(presenter.alerts.size(), 1u);
        const auto& alert = presenter.alerts[0];
        EXPECT_EQ(alert.layoutKind, c.layout) << c.choice;
        EXPECT_EQ(alert.message, "Copy a to b?");
        EXPECT_TRUE(alert.hasSeverity);
        EXPECT_EQ(alert.severity, 3);
        EXPECT_EQ(alert.titles, std::vector<std::string>{"Yes"}) << "up to the first empty title";
    }
}

// Carries the host to a worker and the worker's answers back. The starting values of -1 are not
// among the expected answers, so a call that did not happen shows up as a failure.
struct WorkerCalls {
    IShUtilities* utilities = nullptr;
    int16_t alertAnswer = -1;
    int16_t messageAnswer = -1;
    int16_t suppressedAnswer = -1;
    // Set from the start, so the third alert of AlertingBody must not appear.
    uint8_t suppressed = 1;
    bool posted = false;
};

// Makes three calls in a row from the worker. The first two return what the presenter answered on
// the main thread, so the worker waits for each, and its strings on the stack stay valid for as
// long as the alert needs them.
void AlertingBody(uint32_t, void* parameter)
{
    auto* calls = static_cast<WorkerCalls*>(parameter);
    const TKRDynamicString text("From the worker"), none;
    const TKRDynamicString ok("OK");
    calls->alertAnswer = ShowAlertAt(calls->utilities, 1, text, nullptr);
    calls->messageAnswer =
        ShowMessageAt(calls->utilities, 1, text, none, none, none, 1, ok, none, none);
    calls->suppressedAnswer = ShowAlertAt(calls->utilities, 1, text, &calls->suppressed);
}

TEST_F(Workers, AWorkersAlertAndMessageRunOnTheMainThreadAndAnswerIt)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    ThreadNotingPresenter presenter;
    // The third answer is there for the suppressed alert: had it been shown, it would have
    // answered 3 and not 0.
    presenter.Script({1, 2, 3});
    WorkerCalls calls;
    calls.utilities = host->AsUtilities();
    Start(AlertingBody, &calls);
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(calls.alertAnswer, 1);
    EXPECT_EQ(calls.messageAnswer, 2);
    EXPECT_EQ(calls.suppressedAnswer, 0);
    ASSERT_EQ(presenter.alerts.size(), 2u) << "the suppressed alert showed";
    EXPECT_EQ(presenter.alerts[0].message, "From the worker");
    EXPECT_EQ(presenter.alerts[1].titles, std::vector<std::string>{"OK"});
    // The loop would pass on an empty list, but the check for two alerts above rules that out,
    // since the presenter notes a thread with each alert.
    for (uint32_t thread : presenter.threads)
        EXPECT_EQ(thread, ShTestThreadId());
}

// ---- the posted message

class PostedMessages : public ApplicationTest {
protected:
    // Belongs to the derived fixture, so it is destroyed before the application fixture it sits
    // on.
    ShTestWorkers workers;
};

// Posts one message from the worker and frees its texts, so the host must have taken copies before
// the call returned.
void PostingBody(uint32_t, void* parameter)
{
    auto* calls = static_cast<WorkerCalls*>(parameter);
    // The texts are freed as soon as the call returns: the pool fills their blocks.
    auto* message = new TKRDynamicString("Scratch disk ^0 is full (^1)");
    auto* first = new TKRDynamicString("D:");
    auto* second = new TKRDynamicString("write failed");
    auto* third = new TKRDynamicString("");
    // Without the casts the template would deduce TKRDynamicString* for the parameters, which is
    // not the type the entry takes.
    CallPlace<void>(calls->utilities, kPostMessage, 2, static_cast<const TKRString*>(message),
                    static_cast<const TKRString*>(first), static_cast<const TKRString*>(second),
                    static_cast<const TKRString*>(third));
    delete message;
    delete first;
    delete second;
    delete third;
    // Set last, so a true value shows that posting returned to the worker without waiting for the
    // alert to be dismissed.
    calls->posted = true;
}

TEST_F(PostedMessages, AMessagePostedFromAWorkerShowsOnlyWhenTheMainLoopRunsItsQueue)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    ThreadNotingPresenter presenter;
    WorkerCalls calls;
    calls.utilities = host->AsUtilities();
    ASSERT_TRUE(workers.Start(PostingBody, &calls));
    // This serves the calls that workers make to the main thread but does not run the
    // application's deferred actions. The posted message therefore still waits in the queue at the
    // check below.
    ASSERT_TRUE(ShTestWorkers::ServeUntilDone());
    ASSERT_TRUE(calls.posted);
    EXPECT_TRUE(presenter.alerts.empty()) << "shown before the main loop ran its queue";

    // Stands for one turn of the main loop, and shows the alert on this thread.
    app->RunDeferredActions();
    ASSERT_EQ(presenter.alerts.size(), 1u);
    const auto& alert = presenter.alerts[0];
    // The numbered marks take the texts in order: ^0 becomes "D:" and ^1 "write failed". The whole
    // sentence also shows that the copies survived the deletes in the worker.
    EXPECT_EQ(alert.message, "Scratch disk D: is full (write failed)");
    EXPECT_EQ(alert.layoutKind, 0);
    EXPECT_EQ(alert.severity, 2);
    EXPECT_TRUE(alert.titles.empty());
    EXPECT_EQ(presenter.threads[0], ShTestThreadId());
    // A second run finds nothing, because the action left the queue when it was carried out.
    app->RunDeferredActions();
    EXPECT_EQ(presenter.alerts.size(), 1u) << "shown once";
}

TEST(ShUtilitiesPosted, WithoutAnApplicationQueueNothingIsPosted)
{
    // A precondition of the test: with a queue left over from another test the message would be
    // posted and the case would prove nothing.
    ASSERT_EQ(KRGetAsyncQueue(), nullptr);
    TKRCountedPtr<ShUtilities> host = MakeHost();
    KFRecordingAlertPresenter presenter;
    const TKRDynamicString text("Lost");
    CallPlace<void>(host->AsUtilities(), kPostMessage, 1, static_cast<const TKRString*>(&text),
                    static_cast<const TKRString*>(&text), static_cast<const TKRString*>(&text),
                    static_cast<const TKRString*>(&text));
    EXPECT_TRUE(presenter.alerts.empty());
}

// ---- progress rows

class ProgressRows : public ApplicationTest {
protected:
    // The application must exist before the host is made. The resource file is a member and so is
    // already open when this runs, and the assertion stops a test that could not build its window.
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ASSERT_TRUE(fResources.IsOpen());
        host = MakeHost();
    }
    void TearDown() override
    {
        // The host goes first, while the application still stands, because dropping its last
        // reference closes the progress window. A test that kept a reference to the host would
        // make the next check fail.
        host = nullptr;
        EXPECT_EQ(ShGetProgressWindow(), nullptr) << "the host closes its window";
        ApplicationTest::TearDown();
        KFClearWindowList();
    }
    // The static_cast holds only for a pointer that came from an object's IKFPart side, as the
    // rows of ProgressOpen do. The dynamic_cast then gives null for a part that is not a progress
    // bar.
    TKFProgressPart* Bar(IKRUnknown* row)
    {
        auto* part = static_cast<IKFPart*>(row);
        return dynamic_cast<TKFProgressPart*>(TKFLeafPart::FromPart(part));
    }

    kfprogress::ResourceFile fResources;
    KFStandInDesktop desktop;
    TKRCountedPtr<ShUtilities> host;
};

TEST_F(ProgressRows, ARowOpensTakesItsValueFractionAndTextAndCloses)
{
    EXPECT_EQ(ShGetProgressWindow(), nullptr) << "made on first use";
    TKRCountedPtr<IKRUnknown> row;
    // The last argument is the maximum, the scale that fractions are measured against below.
    host->ProgressOpen(TKRDynamicString("Copying"), &row, 200.0f);
    ASSERT_TRUE(row);
    TKFProgressWindow* window = ShGetProgressWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->CountRows(), 1u);
    TKFProgressPart* bar = Bar(row);
    ASSERT_EQ(bar, window->GetProgressPart(0));
    EXPECT_EQ(bar->GetMaximum(), 200.0f);
    // The delay is counted in sixtieths of a second, so a new row starts with a quarter of a
    // second.
    EXPECT_EQ(bar->GetShowDelay(), 15u);
    EXPECT_EQ(KFText(window->GetTitlePart(0)->GetTitle()), "Copying");

    // The three calls differ in what they are relative to: 150 is set as it stands, the fraction
    // gives 0.25 * 200 = 50, and the advance adds 10 to that, giving 60.
    host->ProgressSetValue(150.0f, row);
    EXPECT_EQ(bar->GetCurrent(), 150.0f);
    host->ProgressSetFraction(0.25f, row);
    EXPECT_EQ(bar->GetCurrent(), 50.0f);
    host->ProgressAdvance(10.0f, row);
    EXPECT_EQ(bar->GetCurrent(), 60.0f);
    host->ProgressSetText(TKRDynamicString("Moving"), row);
    EXPECT_EQ(KFText(window->GetTitlePart(0)->GetTitle()), "Moving");
    // 2.5 seconds times 60 gives the 150 expected below.
    host->ProgressSetInterval(2.5f, row);
    EXPECT_EQ(bar->GetShowDelay(), 150u) << "seconds in sixtieths";

    // Anything that is no row changes nothing.
    Probe stranger;
    host->ProgressSetValue(5.0f, &stranger);
    host->ProgressSetValue(5.0f, nullptr);
    EXPECT_EQ(bar->GetCurrent(), 60.0f);

    // Keeps the bar alive past the close, so that its parent can still be read. Without it, bar
    // could be left pointing to a freed object.
    TKRCountedPtr<IKRUnknown> keep(row.Get());
    host->ProgressClose(&row);
    EXPECT_EQ(row.Get(), nullptr);
    EXPECT_EQ(window->CountRows(), 0u);
    // Closing takes the part out of the window's tree as well as emptying the caller's slot.
    EXPECT_EQ(bar->GetParentLeafPtr(), nullptr);
}

// The row is a plain pointer without a reference, so the test's own counted pointer has to outlive
// the worker.
struct ProgressFromWorker {
    IShUtilities* utilities = nullptr;
    IKRUnknown* row = nullptr;
    bool openedNothing = false;
};

// Tries to open a row of its own and to change the main thread's row. The expected result is that
// none of it has an effect.
void ProgressBody(uint32_t, void* parameter)
{
    auto* p = static_cast<ProgressFromWorker*>(parameter);
    TKRCountedPtr<IKRUnknown> mine;
    p->utilities->ProgressOpen(TKRDynamicString("Worker"), &mine, 10.0f);
    p->openedNothing = !mine;
    p->utilities->ProgressSetValue(7.0f, p->row);
    p->utilities->ProgressSetText(TKRDynamicString("Changed"), p->row);
}

TEST_F(ProgressRows, AWorkerChangesNoRow)
{
    TKRCountedPtr<IKRUnknown> row;
    host->ProgressOpen(TKRDynamicString("Main"), &row, 10.0f);
    ASSERT_TRUE(row);
    ProgressFromWorker p;
    p.utilities = host->AsUtilities();
    p.row = row;
    {
        // The inner block ends the life of the workers before the rows are read.
        ShTestWorkers workers;
        ASSERT_TRUE(workers.Start(ProgressBody, &p));
        ASSERT_TRUE(ShTestWorkers::ServeUntilDone());
    }
    EXPECT_TRUE(p.openedNothing);
    EXPECT_EQ(ShGetProgressWindow()->CountRows(), 1u);
    // The value is still the starting 0 and not 7, and the title below is still "Main" and not
    // "Changed".
    EXPECT_EQ(Bar(row)->GetCurrent(), 0.0f);
    EXPECT_EQ(KFText(ShGetProgressWindow()->GetTitlePart(0)->GetTitle()), "Main");
}

// ---- windows, the application and the resources it needs

TEST_F(ProgressRows, GetWindowAtTheCountAnswersOneAndLeavesTheSlotEmpty)
{
    TKRCountedPtr<IKRUnknown> row;
    // Opening a row creates the progress window, so the window list is not empty.
    host->ProgressOpen(TKRDynamicString("A window"), &row, 1.0f);
    const uint32_t count = host->CountWindows();
    EXPECT_EQ(count, TKFBaseWindow::CountWindowList());
    ASSERT_GT(count, 0u);
    Probe held;
    // The slot starts out holding a reference to held, so its release can be seen in the count,
    // which goes from 2 back to 1.
    TKRCountedPtr<IKRUnknown> slot(&held);
    // Valid indexes run from 0 to count - 1, so count itself is the first one past the end. The
    // answer there is 1, and the slot is cleared like that of a failed query.
    EXPECT_EQ(host->GetWindow(&slot, count), 1);
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(held.GetRefCount(), 1u);
}

// Every listed window answers the host's window identifier with its window side, so a
// component is handed each one, with a reference that is its own.
TEST_F(ProgressRows, GetWindowHandsEveryListedWindowsWindowSide)
{
    TKRCountedPtr<IKRUnknown> row;
    host->ProgressOpen(TKRDynamicString("A window"), &row, 1.0f);
    const uint32_t count = host->CountWindows();
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(i);
        ASSERT_NE(window, nullptr);
        // Read afresh for each window, since how many references a window already has is not
        // fixed. The test looks at the change alone.
        const uint32_t before = window->GetRefCount();
        TKRCountedPtr<IKRUnknown> slot;
        ASSERT_EQ(host->GetWindow(&slot, i), KRNoErr);
        ASSERT_NE(slot.Get(), nullptr);
        // The cast goes through IKFWindow because the window can be seen as an IKRUnknown through
        // more than one base, and the addresses may differ.
        EXPECT_EQ(slot.Get(), static_cast<IKRUnknown*>(static_cast<IKFWindow*>(window)));
        EXPECT_EQ(window->GetRefCount(), before + 1);
        // Letting go of the slot brings the count back, so GetWindow added exactly one reference.
        slot = nullptr;
        EXPECT_EQ(window->GetRefCount(), before);
    }
    // The window answers the identifier itself, as a component asks it again.
    TKFBaseWindow* first = TKFBaseWindow::GetWindowListEntry(0);
    TKRCountedPtr<IKFWindow> side;
    EXPECT_EQ(first->QueryInterface(IID_ShHostWindow, &side), KRNoErr);
    EXPECT_EQ(side.Get(), static_cast<IKFWindow*>(first));
}

TEST_F(ProgressRows, TheApplicationAnswersItsCreatorTitleAndScreen)
{
    EXPECT_EQ(host->GetApplicationCreator(), KRKeyFromString("KRFA"));
    // Starts with other text, so a call that left the title alone would be noticed.
    TKRDynamicString title("old");
    host->GetApplicationTitle(title);
    TKRDynamicString expected;
    app->GetApplicationString(5, expected);
    EXPECT_EQ(KFText(title), KFText(expected));
    TKRRect screen, desktopBounds;
    host->GetScreenInfo(screen);
    app->GetDesktopBounds(desktopBounds);
    EXPECT_EQ(screen, desktopBounds);
    EXPECT_TRUE(host->HasDesktopWindow());
    // Quit does not end the application at once. It leaves a single deferred action with command
    // 1036, which this test inspects but does not run.
    host->Quit();
    ASSERT_EQ(app->CountDeferredActions(), 1u);
    auto* quit = dynamic_cast<TKFAction*>(app->GetDeferredAction(0));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->GetCommand(), 1036);
}

TEST_F(ProgressRows, TheModalLoopRunsTheApplicationsPumpAndMarksTheMenus)
{
    KFScriptedPump pump;
    // Cleared beforehand, so the dirty mark found afterwards must come from the modal loop.
    app->fMenusDirty = 0;
    bool done = false;
    // The flag is still false when the call returns, because the scripted pump ends the loop by
    // itself. One loop run shows that the host hands over to the pump once and does not circle
    // around it.
    host->RunModalLoop(&done);
    EXPECT_EQ(pump.loopsRun, 1);
    EXPECT_TRUE(app->AreMenusDirty());
}

TEST_F(ProgressRows, AnInterfaceImagesHeaderAndBytesAreReadAndAMissingOneAnswersItsCode)
{
    // The spin control's arrows: 11 wide, 21 high, three channels.
    TShUIImageRecord record = {};
    EXPECT_EQ(host->LoadUIImageResource(kfprogress::kArrowImageID, &record), KRNoErr);
    EXPECT_EQ(record.width, 11);
    EXPECT_EQ(record.height, 21);
    EXPECT_EQ(record.channels, 3);
    // A missing image answers an out-of-memory code here, whereas LoadUIImageData below reports
    // success with no data. Callers have to test the two in different ways.
    EXPECT_EQ(host->LoadUIImageResource(31999, &record), KRErrOutOfMemory);
    // The identifier is missing too, yet the answer is the invalid argument, so the null record is
    // checked before the resource is looked up.
    EXPECT_EQ(host->LoadUIImageResource(31999, nullptr), KRErrInvalidArgument);

    // On success the caller owns the block and frees it with KRFree.
    uint8_t* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(host->LoadUIImageData(kfprogress::kArrowImageID, &data, &length), KRNoErr);
    ASSERT_NE(data, nullptr);
    EXPECT_GE(length, 16);
    // Four bytes of flags come first, then the width in bytes 4 to 7 with the highest byte first,
    // so the low byte, 11, is at index 7.
    EXPECT_EQ(data[7], 11) << "the width, big-endian after the flags";
    KRFree(data);
    // At this point data still holds the address of the freed block. The call must overwrite it
    // with null, or a caller that frees what it got would free the block twice.
    EXPECT_EQ(host->LoadUIImageData(31999, &data, &length), KRNoErr) << "missing is no error";
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(host->NewOffscreen(4, 4, 32, nullptr), KRErrInvalidArgument);
    EXPECT_EQ(host->ReleaseOffscreen(nullptr), KRErrInvalidArgument);
}

// The pair as a caller uses it: the counted pointer NewOffscreen fills keeps its one
// reference through ReleaseOffscreen, which frees only the offscreen.
TEST_F(ProgressRows, AnOffscreenIsMadeAndReleasedWhileTheCallerKeepsItsPointer)
{
    for (uint32_t depth : {32u, 8u}) {
        SCOPED_TRACE(depth);
        TKRCountedPtr<TKRGraphicContext> context;
        ASSERT_EQ(host->NewOffscreen(6, 5, depth, &context), KRNoErr);
        ASSERT_TRUE(context);
        // NewOffscreen passes its reference on to the slot and keeps none for itself.
        EXPECT_EQ(context->GetRefCount(), 1u);
        TKROffscreen* offscreen = context->GetTargetOffscreen();
        ASSERT_NE(offscreen, nullptr);
        TKRRect bounds;
        ASSERT_TRUE(offscreen->GetBounds(bounds));
        // The arguments are width and then height: 6 by 5 gives a rectangle with right 6 and
        // bottom 5.
        EXPECT_TRUE(bounds == TKRRect(0, 0, 6, 5));
        EXPECT_EQ(host->ReleaseOffscreen(context.Get()), KRNoErr);
        EXPECT_EQ(context->GetRefCount(), 1u) << "the caller's reference is not released";
        // After the release the context is still a valid object, but it has nothing to draw into.
        EXPECT_EQ(context->GetTargetOffscreen(), nullptr);
        EXPECT_EQ(host->ReleaseOffscreen(context.Get()), KRNoErr) << "a second call is safe";
        EXPECT_EQ(context->GetRefCount(), 1u);
        // A context kept by a second holder outlives the release as well.
        TKRCountedPtr<TKRGraphicContext> second = context;
        EXPECT_EQ(context->GetRefCount(), 2u);
        // Drops the first holder's reference, leaving the second as sole owner with a count of 1.
        context = nullptr;
        EXPECT_EQ(second->GetRefCount(), 1u);
    }
}

TEST_F(ProgressRows, TheDocumentFoldersAreTheApplicationsOpenAndSaveFolders)
{
    KRTempFolder folders;
    // Makes two real folders, because a path is taken over only if its folder exists.
    ASSERT_TRUE(KRMakeTree(folders.Path(), {{"open", nullptr}, {"save", nullptr}}));
    host->SetDocumentFolder1(TKRDynamicString((folders / "open").c_str()));
    host->SetDocumentFolder2(TKRDynamicString((folders / "save").c_str()));
    // This folder was not made, so the call must leave the earlier one in place, as the later
    // check for "open" shows.
    host->SetDocumentFolder1(TKRDynamicString((folders / "missing").c_str()));
    TKRDynamicString first, second, openPath, savePath;
    host->GetDocumentFolder1(first);
    host->GetDocumentFolder2(second);
    app->GetOpenFolderPath(openPath);
    app->GetSaveFolderPath(savePath);
    EXPECT_EQ(KFText(first), KFText(openPath));
    EXPECT_EQ(KFText(second), KFText(savePath));
    // Two empty strings would pass the comparisons above, so the paths are also searched for the
    // folder names.
    EXPECT_NE(KFText(first).find("open"), std::string::npos) << KFText(first);
    EXPECT_NE(KFText(second).find("save"), std::string::npos) << KFText(second);
}

TEST(ShUtilitiesFailures, WithoutTheApplicationOrTheResourcesTheOperationsRaiseTheirLines)
{
    // The failures below depend on there being no application, so one left over from another test
    // must stop this one.
    ASSERT_EQ(KFGetApplication(), nullptr);
    TKRCountedPtr<ShUtilities> host = MakeHost();
    TKRRect screen;
    TKRDynamicString text;
    TKRCountedPtr<IKRUnknown> dialog;
    // Each row pairs a call with the line number its error must carry. The numbers are part of the
    // reported error and do not follow from where the code stands now.
    const struct {
        int32_t line;
        std::function<void()> call;
    } cases[] = {
        {1036, [&] { host->GetScreenInfo(screen); }},
        {1044, [&] { host->GetApplicationTitle(text); }},
        {898, [&] { host->GetComponentDialog(&dialog); }},
        {911, [&] { host->SavePreset(nullptr, nullptr); }},
        {940, [&] { host->CreatePresetFile(nullptr, nullptr); }},
        {981, [&] { host->UpdatePreset(nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        // Raised runs the call and hands back the error it raised as code, line and source.
        const RaisedError raised = Raised(c.call);
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.line;
        EXPECT_EQ(raised.line, c.line);
        EXPECT_EQ(raised.source, "comsupport/sharedimplementation/ShUtilities");
    }
    EXPECT_FALSE(host->HasDesktopWindow());
    host->Quit(); // nothing to post to
    // The empty answers.
    TKRCountedPtr<IKRUnknown> made(dialog.Get());
    // The calls from here on do not raise. They give a code, a null or a zero, so a caller has to
    // look at the answer.
    EXPECT_EQ(host->MakeObject(nullptr, &made), KRErrInterfaceNotImplemented);
    EXPECT_EQ(host->GetSharedItem(1), nullptr);
    EXPECT_EQ(host->GetApplicationFlag(), 0);
}

TEST(ShUtilitiesRegistryTexts, ATextWrittenUnderTheUsersClassesReadsBack)
{
    TKRCountedPtr<ShUtilities> host = MakeHost();
    // The two escaped bytes are one letter in UTF-8, so the text must survive the conversion on
    // the way in and on the way out.
    EXPECT_EQ(host->WriteRegistryText("ShUtilitiesTest\\Texts", "Name", "v\xC3\xA4lue"), KRNoErr);
    TKRDynamicString read("old");
    EXPECT_EQ(host->ReadRegistryText("ShUtilitiesTest\\Texts", "Name", read), KRNoErr);
    EXPECT_EQ(KFText(read), "v\xC3\xA4lue");
    // A missing name answers not found and also empties the text, so the value read before does
    // not linger. A missing key, below, gives the same code.
    EXPECT_EQ(host->ReadRegistryText("ShUtilitiesTest\\Texts", "Missing", read),
              KRErrResourceNotFound);
    EXPECT_EQ(KFText(read), "");
    EXPECT_EQ(host->ReadRegistryText("ShUtilitiesTest\\NoSuchKey", "Name", read),
              KRErrResourceNotFound);
}

TEST(ShUtilitiesModules, TheHostIsMadeAndReleasedByTheStartUpCalls)
{
    // The global must be empty at the start, otherwise the count below would include references of
    // an earlier host.
    ASSERT_EQ(gShUtilities, nullptr);
    ShCreateHostUtilities();
    ASSERT_NE(gShUtilities, nullptr);
    EXPECT_EQ(gShUtilities->GetRefCount(), 1u + ShServiceInterfaceCount)
        << "the global's and one of each service singleton";
    // The service singletons hold references to the host, so they have to be let go first for the
    // last release to destroy it.
    ShReleaseHostUtilities();
    EXPECT_EQ(gShUtilities, nullptr);
    EXPECT_EQ(gShMemoryServices.Get(), nullptr) << "the singletons went before the host";
}

} // namespace
