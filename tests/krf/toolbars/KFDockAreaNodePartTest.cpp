/*
 * Tests toolbar docking areas: the list in which areas are found by key, the search for the area
 * under the mouse, and the test for a point having left an area's zone. Areas enter the list when
 * they are made and leave it on Disconnect or when released. List and desktop window are shared by
 * the whole process, so the tests compare counts with a starting value, disconnect their areas and
 * put the previous desktop back.
 */
#include <gtest/gtest.h>

#include "parts/KFPartRegistry.h"
#include "support/KFTestDesktop.h"
#include "support/StreamTestSupport.h"
#include "toolbars/KFDockAreaNodePart.h"
#include "toolbars/KFToolbarDrawer.h"
#include "windows/KFDesktopWindow.h"

namespace {

TKRCountedPtr<TKFDockAreaNodePart> NewArea(uint32_t key, const TKRRect& bounds)
{
    TKRCountedPtr<TKFDockAreaNodePart> area;
    TKFDockAreaNodePart::Create(area);
    area->SetSide(key);
    area->SetBounds(bounds, false, false);
    return area;
}

TKRCountedPtr<TKFDockablePart> NewDockable(const TKRRect& bounds)
{
    TKRCountedPtr<TKFDockablePart> part;
    TKFDockablePart::Create(part);
    part->SetBounds(bounds, false, false);
    return part;
}

// A docking object that is no dockable part.
TKRCountedPtr<TKFNodePart> NewPlainNode()
{
    TKRCountedPtr<TKFNodePart> node;
    TKFNodePart::Create(node);
    return node;
}

} // namespace

TEST(DockAreaList, AreasAreFoundByKeyUntilTheyLeave)
{
    // Areas made elsewhere in the process may already be listed, so the counts below are relative
    // to this one.
    const uint32_t before = KFCountRegisteredDockAreas();
    TKRCountedPtr<TKFDockAreaNodePart> top = NewArea(KFCode("TopT"), TKRRect(0, 0, 100, 35));
    TKRCountedPtr<TKFDockAreaNodePart> left = NewArea(KFCode("Left"), TKRRect(0, 0, 35, 100));
    TKRCountedPtr<TKFDockAreaNodePart> unkeyed = NewArea(0, TKRRect(0, 0, 35, 100));
    EXPECT_EQ(before + 3, KFCountRegisteredDockAreas());

    EXPECT_EQ(static_cast<IKFDockAreaPart*>(left.Get()), KFFindRegisteredDockArea(KFCode("Left")));
    EXPECT_EQ(static_cast<IKFDockAreaPart*>(top.Get()), KFFindRegisteredDockArea(KFCode("TopT")));
    EXPECT_EQ(nullptr, KFFindRegisteredDockArea(0))
        << "an unkeyed area is listed, yet 0 finds none";
    EXPECT_EQ(nullptr, KFFindRegisteredDockArea(KFCode("None")));

    // A second area of one key: the first listed wins until it leaves.
    TKRCountedPtr<TKFDockAreaNodePart> second = NewArea(KFCode("TopT"), TKRRect(0, 0, 100, 35));
    EXPECT_EQ(static_cast<IKFDockAreaPart*>(top.Get()), KFFindRegisteredDockArea(KFCode("TopT")));
    // The local pointer still holds the object here, so it is Disconnect, not the release, that
    // takes the area off the list and lets the second one be found.
    top->Disconnect();
    EXPECT_EQ(static_cast<IKFDockAreaPart*>(second.Get()),
              KFFindRegisteredDockArea(KFCode("TopT")));

    // Released without Disconnect: it leaves the list as it goes.
    left = nullptr;
    EXPECT_EQ(nullptr, KFFindRegisteredDockArea(KFCode("Left")));
    second->Disconnect();
    unkeyed->Disconnect();
    EXPECT_EQ(before, KFCountRegisteredDockAreas());
}

TEST(DockAreaList, AnAreaAnswersItsInterfaceAndItsClassIsRegistered)
{
    TKRCountedPtr<TKFDockAreaNodePart> area = NewArea(KFCode("Botm"), TKRRect(0, 0, 10, 10));
    TKRCountedPtr<IKFDockAreaPart> side;
    ASSERT_EQ(KRNoErr, area->QueryInterface(g_KFDockAreaPartInterfaceID, &side));
    EXPECT_EQ(static_cast<IKFDockAreaPart*>(area.Get()), side.Get());
    EXPECT_EQ(static_cast<IKFPart*>(area.Get()), side->AsPart());

    for (const char* name : {"TKFDockAreaNodePart", "TKFDockablePart"}) {
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRString255(name), 0, &made, true);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(name, made->GetClassName());
        // One of the two classes is a docking area, and the registry's instance is listed like the
        // others, so it has to leave the list too.
        made->Disconnect();
    }
    area->Disconnect();
}

