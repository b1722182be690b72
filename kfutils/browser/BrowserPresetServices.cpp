/*
 * Serves component modules through one static object: it asks the user for a preset file, or turns
 * a preset file into a component. ChoosePreset runs the preset dialog and hands back the file
 * picked there. LoadComponent reads the class stored in the file, builds a component of that class
 * and then checks its family. Both empty the out slot early and fill it only on success, and a
 * TKRException becomes a code before it can reach the caller. A static installer registers the
 * object during static initialisation.
 */
#include "browser/BrowserPresetServices.h"

#include "KRErrors.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRUnknownInterface.h"
#include "browser/BrowserDialog.h"
#include "browser/BrowserPresets.h"
#include "windows/KFDialogCalls.h"

namespace {

// An exception can carry KRNoErr; passed on as it is, that would read as success while the out
// slot is still empty.
KRErr CodeOf(const TKRException& e) { return e.GetCode() != KRNoErr ? e.GetCode() : KRErrFailed; }

// Answered with codes, never an exception, since a component module calls it.
class TBrowserPresetServices final : public IShPresetServices {
public:
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override
    {
        if (id != IID_IShPresetServices && id != IID_IUnknown)
            return KRErrNoInterface;
        KRAssignCountedRef<IShPresetServices>(
            static_cast<TKRCountedPtr<IShPresetServices>*>(slot)->GetCell(), this);
        return KRNoErr;
    }
    // One object for the whole run: never freed.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }

    // The family's second name is the path of its folder list, the kind the 'Bfam'
    // class of its files and the value the first of their icons.
    KRErr ChoosePreset(const TKRString& familyName, uint32_t kind, int16_t value,
                       TKRCountedPtr<IKRFile>* out) override
    {
        if (!out)
            return KRErrBadParameter;
        *out = nullptr;
        try {
            TKRCountedPtr<TKFBaseWindow> window;
            KFCreateDialog(KFBrowserPresetDialog, window);
            if (!window)
                return KRErrBadParameter;
            // Declared after window, so it is destroyed first, on an early return as well as when
            // an exception leaves the block.
            TKFDialogCloser closer(window.Get());
            auto* dialog = dynamic_cast<TBrowserDialog*>(window.Get());
            if (!dialog)
                return KRErrBadParameter;
            IBrowserDialog* browser = dialog->GetBrowserDialogInterface();
            browser->Prepare(familyName, kind, value);
            KFRunDialog(window.Get());
            TKRCountedPtr<IKRFile> file;
            // An empty file counts as no choice even when the answer is 0, so KRNoErr from here
            // means that *out is set.
            if (browser->GetChosenFile(file, nullptr) != 0 || !file)
                return KRErrNoFileChosen;
            *out = file;
            return KRNoErr;
        } catch (const TKRException& e) {
            return CodeOf(e);
        }
    }

    KRErr LoadComponent(uint32_t familyId, IKRFile* file, TKRCountedPtr<IComponent>* out) override
    {
        if (!out)
            return KRErrBadParameter;
        *out = nullptr;
        if (!file)
            return KRErrBadParameter;
        try {
            TKRDynamicString path;
            const KRErr named = file->GetPathName(path);
            if (named != KRNoErr)
                return named;
            // The caller knows only the family, so the class has to come from the file before a
            // component can be made.
            const uint32_t classId = KFBrowserStoredPresetClass(path);
            if (classId == 0)
                return KRErrBadParameter;
            TKRCountedPtr<IComponent> made;
            // Made into a local first: when the family check below fails, *out stays empty.
            KFBrowserMakeComponentFromPreset(classId, path, made);
            // A preset of another family is none of this one's.
            if (!made || made->GetFamilyID() != familyId)
                return KRErrBadParameter;
            *out = made;
            return KRNoErr;
        } catch (const TKRException& e) {
            return CodeOf(e);
        }
    }
};

TBrowserPresetServices gServices;

struct TPresetServicesInstaller {
    TPresetServicesInstaller() { ShSetPresetServices(&gServices); }
} gInstaller;

} // namespace

uint32_t KFBrowserStoredPresetClass(const TKRString& path)
{
    // The session is opened with class 0 because the class is what is being looked up. The read
    // mode has to be set before ReadContents, and GetInfo is asked only after the read. Failures
    // while opening raise; LoadComponent turns them into codes.
    TBrowserPresetSession session;
    KFBrowserOpenPresetSession(0, path, session);
    session.file->SetReadMode(KFBrowserReadInfo);
    session.file->ReadContents();
    return session.file->GetInfo().kind;
}

IShPresetServices* KFBrowserPresetServices() { return &gServices; }
