// The host's small service interfaces: each a singleton registered in the host under
// its identifier, whose three IKRUnknown operations are the host's, so a component
// reaches any of them from any interface it holds. Memory, components, resources,
// files, file types, a few that answer nothing, text styles, creation, the cursor, a
// framework factory, the network, menus, windows, input and modules; the thread
// services are in ShThreadServices.h. Every operation takes the interface first and
// answers codes: 0x80010057 for a missing out pointer, 0x80014005 when nothing was
// made, 0x80014001 for the reserved operations.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "componentserver/ComponentInterfaces.h"
#include "sharedimplementation/ShKRFUtilities.h"
#include "sharedimplementation/ShThreadServices.h"

class IKFDialogPart;
class IKFPart;
class IKRFile;
class IKRFileIterator;
class IKRSocket;
class IShComponentAction;
class IShTokenStream;
class IShTrackingObject;
class TCOMPRecord;
class TComponentClass;
class TKFAction;
class TKFActionResponder;
class TKFLeafPart;
class TKFResponder;
class TKRCursor;
class TKRFileTypeRecord;
class TKRResourceHandle;
class TKRiostream;
class TModuleResourceScope;
struct TKRTextStyle;

// Where the services raise.
enum : int32_t {
    ShUtilitiesLineNoFileMade = 1597,
    ShUtilitiesLineNoStreamFile = 1706,
    ShUtilitiesLineUnknownClass = 2944,
    ShUtilitiesLineNoScopeOut = 2945,
};

// The class ids CreateObject makes itself.
constexpr KRInterfaceId CLSID_ShFileStream =
    KRMakeInterfaceId(0x5C9601A9, 0x7CC3, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);
constexpr KRInterfaceId CLSID_ShTokenStream =
    KRMakeInterfaceId(0x28CAEEC0, 0xA798, 0x11D0, 0x94, 0xE4, 0x00, 0x00, 0xC0, 0xE4, 0x45, 0x87);

constexpr KRInterfaceId IID_IShMemoryServices =
    KRMakeInterfaceId(0x031DD1DB, 0x024E, 0x11D2, 0x8F, 0x2E, 0x00, 0x60, 0x97, 0x98, 0xE7, 0x7D);
constexpr KRInterfaceId IID_IShComponentServices =
    KRMakeInterfaceId(0xF3CA8A60, 0x3F55, 0x11D1, 0xA0, 0x9F, 0x00, 0xAA, 0x00, 0xD3, 0x7E, 0x0B);
constexpr KRInterfaceId IID_IShResourceServices =
    KRMakeInterfaceId(0xD33D0B51, 0x3236, 0x11D2, 0x81, 0x7F, 0x00, 0x60, 0x08, 0x96, 0x53, 0x92);
constexpr KRInterfaceId IID_IShFileServices =
    KRMakeInterfaceId(0x406FF750, 0x5179, 0x11D2, 0x97, 0xC1, 0x00, 0xA0, 0x24, 0x41, 0x8B, 0x95);
constexpr KRInterfaceId IID_IShFileTypeServices =
    KRMakeInterfaceId(0xF7010D64, 0xAB27, 0x11D2, 0x8B, 0x64, 0x00, 0x60, 0x97, 0x0B, 0xC5, 0x21);
constexpr KRInterfaceId IID_IShNullServices =
    KRMakeInterfaceId(0x5FF1E1C0, 0x63C3, 0x11D2, 0xB8, 0x9E, 0x00, 0x10, 0x4B, 0x2C, 0x90, 0x11);
constexpr KRInterfaceId IID_IShTextStyleServices =
    KRMakeInterfaceId(0x5FF1E1C1, 0x63C3, 0x11D2, 0xB8, 0x9E, 0x00, 0x10, 0x4B, 0x2C, 0x90, 0x11);
constexpr KRInterfaceId IID_IShCreationServices =
    KRMakeInterfaceId(0x5FF1E1C2, 0x63C3, 0x11D2, 0xB8, 0x9E, 0x00, 0x10, 0x4B, 0x2C, 0x90, 0x11);
