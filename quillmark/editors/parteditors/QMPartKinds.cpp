// The 28 part kinds of the visual editor, in the order QMCreatePartKinds makes them.
#include "KRException.h"
#include "KRFixedString.h"
#include "controls/KFBalloonPart.h"
#include "controls/KFCheckboxPart.h"
#include "controls/KFCircularSliderPart.h"
#include "controls/KFColorPart.h"
#include "controls/KFDialPart.h"
#include "controls/KFEditTextPart.h"
#include "controls/KFImageControlPart.h"
#include "controls/KFLinePart.h"
#include "controls/KFLinearSliderPart.h"
#include "controls/KFRadioCluster.h"
#include "controls/KFRadioPart.h"
#include "controls/KFRectPart.h"
#include "controls/KFStaticTextPart.h"
#include "controls/KFTextButtonPart.h"
#include "controls/KFTextPopupPart.h"
#include "editors/parteditors/QMBalloonPEP.h"
#include "editors/parteditors/QMCheckboxPEP.h"
#include "editors/parteditors/QMColorPEP.h"
#include "editors/parteditors/QMDialogButtonPEP.h"
#include "editors/parteditors/QMDialogPEP.h"
#include "editors/parteditors/QMEditTextPEP.h"
#include "editors/parteditors/QMHierarchicalListPEP.h"
#include "editors/parteditors/QMImageControlPEP.h"
#include "editors/parteditors/QMListPEP.h"
#include "editors/parteditors/QMNodeReferencePEP.h"
#include "editors/parteditors/QMPartKind.h"
#include "editors/parteditors/QMRadioPEP.h"
#include "editors/parteditors/QMScrollPEP.h"
#include "editors/parteditors/QMScrollbarPEP.h"
#include "editors/parteditors/QMSlidersPEP.h"
#include "editors/parteditors/QMStaticTextPEP.h"
#include "editors/parteditors/QMTextButtonPEP.h"
#include "editors/parteditors/QMTextPopupPEP.h"
#include "editors/parteditors/QMWindowPEP.h"
#include "lists/KFHierarchicalListPart.h"
#include "lists/KFListPart.h"
#include "lists/KFScrollPart.h"
#include "lists/KFScrollbarPart.h"
#include "lists/KFSplitBarPart.h"
#include "lists/KFStackingPart.h"
#include "parts/KFImagePart.h"
#include "parts/KFNodePart.h"
#include "parts/KFNodeReferencePart.h"
#include "windows/KFDialogoidPart.h"
#include "windows/KFWindoidPart.h"

namespace {

// A quarter turn, in radians: the new knob's range either side of 0.
constexpr float kQuarterTurn = 1.5707964f;

// Writes no part without an out reference; then a fresh part of the class, placed and
// sized as every kind does. The part, or null.
template <class Part>
Part* MakeNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out, const TKRPoint& size,
                  void (*place)(TKFLeafPart*, int32_t, const TKRPoint&))
{
    // Unlike the leaf-part kind's CreateNewPart, which raises, the kinds built on this quietly
    // make nothing without an out reference.
    if (!out)
        return nullptr;
    TKRCountedPtr<Part> part;
    Part::Create(part);
    *out = part.Get();
    // The placing function comes in as an argument because PlaceNewPart is protected: the kinds'
    // own methods can name it, this free function can't. It also lets the window kinds pass one
    // that does nothing.
    if (part)
        place(part, partID, size);
    // The local counted pointer ends here, so the caller's raw pointer relies on the reference now
    // in *out. Use it only while *out still holds the part.
    return part.Get();
}

template <class Part> void CopyTitle(TKFLeafPart* part, TKRString& text)
{
    // Cleared first, so that a null part or one of another class gives an empty text and not
    // whatever the caller's string held before.
    text.SetText("", 0);
    if (Part* titled = dynamic_cast<Part*>(part))
        text = titled->GetTitle();
}

// A kind whose class needs nothing but its size.
template <class Part> class PlainKind : public QMPartKind {
public:
    PlainKind(const char* displayName, int32_t width, int32_t height) : fSize(width, height)
    {
        // The base constructor has already put the kind in the list as "TKFLeafPart"; this gives
        // it the class name that QMFindPartKind will match.
        SetNames(Part::kClassName, displayName);
    }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        // With a size of 40 x 40, as the dial kind has, the new part lies at (10, 10) and is 40 x
        // 40.
        MakeNewPart<Part>(partID, out, fSize, &QMPartKind::PlaceNewPart);
    }

private:
    TKRPoint fSize;
};

// A kind whose new part gets a title and whose description is the part's title.
template <class Part> class TitledKind : public QMPartKind {
public:
    TitledKind(const char* displayName, int32_t width, int32_t height, const char* title)
        : fSize(width, height), fTitle(title)
    {
        // Part::kClassName ties the lookup name to the class that CreateNewPart makes, so the two
        // can't drift apart.
        SetNames(Part::kClassName, displayName);
    }
    void GetDescription(TKFLeafPart* part, TKRString& text) override
    {
        CopyTitle<Part>(part, text);
    }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        // The title is set only on a part that was made; a null result skips it.
        if (Part* part = MakeNewPart<Part>(partID, out, fSize, &QMPartKind::PlaceNewPart))
            part->SetTitle(TKRString255(fTitle));
    }

