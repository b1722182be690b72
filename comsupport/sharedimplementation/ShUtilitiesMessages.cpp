// The host's alerts and messages: shown at once on the main thread; from a worker handed
// to the thread that started it as a call record on the worker's stack, which waits for
// the answer; or posted to the application's asynchronous queue, with copies of the
// texts, to be shown when the main loop next runs its queue.
#include "KRArray.h"
#include "KRDynamicString.h"
#include "KRMultiprocessing.h"
#include "KRPlatform.h"
#include "sharedimplementation/ShUtilities.h"
#include "windows/KFAlert.h"

namespace {

int32_t AlertLayoutOfChoice(int32_t choice)
{
    switch (choice) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

int32_t AlertKindOf(int32_t kind) { return kind >= 1 && kind <= 3 ? kind : 0; }

// A message for the main thread, run there while the worker waits: the texts are the
// caller's, alive until the answer is back.
class ShMessageCall : public TKRSMPRemoteInstructions {
public:
    ShMessageCall(int32_t severity, const TKRString& message, const TKRString& p0,
                  const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                  const TKRString& button0, const TKRString& button1, const TKRString& button2)
        : fSeverity(severity), fMessage(message), fP0(p0), fP1(p1), fP2(p2),
          fLayoutChoice(layoutChoice), fButton0(button0), fButton1(button1), fButton2(button2),
          fAnswer(0)
    {
        // Made on the caller's stack: running it must not free it.
        deleteAfterRun = 0;
    }

    uint32_t Execute() override
    {
        fAnswer = ShShowMessageHere(fSeverity, fMessage, fP0, fP1, fP2, fLayoutChoice, fButton0,
                                    fButton1, fButton2);
        return static_cast<uint16_t>(fAnswer);
    }

    int16_t GetAnswer() const { return fAnswer; }

private:
    int32_t fSeverity;
    const TKRString& fMessage;
    const TKRString& fP0;
    const TKRString& fP1;
    const TKRString& fP2;
    int32_t fLayoutChoice;
    const TKRString& fButton0;
    const TKRString& fButton1;
    const TKRString& fButton2;
    int16_t fAnswer;
};

class ShAlertCall : public TKRSMPRemoteInstructions {
public:
    ShAlertCall(int32_t kind, const TKRString& message, uint8_t* suppress)
        : fKind(kind), fMessage(message), fSuppress(suppress), fAnswer(0)
    {
        deleteAfterRun = 0;
    }

    uint32_t Execute() override
    {
        fAnswer = ShShowAlertHere(fKind, fMessage, fSuppress);
        return static_cast<uint16_t>(fAnswer);
    }

    int16_t GetAnswer() const { return fAnswer; }

private:
    int32_t fKind;
    const TKRString& fMessage;
    uint8_t* fSuppress;
    int16_t fAnswer;
};

// A message posted for later: the caller may free its texts as soon as it has posted,
// so the record keeps copies (destroyed in reverse order with the record).
class ShPostedMessageCall : public TKRAsyncInstructions {
public:
    ShPostedMessageCall(int32_t severity, const TKRString& message, const TKRString& p0,
                        const TKRString& p1, const TKRString& p2)
        : fSeverity(severity), fMessage(message), fP0(p0), fP1(p1), fP2(p2)
    {
    }

    void Execute() override
    {
        const TKRDynamicString none;
        ShShowMessageHere(fSeverity, fMessage, fP0, fP1, fP2, 1, none, none, none);
    }

private:
    int32_t fSeverity;
    TKRDynamicString fMessage;
    TKRDynamicString fP0;
    TKRDynamicString fP1;
    TKRDynamicString fP2;
};

} // namespace

int16_t ShShowMessageHere(int32_t severity, const TKRString& message, const TKRString& p0,
                          const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                          const TKRString& button0, const TKRString& button1,
                          const TKRString& button2)
{
    TKRArray<TKRString*> parameters;
    parameters.Append(const_cast<TKRString*>(&p0));
    parameters.Append(const_cast<TKRString*>(&p1));
    parameters.Append(const_cast<TKRString*>(&p2));
    // The buttons up to the first empty title.
    TKRArray<TKRString*> buttons;
    for (const TKRString* title : {&button0, &button1, &button2}) {
        if (title->IsEmpty())
            break;
        buttons.Append(const_cast<TKRString*>(title));
    }
    const int32_t answer = KFShowAlertWithButtons(AlertLayoutOfChoice(layoutChoice), severity,
                                                  buttons, parameters, message);
    return static_cast<int16_t>(answer);
}

int16_t ShShowAlertHere(int32_t kind, const TKRString& message, uint8_t* suppress)
{
    if (suppress && *suppress)
        return 0;
    return static_cast<int16_t>(KFShowAlertUnlessSuppressed(AlertKindOf(kind), message, suppress));
}

int16_t ShUtilities::ShowMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                                 const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                                 const TKRString& button0, const TKRString& button1,
                                 const TKRString& button2)
{
    if (KRIsMainThread())
        return ShShowMessageHere(severity, message, p0, p1, p2, layoutChoice, button0, button1,
                                 button2);
    ShMessageCall call(severity, message, p0, p1, p2, layoutChoice, button0, button1, button2);
    // Without a remote queue the record runs here and now.
    call.Run(true, false, KRGetRemoteQueue());
    return call.GetAnswer();
}

int16_t ShUtilities::ShowAlert(int32_t kind, const TKRString& message, uint8_t* suppress)
{
    if (KRIsMainThread())
        return ShShowAlertHere(kind, message, suppress);
    ShAlertCall call(kind, message, suppress);
    call.Run(true, false, KRGetRemoteQueue());
    return call.GetAnswer();
}

void ShUtilities::PostMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                              const TKRString& p1, const TKRString& p2)
{
    TKRAsyncQueue* queue = KRGetAsyncQueue();
    if (!queue)
        return;
    (new ShPostedMessageCall(severity, message, p0, p1, p2))->Post(queue);
}
