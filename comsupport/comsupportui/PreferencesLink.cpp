/*
 * Copies an object's settings into a component's preferences by way of a block in a memory stream.
 * TakePreferences has to succeed first, since SetObject needs the preferences it stores. The link
 * keeps the object's settings as a member, while those of the preferences are wrapped only for the
 * call.
 */
#include "comsupportui/PreferencesLink.h"

#include "KRException.h"
#include "KRStreamBased.h"
#include "KRTranscoder.h"
#include "KRstrstream.h"
#include "comsupportui/ComponentIO2.h"

namespace {

// The section key the settings travel under; the reader does not look at it.
constexpr uint32_t kLinkKey = 0x70726673; // 'prfs'

} // namespace

KRErr TPreferencesLink::TakePreferences(IKRUnknown* component)
{
    fPreferences = nullptr;
    if (!component)
        return KRErrInvalidArgument;
    return component->QueryInterface(IID_IComponentPreferences, &fPreferences);
}

KRErr TPreferencesLink::SetObject(IKRUnknown* object)
{
    if (!object || !fPreferences)
        return KRErrInvalidArgument;
    fObject = KRMakePreferencesSettings(object);
    TKROwnedPtr<TPreferencesSettings> target(
        KRMakePreferencesSettings(fPreferences->GetParameters()));
    if (!fObject || !target)
        return KRErrNoInterface;
    try {
        TKRstrstream block(KRTranscoderUTF8);
        KRWriteStreamBasedBlock(*fObject, block, kLinkKey);
        // Writing leaves the stream at its end; reading has to start at the beginning.
        block.Seek(0, 0);
        TComponentIOStreamBased::ReadValueBlock(*target, block);
    } catch (const TKRException& e) {
        return e.GetCode();
    }
    return KRNoErr;
}
