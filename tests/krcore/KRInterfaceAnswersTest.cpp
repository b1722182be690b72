// The core's objects answer the identifiers the core's globals name: file objects with
// their IKRFile side, the base and Windows graphic contexts with IKRGraphicContext;
// other identifiers go unanswered and leave the cell empty.
#include <gtest/gtest.h>

#include "KRFile.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "support/KRRecordingContext.h"
#include "support/KRTestDIB.h"

namespace {

// Asks the object for the identifier into a cell of T; the answer and the cell.
template <class T, class Object>
std::pair<KRErr, T*> Ask(Object* object, const KRInterfaceId& id, TKRCountedPtr<T>& cell)
{
    const KRErr answer = object->QueryInterface(id, &cell);
    return {answer, cell.Get()};
}

} // namespace

TEST(InterfaceAnswers, FileObjectsAnswerTheFileIdentifier)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    ASSERT_TRUE(file);
    TKRCountedPtr<IKRFile> asked;
    EXPECT_EQ(Ask(file.Get(), g_KRFileInterfaceID, asked), std::make_pair(KRNoErr, file.Get()));
    // The answer holds its own reference.
    file = nullptr;
    EXPECT_EQ(asked->AddRef(), 2u);
    asked->Release();
    TKRCountedPtr<IKRGraphicContext> notAContext;
    EXPECT_NE(asked->QueryInterface(g_KRGraphicContextInterfaceID, &notAContext), KRNoErr);
    EXPECT_EQ(notAContext.Get(), nullptr);
    EXPECT_EQ(asked->QueryInterface(g_KRFileInterfaceID, nullptr), KRErrBadParameter);
}

TEST(InterfaceAnswers, TheBaseAndTheWindowsContextsAnswerTheContextIdentifier)
{
    TKRCountedPtr<TKRGraphicContext> base;
    TKRCountedPtrOut<TKRGraphicContext>(&base).AdoptNew(new KRRecordingContext);
    KRTestDIB dib(4, 4);
    TKRCountedPtr<TKRGraphicContext> windows;
    KRNewWindowsGraphicContext(dib.GetDC(), &windows);
    ASSERT_TRUE(windows);
    for (TKRGraphicContext* context : {base.Get(), windows.Get()}) {
        TKRCountedPtr<IKRGraphicContext> asked;
        EXPECT_EQ(Ask(context, g_KRGraphicContextInterfaceID, asked),
                  std::make_pair(KRNoErr, static_cast<IKRGraphicContext*>(context)));
        TKRCountedPtr<IKRFile> notAFile;
        EXPECT_NE(context->QueryInterface(g_KRFileInterfaceID, &notAFile), KRNoErr);
        EXPECT_EQ(notAFile.Get(), nullptr);
    }
}
