// What the edit-text tests share: fields of each kind, keys pressed through the part's
// command-key entry with the modifiers of a script, a beep that is counted instead of
// heard, the decimal point pinned to '.', the edit text's string lists as the current
// resource file, and a responder above the field that logs what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KREvent.h"
#include "KREventLoop.h"
#include "KRStringUtils.h"
#include "KRSystemUtilities.h"
#include "controls/KFEditTextPart.h"
#include "support/KFEditTextResources.h"
#include "support/KFPartTestSupport.h"

namespace kfedittexttest {

inline std::string Text(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

inline std::string FieldText(TKFEditTextPart* field) { return Text(field->GetText()); }

// A new field of the kind.
inline TKRCountedPtr<TKFEditTextPart> Field(uint32_t kind = KFEditTextKindText)
{
    TKRCountedPtr<TKFEditTextPart> field;
    TKFEditTextPart::Create(field);
    TEditTextInfo info;
    info.textKind = kind;
    field->SetTextInfo(info);
    return field;
}

// The field of a record with the text and the info tokens given: several lines ('MLin')
// take effect only so.
inline TKRCountedPtr<TKFEditTextPart> ReadField(const std::string& info,
                                                const std::string& text = "")
{
    TKRCountedPtr<TKFLeafPart> part = KFReadPartRecord(KFPartRecord(
        "TKFEditTextPart", "ETxt {\r\nText \"" + text + "\"\r\nTInf {\r\n" + info + "}\r\n}\r\n"));
    return TKRCountedPtr<TKFEditTextPart>(static_cast<TKFEditTextPart*>(part.Get()));
}

inline KRModifierState Modifiers(bool shift = false, bool control = false, bool alt = false)
{
    KRModifierState m;
    m.shift = shift;
    m.control = control;
    m.alt = alt;
    return m;
}
inline KRModifierState Shift() { return Modifiers(true); }
inline KRModifierState Control() { return Modifiers(false, true); }

// One key through the part's command-key entry: its answer.
inline bool Press(TKFEditTextPart* field, int16_t key, const KRModifierState& modifiers = {})
{
    TKRPlatformEvent event;
    event.kind = 19;
    event.character = key;
    event.modifiers = modifiers;
    return field->HandleCommandKey(&event);
}

// Each byte of the text as a key.
inline void Type(TKFEditTextPart* field, const std::string& text)
{
    for (char c : text)
        Press(field, static_cast<int16_t>(static_cast<uint8_t>(c)));
}

struct Selection {
    uint32_t start, caret, end;
    bool operator==(const Selection& o) const
    {
        return start == o.start && caret == o.caret && end == o.end;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Selection& s)
{
    return os << "{" << s.start << ", " << s.caret << ", " << s.end << "}";
}
inline Selection SelectionOf(TKFEditTextPart* field)
{
    Selection s{};
    field->GetSelection(s.start, s.caret, s.end);
    return s;
}

// Counts the beeps and their lengths while it lives.
class BeepLog {
public:
    BeepLog() : fBefore(KRSetBeepHandler(Heard)) { Beeps().clear(); }
    ~BeepLog() { KRSetBeepHandler(fBefore); }
    BeepLog(const BeepLog&) = delete;
    BeepLog& operator=(const BeepLog&) = delete;
    static std::vector<uint32_t>& Beeps()
    {
        static std::vector<uint32_t> beeps;
        return beeps;
    }

private:
    static void Heard(uint32_t duration) { Beeps().push_back(duration); }
    KRBeepHandler fBefore;
};

// Above the field: logs the messages (with the byte of message 57) but the look-up of
// bound parts, and the keys that reach it, and answers keys as told.
class ChainLog : public TKFActionResponder {
public:
    static TKRCountedPtr<ChainLog> Make()
    {
        TKRCountedPtr<ChainLog> log;
        TKRCountedPtrOut<ChainLog>(&log).AdoptNew(new ChainLog);
        return log;
    }
    using TKFActionResponder::HandleMessage;
    uint8_t HandleMessage(uint32_t code, TKFResponder*, intptr_t data) override
    {
        // The bound-value look-up passes on every new value: not logged.
        if (code == KFPartMessageLocateMembers)
            return 0;
        std::string entry = std::to_string(code);
        if (code == KFPartMessageEditingEnds && data)
            entry += " changed " + std::to_string(*reinterpret_cast<const uint8_t*>(data));
        messages.push_back(entry);
        return 0;
    }
    bool HandleCommandKey(TKRPlatformEvent* event) override
    {
        keys.push_back(event ? event->character : -1);
        return keysHandled;
    }
    std::vector<std::string> messages;
    std::vector<int16_t> keys;
    bool keysHandled = true;
};

// The string lists current and the decimal point '.' for each test.
class EditTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fResources.IsOpen());
        fSeparator = KRSetDecimalSeparatorSource([]() -> uint8_t { return '.'; });
    }
    void TearDown() override
    {
        KRSetDecimalSeparatorSource(fSeparator);
        // A field left editing leaves the platform's text-entry flag on.
        KRSetTextEditing(false);
    }

    kfedittext::ResourceFile fResources;
    KRDecimalSeparatorSource fSeparator = nullptr;
};

} // namespace kfedittexttest