constexpr KRInterfaceId IID_IShCursorServices =
    KRMakeInterfaceId(0x2E5D4545, 0xEF33, 0x4DD9, 0xB0, 0x4B, 0x22, 0xB4, 0x3A, 0xD7, 0xE1, 0xF9);
constexpr KRInterfaceId IID_IShObjectServices =
    KRMakeInterfaceId(0xAAB261E8, 0x3B4F, 0x442D, 0xB0, 0xD3, 0x90, 0xC9, 0x0B, 0x27, 0xB5, 0x92);
constexpr KRInterfaceId IID_IShNetworkServices =
    KRMakeInterfaceId(0x38278AE6, 0x2621, 0x4CB2, 0x8F, 0x0A, 0x79, 0x3C, 0x86, 0xCB, 0x54, 0x7C);
constexpr KRInterfaceId IID_IShMenuServices =
    KRMakeInterfaceId(0xEFE46A00, 0x0712, 0x11D2, 0xA0, 0xDE, 0x00, 0xAA, 0x00, 0xD3, 0x07, 0xEB);
constexpr KRInterfaceId IID_IShWindowServices =
    KRMakeInterfaceId(0x04BC77A0, 0x2E52, 0x11D2, 0x81, 0x7B, 0x00, 0x60, 0x08, 0x96, 0x53, 0x92);
constexpr KRInterfaceId IID_IShInputServices =
    KRMakeInterfaceId(0x5C9601AB, 0x7CC3, 0x101C, 0x88, 0x5F, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02);
constexpr KRInterfaceId IID_IShModuleServices =
    KRMakeInterfaceId(0xB0010A34, 0xA52D, 0x443C, 0x85, 0x53, 0x5A, 0x93, 0xCD, 0xC2, 0xFD, 0xAE);

class IShMemoryServices : public IKRUnknown {
public:
    // From the memory manager's pools, not filled.
    virtual void* Allocate(uint32_t size) = 0;
    virtual void* AllocateZeroed(uint32_t count, uint32_t size) = 0;
    virtual void* Reallocate(void* block, uint32_t size) = 0;
    // The class allocations of the core's objects and their deallocation.
    virtual void Free(void* block) = 0;
    virtual void* New(uint32_t size) = 0;
    virtual void FreeObject(void* block) = 0;
    virtual void* NewArray(uint32_t size) = 0;
    virtual void FreeArray(void* block) = 0;
    virtual void* AllocateBlock(uint32_t size) = 0;
    virtual void FreeBlock(void* block) = 0;
    // The process's working set; the sizes granted come back in the arguments. Pages
    // allocated after a change that succeeded are locked.
    virtual bool SetWorkingSet(uint32_t* minimum, uint32_t* maximum) = 0;
    // Null when the pages cannot be had or locked.
    virtual void* AllocatePages(uint32_t size) = 0;
    virtual void FreePages(void* pages, uint32_t size) = 0;
    // Movable zero-filled system handles.
    virtual void* AllocateHandle(uint32_t size) = 0;
    virtual void FreeHandle(void* handle) = 0;
    virtual void* LockHandle(void* handle) = 0;
    virtual void UnlockHandle(void* handle) = 0;
    virtual uint32_t GetHandleSize(void* handle) = 0;
    // 0, or -1 on failure and for a null handle.
    virtual int32_t ResizeHandle(void* handle, uint32_t size) = 0;

protected:
    ~IShMemoryServices() = default;
};

// The list flags of EnumerateClasses.
enum : uint32_t {
    ShEnumerateSorted = 1,
    ShEnumerateHidden = 2,
};

