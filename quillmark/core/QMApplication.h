// The editor's application object: it owns the editor registry and the editor's
// preferences record, supplies the editor's titles, about-box texts, file types, own
// resource file and window layout, makes the document of each opened file, adds the
// eight tool commands and deletes the registry when the program quits.
#pragma once

#include <cstdint>

#include "core/KFApplication.h"

// Where the application's errors are raised from.
constexpr const char* QMApplicationSourcePath = "quillmark/core/QMApplication";
enum : int32_t {
    QMApplicationLineCompanionFile = 248,
    QMApplicationLineFileTypes = 314,
};

// The editor's resources the application reads.
enum : int16_t {
    // 1 the program's name (titles of kinds 1 and 3), 2 the preferences file (kind 2),
    // 3 and 4 the titles of kinds 4 and 6
    QMTitleStringList = 128,
    QMFileTypesResource = 11000,
    QMCreditsTextResource = 10500,
};

// The name of the program's own resource file, in the program's folder.
constexpr const char* QMResourceFileName = "Quillmark.dat";

// The component server's scan mode the editor sets once the server exists.
constexpr int32_t QMComponentScanMode = 3;

class QMApplication : public TKFApplication {
public:
    // Makes the registry's creators, then the preferences record.
    QMApplication();
    ~QMApplication() override;

    // Commands 10000 to 10007 run the tools; every other goes to the framework's.
    bool DoCommand(int32_t command) override;
    // The framework's enabling, then the eight tool commands.
    void DoUpdateCommands() override;
    // 'FTYP' 11000; a null list raises KRErrBadParameter.
    void LoadFileTypes(int32_t purpose, TKRFileTypeList* list) override;
    // A text document for type 'Text', a resource-file document otherwise.
    void CreateDocument(TKRCountedPtr<TKFDocument>& out, int32_t kind, IKRFile* file,
                        uint32_t& type) override;
    // Only an empty file object.
    void PrepareFileToOpen(int32_t command, TKRCountedPtr<IKRFile>& out) override;
    // The framework's closing; the creators go only when everything closed.
    bool CloseAll() override;
    void ShowPreferences() override;
    // The version text, then the credits ('Text' 10500) into 'Cred' when they exist.
    void ShowVersion(TKFBaseWindow* window) override;
    // Kinds 1 and 3: item 1 of 'STR#' 128; 2: item 2; 4: item 3; 6: item 4; others the
    // framework's.
    void GetApplicationString(int32_t kind, TKRString& out) override;
    // "Quillmark.dat" in the program's folder.
    void GetCompanionDataFile(TKRCountedPtr<IKRFile>* out) override;
    // The framework's server, then the scan mode.
    void CreateComponentServer() override;
    // 'Desk' (split kind 2): 'Prop', then split kind 0 with 'PalT' and 'DocL'.
    void HookSlot147(TKRCountedPtr<TKFLayoutElement>& out, TKFBinaryLayout* layout) override;

    // The preferences block: the editor's keys, else the framework's.
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    // The framework's entries, then the editor's ten.
    void WriteTokens(TKRiostream& stream) override;
};

// The program's application factory: a new QMApplication into *result (what it held is
// released first), then the interface-image tints 0 to 3 from the colour scheme. A null
// result does nothing.
void QMCreateApplication(TKRCountedPtr<TKFApplication>* result);
