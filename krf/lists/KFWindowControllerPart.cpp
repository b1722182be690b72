/*
 * Draws a window frame with the window's name on it, turns a mouse press on the frame into a
 * request record, and swaps the frame image while keeping the content area in place. The slices'
 * function bits drive the first two: DrawContent looks for title slices, and HandleMouseDown
 * matches the hit mask against the rule tables. ChangeFrameImage takes the old image's offsets off
 * the bounds and adds the new one's. The saved flag tells it when bounds read from a stream
 * already include a frame, so that the offsets are not added twice.
 */
#include "lists/KFWindowControllerPart.h"

#include "KRTokenValues.h"
#include "core/KFCode.h"
#include "windows/KFWindow.h"

namespace {

// The first rule a hit mask matches: layer buttons and the close box before the edges,
// the edges before the drag area.
struct ControlRule {
    uint16_t function;
    int32_t kind;
};
// The order decides when bits overlap: a mask of 0x0240 has both the layer 2 and the close box
// bits and gives layer 2.
constexpr ControlRule kButtonRules[] = {
    {KFFrameLayer2Button, KFWindowControlLayer2},
    {KFFrameLayer1Button, KFWindowControlLayer1},
    {KFFrameLayer0Button, KFWindowControlLayer0},
    {KFFrameCloseBox, KFWindowControlClose},
};
struct EdgeRule {
    uint16_t function;
    uint32_t edge;
};
constexpr EdgeRule kEdgeRules[] = {
    {KFFrameLeftEdge, KFWindowEdgeLeft},
    {KFFrameRightEdge, KFWindowEdgeRight},
    {KFFrameTopEdge, KFWindowEdgeTop},
    {KFFrameBottomEdge, KFWindowEdgeBottom},
};

} // namespace

const char TKFWindowControllerPart::kClassName[] = "TKFWindowControllerPart";

TKFWindowControllerPart::TKFWindowControllerPart() : fSavedWithImage(0) { SetCoverMode(0); }

void TKFWindowControllerPart::Create(TKRCountedPtr<TKFWindowControllerPart>& out)
{
    TKRCountedPtrOut<TKFWindowControllerPart>(&out).AdoptNew(new TKFWindowControllerPart);
}

TKFWindowControllerPart::~TKFWindowControllerPart() = default;

const char* TKFWindowControllerPart::GetClassName() { return kClassName; }

void TKFWindowControllerPart::DrawContent(IKRGraphicContext* context, const TKRRect& update)
{
    // The artwork goes first so that the name is drawn over it.
    TKFScalableImagePart::DrawContent(context, update);
    TKRCountedPtr<TKFScalableImage> image;
    GetImage(image);
    if (!image || !context)
        return;
    const TKRTextStyle style = GetPartInfo().textStyle;
    for (uint32_t i = 0; i < image->CountSlices(); ++i) {
        const TKFScalableImageSlice& slice = image->GetSlice(i);
        if (!(slice.GetFunction() & KFFrameTitleArea))
            continue;
        // Looked up for each title slice, so artwork with two title areas shows the name in both.
        // Without a window interface the artwork stays and the name is left out.
        TKFLeafPart* window = GetTopBaseWindowPtr();
        IKFWindow* windowSide = window ? window->GetWindowInterface() : nullptr;
        if (!windowSide)
            continue;
        TKRDynamicString name;
        windowSide->GetName(name);
        context->SetTextStyle(style);
        context->DrawTextInRect(slice.GetBounds(), name, KFFrameTitleAlignment, KFFrameTitleFlags);
    }
}

