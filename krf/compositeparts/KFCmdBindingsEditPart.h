// The command-bindings editor: a node part that shows and changes the keyboard
// shortcuts of the program's commands through eight children found by part ID: pop-ups
// of the contexts ('ctxt') and of the chosen context's groups ('catg'), a name list of
// the group's commands ('List'), the selected command's shortcut ('oldc'), the capture
// text for a new one ('newc'), its sticky-shift box ('StkS') and two texts that name
// conflicting commands ('dup1', 'dup2'); an 'asgn' button assigns the captured key. It
// edits a copy of the bindings database, which goes back to the program only when the
// preferences dialog applies its pages (message 62). No tokens of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "KRArray.h"
#include "KRCommandBindingsDB.h"
#include "compositeparts/KFCmdEditTextPart.h"
#include "controls/KFTextPopupPart.h"
#include "lists/KFListPart.h"
#include "parts/KFNodePart.h"

// The context of the application's own commands; the others are sub-contexts.
constexpr uint32_t KFMainBindingContext = KFCode("Main");

// The lines the editor's checks raise from.
enum : int32_t {
    KFCmdBindingsLineNoContextForGroup = 259,
    KFCmdBindingsLineNoGroupForBinding = 271,
    KFCmdBindingsLineFillGroups = 305,
    KFCmdBindingsLineFillBindingsContext = 326,
    KFCmdBindingsLineFillBindingsGroup = 328,
    KFCmdBindingsLineEmptyConflict = 382,
    KFCmdBindingsLineNoMainContext = 406,
};

class TKFCmdBindingsEditPart : public TKFNodePart {
public:
    static const char kClassName[];

    // A binding that uses the key looked up last, with its group.
    struct TConflict {
        TKRCommandBinding* binding;
        TKRCommandBindingGroup* group;
    };

    TKFCmdBindingsEditPart();
    static void Create(TKRCountedPtr<TKFCmdBindingsEditPart>& out);
    ~TKFCmdBindingsEditPart() override;

    const char* GetClassName() override;
    // The set-up: the copy of the database and the eight children (each required: a
    // missing one raises KRErrBadParameter), then the lists are filled. Without a
    // database or a context in it the editor stays inactive.
    void ReadSubParts(TKRiostream& stream) override;

    // ---- the responder side
    using TKFNodePart::HandleMessage;
    // 62 applies the copy; 5 from a child acts by the child's tag, then goes on.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    // The children's interfaces go after the node's own disconnection.
    void Disconnect() override;

    // ---- what the messages run
    void FillContexts();
    void FillGroups();
    void FillBindings();
    void ShowSelectedBinding();
    // The bindings that the key in the binding would collide with; 'dup1' and 'dup2'
    // name the first two.
    void FindConflicts(const TKRCommandBinding& key);
    // The captured key to the selected binding, taken from every conflict first.
    void AssignKey();

    // ---- the choices: null for none
    TKRCommandBindingContext* GetChosenContext();
    TKRCommandBindingGroup* GetChosenGroup();
    TKRCommandBinding* GetSelectedBinding();

    bool IsActive() const { return fActive != 0; }
    const TKRArray<TConflict>& GetConflicts() const { return fConflicts; }
    TKRCommandBindingAliasSet* GetEditedCopy() const { return fCopy.get(); }

private:
    // The text of a conflict: the name, a line break, "(context, group)".
    static void Describe(TKRString& text, const TKRCommandBinding& binding,
                         const TKRCommandBindingContext& context,
                         const TKRCommandBindingGroup& group);
    void AddConflict(TKRCommandBinding* binding, TKRCommandBindingGroup* group);
    void ShowText(IKFPart* part, const TKRString& text);
    void ReleaseChildren();

    std::unique_ptr<TKRCommandBindingAliasSet> fCopy;
    TKRCommandBindingContext* fMainContext;
    uint8_t fActive;
    TKRCountedPtr<IKFPart> fOldKey;
    TKRCountedPtr<IKFCmdEditTextPart> fNewKey;
    TKRCountedPtr<IKFPart> fDuplicate1;
    TKRCountedPtr<IKFPart> fDuplicate2;
    TKRCountedPtr<IKFPart> fStickyShift;
    TKRCountedPtr<IKFTextPopupPart> fContexts;
    TKRCountedPtr<IKFTextPopupPart> fGroups;
    TKRCountedPtr<IKFListPart> fList;
    TKRArray<TConflict> fConflicts;
};