class IShComponentServices : public IKRUnknown {
public:
    // The stream classes made here, any other class through the server's classes; the
    // new object's answer for interfaceId into out (a TKRCountedPtr<I>, as
    // QueryInterface's slot). 0x80014005 when nothing was made.
    virtual KRErr CreateObject(const KRInterfaceId& classId, const KRInterfaceId& interfaceId,
                               void* out) = 0;
    // The registration of the class whose class version is subId.
    virtual KRErr CreateComponentWithSubID(uint32_t familyId, uint32_t classId, int32_t subId,
                                           TKRCountedPtr<IComponent>* out) = 0;
    virtual KRErr CreateComponent(uint32_t familyId, uint32_t classId,
                                  TKRCountedPtr<IComponent>* out) = 0;
    // The class's 'COMP' fields into record and the class into out; 0x80014005 for a
    // class the server does not have.
    virtual KRErr GetClassInfo(uint32_t familyId, uint32_t classId, TCOMPRecord* record,
                               TComponentClass** out) = 0;
    virtual KRErr CreateByClassRecord(TComponentClass* record, TKRCountedPtr<IComponent>* out) = 0;
    // The family's classes appended (ShEnumerateSorted, ShEnumerateHidden).
    virtual KRErr EnumerateClasses(uint32_t familyId, TKRArray<TComponentClass*>* list,
                                   uint32_t flags) = 0;
    virtual KRErr ReservedA() = 0;
    virtual KRErr EmptyAnswerA() = 0;
    virtual KRErr ReservedB() = 0;
    virtual KRErr EmptyAnswerB() = 0;
    // A preferences link of the component's preferences and the object: the object's
    // settings go into the component's preferences, then the component is told its
    // data changed (Notify(true, false)). 0; KRErrInvalidArgument without either,
    // the component's answer when it has no preferences, the link's when the settings
    // cannot move (nothing then told).
    virtual KRErr BindPreferences(IKRUnknown* object, IKRUnknown* component) = 0;
    // The update operation of the component user-interface part that shows the data
    // block: its parts shown again. KRErrInvalidArgument for null, KRErrBadParameter
    // when no part shows it.
    virtual KRErr UpdateComponentPart(void* data) = 0;
    virtual KRErr ReservedC() = 0;
    virtual KRErr ReservedD() = 0;
    virtual KRErr ReservedE() = 0;
    virtual KRErr ReservedF() = 0;
    virtual TComponentClass* FindClass(uint32_t familyId, uint32_t classId) = 0;

protected:
    ~IShComponentServices() = default;
};

class IShResourceServices : public IKRUnknown {
public:
    // Item index of the list, read with the class's module file current.
    virtual KRErr GetClassString(uint32_t familyId, uint32_t classId, TKRString& text,
                                 int16_t listId, int32_t index) = 0;
    virtual KRErr GetIndexedString(TKRString& text, int16_t listId, int32_t index) = 0;
    // A detached copy of the resource (the caller releases it); null when missing.
    virtual KRErr GetResource(uint32_t type, int16_t id, TKRResourceHandle** out) = 0;
    // Item index (from 1) as a detached handle of its bytes: null when the item cannot
    // be read, out left alone for an index outside the list. 0.
    virtual KRErr GetStringListItem(int16_t listId, int32_t index, TKRResourceHandle** out) = 0;
    // The class's module file current until CloseModuleScope; an unknown class raises
    // 0x80010005 at line 2944, a null out at 2945.
    virtual KRErr OpenModuleScope(uint32_t familyId, uint32_t classId,
                                  TModuleResourceScope** out) = 0;
    virtual KRErr CloseModuleScope(TModuleResourceScope* scope) = 0;
    virtual KRErr ReleaseResource(TKRResourceHandle* handle) = 0;
    // The 'BnGp' of the id built into the group.
    virtual KRErr ReadResource(TKRCommandBindingGroup* group, int16_t id) = 0;

protected:
    ~IShResourceServices() = default;
};

// The kinds of ConvertText.
enum : uint32_t {
    ShConvertUpperCase = 0,
    ShConvertLowerCase = 1,
    ShConvertTrimZeros = 2,
    ShConvertIncrementNumber = 3,
    ShConvertUpperCaseToo = 4,
};

