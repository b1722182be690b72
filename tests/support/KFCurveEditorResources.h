// The curve editor's resources for tests: 'Node' 10100, a node of 300 x 330 holding the
// editor ('edit', the whole node) over a light ground with its display ('disp', 240 x 240 at (30,
// 10)), its tool bar ('Tool', the 'TBAR' 10100 of the four mode tools 1 move, 2 add, 3 delete, 4
// convert, each a flat 'UImg' of its own colour) and its "smooth" check box ('Smoo'), and the
// captions 'xTxt' and 'yTxt' beside them; the dialogoid frame 'Dlog' 10051 and the standard
// buttons; the check box images. Also curves of smooth points, balanced and prepared as the editor
// keeps them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "KRCurve.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFCurveDisplayPart.h"
#include "controls/KFCurveEditorPart.h"
#include "controls/KFCurvePart.h"
#include "controls/KFSolidColorPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFCode.h"
#include "support/KFCheckboxResources.h"
#include "support/KFPartTestSupport.h"
#include "support/KFToolbarRecordBytes.h"
#include "support/KRStringListBytes.h"
#include "support/KRUIImageBytes.h"
#include "support/ResourceFileBuilder.h"
#include "toolbars/KFToolbarPart.h"
#include "windows/KFDialogoidPart.h"

namespace kfcurve {

constexpr int16_t kToolbarID = 10100;
constexpr int16_t kFirstToolImageID = 10110;
constexpr int32_t kToolImageSize = 20;
// The display inside the editor, which fills the tree from (0, 0).
const TKRRect kDisplayBounds(30, 10, 270, 250);
const TKRPoint kTreeSize(300, 330);

struct ToolColour {
    uint8_t red, green, blue;
};
// Move, add, delete, convert.
constexpr ToolColour kToolColours[4] = {
    {0x40, 0x80, 0xE0}, {0x30, 0xB0, 0x40}, {0xD0, 0x40, 0x30}, {0xC0, 0xA0, 0x20}};

inline records::Bytes ToolbarRecord()
{
    using toolbarrecords::PlainTool;
    const char* names[4] = {"Move", "Add", "Delete", "Convert"};
    const uint16_t keys[4] = {'M', 'A', 'D', 'C'};
    return toolbarrecords::Toolbar("Curve tools", 0,
                                   {PlainTool(1, names[0], keys[0], -1, kFirstToolImageID),
                                    PlainTool(2, names[1], keys[1], -1, kFirstToolImageID + 1),
                                    PlainTool(3, names[2], keys[2], -1, kFirstToolImageID + 2),
                                    PlainTool(4, names[3], keys[3], -1, kFirstToolImageID + 3)});
}

template <class T> TKRCountedPtr<T> AddPart(TKFNodePart* parent, uint32_t id, const TKRRect& bounds)
{
    TKRCountedPtr<T> part;
    T::Create(part);
    part->SetPartID(static_cast<int32_t>(id));
    part->SetBounds(bounds, false, false);
    parent->AddChild(part);
    return part;
}

// The text of 'Node' 10100: the tree as the framework writes it, its tool bar naming
// the 'TBAR' (a tool bar made by hand records none).
inline std::string EditorRecord()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, kTreeSize.x, kTreeSize.y), false, false);
    TKRCountedPtr<TKFCurveEditorPart> editor =
        AddPart<TKFCurveEditorPart>(root, KFCode("edit"), TKRRect(0, 0, kTreeSize.x, kTreeSize.y));
    // A light ground at the back: the tools are drawn as overlays and the texts in black.
    TKRCountedPtr<TKFSolidColorPart> ground =
        AddPart<TKFSolidColorPart>(editor, 0, TKRRect(0, 0, kTreeSize.x, kTreeSize.y));
    ground->SetFillColor(KFFillAttributes(0xD8D8, 0xD8D8, 0xD0D0, 0));
    AddPart<TKFCurveDisplayPart>(editor, KFCode("disp"), kDisplayBounds);
    TKRCountedPtr<TKFToolbarPart> tools;
    TKRCountedPtrOut<TKFToolbarPart>(&tools).AdoptNew(new TKFToolbarPart(false));
    tools->SetPartID(static_cast<int32_t>(KFCode("Tool")));
    tools->SetBounds(TKRRect(30, 262, 150, 292), false, false);
    editor->AddChild(tools);
    TKRCountedPtr<TKFCheckboxPart> smooth =
        AddPart<TKFCheckboxPart>(editor, KFCode("Smoo"), TKRRect(180, 266, 270, 284));
    smooth->SetTitle(TKRString255("Smooth"));
    AddPart<TKFStaticTextPart>(editor, KFCode("xTxt"), TKRRect(130, 300, 270, 320))
        ->SetTitle(TKRDynamicString("x"));
    AddPart<TKFStaticTextPart>(editor, KFCode("yTxt"), TKRRect(2, 120, 28, 140))
        ->SetTitle(TKRDynamicString("y"));
    std::string record = KFWrittenRecord(root);
    root->Close();
    const std::string none = "TBAR 0\r\n";
    const size_t at = record.find(none);
    EXPECT_NE(at, std::string::npos) << record;
    if (at != std::string::npos)
        record.replace(at, none.size(), "TBAR " + std::to_string(kToolbarID) + "\r\n");
    return record;
}

