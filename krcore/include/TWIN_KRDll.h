// Libraries loaded through the COM library's loader, so that COM's own bookkeeping of
// the module stays in step.
#pragma once

#include "KRDll.h"

class TWIN_KRDll : public TKRDll {
public:
    int32_t LoadAlias4(const TKRString& path, int32_t unused) override;
    int32_t UnloadAlias5() override;
    int32_t Load(const TKRString& path) override;
    int32_t Unload() override;
    int32_t LoadAlias8(const TKRString& path) override;
    int32_t UnloadAlias9() override;
    bool IsLoaded() const override;
    void* GetFunction(const TKRString& name) const override;
    bool FindPluginResources(TKRString& formatName, uint8_t& marked,
                             TKRCountedPtr<TKRCountedBlock<uint8_t>>& data) const override;
    int32_t LoadInErrorMode(const TKRString& path, uint32_t errorMode) override;
};
