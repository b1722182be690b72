// A component's settings kept in a preset file outside any group, as the component
// utilities keep them: a preset family for the component's class, a folder of the
// file's folder and a preset file of that family named as the file. The host's preset
// operations run through here once the browser is linked in.
#pragma once

#include <cstdint>

#include "KRCountedPtrHelper.h"
#include "KRFile.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserFile.h"
#include "browser/BrowserFolder.h"
#include "componentserver/ComponentInterfaces.h"

// The family id of the component utilities' preset families.
constexpr uint32_t KFBrowserComponentPresetFamily = KFCode("Gcom");

// The three objects of one preset file; the file refers to the other two.
struct TBrowserPresetSession {
    TKRCountedPtr<TBrowserFamily> family;
    TKRCountedPtr<TBrowserFolder> folder;
    TKRCountedPtr<TBrowserFile> file;
};

// The family for the class, initialised; the folder of the path; the file named as the
// path's last component.
void KFBrowserOpenPresetSession(uint32_t classId, const TKRString& path,
                                TBrowserPresetSession& session);
// The component's settings written to the path, an existing file replaced without
// asking.
void KFBrowserSavePreset(IComponent* component, const TKRString& path);
// The file read into the component, which must be of the stored class.
void KFBrowserLoadPreset(IComponent* component, const TKRString& path);
// A new component of the stored class made from the file; raises when none is made.
void KFBrowserMakeComponentFromPreset(uint32_t classId, const TKRString& path,
                                      TKRCountedPtr<IComponent>& out);
