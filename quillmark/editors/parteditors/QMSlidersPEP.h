// The slider plug-ins: the slider's title, range, thumbs, snap value, thumb images and
// how it shows its values, all in the slider's display units; the linear slider adds its
// rail, scale and displayed range, the circular slider nothing of its own.
#pragma once

#include "KRFixedString.h"
#include "editors/parteditors/QMPartChangeAction.h"
#include "editors/parteditors/QMPartEditorPlugin.h"

constexpr const char* QMSlidersPEPSourcePath = "quillmark/editors/parteditors/QMSlidersPEP";
constexpr int16_t QMSliderPanelID = 147;
constexpr int16_t QMLinearSliderPanelID = 148;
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

// The linear slider's own record; the displayed range is raw, like the slider's values.
struct QMLinearSliderValues {
    int16_t railImageIDs[3] = {0, 0, 0}; // left, middle, right
    int32_t scale = 0;
    uint8_t customRail = 0;
    float displayMinimum = 0.0f;
    float displayMaximum = 0.0f;
    uint8_t hasTrackExtent = 0;
    float trackExtent[2] = {0.0f, 0.0f};
};

class QMLinearSliderChangeAction : public QMSliderChangeAction {
public:
    using QMSliderChangeAction::QMSliderChangeAction;
    QMLinearSliderValues& GetLinearValues() { return fLinear; }

protected:
    // The slider's record first: the displayed range is kept within the new range.
    void ExchangeSliderValues() override;

private:
    QMLinearSliderValues fLinear;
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

class QMLinearSliderPEP : public QMSliderPEP {
public:
    QMLinearSliderPEP();
    ~QMLinearSliderPEP() override;
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    // 'UTVR' and 'TVRa' open only for texts beside the rail ('DiPa' 2), 'TVRa' only with
    // 'UTVR' ticked. A null part raises KRErrBadParameter.
    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;

private:
    TKRCountedPtr<TKFEditTextPart> fRailImages[3];
    TKRCountedPtr<TKFLeafPart> fScale;
    TKRCountedPtr<TKFCheckboxPart> fCustomRail;
    TKRCountedPtr<TKFEditTextPart> fDisplayMinimum;
    TKRCountedPtr<TKFEditTextPart> fDisplayMaximum;
    TKRCountedPtr<TKFCheckboxPart> fHasTrackExtent;
    // A node of two float fields, 1 and 2: the framework has no control of a pair.
    TKRCountedPtr<TKFLeafPart> fTrackExtent;
    TKRCountedPtr<TKFEditTextPart> fTrackExtentFields[2];
};

class QMCircularSliderPEP : public QMSliderPEP {
public:
    QMCircularSliderPEP();
    static void Create(TKRCountedPtr<QMPartEditorPlugin>& out);

    void UpdatePanelFromPart(TKFLeafPart* part) override;
    void BuildChangeAction(TKFLeafPart* part, TKFActionResponder* target,
                           QMPartChangeAction*& action) override;
};
