// The windoid's own tree: kinds and their codes, the content and controller, the
// redirected child list, the fit around the children, the 'Wind' tokens and the
// reading of the children back into content and controller.
#include <gtest/gtest.h>

#include <string>

#include "core/KFCode.h"
#include "lists/KFWindowControllerPart.h"
#include "parts/KFNodePart.h"
#include "support/KFFakeWindow.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "windows/KFWindoidAdornments.h"
#include "windows/KFWindoidPart.h"

namespace kfwindoidstructuretest {

TKRCountedPtr<TKFWindoidPart> NewWindoid(const TKRRect& bounds, int32_t kind)
{
    TKRWindowInfo info;
    info.bounds = bounds;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, kind);
    return windoid;
}

std::string Written(TKFWindoidPart* windoid)
{
    TKRstrstream out(KRTranscoderUTF8);
    windoid->WriteTokens(out);
    return WrittenText(out);
}

std::string BaseWindowWritten(TKFWindoidPart* windoid)
{
    TKRstrstream out(KRTranscoderUTF8);
    windoid->TKFBaseWindow::WriteTokens(out);
    return WrittenText(out);
}

TKRCountedPtr<TKFWindoidPart> ReadWindoid(const std::string& record)
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(record);
    TKRCountedPtr<TKFWindoidPart> windoid;
    if (part)
        part->QueryInterface(g_KFWindoidInterfaceID, &windoid);
    return windoid;
}

// True when some part below root has itself among its ancestors, or a child whose
// parent link names another part.
bool TreeIsSound(TKFNodePart* node, int depth = 0)
{
    if (depth > 32)
        return false;
    TKRCountedPtrArray<TKFLeafPart>& children = node->TKFNodePart::GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        TKFLeafPart* child = children[i];
        if (child == node || child->GetParentLeafPtr() != node)
            return false;
        if (child->IsNodePart() && !TreeIsSound(static_cast<TKFNodePart*>(child), depth + 1))
            return false;
    }
    return true;
}

class WindoidStructure : public testing::Test {
protected:
    void TearDown() override { KFClearWindowList(); }
};

TEST_F(WindoidStructure, KindsAndTheirCodes)
{
    const uint32_t codes[] = {KFCode("deco"), KFCode("tool"), KFCode("docu"), KFCode("dock"),
                              KFCode("flot"), KFCode("dlog"), KFCode("menu")};
    for (int32_t kind = 0; kind < 7; ++kind) {
        EXPECT_EQ(KFWindoidKindToCode(kind), codes[kind]) << kind;
        EXPECT_EQ(KFWindoidCodeToKind(codes[kind]), kind) << kind;
    }
    EXPECT_EQ(KFWindoidKindToCode(7), KFCode("****"));
    EXPECT_EQ(KFWindoidKindToCode(-1), KFCode("****"));
    EXPECT_EQ(KFWindoidCodeToKind(KFCode("****")), KFWindoidKindDocument);

    // The older numbering knew neither the decoration nor the dock kind.
    const int32_t fromOld[] = {1, 2, 4, 5, 6};
    for (int32_t value = 0; value < 5; ++value) {
        TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 100, 100), 0);
        TextInput in(" {\r\nWinT " + std::to_string(value) + "\r\n}\r\n");
        windoid->ReadBlock(*in);
        EXPECT_EQ(windoid->GetKind(), fromOld[value]) << value;
    }
}

TEST_F(WindoidStructure, StartsWithControllerAndContentAndTheKindsAdornments)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(10, 10, 210, 110), 5);
    ASSERT_NE(windoid->GetController(), nullptr);
    ASSERT_NE(windoid->GetContent(), nullptr);
    EXPECT_EQ(windoid->GetController()->GetPartID(), KFWindoidControllerID);
    EXPECT_EQ(windoid->GetContent()->GetPartID(), KFWindoidContentID);
    EXPECT_TRUE(windoid->HasTitleBar());
    EXPECT_TRUE(windoid->HasFrame());
    EXPECT_TRUE(windoid->HasShadow());
    EXPECT_FALSE(windoid->HasSideBar());
    EXPECT_FALSE(windoid->IsShown());
    EXPECT_EQ(windoid->GetDisplayState(), KFWindoidStateNormal);

    // Laid out: controller, content, title bar, frame; the shadow waits for a drag.
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    TKRCountedPtr<TKFFrameAdornment> frame;
    windoid->GetFrame(frame);
    TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
    ASSERT_EQ(own.GetCount(), 4u);
    EXPECT_EQ(own[0], windoid->GetController());
    EXPECT_EQ(own[1], windoid->GetContent());
    EXPECT_EQ(own[2], bar.Get());
    EXPECT_EQ(own[3], frame.Get());

    TKRCountedPtrArray<TKFLeafPart> adornments;
    windoid->CollectAdornments(adornments);
    EXPECT_EQ(adornments.GetCount(), 6u);
}

