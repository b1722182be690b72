// The component data part: a node part that shows and edits the parameters of one or
// several parameter data sources through its sub-parts. Each parameter is bound to the
// sub-part whose part id is the parameter's key; values go to the parts when the data
// changes and back when the person edits a part. With several sources at once every
// bound part gets each source's value in one multiple-value pass and shows the common
// value or the mixed state; a part that shows "mixed" is never read back, so each source
// keeps its own value until one is set for all. It answers "TKFNodePart" as its class
// name and is not registered.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "parts/KFNodePart.h"

class TParameterData;

constexpr KRInterfaceId IID_TComponentDataPart =
    KRMakeInterfaceId(0x55786F7F, 0x1697, 0x4073, 0x97, 0x5F, 0x79, 0x7E, 0x35, 0xC4, 0xE9, 0x10);

class TComponentDataPart : public TKFNodePart {
public:
    TComponentDataPart();
    // Empties both lists; neither the sources nor the bound parts are released.
    ~TComponentDataPart() override;

    // A new part into out, whatever out held released.
    static void Create(TKRCountedPtr<TComponentDataPart>& out);

    // IID_TComponentDataPart answers the part itself (its IKRUnknown side).
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;

    // ---- added operations, in slot order
    // The bound parts' values into every source that has a map and a block; parts in
    // the mixed state are skipped. True when a stored value changed. Nothing (false)
    // without sources or while the parts are being filled.
    virtual bool UpdateDataFromParts();
    // Every source's values into the bound parts; notify goes to the parts' redraw
    // flag, never to their own notices. Nothing while a transfer runs.
    virtual void UpdatePartsFromData(bool notify);

    // Binds each map entry with a key to the first child (in order) that is or holds a
    // part of that id; 0.
    KRErr BindParts(TParameterData* source);
    // The one source (or none), then its values into the parts; nothing goes back
    // into the source until UpdateDataFromParts. It does not bind: callers call
    // BindParts first.
    void SetDataSource(TParameterData* source, bool notify);
    // The part bound to the key with a reference, or null.
    void FindBoundPart(uint32_t key, TKRCountedPtr<IKFPart>& out);
    // Every bound part into (and a pass begun) or out of multiple-value mode.
    void SetMultiValueMode(bool on);
    // The message from this part up its chain (not to its own handling) and to its
    // listeners.
    void SendMessageUp(uint32_t code, intptr_t data);

    uint32_t CountBindings() const { return fBindings.GetCount(); }
    uint32_t CountDataSources() const { return fSources.GetCount(); }
    TParameterData* GetDataSource(uint32_t index) const { return fSources[index]; }
    bool IsBusy() const { return fBusy != 0; }

protected:
    struct TBinding {
        uint32_t key;
        // A part of the tree, not counted: it lives as long as the tree.
        IKFPart* part;
    };

    IKFPart* BoundPart(uint32_t key) const;
    void ClearDataSources() { fSources.SetCount(0); }
    void AppendDataSource(TParameterData* source);

    TKRValueArray<TBinding> fBindings;
    TKRArray<TParameterData*> fSources;
    uint8_t fBusy;
};

// True when the object answers IID_TComponentDataPart; a null object too.
bool KFIsComponentDataPart(IKRUnknown* object);
