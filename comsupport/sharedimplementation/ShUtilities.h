// The host: the one object through which components reach the program. It answers the
// service interfaces the program registers in it by identifier, offers its own wide
// utilities interface (IShUtilities) and keeps the shared progress window. Alerts and
// messages that a worker thread asks for are shown on the main thread.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRCountedObject.h"
#include "KRCountedPtrHelper.h"
#include "KRRect.h"
#include "componentserver/ComponentInterfaces.h"

class IKRFile;
class ShServiceInterface;
class IKRFontList;
class IKRGraphicContext;
class TKRGraphicContext;
class TKRString;
class TKRUIImage;
class TModuleResourceScope;
struct KRModifierState;
struct TKRFontInfo;
struct TKRTextStyle;

constexpr const char* ShUtilitiesSourceFile = "comsupport/sharedimplementation/ShUtilities";
enum : int32_t {
    ShUtilitiesLineComponentDialog = 898,
    ShUtilitiesLineSavePreset = 911,
    ShUtilitiesLineCreatePresetFile = 940,
    ShUtilitiesLineUpdatePreset = 981,
    ShUtilitiesLineScreenInfo = 1036,
    ShUtilitiesLineApplicationTitle = 1044,
};

// The interface a window is asked for by GetWindow.
constexpr KRInterfaceId IID_ShHostWindow =
    KRMakeInterfaceId(0x252A1A20, 0xFBE8, 0x11D1, 0xAB, 0x2E, 0x00, 0x60, 0x08, 0x15, 0xAD, 0x45);

// The component dialog's layout.
constexpr int16_t ShComponentDialogID = 7900;
// The seconds of a progress row's interval count in sixtieths.
constexpr float ShProgressTicksPerSecond = 60.0f;

// GetHostInfo's keys.
constexpr uint32_t ShHostInfoVersion = 0x56657273;    // 'Vers', 32 bits
constexpr uint32_t ShHostInfoShortNames = 0x464E3833; // 'FN83', a byte
constexpr uint32_t ShHostInfoStudio = 0x53747564;     // 'Stud', a byte

// What LoadUIImageResource reads of an interface image: its header.
struct TShUIImageRecord {
    uint32_t flags;
    int32_t width;
    int32_t height;
    int32_t channels;
};

