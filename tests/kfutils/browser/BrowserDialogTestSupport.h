// What the preset dialog's tests share: the dialog's tree as the program's resource
// holds it, the dialog a modal run shows, and the Return key pressed in it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "KRstrstream.h"
#include "browser/BrowserDialog.h"
#include "browser/PresetPart.h"
#include "controls/KFStaticTextPart.h"
#include "core/KFResponder.h"
#include "lists/KFHierarchicalListPart.h"

namespace browsertest {

// The dialog with its preset part and the part's children, as a resource holds it, or,
// with read, as read from one.
inline TKRCountedPtr<TBrowserDialog> DialogTree(bool read)
{
    TKRCountedPtr<TBrowserDialog> dialog;
    TBrowserDialog::Create(dialog);
    TKRCountedPtr<TPresetPart> preset;
    TPresetPart::Create(preset);
    preset->SetPartID(KFBrowserDialogPresetID);
    preset->SetBounds(TKRRect(0, 0, 600, 400), false, false);
    TKRCountedPtr<TKFHierarchicalListPart> list;
    TKFHierarchicalListPart::Create(list);
    list->SetPartID(KFPresetListID);
    list->SetBounds(TKRRect(0, 0, 150, 400), false, false);
    TKRCountedPtr<TKFNodePart> scroller;
    TKFNodePart::Create(scroller);
    scroller->SetPartID(KFPresetScrollerID);
    scroller->SetBounds(TKRRect(160, 100, 600, 400), false, false);
    TKRCountedPtr<TKFStaticTextPart> position, title;
    TKFStaticTextPart::Create(position);
    position->SetPartID(KFPresetScrollID);
    TKFStaticTextPart::Create(title);
    title->SetPartID(KFPresetTitleID);
    title->SetBounds(TKRRect(300, 20, 580, 40), false, false);
    for (TKFLeafPart* child :
         std::vector<TKFLeafPart*>{list.Get(), scroller.Get(), position.Get(), title.Get()})
        preset->AddChild(child);
    preset->SetPartVersion(1);
    if (read) {
        TKRstrstream empty(KRTranscoderUTF8);
        preset->ReadSubParts(empty);
    }
    dialog->AddContentPart(preset, false);
    return dialog;
}

// The dialog being run: the one that holds the first responder.
inline TBrowserDialog* RunningBrowserDialog()
{
    auto* part = dynamic_cast<TKFLeafPart*>(KFGetFirstResponderPtr());
    for (; part; part = dynamic_cast<TKFLeafPart*>(part->GetParentPtr()))
        if (auto* dialog = dynamic_cast<TBrowserDialog*>(part))
            return dialog;
    return nullptr;
}

// Return, as the first responder takes it.
inline void PressReturn()
{
    TKRPlatformEvent key;
    key.character = 13;
    ASSERT_NE(KFGetFirstResponderPtr(), nullptr);
    KFGetFirstResponderPtr()->HandleCommandKey(&key);
}

} // namespace browsertest
