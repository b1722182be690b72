/*
 * Holds one menu item's text, icon id, command and its enabled and checked states as plain values;
 * the setters only store.
 */
#include "KRMenuItem.h"

TKRMenuItem::TKRMenuItem(const TKRString& text, bool checked, bool enabled, int16_t iconId,
                         int32_t command)
    : fText(text), fIconID(iconId), fEnabled(enabled), fChecked(checked), fCommand(command)
{
}

TKRMenuItem::~TKRMenuItem() {}

void TKRMenuItem::SetEnabled(bool enabled) { fEnabled = enabled; }

void TKRMenuItem::SetChecked(bool checked) { fChecked = checked; }

void TKRMenuItem::SetCommand(int32_t command) { fCommand = command; }

bool TKRMenuItem::IsEnabled() { return fEnabled; }

bool TKRMenuItem::IsChecked() { return fChecked; }

int32_t TKRMenuItem::GetCommand() { return fCommand; }

// The whole text must be one dash; a longer text that starts with a dash is an ordinary item.
bool TKRMenuItem::IsSeparator() const
{
    return fText.GetByteLength() == 1 && fText.GetCString()[0] == '-';
}
