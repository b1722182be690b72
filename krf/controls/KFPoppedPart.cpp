#include "controls/KFPoppedPart.h"

TKFPoppedPart::TKFPoppedPart() : fSource(nullptr), fSourceRect(0, 0, 0, 0) {}

TKFPoppedPart::~TKFPoppedPart() = default;

void TKFPoppedPart::Create(TKRCountedPtr<TKFPoppedPart>& out) { out = nullptr; }

void TKFPoppedPart::SetSource(TKFLeafPart* source, const TKRRect& sourceRect)
{
    fSource = source;
    fSourceRect = sourceRect;
}
