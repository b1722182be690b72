#include "SiftonRun.h"

#include "KRChangeNotification.h"
#include "KRDynamicString.h"
#include "KRException.h"
#include "KRFile.h"
#include "KRReplacingFile.h"
#include "KRResourceFile.h"
#include "KRTranscoder.h"
#include "KRfstream.h"
#include "SiftonResourceWalk.h"
#include "TExtractionContext.h"
#include "TPartReader.h"
#include "TSiftonConsole.h"

namespace {

constexpr uint32_t kOutputCreator = 0x544F5256;  // 'TORV'
constexpr uint32_t kOutputFileType = 0x64617420; // 'dat '

TKRCountedPtr<IKRFile> NewFileOn(const TKRString& path)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    const KRErr err = file->SetFullPathName(path.GetCString(), false);
    if (err != KRNoErr)
        KR_THROW(err);
    return file;
}

// Every resource of the input in type order, then index order within its type.
void WalkResources(TKRResourceFile& input, TExtractionContext& context)
{
    // Resources that part trees ask for are looked up in the input and the files
    // opened before it, never in the new file.
    KRSetCurrentResourceFile(&input);
    SiftonForEachResource(input, [&](uint32_t type, uint32_t index, TKRResourceHandle* handle) {
        const int16_t id = handle->GetId();
        handle->Release();
        context.ExtractResource(&input, type, index, id);
    });
}

} // namespace

KRErr SiftonExtractResources(const char* inputPath, TSiftonConsole* console)
{
    TSiftonConsole standardError;
    KRGetChangeManager();
    const TKRDynamicString fileName(inputPath);
    TKRCountedPtr<IKRFile> inFile = NewFileOn(fileName);
    TKRCountedPtr<IKRFile> outFile = NewFileOn(fileName);
    TKRCountedPtr<IKRFile> stringFile = NewFileOn(fileName);
    KRErr err = outFile->SetExtension("dat");
    if (err == KRNoErr)
        err = stringFile->SetExtension("txt");
    if (err != KRNoErr)
        KR_THROW(err);

    // The input first: one that does not open leaves no file behind.
    TKRSaveResourceFile keeper;
    TKRResourceFile oldResFile(inFile, false, false);
    if (oldResFile.GetOpenError() != KRNoErr)
        return oldResFile.GetOpenError();

    TKRReplacingFile newData(outFile);
    TKRReplacingFile newStrings(stringFile);
    uint64_t stringBytes = 0;
    {
        TKRfstreamFromFile stringStream(newStrings.GetTemporary(), KRFilePermissionWrite,
                                        KRTranscoderUTF8, KRFileStreamWindowSize, nullptr);
        if (stringStream.Failed())
            KR_THROW(KRErrCannotCreate);
        stringStream.WriteSignature();
        err = TKRResourceFile::CreateEmpty(newData.GetTemporary(), kOutputCreator, kOutputFileType);
        if (err != KRNoErr)
            KR_THROW(err);
        TKRResourceFile newResFile(newData.GetTemporary(), true, false);
        if (newResFile.GetOpenError() != KRNoErr)
            KR_THROW(newResFile.GetOpenError());

        TExtractionContext context;
        context.newResFile = &newResFile;
        context.stringStream = &stringStream;
        context.console = console ? console : &standardError;
        context.inputPath = inputPath;
        {
            // Part trees are read with the extractor's reader for the walk only.
            TSetupAlternatePartReader setupAlternatePartReader;
            WalkResources(oldResFile, context);
            err = newResFile.Update(nullptr);
        }
        if (err != KRNoErr)
            KR_THROW(err);
        if (stringStream.Failed())
            KR_THROW(KRErrDiskFull);
        // The strings reach the disk before they take the old file's place.
        err = stringStream.Flush();
        if (err == KRNoErr)
            err = KRGetResourceWriterFiles().Flush(newStrings.GetTemporary());
        if (err != KRNoErr)
            KR_THROW(err);
        stringBytes = uint64_t(stringStream.Tell()) + stringStream.GetSignatureLength();
    }
    // The stream writes its last window as it closes and keeps no error of that write:
    // the file's size tells whether every byte arrived.
    TKRFileInfo written;
    if (newStrings.GetTemporary()->ReadInfo(written) != KRNoErr || written.size != stringBytes)
        KR_THROW(KRErrDiskFull);
    newData.PutInPlace();
    newStrings.PutInPlace();
    return KRNoErr;
}
