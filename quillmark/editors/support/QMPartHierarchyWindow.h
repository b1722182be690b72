// The part hierarchy window: a document windoid that holds the hierarchy list of one
// visual editor window. The two are listeners of each other: the window passes the
// list's selection (20000) and drops (20002) on to the editor window, answers 20003 with
// itself while it is open, and says 20004 when it closes.
#pragma once

#include <cstdint>

#include "windows/KFWindoidPart.h"

class TQMPartHierarchyPart;
class TQMWindowPartEditorInterface;

constexpr int16_t QMPartHierarchyWindowID = 12000;
constexpr uint32_t QMPartHierarchyPartID = 0x48696572; // 'Hier'
// The list made for a window that holds none, and its first column stops.
constexpr int32_t QMHierarchyMadeWidth = 340;
constexpr int32_t QMHierarchyMadeHeight = 100;
// Where a new window opens, and how high.
constexpr int32_t QMHierarchyWindowLeft = 400;
constexpr int32_t QMHierarchyWindowTop = 400;
constexpr int32_t QMHierarchyWindowHeight = 500;
constexpr const char* QMHierarchyTitlePrefix = "Hierarchy for ";

class TQMPartHierarchyWindow : public TKFWindoidPart {
public:
    static const char kClassName[];

    TQMPartHierarchyWindow();
    ~TQMPartHierarchyWindow() override;
    static void Create(TKRCountedPtr<TQMPartHierarchyWindow>& out);
    const char* GetClassName() override;

    // The windoid's, then 'Hier' kept as the list when there is one.
    void ReadSubParts(TKRiostream& stream) override;
    using TKFWindoidPart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // 20004 to the listeners, then the windoid's closing; closed from then on.
    void Close() override;
    // The close box closes it for good: with no owner the framework would only hide it,
    // and a hidden window still answers 20003, so the editor could not open it again.
    void PostCloseAction() override;
    void Disconnect() override;

    TQMPartHierarchyPart* GetHierarchyPart() const { return fHierarchy.Get(); }
    void SetHierarchyPart(TQMPartHierarchyPart* part);
    bool IsClosed() const { return fClosed != 0; }

private:
    TKRCountedPtr<TQMPartHierarchyPart> fHierarchy;
    uint8_t fClosed;
};

// The window's list (found as 'Hier' or made) showing the root's tree.
void QMShowHierarchy(TQMPartHierarchyWindow* window, TKFLeafPart* root);

// The editor window's hierarchy window, opened on its edited root unless it has one:
// loaded from the program's 'Wind' 12000, linked both ways, titled, placed and shown.
// Null when the editor has nothing to show or the window does not load.
TQMPartHierarchyWindow* QMOpenPartHierarchy(TQMWindowPartEditorInterface* editor);

// The list of the editor window's open hierarchy window, or null.
TQMPartHierarchyPart* QMHierarchyListOf(TQMWindowPartEditorInterface* editor);
