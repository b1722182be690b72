// The slider plug-ins: the slider's title, range, thumbs, snap value, thumb images and
// how it shows its values, all in the slider's display units; the circular slider adds
// nothing of its own.
#pragma once

#include "KRFixedString.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMSlidersPEPSourcePath = "quillmark/editors/parteditors/QMSlidersPEP";
constexpr int16_t QMSliderPanelID = 147;
constexpr int16_t QMCircularSliderPanelID = 149;
constexpr int32_t QMSliderChangeCommand = 23191;

// The slider record the action holds; values are raw, not display units.
struct QMSliderValues {
    TKRFixedString<63> title;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float thumbs[3] = {0.0f, 0.0f, 0.0f};
    int32_t thumbCount = 1;
    float snap = 0.0f;
    int16_t thumbImageIDs[3] = {0, 0, 0};
    int32_t displayType = 0;
    int32_t decimals = 0;
    int32_t displayPosition = 0;
};

class QMSliderChangeAction : public QMPartChangeAction {
public:
    QMSliderChangeAction(int32_t command, TKFActionResponder* target, TKFLeafPart* part);
    QMSliderValues& GetSliderValues() { return fSlider; }

protected:
    void ExchangeLevels() override;
    // The slider record with the part's; a derived slider's level calls this first.
    virtual void ExchangeSliderValues();

private:
    QMSliderValues fSlider;
};

class QMCircularSliderChangeAction : public QMSliderChangeAction {
public:
    using QMSliderChangeAction::QMSliderChangeAction;
};

class QMSliderPEP : public QMPartEditorPlugin {
public:
    QMSliderPEP();
    ~QMSliderPEP() override;

    // A null part raises KRErrBadParameter.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
    // Message 5 from 'SNbT' opens the second and third thumb boxes by the count.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;

private:
    TKRCountedPtr<TKFEditTextPart> fTitle;
    TKRCountedPtr<TKFEditTextPart> fMinimum;
    TKRCountedPtr<TKFEditTextPart> fThumbs[3];
    TKRCountedPtr<TKFEditTextPart> fMaximum;
    TKRCountedPtr<TKFLeafPart> fThumbCount;
    TKRCountedPtr<TKFEditTextPart> fThumbImages[3];
    TKRCountedPtr<TKFEditTextPart> fSnap;
    TKRCountedPtr<TKFLeafPart> fDisplayType;
    TKRCountedPtr<TKFLeafPart> fDisplayPosition;
    TKRCountedPtr<TKFEditTextPart> fDecimals;
};

class QMCircularSliderPEP : public QMSliderPEP {
public:
    QMCircularSliderPEP();
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
};
