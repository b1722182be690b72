// The preview controller: its keys in the 'PCPt' block, the target it finds below it
// once its record is read and what it tells it, the messages it offers the target
// first, and the part that 'PVID' names but is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "lists/KFPreviewControlerPart.h"
#include "parts/KFPartRegistry.h"
#include "support/KFPartTestSupport.h"
#include "support/StreamTestSupport.h"

namespace {

// A preview target from outside the framework, as a part: it keeps what the controller
// tells it and every message it is offered, and takes those of one code.
class TargetPart : public TKFLeafPart, public IKFPreviewTarget {
public:
    // The records below create the part under this name, so it must match the text passed to
    // Child().
    static constexpr const char* kClassName = "TestPreviewTarget";
    static void Create(TKRCountedPtr<TargetPart>& out)
    {
        TKRCountedPtrOut<TargetPart>(&out).AdoptNew(new TargetPart);
    }
    const char* GetClassName() override { return kClassName; }

    // Answers the preview target interface itself and leaves every other ID to the leaf part. The
    // slot is assigned as a counted pointer to IKFPreviewTarget, so a caller must pass one of
    // exactly that type. The cast to the interface comes first because the object has two bases at
    // different addresses.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id == g_KFPreviewTargetInterfaceID && slot) {
            *static_cast<TKRCountedPtr<IKFPreviewTarget>*>(slot) =
                static_cast<IKFPreviewTarget*>(this);
            return KRNoErr;
        }
        return TKFLeafPart::QueryInterface(id, slot);
    }
    // Forwarded to the leaf part so that references taken through either base share one count.
    uint32_t AddRef() override { return TKFLeafPart::AddRef(); }
    uint32_t Release() override { return TKFLeafPart::Release(); }

    void ReservedSlot() override { ++reservedCalls; }
    void SetPreviewController(IKFPart* part) override { controller = part; }
    void SetPreviewKind(uint32_t value) override { kind = value; }
    // The message is logged before the answer is chosen, so declined messages are counted too. The
    // answer is 1 for takenCode and 0 otherwise.
    int32_t HandleControllerMessage(uint32_t code, IKFResponder* sender, intptr_t data) override
    {
        codes.push_back(code);
        senders.push_back(sender);
        datas.push_back(data);
        return code == takenCode ? 1 : 0;
    }

    IKFPart* controller = nullptr;
    uint32_t kind = 0;
    int reservedCalls = 0;
    // Tests change this before they send a message whose answer matters.
    uint32_t takenCode = 77;
    std::vector<uint32_t> codes;
    std::vector<IKFResponder*> senders;
    std::vector<intptr_t> datas;
};

constexpr int32_t kTargetID = KFCode("prev");

// Wraps a complete part record as one child entry of a node section.
std::string Child(const char* className, const std::string& section)
{
    return "Chld {\r\n" + KFPartRecord(className, section) + "}\r\n";
}

constexpr int32_t kControllerID = KFCode("ctrl");
constexpr int32_t kLeafID = KFCode("leaf");

std::string Number(int32_t value) { return std::to_string(value); }

// A controller's record with the keys, holding a node part with a target part of the
// ID, and a plain leaf.
std::string ControllerRecord(const std::string& keys, int32_t targetPartID)
{
    // The target sits two levels down, inside the node part with ID 6, so finding it takes a
    // search through the whole tree and not just the direct children. The controller's own keys
    // come last, after the node part's tokens, in the same place where they are written.
    return KFPartRecord(
        "TKFPreviewControlerPart",
        "PCPt {\r\nPIDT " + Number(kControllerID) + "\r\nPSzT 200,100\r\n" +
            Child("TKFNodePart",
                  "Node {\r\nPIDT 6\r\n" +
                      Child("TestPreviewTarget",
                            "Part {\r\nPIDT " + std::to_string(targetPartID) + "\r\n}\r\n") +
                      "CInN 1\r\n}\r\n") +
            Child("TKFLeafPart", "Part {\r\nPIDT " + Number(kLeafID) + "\r\n}\r\n") + "CInN 1\r\n" +
            keys + "}\r\n");
}

// The node-only text is the common beginning of both forms. Comparing the full text with it plus
// the expected keys shows exactly what the controller adds.
std::string Tokens(TKFPreviewControlerPart* part, bool nodeOnly)
{
    TKRstrstream out(KRTranscoderUTF8);
    if (nodeOnly)
        part->TKFNodePart::WriteTokens(out);
    else
        part->WriteTokens(out);
    return WrittenText(out);
}

