#include "core/QMEditorWindow.h"

#include "KRString.h"

TQMEditorWindow::TQMEditorWindow() : TKFWindoidPart(KFWindoidKindDocument) {}

TQMEditorWindow::TQMEditorWindow(const TKRString& name) : TKFWindoidPart(KFWindoidKindDocument)
{
    SetName(name);
}

TQMEditorWindow::~TQMEditorWindow() = default;

void TQMEditorWindow::BringToFront(bool flag)
{
    if (!flag)
        return;
    if (!IsShown())
        Show(true, true);
    TKFWindoidPart::BringToFront();
}
