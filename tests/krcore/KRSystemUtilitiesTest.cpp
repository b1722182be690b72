// The memory status, the special folders, the primary screen and the replaceable
// beep.
#include <gtest/gtest.h>

#include <string>

#include "KRDynamicString.h"
#include "KRRect.h"
#include "KRSystemUtilities.h"

namespace {

std::string Text(const TKRString& s) { return std::string(s.GetCString(), s.GetByteLength()); }

uint32_t gScripted = 0;
void Scripted(KRMemoryStatus& status) { status.availableVirtual = gScripted; }

TEST(SystemUtilities, MemoryStatusFromTheSystemOrTheInstalledQuery)
{
    KRMemoryStatus status;
    KRGetMemoryStatus(status);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_GT(status.availableVirtual, 20000000u) << "a 32-bit process has room at start";

    gScripted = 12345;
    EXPECT_EQ(KRSetMemoryStatusQuery(Scripted), nullptr);
    KRGetMemoryStatus(status);
    EXPECT_EQ(status.availableVirtual, 12345u);
    EXPECT_EQ(status.totalPhysical, 0u) << "what the query leaves is 0";
    EXPECT_EQ(KRSetMemoryStatusQuery(nullptr), Scripted);
    KRGetMemoryStatus(status);
    EXPECT_NE(status.availableVirtual, 12345u);
}

TEST(SystemUtilities, SpecialFoldersByKind)
{
    TKRDynamicString path("old");
    KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
    const std::string program = Text(path);
    ASSERT_GE(program.size(), 16u);
    EXPECT_EQ(program.substr(program.size() - 16), "krcore_tests.exe");
    for (uint32_t kind : {KRSpecialFolderAppData, KRSpecialFolderDocuments}) {
        KRGetSpecialFolder(kind, path);
        EXPECT_FALSE(path.IsEmpty()) << kind;
        EXPECT_EQ(Text(path).substr(1, 2), ":\\") << Text(path);
    }
    KRGetSpecialFolder(KRSpecialFolderAppData, path);
    TKRDynamicString documents;
    KRGetSpecialFolder(KRSpecialFolderDocuments, documents);
    EXPECT_NE(Text(path), Text(documents));
    for (uint32_t kind : {3u, 7u, 0xFFFFFFFFu}) {
        path.SetCString("old");
        KRGetSpecialFolder(kind, path);
        EXPECT_TRUE(path.IsEmpty()) << kind;
    }
    KRReleaseSpecialFolderCache();
    KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
    EXPECT_EQ(Text(path), program) << "asked again after the release";
}

TEST(SystemUtilities, ThePrimaryScreenHasASize)
{
    TKRRect screen(1, 2, 3, 4);
    KRGetPrimaryScreenRect(screen);
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.top, 0);
    EXPECT_GT(screen.right, 0);
    EXPECT_GT(screen.bottom, 0);
}

uint32_t gBeep = 0;
void Heard(uint32_t duration) { gBeep = duration; }

TEST(SystemUtilities, TheBeepCanBeReplaced)
{
    EXPECT_EQ(KRSetBeepHandler(Heard), nullptr);
    KRBeep(10);
    EXPECT_EQ(gBeep, 10u);
    EXPECT_EQ(KRSetBeepHandler(nullptr), Heard);
}

} // namespace
