// The part kinds: the part classes the visual window-part editor knows, each with its
// class name, the name menus and panel headers show, a one-line description of a part,
// a fresh part of its class and the plug-in that edits it. The 28 kinds are made once,
// listed in a fixed order and found by class name, or by an alias of one.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedPtrHelper.h"
#include "KRFixedString.h"
#include "KRRect.h"

class QMPartEditorPlugin;
class TKFLeafPart;
class TKRString;

// The shared display names: the kinds' names and the plug-ins' section titles.
constexpr const char* QMBalloonName = "Balloon";
constexpr const char* QMCheckboxName = "Checkbox";
constexpr const char* QMColorPartName = "Color Part";
constexpr const char* QMDialogButtonName = "DialogButton";
constexpr const char* QMDialogName = "Dialog";
constexpr const char* QMEditTextName = "Edit Text";
constexpr const char* QMHierarchicalListName = "Hierarchical List";
constexpr const char* QMImageControlName = "Image Control";
constexpr const char* QMImageName = "Image";
constexpr const char* QMListName = "List";
constexpr const char* QMNodeName = "Node";
constexpr const char* QMNodeReferenceName = "Node Reference";
constexpr const char* QMLeafPartName = "Leaf Part";
constexpr const char* QMRadioButtonName = "Radio Button";
constexpr const char* QMScrollbarName = "Scrollbar";
constexpr const char* QMScrollPartName = "Scroll Part";
constexpr const char* QMSliderName = "Slider";
constexpr const char* QMLinearSliderName = "Linear Sld";
constexpr const char* QMCircularSliderName = "Circular Sld";
constexpr const char* QMStaticTextName = "Static Text";
constexpr const char* QMTextButtonName = "Text Button";
constexpr const char* QMTextPopupName = "Text Popup";
constexpr const char* QMWindowName = "Window";

// The visual editor's new-part commands: this plus a kind's index in the list.
constexpr int32_t QMNewPartCommandBase = 22100;

// The lines the leaf-part kind reports (source: the plug-in base's file) when it is
// given no out reference or makes no part.
enum : int32_t {
    QMPartKindLineNoOut = 449,
    QMPartKindLineNoPart = 450,
};

class QMPartKindSet;

// The leaf-part kind, and the base of every other kind.
class QMPartKind {
public:
    // "TKFLeafPart", "Leaf Part"; appended to the current list of kinds.
    QMPartKind();
    // Leaves the list it joined.
    virtual ~QMPartKind();
    QMPartKind(const QMPartKind&) = delete;
    QMPartKind& operator=(const QMPartKind&) = delete;

    virtual const TKRString255& GetClassName();
    virtual const TKRString255& GetDisplayName();
    // One line about the part; the base's is empty.
    virtual void GetDescription(TKFLeafPart* part, TKRString& text);
    // A fresh part of the kind's class with the ID at (10, 10), of the kind's size:
    // a leaf part of 20 x 20 here, which raises KRErrBadParameter without an out
    // reference or a part.
    virtual void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out);
    // The kind's plug-in, built with all its sections, given the part ID.
    virtual void CreatePlugin(int32_t partID, TKRCountedPtr<QMPartEditorPlugin>* out);

    // What makes the kind's plug-in; the plug-in base's own until set.
    using PluginFactory = void (*)(TKRCountedPtr<QMPartEditorPlugin>& out);
    void SetPluginFactory(PluginFactory factory);

protected:
    // A kind's constructor replaces the base's names by its own.
    void SetNames(const char* className, const char* displayName);
    // What every kind does to the part its class's factory made: the ID, the place and
    // the size, each invalidating and not notifying.
    static void PlaceNewPart(TKFLeafPart* part, int32_t partID, const TKRPoint& size);

private:
    TKRString255 fClassName;
    TKRString255 fDisplayName;
    QMPartKindSet* fSet;
    PluginFactory fPluginFactory;
};

// Another name that finds a kind.
struct QMPartKindAlias {
    TKRString255 className;
    QMPartKind* kind;
};

// The kinds and aliases of one editor: the program has one; a test may put its own in
// place for a while (QMSwapPartKindSet). The kinds are made once per set.
class QMPartKindSet {
public:
    QMPartKindSet() = default;
    // Deletes what is left, as QMDeletePartKinds does.
    ~QMPartKindSet();
    QMPartKindSet(const QMPartKindSet&) = delete;
    QMPartKindSet& operator=(const QMPartKindSet&) = delete;

    TKRArray<QMPartKind*> kinds;
    TKRArray<QMPartKindAlias*> aliases;
    bool created = false;
};

// The set the functions below work on; null puts the program's own back. Gives back the
// one it replaces.
QMPartKindSet* QMSwapPartKindSet(QMPartKindSet* set);
QMPartKindSet& QMCurrentPartKindSet();

// The 28 kinds in their order, then the aliases "TKFWindow" (the windoid kind) and
// "TKFDialog" (the dialogoid kind); only the first call makes anything.
void QMCreatePartKinds();
// The aliases, then the kinds from the front; QMCreatePartKinds makes nothing after.
void QMDeletePartKinds();
// Nothing when an alias of exactly that name exists.
void QMAddPartKindAlias(const TKRString& className, QMPartKind* kind);
// The kind of exactly that class name (bytes and length), else the kind of an alias of
// it, else null.
QMPartKind* QMFindPartKind(const TKRString& className);
const TKRArray<QMPartKind*>& QMGetPartKinds();
