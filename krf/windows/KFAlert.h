// Alerts: a message, a severity and one to several buttons, answered by the index of
// the button that ended the alert (0 the first, default button). The functions build
// the message and hand it to the alert presenter. The default presenter never waits:
// it writes the message (and the title of the button it answers with) to standard
// error and answers 0 at once, so that no console run or test can hang on a prompt.
// Only a graphical program installs a presenter that shows the alert window: the
// window presenter runs a TKFAlert, a dialogoid loaded from one of four layouts.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "windows/KFDialogoidPart.h"

class TKRString;

// Where the alert's errors are raised from.
constexpr const char* KFAlertSourcePath = "krf/KFAlert";

// Layout kinds: 1 is the standard alert; 2 has a "no" button.
constexpr int32_t KFStandardAlertLayout = 1;

// What one alert shows.
struct TKFAlertRequest {
    const TKRString* message = nullptr;
    int32_t layoutKind = KFStandardAlertLayout;
    // Only the functions that take button titles set the severity icon; the others
    // keep the layout's own.
    bool hasSeverity = false;
    int32_t severity = 0;
    // The caller's buttons and their part ids ('OkBt', 'CaBt', 'ExB0', ...); empty
    // for the layout's own buttons.
    const TKRArray<TKRString*>* buttonTitles = nullptr;
    const TKRArray<uint32_t>* buttonIds = nullptr;
    // The caller's flag for not showing the message again (null when the alert offers
    // none); a presenter that shows the check box writes the person's choice there.
    uint8_t* suppress = nullptr;
};

class IKFAlertPresenter {
public:
    // The index of the button that ended the alert.
    virtual int32_t PresentAlert(const TKFAlertRequest& request) = 0;

protected:
    ~IKFAlertPresenter() = default;
};

// Answers the presenter installed before (null for the default); null puts the
// default back.
IKFAlertPresenter* KFSetAlertPresenter(IKFAlertPresenter* presenter);
// The presenter alerts go to now (the default when none is installed).
IKFAlertPresenter* KFGetAlertPresenter();

// Whether alerts now go to the default presenter, which answers at once and no person
// sees: callers then also leave their own line on standard error.
bool KFAlertsAnswerAtOnce();

// The standard alert with the message unchanged.
int32_t KFShowAlert(const TKRString& message);
// Answers 0 at once, showing nothing, when *suppress is set; otherwise the alert of
// that layout kind, whose "don't show again" choice goes to *suppress.
int32_t KFShowAlertUnlessSuppressed(int32_t layoutKind, const TKRString& message,
                                    uint8_t* suppress);
// String index (from 1) of the 'STR#' list with its first "^0" replaced by the
// parameter; when the string cannot be read, the parameter alone.
int32_t KFShowAlertFromStringList(int16_t listId, int16_t index, const TKRString& parameter);
// The list string with ^0, ^1 and ^2 replaced, else the three joined by blanks; then,
// when appended is not null, two returns and that text.
int32_t KFShowAlertWithParams(int16_t listId, int16_t index, const TKRString& p0,
                              const TKRString& p1, const TKRString& p2, const TKRString* appended);
// The list string with the parameters in its placeholders (empty when it cannot be
// read), the severity icon and the caller's buttons.
int32_t KFShowAlertFromStringListWithButtons(int32_t layoutKind, int32_t severity,
                                             const TKRArray<TKRString*>& buttonTitles,
                                             int16_t listId, int16_t index,
                                             const TKRArray<TKRString*>& parameters);

// The message with the parameters in its placeholders, the severity icon and the
// caller's buttons.
int32_t KFShowAlertWithButtons(int32_t layoutKind, int32_t severity,
                               const TKRArray<TKRString*>& buttonTitles,
                               const TKRArray<TKRString*>& parameters, const TKRString& message);

// The text of an error report, not shown: string 11 of 'STR#' 10005 with ^0 the error's
// text and ^1 the detail, else the two joined by a blank.
void KFBuildErrorMessage(int32_t code, const TKRString& detail, TKRString& out);

// The part ids of count caller's buttons: 'OkBt', 'CaBt', then 'ExB0', 'ExB1', ...
void KFMakeAlertButtonIds(uint32_t count, TKRArray<uint32_t>& ids);

// ---- the alert window

// The 'Dlog' layouts by layout kind (any other kind: the standard one) and the severity
// icons by severity (any other: the last).
constexpr int16_t KFAlertLayoutIDs[4] = {10039, 10040, 10041, 10042};
constexpr int16_t KFAlertSeverityImageIDs[4] = {10830, 10831, 10832, 10833};

// A dialogoid with a message ('AMsg', a static text), a severity icon ('Sevr', an image
// part) and buttons; its result is the index of the button that ended it.
class TKFAlert : public TKFDialogoidPart {
public:
    static const char kClassName[];

    TKFAlert();
    static void Create(TKRCountedPtr<TKFAlert>& out);
    // The layout of the kind from the resource chain; out stays empty when it does not
    // load as an alert. The kind is kept as given.
    static void CreateFromResource(TKRCountedPtr<TKFAlert>& out, int32_t layoutKind);

    // Both throw 0x80010005 when the layout lacks the part.
    void SetMessage(const TKRString& text);
    void SetSeverity(int32_t severity);
    // The caller's buttons: titles and their ids ('OkBt', 'CaBt', 'ExB0', ...).
    void SetButtons(const TKRArray<TKRString*>& titles, const TKRArray<uint32_t>& ids);
    // The window's height fitted once to the message (at least 40 pixels of text).
    void Relayout();

    int32_t GetLayoutKind() const { return fLayoutKind; }
    int32_t GetResult() const { return fResult; }
    bool IsMessageFitted() const { return fMessageFitted != 0; }
    const TKRArray<uint32_t>& GetAlertButtonIDs() const { return fAlertButtonIDs; }

    const char* GetClassName() override;
    // The close box answers 1, as Cancel does.
    void PostCloseAction() override;
    void HandleOK() override;
    void HandleCancel() override;
    using TKFDialogoidPart::HandleMessage;
    // A caller's button answers its index; 'NoBt' of layout kind 2 answers 2.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    void PrepareFirstShow() override;

private:
    int32_t fLayoutKind;
    int32_t fResult;
    TKRArray<uint32_t> fAlertButtonIDs;
    uint8_t fMessageFitted;
};

// Shows each alert as a TKFAlert on the desktop window and answers the button that
// ended it. Without a desktop window, or when the layout does not load, it answers as
// the default presenter does.
class TKFWindoidAlertPresenter : public IKFAlertPresenter {
public:
    int32_t PresentAlert(const TKFAlertRequest& request) override;
};