TEST_F(WindoidStructure, ResizerComesFirstWhenResizableAndNeverWhenMaximized)
{
    TKRWindowInfo info;
    info.bounds = TKRRect(10, 10, 210, 110);
    info.resizable = 1;
    info.closeBox = 1;
    TKRCountedPtr<TKFWindoidPart> windoid;
    TKFWindoidPart::Create(windoid, info, KFWindoidKindFloating);
    TKRCountedPtr<TKFResizerAdornment> resizer;
    windoid->GetResizer(resizer);
    TKRCountedPtr<TKFTitleBarAdornment> bar;
    windoid->GetTitleBar(bar);
    ASSERT_GT(windoid->GetOwnChildren().GetCount(), 0u);
    EXPECT_EQ(windoid->GetOwnChildren()[0], resizer.Get());
    EXPECT_TRUE(bar->HasCloseBox());

    windoid->SetDisplayState(KFWindoidStateMaximized);
    windoid->LayoutAdornments();
    TKRCountedPtrArray<TKFLeafPart>& own = windoid->GetOwnChildren();
    for (uint32_t i = 0; i < own.GetCount(); ++i)
        EXPECT_NE(own[i], resizer.Get());
}

TEST_F(WindoidStructure, ChildrenGoIntoTheContentAndContentPartsBesideIt)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 200, 100), 1);
    TKRCountedPtr<TKFLeafPart> inside(new TKFLeafPart);
    inside->Release();
    windoid->AddChild(inside);
    EXPECT_EQ(inside->GetParentLeafPtr(), windoid->GetContent());
    EXPECT_EQ(windoid->GetChildren().GetCount(), 1u);

    TKRCountedPtr<TKFLeafPart> beside(new TKFLeafPart);
    beside->Release();
    windoid->AddContentPart(beside, false);
    EXPECT_EQ(beside->GetParentLeafPtr(), windoid.Get());
    EXPECT_EQ(windoid->GetContent()->GetChildCount(), 1);

    windoid->RemoveChild(inside);
    EXPECT_EQ(windoid->GetContent()->GetChildCount(), 0);
    windoid->RemoveChild(beside);
    EXPECT_EQ(beside->GetParentLeafPtr(), nullptr);
}

TEST_F(WindoidStructure, FitsAroundContentAndABarAbove)
{
    TKRCountedPtr<TKFNodePart> layer;
    TKFNodePart::Create(layer);
    layer->SetBounds(TKRRect(0, 0, 800, 600), false, false);
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(100, 100, 300, 200), 1);
    layer->AddChild(windoid);
    // No controller: only the content and the bar count.
    windoid->TKFNodePart::RemoveChild(windoid->GetController());

    TKRCountedPtr<TKFNodePart> bar;
    TKFNodePart::Create(bar);
    bar->SetBounds(TKRRect(0, -20, 200, 0), false, false);
    windoid->AddContentPart(bar, true);

    TKRRect bounds;
    windoid->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(100, 80, 300, 200));
    TKRRect content;
    windoid->GetContent()->GetBoundsInParent(content);
    EXPECT_EQ(content, TKRRect(0, 20, 200, 120));
    TKRRect client;
    windoid->GetClientRect(client);
    EXPECT_EQ(client, TKRRect(100, 100, 300, 200));
    layer->RemoveChild(windoid);
}

TEST_F(WindoidStructure, ContainsItsClientAndTheVisibleAdornmentsOnly)
{
    KFStandInDesktop desktop;
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(100, 100, 300, 200), 1);
    desktop->AddWindoid(KFWindoidKindTool, windoid);
    windoid->SetShown(true, true);
    windoid->TKFNodePart::RemoveChild(windoid->GetController());
    TKRCountedPtr<TKFNodePart> bar;
    TKFNodePart::Create(bar);
    bar->SetBounds(TKRRect(0, -20, 100, 0), false, false);
    windoid->AddContentPart(bar, true);
    windoid->ResetVisibleRect();
    bar->ResetVisibleRect();

    // Windoid (100, 80, 300, 200): the bar covers the left half of its top strip.
    EXPECT_TRUE(windoid->ContainsPoint(TKRPoint(50, 50)));   // client
    EXPECT_TRUE(windoid->ContainsPoint(TKRPoint(50, 10)));   // bar
    EXPECT_FALSE(windoid->ContainsPoint(TKRPoint(150, 10))); // beside the bar
    EXPECT_FALSE(windoid->ContainsPoint(TKRPoint(250, 10))); // outside
    bar->SetShown(false, false);
    EXPECT_FALSE(windoid->ContainsPoint(TKRPoint(50, 10)));
    desktop->RemoveWindoid(KFWindoidKindTool, windoid);
}

