/*
 * Prepares demo folders in two independent passes. One goes through the folders named in the
 * English info file and, where the localized side has an info file for the same folder, overwrites
 * that one with a merge of both lists. The other walks a folder for files named infos.txt and
 * reduces each existing file they mark as a demo to a few top-level values and a shortened scene
 * block. That filtering goes token by token into memory, and the file is replaced at the end.
 * Errors are thrown, and nothing here catches them.
 */
#include "core/localizers/DemoWizardConverter.h"

#include <memory>

#include "KRException.h"
#include "KRMemMgr.h"
#include "KRToken.h"
#include "KRTokenValues.h"
#include "KRTranscoder.h"
#include "KRZlibStream.h"
#include "KRfstream.h"
#include "KRstrstream.h"
#include "core/KFCode.h"
#include "core/localizers/QMInfoList.h"
#include "core/localizers/QMReplaceFileContents.h"

namespace {

constexpr uint32_t kFolderKey = KFCode("fold");
constexpr uint32_t kSceneKey = KFCode("3DC ");
constexpr uint32_t kPreviewKey = KFCode("Prev");
constexpr uint32_t kBrowserKey = KFCode("brow");
constexpr uint32_t kDemoKey = KFCode("demo");
const char kInfoFileName[] = "infos.txt";

// What a demo keeps of the scene block: its versions and its preview.
bool IsKeptSceneKey(uint32_t key)
{
    switch (key) {
    case KFCode("vers"):
    case KFCode("vs  "):
    case KFCode("asci"):
    case KFCode("fver"):
    case KFCode("sf  "):
    case KFCode("prvw"):
        return true;
    default:
        return false;
    }
}

// The next token; false at the clean end of the text. A read that failed is a stream
// failure.
bool NextToken(TKRiostream& stream, char* token)
{
    const KRErr err = KRReadRawToken(stream, token, false);
    if (err == KRNoErr)
        return true;
    // Asked before the error code is looked at, so that a broken read reported as end of file does
    // not pass for the clean end.
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
    if (err != KRErrEndOfFile)
        KR_THROW(err);
    return false;
}

// A token that must come before the text's end.
void RequiredToken(TKRiostream& stream, char* token)
{
    if (!NextToken(stream, token))
        KR_THROW(KRErrEndOfFile);
}

// The key (ended by a blank), the value exactly as it stands and CR LF.
void CopyRawValue(TKRiostream& input, TKRiostream& output, uint32_t key)
{
    uint8_t* text = nullptr;
    int32_t length = 0;
    KRReadBlockAsText(input, &text, &length);
    // The key is written after the value has been read, so a read that throws leaves no lone key
    // in the output.
    KRWriteKey(output, key, true);
    // Without any text the key and the line end are still written.
    if (text) {
        output.Write(text, length);
        KRFree(text);
    }
    output.Write("\r\n", 2);
}

// The caller has read the scene key but not the opening brace. Each value is copied or skipped
// whole, so the end token that stops the loop is this block's own. Text that ends before it is an
// error.
void CopySceneBlock(TKRiostream& input, TKRiostream& output)
{
    KRWriteBeginBlock(output, kSceneKey, false);
    KRReadBeginBlock(input);
    char token[KRTokenBufferSize];
    for (;;) {
        RequiredToken(input, token);
        if (KRIsEndBlock(token))
            break;
        const uint32_t key = KRKeyFromString(token);
        if (IsKeptSceneKey(key))
            CopyRawValue(input, output, key);
        else
            KRSkipTokenValue(input);
    }
    // This key is not among the kept ones, so converting a demo again still leaves just one of it.
    KRWriteBoolToken(output, kDemoKey, true);
    KRWriteEndBlock(output);
}

// The file need not exist; ConvertFilesOfList tests for that afterwards.
TKRCountedPtr<IKRFile> FileAt(const TKRString& path, bool isFolder)
{
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    if (!file)
        KR_THROW(KRErrOutOfMemory);
    const KRErr err = file->SetFullPathName(path.GetCString(), isFolder);
    if (err != KRNoErr)
        KR_THROW(err);
    return file;
}

// Adds no separator between the two, so a folder passed as the first part must already end in one.
TKRDynamicString Joined(const TKRString& a, const TKRString& b)
{
    TKRDynamicString text(a);
    text.Append(b);
    return text;
}

} // namespace

// Both paths must end in the path separator, because LocalizeFolder puts folder names directly
// behind them.
QMDemoLocalizer::QMDemoLocalizer(const TKRString& english, const TKRString& localized)
    : fEnglish(english), fLocalized(localized)
{
}

void QMDemoLocalizer::Run()
{
    const char separator[2] = {KRPathSeparator, 0};
    fSeparator = TKRDynamicString(separator);
    TKRCountedPtr<IKRFile> top;
    // Without an info file at the top there is nothing to localize, which is no error.
    if (!QMFindInfoFile(fEnglish, top))
        return;
    TKRfstreamFromFile stream(top, KRFilePermissionRead, KRTranscoderUTF8, KRFileStreamWindowSize,
                              nullptr);
    if (stream.Failed())
        KR_THROW(KRErrBadFormat);
    QMReadOpeningBrace(stream);
    char token[KRTokenBufferSize];
    for (;;) {
        RequiredToken(stream, token);
        if (KRIsEndBlock(token))
            return;
        if (KRKeyFromString(token) != kFolderKey)
            continue;
        TKRDynamicString name;
        KRReadQuotedString(stream, name, false);
        // A name that leads out of the folders would have files elsewhere rewritten.
        if (QMIsNameInsideFolder(name))
            LocalizeFolder(name);
    }
}

