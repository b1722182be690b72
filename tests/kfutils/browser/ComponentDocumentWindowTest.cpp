/*
 * Exercises a document window in two ways: by handing it messages directly, and by writing it to a
 * record and reading the record back. An owner that logs what it is told shows which message codes
 * reach the document. For the record, WithStagger swaps the value of one entry in the written
 * text, and the window read from that text must report the new setting and write itself out
 * unchanged from then on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/ComponentDocumentWindow.h"
#include "support/KFDocumentTestSupport.h"
#include "support/KFPartTestSupport.h"
#include "support/KFTestApplication.h"

namespace {

class ComponentDocumentWindowTest : public ApplicationTest {};

TEST_F(ComponentDocumentWindowTest, OnlyTheChoosersChangeMessagesMarkTheDocument)
{
    TKRCountedPtr<TComponentDocumentWindow> window;
    TComponentDocumentWindow::Create(window);
    EXPECT_EQ(window->GetKind(), KFWindoidKindDocument);
    TKRCountedPtr<KFChangeCountingOwner> document;
    TKRCountedPtrOut<KFChangeCountingOwner>(&document).AdoptNew(new KFChangeCountingOwner);
    window->SetOwner(document);
    // 5099 and 5105 lie just outside the codes 5100 to 5104 used below, so they check both edges.
    for (uint32_t code : {5099u, 5105u, 5000u, 7777u})
        window->HandleMessage(code, nullptr, 0);
    EXPECT_TRUE(document->told.empty());
    for (uint32_t code : {5100u, 5102u, 5104u})
        window->HandleMessage(code, nullptr, 0);
    EXPECT_EQ(document->told, (std::vector<int32_t>{0, 0, 0}));
    window->SetOwner(nullptr);
    window->Close();
}

// The record's stagger entry ('Strg') as the window writes it, with its value replaced.
std::string WithStagger(std::string record, const char* value)
{
    const size_t at = record.find("Strg ");
    if (at == std::string::npos)
        return std::string();
    // The offset 5 skips "Strg" and its space: in "Strg 1\r\n" the match is at 0, the line ends at
    // 6, and one character at 5 is replaced.
    const size_t end = record.find("\r\n", at);
    return record.replace(at + 5, end - at - 5, value);
}

TEST_F(ComponentDocumentWindowTest, StaggersUnlessItsRecordSaysNot)
{
    TKRCountedPtr<TComponentDocumentWindow> window;
    TComponentDocumentWindow::Create(window);
    EXPECT_TRUE(window->GetStaggers());
    const std::string written = KFWrittenRecord(window.Get());
    window->Close();
    // WithStagger answers an empty string when the entry is missing, so this stops the test before
    // empty records are read as cases.
    ASSERT_NE(WithStagger(written, "1"), "") << "an entry is written while it staggers";
    struct Case {
        std::string record;
        bool staggers;
    };
    for (const Case& c : {Case{written, true}, Case{WithStagger(written, "0"), false},
                          Case{WithStagger(written, "1"), true}}) {
        TKRCountedPtr<TKFLeafPart> read = KFReadPartRecord(c.record);
        auto* again = dynamic_cast<TComponentDocumentWindow*>(read.Get());
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetClassName(), "TComponentDocumentWindow");
        EXPECT_EQ(again->GetStaggers(), c.staggers);
        const std::string record = KFWrittenRecord(again);
        read->Close();
        // The second reading is compared with what the first window wrote, not with the edited
        // text.
        TKRCountedPtr<TKFLeafPart> twice = KFReadPartRecord(record);
        ASSERT_TRUE(twice);
        EXPECT_EQ(KFWrittenRecord(twice.Get()), record) << "writes back as read";
        twice->Close();
    }
}

} // namespace