TEST_F(WindoidStructure, SetContentNodeTakesANodeOnlyWhenThereIsNone)
{
    TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 200, 100), 1);
    TKRCountedPtr<TKFNodePart> old(windoid->GetContent());
    windoid->SetContentNode(nullptr);
    EXPECT_EQ(windoid->GetContent(), nullptr);
    EXPECT_EQ(old->GetParentLeafPtr(), nullptr);

    TKRCountedPtr<TKFLeafPart> leaf(new TKFLeafPart);
    leaf->Release();
    windoid->SetContentNode(leaf);
    EXPECT_EQ(windoid->GetContent(), nullptr);

    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    node->SetBounds(TKRRect(30, 40, 80, 90), false, false);
    windoid->SetContentNode(node);
    EXPECT_EQ(windoid->GetContent(), node.Get());
    TKRRect bounds;
    node->GetBoundsInParent(bounds);
    EXPECT_EQ(bounds, TKRRect(0, 0, 50, 50));
    windoid->SetContentNode(old);
    EXPECT_EQ(windoid->GetContent(), node.Get());
}

TEST_F(WindoidStructure, GoldenTokensOfANewDocumentAndDialog)
{
    TKRCountedPtr<TKFWindoidPart> document = NewWindoid(TKRRect(0, 0, 200, 100), 2);
    EXPECT_EQ(Written(document.Get()), BaseWindowWritten(document.Get()) +
                                           "WnLy docu\r\nCanD 0\r\nOptB 1\r\nWVrs 1\r\nAdor 1\r\n"
                                           "Cont 30\r\nCntr 31\r\n");

    TKRCountedPtr<TKFWindoidPart> dialog = NewWindoid(TKRRect(0, 0, 200, 100), 5);
    dialog->SetHasSideBar(true);
    dialog->SetContentMoveMode(0);
    dialog->SetBackgroundID(KFWindoidStateNormal, 5000);
    EXPECT_EQ(Written(dialog.Get()), BaseWindowWritten(dialog.Get()) +
                                         "WnLy dlog\r\nNorB 5000\r\nCanD 0\r\nOptB 1\r\n"
                                         "WVrs 1\r\nAdor 1\r\nCont 30\r\nCntr 31\r\nHSdb 1\r\n"
                                         "ACMv 0\r\n");
}

TEST_F(WindoidStructure, KindTokenResetsTheAdornmentOptionsReadBeforeIt)
{
    TKRCountedPtr<TKFWindoidPart> early = NewWindoid(TKRRect(0, 0, 200, 100), 1);
    TextInput before(" {\r\nHTtl 0\r\nWnLy flot\r\n}\r\n");
    early->ReadBlock(*before);
    EXPECT_TRUE(early->HasTitleBar());

    TKRCountedPtr<TKFWindoidPart> late = NewWindoid(TKRRect(0, 0, 200, 100), 1);
    TextInput after(" {\r\nWnLy flot\r\nHTtl 0\r\n}\r\n");
    late->ReadBlock(*after);
    EXPECT_FALSE(late->HasTitleBar());
}

// The round trip through a part record, with parts inside the content.
class WindoidRecord : public WindoidStructure {
protected:
    TKRCountedPtr<TKFWindoidPart> MakeSource()
    {
        TKRCountedPtr<TKFWindoidPart> windoid = NewWindoid(TKRRect(0, 0, 200, 100), 4);
        windoid->SetBackgroundID(KFWindoidStateNormal, 5000);
        windoid->SetBackgroundID(KFWindoidStateMaximized, 5001);
        windoid->SetBackgroundID(KFWindoidStateDocked, 5003);
        for (int32_t id = 1; id <= 2; ++id) {
            TKRCountedPtr<TKFNodePart> part;
            TKFNodePart::Create(part);
            part->SetPartID(id);
            part->SetBounds(TKRRect(10 * id, 10, 10 * id + 5, 15), false, false);
            windoid->AddChild(part);
        }
        return windoid;
    }
};

