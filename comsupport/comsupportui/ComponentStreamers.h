// Component streamers: stream-based objects bound to a component that write its
// parameters as token text and read them back, one token or block per parameter keyed
// by the parameter's key. Parameters whose values are components ('comp', 'cmp#',
// 'scc#') write those components through their own streamers, so component values nest.
// Streamers are made per family through a registry of factories; a component is made
// back from its family, class and version, and a class the program lacks is asked
// about once ('Dlog' 500) unless the stream says to skip them all.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "sharedimplementation/ComponentPreferences.h"

class IComponent;
class IComponentParameters;
class TKRiostream;

constexpr const char* KRComponentStreamersSourceFile = "comsupport/comsupportui/ComponentStreamers";

// The question about a class the program lacks, its part that names the class, and its
// answers: the read is abandoned, only this component is given up, or every later one
// is too without asking ('SkAl' goes into the stream's context).
constexpr int16_t KRMissingComponentDialogID = 500;
constexpr uint32_t KRMissingComponentClassPart = 0x63736967; // 'csig'
constexpr uint32_t KRSkipAllMissingKey = 0x536B416C;         // 'SkAl'
enum : int32_t {
    KRMissingComponentAbandon = 0,
    KRMissingComponentSkip = 1,
    KRMissingComponentSkipAll = 2,
};
// The dialog's buttons: OK goes on, this one skips every later question, Cancel
// abandons the read.
constexpr int32_t KRMissingComponentSkipAllButton = 2;

// The keys of a component's settings besides its parameters.
constexpr uint32_t KRExtraDataKey = 0x78646174;      // 'xdat'
constexpr uint32_t KRInterfaceShownKey = 0x69734578; // 'isEx'
constexpr uint32_t KRNullComponentKey = 0x6E756C6C;  // 'null'

// A component's parameters as token text through its IComponentParameters. Its block is
// one "{" ... "}" of parameter tokens (read as every stream-based block: its "{" first).
class TComponentParameterStreamer : public TPreferencesSettings {
public:
    TComponentParameterStreamer() = default;
    ~TComponentParameterStreamer() override;

    // The component's IComponentParameters (asked with the second identifier), or none.
    virtual void SetTarget(IKRUnknown* component);

    // The block reader of every stream-based object: "{" first.
    void ReadBlock(TKRiostream& stream) override;
    // A parameter of the map in its type's form, stored with SetValue (no notice);
    // anything else is skipped.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // Each entry's string appended to the TKRArray<TKRDynamicString*> the list's reader
    // was handed (the caller's, strings and all).
    void ReadIndexedToken(uint32_t key, TKRiostream& stream, void* userValue) override;
    // Every map entry without the flags 0x2 and 0x4.
    void WriteTokens(TKRiostream& stream) override;

    IComponentParameters* GetParameters() const { return fParameters.Get(); }

protected:
    TKRCountedPtr<IComponentParameters> fParameters;
};

// The streamer of one component: its block is keyed by the class id (the version after
// it when that is not 1), and after the parameters it keeps the component's extra data
// ('xdat') and its interface-shown option ('isEx'). Its block reader is the component
// stream reader, the "{" already read.
class TComponentStreamer : public TComponentParameterStreamer {
public:
    TComponentStreamer();
    ~TComponentStreamer() override;

    // The registry's factory for a family without streamers of its own.
    static TComponentStreamer* Create();

    // The component and its IComponentParameters (the first identifier), which the
    // parameters are read and written through.
    void SetTarget(IKRUnknown* component) override;

    void ReadBlock(TKRiostream& stream) override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteBlock(TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;
    uint32_t GetSectionKey() override { return fClassID; }

    void SetIDs(uint32_t familyId, uint32_t classId);
    uint32_t GetFamilyID() const { return fFamilyID; }
    uint32_t GetClassID() const { return fClassID; }
    IComponent* GetComponent() const { return fComponent.Get(); }

private:
    uint32_t fFamilyID;
    uint32_t fClassID;
    uint32_t fReserved;
    TKRCountedPtr<IComponent> fComponent;
    TKRCountedPtr<IComponentParameters> fComponentParameters;
};

// ---- the registry

using KRComponentStreamerFactory = TComponentStreamer* (*)();

// Appends a pair; the first pair of a family is the one found.
void KRAddComponentStreamerFactory(uint32_t familyId, KRComponentStreamerFactory factory);
// The family's factory; TKRException -1 when there is none.
KRComponentStreamerFactory KRFindComponentStreamerFactory(uint32_t familyId);
// The class a stream's class is read as: the substitution table's replacement, else the
// class itself. The table starts empty and the program adds nothing to it.
uint32_t KRSubstituteComponentClass(uint32_t familyId, uint32_t classId);

// Whether a class the program lacks may be asked about (the default); answers the
// setting before.
bool KRAllowMissingComponentQuestions(bool allow);

// ---- making and reading

// The component's streamer (the caller's), or null for null; the family's factory must
// exist (TKRException -1).
TComponentStreamer* KRMakeComponentStreamer(IKRUnknown* component);
// The settings object of a preferences component: its streamer.
TPreferencesSettings* KRMakeComponentSettings(IKRUnknown* component);
// The component's block from the provider's raw token stream, when it has one: "{"
// and the block; 0.
KRErr KRReadComponentFromProvider(IKRUnknown* provider, IKRUnknown* component);
// A component value at the stream: its family key, then KRReadComponent.
void KRReadComponentValue(TKRiostream& stream, TKRCountedPtr<IComponent>& out);
// The value after a family key: "{", the class key, perhaps the version (1 without),
// "{", the component's block, "}". Family 'void' skips the value and gives none.
void KRReadComponent(TKRiostream& stream, uint32_t familyId, TKRCountedPtr<IComponent>& out);
// The component of the family and class made and its block (the "{" read) read into
// it; a component of another class skips it. Null (the block skipped) when none is
// made or the family is 'void'; otherwise its streamer, which holds the component.
TComponentStreamer* KRMakeComponentFromStream(TKRiostream& stream, uint32_t familyId,
                                              uint32_t classId, int32_t version);
