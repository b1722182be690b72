// The update-members panel of a property panel: an ordered list of member ids (the parts
// an automatic update binding refers to), shown in the list 'UMbr', one row per id; the
// edit text 'UItm' holds the id being entered, and the buttons 'AddI', 'ChgI' and 'RmvI'
// add, change and remove. The panel keeps the ids; its owner reads and replaces them.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "parts/KFNodePart.h"

class TKFEditTextPart;
class TKFListPart;

// Where the panel's errors are raised from, and the lines they name.
constexpr const char* QMUpdateMembersSourcePath =
    "quillmark/editors/support/QMUpdateMembersInterface";
enum : int32_t {
    QMUpdateMembersLineList = 66,
    QMUpdateMembersLineItem = 68,
};

// Its controls.
enum : uint32_t {
    QMUpdateMembersListID = 0x554D6272,   // 'UMbr'
    QMUpdateMembersItemID = 0x5549746D,   // 'UItm'
    QMUpdateMembersAddID = 0x41646449,    // 'AddI'
    QMUpdateMembersChangeID = 0x43686749, // 'ChgI'
    QMUpdateMembersRemoveID = 0x526D7649, // 'RmvI'
};

class TQMUpdateMembersInterface : public TKFNodePart {
public:
    static const char kClassName[];
    TQMUpdateMembersInterface();
    ~TQMUpdateMembersInterface() override;
    static void Create(TKRCountedPtr<TQMUpdateMembersInterface>& out);
    const char* GetClassName() override;

    // The node's, then 'UMbr' and 'UItm' (a missing one raises KRErrBadParameter).
    void ReadSubParts(TKRiostream& stream) override;
    using TKFNodePart::HandleMessage;
    // The buttons and the list's choice edit the ids; the list's cells draw them.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The controls go before the node lets its children go.
    void Disconnect() override;

    const TKRArray<int32_t>& GetMembers() const { return fMembers; }
    // The ids replaced; the list gets one row per id and is drawn again.
    void SetMembers(const TKRArray<int32_t>& members);

private:
    // The list's first selected row when it names a member, else -1.
    int32_t SelectedMember();

    TKRCountedPtr<TKFListPart> fMemberList;
    TKRCountedPtr<TKFEditTextPart> fItem;
    TKRArray<int32_t> fMembers;
};