class IShFileServices : public IKRUnknown {
public:
    virtual char GetPathSeparator() = 0;
    virtual KRErr GetPathSeparatorText(TKRString& text) = 0;
    // The longest file name, 250.
    virtual KRErr GetNameLimit(int32_t* out) = 0;
    virtual KRErr FreeText(TKRString* text) = 0;
    // Raises 0x80010005 at line 1597 when no file object can be made on the path.
    virtual KRErr NewFileFromPath(const char* path, TKRCountedPtr<IKRFile>* out) = 0;
    // The file named by item 1 of 'STR#' 9950, beside the given one.
    virtual KRErr GetCompanionFile(IKRFile* file, TKRCountedPtr<IKRFile>* out) = 0;
    virtual KRErr NewFile(TKRCountedPtr<IKRFile>* out) = 0;
    // A new file object that takes the type record's code.
    virtual KRErr NewFileWithType(uint32_t kind, const TKRFileTypeRecord* type,
                                  TKRCountedPtr<IKRFile>* out) = 0;
    // Owned: the token stream deletes the stream with itself.
    virtual KRErr MakeTokenStream(TKRiostream* stream, bool owned,
                                  TKRCountedPtr<IShTokenStream>* out) = 0;
    // A new stream on the file (mode 1 read, 2 write; kind the text encoding), a gzip
    // stream when compressed; the caller deletes it. A null file raises 0x80010005 at
    // line 1706.
    virtual KRErr OpenFileStream(IKRFile* file, int32_t mode, bool compressed, int32_t kind,
                                 TKRiostream** out) = 0;
    virtual KRErr SetPathToApplication(IKRFile* file) = 0;
    virtual KRErr NewFileIterator(const char* folderPath, TKRCountedPtr<IKRFileIterator>* out) = 0;
    // One of the core's text conversions by kind.
    virtual KRErr ConvertText(uint32_t kind, TKRString& text) = 0;

protected:
    ~IShFileServices() = default;
};

class IShFileTypeServices : public IKRUnknown {
public:
    // Appended to the core's list of named values (31 characters at most). 0.
    virtual KRErr RegisterName(uint32_t value, const TKRString& name) = 0;
    virtual KRErr ListFileTypes(TKRClassArray<TShFileTypeEntry>* out) = 0;
    virtual KRErr GetFileTypes(TKRClassArray<TShFileTypeEntry>* out, uint32_t kind) = 0;
    virtual KRErr CountFileTypes(TKRArray<uint32_t>* out, uint32_t kind) = 0;
    virtual KRErr AddFileType(const TKRFileTypeRecord& record) = 0;
    virtual KRErr AddFileTypes(const TKRClassArray<TKRFileTypeRecord>& records) = 0;
    // The 'FTYP' of the id read with the class's module file current, into the registry.
    virtual KRErr LoadFileTypes(uint32_t familyId, uint32_t classId, int16_t id) = 0;
    virtual KRErr ChooseFolder(const TKRString& prompt, TKRString* out) = 0;
    // 0 when chosen, 0x80014004 when cancelled.
    virtual KRErr ChooseFileToSave(const TKRString& prompt, IKRFile* file,
                                   const TKRArray<uint32_t>& keys, uint32_t* selectedType) = 0;
    virtual KRErr ChooseFileToOpen(const TKRString& prompt, IKRFile* initial,
                                   const TKRArray<uint32_t>& keys, IKRFile* file) = 0;
    // The file of the front document (the owner of the frontmost document window),
    // with a reference; KRErrNoImplementation when there is none or it has no file.
    virtual KRErr GetFrontDocumentFile(TKRCountedPtr<IKRFile>* out) = 0;
    virtual KRErr ChooseFiles(const TKRString& prompt, IKRFile* initial,
                              TKRCountedPtrArray<IKRFile>* files, const TKRArray<uint32_t>& keys,
                              uint32_t flags) = 0;
    virtual const TKRFileTypeRecord* FindFileType(uint32_t key) = 0;
    virtual KRErr CollectFileTypes(TKRClassArray<TKRFileTypeRecord>* out, uint32_t kind) = 0;

protected:
    ~IShFileTypeServices() = default;
};

