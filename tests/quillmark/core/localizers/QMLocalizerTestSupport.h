// What the localizer tools' tests share: string tables as text, resource files with
// their companions laid out in a folder, and the registry's resource-file type for the
// walks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRFileIterator.h"
#include "KRFileTypeList.h"
#include "core/localizers/QMStringTable.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace qmlocalizer {

inline const std::string kSignature = "\xEF\xBB\xBF";

inline std::string Text(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

inline TKRCountedPtr<IKRFile> FileAt(const std::string& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    return file;
}

inline std::string CodeText(uint32_t code)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((code >> shift) & 0xFF);
    return out;
}

// An entry as text: type, id, then each string as index=text.
inline std::string Describe(const QMStringTableEntry& entry)
{
    std::string out = CodeText(entry.type) + " " + std::to_string(entry.id);
    for (uint32_t i = 0; i < entry.strings.GetCount(); ++i)
        out += " " + std::to_string(entry.strings[i].index) + "=" + Text(entry.strings[i].text);
    return out;
}

inline std::vector<std::string> Describe(const QMStringTable& table)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        out.push_back(Describe(*table.GetEntry(i)));
    return out;
}

// The table file's entries as text, read as the tools read them.
inline std::vector<std::string> TableAt(const std::string& path)
{
    QMStringTable table;
    table.Read(FileAt(path), false);
    return Describe(table);
}

// A file of these bytes at the relative path below the folder (which ends with the
// separator), the folders on its way made when missing.
inline testing::AssertionResult PutFile(const std::string& folder, const std::string& relative,
                                        const std::string& bytes)
{
    const size_t slash = relative.find_last_of('\\');
    if (slash != std::string::npos) {
        TKRCountedPtr<IKRFile> parent;
        KRNewFile(&parent);
        parent->SetFullPathName((folder + relative.substr(0, slash + 1)).c_str(), true);
        if (!parent->Exists() && parent->CreateWithParents() != KRNoErr)
            return testing::AssertionFailure() << "could not make the folder of " << relative;
    }
    if (!KRWriteWholeFile(folder + relative, bytes))
        return testing::AssertionFailure() << "could not write " << relative;
    return testing::AssertionSuccess();
}

// The names of a folder's files and folders, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, folder.c_str(), nullptr, false);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    for (iterator->First(file); iterator->HasEntry(); iterator->Next(file)) {
        TKRDynamicString name;
        file->GetName(name);
        names.push_back(Text(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below the folder (which ends with the separator) by its relative path, with
// its bytes, and every folder by its relative path and the separator, with no bytes.
inline std::map<std::string, std::string> TreeAt(const std::string& folder,
                                                 const std::string& below = std::string())
{
    std::map<std::string, std::string> tree;
    TKRCountedPtr<IKRFileIterator> iterator;
    KRNewFileIterator(&iterator, (folder + below).c_str(), nullptr, false);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    for (iterator->First(file); iterator->HasEntry(); iterator->Next(file)) {
        TKRDynamicString name;
        file->GetName(name);
        TKRFileInfo info;
        file->GetInfo(info);
        const std::string relative = below + Text(name);
        if (info.isFolder) {
            tree[relative + "\\"] = std::string();
            const auto inner = TreeAt(folder, relative + "\\");
            tree.insert(inner.begin(), inner.end());
        } else {
            tree[relative] = KRReadWholeFile(folder + relative);
        }
    }
    return tree;
}

// The names of the tree's temporary files: what a rewrite must never leave behind.
inline std::vector<std::string> TemporariesIn(const std::map<std::string, std::string>& tree)
{
    std::vector<std::string> found;
    for (const auto& entry : tree) {
        const size_t slash = entry.first.find_last_of('\\', entry.first.size() - 2);
        const std::string name =
            slash == std::string::npos ? entry.first : entry.first.substr(slash + 1);
        if (name.compare(0, 3, "Tmp") == 0)
            found.push_back(entry.first);
    }
    return found;
}

// One resource of a test file: its companion block holds the strings unless it has
// none.
struct Res {
    uint32_t type;
    int16_t id;
    std::vector<std::string> strings;
    bool block = true;
    std::string name = std::string();
};

// A companion as the extractor writes one: the signature, then a block per resource
// ('STR#' under 'STR ').
inline std::string Companion(const std::vector<Res>& resources)
{
    std::string text = kSignature;
    for (const Res& r : resources) {
        if (!r.block)
            continue;
        std::string key = r.type == FourCC("STR#") ? "STR" : CodeText(r.type);
        text += key + " {\r\nRsID " + std::to_string(r.id) + "\r\n";
        for (const std::string& s : r.strings)
            text += "Strg \"" + s + "\"\r\n";
        text += "}\r\n";
    }
    return text;
}

// "<base>.rsr" in the folder and, unless told otherwise, its companion "<base>.txt".
inline void PutResourceFile(const std::string& folder, const std::string& base,
                            const std::vector<Res>& resources, bool withCompanion = true)
{
    ResourceFileBuilder b;
    for (const Res& r : resources) {
        if (!r.name.empty())
            b.AddNamed(r.type, r.id, r.name, {1, 2, 3});
        else
            b.Add(r.type, r.id, {1, 2, 3});
    }
    const std::vector<uint8_t> bytes = b.Build();
    ASSERT_TRUE(KRWriteWholeFile(folder + base + ".rsr", std::string(bytes.begin(), bytes.end())));
    if (withCompanion) {
        ASSERT_TRUE(KRWriteWholeFile(folder + base + ".txt", Companion(resources)));
    }
}

// The registry knows resource files by their extension "rsr" while the object lives;
// the registry is as it was afterwards.
class ScopedResourceFileType {
public:
    ScopedResourceFileType() : fSaved(*KRGetFileTypeRegistry())
    {
        TKRFileTypeRecord record(FourCC("Rsrc"), 0);
        record.AddExtension(TKRDynamicString("rsr"));
        KRGetFileTypeRegistry()->Add(record);
    }
    ~ScopedResourceFileType() { *KRGetFileTypeRegistry() = fSaved; }
    ScopedResourceFileType(const ScopedResourceFileType&) = delete;
    ScopedResourceFileType& operator=(const ScopedResourceFileType&) = delete;

private:
    TKRFileTypeList fSaved;
};

} // namespace qmlocalizer