TEST_F(WindoidRecord, WrittenReadAndWrittenAgainGivesTheSameBytes)
{
    // A part read back writes its part version ('PVrs') and a controller its 'SScl';
    // from the first reading on the bytes stay.
    TKRCountedPtr<TKFWindoidPart> once = ReadWindoid(KFWrittenRecord(MakeSource()));
    ASSERT_TRUE(once);
    const std::string first = KFWrittenRecord(once);
    TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(first);
    ASSERT_TRUE(read);

    EXPECT_STREQ(read->GetClassName(), "TKFWindoidPart");
    // Every background id survives, so it is written again.
    EXPECT_EQ(read->GetBackgroundID(KFWindoidStateMaximized), 5001);
    EXPECT_EQ(read->GetBackgroundID(KFWindoidStateDocked), 5003);
    EXPECT_EQ(KFWrittenRecord(read), first);

    // The read controller and content took the defaults' places in the windoid's own
    // list; the content holds the two parts and is nobody's child but the windoid's.
    ASSERT_NE(read->GetController(), nullptr);
    ASSERT_NE(read->GetContent(), nullptr);
    EXPECT_EQ(read->GetController()->GetParentLeafPtr(), read.Get());
    EXPECT_EQ(read->GetContent()->GetParentLeafPtr(), read.Get());
    EXPECT_EQ(read->GetController()->GetPartID(), KFWindoidControllerID);
    EXPECT_EQ(read->GetContent()->GetPartID(), KFWindoidContentID);
    ASSERT_EQ(read->GetContent()->GetChildCount(), 2);
    EXPECT_EQ(read->GetChildren()[0]->GetPartID(), 1);
    EXPECT_EQ(read->GetChildren()[1]->GetPartID(), 2);
    EXPECT_EQ(read->GetOwnChildren()[0], read->GetController());
    EXPECT_EQ(read->GetOwnChildren()[1], read->GetContent());
    EXPECT_TRUE(TreeIsSound(read.Get()));
}

// Read back, the content of a document, floating or dialog windoid takes target mode 2
// when it erases its background and 1 when not; the content of other kinds keeps the
// flag it was written with. Mode 2 is written as the set flag, so the bytes stay.
TEST_F(WindoidRecord, TheContentsTargetModeFollowsItsErasingByKind)
{
    struct {
        int32_t kind;
        bool erases;
        uint8_t mode;
    } const cases[] = {
        {KFWindoidKindDocument, false, 1},  {KFWindoidKindDocument, true, 2},
        {KFWindoidKindFloating, false, 1},  {KFWindoidKindFloating, true, 2},
        {KFWindoidKindDialog, false, 1},    {KFWindoidKindDialog, true, 2},
        {KFWindoidKindDecoration, true, 0}, {KFWindoidKindTool, true, 0},
        {KFWindoidKindDocked, true, 0},
    };
    for (const auto& c : cases) {
        TKRCountedPtr<TKFWindoidPart> source = NewWindoid(TKRRect(0, 0, 200, 100), c.kind);
        source->SetBackgroundID(KFWindoidStateNormal, 5000);
        source->GetContent()->SetErasesBackground(c.erases);
        const std::string written = KFWrittenRecord(source);
        TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(written);
        ASSERT_TRUE(read) << c.kind;
        ASSERT_NE(read->GetContent(), nullptr);
        EXPECT_EQ(read->GetContent()->GetTargetMode(), c.mode) << c.kind << " " << c.erases;
        EXPECT_EQ(read->GetContent()->AcceptsFirstResponder(), c.mode != 0);
        const std::string again = KFWrittenRecord(read);
        EXPECT_EQ(KFWrittenRecord(ReadWindoid(again)), again) << c.kind;
        read->Close();
        source->Close();
    }
}

TEST_F(WindoidRecord, WithoutANormalBackgroundThereIsNoController)
{
    TKRCountedPtr<TKFWindoidPart> source = MakeSource();
    source->SetBackgroundID(KFWindoidStateNormal, 0);
    TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(KFWrittenRecord(source));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetController(), nullptr);
    TKRCountedPtrArray<TKFLeafPart> adornments;
    read->CollectAdornments(adornments);
    EXPECT_EQ(adornments.GetCount(), 5u);
    EXPECT_EQ(read->GetContent()->GetChildCount(), 2);
    EXPECT_TRUE(TreeIsSound(read.Get()));
}