class IShNullServices : public IKRUnknown {
public:
    virtual void Nothing1(intptr_t) = 0;
    virtual void Nothing2(intptr_t, intptr_t) = 0;
    virtual void Nothing3(intptr_t, intptr_t, intptr_t) = 0;
    virtual void Nothing4(intptr_t, intptr_t, intptr_t, intptr_t) = 0;
    virtual KRErr EmptyAnswer1() = 0;
    virtual KRErr EmptyAnswer2() = 0;
    virtual KRErr OtherEmptyAnswer1() = 0;
    virtual KRErr OtherEmptyAnswer2() = 0;
    virtual void ZeroSix(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                         int32_t* f) = 0;

protected:
    ~IShNullServices() = default;
};

// One six-byte entry of the style table: a standard style's face and size.
struct TShStyleRecord {
    uint32_t face = 0;
    uint16_t size = 0;
};

class IShTextStyleServices : public IKRUnknown {
public:
    // Entry n of the table of the standard styles; 0x80010057, nothing copied, for an n
    // outside it.
    virtual KRErr GetStyleRecord(int32_t n, TShStyleRecord* out) = 0;
    virtual KRErr GetStandardTextStyle(int32_t n, TKRTextStyle* out) = 0;

protected:
    ~IShTextStyleServices() = default;
};

class IShCreationServices : public IKRUnknown {
public:
    virtual KRErr CreateComponent(uint32_t familyId, uint32_t classId,
                                  TKRCountedPtr<IComponent>* out) = 0;
    virtual KRErr CreateComponentAgain(uint32_t familyId, uint32_t classId,
                                       TKRCountedPtr<IComponent>* out) = 0;
    // A framework action of the five values (the caller deletes it or has it
    // performed); 0x80010057 for command 0.
    virtual KRErr MakeAction(int32_t command, TKFActionResponder* owner, bool canUndo,
                             bool causesChange, TKFResponder* target, TKFAction** out) = 0;

protected:
    ~IShCreationServices() = default;
};

class IShCursorServices : public IKRUnknown {
public:
    virtual void HideCursor() = 0;
    virtual void ShowCursor() = 0;
    // Shown, whatever the nesting, which starts again from 0.
    virtual void ResetCursor() = 0;
    virtual void SetCursorPosition(const TKRPoint& where) = 0;
    virtual void SetCursor(int32_t kind) = 0;
    // A new cursor of the 'CURS' id (the caller deletes it).
    virtual KRErr NewCursor(int32_t id, TKRCursor** out) = 0;

protected:
    ~IShCursorServices() = default;
};

class IShObjectServices : public IKRUnknown {
public:
    // A default part of the registered class name (KFCreateDefaultPart).
    virtual KRErr MakeObject(const TKRString& className, int32_t extension,
                             TKRCountedPtr<TKFLeafPart>* out, bool mustExist) = 0;

protected:
    ~IShObjectServices() = default;
};

class IShNetworkServices : public IKRUnknown {
public:
    virtual KRErr StartNetwork() = 0;
    virtual KRErr GetHostName(TKRString& name) = 0;
    virtual KRErr NewSocket(TKRCountedPtr<IKRSocket>* out) = 0;

protected:
    ~IShNetworkServices() = default;
};

class IShMenuServices : public IKRUnknown {
public:
    virtual void SetCommandState(int32_t command, bool enabled, bool marked) = 0;
    virtual void EnableCommand(int32_t command, bool enabled) = 0;
    virtual KRErr MakeMenuItem(const TKRMenuItemInfo& info, TKRCountedPtr<TKFMenu>* out) = 0;
    virtual void FindMenuCommand(int32_t command, int16_t* menuId, int16_t* index) = 0;
    virtual int32_t GetItemCommand(int16_t menuId, int16_t position) = 0;
    virtual void RemoveMenuItem(int16_t menuId, int16_t position) = 0;
    virtual void InsertMenuItem(int16_t menuId, const TKRString& text, int16_t position,
                                int32_t command, uint8_t flags) = 0;
    // The bars in turn until one answers other than -1.
    virtual int16_t InsertMenuFromResource(int16_t parentId, const TKRString& text,
                                           int16_t resourceId, int16_t position) = 0;
    virtual int16_t CountMenuItems(int16_t menuId) = 0;
    virtual KRErr FindMenu(int16_t menuId, TKRCountedPtr<TKRMenu>* out) = 0;
    virtual void MarkMenusDirty() = 0;
    // The active toolbars' commands.
    virtual void EnableToolCommand(int32_t command, bool enabled) = 0;
    virtual int32_t GetSelectedToolCommand() = 0;
    virtual void SelectToolCommand(int32_t command, bool redraw) = 0;
    virtual void PostRebuildMenus() = 0;

protected:
    ~IShMenuServices() = default;
};

