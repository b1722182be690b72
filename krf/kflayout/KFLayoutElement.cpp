#include "kflayout/KFLayoutElement.h"

#include "KRException.h"
#include "windows/KFDesktopWindow.h"

namespace {

// Makes the desktop draw what the splits invalidated at once.
constexpr TKRRect kRedrawPending(0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN);

// Frames a series of splits with Begin- and EndSizing; a raise on the way still ends
// the sizing, so the layout never stays in it.
class TSizingScope {
public:
    TSizingScope(TKFLayoutElement* layout, bool framed) : fLayout(framed ? layout : nullptr)
    {
        if (fLayout)
            fLayout->BeginSizing();
    }
    ~TSizingScope()
    {
        if (!fLayout)
            return;
        try {
            fLayout->EndSizing();
        } catch (const TKRException&) {
            // Unwinding already: the first error is the one that goes on.
        }
    }
    TSizingScope(const TSizingScope&) = delete;
    TSizingScope& operator=(const TSizingScope&) = delete;

    // The normal end, whose own error goes to the caller.
    void End()
    {
        TKFLayoutElement* layout = fLayout;
        fLayout = nullptr;
        if (layout)
            layout->EndSizing();
    }

private:
    TKFLayoutElement* fLayout;
};

} // namespace

TKFLayoutElement::TKFLayoutElement(TKFLayoutElement* parent)
    : fParentElement(parent), fLayoutBounds(0, 0, 0, 0), fLayoutID(0)
{
}

TKFLayoutElement::~TKFLayoutElement() = default;

void TKFLayoutElement::BeginSizing() {}

void TKFLayoutElement::EndSizing() {}

void TKFLayoutElement::AnimateSplit(const TKRValueArray<int32_t>& splits)
{
    TKFWindow* desktop = KFGetDesktopWindow();
    if (!desktop)
        KRThrow(KRErrBadParameter, KFLayoutElementSourcePath, KFLayoutElementLineAnimateSplit);
    TKRCountedPtr<TKFLayoutElement> layout;
    int32_t childIndex = 0;
    int32_t orientation = 0;
    FindSplitFor(this, layout, childIndex, orientation);
    if (!layout)
        return;
    const uint32_t count = splits.GetCount();
    TSizingScope sizing(layout, count > 1);
    for (uint32_t i = 0; i < count; ++i) {
        layout->SetSplit(childIndex, splits[i]);
        desktop->AddUpdateRect(kRedrawPending);
    }
    sizing.End();
}

void TKFLayoutElement::SetLayoutBounds(const TKRRect& bounds, bool) { fLayoutBounds = bounds; }

void TKFLayoutElement::LayoutChildren() {}

TKFLayoutElement* TKFLayoutElement::FindByID(uint32_t id)
{
    return id == fLayoutID ? this : nullptr;
}

void TKFLayoutElement::AttachWindow(TKFWindoidPart*) {}

TKFWindoidPart* TKFLayoutElement::GetWindow() { return nullptr; }

void TKFLayoutElement::GetBandRect(TKFLayoutElement*, int32_t, TKRRect& out) { out.SetEmpty(); }

int32_t TKFLayoutElement::GetPreferredExtent(int32_t) { return -1; }

void TKFLayoutElement::ConstrainSplit(int32_t, int32_t&) {}

int32_t TKFLayoutElement::GetSplit(int32_t) { return 0; }

void TKFLayoutElement::SetSplit(int32_t, int32_t) {}

void TKFLayoutElement::FindSplitFor(TKFLayoutElement* element, TKRCountedPtr<TKFLayoutElement>& out,
                                    int32_t& childIndex, int32_t& orientation)
{
    if (fParentElement) {
        fParentElement->FindSplitFor(element, out, childIndex, orientation);
        return;
    }
    out = nullptr;
}
