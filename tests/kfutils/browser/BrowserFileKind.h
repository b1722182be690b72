// The browser side of a test's 'Bfam' component: a kind of file of one type and
// extension, with a name, previewed by the test's function when it gives one.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "KRCountedObject.h"
#include "KRFileTypeList.h"
#include "browser/BrowserDialogFamily.h"
#include "componentserver/Component.h"

namespace browsertest {

using FileKindPreview = std::function<bool(IKRFile*, TKRPixelBufferInfo&, uint8_t&, uint8_t*&)>;

// Answers a browser family's questions from its constructor arguments: one name, one file type
// with one extension, and a preview from an optional callback. Drag data and double clicks are
// declined. MakeFileKindComponent builds one and installs it as a new component's implementation;
// the family interface is then reached through QueryInterface.
class FileKind : public TKRCountedObject, public IBrowserFamilyComponent {
public:
    FileKind(std::string name, uint32_t type, std::string extension,
             FileKindPreview preview = nullptr)
        : fName(std::move(name)), fType(type), fExtension(std::move(extension)),
          fPreview(std::move(preview))
    {
    }
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        // The pointer is converted to the family interface first, since with two bases its address
        // can differ from that of the counted object.
        if (id == IID_IBrowserFamilyComponent)
            return KRAnswerInterface<IBrowserFamilyComponent>(slot, this);
        return TKRCountedObject::QueryInterface(id, slot);
    }
    // Both forwards lead to one count, whichever base the caller holds.
    uint32_t AddRef() override { return TKRCountedObject::AddRef(); }
    uint32_t Release() override { return TKRCountedObject::Release(); }
    void GetName(TKRString& name) override { name.SetCString(fName.c_str()); }
    int16_t GetIconBaseId() override { return 0; }
    void AddFileTypes(TKRFileTypeList& list) override
    {
        TKRFileTypeRecord record(fType, 0);
        record.AddExtension(TKRDynamicString(fExtension.c_str()));
        list.Add(record);
    }
    bool GetPreview(IKRFile* file, TKRPixelBufferInfo& map, uint8_t& useMask,
                    uint8_t*& mask) override
    {
        // Calling an empty std::function throws, so a kind without a callback answers false
        // instead.
        return fPreview ? fPreview(file, map, useMask, mask) : false;
    }
    void AddDragFlavors(IKRFile*, TBrowserFlavorList&) override {}
    bool GetDragData(IKRFile*, uint32_t, int32_t, TKRCountedPtr<IKRUnknown>&) override
    {
        return false;
    }
    bool HandlesDoubleClick(IKRFile*) override { return false; }

private:
    std::string fName;
    uint32_t fType;
    std::string fExtension;
    FileKindPreview fPreview;
};

// A component whose implementation is a new file kind made with the arguments.
template <class... Arguments>
void MakeFileKindComponent(TKRCountedPtr<TComponent>& out, Arguments&&... arguments)
{
    TComponent::Create(out);
    TKRCountedPtr<FileKind> kind;
    TKRCountedPtrOut<FileKind>(&kind).AdoptNew(new FileKind(std::forward<Arguments>(arguments)...));
    // The local pointer gives up its own reference on return; this extra one is not released here.
    kind->AddRef();
    // The cast picks which of the two bases is passed on.
    out->SetImplementation(static_cast<TKRCountedObject*>(kind.Get()));
}

} // namespace browsertest
