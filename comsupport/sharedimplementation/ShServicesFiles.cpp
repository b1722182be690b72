// The file and file-type services.
#include <cstring>

#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRFileDialogs.h"
#include "KRFileIterator.h"
#include "KRFileTypeList.h"
#include "KRResourceFile.h"
#include "KRStringUtils.h"
#include "KRSystemUtilities.h"
#include "KRTypeNameList.h"
#include "KRZlibStream.h"
#include "KRfstream.h"
#include "componentserver/ComponentClass.h"
#include "componentserver/ComponentModule.h"
#include "componentserver/ComponentServer.h"
#include "core/KFDocument.h"
#include "core/KFFileDocument.h"
#include "core/KFFileHandler.h"
#include "sharedimplementation/ShServices.h"
#include "sharedimplementation/ShTokenStream.h"
#include "sharedimplementation/ShUtilities.h"
#include "windows/KFBaseWindow.h"

namespace {

// The platform's longest file name.
constexpr int32_t ShFileNameLimit = 250;
// The list whose first item names the companion file.
constexpr int16_t ShCompanionNameList = 9950;

// The methods keep no fields of their own here: they check the caller's pointers, call the KR
// library and turn the outcome into a KRErr. Bad arguments normally come back as
// KRErrInvalidArgument, but NewFileFromPath and OpenFileStream also throw, so callers of those two
// need a handler as well as an error check.
class ShFileServices final : public TShService<IShFileServices> {
public:
    using TShService::TShService;

    char GetPathSeparator() override { return KRGetPathSeparator(); }

    KRErr GetPathSeparatorText(TKRString& text) override
    {
        // The second element is the terminating zero that lets the single character be read as a C
        // string.
        const char separator[2] = {KRGetPathSeparator(), 0};
        text = TKRDynamicString(separator);
        return KRNoErr;
    }

    KRErr GetNameLimit(int32_t* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = ShFileNameLimit;
        return KRNoErr;
    }

    // Assigning an empty string drops the old content, while the string object itself stays with
    // the caller. A null pointer is accepted and also counts as success.
    KRErr FreeText(TKRString* text) override
    {
        if (text)
            *text = TKRDynamicString();
        return KRNoErr;
    }

    // Only a null out is reported by return value. A null path, a file object that could not be
    // made and a path that SetPathName rejects all end in the same KRErrBadParameter exception.
    KRErr NewFileFromPath(const char* path, TKRCountedPtr<IKRFile>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        // The file is built in a local pointer, so a throw leaves the caller's *out as it was. The
        // test below relies on its order: file and path must be known to be non-null before
        // SetPathName is called.
        TKRCountedPtr<IKRFile> file;
        KRNewFile(&file);
        if (!file || !path || file->SetPathName(path, false) != KRNoErr)
            KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, ShUtilitiesLineNoFileMade);
        *out = file;
        return KRNoErr;
    }

    // Builds a file object for a name from the string list, placed in the same folder as the given
    // file. Nothing here tests whether that file exists on disk, and *out is written only on
    // success.
    KRErr GetCompanionFile(IKRFile* file, TKRCountedPtr<IKRFile>* out) override
    {
        if (!file || !out)
            return KRErrInvalidArgument;
        TKRDynamicString name, folder;
        KRErr err = KRGetIndexedStringCurrent(name, ShCompanionNameList, 1);
        if (err == KRNoErr)
            err = file->GetFolderPath(folder);
        if (err != KRNoErr)
            return err;
        TKRCountedPtr<IKRFile> companion;
        KRNewFile(&companion);
        if (!companion)
            return KRErrOutOfMemory;
        // No separator is inserted, so it has to come from the folder path or the name: "C:\Docs\"
        // plus "a.dat" gives "C:\Docs\a.dat".
        folder.Append(name);
        err = companion->SetPathName(folder.GetCString(), false);
        if (err == KRNoErr)
            *out = companion;
        return err;
    }

    KRErr NewFile(TKRCountedPtr<IKRFile>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        KRNewFile(out);
        return *out ? KRNoErr : KRErrOutOfMemory;
    }

    // The first argument is ignored. With a null type the result is the same as from NewFile;
    // otherwise the record's firstCode, and not its secondCode, is applied to the new file.
    KRErr NewFileWithType(uint32_t, const TKRFileTypeRecord* type,
                          TKRCountedPtr<IKRFile>* out) override
    {
        // NewFile also rejects a null out and a null result, so *out can be dereferenced once it
        // returns KRNoErr.
        const KRErr err = NewFile(out);
        if (err == KRNoErr && type)
            (*out)->ApplyFileType(type->firstCode);
        return err;
    }

    KRErr MakeTokenStream(TKRiostream* stream, bool owned,
                          TKRCountedPtr<IShTokenStream>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        // The helper's flag has the opposite sense to this method's: owned true is passed as
        // false, and owned false as true.
        ShMakeTokenStream(*out, stream, !owned);
        return KRNoErr;
    }

