// The scratch-disk pop-up: the fixed disks after the record's items, through an
// injected drive query; the image library's registrations create their classes by name
// and their records write back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRDynamicString.h"
#include "KRVolume.h"
#include "colormanagement/ColorUI.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ScratchDiskPopup.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTextPopupResources.h"

using namespace kfpopup;

namespace {

// C: fixed "System.", D: optical, E: fixed without a label; nothing past E.
int32_t ThreeDrives(int32_t index, std::string& label)
{
    if (index < 1 || index > 26)
        return 1;
    if (index == 3) {
        label = "System.";
        return 2;
    }
    if (index == 5) {
        label = "";
        return 2;
    }
    return 0;
}

class DriveQuery {
public:
    explicit DriveQuery(KRDriveLabelQuery query) : fBefore(KRSetDriveLabelQuery(query)) {}
    ~DriveQuery() { KRSetDriveLabelQuery(fBefore); }

private:
    KRDriveLabelQuery fBefore;
};

std::vector<std::string> Items(IKFTextPopupPart* popup)
{
    std::vector<std::string> items;
    for (int16_t i = 0; i < popup->CountItems(); ++i) {
        TKRDynamicString text;
        popup->GetItemText(i, text);
        items.emplace_back(text.GetCString(), text.GetByteLength());
    }
    return items;
}

} // namespace

TEST(ScratchDiskPopup, TheFixedDisksFollowTheRecordsItems)
{
    ResourceFile resources;
    ASSERT_TRUE(resources.IsOpen());
    DriveQuery drives(&ThreeDrives);
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(KFPartRecord("TKFScratchDiskPopup", "TxtP {\r\nMenu 202\r\n}\r\n"));
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->GetClassName(), "TKFScratchDiskPopup");
    auto* popup = dynamic_cast<TKFScratchDiskPopup*>(part.Get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Items(popup), (std::vector<std::string>{"Small", "Large", "C:system", "E:"}));
    // The record writes back as it was read: the disks are not part of it.
    const std::string written = KFWrittenRecord(part);
    EXPECT_NE(written.find("Menu 202"), std::string::npos);
    EXPECT_EQ(written.find("system"), std::string::npos);
    EXPECT_EQ(KFWrittenRecord(KFReadPartRecord(written)), written);
}

TEST(ScratchDiskPopup, OnlyFixedDisksBecomeItems)
{
    DriveQuery drives([](int32_t index, std::string& label) -> int32_t {
        if (index > 26)
            return 1;
        label = "Data";
        return index == 3 ? 2 : 0;
    });
    TKRCountedPtr<TKFLeafPart> part =
        KFReadPartRecord(KFPartRecord("TKFScratchDiskPopup", "TxtP {\r\n}\r\n"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Items(dynamic_cast<TKFScratchDiskPopup*>(part.Get())),
              (std::vector<std::string>{"C:data"}));
}

TEST(ImageLibraryRegistrations, EachNameCreatesItsClassAndRecordsWriteBack)
{
    DriveQuery drives(&ThreeDrives);
    for (const char* name :
         {"TImagePart", "TStandardMovieController", "TStandardMovieDisplay", "TPrintPreviewPart",
          "TKFScratchDiskPopup", "TColorUINodePart", "TColorPickerSwatch", "TBitmapSliderPart",
          "TGradientBitmapPart", "TGradientPickerPart", "TColorPickerPart"}) {
        SCOPED_TRACE(name);
        TKRCountedPtr<TKFLeafPart> made;
        KFCreateDefaultPart(TKRDynamicString(name), 0, &made, true);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetClassName(), name);
        // A record read writes back the same (a default instance differs in its version).
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(KFWrittenRecord(made));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetClassName(), name);
        const std::string record = KFWrittenRecord(read);
        TKRCountedPtr<TKFLeafPart> again = KFReadPartRecord(record);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(KFWrittenRecord(again), record);
    }
}
