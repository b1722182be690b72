/*
 * Checks both ends of a drag in the browser: the images that carry a file or a folder, and the
 * handler a grid offers for a drop. The fixture builds a group of two folders and a grid on the
 * second, so a file of the first can be dragged over a foreign folder. The grid picks a flavour
 * from the image's list and answers a drop area, through which its highlight is switched. Handlers
 * are also compared by their target, and a section's image is asked for its data.
 */
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "KRErrors.h"
#include "KRException.h"
#include "browser/BrowserDragDrop.h"
#include "browser/BrowserFolderGrid.h"
#include "browser/CommonBrowserPart.h"

using namespace browsertest;

namespace {

class BrowserDragDropTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fFamily = Registered();
        fGroup = Group();
        // F, with one file, becomes folder 0, the source of the drag. G is empty and becomes
        // folder 1, which the grid shows.
        ASSERT_TRUE(KRMakeTree(tmp.Path(), {{"F", nullptr}, {"F\\a.prs", "a"}, {"G", nullptr}}));
        for (const char* name : {"F", "G"}) {
            TKRCountedPtr<TBrowserFolder> folder = Folder(fGroup, tmp / name);
            folder->SetFamilyObject(fFamily);
            folder->Rescan(false);
        }
        TCommonBrowserPart::Create(fOwner);
        TBrowserFolderGrid::Create(fGroup->GetFolders()[1], fOwner, fGrid);
        fOwner->AddChild(fGrid);
    }
    void TearDown() override
    {
        // The grid leaves its owner before either is disconnected, and both references are dropped
        // before the base fixture ends.
        fOwner->RemoveChild(fGrid);
        fGrid->Disconnect();
        fOwner->Disconnect();
        fGrid = static_cast<TBrowserFolderGrid*>(nullptr);
        fOwner = static_cast<TCommonBrowserPart*>(nullptr);
        BrowserTest::TearDown();
    }
    TBrowserFile* FileA() { return fGroup->GetFolders()[0]->GetFiles()[0]; }

    TKRCountedPtr<TestFamily> fFamily;
    TKRCountedPtr<TBrowserGroup> fGroup;
    TKRCountedPtr<TCommonBrowserPart> fOwner;
    TKRCountedPtr<TBrowserFolderGrid> fGrid;
};

TEST_F(BrowserDragDropTest, AFileDraggedOverAGridIsOfferedItsHandlerWhichHighlightsTheGrid)
{
    TKRCountedPtr<TBrowserFileDragImage> image;
    TBrowserFileDragImage::Create(FileA(), nullptr, image);
    ASSERT_FALSE(image->GetFlavorList().GetCount() == 0);
    uint32_t flavor = 0;
    bool accept = false;
    TKRCountedPtr<TKFDropArea> area;
    fGrid->FindDropTarget(TKRPoint(1, 1), nullptr, image, flavor, &area, accept);
    ASSERT_TRUE(area);
    auto* handler = dynamic_cast<TBrowserFileDropHandler*>(area.Get());
    ASSERT_NE(handler, nullptr);
    // The handler must carry the grid's own folder target, since that is where a drop would go.
    EXPECT_EQ(handler->GetTarget(), fGrid->GetFolderTarget());
    EXPECT_TRUE(KFFlavorListContains(image->GetFlavorList(), flavor));
    area->DropAreaHighlight(true);
    EXPECT_TRUE(fGrid->HasDropHighlight());
    area->DropAreaHighlight(false);
    EXPECT_FALSE(fGrid->HasDropHighlight());

    // A grid whose drops its section takes offers none.
    fGrid->SetAcceptsDrops(false);
    TKRCountedPtr<TKFDropArea> none;
    fGrid->FindDropTarget(TKRPoint(1, 1), nullptr, image, flavor, &none, accept);
    EXPECT_FALSE(none);
}

TEST_F(BrowserDragDropTest, HandlersOfOtherTargetsDifferAndANullOneIsAFault)
{
    TKRCountedPtr<TBrowserFolderGrid> other;
    TBrowserFolderGrid::Create(fGroup->GetFolders()[0], fOwner, other);
    TKRCountedPtr<TBrowserFileDropHandler> a, b, c;
    // The first two handlers are separate objects made for the same grid and target, and count as
    // one owner. The third differs in both.
    TBrowserFileDropHandler::Create(fGrid, fGrid->GetFolderTarget(), a);
    TBrowserFileDropHandler::Create(fGrid, fGrid->GetFolderTarget(), b);
    TBrowserFileDropHandler::Create(other, other->GetFolderTarget(), c);
    EXPECT_TRUE(a->HasSameOwner(b));
    EXPECT_FALSE(a->HasSameOwner(c));
    try {
        a->HasSameOwner(nullptr);
        ADD_FAILURE() << "a null handler was compared";
    } catch (const TKRException& e) {
        EXPECT_EQ(e.GetCode(), KRErrBadParameter);
    }
    TKRCountedPtr<TBrowserFileDropHandler> asked;
    EXPECT_EQ(a->QueryInterface(IID_IBrowserFileDropHandler, &asked), KRNoErr);
    EXPECT_EQ(asked.Get(), a.Get());
    // This grid was never added to the owner as a child, so TearDown does not reach it and it is
    // disconnected here.
    other->Disconnect();
}

TEST_F(BrowserDragDropTest, ASectionDragImageOffersItsFolderAsBCPa)
{
    TBrowserFolder* folder = fGroup->GetFolders()[0];
    TKRCountedPtr<TBrowserSectionDragImage> image;
    TBrowserSectionDragImage::Create(folder, image);
    ASSERT_EQ(image->GetFlavorList().GetCount(), 1u);
    EXPECT_EQ(image->GetFlavorList()[0], KFCode("BCPa"));
    void* data = nullptr;
    EXPECT_EQ(image->GetFlavorData(KFCode("BCPa"), 0, data), 0);
    // The untyped pointer holds the address of the folder's IKRUnknown base. A receiver must cast
    // it back to IKRUnknown first, as casting straight to TBrowserFolder could give a wrong
    // address.
    EXPECT_EQ(data, static_cast<IKRUnknown*>(static_cast<TKRCountedObject*>(folder)));
    EXPECT_NE(image->GetFlavorData(KFCode("TEXT"), 0, data), 0);
}

} // namespace