TEST_F(WindoidRecord, WithoutAStreamVersionTheDefaultsStay)
{
    TKRCountedPtr<TKFWindoidPart> source = MakeSource();
    std::string record = KFWrittenRecord(source);
    const std::string version = "WVrs 1\r\n";
    const size_t at = record.find(version);
    ASSERT_NE(at, std::string::npos);
    record.erase(at, version.size());

    TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(record);
    ASSERT_TRUE(read);
    // The written content and controller were read as parts of the default content.
    TKFNodePart* content = read->GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetPartID(), KFWindoidContentID);
    ASSERT_EQ(content->GetChildCount(), 2);
    EXPECT_STREQ(content->GetChildren()[0]->GetClassName(), "TKFWindowControllerPart");
    EXPECT_EQ(content->GetChildren()[1]->GetPartID(), KFWindoidContentID);
    EXPECT_EQ(read->GetOwnChildren()[1], content);
    EXPECT_TRUE(TreeIsSound(read.Get()));
}

// The record with the line inserted after the first occurrence of anchor.
std::string WithLineAfter(std::string record, const std::string& anchor, const std::string& line)
{
    const size_t at = record.find(anchor);
    if (at != std::string::npos)
        record.insert(at + anchor.size(), line);
    return record;
}

// Read, written, read and written again: the second text is the first.
void ExpectWrittenBackTheSame(TKFWindoidPart* read)
{
    const std::string first = KFWrittenRecord(read);
    TKRCountedPtr<TKFWindoidPart> again = ReadWindoid(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(KFWrittenRecord(again), first);
    again->Close();
}

// The windoid itself carries the content id: it is not its own content (taken as one,
// it moved the default content's children back into that content for ever).
TEST_F(WindoidRecord, AWindoidWhoseOwnIdIsTheContentIdTakesTheContentBelowIt)
{
    const std::string record =
        WithLineAfter(KFWrittenRecord(MakeSource()), "Wind {\r\n", "PIDT 30\r\n");
    TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPartID(), KFWindoidContentID);
    TKFNodePart* content = read->GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_NE(static_cast<TKFLeafPart*>(content), static_cast<TKFLeafPart*>(read.Get()));
    EXPECT_EQ(content->GetParentLeafPtr(), read.Get());
    ASSERT_EQ(content->GetChildCount(), 2);
    EXPECT_EQ(content->GetChildren()[0]->GetPartID(), 1);
    EXPECT_TRUE(TreeIsSound(read.Get()));
    ExpectWrittenBackTheSame(read);

    // With no other part of the id the default content stays.
    TKRCountedPtr<TKFWindoidPart> alone = ReadWindoid(
        "PCls {\r\nClsN \"TKFWindoidPart\"\r\nRClN \"TKFWindoidPart\"\r\nWind {\r\nPIDT 30\r\n"
        "CInN 1\r\nWVrs 1\r\nCont 30\r\n}\r\n}\r\n");
    ASSERT_TRUE(alone);
    ASSERT_NE(alone->GetContent(), nullptr);
    EXPECT_EQ(alone->GetContent()->GetPartID(), KFWindoidContentID);
    EXPECT_EQ(alone->GetContent()->GetParentLeafPtr(), alone.Get());
    EXPECT_TRUE(TreeIsSound(alone.Get()));
}

// A windoid fits itself to its content and adornments; 'DynS', read and written back,
// does not move it by its title bar's height at every load.
TEST_F(WindoidRecord, AWindoidWithDynamicSizeStaysWhereItsRecordPutsIt)
{
    TKRCountedPtr<TKFWindoidPart> source;
    TKFWindoidPart::Create(source);
    const std::string record = KFWrittenRecord(source);
    const size_t at = record.find("DynS 0");
    ASSERT_NE(at, std::string::npos);
    TKRCountedPtr<TKFWindoidPart> read =
        ReadWindoid(record.substr(0, at) + "DynS 1" + record.substr(at + 6));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->HasDynamicSize());
    TKRPoint position;
    read->GetPosition(position);
    const std::string first = KFWrittenRecord(read);
    TKRCountedPtr<TKFWindoidPart> again = ReadWindoid(first);
    ASSERT_TRUE(again);
    TKRPoint positionAgain;
    again->GetPosition(positionAgain);
    EXPECT_EQ(positionAgain, position);
    EXPECT_EQ(KFWrittenRecord(again), first);
}