// With a slash as separator, "en/" and "Basics" give "en/Basics/". The two sides are treated
// differently: a listed folder must have its English info file, while one without a localized info
// file is passed over.
void QMDemoLocalizer::LocalizeFolder(const TKRString& name)
{
    TKRDynamicString english = Joined(fEnglish, name);
    english.Append(fSeparator);
    TKRDynamicString localized = Joined(fLocalized, name);
    localized.Append(fSeparator);
    TKRCountedPtr<IKRFile> englishInfo, localizedInfo;
    if (!QMFindInfoFile(english, englishInfo))
        KRThrow(KRErrBadParameter, QMDemoToolsSourcePath, QMDemoToolsLineNoInfoFile);
    if (!QMFindInfoFile(localized, localizedInfo))
        return;
    QMInfoList englishList, localizedList, merged;
    // Both lists are read completely before the merge is written, since the output replaces one of
    // the two inputs. The English file is only read.
    englishList.Read(englishInfo, QMInfoEncoding::UTF8);
    localizedList.Read(localizedInfo, QMInfoEncoding::UTF8);
    QMMergeInfoLists(englishList, localizedList, merged);
    merged.Write(localizedInfo, QMInfoForm::Block);
}

QMDemoConverter::QMDemoConverter(const TKRString& folder)
    : TRecursiveFileIterator(folder.GetCString(), true, nullptr, false)
{
}

void QMDemoConverter::VisitFile(IKRFile* file)
{
    TKRDynamicString name;
    file->GetName(name);
    // The whole name has to match; other files met on the walk are changed only if an info file
    // lists them.
    if (!(name == TKRDynamicString(kInfoFileName)))
        return;
    QMInfoList list;
    list.Read(file, QMInfoEncoding::UTF8);
    TKRDynamicString folder;
    file->GetFolderPath(folder);
    ConvertFilesOfList(folder, list);
}

void QMDemoConverter::ConvertFilesOfList(const TKRString& folder, const QMInfoList& list)
{
    for (uint32_t i = 0; i < list.entries.GetCount(); ++i) {
        const QMInfoEntry& entry = list.entries[i];
        // A name that leads out of the folder would strip a file elsewhere.
        if (!entry.demo || !QMIsNameInsideFolder(entry.fileName))
            continue;
        TKRCountedPtr<IKRFile> file = FileAt(Joined(folder, entry.fileName), false);
        // A listed file that is not there is passed over without an error.
        if (file->Exists())
            ConvertToDemo(file);
    }
}

// Filters the file's top level: the scene block is shortened, the preview and browser values are
// copied as they stand, and everything else is dropped.
void QMDemoConverter::ConvertToDemo(IKRFile* file)
{
    TKRstrstream output(KRTranscoderUTF8);
    KRAttachTokenState(output);
    bool compressed = false;
    {
        // The input lives only in this block, so it is gone before the file is replaced.
        std::unique_ptr<TKRiostream> input;
        {
            // Tried first to learn whether the file is gzip. If not, this stream is closed and the
            // file is opened again as plain text.
            std::unique_ptr<KRZlibStream> zlib(new KRZlibStream(true, QMGzipBufferSize));
            if (zlib->Open(file, KRFilePermissionRead, KRTranscoderUTF8) == KRNoErr &&
                zlib->IsGzip()) {
                compressed = true;
                input = std::move(zlib);
            } else {
                zlib->Close();
            }
        }
        if (!compressed)
            input.reset(new TKRfstreamFromFile(file, KRFilePermissionRead, KRTranscoderUTF8,
                                               KRFileStreamWindowSize, nullptr));
        if (input->Failed())
            KR_THROW(KRErrBadFormat);
        char token[KRTokenBufferSize];
        // Between top-level values the text may end, so the end is no error here, unlike inside
        // the scene block.
        while (NextToken(*input, token)) {
            const uint32_t key = KRKeyFromString(token);
            if (key == kSceneKey)
                CopySceneBlock(*input, output);
            else if (key == kPreviewKey || key == kBrowserKey)
                CopyRawValue(*input, output, key);
            else
                KRSkipTokenValue(*input);
        }
        // The cast holds because compressed is set only where the zlib stream becomes the input.
        if (compressed)
            static_cast<KRZlibStream*>(input.get())->Close();
    }
    // Asked once for all the writes above, before the file is touched.
    if (output.Failed())
        KR_THROW(KRErrOutOfMemory);
    // The file is rewritten only now that all of it was read.
    if (file->Exists() && file->SetPermission(KRFilePermissionReadWrite) != KRNoErr)
        KR_THROW(KRErrBadFormat);
    // The offset after the last write is the length of the new contents. A file that was gzip is
    // written as gzip again.
    QMReplaceFileContents(file, output.GetStart(), static_cast<uint32_t>(output.GetOffset()),
                          compressed);
}

void QMRunDemoLocalizer(const TKRString& english, const TKRString& localized)
{
    QMDemoLocalizer localizer(english, localized);
    localizer.Run();
}

// Works in place: whatever the listed demo files held beyond the kept values is gone from them
// afterwards.
void QMRunDemoConverter(const TKRString& folder)
{
    QMDemoConverter converter(folder);
    converter.Run();
}
