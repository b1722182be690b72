// The component library's registrations against their table: each name makes its class,
// and each default instance's record reads back and writes the same again in both
// forms. The tree parts find the program's preview images when they are made, and the
// explorer's area its header: stand-ins of them are in the file.
#include <gtest/gtest.h>

#include <string>

#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "comsupportui/ComponentTreeExplorerPart.h"
#include "comsupportui/ComponentTreePartCommon.h"
#include "parts/KFNodePart.h"
#include "support/KFLibraryPartTables.h"
#include "support/KRUIImageBytes.h"

namespace {

// The explorer's header: a node of the four parts it looks up by id.
std::vector<uint8_t> HeaderRecord()
{
    std::string lines;
    for (const uint32_t id : {FourCC("cmpn"), FourCC("name"), FourCC("wizB"), FourCC("prev")})
        lines += KFChildRecord("TKFStaticTextPart", "STxt", id, "PSzT 20,16\r\n");
    const std::string record =
        KFPartRecord("TKFNodePart", "Node {\r\nPSzT 200,60\r\n" + lines + "CInN 1\r\n}\r\n");
    return std::vector<uint8_t>(record.begin(), record.end());
}

class ComponentLibraryParts : public ComponentUITest {
protected:
    void SetUp() override
    {
        ComponentUITest::SetUp();
        for (int16_t id : {KRComponentTreeSmallPendingImageID, KRComponentTreeSmallNoneImageID,
                           KRExplorerLargePendingImageID, KRExplorerLargeNoneImageID})
            resources.Add(FourCC("UImg"), id, kruimage::FlatImage(4, 4, 0x80, 0x80, 0x80));
        resources.Add(FourCC("Node"), KRExplorerHeaderNodeID, HeaderRecord());
        Register();
    }
};

TEST_F(ComponentLibraryParts, EveryNameMakesItsClassAndItsRecordReadsBackAsIt)
{
    KFCheckLibraryRegistrations(KFComponentLibraryPartTable());
}

TEST_F(ComponentLibraryParts, EveryRowsDefaultInstanceWritesReadsAndWritesTheSameInBothForms)
{
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "the editor's form" : "the extractor's form");
        KFCheckLibraryRoundTrips(KFComponentLibraryPartTable(), editor);
    }
}

} // namespace
