/*
 * Saves a component's settings to a preset file, reads them back into a component, or makes a new
 * component from the file. The work runs through a short-lived session of family, folder and file,
 * opened by KFBrowserOpenPresetSession; a component is attached where there is one, and then the
 * file is saved or read. The free functions raise on failure, while the static store object wraps
 * the saving side for component modules and answers with codes.
 */
#include "browser/BrowserPresets.h"

#include "KRException.h"
#include "KRFileTypeList.h"
#include "sharedimplementation/ShUtilities.h"

namespace {

// Turns a returned code into an exception, so a failing step leaves through the same catch as the
// rest.
void RaiseIf(KRErr err)
{
    if (err != KRNoErr)
        KR_THROW(err);
}

TKRDynamicString PathOf(IKRFile* file)
{
    TKRDynamicString path;
    if (file)
        file->GetPathName(path);
    return path;
}

// The component behind an object the host was handed; raises without one.
TKRCountedPtr<IComponent> ComponentOf(IKRUnknown* object)
{
    // Three cases raise alike: no object, a refused query, and a query that succeeds but leaves
    // the pointer empty. Callers can therefore use the result without a check.
    TKRCountedPtr<IComponent> component;
    if (!object || object->QueryInterface(IID_IComponent, &component) != KRNoErr || !component)
        KR_THROW(KRErrBadParameter);
    return component;
}

KRErr CodeOf(const TKRException& e) { return e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed; }

// The host's preset operations: answered with codes, never an exception, since a
// component module calls them.
class TBrowserPresetStore : public IShPresetStore {
public:
    KRErr SavePreset(IKRUnknown* object, IKRFile* file) override
    {
        try {
            if (!file)
                return KRErrBadParameter;
            // The temporary from ComponentOf lives until the end of this statement, so the
            // component stays referenced for the whole save.
            KFBrowserSavePreset(ComponentOf(object), PathOf(file));
            return KRNoErr;
        } catch (const TKRException& e) {
            return CodeOf(e);
        }
    }
    KRErr CreatePresetFile(IKRUnknown* object, IKRFile* folder) override
    {
        try {
            if (!folder)
                return KRErrBadParameter;
            TKRCountedPtr<IComponent> component = ComponentOf(object);
            // The file is named after the component, with the family's extension.
            TKRDynamicString path;
            RaiseIf(folder->GetPathName(path));
            // The empty test comes first because an empty path has no last byte to look at. A
            // separator is added only when the folder path lacks one, so the name never follows a
            // doubled separator.
            if (path.IsEmpty() || path.GetCString()[path.GetByteLength() - 1] != KRPathSeparator)
                path.AppendChar(KRPathSeparator);
            TKRDynamicString name;
            RaiseIf(component->GetName(name));
            if (name.IsEmpty())
                return KRErrBadParameter;
            path.Append(name);
            TBrowserPresetSession session;
            // Opened with the bare name, since the extension comes from the family and the family
            // exists only once the session is open.
            KFBrowserOpenPresetSession(component->GetClassID(), path, session);
            session.file->SetComponent(component);
            const TKRFileTypeList& types = session.family->GetFileTypes();
            // The first string of the first file type is the extension: a component named Warm
            // with the string abc gives Warm.abc, and SetFile then renames the session's file. A
            // family without such a string leaves the name without an extension.
            if (types.GetCount() > 0 && types[0].strings.GetCount() > 0) {
                path.AppendChar('.');
                path.Append(types[0].strings[0]);
                session.file->SetFile(path);
            }
            // Passes true where KFBrowserSavePreset passes false to replace a file without asking;
            // a false answer is reported as a cancel.
            return session.file->Save(true) ? KRNoErr : KRErrCancelled;
        } catch (const TKRException& e) {
            return CodeOf(e);
        }
    }
    KRErr UpdatePreset(IKRUnknown* object, IKRFile* file) override
    {
        try {
            if (!file)
                return KRErrBadParameter;
            // This test is the one difference from SavePreset: an update needs a file that is
            // already there, while a save may create it.
            if (!file->Exists())
                return KRErrFileNotFound;
            KFBrowserSavePreset(ComponentOf(object), PathOf(file));
            return KRNoErr;
        } catch (const TKRException& e) {
            return CodeOf(e);
        }
    }
};

TBrowserPresetStore gStore;

// The host's preset operations reach the browser from the start of any program that
// links this file.
struct TPresetStoreInstaller {
    TPresetStoreInstaller() { ShSetPresetStore(&gStore); }
} gInstaller;

} // namespace

// The order matters: the family is initialised and its file types are loaded, then the folder gets
// its path and family, and only then does the family create the file in that folder. A failure
// raises and can leave the session partly filled, so callers use it only after a normal return.
void KFBrowserOpenPresetSession(uint32_t classId, const TKRString& path,
                                TBrowserPresetSession& session)
{
    NewBrowserPresetFamily(-1, -1, KFBrowserComponentPresetFamily, classId, -1, session.family);
    session.family->Init();
    session.family->LoadFileTypesIfPending();
    // This file object serves only to split the folder off the path; the session's own file is
    // created by the family below.
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    RaiseIf(file->SetPathName(path.GetCString(), false));
    TKRDynamicString folderPath;
    RaiseIf(file->GetFolderPath(folderPath));
    NewBrowserFolder(nullptr, true, session.folder);
    session.folder->SetPath(folderPath);
    session.folder->SetFamilyObject(session.family);
    session.family->CreateFile(session.folder, session.file);
    if (!session.file)
        KR_THROW(KRErrOutOfMemory);
    session.file->SetFile(path);
}

void KFBrowserSavePreset(IComponent* component, const TKRString& path)
{
    if (!component)
        KR_THROW(KRErrBadParameter);
    TBrowserPresetSession session;
    KFBrowserOpenPresetSession(component->GetClassID(), path, session);
    // The component is attached before Save, which is given no other source for the settings.
    session.file->SetComponent(component);
    session.file->Save(false);
}

void KFBrowserLoadPreset(IComponent* component, const TKRString& path)
{
    if (!component)
        KR_THROW(KRErrBadParameter);
    TBrowserPresetSession session;
    KFBrowserOpenPresetSession(component->GetClassID(), path, session);
    // Attached before the read, so that the contents go into the caller's component.
    // KFBrowserMakeComponentFromPreset leaves this step out and takes the component that the read
    // produced.
    session.file->SetComponent(component);
    session.file->ReadContents();
}

void KFBrowserMakeComponentFromPreset(uint32_t classId, const TKRString& path,
                                      TKRCountedPtr<IComponent>& out)
{
    TKRCountedPtrOut<IComponent> cell(&out);
    TBrowserPresetSession session;
    KFBrowserOpenPresetSession(classId, path, session);
    session.file->ReadContents();
    IComponent* made = session.file->GetComponent();
    if (!made)
        KR_THROW(KRErrBadParameter);
    // made is a plain pointer obtained from the session's file, so out has to be filled before the
    // session is destroyed at the end of this function.
    cell.Assign(made);
}
