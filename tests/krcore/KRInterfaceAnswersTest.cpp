// The core's objects answer the identifiers the core's globals name: file objects with
// their IKRFile side, the base and Windows graphic contexts with IKRGraphicContext, and
// fonts, font lists, large files, sockets and collection contexts with theirs; other
// identifiers go unanswered and leave the cell empty.
#include <gtest/gtest.h>

#include "KRCollectionGraphicContext.h"
#include "KRCoreInterfaceIDs.h"
#include "KRFile.h"
#include "KRFont.h"
#include "KRGlobals.h"
#include "KRGraphicContext.h"
#include "KRLargeFile.h"
#include "KRSocket.h"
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

// The further core interfaces: each object answers its own identifier with its side and
// a reference of the answer's own, and none answers another's.
template <class I, class Object> void ExpectAnswers(Object* object, const KRInterfaceId& own)
{
    const KRInterfaceId* all[] = {&g_KRLargeFileInterfaceID, &g_KRFontListInterfaceID,
                                  &g_KRFontInterfaceID, &g_KRCollectionContextInterfaceID,
                                  &g_KRSocketInterfaceID};
    const uint32_t before = object->AddRef() - 1;
    object->Release();
    {
        TKRCountedPtr<I> asked;
        EXPECT_EQ(Ask(object, own, asked), std::make_pair(KRNoErr, static_cast<I*>(object)));
        EXPECT_EQ(object->AddRef() - 1, before + 1) << "the answer holds a reference";
        object->Release();
    }
    EXPECT_EQ(object->AddRef() - 1, before);
    object->Release();
    for (const KRInterfaceId* other : all) {
        if (*other == own)
            continue;
        TKRCountedPtr<IKRUnknown> none;
        EXPECT_NE(object->QueryInterface(*other, &none), KRNoErr);
        EXPECT_EQ(none.Get(), nullptr);
    }
    EXPECT_EQ(object->QueryInterface(own, nullptr), KRErrBadParameter);
}

TEST(InterfaceAnswers, FontsListsLargeFilesSocketsAndCollectionContextsAnswerTheirOwn)
{
    TKRCountedPtr<TKRFont> font;
    TKRCountedPtrOut<TKRFont>(&font).AdoptNew(new TKRFont);
    ExpectAnswers<IKRFont>(font.Get(), g_KRFontInterfaceID);

    TKRCountedPtr<TFontList> list;
    TKRCountedPtrOut<TFontList>(&list).AdoptNew(new TFontList);
    ExpectAnswers<IKRFontList>(list.Get(), g_KRFontListInterfaceID);

    TKRCountedPtr<IKRLargeFile> large;
    KRNewLargeFile(&large);
    ASSERT_TRUE(large);
    ExpectAnswers<IKRLargeFile>(large.Get(), g_KRLargeFileInterfaceID);

    TKRCountedPtr<IKRSocket> socket;
    KRNewSocket(socket);
    ASSERT_TRUE(socket);
    ExpectAnswers<IKRSocket>(socket.Get(), g_KRSocketInterfaceID);

    TKRCountedPtr<TKRCollectionGraphicContext> collection;
    KRNewCollectionGraphicContext(&collection);
    ASSERT_TRUE(collection);
    ExpectAnswers<IKRCollectionGraphicContext>(collection.Get(), g_KRCollectionContextInterfaceID);
    // It is still a graphic context too.
    TKRCountedPtr<IKRGraphicContext> context;
    EXPECT_EQ(collection->QueryInterface(g_KRGraphicContextInterfaceID, &context), KRNoErr);
}
