// The bodies of the service operations that reach into the framework: menu items and
// menus, dialogs and tool groups, the file-type registry and the file choosers, and the
// binding-group resources.
#include <cstring>

#include "KRCommandBinding.h"
#include "KRException.h"
#include "KRFileDialogs.h"
#include "KRFileTypeList.h"
#include "KRMemMgr.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRResourceStream.h"
#include "core/KFCode.h"
#include "menus/KFMenu.h"
#include "parts/KFLeafPart.h"
#include "parts/KFPartRegistry.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "toolbars/KFToolGroup.h"
#include "windows/KFDialogoidPart.h"

void ShLoadPartTree(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out)
{
    *out = nullptr;
    // A load that raises may already have set out, so the handler clears it again; callers need
    // only test for null.
    try {
        KFLoadPartFromResource(type, id, out, false);
    } catch (const TKRException&) {
        *out = nullptr;
    }
}

KRErr ShMakeMenuItem(IKRUnknown*, const TKRMenuItemInfo& info, TKRCountedPtr<TKFMenu>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    TKRCountedPtrOut<TKFMenu>(out).AdoptNew(new TKFMenu(info));
    return KRNoErr;
}

KRErr ShFindMenu(IKRUnknown*, int16_t menuId, TKRCountedPtr<TKRMenu>* out)
{
    if (!out)
        return KRErrInvalidArgument;
    // The core asks the registered bars in their order up to the first that answers.
    KRGetSubMenu(menuId, out);
    return KRNoErr;
}

// The tree is loaded, its dialog side found and the data set before out is assigned, so a raise on
// the way leaves out null. The local counted pointers hold the tree and frame until then.
KRErr ShMakeDialog(IKRUnknown*, TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId, bool floating,
                   const void* initialData, const void* items, uint32_t itemCount)
{
    if (!out)
        return KRErrInvalidArgument;
    *out = nullptr;
    TKRCountedPtr<TKFLeafPart> tree;
    ShLoadPartTree(KFCode("Dlog"), dialogId, &tree);
    if (!tree)
        KRThrow(KRErrBadParameter, ShKRFUtilitiesSourceFile, ShKRFUtilitiesLineNoDialogTree);
    IKFDialogPart* dialog = nullptr;
    TKRCountedPtr<TKFDialogoidPart> frame;
    // When floating, the frame around the tree is the dialog; otherwise the tree's root must
    // itself offer the dialog interface. The data below goes to the tree in both cases, not to the
    // frame.
    if (floating) {
        KFWrapPartInDialogoid(tree, &frame);
        dialog = frame.Get();
    } else {
        dialog = dynamic_cast<IKFDialogPart*>(tree.Get());
    }
    if (!dialog)
        KRThrow(KRErrBadParameter, ShKRFUtilitiesSourceFile, ShKRFUtilitiesLineNoDialogInterface);
    if (initialData)
        tree->SetValue(initialData, ShDialogInitialDataType, false, false);
    if (items && itemCount > 0) {
        // The caller's list may go once this returns: the content gets a copy.
        TKRArray<uint8_t> copy;
        // The array counts bytes, not items: 3 items give a count of 48. It lasts only to the end
        // of this block, so a part that keeps the items must copy them during SetValue.
        copy.SetCount(itemCount * ShDialogItemBytes);
        std::memcpy(copy.GetStorage(), items, itemCount * ShDialogItemBytes);
        tree->SetValue(&copy, ShDialogItemListType, false, false);
    }
    TKRCountedPtrOut<IKFDialogPart>(out).Assign(dialog);
    return KRNoErr;
}

KRErr ShCreateDialogWithControls(TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId, bool floating,
                                 const void* initialData, const ShDialogControlBinding* bindings,
                                 uint32_t count)
{
    if (!out)
        return KRErrInvalidArgument;
    const KRErr err = ShMakeDialog(nullptr, out, dialogId, floating, initialData, nullptr, 0);
    if (err != KRNoErr)
        return err;
    // For a floating dialog the search starts at the frame. If the dialog is not a leaf part, root
    // is null and the first binding raises; with a count of 0 the dialog is still returned.
    TKFLeafPart* root = dynamic_cast<TKFLeafPart*>(out->Get());
    for (uint32_t i = 0; i < count; ++i) {
        const ShDialogControlBinding& binding = bindings[i];
        TKFLeafPart* part =
            root ? root->FindPartByIDPtr(static_cast<int32_t>(binding.partID), nullptr) : nullptr;
        // Controls found in earlier rounds stay in their callers' pointers when a later one is
        // missing.
        if (!part) {
            // A dialog the caller cannot fill is never left open.
            (*out)->CloseDialog();
            *out = nullptr;
            KRThrow(KRErrBadParameter, ShKRFUtilitiesSourceFile, ShKRFUtilitiesLineNoDialogControl);
        }
        // A binding without a pointer only requires that the part exists.
        if (binding.control)
            *binding.control = part;
    }
    return KRNoErr;
}

