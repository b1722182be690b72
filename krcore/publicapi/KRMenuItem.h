// One item of the core's own pop-up menus: its text, an interface-image id, whether it
// can be chosen and is checked, and the command it stands for. An item whose text is
// exactly "-" is a separator line.
#pragma once

#include <cstdint>

#include "KRFixedString.h"

class TKRMenuItem {
public:
    TKRMenuItem(const TKRString& text, bool checked, bool enabled, int16_t iconId, int32_t command);
    TKRMenuItem(const TKRMenuItem&) = delete;
    TKRMenuItem& operator=(const TKRMenuItem&) = delete;

    virtual void SetEnabled(bool enabled);
    virtual void SetChecked(bool checked);
    virtual void SetCommand(int32_t command);
    virtual bool IsEnabled();
    virtual bool IsChecked();
    virtual int32_t GetCommand();
    virtual ~TKRMenuItem();

    void SetText(const TKRString& text) { fText = text; }
    const TKRString255& GetText() const { return fText; }
    void SetIconID(int16_t id) { fIconID = id; }
    int16_t GetIconID() const { return fIconID; }
    bool IsSeparator() const;

private:
    TKRString255 fText;
    int16_t fIconID;
    bool fEnabled;
    bool fChecked;
    int32_t fCommand; // -1: none
};
