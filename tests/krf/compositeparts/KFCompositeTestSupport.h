// What the composite parts' tests share: part records of a composite with children,
// the section tokens a part writes, a child that reports a change on demand, and an
// owner that logs the value changes reaching it with their senders' tags.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRException.h"
#include "core/KFCode.h"
#include "parts/KFNodePart.h"
#include "support/KFPartTestSupport.h"
#include "support/StreamTestSupport.h"

namespace kfcomposite {

inline std::string Str(const TKRString& s)
{
    return std::string(s.GetCString(), s.GetByteLength());
}

// A part ID of four characters as the record writes it: a number.
inline std::string IdText(const char* text)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(text[i]);
    return std::to_string(static_cast<int32_t>(code));
}

// One child record inside a node's section.
inline std::string Child(const char* className, const std::string& section)
{
    return "Chld {\r\n" + KFPartRecord(className, section) + "}\r\n";
}

// The tokens the part writes, or only those of its node part.
inline std::string Tokens(TKFNodePart* part, bool nodeOnly)
{
    TKRstrstream out(KRTranscoderUTF8);
    if (nodeOnly)
        part->TKFNodePart::WriteTokens(out);
    else
        part->WriteTokens(out);
    return WrittenText(out);
}

// "value changed" from the child, as a button tells of a press.
inline void Report(TKFNodePart* root, uint32_t id)
{
    TKFLeafPart* part = root->FindPartByIDPtr(static_cast<int32_t>(id), nullptr);
    ASSERT_NE(part, nullptr) << id;
    part->BroadcastValueChanged();
}

// The parent of a composite: it logs every value change that reaches it by the
// sender's tag ("stor", "self" for the composite's own ID...).
class Owner : public TKFNodePart {
public:
    using TKFNodePart::HandleMessage;
    static TKRCountedPtr<Owner> Make()
    {
        TKRCountedPtr<Owner> owner;
        TKRCountedPtrOut<Owner>(&owner).AdoptNew(new Owner);
        return owner;
    }
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override
    {
        if (code == KFPartMessageValueChanged && sender) {
            const uint32_t tag = sender->GetTag();
            std::string text;
            for (int shift = 24; shift >= 0; shift -= 8)
                text += static_cast<char>((tag >> shift) & 0xFF);
            changes.push_back(text);
        }
        return TKFNodePart::HandleMessage(code, sender, data);
    }
    std::vector<std::string> changes;
};

// The four-character code of a text of four characters.
inline uint32_t Code(const char* text)
{
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<uint8_t>(text[i]);
    return code;
}

// The code, source and line of what the call raises; code 0 when it raises nothing.
template <class F> TKRException RaisedBy(F f)
{
    try {
        f();
    } catch (const TKRException& e) {
        return e;
    }
    return TKRException(0);
}

} // namespace kfcomposite