void TKFWindowControllerPart::HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                                              TKRPlatformEvent* event)
{
    result = TKFFlagPair();
    TKRCountedPtr<TKFScalableImage> image;
    GetImage(image);
    // A click with Control is left to other handlers.
    if (!image || (event && event->modifiers.control))
        return;
    const uint16_t mask = image->HitTest(point);
    KFWindowControlRecord record = {};
    bool found = false;
    for (const ControlRule& rule : kButtonRules)
        if (mask & rule.function) {
            record.kind = rule.kind;
            found = true;
            break;
        }
    if (!found) {
        // There is no break here because edges add up: a mask of 0x0006 sets both the top and the
        // left edge, which makes a corner resize.
        for (const EdgeRule& rule : kEdgeRules)
            if (mask & rule.function)
                record.edges |= rule.edge;
        if (record.edges != 0) {
            record.kind = KFWindowControlResize;
            found = true;
        } else if (mask & KFFrameDragArea) {
            record.kind = KFWindowControlDrag;
            found = true;
        }
    }
    if (!found)
        return;
    // Only resize and drag carry the press position, in screen coordinates; for buttons x and y
    // stay 0.
    if (record.kind == KFWindowControlResize || record.kind == KFWindowControlDrag) {
        TKRPoint screen = point;
        LocalToScreenPoint(screen);
        record.x = screen.x;
        record.y = screen.y;
    }
    // The record lives on this stack frame, so a receiver has to copy whatever it needs after the
    // call returns.
    KFPassMessageToNext(this, KFPartMessageWindowControl, this,
                        reinterpret_cast<intptr_t>(&record));
    result = TKFFlagPair(true, true);
}

uint8_t TKFWindowControllerPart::HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data)
{
    if (code != KFPartMessageFrameImageChange)
        return TKFScalableImagePart::HandleMessage(code, sender, data);
    // A message without a record changes nothing but is still answered as handled.
    if (data)
        ChangeFrameImage(*reinterpret_cast<KFFrameChangeRecord*>(data));
    return 1;
}

void TKFWindowControllerPart::ChangeFrameImage(KFFrameChangeRecord& record)
{
    TKRCountedPtr<TKFScalableImage> current;
    GetImage(current);
    // A part written with its image and read back holds none until now: its bounds are
    // already those of the whole frame.
    const bool keep = !current && fSavedWithImage;
    // Cleared after keep is worked out, so the saved bounds are taken as whole-frame bounds for
    // one change at most.
    fSavedWithImage = 0;
    TKRRect content;
    GetLocalBounds(content);
    record.before = content;
    LocalToParentRect(record.before);
    // From here content is the area inside the old frame. If the old offsets take 10 off a width
    // of 200 and the new ones add 16, content is 190 wide, the new frame 206, and record.content
    // comes back as 190.
    if (current)
        current->SubtractOffsets(content);
    TKFScalableImage* next = record.image;
    if (next) {
        TKRRect natural;
        next->GetStateImage(0).GetImageBounds(natural);
        // The slices are reset and the image is set while the part has the natural size of state
        // image 0; the last SetBoundsLocal then brings the part to its real size.
        SetBoundsLocal(natural, true, false);
        for (uint32_t i = 0; i < next->CountSlices(); ++i)
            next->GetSlice(i).ResetBounds();
        SetImage(next);
        if (!keep)
            next->AddOffsets(content);
    } else {
        SetImage(nullptr);
    }
    SetBoundsLocal(content, true, false);
    GetBoundsInParent(record.after);
    record.content = record.after;
    if (next)
        next->SubtractOffsets(record.content);
}

void TKFWindowControllerPart::ReadToken(uint32_t key, TKRiostream& stream)
{
    // The token is written only with the value true, so a stream without it leaves the
    // constructor's 0.
    if (key == KFCode("SScl"))
        fSavedWithImage = KRReadTokenBool(stream);
    else
        TKFScalableImagePart::ReadToken(key, stream);
}

void TKFWindowControllerPart::WriteTokens(TKRiostream& stream)
{
    TKFScalableImagePart::WriteTokens(stream);
    // Also while a read flag waits for the first frame image: a record read and written
    // without one keeps saying that its bounds include the frame.
    TKRCountedPtr<TKFScalableImage> image;
    GetImage(image);
    if (image || fSavedWithImage)
        KRWriteBoolToken(stream, KFCode("SScl"), true);
}