private:
    TKRPoint fSize;
    // Only the pointer is kept, so the characters must outlive the kind. String literals do, a
    // temporary buffer would not.
    const char* fTitle;
};

class ColorKind final : public QMPartKind {
public:
    ColorKind() { SetNames(TKFColorPart::kClassName, "Color Part"); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (TKFColorPart* part = MakeNewPart<TKFColorPart>(partID, out, TKRPoint(30, 30),
                                                           &QMPartKind::PlaceNewPart)) {
            // Black, all three 16-bit components at 0.
            part->SetColor(TKRColorRGB16(0, 0, 0));
        }
    }
};

class EditTextKind final : public QMPartKind {
public:
    EditTextKind() { SetNames(TKFEditTextPart::kClassName, QMEditTextName); }
    void GetDescription(TKFLeafPart* part, TKRString& text) override
    {
        // An edit text is described by its contents, as it stands now, and so it can't use the
        // titled kind, which reads a title.
        text.SetText("", 0);
        if (auto* field = dynamic_cast<TKFEditTextPart*>(part))
            text = field->GetText();
    }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (TKFEditTextPart* part = MakeNewPart<TKFEditTextPart>(partID, out, TKRPoint(60, 20),
                                                                 &QMPartKind::PlaceNewPart))
            part->SetValueAsString(TKRString255("Edit Text"), false);
    }
};

class ScrollbarKind final : public QMPartKind {
public:
    ScrollbarKind() { SetNames(TKFScrollbarPart::kClassName, QMScrollbarName); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        // The orientation is set after the part has its ID, place and size of 100 x 16.
        if (TKFScrollbarPart* part = MakeNewPart<TKFScrollbarPart>(partID, out, TKRPoint(100, 16),
                                                                   &QMPartKind::PlaceNewPart))
            part->SetOrientation(1);
    }
};

class CircularSliderKind final : public QMPartKind {
public:
    CircularSliderKind() { SetNames(TKFCircularSliderPart::kClassName, "Slider (Circular)"); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        if (TKFCircularSliderPart* part = MakeNewPart<TKFCircularSliderPart>(
                partID, out, TKRPoint(80, 30), &QMPartKind::PlaceNewPart)) {
            part->SetThumbCount(3);
            // The range runs from -1.5707964 to 1.5707964, half a turn in all with 0 in the
            // middle.
            part->SetRange(-kQuarterTurn, kQuarterTurn, true);
        }
    }
};

class NodeKind : public QMPartKind {
public:
    // A derived kind runs this constructor too and then replaces the names. For the scroll part
    // they go from "TKFLeafPart" to "TKFNodePart" to "TKFScrollPart", yet the list gets one entry,
    // since only QMPartKind's constructor appends.
    NodeKind() { SetNames(TKFNodePart::kClassName, "Node Part"); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        MakeNewPart<TKFNodePart>(partID, out, TKRPoint(50, 50), &QMPartKind::PlaceNewPart);
    }
};

class ScrollPartKind final : public NodeKind {
public:
    ScrollPartKind() { SetNames(TKFScrollPart::kClassName, QMScrollPartName); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        // Replaces the node kind's method outright; calling that one as well would make a second
        // part and overwrite *out.
        MakeNewPart<TKFScrollPart>(partID, out, TKRPoint(100, 200), &QMPartKind::PlaceNewPart);
    }
};

// The window kinds make their class's default window, neither placed nor sized.
void LeaveAsMade(TKFLeafPart*, int32_t, const TKRPoint&) {}

class WindoidKind : public NodeKind {
public:
    WindoidKind() { SetNames(TKFWindoidPart::kClassName, QMWindowName); }
    // The window's name, not its title.
    void GetDescription(TKFLeafPart* part, TKRString& text) override
    {
        text.SetText("", 0);
        // The cast is to the base window class, not to the windoid, so that the dialogoid kind can
        // inherit this method. Any other part leaves the text empty.
        if (auto* window = dynamic_cast<TKFBaseWindow*>(part))
            text = window->GetName();
    }
    // A document windoid (kind 2).
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        // LeaveAsMade ignores the ID and the size, so partID has no effect here and the (0, 0) is
        // no real size.
        MakeNewPart<TKFWindoidPart>(partID, out, TKRPoint(0, 0), &LeaveAsMade);
    }
};

class DialogoidKind final : public WindoidKind {
public:
    // Runs after the windoid kind's constructor, whose names it replaces; the description by
    // window name is inherited.
    DialogoidKind() { SetNames(TKFDialogoidPart::kClassName, QMDialogName); }
    void CreateNewPart(int32_t partID, TKRCountedPtr<TKFLeafPart>* out) override
    {
        MakeNewPart<TKFDialogoidPart>(partID, out, TKRPoint(0, 0), &LeaveAsMade);
    }
};

} // namespace