    // Opens either a zlib stream or a plain file stream and hands it back as a raw pointer. A null
    // file throws, and that test comes before the one on out, so it throws even when out is null
    // too.
    KRErr OpenFileStream(IKRFile* file, int32_t mode, bool compressed, int32_t kind,
                         TKRiostream** out) override
    {
        if (!file)
            KRThrow(KRErrBadParameter, ShUtilitiesSourceFile, ShUtilitiesLineNoStreamFile);
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        KRErr err = KRNoErr;
        if (compressed) {
            auto* stream = new KRZlibStream(true, KRFileStreamWindowSize);
            err = stream->Open(file, mode, kind);
            *out = stream;
        } else {
            auto* stream = new TKRfstream;
            // OpenFile takes no mode argument, so the mode has to be put on the file object before
            // the call. The caller's file therefore keeps the new permission afterwards; in the
            // compressed branch the mode goes to Open as an argument instead.
            file->SetPermission(static_cast<uint32_t>(mode));
            err = stream->OpenFile(file, KRFileStreamWindowSize, nullptr, kind);
            *out = stream;
        }
        // The stream is the caller's also when it failed: its state tells why.
        return err;
    }

    // Changes the caller's file object in place to the path looked up for the program file; the
    // result is whatever SetPathName reports.
    KRErr SetPathToApplication(IKRFile* file) override
    {
        if (!file)
            return KRErrInvalidArgument;
        TKRDynamicString path;
        KRGetSpecialFolder(KRSpecialFolderProgramFile, path);
        return file->SetPathName(path.GetCString(), false);
    }

    KRErr NewFileIterator(const char* folderPath, TKRCountedPtr<IKRFileIterator>* out) override
    {
        if (!out || !folderPath)
            return KRErrInvalidArgument;
        KRNewFileIterator(out, folderPath, nullptr, false);
        return *out ? KRNoErr : KRErrOutOfMemory;
    }

    // Edits the text in place. Two of the kinds share the upper-case branch, and an unknown kind
    // returns an error with the text unchanged.
    KRErr ConvertText(uint32_t kind, TKRString& text) override
    {
        switch (kind) {
        case ShConvertUpperCase:
        case ShConvertUpperCaseToo:
            KRMakeUpperCase(&text);
            return KRNoErr;
        case ShConvertLowerCase:
            KRMakeLowerCase(&text);
            return KRNoErr;
        case ShConvertTrimZeros:
            KRTrimTrailingZeros(text);
            return KRNoErr;
        case ShConvertIncrementNumber:
            KRIncrementNumberText(text);
            return KRNoErr;
        default:
            return KRErrInvalidArgument;
        }
    }
};

// The registry's records of the keys, in the keys' order.
void ChooserTypes(const TKRArray<uint32_t>& keys, TKRFileTypeList& types)
{
    // A missing registry adds nothing, and keys without a record are skipped. Three keys with the
    // middle one unregistered give two records, so a position in types need not match the position
    // in keys. Records already in types are kept.
    const TKRFileTypeList* registry = KRGetFileTypeRegistry();
    for (uint32_t i = 0; registry && i < keys.GetCount(); ++i)
        if (const TKRFileTypeRecord* record = registry->Find(keys[i]))
            types.Add(*record);
}

// Registration, lookup and collection work on the one registry that KRGetFileTypeRegistry returns,
// so a type added through AddFileType is visible to FindFileType and the save chooser. Longer jobs
// go to Sh helper functions, which receive Self() as their first argument.
class ShFileTypeServices final : public TShService<IShFileTypeServices> {
public:
    using TShService::TShService;

    // The entry is appended without a search for an earlier one with the same value.
    KRErr RegisterName(uint32_t value, const TKRString& name) override
    {
        TKRTypeNameEntry entry;
        entry.code = value;
        entry.name = name;
        KRGetTypeNameList()->Append(entry);
        return KRNoErr;
    }

    // Equivalent to GetFileTypes with a kind of 0.
    KRErr ListFileTypes(TKRClassArray<TShFileTypeEntry>* out) override
    {
        return ShGetFileTypes(Self(), out, 0);
    }

    KRErr GetFileTypes(TKRClassArray<TShFileTypeEntry>* out, uint32_t kind) override
    {
        return ShGetFileTypes(Self(), out, kind);
    }

    KRErr CountFileTypes(TKRArray<uint32_t>* out, uint32_t kind) override
    {
        return ShCountFileTypes(Self(), out, kind);
    }

    KRErr AddFileType(const TKRFileTypeRecord& record) override
    {
        TKRFileTypeList* registry = KRGetFileTypeRegistry();
        if (!registry)
            return KRErrOutOfMemory;
        registry->Add(record);
        return KRNoErr;
    }

    // Stops at the first failure without removing records added before it. An empty array succeeds
    // even when there is no registry, because the check sits in AddFileType.
    KRErr AddFileTypes(const TKRClassArray<TKRFileTypeRecord>& records) override
    {
        for (uint32_t i = 0; i < records.GetCount(); ++i) {
            const KRErr err = AddFileType(records[i]);
            if (err != KRNoErr)
                return err;
        }
        return KRNoErr;
    }