TEST(DockAreaSearch, TheAreaUnderTheMouseAnswersItselfAndNotItsChildren)
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 400, 300), false, false);
    TKRCountedPtr<TKFDockAreaNodePart> area = NewArea(KFCode("Area"), TKRRect(50, 50, 250, 85));
    // The inner area fills the outer one completely, so a search that went on into the children
    // would return it for the points that hit.
    TKRCountedPtr<TKFDockAreaNodePart> inner = NewArea(KFCode("Innr"), TKRRect(0, 0, 200, 35));
    area->AddChild(inner);
    root->AddChild(area);
    TKRCountedPtr<TKFDockablePart> panel = NewDockable(TKRRect(0, 0, 60, 30));

    const struct {
        TKRPoint mouse; // in the root's parent, which is where the root lies at 0,0
        bool found;
    } cases[] = {
        {TKRPoint(60, 60), true},  {TKRPoint(249, 84), true}, {TKRPoint(250, 60), false},
        {TKRPoint(49, 60), false}, {TKRPoint(60, 90), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));
        TKRCountedPtr<IKRUnknown> target;
        // The candidate is 60 x 30 around the mouse and overlaps the area in the misses too: at
        // 60,90 it spans y 75 to 105 while the area ends at 85. The mouse position alone decides.
        TKRRect candidate(c.mouse.x - 30, c.mouse.y - 15, c.mouse.x + 30, c.mouse.y + 15);
        root->FindDockTarget(static_cast<IKFDockablePart*>(panel.Get()), candidate, c.mouse,
                             target);
        // An area reaches IKRUnknown through more than one interface, so the expected address has
        // to be taken through IKFDockAreaPart, the one the search answers with.
        if (c.found)
            EXPECT_EQ(static_cast<IKRUnknown*>(static_cast<IKFDockAreaPart*>(area.Get())),
                      target.Get());
        else
            EXPECT_EQ(nullptr, target.Get());
    }

    // A docking object that is not a dockable part, and none at all.
    TKRCountedPtr<TKFNodePart> plain = NewPlainNode();
    for (IKRUnknown* docking : {static_cast<IKRUnknown*>(static_cast<IKFPart*>(plain.Get())),
                                static_cast<IKRUnknown*>(nullptr)}) {
        TKRCountedPtr<IKRUnknown> target;
        RaisedError raised = Raised([&] {
            area->FindDockTarget(docking, TKRRect(0, 0, 400, 300), TKRPoint(60, 60), target);
        });
        EXPECT_EQ(KRErrBadParameter, raised.code);
        EXPECT_EQ("krf/KFDockAreaNodePart", raised.source);
        EXPECT_EQ(231, raised.line);
    }
    inner->Disconnect();
    area->Disconnect();
}

TEST(DockAreaZone, APointLeavesTheZoneOnTheDesktopBeyondTheMargin)
{
    KFStandInDesktop desktop(TKRRect(0, 0, 800, 600));
    // The area is 200 x 35 and the margin 5 on each side, so the zone spans -5 to 205 and -5 to 40
    // in area coordinates, with the far edges exclusive: 204 is inside and 205 has left. Desktop
    // coordinates are 100 higher, so -101 becomes -1 and y = 600 becomes 700, both off the 800 x
    // 600 desktop, where the answer is false.
    TKRCountedPtr<TKFDockAreaNodePart> area = NewArea(KFCode("Zone"), TKRRect(100, 100, 300, 135));
    desktop->AddChild(area);
    const struct {
        TKRPoint point; // area coordinates
        bool left;
    } cases[] = {
        {TKRPoint(-5, 10), false},  {TKRPoint(-6, 10), true},    {TKRPoint(204, 10), false},
        {TKRPoint(205, 10), true},  {TKRPoint(50, 39), false},   {TKRPoint(50, 40), true},
        {TKRPoint(50, -6), true},   {TKRPoint(-101, 10), false}, // off the desktop
        {TKRPoint(50, 600), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(c.left, area->HasLeftDockZone(c.point));
    }
    desktop->RemoveChild(area);
    area->Disconnect();
}

TEST(DockAreaZone, WithoutADesktopTheZoneTestRaises)
{
    TKRCountedPtr<TKFDesktopWindow> none;
    TKRCountedPtr<TKFDesktopWindow> before;
    // The current desktop is kept so that it can be put back. Raised catches the error, so the
    // line that restores the desktop runs before the expectations, and a failed check cannot leave
    // later tests without one.
    KFGetDesktopWindowRef(before);
    KFSetDesktopWindow(none);
    TKRCountedPtr<TKFDockAreaNodePart> area = NewArea(KFCode("Zone"), TKRRect(0, 0, 10, 10));
    RaisedError raised = Raised([&] { area->HasLeftDockZone(TKRPoint(50, 50)); });
    KFSetDesktopWindow(before);
    EXPECT_EQ(KRErrBadParameter, raised.code);
    EXPECT_EQ("krf/KFDockAreaNodePart", raised.source);
    EXPECT_EQ(131, raised.line);
    area->Disconnect();
}
