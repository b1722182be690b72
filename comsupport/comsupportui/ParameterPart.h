// The parameter part: edits a plain data block that belongs to its caller with the
// sub-parts of its tree, as a 'PMap' parameter map named by resource id lays the block
// out. The binding and both transfer directions are its base's; it keeps the one data
// source that the map and the caller's block make. Registered as "TParameterPart"; it
// answers "TKFNodePart" as its class name and has no tokens of its own.
#pragma once

#include <cstdint>

#include "KRCountedObject.h"
#include "comsupportui/ComponentDataPart.h"
#include "sharedimplementation/ParameterComponent.h"

constexpr KRInterfaceId IID_IParameterHost =
    KRMakeInterfaceId(0x205979A6, 0x4845, 0x11D2, 0x84, 0x9F, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);

// The data source of a parameter part: the map it owns and the caller's block.
class TParameterMapData : public TParameterData {
public:
    // The map of the id (none when there is no such 'PMap') and the block's size.
    TParameterMapData(int16_t mapId, int32_t declaredSize);
    ~TParameterMapData() override;

    TParameterList* GetDescription() override { return fMap; }
    void* GetData() override { return fBlock; }
    int32_t GetDeclaredSize() override { return fDeclaredSize; }

    // The caller's block, kept by pointer; a new one is fetched at the next use.
    void SetBlock(void* block);

private:
    TParameterList* fMap;
    int32_t fDeclaredSize;
    void* fBlock;
};

class IParameterHost : public IKRUnknown {
public:
    // The caller's block into the source, then the parts filled from it.
    virtual void SetData(void* block, bool notify) = 0;
    // A new source for the map and the size, the parts bound to it.
    virtual KRErr SetParameterMap(int16_t mapId, int32_t declaredSize) = 0;

protected:
    ~IParameterHost() = default;
};

class TParameterPart : public TComponentDataPart, public IParameterHost {
public:
    static const char kClassName[];

    TParameterPart();
    ~TParameterPart() override;
    static void Create(TKRCountedPtr<TParameterPart>& out);

    // ---- IKRUnknown of both sides: IID_IParameterHost answers the host side
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IParameterHost
    // Before any map there is no source to keep the block in: nothing happens.
    void SetData(void* block, bool notify) override;
    KRErr SetParameterMap(int16_t mapId, int32_t declaredSize) override;

    TParameterMapData* GetMapData() const { return fMapData; }

private:
    TParameterMapData* fMapData;
};