// The operations in their places, counted from 0 with QueryInterface. Every operation
// that needs the application raises 0x80010005 from ShUtilitiesSourceFile without one.
class IShUtilities : public IKRUnknown {
public:
    // 3-9: rows of the shared progress window, named by the part ProgressOpen gives. They
    // act on the main thread only; an unknown row does nothing.
    virtual void ProgressOpen(const TKRString& text, TKRCountedPtr<IKRUnknown>* row,
                              float maximum) = 0;
    virtual void ProgressSetInterval(float seconds, IKRUnknown* row) = 0;
    // The row goes and the caller's cell is emptied.
    virtual void ProgressClose(TKRCountedPtr<IKRUnknown>* row) = 0;
    virtual void ProgressSetText(const TKRString& text, IKRUnknown* row) = 0;
    virtual void ProgressAdvance(float delta, IKRUnknown* row) = 0;
    virtual void ProgressSetValue(float value, IKRUnknown* row) = 0;
    virtual void ProgressSetFraction(float fraction, IKRUnknown* row) = 0;
    // 10-15, callable on any thread.
    virtual uint32_t GetTicks() = 0;
    // The calling thread's generator: seed * 1103515245 + 12345, kept as the new seed.
    virtual uint32_t Random() = 0;
    virtual KRErr SetRandomSeed(uint32_t seed) = 0;
    virtual uint32_t RandomStep(uint32_t value) = 0;
    // The highest 'COMP' record version the program's scan takes.
    virtual int32_t GetHostValue() = 0;
    // 0 for a known key (its value stored), 1 for any other (out untouched).
    virtual KRErr GetHostInfo(void* out, uint32_t key) = 0;
    // 16: an alert of the message with ^0 to ^2 replaced, the severity's icon and the
    // leading non-empty titles as buttons; choice 2 the layout 1, 3 the layout 2, else 0.
    // Shown on the main thread; the answer is the button.
    virtual int16_t ShowMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                                const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                                const TKRString& button0, const TKRString& button1,
                                const TKRString& button2) = 0;
    // 17-26
    virtual KRErr GetErrorText(KRErr code, TKRString& text) = 0;
    virtual void FormatErrorMessage(KRErr code, const TKRString& text, TKRString& out) = 0;
    virtual KRErr FreeResourceScope(TModuleResourceScope* scope) = 0;
    virtual KRErr DrawUIImageByID(int16_t id, IKRGraphicContext* context, const TKRRect& rect) = 0;
    // 0x80010002 when the resource is missing.
    virtual KRErr LoadUIImageResource(int16_t id, TShUIImageRecord* record) = 0;
    // The resource's bytes in a new block (the caller frees it with KRFree); 0 and no
    // block when it is missing.
    virtual KRErr LoadUIImageData(int16_t id, uint8_t** data, int32_t* length) = 0;
    virtual KRErr GetUIImage(TKRCountedPtr<TKRUIImage>* out, int16_t id) = 0;
    // The offscreen's drawing interface into out; ReleaseOffscreen frees it.
    virtual KRErr NewOffscreen(int32_t width, int32_t height, uint32_t depth,
                               TKRCountedPtr<TKRGraphicContext>* out) = 0;
    // The offscreen the context draws into goes; the context stays, with the
    // caller's reference, drawing nowhere. Again on the same context: 0, nothing done.
    virtual KRErr ReleaseOffscreen(TKRGraphicContext* context) = 0;
    // The core's character table for text conversion (TKRCharacterTable), null until
    // one is installed.
    virtual void* GetCodePageTable() = 0;
    // 27-28: the framework's list of windows, front first.
    virtual uint32_t CountWindows() = 0;
    // 1 past the end or for an empty entry; the window's IID_ShHostWindow side, its
    // IKFWindow, with a reference.
    virtual KRErr GetWindow(TKRCountedPtr<IKRUnknown>* out, uint32_t index) = 0;
    // 29-32: the application's open and save folders.
    virtual void GetDocumentFolder1(TKRString& path) = 0;
    virtual void GetDocumentFolder2(TKRString& path) = 0;
    virtual void SetDocumentFolder1(const TKRString& path) = 0;
    virtual void SetDocumentFolder2(const TKRString& path) = 0;
    // 33-36: the platform-version flags the platform layer records at start-up: the NT
    // family, NT 5.0, NT 5.1 and NT 6.0 or later (KRPlatformVersion.h).
    virtual bool GetPlatformFlag1() = 0;
    virtual bool GetPlatformFlag2() = 0;
    virtual bool GetPlatformFlag3() = 0;
    virtual bool GetPlatformFlag4() = 0;
    // 37-45
    virtual uint32_t MeasureText(const TKRString& text, const TKRTextStyle& style) = 0;
    virtual void GetFontInfo(const TKRTextStyle& style, TKRFontInfo& info) = 0;
    virtual uint32_t GetApplicationCreator() = 0;
    virtual void SetCursor(int32_t kind) = 0;
    virtual KRErr GetFontList(TKRCountedPtr<IKRFontList>* out) = 0;
    virtual bool IsCancelKeyPressed() = 0;
    virtual KRModifierState* GetModifierState() = 0;
    virtual bool IsKeyDown(uint16_t virtualKey) = 0;
    virtual uint8_t GetApplicationFlag() = 0;
    // 46: kinds 1 to 3 kept, others 0; a set suppress flag answers 0 and shows nothing.
    virtual int16_t ShowAlert(int32_t kind, const TKRString& message, uint8_t* suppress) = 0;
    // 47-52
    virtual KRErr DrawUIImage(TKRUIImage* image, IKRGraphicContext* context, const TKRRect& rect,
                              float scale) = 0;
    // The root part of 'Dlog' 7900.
    virtual KRErr GetComponentDialog(TKRCountedPtr<IKRUnknown>* out) = 0;
    // The presets go to the installed preset store (the browser's); without one each
    // raises at its line.
    virtual KRErr SavePreset(IKRUnknown* component, IKRFile* file) = 0;
    virtual KRErr CreatePresetFile(IKRUnknown* component, IKRFile* folder) = 0;
    virtual KRErr UpdatePreset(IKRUnknown* component, IKRFile* file) = 0;
    // The application's loop until *done.
    virtual void RunModalLoop(const bool* done) = 0;
    // 53-63
    virtual KRErr MakeObject(void* argument, TKRCountedPtr<IKRUnknown>* out) = 0;
    // Posts the quit command.
    virtual void Quit() = 0;
    virtual void GetScreenInfo(TKRRect& bounds) = 0;
    virtual void GetApplicationTitle(TKRString& title) = 0;
    virtual void* GetSharedItem(int32_t index) = 0;
    // A text value under "SOFTWARE\Classes\" of the user's hive.
    virtual KRErr WriteRegistryText(const char* key, const char* name, const char* value) = 0;
    virtual KRErr ReadRegistryText(const char* key, const char* name, TKRString& value) = 0;
    virtual void GetSpecialFolder(uint32_t kind, TKRString& path) = 0;
    virtual bool HasDesktopWindow() = 0;
    virtual KRErr ConstructObject(void* storage, intptr_t first, intptr_t second) = 0;
    // 63: shown later on the main thread, from copies of the texts; never waits.
    virtual void PostMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                             const TKRString& p1, const TKRString& p2) = 0;

