// The parameter part and its data source.
#include "comsupportui/ParameterPart.h"

#include "componentserver/ComponentCompanions.h"

const char TParameterPart::kClassName[] = "TParameterPart";

TParameterMapData::TParameterMapData(int16_t mapId, int32_t declaredSize)
    : fMap(KRLoadParameterMap(mapId)), fDeclaredSize(declaredSize), fBlock(nullptr)
{
}

TParameterMapData::~TParameterMapData() { delete fMap; }

void TParameterMapData::SetBlock(void* block)
{
    fBlock = block;
    // Data fetched through the old block pointer must not outlive the change of block.
    DropCachedData();
}

TParameterPart::TParameterPart() : fMapData(nullptr) {}

TParameterPart::~TParameterPart()
{
    // The base destructor runs after this body, so the list has to let go of the source before the
    // source is deleted.
    ClearDataSources();
    delete fMapData;
}

void TParameterPart::Create(TKRCountedPtr<TParameterPart>& out)
{
    TKRCountedPtrOut<TParameterPart>(&out).AdoptNew(new TParameterPart);
}

KRErr TParameterPart::QueryInterface(const KRInterfaceId& id, void* slot)
{
    // Only the host id is answered here, from the host side of the object; other ids go to the
    // base.
    if (id == IID_IParameterHost)
        return KRAnswerInterface<IParameterHost>(slot, this);
    return TComponentDataPart::QueryInterface(id, slot);
}

uint32_t TParameterPart::AddRef() { return TComponentDataPart::AddRef(); }

uint32_t TParameterPart::Release() { return TComponentDataPart::Release(); }

void TParameterPart::SetData(void* block, bool notify)
{
    if (!fMapData)
        return;
    fMapData->SetBlock(block);
    UpdatePartsFromData(notify);
}

// The new source starts with a null block, and the old block is not carried over, so SetData has
// to follow a change of map.
KRErr TParameterPart::SetParameterMap(int16_t mapId, int32_t declaredSize)
{
    // The list holds the old source by plain pointer: emptied before it goes.
    ClearDataSources();
    delete fMapData;
    // Cleared first so that the destructor does not delete the old source again if the allocation
    // throws.
    fMapData = nullptr;
    fMapData = new TParameterMapData(mapId, declaredSize);
    AppendDataSource(fMapData);
    UpdatePartsFromData(false);
    UpdateDataFromParts();
    return BindParts(fMapData);
}