// The content a windoid makes itself when its record has none was never read: it is
// written as a part that was, so the record it gives reads back as it was written.
TEST_F(WindoidRecord, TheContentMadeForARecordWithoutOneIsWrittenAsRead)
{
    TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(
        "PCls {\r\nClsN \"TKFWindoidPart\"\r\nRClN \"TKFWindoidPart\"\r\nWind {\r\nCInN 1\r\n"
        "WVrs 1\r\nCont 30\r\n}\r\n}\r\n");
    ASSERT_TRUE(read);
    ASSERT_NE(read->GetContent(), nullptr);
    EXPECT_EQ(read->GetContent()->GetPartVersion(), 1);
    const std::string first = KFWrittenRecord(read);
    EXPECT_EQ(first.find("PVrs 0"), std::string::npos) << first;
    ExpectWrittenBackTheSame(read);
}

// A record that breaks off or holds a bad value once a window was made for it leaves no
// window behind: the part read so far is closed, its windows with it.
TEST_F(WindoidRecord, ARecordRefusedAfterItsWindowWasMadeLeavesNoWindowListed)
{
    const std::string whole = KFWrittenRecord(MakeSource());
    const size_t content = whole.find("PIDT 30");
    ASSERT_NE(content, std::string::npos);
    std::string badPoint = whole;
    const size_t info = badPoint.find("CInN 1\r\nWInf");
    ASSERT_NE(info, std::string::npos);
    badPoint.insert(info + 8, "PPsT 1;2\r\n");
    const std::string windoidInNode =
        "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nChld {\r\n" + whole +
        "}\r\nPPsT 1;2\r\n}\r\n}\r\n";
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"broken off in the content", whole.substr(0, content + 20)},
        {"a bad point after the children", badPoint},
        {"a windoid child of a node that then fails", windoidInNode},
        {"a child block that does not close",
         "PCls {\r\nClsN \"TKFNodePart\"\r\nRClN \"TKFNodePart\"\r\nNode {\r\nChld {\r\n" + whole +
             "PIDT 3\r\n}\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t listed = TKFBaseWindow::CountWindowList();
        TKRCountedPtr<TKFLeafPart> part;
        const RaisedError raised = Raised([&] { part = KFReadPartRecord(c.record); });
        EXPECT_NE(raised.code, KRNoErr);
        EXPECT_FALSE(part);
        EXPECT_EQ(TKFBaseWindow::CountWindowList(), listed);
    }
}

// A content record with a size below zero ('PSzT 0,-1'): the content is laid out at no
// size, so the windoid stands where its record puts it at the first load and at every
// load of what it wrote.
TEST_F(WindoidRecord, AContentOfNegativeSizeIsLaidOutAtNoSizeAndReadsBackInPlace)
{
    for (const char* size : {"0,-1", "-5,0", "-7,-3"}) {
        SCOPED_TRACE(size);
        TKRCountedPtr<TKFWindoidPart> read = ReadWindoid(
            std::string(
                "PCls {\r\nClsN \"TKFWindoidPart\"\r\nRClN \"TKFWindoidPart\"\r\nWind "
                "{\r\nPPsT -20,-23\r\nPSzT 20,23\r\nChld {\r\nPCls {\r\nClsN "
                "\"TKFNodePart\"\r\nRClN "
                "\"TKFNodePart\"\r\nNode {\r\nPIDT 30\r\nPInT {\r\nCnst {\r\nSLft 1\r\nSRig "
                "1\r\nSTop 1\r\nSBot 1\r\n}\r\n}\r\nPPsT 0,23\r\nPSzT ") +
            size +
            "\r\nCInN 1\r\n}\r\n}\r\n}\r\nCInN 1\r\nWInf {\r\nWndT 1\r\nBnds "
            "0,0,23,20\r\n}\r\nWVrs 1\r\nCont 30\r\n}\r\n}\r\n");
        ASSERT_TRUE(read);
        ASSERT_NE(read->GetContent(), nullptr);
        TKRRect content;
        read->GetContent()->GetBoundsInParent(content);
        EXPECT_GE(content.right, content.left);
        EXPECT_GE(content.bottom, content.top);
        TKRPoint position;
        read->GetPosition(position);
        const std::string first = KFWrittenRecord(read);
        TKRCountedPtr<TKFWindoidPart> again = ReadWindoid(first);
        ASSERT_TRUE(again);
        TKRPoint positionAgain;
        again->GetPosition(positionAgain);
        EXPECT_EQ(positionAgain, position);
        EXPECT_EQ(KFWrittenRecord(again), first);
        again->Close();
        read->Close();
    }
}

} // namespace kfwindoidstructuretest