class PreviewControler : public testing::Test {
protected:
    // The checks here do not stop the test, since a function with a return value cannot use the
    // fatal ones. A null can come back, so the callers assert the result.
    TKRCountedPtr<TKFPreviewControlerPart> Read(const std::string& record)
    {
        TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
        EXPECT_TRUE(part);
        TKRCountedPtr<TKFPreviewControlerPart> controller(
            dynamic_cast<TKFPreviewControlerPart*>(part.Get()));
        EXPECT_TRUE(controller);
        return controller;
    }
    // Null when the ID is not found or belongs to a part of another class.
    TargetPart* Target(TKFPreviewControlerPart* controller)
    {
        return dynamic_cast<TargetPart*>(controller->FindPartByIDPtr(kTargetID, nullptr));
    }

    // Declared before the registrations, so it is built before them and destroyed after them.
    KFRegistryScope scope;
    TClassRegister<TKFLeafPart> registerLeaf;
    TClassRegister<TKFNodePart> registerNode;
    TClassRegister<TKFPreviewControlerPart> registerControler;
    TClassRegister<TargetPart> registerTarget;
};

TEST_F(PreviewControler, WithoutATargetIDItConnectsNothingAndWritesBothKeysAsZero)
{
    TKRCountedPtr<TKFPreviewControlerPart> part;
    TKFPreviewControlerPart::Create(part);
    EXPECT_STREQ(part->GetClassName(), "TKFPreviewControlerPart");
    EXPECT_EQ(part->GetSectionKey(), KFCode("PCPt"));
    EXPECT_EQ(part->GetTargetPartID(), 0u);
    EXPECT_EQ(part->GetPreviewKind(), 0u);
    // A code of 0 is written as four quotes, and both keys are written even when neither was set.
    EXPECT_EQ(Tokens(part, false), Tokens(part, true) + "PVID ''''\r\nPVKN ''''\r\n");

    // Read with 'PVID' 0 over a target part: nothing is connected.
    TKRCountedPtr<TKFPreviewControlerPart> read =
        Read(ControllerRecord("PVID ''''\r\n", kTargetID));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPreviewTarget(), nullptr);
    TargetPart* target = Target(read);
    ASSERT_NE(target, nullptr);
    // The target is in the tree but was never told of a controller, so being present is not
    // enough; the ID has to name it.
    EXPECT_EQ(target->controller, nullptr);
    EXPECT_EQ(read->HandleMessage(40, nullptr, 0), 0);
    EXPECT_TRUE(target->codes.empty());
    // The record read had no 'PVKN', yet both keys are written back.
    EXPECT_NE(KFWrittenRecord(read).find("PVID ''''\r\nPVKN ''''\r\n}\r\n"), std::string::npos);
    read->Close();
}

TEST_F(PreviewControler, TheTargetLearnsItsControllerAndKindAndGetsEveryMessageFirst)
{
    // "prev" is the text form of kTargetID, so the key names the nested target part.
    TKRCountedPtr<TKFPreviewControlerPart> controller =
        Read(ControllerRecord("PVID prev\r\nPVKN colr\r\n", kTargetID));
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->GetTargetPartID(), static_cast<uint32_t>(kTargetID));
    EXPECT_EQ(controller->GetPreviewKind(), KFCode("colr"));
    TargetPart* target = Target(controller);
    ASSERT_NE(target, nullptr);
    // The cast gives the address of the interface base, which is what the controller holds, not
    // the address of the part.
    EXPECT_EQ(controller->GetPreviewTarget(), static_cast<IKFPreviewTarget*>(target));
    EXPECT_EQ(target->controller, controller->AsPart());
    EXPECT_EQ(target->kind, KFCode("colr"));
    EXPECT_EQ(target->reservedCalls, 0);
    // Written back as read.
    EXPECT_EQ(Tokens(controller, false), Tokens(controller, true) + "PVID prev\r\nPVKN colr\r\n");

    // A message the target takes goes no further: the node part would have answered
    // this lookup.
    TKRCountedPtr<TKFLeafPart> sender;
    TKFLeafPart::Create(sender);
    // Without this the check that the lookup stays unhandled would prove little, as the node part
    // might not answer even if the message reached it.
    controller->SetAnswersPartLookup(true);
    TKRCountedPtrArray<TKFLeafPart> found;
    TKRArray<int32_t> ids;
    ids.Append(kLeafID);
    // The last field starts at 0 and becomes 1 when the node part answers. It lives on the stack
    // and is passed by address, which is enough as HandleMessage answers before it returns.
    KFPartLookupRecord lookup = {&found, &ids, 0};
    target->takenCode = KFPartMessageLookUpParts;
    EXPECT_EQ(controller->HandleMessage(KFPartMessageLookUpParts, sender->AsResponder(),
                                        reinterpret_cast<intptr_t>(&lookup)),
              1);
    EXPECT_EQ(lookup.handled, 0) << "the node part never saw it";
    ASSERT_EQ(target->codes.size(), 1u);
    // The target gets the sender as an interface pointer, so the comparison goes through
    // AsInterface().
    EXPECT_EQ(target->senders[0], sender->AsResponder()->AsInterface());
    // The data arrives unchanged, as the same address.
    EXPECT_EQ(target->datas[0], reinterpret_cast<intptr_t>(&lookup));

    // Declined, it reaches the node part, which answers it.
    target->takenCode = 0;
    // The same record is sent again, now without a sender, so the null case is covered on the way
    // to the node part.
    EXPECT_EQ(controller->HandleMessage(KFPartMessageLookUpParts, nullptr,
                                        reinterpret_cast<intptr_t>(&lookup)),
              1);
    EXPECT_EQ(lookup.handled, 1);
    // The list was still empty before this call, so the one part in it is the leaf the node part
    // found.
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0]->GetPartID(), kLeafID);
    EXPECT_EQ(target->senders.back(), nullptr) << "no sender";
    EXPECT_EQ(target->codes.size(), 2u);

    // Disconnected, the controller lets the target go and offers it nothing more.
    const uint32_t held = target->GetRefCount();
    // Exactly one reference is given back, the one the controller held on its target.
    controller->Disconnect();
    EXPECT_EQ(controller->GetPreviewTarget(), nullptr);
    EXPECT_EQ(target->GetRefCount(), held - 1);
    controller->HandleMessage(40, nullptr, 0);
    // Still the two lookups from before; message 40 was not offered.
    EXPECT_EQ(target->codes.size(), 2u);
    controller->Close();
}