// 'Dlog' 10051: the frame parts are wrapped in.
inline std::string FrameRecord()
{
    TKRWindowInfo info;
    info.bounds = TKRRect(0, 0, 100, 100);
    info.title.SetCString("Curve");
    TKRCountedPtr<TKFDialogoidPart> frame;
    TKFDialogoidPart::Create(frame, info);
    std::string record = KFWrittenRecord(frame);
    frame->Close();
    return record;
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The tool bar's record and images and the check box's images: what loading the
// editor's tree needs. With the tree, the frame and the standard buttons: what the
// button needs to open its editor.
inline void AddToolResources(ResourceFileBuilder& b)
{
    b.Add(FourCC("TBAR"), kToolbarID, ToolbarRecord());
    for (int i = 0; i < 4; ++i) {
        const ToolColour& c = kToolColours[i];
        b.Add(FourCC("UImg"), int16_t(kFirstToolImageID + i),
              kruimage::FlatImage(kToolImageSize, kToolImageSize, c.red, c.green, c.blue));
    }
    kfcheckbox::AddCheckboxImages(b);
}

inline void AddEditorResources(ResourceFileBuilder& b)
{
    AddToolResources(b);
    b.Add(FourCC("Node"), KFCurveEditorNodeID, Bytes(EditorRecord()));
    b.Add(FourCC("Dlog"), KFDialogoidFrameID, Bytes(FrameRecord()));
    b.Add(FourCC("STR#"), KFDialogoidButtonTitlesID, KRStringListBytes({"OK", "Cancel"}));
}

// Smooth points at the locations, balanced and sampled as the editor leaves them.
inline void MakeCurve(TKRCurve& curve, std::initializer_list<TKRVector3f> locations)
{
    curve.Clear();
    float key = 0;
    for (const TKRVector3f& at : locations) {
        TKRCurveData point;
        point.SetKey(key++);
        point.SetLocation(at);
        curve.InsertPoint(point);
    }
    for (uint32_t i = 0; i < curve.CountPoints(); ++i)
        KFBalanceCurveHandles(curve.GetPoint(i), i > 0 ? curve.GetPoint(i - 1) : nullptr,
                              curve.GetPoint(i + 1));
    curve.PrepareSegments();
}

// Everything a point holds that the editor may change.
inline std::string Describe(const TKRCurve& curve)
{
    std::string out = curve.IsLinear() ? "linear" : "smooth";
    char line[256];
    for (uint32_t i = 0; i < curve.CountPoints(); ++i) {
        const TKRCurveData& p = *curve.GetPoint(i);
        const TKRVector3f &at = p.GetLocation(), &in = p.GetPrevDirection(),
                          &out2 = p.GetNextDirection();
        std::snprintf(line, sizeof line,
                      "\n%u: kind %d at (%.9g %.9g %.9g) in (%.9g %.9g %.9g) x %.9g out (%.9g "
                      "%.9g %.9g) x %.9g, %u samples",
                      i, p.GetKind(), at.x, at.y, at.z, in.x, in.y, in.z, p.GetPrevLength(), out2.x,
                      out2.y, out2.z, p.GetNextLength(), p.GetSamplePositions().GetCount());
        out += line;
    }
    return out;
}

} // namespace kfcurve