KRErr ShMakeToolGroup(IKRUnknown*, TKRCountedPtr<TKFToolGroup>* out, int16_t resourceId,
                      uint32_t resourceType, uint32_t prefsKey, float scale)
{
    if (!out)
        return KRErrInvalidArgument;
    // The 0 below does not tell whether a group was made; the caller has to look at out.
    TKFToolGroup::CreateFromResource(*out, resourceId, resourceType, prefsKey, scale);
    return KRNoErr;
}

namespace {

// The registry's records of the kind, in its order.
template <class F> void ForEachRecordOfKind(uint32_t kind, F visit)
{
    // Without a registry nothing is visited, and the callers answer 0 with their lists unchanged.
    const TKRFileTypeList* registry = KRGetFileTypeRegistry();
    if (!registry)
        return;
    for (uint32_t i = 0; i < registry->GetCount(); ++i) {
        const TKRFileTypeRecord& record = (*registry)[i];
        // The kind is matched against secondCode, while the callers hand out firstCode as the key.
        if (kind == 0 || record.secondCode == kind)
            visit(record);
    }
}

// The registry's records of the keys, in the keys' order.
void BuildChooserTypes(const TKRArray<uint32_t>& keys, TKRFileTypeList& types)
{
    const TKRFileTypeList* registry = KRGetFileTypeRegistry();
    if (!registry)
        return;
    // Unregistered keys are skipped: for A, X, B with X unknown the list holds A and B, so
    // positions in types need not match those in keys.
    for (uint32_t i = 0; i < keys.GetCount(); ++i)
        if (const TKRFileTypeRecord* record = registry->Find(keys[i]))
            types.Add(*record);
}

} // namespace

KRErr ShGetFileTypes(IKRUnknown*, TKRClassArray<TShFileTypeEntry>* out, uint32_t kind)
{
    if (!out)
        return KRErrInvalidArgument;
    // Entries are added after what out already holds, so calls for several kinds can gather into
    // one list.
    ForEachRecordOfKind(kind, [&](const TKRFileTypeRecord& record) {
        TShFileTypeEntry entry;
        entry.key = record.firstCode;
        entry.name = record.name;
        out->Append(entry);
    });
    return KRNoErr;
}

// Yields the keys themselves, in the order ShGetFileTypes lists its entries; the number of types
// is how far out has grown.
KRErr ShCountFileTypes(IKRUnknown*, TKRArray<uint32_t>* out, uint32_t kind)
{
    if (!out)
        return KRErrInvalidArgument;
    ForEachRecordOfKind(kind,
                        [&](const TKRFileTypeRecord& record) { out->Append(record.firstCode); });
    return KRNoErr;
}

KRErr ShChooseFileToOpen(IKRUnknown*, const TKRString& prompt, IKRFile* initial,
                         const TKRArray<uint32_t>& keys, IKRFile* file)
{
    if (!file)
        return KRErrInvalidArgument;
    // The chooser starts from file, so initial is copied into it beforehand. A cancelled call has
    // therefore already changed file when another initial was given.
    if (initial && initial != file)
        file->SetFromFile(initial);
    TKRFileTypeList types;
    BuildChooserTypes(keys, types);
    uint32_t selected = 0;
    if (!KRChooseFileToOpen(prompt, file, &types, selected, nullptr, nullptr))
        return KRErrNoFileChosen;
    return KRNoErr;
}

KRErr ShChooseFiles(IKRUnknown*, const TKRString& prompt, IKRFile* initial,
                    TKRCountedPtrArray<IKRFile>* files, const TKRArray<uint32_t>& keys, uint32_t)
{
    if (!files)
        return KRErrInvalidArgument;
    TKRFileTypeList types;
    BuildChooserTypes(keys, types);
    // Collected apart from files, so a cancelled chooser adds nothing to the caller's list. A
    // chooser that succeeds with no file counts as cancelled too.
    TKRCountedPtrArray<IKRFile> chosen;
    uint32_t selected = 0;
    if (!KRChooseFilesToOpen(prompt, initial, chosen, &types, selected, nullptr, nullptr) ||
        chosen.GetCount() == 0)
        return KRErrNoFileChosen;
    for (uint32_t i = 0; i < chosen.GetCount(); ++i)
        files->Append(chosen[i]);
    return KRNoErr;
}

KRErr ShReadResource(IKRUnknown*, TKRCommandBindingGroup* group, int16_t id)
{
    if (!group)
        return KRErrInvalidArgument;
    TKRResourceHandle* handle = nullptr;
    // A missing record is no error: the answer is 0 and the group stays as it was.
    if (KRGetResource(KFCode("BnGp"), id, handle, true) != KRNoErr || !handle)
        return KRNoErr;
    // Declared before the stream, so it is destroyed after it, also when reading raises.
    TKRHeldResource held(handle);
    TKRResourceStream stream(handle, 1);
    TKRCommandBindingGroupRecord record;
    // The whole record is read before the group is touched, so a raise while reading leaves the
    // group unchanged.
    record.Read(stream);
    record.BuildGroup(*group);
    return KRNoErr;
}
