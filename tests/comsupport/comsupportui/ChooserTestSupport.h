// What the chooser tests share: a test family of two classes with interfaces, the
// chooser's string lists and preset panel in the classes' file, a parent that keeps
// the messages its children send up, and scripted host services for the file dialog
// and the presets.
#pragma once

#include <string>
#include <vector>

#include "KRFile.h"
#include "comsupport/comsupportui/ComponentUITestSupport.h"
#include "parts/KFNodePart.h"
#include "sharedimplementation/ShPresetServices.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShUtilities.h"

constexpr uint32_t kRedClass = FourCC("redc");
constexpr uint32_t kBlueClass = FourCC("blue");

// Keeps every message that reaches it from below, and takes it.
class KRMessageParent : public TKFNodePart {
public:
    static void Create(TKRCountedPtr<KRMessageParent>& out)
    {
        TKRCountedPtrOut<KRMessageParent>(&out).AdoptNew(new KRMessageParent);
    }
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t) override
    {
        codes.push_back(code);
        senders.push_back(sender);
        return 1;
    }
    // The chooser messages heard (5100 and above).
    std::vector<uint32_t> Heard() const
    {
        std::vector<uint32_t> out;
        for (uint32_t c : codes)
            if (c >= 5100 && c < 5200)
                out.push_back(c);
        return out;
    }
    std::vector<uint32_t> codes;
    std::vector<TKFResponder*> senders;
};

// The file dialogs of the host: what was asked, and the person's answer.
class KRScriptedFileDialogs final : public IShFileTypeServices {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != IID_IShFileTypeServices)
            return KRErrNoInterface;
        KRAssignCountedRef<IShFileTypeServices>(
            static_cast<TKRCountedPtr<IShFileTypeServices>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    KRErr RegisterName(uint32_t, const TKRString&) override { return KRNoErr; }
    KRErr ListFileTypes(TKRClassArray<TShFileTypeEntry>*) override { return KRErrNoImplementation; }
    KRErr GetFileTypes(TKRClassArray<TShFileTypeEntry>*, uint32_t) override
    {
        return KRErrNoImplementation;
    }
    KRErr CountFileTypes(TKRArray<uint32_t>*, uint32_t) override { return KRErrNoImplementation; }
    KRErr AddFileType(const TKRFileTypeRecord&) override { return KRErrNoImplementation; }
    KRErr AddFileTypes(const TKRClassArray<TKRFileTypeRecord>&) override
    {
        return KRErrNoImplementation;
    }
    KRErr LoadFileTypes(uint32_t, uint32_t, int16_t) override { return KRErrNoImplementation; }
    KRErr ChooseFolder(const TKRString&, TKRString*) override { return KRErrNoImplementation; }
    KRErr ChooseFileToSave(const TKRString& prompt, IKRFile* file, const TKRArray<uint32_t>& keys,
                           uint32_t*) override
    {
        Record("save", prompt, keys);
        if (file)
            file->GetName(savedName);
        if (!confirm)
            return KRErrNoFileChosen;
        if (file)
            file->SetFullPathName(path.c_str(), false);
        return KRNoErr;
    }
    KRErr ChooseFileToOpen(const TKRString& prompt, IKRFile*, const TKRArray<uint32_t>& keys,
                           IKRFile* file) override
    {
        Record("open", prompt, keys);
        if (!confirm)
            return KRErrNoFileChosen;
        if (file)
            file->SetFullPathName(path.c_str(), false);
        return KRNoErr;
    }
    KRErr GetFrontDocumentFile(TKRCountedPtr<IKRFile>*) override { return KRErrNoImplementation; }
    KRErr ChooseFiles(const TKRString&, IKRFile*, TKRCountedPtrArray<IKRFile>*,
                      const TKRArray<uint32_t>&, uint32_t) override
    {
        return KRErrNoImplementation;
    }
    const TKRFileTypeRecord* FindFileType(uint32_t) override { return nullptr; }
    KRErr CollectFileTypes(TKRClassArray<TKRFileTypeRecord>*, uint32_t) override
    {
        return KRErrNoImplementation;
    }

    // "save: prompt: type" per question.
    std::vector<std::string> asked;
    TKRString255 savedName;
    bool confirm = true;
    std::string path = "C:\\presets\\chosen.prst";

private:
    void Record(const char* kind, const TKRString& prompt, const TKRArray<uint32_t>& keys)
    {
        std::string text = std::string(kind) + ": " + prompt.GetCString();
        for (uint32_t i = 0; i < keys.GetCount(); ++i) {
            const uint32_t k = keys[i];
            text += std::string(": ") + char(k >> 24) + char(k >> 16) + char(k >> 8) + char(k);
        }
        asked.push_back(text);
    }
};

// The host's presets: the component a file gives, the file the person picks, and the
// components saved.
class KRScriptedPresets final : public IShPresetServices, public IShPresetStore {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != IID_IShPresetServices)
            return KRErrNoInterface;
        KRAssignCountedRef<IShPresetServices>(
            static_cast<TKRCountedPtr<IShPresetServices>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    KRErr ChoosePreset(const TKRString& familyName, uint32_t kind, int16_t value,
                       TKRCountedPtr<IKRFile>* out) override
    {
        chosenFor.push_back(std::string(familyName.GetCString()) + "/" + char(kind >> 24) +
                            char(kind >> 16) + char(kind >> 8) + char(kind) + "/" +
                            std::to_string(value));
        if (failure != KRNoErr)
            return failure;
        if (!pick)
            return KRErrNoFileChosen;
        KRNewFile(out);
        return KRNoErr;
    }
    KRErr LoadComponent(uint32_t, IKRFile*, TKRCountedPtr<IComponent>* out) override
    {
        ++loads;
        *out = nullptr;
        if (loadFailure != KRNoErr)
            return loadFailure;
        if (loaded)
            loaded->QueryInterface(IID_IComponent, out);
        return KRNoErr;
    }
    KRErr SavePreset(IKRUnknown* component, IKRFile*) override
    {
        saved.push_back(component);
        return KRNoErr;
    }
    KRErr CreatePresetFile(IKRUnknown*, IKRFile*) override { return KRErrNoImplementation; }
    KRErr UpdatePreset(IKRUnknown*, IKRFile*) override { return KRErrNoImplementation; }

    TKRCountedPtr<TDataComponent> loaded;
    bool pick = true;
    // What a chooser that fails answers instead of a file.
    KRErr failure = KRNoErr;
    // What a load that fails answers.
    KRErr loadFailure = KRNoErr;
    int loads = 0;
    std::vector<std::string> chosenFor;
    std::vector<IKRUnknown*> saved;
};

// The family with its two classes, the string lists and the preset panels registered.
class ChooserTest : public ComponentUITest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Further classes of the family, added before it is registered.
    virtual void AddClasses() {}
    // The preset panels ('Node' 10012 and 10013); the plain one has all three buttons.
    virtual void AddPresetPanels();
    // The host answers with the scripted services from now on.
    void ScriptHost();
    static int32_t Value(IComponentParameters* component);
    static void SetValue(IComponentParameters* component, int32_t value);

    TKRCountedPtr<KRMessageParent> parent;
    KRScriptedFileDialogs dialogs;
    KRScriptedPresets presets;

private:
    IShPresetStore* fStoreBefore = nullptr;
};
