// The string-list editor's window shown a 'STR#' of 5,000 strings against one of 500, in
// the same run: each row is made, filled and numbered once and the column is built once,
// so the large list should cost at most 12 times the small one. Each load goes into a
// fresh window of the program's own part tree; medians of 5 runs, interleaved.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KRBenchTiming.h"
// The part classes' GetClassName, not the system's.
#undef GetClassName
#include "KRException.h"
#include "KRFile.h"
#include "KRPlatform.h"
#include "KRResourceFile.h"
#include "KRThreadLocal.h"
#include "core/KFOwner.h"
#include "core/KFResponder.h"
#include "core/QMApplication.h"
#include "core/QMClassRegistrations.h"
#include "core/QMPreferences.h"
#include "editors/strings/QMStringEditor.h"
#include "support/KFTestDesktop.h"
#include "windows/KFBaseWindow.h"

namespace {

constexpr uint32_t kSmall = 500;
constexpr uint32_t kLarge = 5000;
constexpr int kRuns = 5;

using krbench::Median;
using krbench::Now;

// The record: the count, then each string with its length byte. One string in ten
// holds a return, as lists of messages do.
std::vector<uint8_t> Record(uint32_t count)
{
    std::vector<uint8_t> bytes = {uint8_t(count >> 8), uint8_t(count)};
    for (uint32_t i = 0; i < count; ++i) {
        std::string text = "String number " + std::to_string(i + 1) + " of the list";
        if (i % 10 == 9)
            text += "\rand its second line";
        bytes.push_back(uint8_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

// One load into a fresh window; the seconds it took, or a negative time on failure.
double TimeLoad(const std::vector<uint8_t>& record, uint32_t count)
{
    TKRCountedPtr<TQMStringWindow> window;
    QMLoadEditorWindow(QMStringWindowID, QMStringEditorSourcePath, QMStringEditorLineNoWindow,
                       window);
    const double start = Now();
    window->LoadData(record.data(), uint32_t(record.size()));
    const double took = Now() - start;
    const bool whole =
        window->CountStrings() == count && window->GetRow(int32_t(count) - 1) != nullptr &&
        window->GetRow(int32_t(count) - 1)->GetPartID() == QMFirstStringRowID + int32_t(count) - 1;
    window->Close();
    return whole ? took : -1.0;
}

} // namespace

int main()
{
    KRInitPlatform();
    // The resource files' chain is kept per thread.
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    // The editor's application with its own data, as the program has them.
    TKRCountedPtr<TKFApplication> app;
    QMCreateApplication(&app);
    KFSetRootResponder(app);
    KFSetFirstResponder(app);
    KFSetCurrentOwner(app);
    TKRCountedPtr<IKRFile> file;
    KRNewFile(&file);
    file->SetFullPathName(QM_DATA_FILE, false);
    TKRResourceFile* data = new TKRResourceFile(file, false, false);
    if (data->GetOpenError() != KRNoErr) {
        std::printf("the program's data did not open\n");
        return 1;
    }
    app->SetResourceFiles(data);
    // Windows open on a desktop: a stand-in one, nothing on the screen.
    KFScopedMonitors monitors({TKRRect(0, 0, 1024, 768)});
    KFStandInDesktop desktop(TKRRect(0, 0, 1024, 768));
    QMMakePreferences();
    const std::vector<uint8_t> small = Record(kSmall), large = Record(kLarge);
    std::vector<double> smalls, larges;
    try {
        for (int run = 0; run < kRuns; ++run) {
            smalls.push_back(TimeLoad(small, kSmall));
            larges.push_back(TimeLoad(large, kLarge));
        }
    } catch (const TKRException& e) {
        std::printf("a load raised 0x%08lX (%s, %ld)\n", static_cast<unsigned long>(e.GetCode()),
                    e.GetSourceFile() ? e.GetSourceFile() : "", static_cast<long>(e.GetLine()));
        return 1;
    }
    for (double t : smalls)
        if (t < 0)
            return std::printf("a list of %u did not load whole\n", kSmall), 1;
    for (double t : larges)
        if (t < 0)
            return std::printf("a list of %u did not load whole\n", kLarge), 1;
    KFClearWindowList();
    KFSetRootResponder(nullptr);
    KFSetFirstResponder(nullptr);
    KFSetCurrentOwner(nullptr);
    app->Close();
    const double s = Median(smalls), l = Median(larges);
    std::printf("the string-list window loading a 'STR#', one string in ten of two lines\n");
    std::printf("%u strings: %.1f ms (%.1f us a row)\n", kSmall, s * 1000.0, s * 1e6 / kSmall);
    std::printf("%u strings: %.1f ms (%.1f us a row)\n", kLarge, l * 1000.0, l * 1e6 / kLarge);
    std::printf("ratio %u / %u: %.2f (at most 12)\n", kLarge, kSmall, l / s);
    return 0;
}