protected:
    ~IShUtilities() = default;
};

// Where the host keeps a component's settings as preset files: the browser installs
// its store, which the component library cannot link. Each answers 0 or a code.
class IShPresetStore {
public:
    // The component's settings into the file, replacing it without asking.
    virtual KRErr SavePreset(IKRUnknown* component, IKRFile* file) = 0;
    // A new preset file in the folder, named after the component.
    virtual KRErr CreatePresetFile(IKRUnknown* component, IKRFile* folder) = 0;
    // An existing preset file written again with the component's settings.
    virtual KRErr UpdatePreset(IKRUnknown* component, IKRFile* file) = 0;

protected:
    ~IShPresetStore() = default;
};

// Installs the store (null: none) and answers the one before.
IShPresetStore* ShSetPresetStore(IShPresetStore* store);
IShPresetStore* ShGetPresetStore();

struct TShInterfaceEntry {
    KRInterfaceId id;
    // Not counted: the registrant keeps the interface alive.
    IKRUnknown* object;
};

class ShUtilities : public TKRCountedObject, public IShUtilities {
public:
    ShUtilities();

    // IShUtilities, the registry newest first, then the host itself.
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // 0, or 1 when the registry cannot grow.
    KRErr RegisterInterface(const KRInterfaceId& id, IKRUnknown* object);
    uint32_t CountInterfaces() const { return fRegistry.GetCount(); }
    // The host deletes the service with itself, newest first.
    void AdoptService(ShServiceInterface* service);
    IShUtilities* AsUtilities() { return this; }

