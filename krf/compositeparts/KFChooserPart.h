// The chooser: a node part that asks the user for a file or a folder whenever its
// trigger child (a button) reports a change, and puts the chosen path into its storage
// child (an edit text). Both children are found by part ID. The chooser reads and
// writes as its storage, so a dialog can read the path from the chooser itself. Its
// section is 'ChPt'.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRFixedString.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"

// Where the chooser raises its errors from.
constexpr const char* KFChooserPartSourcePath = "krf/compositeparts/KFChooserPart";
constexpr int32_t KFChooserLineNoStorage = 150;

// What the chooser asks for.
enum : uint32_t {
    KFChooseFileToOpen = KFCode("File"),
    KFChooseFileToSave = KFCode("FilS"),
    KFChooseFolder = KFCode("Fldr"),
};

class TKFChooserPart : public TKFNodePart {
public:
    static const char kClassName[];

    TKFChooserPart();
    static void Create(TKRCountedPtr<TKFChooserPart>& out);
    ~TKFChooserPart() override;

    const char* GetClassName() override;

    // ---- IKFPart: the storage's value, the leaf part's without a storage
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;

    // ---- the responder side: the trigger's message 5 opens the dialog
    using TKFNodePart::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

    // Runs the dialog of the kind; a choice goes to the storage, which tells of it, and
    // then the chooser tells of its own change. Without a storage child it raises
    // KRErrBadParameter.
    void Choose();

    // ---- the stream side: 'Trig', 'Stor', 'ChKn', 'Titl', 'Ftyp', 'DFtp'
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override;

    // ---- plain members
    uint32_t GetTrigger() const { return fTrigger; }
    void SetTrigger(uint32_t id) { fTrigger = id; }
    uint32_t GetStorage() const { return fStorage; }
    void SetStorage(uint32_t id) { fStorage = id; }
    uint32_t GetKind() const { return fKind; }
    void SetKind(uint32_t kind) { fKind = kind; }
    const TKRString255& GetTitle() const { return fTitle; }
    void SetTitle(const TKRString& title) { fTitle = title; }
    const TKRValueArray<uint32_t>& GetFileTypes() const { return fFileTypes; }
    void SetFileTypes(const TKRValueArray<uint32_t>& types) { fFileTypes = types; }
    uint32_t GetDefaultType() const { return fDefaultType; }
    void SetDefaultType(uint32_t type) { fDefaultType = type; }

private:
    // The storage child; null when there is none (or the ID names the chooser).
    IKFPart* FindStorage();

    uint32_t fTrigger;
    uint32_t fStorage;
    uint32_t fKind;
    TKRString255 fTitle;
    TKRValueArray<uint32_t> fFileTypes;
    uint32_t fDefaultType;
};
