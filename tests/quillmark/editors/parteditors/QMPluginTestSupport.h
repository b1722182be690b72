// What the tests of the plug-ins share: a window holding the edited part that performs,
// undoes and redoes the actions; the plug-in's controls by ID; and a panel of the built
// resource data with one control's ID changed, put in front of the chain, so that
// building a plug-in finds the control missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KRResourceFile.h"
#include "QMPartEditorTestSupport.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFEditTextPart.h"
#include "core/KFCode.h"
#include "editors/parteditors/QMPartEditorPlugin.h"
#include "editors/parteditors/QMPartKind.h"
#include "lists/KFCollapsiblePart.h"
#include "support/KFFakeWindowPart.h"
#include "support/KRResourceImageFile.h"
#include "support/ResourceFileBuilder.h"

inline std::string QMText(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

inline uint32_t QMCodeOf(const char* id)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(id[i]);
    return code;
}

template <class T> T* QMControl(TKFLeafPart* plugin, int32_t id)
{
    auto* control = dynamic_cast<T*>(plugin->FindPartByIDPtr(id, nullptr));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

inline TKFEditTextPart* QMField(TKFLeafPart* plugin, int32_t id)
{
    return QMControl<TKFEditTextPart>(plugin, id);
}

inline TKFCheckboxPart* QMBox(TKFLeafPart* plugin, int32_t id)
{
    return QMControl<TKFCheckboxPart>(plugin, id);
}

inline std::string QMFieldText(TKFLeafPart* plugin, int32_t id)
{
    TKRDynamicString text;
    QMField(plugin, id)->GetValueAsString(text);
    return QMText(text);
}

inline std::vector<std::string> QMSectionTitles(QMPartEditorPlugin* plugin)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < plugin->GetChildCount(); ++i)
        if (auto* section = dynamic_cast<TKFCollapsiblePart*>(plugin->GetChildren()[i]))
            titles.push_back(QMText(section->GetTitleText()));
    return titles;
}

class QMPluginTest : public QMEditorTest {
protected:
    void SetUp() override
    {
        QMEditorTest::SetUp();
        KFFakeWindowPart::Create(window, TKRPoint(400, 300));
    }
    void TearDown() override
    {
        if (plugin)
            plugin->Close();
        plugin = nullptr;
        window->Close();
        window = nullptr;
        delete fPanels;
        fPanels = nullptr;
        QMEditorTest::TearDown();
    }

    // The part joins the window, which holds it.
    template <class T> T* Hold(TKRCountedPtr<T>& made)
    {
        window->AddChild(made);
        return made.Get();
    }

    // The plug-in of the factory, filled from the part.
    void Fill(QMPartKind::PluginFactory factory, TKFLeafPart* part)
    {
        if (plugin)
            plugin->Close();
        factory(plugin);
        plugin->UpdatePanelFromPart(part);
    }

    // The plug-in's action for the part, performed by the window.
    QMPartChangeAction* Apply(TKFLeafPart* part)
    {
        QMPartChangeAction* action = nullptr;
        plugin->BuildChangeAction(part, window, action);
        window->PerformAction(action);
        return action;
    }
    void Undo() { window->UndoOrRedo(KFUndoCommand); }
    void Redo() { window->UndoOrRedo(KFRedoCommand); }

    // The bytes of a panel as the built data holds it.
    static std::vector<uint8_t> PanelBytes(int16_t panelID)
    {
        TKRResourceHandle* handle = nullptr;
        std::vector<uint8_t> bytes;
        if (KRGetResource(KFCode("Node"), panelID, handle, true) == KRNoErr && handle) {
            bytes.assign(handle->GetData(), handle->GetData() + handle->GetSize());
            handle->Release();
        }
        return bytes;
    }

    // The panel in front of the chain with the control's ID changed to one no control
    // has; what is in front before goes.
    void HideControl(int16_t panelID, int32_t controlID)
    {
        delete fPanels;
        fPanels = nullptr;
        const std::vector<uint8_t> bytes = PanelBytes(panelID);
        std::string text(bytes.begin(), bytes.end());
        const std::string id = "PIDT " + std::to_string(controlID) + "\r";
        const size_t at = text.find(id);
        ASSERT_NE(at, std::string::npos) << controlID;
        text.replace(at, id.size(), "PIDT 999999\r");
        ResourceFileBuilder b;
        b.Add(KFCode("Node"), panelID, std::vector<uint8_t>(text.begin(), text.end()));
        fPanels =
            KROpenResourceImage(tmp / ("hidden" + std::to_string(++fCount) + ".rsrc"), b.Build());
        ASSERT_NE(fPanels, nullptr);
    }

    TKRCountedPtr<KFFakeWindowPart> window;
    TKRCountedPtr<QMPartEditorPlugin> plugin;

private:
    TKRResourceFile* fPanels = nullptr;
    int fCount = 0;
};