    void ProgressOpen(const TKRString& text, TKRCountedPtr<IKRUnknown>* row,
                      float maximum) override;
    void ProgressSetInterval(float seconds, IKRUnknown* row) override;
    void ProgressClose(TKRCountedPtr<IKRUnknown>* row) override;
    void ProgressSetText(const TKRString& text, IKRUnknown* row) override;
    void ProgressAdvance(float delta, IKRUnknown* row) override;
    void ProgressSetValue(float value, IKRUnknown* row) override;
    void ProgressSetFraction(float fraction, IKRUnknown* row) override;
    uint32_t GetTicks() override;
    uint32_t Random() override;
    KRErr SetRandomSeed(uint32_t seed) override;
    uint32_t RandomStep(uint32_t value) override;
    int32_t GetHostValue() override;
    KRErr GetHostInfo(void* out, uint32_t key) override;
    int16_t ShowMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                        const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                        const TKRString& button0, const TKRString& button1,
                        const TKRString& button2) override;
    KRErr GetErrorText(KRErr code, TKRString& text) override;
    void FormatErrorMessage(KRErr code, const TKRString& text, TKRString& out) override;
    KRErr FreeResourceScope(TModuleResourceScope* scope) override;
    KRErr DrawUIImageByID(int16_t id, IKRGraphicContext* context, const TKRRect& rect) override;
    KRErr LoadUIImageResource(int16_t id, TShUIImageRecord* record) override;
    KRErr LoadUIImageData(int16_t id, uint8_t** data, int32_t* length) override;
    KRErr GetUIImage(TKRCountedPtr<TKRUIImage>* out, int16_t id) override;
    KRErr NewOffscreen(int32_t width, int32_t height, uint32_t depth,
                       TKRCountedPtr<TKRGraphicContext>* out) override;
    KRErr ReleaseOffscreen(TKRGraphicContext* context) override;
    void* GetCodePageTable() override;
    uint32_t CountWindows() override;
    KRErr GetWindow(TKRCountedPtr<IKRUnknown>* out, uint32_t index) override;
    void GetDocumentFolder1(TKRString& path) override;
    void GetDocumentFolder2(TKRString& path) override;
    void SetDocumentFolder1(const TKRString& path) override;
    void SetDocumentFolder2(const TKRString& path) override;
    bool GetPlatformFlag1() override;
    bool GetPlatformFlag2() override;
    bool GetPlatformFlag3() override;
    bool GetPlatformFlag4() override;
    uint32_t MeasureText(const TKRString& text, const TKRTextStyle& style) override;
    void GetFontInfo(const TKRTextStyle& style, TKRFontInfo& info) override;
    uint32_t GetApplicationCreator() override;
    void SetCursor(int32_t kind) override;
    KRErr GetFontList(TKRCountedPtr<IKRFontList>* out) override;
    bool IsCancelKeyPressed() override;
    KRModifierState* GetModifierState() override;
    bool IsKeyDown(uint16_t virtualKey) override;
    uint8_t GetApplicationFlag() override;
    int16_t ShowAlert(int32_t kind, const TKRString& message, uint8_t* suppress) override;
    KRErr DrawUIImage(TKRUIImage* image, IKRGraphicContext* context, const TKRRect& rect,
                      float scale) override;
    KRErr GetComponentDialog(TKRCountedPtr<IKRUnknown>* out) override;
    KRErr SavePreset(IKRUnknown* component, IKRFile* file) override;
    KRErr CreatePresetFile(IKRUnknown* component, IKRFile* folder) override;
    KRErr UpdatePreset(IKRUnknown* component, IKRFile* file) override;
    void RunModalLoop(const bool* done) override;
    KRErr MakeObject(void* argument, TKRCountedPtr<IKRUnknown>* out) override;
    void Quit() override;
    void GetScreenInfo(TKRRect& bounds) override;
    void GetApplicationTitle(TKRString& title) override;
    void* GetSharedItem(int32_t index) override;
    KRErr WriteRegistryText(const char* key, const char* name, const char* value) override;
    KRErr ReadRegistryText(const char* key, const char* name, TKRString& value) override;
    void GetSpecialFolder(uint32_t kind, TKRString& path) override;
    bool HasDesktopWindow() override;
    KRErr ConstructObject(void* storage, intptr_t first, intptr_t second) override;
    void PostMessage(int32_t severity, const TKRString& message, const TKRString& p0,
                     const TKRString& p1, const TKRString& p2) override;

protected:
    // Closes the shared progress window and frees the registry.
    ~ShUtilities() override;

private:
    TKRArray<TShInterfaceEntry> fRegistry;
    TKRArray<ShServiceInterface*> fServices;
};

// The host while the program runs (null before start-up and after shutdown).
extern ShUtilities* gShUtilities;

// The shared progress window, null until a row was opened.
class TKFProgressWindow;
TKFProgressWindow* ShGetProgressWindow();

// A new host into out (what out held is released).
void ShMakeUtilities(TKRCountedPtr<ShUtilities>& out);
// Start-up makes the host into the global; shutdown releases it.
void ShCreateHostUtilities();
void ShReleaseHostUtilities();

// The bodies that run on the main thread, for the call records.
int16_t ShShowMessageHere(int32_t severity, const TKRString& message, const TKRString& p0,
                          const TKRString& p1, const TKRString& p2, int32_t layoutChoice,
                          const TKRString& button0, const TKRString& button1,
                          const TKRString& button2);
int16_t ShShowAlertHere(int32_t kind, const TKRString& message, uint8_t* suppress);
