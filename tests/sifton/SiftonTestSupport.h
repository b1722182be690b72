// A run of the extractor in-process on a resource file laid out byte by byte in a
// fresh folder, and the outputs it leaves: the resources of the '.dat' in map order and
// the bytes of the '.txt'.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRResourceFile.h"
#include "support/KRProcessWindows.h"
#include "support/KRTempFolder.h"
#include "support/RecordTestSupport.h"
#include "support/ResourceFileBuilder.h"

namespace sifton {

using records::Bytes;

// One resource as a file lists it, in its map order.
struct Listed {
    uint32_t type = 0;
    int16_t id = 0;
    std::string name;
    uint32_t attributes = 0;
    Bytes data;
    bool operator==(const Listed& o) const
    {
        return type == o.type && id == o.id && name == o.name && attributes == o.attributes &&
               data == o.data;
    }
};

inline std::string CodeText(uint32_t code)
{
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

inline std::ostream& operator<<(std::ostream& os, const Listed& l)
{
    os << "'" << CodeText(l.type) << "' " << l.id << " \"" << l.name << "\" attributes "
       << l.attributes << ", " << l.data.size() << " bytes:";
    for (size_t i = 0; i < l.data.size() && i < 48; ++i)
        os << ' ' << std::hex << int(l.data[i]) << std::dec;
    return os;
}

// Every resource of the file in type order, then index order; empty when the file does
// not open (opened reports which).
inline std::vector<Listed> ListResources(const std::string& path, bool* opened = nullptr)
{
    std::vector<Listed> out;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile resources(file, false, false);
    if (opened)
        *opened = resources.GetOpenError() == KRNoErr;
    for (uint32_t t = 1; t <= resources.CountTypes(); ++t) {
        uint32_t type = 0;
        if (resources.GetIndexedType(type, t) != KRNoErr)
            continue;
        for (uint32_t r = 1; r <= resources.CountResources(type); ++r) {
            TKRResourceHandle* h = nullptr;
            if (resources.GetIndexedResource(type, r, h, true) != KRNoErr)
                continue;
            Listed l;
            l.type = type;
            l.id = h->GetId();
            l.name = h->GetName().GetCString();
            h->GetAttributes(l.attributes);
            l.data.assign(h->GetData(), h->GetData() + h->GetSize());
            h->Release();
            out.push_back(l);
        }
    }
    return out;
}

// The resources a builder laid out, as a file lists them (names of no bytes are no
// names; attributes without the in-memory changed bit).
inline std::vector<Listed> Expected(const ResourceFileBuilder& builder)
{
    std::vector<Listed> out;
    for (uint32_t type : builder.Types())
        for (const TestResource& r : builder.Resources())
            if (r.type == type)
                out.push_back({r.type, r.id, r.name, r.attributes, r.data});
    return out;
}

// Input "Foo.rsr" (or another name) in a fresh folder; the outputs beside it.
class ExtractionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KRStartResourceFiles(); }

    std::string Input(const std::string& name = "Foo.rsr") const { return tmp / name; }
    std::string Data() const { return tmp / "Foo.dat"; }
    std::string Strings() const { return tmp / "Foo.txt"; }
    void WriteInput(const Bytes& bytes, const std::string& name = "Foo.rsr")
    {
        ASSERT_TRUE(KRWriteWholeFile(Input(name), std::string(bytes.begin(), bytes.end())));
    }
    void WriteInput(ResourceFileBuilder& builder) { WriteInput(builder.Build()); }
    // The new '.dat' open, with the new '.txt' read as its companion.
    void OpenDataWithStrings(std::unique_ptr<TKRResourceFile>& data) const
    {
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        file->SetFullPathName(Data().c_str(), false);
        data.reset(new TKRResourceFile(file, false, false));
        ASSERT_EQ(KRNoErr, data->GetOpenError());
        ASSERT_EQ(KRNoErr, data->ReadLocalizedStrings());
    }

    KRTempFolder tmp;
};

// The '.txt' of the blocks given, signature first, CR LF after every line.
inline std::string StringsFile(const std::vector<std::string>& lines)
{
    std::string out = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// One block's lines: the key, the id and one quoted string per entry.
inline std::vector<std::string> Block(const std::string& key, int16_t id,
                                      const std::vector<std::string>& strings)
{
    std::vector<std::string> lines{key + " {", "RsID " + std::to_string(id)};
    for (const std::string& s : strings)
        lines.push_back("Strg \"" + s + "\"");
    lines.push_back("}");
    return lines;
}

// The '.txt' of the blocks in order.
inline std::string StringsFile(std::initializer_list<std::vector<std::string>> blocks)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& block : blocks)
        lines.insert(lines.end(), block.begin(), block.end());
    return StringsFile(lines);
}

} // namespace sifton
