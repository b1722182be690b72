// Framework menu objects for tests, made from a description as the records make them:
// a name beginning with '-' is a separator.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "menus/KFMenu.h"

inline TKRCountedPtr<TKFMenu> KFTestMenuItem(const char* name, int32_t command = -1,
                                             int16_t menuId = -1)
{
    TKRMenuItemInfo description;
    description.name.SetCString(name);
    description.command = command;
    description.menuId = menuId;
    description.isSeparator = name[0] == '-';
    TKRCountedPtr<TKFMenu> item;
    TKFMenuBar::CreateFromItem(description, item);
    return item;
}
