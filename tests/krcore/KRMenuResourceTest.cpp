#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRByteSwapStream.h"
#include "KRMenuResource.h"
#include "KRResourceStream.h"

namespace {

std::vector<uint8_t> Bytes(TKRByteSwapStream& s)
{
    return std::vector<uint8_t>(s.GetStart(), s.GetStart() + s.GetOffset());
}

TMenuResourceRecord Menu(const char* title)
{
    TMenuResourceRecord m;
    m.menuId = 128;
    m.header[0] = 1;
    m.header[1] = -2;
    m.header[2] = 0x0304;
    m.header[3] = 0;
    m.flags = 0x01020304;
    m.title = title;
    return m;
}

void AddItem(TMenuResourceRecord& m, const char* name, int8_t icon, int8_t key, int8_t mark,
             int8_t style, uint32_t command)
{
    TMenuResourceItem item;
    item.name = name;
    item.icon = icon;
    item.key = key;
    item.mark = mark;
    item.style = style;
    item.command = command;
    ASSERT_TRUE(m.items.Append(item));
}

// Menu id, the four header fields, the flags: 14 bytes.
const std::vector<uint8_t> kHead = {0x00, 0x80, 0x00, 0x01, 0xFF, 0xFE, 0x03,
                                    0x04, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(MenuResource, AMenuWithoutItemsIsItsFieldsTitleAndOneEmptyString)
{
    TKRByteSwapStream s;
    KRWriteMenuResource(s, Menu("File"));
    EXPECT_EQ(Bytes(s), Join({kHead, {0x04, 'F', 'i', 'l', 'e'}, {0x00}}));
}

TEST(MenuResource, ACommandAtAnOddPositionGetsOnePadByte)
{
    // The title leaves the stream at 19. "Open" (5 bytes) and its four bytes end at 28:
    // no pad. "Save" and its bytes end at 41: one zero byte, the command starts at 42.
    TMenuResourceRecord m = Menu("File");
    AddItem(m, "Open", 1, 'O', 0, 2, 0x00010203);
    AddItem(m, "Save", -1, 'S', 0x12, 0, 0xA0B0C0D0);
    TKRByteSwapStream s;
    KRWriteMenuResource(s, m);
    EXPECT_EQ(Bytes(s), Join({kHead,
                              {0x04, 'F', 'i', 'l', 'e'},
                              {0x04, 'O', 'p', 'e', 'n', 0x01, 'O', 0x00, 0x02},
                              {0x00, 0x01, 0x02, 0x03},
                              {0x04, 'S', 'a', 'v', 'e', 0xFF, 'S', 0x12, 0x00},
                              {0x00},
                              {0xA0, 0xB0, 0xC0, 0xD0},
                              {0x00}}));
}

TEST(MenuResource, PaddingFollowsThePositionAfterEachName)
{
    // An empty title leaves the stream at 15; item names of every length from 0 to 5.
    for (int length = 0; length <= 5; ++length) {
        TMenuResourceRecord m = Menu("");
        const std::string name(size_t(length), 'x');
        AddItem(m, name.c_str(), 0, 0, 0, 0, 7);
        TKRByteSwapStream s;
        KRWriteMenuResource(s, m);
        const size_t afterBytes = 15 + 1 + size_t(length) + 4;
        const size_t pad = afterBytes % 2;
        const std::vector<uint8_t> b = Bytes(s);
        ASSERT_EQ(b.size(), afterBytes + pad + 4 + 1) << length;
        if (pad) {
            EXPECT_EQ(b[afterBytes], 0) << length;
        }
        EXPECT_EQ(b[afterBytes + pad + 3], 7) << length;
        EXPECT_EQ(b.back(), 0) << length;
    }
}

TEST(MenuResource, AResourceStreamWithStringsTakesTheNamesAsIndexes)
{
    // Title 0, "Open" 1, the closing empty name 2: each a 32-bit index. After the
    // title the stream is at 18; the item's four bytes end at 26, so no pad.
    TMenuResourceRecord m = Menu("File");
    AddItem(m, "Open", 1, 'O', 0, 2, 0x00010203);
    TKRCountedPtr<TResourceStrings> strings;
    TResourceStrings::Create(strings);
    TKRResourceStream s(strings.Get());
    KRWriteMenuResource(s, m);
    EXPECT_EQ(std::vector<uint8_t>(s.GetStart(), s.GetStart() + s.GetOffset()),
              Join({kHead,
                    {0, 0, 0, 0},
                    {0, 0, 0, 1, 0x01, 'O', 0x00, 0x02},
                    {0x00, 0x01, 0x02, 0x03},
                    {0, 0, 0, 2}}));
    ASSERT_EQ(strings->strings.GetCount(), 3u);
    EXPECT_STREQ(strings->strings[0].GetCString(), "File");
    EXPECT_STREQ(strings->strings[1].GetCString(), "Open");
    EXPECT_STREQ(strings->strings[2].GetCString(), "");
}

} // namespace