    KRErr LoadFileTypes(uint32_t familyId, uint32_t classId, int16_t id) override
    {
        TKRFileTypeList* registry = KRGetFileTypeRegistry();
        if (!registry)
            return KRErrOutOfMemory;
        // The 'FTYP' is the class's: its module's file is searched first.
        TModuleResourceScope scope(familyId, classId);
        // The scope object above must still be alive during this call, since it sets where the
        // resource is searched for; it ends when the method returns. The load's outcome is not
        // passed on, so KRNoErr does not prove that types were added.
        KRLoadFileTypeResource(id, *registry);
        return KRNoErr;
    }

    KRErr ChooseFolder(const TKRString& prompt, TKRString* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        // The chooser gives only yes or no, so a false result for whatever reason becomes
        // KRErrNoFileChosen.
        return KRChooseFolder(prompt, *out) ? KRNoErr : KRErrNoFileChosen;
    }

    KRErr ChooseFileToSave(const TKRString& prompt, IKRFile* file, const TKRArray<uint32_t>& keys,
                           uint32_t* selectedType) override
    {
        if (!file)
            return KRErrInvalidArgument;
        TKRFileTypeList types;
        ChooserTypes(keys, types);
        // The type selection goes in and out through this local. A null selectedType starts the
        // dialog with 0, and the caller's value is overwritten only after a file was chosen, so
        // cancelling keeps it.
        uint32_t selected = selectedType ? *selectedType : 0;
        if (!KRChooseFileToSave(prompt, file, &types, selected, nullptr, nullptr, nullptr, nullptr))
            return KRErrNoFileChosen;
        if (selectedType)
            *selectedType = selected;
        return KRNoErr;
    }

    KRErr ChooseFileToOpen(const TKRString& prompt, IKRFile* initial,
                           const TKRArray<uint32_t>& keys, IKRFile* file) override
    {
        return ShChooseFileToOpen(Self(), prompt, initial, keys, file);
    }

    // On failure *out is null, because it is cleared before the search and the final result is
    // judged by whether it was filled.
    KRErr GetFrontDocumentFile(TKRCountedPtr<IKRFile>* out) override
    {
        if (!out)
            return KRErrInvalidArgument;
        *out = nullptr;
        // The front document is the owner of the frontmost window that belongs to a
        // document; the editor's documents are file documents, made on their file.
        for (uint32_t i = 0; i < TKFBaseWindow::CountWindowList(); ++i) {
            TKFBaseWindow* window = TKFBaseWindow::GetWindowListEntry(i);
            TKFOwner* owner = window ? window->GetOwner() : nullptr;
            // Windows with no owner, or with an owner that is not a document, are passed over;
            // dynamic_cast on a null pointer simply gives null.
            if (!dynamic_cast<TKFDocument*>(owner))
                continue;
            auto* document = dynamic_cast<TKFFileDocument*>(owner);
            TKFFileHandler* handler = document ? document->GetFileHandler() : nullptr;
            if (handler)
                handler->GetFile(*out);
            // The search ends at the first document window even if it yields no file. If that
            // document is not a file document, the result is KRErrNoImplementation, although a
            // document further back may have a file.
            return *out ? KRNoErr : KRErrNoImplementation;
        }
        return KRErrNoImplementation;
    }

    KRErr ChooseFiles(const TKRString& prompt, IKRFile* initial, TKRCountedPtrArray<IKRFile>* files,
                      const TKRArray<uint32_t>& keys, uint32_t flags) override
    {
        return ShChooseFiles(Self(), prompt, initial, files, keys, flags);
    }

    // Returns the pointer from the registry's own Find, not a copy made for the caller. Null means
    // either an unknown key or no registry.
    const TKRFileTypeRecord* FindFileType(uint32_t key) override
    {
        const TKRFileTypeList* registry = KRGetFileTypeRegistry();
        return registry ? registry->Find(key) : nullptr;
    }

    // Matches kind against secondCode and appends to out without clearing it, so a second call
    // with the same array adds to the first result. No match, or no registry, is still KRNoErr.
    KRErr CollectFileTypes(TKRClassArray<TKRFileTypeRecord>* out, uint32_t kind) override
    {
        if (!out)
            return KRErrInvalidArgument;
        const TKRFileTypeList* registry = KRGetFileTypeRegistry();
        for (uint32_t i = 0; registry && i < registry->GetCount(); ++i)
            if ((*registry)[i].secondCode == kind)
                out->Append((*registry)[i]);
        return KRNoErr;
    }
};

} // namespace

// The service class sits in the unnamed namespace, so other source files obtain it through this
// function and see just the interface.
void ShMakeFileServices(TKRCountedPtr<IShFileServices>& out, ShUtilities* host)
{
    ShMakeService<ShFileServices>(out, host);
}

// Same arrangement as ShMakeFileServices, for the file-type interface; the host is passed on to
// the new service.
void ShMakeFileTypeServices(TKRCountedPtr<IShFileTypeServices>& out, ShUtilities* host)
{
    ShMakeService<ShFileTypeServices>(out, host);
}