TEST_F(PreviewControler, APartThatIsNoTargetLeavesTheControllerWithoutOne)
{
    // A plain leaf, and the controller itself, are found but answer no target.
    for (const char* keys : {"PVID leaf\r\nPVKN colr\r\n", "PVID ctrl\r\nPVKN colr\r\n"}) {
        // The tree also holds a real target with kTargetID, so a controller that searched by
        // interface instead of by ID would wrongly connect to it.
        TKRCountedPtr<TKFPreviewControlerPart> controller = Read(ControllerRecord(keys, kTargetID));
        ASSERT_TRUE(controller) << keys;
        EXPECT_EQ(controller->GetPreviewTarget(), nullptr) << keys;
        TargetPart* target = Target(controller);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->controller, nullptr) << keys;
        EXPECT_EQ(target->kind, 0u) << keys;
        // Messages go straight to the node part.
        controller->SetAnswersPartLookup(true);
        // The lookup asks for the unconnected target by its ID. The node part finds it, while the
        // target itself is offered nothing.
        TKRCountedPtrArray<TKFLeafPart> found;
        TKRArray<int32_t> ids;
        ids.Append(kTargetID);
        KFPartLookupRecord lookup = {&found, &ids, 0};
        EXPECT_EQ(controller->HandleMessage(KFPartMessageLookUpParts, nullptr,
                                            reinterpret_cast<intptr_t>(&lookup)),
                  1);
        EXPECT_EQ(lookup.handled, 1) << keys;
        EXPECT_TRUE(target->codes.empty()) << keys;
        controller->Close();
    }
}

TEST_F(PreviewControler, APVIDNamingNoPartRaisesWhileTheRecordIsRead)
{
    // In the first case the target part carries another ID, so 'prev' names nothing. In the second
    // the target has its usual ID, but no part is called 'none'.
    const struct {
        const char* keys;
        int32_t targetID;
    } cases[] = {{"PVID prev\r\n", KFCode("othr")}, {"PVID none\r\nPVKN colr\r\n", kTargetID}};
    for (const auto& c : cases) {
        // The whole read runs inside the guard, because the target is looked up as part of reading
        // the record and the error leaves KFReadPartRecord.
        const RaisedError raised =
            Raised([&] { KFReadPartRecord(ControllerRecord(c.keys, c.targetID)); });
        EXPECT_EQ(raised.code, KRErrBadParameter) << c.keys;
        EXPECT_EQ(raised.source, "krf/KFPreviewControlerPart") << c.keys;
        EXPECT_EQ(raised.line, 42) << c.keys;
    }
}

} // namespace

// Stands outside the fixture, so none of the fixture's own registrations can supply the class.
TEST(PreviewControlerRegistration, TheFrameworkRegistersItUnderItsName)
{
    TKRCountedPtr<TKFLeafPart> made;
    KFCreateDefaultPart(TKRString255("TKFPreviewControlerPart"), 0, &made, true);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<TKFPreviewControlerPart*>(made.Get()), nullptr);
}
