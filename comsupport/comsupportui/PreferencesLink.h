// The preferences link: a component's preferences and the settings of an object that
// the component's preferences are to take. The host's BindPreferences makes one for a
// component and the caller's object; handing the link the object moves the object's
// settings into the preferences.
#pragma once

#include "KRCountedPtrHelper.h"
#include "KRObject.h"
#include "componentserver/ComponentInterfaces.h"
#include "sharedimplementation/ComponentPreferences.h"

class TPreferencesLink : public TKRObject {
public:
    TPreferencesLink() = default;
    TPreferencesLink(const TPreferencesLink&) = delete;
    TPreferencesLink& operator=(const TPreferencesLink&) = delete;

    // The component's IID_IComponentPreferences into the link; its answer.
    KRErr TakePreferences(IKRUnknown* component);
    // The object's settings into the preferences' own (their block written and read
    // back). KRErrInvalidArgument without an object or preferences, KRErrNoInterface
    // when either has no settings; what the reading raises, as its code.
    KRErr SetObject(IKRUnknown* object);

    IComponentPreferences* GetPreferences() const { return fPreferences.Get(); }

private:
    TKRCountedPtr<IComponentPreferences> fPreferences;
    // The stream-based side of the caller's object.
    TKROwnedPtr<TPreferencesSettings> fObject;
};
