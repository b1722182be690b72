// A fixture with a memory manager object of the test's own, so that its pools and page
// counts hold exactly what the test put there, whatever the rest of the program holds.
// Its pages go back to the heap at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include "KRMemMgr.h"
#include "KRMemMgrInternal.h"

class KRPrivateMemManagerTest : public testing::Test {
protected:
    void SetUp() override { KRMemInitManager(&fManager); }
    void TearDown() override
    {
        for (int c = 0; c < KRMemMaxClasses; ++c) {
            for (KRMemMgrBlock* page = fManager.firstPage[c]; page;) {
                KRMemMgrBlock* next = page->next;
                KRHeapFree(page);
                page = next;
            }
        }
    }
    KRMemMgr fManager;
};
