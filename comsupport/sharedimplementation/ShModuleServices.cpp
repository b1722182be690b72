/*
 * Builds a component module on a library path by making a file object, giving it the path and
 * handing it to the module, raising if either file step fails.
 */
#include "sharedimplementation/ShModuleServices.h"

#include "KRException.h"
#include "KRFile.h"
#include "componentserver/ComponentModule.h"

void ShMakeModuleFromFile(TKRCountedPtr<IComponentModule>& out, const char* path,
                          bool hasResourceFile)
{
    TKRCountedPtrOut<IComponentModule> cell(&out);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    const KRErr err = file->SetPathName(path ? path : "", false);
    if (err != KRNoErr)
        KR_THROW(err);
    TComponentModule* module =
        new TComponentModule(file, hasResourceFile ? KRModuleAvailable : KRModuleUnavailable);
    cell.Assign(module);
    // Assign took its own reference, so the creating one is dropped.
    module->Release();
}