class IShWindowServices : public IKRUnknown {
public:
    // The part tree of the resource, its 'in32' value set; 0x80014005 when none loads.
    virtual KRErr LoadPart(uint32_t type, int16_t id, int32_t value,
                           TKRCountedPtr<IKFPart>* out) = 0;
    // Read errors ignored: out stays null.
    virtual KRErr LoadPartTree(uint32_t type, int16_t id, TKRCountedPtr<TKFLeafPart>* out) = 0;
    virtual KRErr MakeDialog(TKRCountedPtr<IKFDialogPart>* out, int16_t dialogId, bool floating,
                             const void* initialData, const void* items, uint32_t itemCount) = 0;
    virtual KRErr MakeToolGroup(TKRCountedPtr<TKFToolGroup>* out, int16_t resourceId,
                                uint32_t resourceType, uint32_t prefsKey, float scale) = 0;
    // A part record from the stream; out null when the stream holds none.
    virtual KRErr ReadPart(TKRiostream& stream, TKRCountedPtr<TKFLeafPart>* out) = 0;
    // A part of the registered class that reads its data from the stream.
    virtual KRErr CreateRegisteredPart(const TKRString& className, TKRiostream& stream,
                                       TKRCountedPtr<TKFLeafPart>* out) = 0;
    // The framework's alert of the text; its answer.
    virtual int32_t ShowAlert(const TKRString& message) = 0;

protected:
    ~IShWindowServices() = default;
};

// How long a press is watched, in ticks.
constexpr uint32_t ShHeldInPlaceTicks = 40;
constexpr uint32_t ShClickTicks = 10;
constexpr uint32_t ShDragStartTicks = 40;

class IShInputServices : public IKRUnknown {
public:
    // A ShAction posted to the application; 1 and nothing posted without action.
    virtual KRErr PostComponentAction(IShComponentAction* action, int32_t command,
                                      TKFActionResponder* target) = 0;
    virtual KRErr StartTrackingAction(IShTrackingObject* tracker, int32_t command,
                                      TKFActionResponder* target, IKFPart* part, int32_t value) = 0;
    virtual uint8_t IsAltDown() = 0;
    virtual uint8_t IsShiftDown() = 0;
    // The control byte, the shift byte above it.
    virtual uint16_t IsControlDown() = 0;
    // The modifier record's seventh byte.
    virtual uint8_t GetExtraModifier() = 0;
    // A press watched in the one-pixel square around the mouse: still down after 40
    // ticks in the square; released within 10 ticks in it; out of it within 40 ticks
    // while down. A set extra modifier answers at once: not held, a click, no drag.
    virtual bool IsHeldInPlace() = 0;
    virtual bool IsClick() = 0;
    virtual bool IsDragStart() = 0;

protected:
    ~IShInputServices() = default;
};

class IShModuleServices : public IKRUnknown {
public:
    virtual KRErr MakeModuleFromFile(TKRCountedPtr<IComponentModule>* out, const char* path,
                                     bool hasResourceFile) = 0;
    virtual void* GetCodePageTable() = 0;
    // The host's four platform flags into four bytes.
    virtual KRErr GetPlatformFlags(uint8_t* out) = 0;

protected:
    ~IShModuleServices() = default;
};

// ---- the singletons while the program runs (null before start-up and after shutdown)

