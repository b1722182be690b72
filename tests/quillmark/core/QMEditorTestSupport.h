// What the database, editor and document tests share: a creator that makes a recording
// test editor for the types it lists, the editor and its window (bytes in and out, no
// resource of their own), a document that records what reaches it, resource files laid
// out by the builder and opened read-write, and the listing of a file on disk.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KRFile.h"
#include "KRMemMgr.h"
#include "KRResourceFile.h"
#include "core/QMDatabase.h"
#include "core/QMDocument.h"
#include "core/QMEditor.h"
#include "core/QMEditorCreator.h"
#include "core/QMEditorWindow.h"
#include "support/KRTempFolder.h"
#include "support/ResourceFileBuilder.h"

namespace qmtest {

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(const void* data, uint32_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return p ? Bytes(p, p + size) : Bytes();
}

// A window that keeps the bytes it is given; its edits are whatever a test puts in.
class TestEditorWindow : public TQMEditorWindow {
public:
    TestEditorWindow()
    {
        SetPlatformBounds(TKRRect(0, 0, 300, 200), false, false);
        RefreshKind();
    }
    void LoadData(const void* data, uint32_t size) override
    {
        bytes = BytesOf(data, size);
        ++loads;
        currentFileAtLoad = KRGetCurrentResourceFile();
    }
    void* GetData(uint32_t& size) override
    {
        size = 0;
        if (failGetData)
            return nullptr;
        size = static_cast<uint32_t>(bytes.size());
        return QMCopyBytes(bytes.data(), size);
    }
    Bytes bytes;
    int loads = 0;
    bool failGetData = false;
    TKRResourceFile* currentFileAtLoad = nullptr;
};

// An editor whose window is a TestEditorWindow.
class TestEditor : public QMEditor {
public:
    TestEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title)
        : QMEditor(document, node, title)
    {
    }
    void CreateEditorWindow(TKRCountedPtr<TQMEditorWindow>& out) override
    {
        TKRCountedPtrOut<TQMEditorWindow>(&out).AdoptNew(new TestEditorWindow);
    }
    TestEditorWindow* Window() const { return static_cast<TestEditorWindow*>(fWindow.Get()); }
    using QMEditor::fNode;
};

// Lists its types at the end of the creator list; makes a TestEditor and new bytes of
// its own, and records what it was asked.
class TestCreator : public QMEditorCreator {
public:
    explicit TestCreator(uint32_t type, bool partResource = false)
        : QMEditorCreator(type), fPartResource(partResource)
    {
        for (uint8_t byte = 1; byte <= 3; ++byte)
            newBytes.push_back(byte);
    }
    void* CreateNewResourceData(uint32_t& size) override
    {
        size = static_cast<uint32_t>(newBytes.size());
        return QMCopyBytes(newBytes.data(), size);
    }
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override
    {
        titles.emplace_back(title.GetCString(), title.GetByteLength());
        TKRCountedPtrOut<QMEditor>(out).AdoptNew(new TestEditor(document, node, title));
    }
    bool IsPartResourceType() override { return fPartResource; }

    // 1, 2, 3 unless a test says otherwise.
    Bytes newBytes;
    std::vector<std::string> titles;

private:
    bool fPartResource;
};

// Records the 'CDBE' messages and the commands that reach it.
class TestDocument : public QMDocument {
public:
    TestDocument(IKRFile* file, TKFApplication* application) : QMDocument(file, application) {}
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == QMEditorClosedMessage) {
            closed.push_back(reinterpret_cast<QMEditor*>(data));
            return 1;
        }
        return QMDocument::HandleMessage(code, sender, data);
    }
    bool DoCommand(int32_t command) override
    {
        commands.push_back(command);
        return true;
    }
    TKRResourceFile* GetResourceFile() override { return file; }
    std::vector<QMEditor*> closed;
    std::vector<int32_t> commands;
    TKRResourceFile* file = nullptr;
};

// A resource file of the builder's layout on disk, opened read-write (null when it
// does not open).
inline TKRResourceFile* OpenReadWrite(const std::string& path, ResourceFileBuilder& builder)
{
    const Bytes image = builder.Build();
    EXPECT_TRUE(KRWriteWholeFile(path, std::string(image.begin(), image.end()))) << path;
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile* opened = new TKRResourceFile(file, true, false);
    if (opened->GetOpenError() != KRNoErr) {
        ADD_FAILURE() << path << " does not open: 0x" << std::hex << opened->GetOpenError();
        delete opened;
        return nullptr;
    }
    return opened;
}

// One resource as a file holds it.
struct Held {
    Bytes bytes;
    std::string name;
    uint32_t attributes = 0;
    bool operator==(const Held& other) const
    {
        return bytes == other.bytes && name == other.name && attributes == other.attributes;
    }
};
using Listing = std::map<std::pair<uint32_t, int16_t>, Held>;

inline std::ostream& operator<<(std::ostream& out, const Held& held)
{
    out << "{" << held.bytes.size() << " bytes, \"" << held.name << "\", 0x" << std::hex
        << held.attributes << std::dec << "}";
    return out;
}

// Every resource of an open file, with its attributes as the map holds them.
inline Listing ListResources(TKRResourceFile* file)
{
    Listing out;
    for (uint32_t t = 1; t <= file->CountTypes(); ++t) {
        uint32_t type = 0;
        file->GetIndexedType(type, t);
        for (uint32_t r = 1; r <= file->CountResources(type); ++r) {
            TKRResourceHandle* handle = nullptr;
            if (file->GetIndexedResource(type, r, handle, true) != KRNoErr || !handle)
                continue;
            Held held;
            held.bytes = BytesOf(handle->GetData(), handle->GetSize());
            held.name.assign(handle->GetName().GetCString(), handle->GetName().GetByteLength());
            file->GetAttributes(handle, held.attributes);
            out[{type, handle->GetId()}] = held;
            handle->Release();
        }
    }
    return out;
}

// The file on disk, opened read-only for the listing and closed again.
inline Listing ListFile(const std::string& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(path.c_str(), false);
    TKRResourceFile opened(file, false, false);
    EXPECT_EQ(opened.GetOpenError(), KRNoErr) << path;
    return opened.GetOpenError() == KRNoErr ? ListResources(&opened) : Listing();
}

} // namespace qmtest
