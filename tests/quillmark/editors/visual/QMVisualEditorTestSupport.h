// A visual editor window over a small tree for the overlay, tracking and key tests: a
// 300 x 200 root holding a label (11), a button (12), a container (13) with a label
// (14), and a 6 x 6 label ('AAAB'); the window records what it invalidates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "editors/visual/QMWindowPartEditor.h"
#include "parts/KFNodePart.h"
#include "parts/KFPartRegistry.h"
#include "quillmark/editors/parteditors/QMPartEditorTestSupport.h"
#include "support/KRRecordingContext.h"
#include "support/QMEditorRoundTrip.h"
#include "support/RecordTestSupport.h"

namespace qmtest {

class InvalidationWindow : public TQMWindowPartEditorInterface {
public:
    void InvalidateRect(const TKRRect& rect) override
    {
        invalidated.push_back(KRRecordingContext::Text(rect));
        TQMWindowPartEditorInterface::InvalidateRect(rect);
    }
    std::vector<std::string> invalidated;
};

constexpr int32_t kSmallPartID = 0x41414142; // 'AAAB'

// The node's children as IDs ("small" for the 6 x 6 one).
inline std::string Children(TKFLeafPart* node)
{
    std::string out;
    TKRCountedPtrArray<TKFLeafPart>& children = static_cast<TKFNodePart*>(node)->GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        const int32_t id = children[i]->GetPartID();
        out += (out.empty() ? "" : " ") +
               (id == kSmallPartID ? std::string("small") : std::to_string(id));
    }
    return out;
}

inline void PlaceTestPart(TKFLeafPart* part, int32_t id, const TKRRect& bounds, TKFNodePart* into)
{
    part->SetPartID(id);
    part->SetBounds(bounds, false, false);
    into->AddChild(part);
}

inline std::string VisualTestTree()
{
    TKRCountedPtr<TKFNodePart> root;
    TKFNodePart::Create(root);
    root->SetBounds(TKRRect(0, 0, 300, 200), false, false);
    TKRCountedPtr<TKFStaticTextPart> label;
    TKFStaticTextPart::Create(label);
    PlaceTestPart(label.Get(), 11, TKRRect(10, 10, 90, 30), root.Get());
    TKRCountedPtr<TKFTextButtonPart> button;
    TKFTextButtonPart::Create(button);
    PlaceTestPart(button.Get(), 12, TKRRect(50, 40, 130, 60), root.Get());
    TKRCountedPtr<TKFNodePart> container;
    TKFNodePart::Create(container);
    PlaceTestPart(container.Get(), 13, TKRRect(10, 80, 150, 140), root.Get());
    TKRCountedPtr<TKFStaticTextPart> inner;
    TKFStaticTextPart::Create(inner);
    PlaceTestPart(inner.Get(), 14, TKRRect(5, 5, 60, 25), container.Get());
    TKRCountedPtr<TKFStaticTextPart> small;
    TKFStaticTextPart::Create(small);
    PlaceTestPart(small.Get(), kSmallPartID, TKRRect(200, 100, 206, 106), root.Get());
    TKRstrstream out(KRTranscoderMacRoman);
    KFWritePartToStream(out, root.Get());
    return std::string(reinterpret_cast<const char*>(out.GetStart()), size_t(out.GetOffset()));
}

// The editor window as a person meets it: inside a desktop-sized tree, away from its
// corner, so that the window's own coordinates are not the tree's root coordinates.
const TKRPoint kDeskOffset(200, 150);

inline void PlaceOnDesk(TKFLeafPart* window, TKRCountedPtr<TKFNodePart>& desk, TKFResponder* next)
{
    TKFNodePart::Create(desk);
    // As the desktop does: what the window posts goes on to the application.
    desk->SetNextResponder(next);
    desk->SetBounds(TKRRect(0, 0, 1280, 1024), false, false);
    desk->AddChild(window);
    window->SetPosition(kDeskOffset, false, false);
}

inline void LeaveDesk(TKFLeafPart* window, TKRCountedPtr<TKFNodePart>& desk)
{
    if (desk && window && window->GetParentPtr() == static_cast<IKFPart*>(desk.Get()))
        desk->RemoveChild(window);
    desk = nullptr;
}

class VisualEditorFixture : public QMEditorRoundTrip {
protected:
    void SetUp() override
    {
        QMEditorRoundTrip::SetUp();
        TKRCountedPtrOut<InvalidationWindow>(&window).AdoptNew(new InvalidationWindow);
        window->SetNextResponder(app);
        const std::string tree = VisualTestTree();
        window->LoadData(tree.data(), uint32_t(tree.size()));
        ASSERT_NE(window->GetEditedRoot(), nullptr);
        root = static_cast<TKFNodePart*>(window->GetEditedRoot());
        PlaceOnDesk(window.Get(), desk, app);
        // Shown, so that the parts' invalidations reach the window.
        window->SetShown(true, false);
        window->invalidated.clear();
    }
    void TearDown() override
    {
        if (window)
            window->Close();
        LeaveDesk(window.Get(), desk);
        window = nullptr;
        QMEditorRoundTrip::TearDown();
    }

    TKFLeafPart* Part(int32_t id) { return root->FindPartByIDPtr(id, nullptr); }
    // A point of the edited root in the tree's root coordinates (the desk's).
    TKRPoint TreeRoot(const TKRPoint& inRoot)
    {
        TKRPoint p = inRoot;
        root->LocalToRootPoint(p);
        return p;
    }
    TKRRect InRoot(int32_t id)
    {
        TKRRect r;
        Part(id)->GetBoundsInRoot(r);
        return r;
    }
    TKRPoint Screen(const TKRPoint& inRoot)
    {
        TKRPoint p = inRoot;
        root->LocalToScreenPoint(p);
        return p;
    }
    TKRPoint InWindow(const TKRPoint& inRoot)
    {
        TKRPoint p = Screen(inRoot);
        window->ScreenToLocalPoint(p);
        return p;
    }
    // The window's root coordinates of a rectangle of the edited root.
    std::string WindowRect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        const TKRPoint a = InWindow(TKRPoint(l, t)), z = InWindow(TKRPoint(r, b));
        return KRRecordingContext::Text(TKRRect(a.x, a.y, z.x, z.y));
    }
    void Select(std::initializer_list<int32_t> ids)
    {
        QMPartSelection s;
        for (int32_t id : ids)
            s.Add(QMSelectionEntry(Part(id)));
        s.UpdateAncestorFlags();
        window->SetSelection(s);
    }

    QMOwnPartKinds kinds;
    TKRCountedPtr<TKFNodePart> desk;
    TKRCountedPtr<InvalidationWindow> window;
    TKFNodePart* root = nullptr;
};

} // namespace qmtest