extern TKRCountedPtr<IShThreadServices> gShThreadServices;
extern TKRCountedPtr<IShCooperativeThreads> gShCooperativeThreads;
extern TKRCountedPtr<IShMemoryServices> gShMemoryServices;
extern TKRCountedPtr<IShComponentServices> gShComponentServices;
extern TKRCountedPtr<IShResourceServices> gShResourceServices;
extern TKRCountedPtr<IShFileServices> gShFileServices;
extern TKRCountedPtr<IShFileTypeServices> gShFileTypeServices;
extern TKRCountedPtr<IShNullServices> gShNullServices;
extern TKRCountedPtr<IShTextStyleServices> gShTextStyleServices;
extern TKRCountedPtr<IShCreationServices> gShCreationServices;
extern TKRCountedPtr<IShCursorServices> gShCursorServices;
extern TKRCountedPtr<IShObjectServices> gShObjectServices;
extern TKRCountedPtr<IShNetworkServices> gShNetworkServices;
extern TKRCountedPtr<IShMenuServices> gShMenuServices;
extern TKRCountedPtr<IShWindowServices> gShWindowServices;
extern TKRCountedPtr<IShInputServices> gShInputServices;
extern TKRCountedPtr<IShModuleServices> gShModuleServices;

// The singletons registered at start-up, the thread services among them.
constexpr uint32_t ShServiceInterfaceCount = 17;

// Makes every singleton into its global (the host deletes the objects with itself;
// each global holds a reference of the host) and registers it under its identifier.
void ShRegisterServiceInterfaces(ShUtilities* host);
// Lets go of the globals; before the host goes.
void ShReleaseServiceInterfaces();

// The factories: a new singleton of the host into out.
void ShMakeThreadServices(TKRCountedPtr<IShThreadServices>& out, ShUtilities* host);
void ShMakeCooperativeThreads(TKRCountedPtr<IShCooperativeThreads>& out, ShUtilities* host);
void ShMakeMemoryServices(TKRCountedPtr<IShMemoryServices>& out, ShUtilities* host);
void ShMakeComponentServices(TKRCountedPtr<IShComponentServices>& out, ShUtilities* host);
void ShMakeResourceServices(TKRCountedPtr<IShResourceServices>& out, ShUtilities* host);
void ShMakeFileServices(TKRCountedPtr<IShFileServices>& out, ShUtilities* host);
void ShMakeFileTypeServices(TKRCountedPtr<IShFileTypeServices>& out, ShUtilities* host);
void ShMakeNullServices(TKRCountedPtr<IShNullServices>& out, ShUtilities* host);
void ShMakeTextStyleServices(TKRCountedPtr<IShTextStyleServices>& out, ShUtilities* host);
void ShMakeCreationServices(TKRCountedPtr<IShCreationServices>& out, ShUtilities* host);
void ShMakeCursorServices(TKRCountedPtr<IShCursorServices>& out, ShUtilities* host);
void ShMakeObjectServices(TKRCountedPtr<IShObjectServices>& out, ShUtilities* host);
void ShMakeNetworkServices(TKRCountedPtr<IShNetworkServices>& out, ShUtilities* host);
void ShMakeMenuServices(TKRCountedPtr<IShMenuServices>& out, ShUtilities* host);
void ShMakeWindowServices(TKRCountedPtr<IShWindowServices>& out, ShUtilities* host);
void ShMakeInputServices(TKRCountedPtr<IShInputServices>& out, ShUtilities* host);
void ShMakeModuleServices(TKRCountedPtr<IShModuleServices>& out, ShUtilities* host);

// The shape of every singleton: the host's three operations before the interface's own.
template <class I> class TShService : public ShServiceInterface, public I {
public:
    explicit TShService(ShUtilities* host) : ShServiceInterface(host) {}
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        return ShServiceInterface::QueryInterface(id, slot);
    }
    uint32_t AddRef() override { return ShServiceInterface::AddRef(); }
    uint32_t Release() override { return ShServiceInterface::Release(); }

protected:
    // The service as the glue bodies take it.
    IKRUnknown* Self() { return static_cast<I*>(this); }
};

// A new singleton S of the host into out: the host deletes it with itself, out holds a
// reference (the host's).
void ShHostAdopts(ShUtilities* host, ShServiceInterface* service);
template <class S, class I> void ShMakeService(TKRCountedPtr<I>& out, ShUtilities* host)
{
    auto* service = new S(host);
    ShHostAdopts(host, service);
    TKRCountedPtrOut<I>(&out).Assign(static_cast<I*>(service));
}