// Each kind is made by a bare new: its constructor files it in the current set, which then owns
// it. The order is part of the interface, because a new-part command is QMNewPartCommandBase plus
// the index. The leaf part at index 0 has 22100, the balloon 22101 and the window, last at index
// 27, 22127. A kind put in the middle shifts the commands of those after it.
void QMCreatePartKinds()
{
    QMPartKindSet& set = QMCurrentPartKindSet();
    // The flag belongs to the set, so a set swapped in gets its own 28 kinds even when the
    // program's set is already filled.
    if (set.created)
        return;
    // Set first: a failure part way keeps what was made and makes nothing again.
    set.created = true;
    // No factory is set here or for the dial, line, rect and split bar, so their plug-ins are the
    // base one, showing just the "Leaf Part" section.
    new QMPartKind;
    (new TitledKind<TKFBalloonPart>(QMBalloonName, 90, 60, "Balloon"))
        ->SetPluginFactory(&QMBalloonPEP::Create);
    (new TitledKind<TKFCheckboxPart>(QMCheckboxName, 75, 16, "Checkbox"))
        ->SetPluginFactory(&QMCheckboxPEP::Create);
    (new ColorKind)->SetPluginFactory(&QMColorPEP::Create);
    (new PlainKind<TKFHierarchicalListPart>(QMHierarchicalListName, 90, 60))
        ->SetPluginFactory(&QMHierarchicalListPEP::Create);
    new PlainKind<TKFDialPart>("Dial", 40, 40);
    // Kept in a variable because the alias at the end needs the pointer; its place in the list
    // stays index 6, command 22106.
    QMPartKind* dialog = new DialogoidKind;
    dialog->SetPluginFactory(&QMDialogPEP::Create);
    (new EditTextKind)->SetPluginFactory(&QMEditTextPEP::Create);
    (new PlainKind<TKFImageControlPart>(QMImageControlName, 50, 50))
        ->SetPluginFactory(&QMImageControlPEP::Create);
    (new PlainKind<TKFImagePart>(QMImageName, 50, 50))->SetPluginFactory(&QMImagePEP::Create);
    new PlainKind<TKFLinePart>("Line", 100, 4);
    (new PlainKind<TKFListPart>(QMListName, 100, 16))->SetPluginFactory(&QMListPEP::Create);
    (new NodeKind)->SetPluginFactory(&QMNodePEP::Create);
    (new PlainKind<TKFNodeReferencePart>(QMNodeReferenceName, 50, 50))
        ->SetPluginFactory(&QMNodeReferencePEP::Create);
    (new TitledKind<TKFRadioPart>(QMRadioButtonName, 100, 16, "Radio"))
        ->SetPluginFactory(&QMRadioPEP::Create);
    (new PlainKind<TKFRadioCluster>("Radio Button Cluster", 50, 50))
        ->SetPluginFactory(&QMRadioClusterPEP::Create);
    new PlainKind<TKFRectPart>("Rect", 50, 50);
    (new ScrollbarKind)->SetPluginFactory(&QMScrollbarPEP::Create);
    (new ScrollPartKind)->SetPluginFactory(&QMScrollPEP::Create);
    (new PlainKind<TKFLinearSliderPart>("Slider (linear)", 140, 35))
        ->SetPluginFactory(&QMLinearSliderPEP::Create);
    (new PlainKind<TKFDialogButtonPart>("Dialog Button", 100, 16))
        ->SetPluginFactory(&QMDialogButtonPEP::Create);
    (new CircularSliderKind)->SetPluginFactory(&QMCircularSliderPEP::Create);
    new PlainKind<TKFSplitBarPart>("Split Bar", 3, 200);
    (new TitledKind<TKFStaticTextPart>(QMStaticTextName, 80, 16, "Static Text"))
        ->SetPluginFactory(&QMStaticTextPEP::Create);
    (new TitledKind<TKFTextButtonPart>(QMTextButtonName, 50, 20, "Button"))
        ->SetPluginFactory(&QMTextButtonPEP::Create);
    (new TitledKind<TKFTextPopupPart>(QMTextPopupName, 70, 20, "Popup"))
        ->SetPluginFactory(&QMTextPopupPEP::Create);
    (new PlainKind<TKFStackingPart>("Stacking Part", 50, 50))
        ->SetPluginFactory(&QMStackingPEP::Create);
    QMPartKind* window = new WindoidKind;
    window->SetPluginFactory(&QMWindowPEP::Create);
    // The aliases come last since they need finished kinds. A search for "TKFWindow" fails on the
    // class names, then finds this alias and gives the windoid kind.
    QMAddPartKindAlias(TKRString255("TKFWindow"), window);
    QMAddPartKindAlias(TKRString255("TKFDialog"), dialog);
}
