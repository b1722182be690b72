// The vector part: two or three 32-bit floats, such as a position or a direction, shown
// as a titled box with one number field per component. Its values are 'vec2' and
// 'vec3'. It builds its fields itself, from its count and title, wherever a node part
// would read its children: the parts it builds are never written, and a record's child
// parts are never read. Registered, and named in its records, as "TKFVectorPart".
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRFixedString.h"
#include "parts/KFNodePart.h"

class TKFEditTextPart;

constexpr uint32_t KFVectorCountKey = 0x7673697A; // 'vsiz'
constexpr uint32_t KFVectorTitleKey = 0x76746974; // 'vtit'
constexpr uint32_t KFVector2Value = 0x76656332;   // 'vec2'
constexpr uint32_t KFVector3Value = 0x76656333;   // 'vec3'
// The most components a vector has.
constexpr int32_t KFVectorMaxCount = 3;

class TKFVectorPart : public TKFNodePart {
public:
    static const char kClassName[];

    // Takes part in multiple-value passes.
    TKFVectorPart();
    ~TKFVectorPart() override;
    static void Create(TKRCountedPtr<TKFVectorPart>& out);

    const char* GetClassName() override;

    // Stores the count and sizes the field array to it (entries empty until the fields
    // are built). A count below 0 or above three raises KRErrBadParameter.
    void SetCount(int32_t count);
    int32_t GetCount() const { return fCount; }
    const TKRString255& GetTitle() const { return fTitle; }
    // The rows from y 20 (a label, then the number field), then the titled frame over
    // the whole part; the parts built before are removed first.
    void BuildFields(const TKRString& title);
    TKFEditTextPart* GetField(uint32_t index) const;

    // ---- the value: 'vec2' with two components, 'vec3' with three, field by field;
    // anything else goes to the node part
    void GetValue(void* value, uint32_t type) override;
    void ApplyValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    bool StoreValue(const void* value, uint32_t type) override;
    void ValueChanged(uint32_t type, bool invalidate, bool notify) override;

    // ---- the stream side: 'vsiz' and 'vtit' after the node part's tokens
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    // The fields built in place of the children.
    void ReadSubParts(TKRiostream& stream) override;

private:
    // The type answered with the current count; 0 when it is none.
    bool TakesType(uint32_t type) const;
    void DropBuiltParts();
    void Keep(TKFLeafPart* part);

    int32_t fCount;
    TKRString255 fTitle;
    TKRArray<TKFEditTextPart*> fFields;
    // Every part BuildFields made, children of this part, not counted.
    TKRArray<TKFLeafPart*> fBuilt;
};
