// The application's idle pass with dirty menus (every key equivalent runs it): a
// framework bar of 10 menus of 20 items, a command-status pass that enables 150 of
// their commands, and 4 active toolbars of 25 tools, half of them sending a menu
// command when clicked; beside the same pass with the toolbars inactive. Medians of 5
// runs of 200 passes each, interleaved; the ratio is taken within the run.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/KFApplication.h"
#include "menus/KFMenu.h"
#include "toolbars/KFToolbarPart.h"
#include "KRBenchFiles.h"
#include "KRBenchTiming.h"
#include "KRMenuBar.h"
#include "KRResourceFile.h"
#include "KRSharedResource.h"
#include "KRThreadLocal.h"
#include "support/ResourceFileBuilder.h"

namespace {

constexpr int kMenus = 10;
constexpr int kItemsPerMenu = 20;
// Commands 1000 to 1149 of the 200: all of the first seven menus and the first ten items of the
// eighth.
constexpr int kEnabledCommands = 150;
constexpr int kToolbars = 4;
constexpr int kToolsPerBar = 25;
constexpr int kRuns = 5;
constexpr int kPasses = 200;
constexpr int32_t kFirstCommand = 1000;

using krbench::Median;
using krbench::Now;

// Makes the inherited fActive public, so that main can set it directly.
class BenchApplication : public TKFApplication {
public:
    using TKFApplication::fActive;
};

// The command-status pass: the first 150 menu commands enabled, in the menus and in
// the toolbars.
class Reporter : public TKFResponder {
public:
    // Every pass makes the same 300 enabling calls whether the toolbars are active or not, so the
    // difference between the two timings comes from what the toolbars add to them.
    void DoUpdateCommands() override
    {
        for (int32_t i = 0; i < kEnabledCommands; ++i) {
            KREnableCommand(kFirstCommand + i, true);
            KFEnableToolbarCommand(kFirstCommand + i, true);
        }
        TKFResponder::DoUpdateCommands();
    }
};

std::vector<uint8_t> GreyImage(int32_t w, int32_t h)
{
    // Same layout as a raw three-channel image: 16 header bytes, then the samples. All three
    // planes hold 120, which makes the grey; 20 x 20 takes 16 + 1200 = 1216 bytes.
    std::vector<uint8_t> out;
    for (uint32_t field : {0u, uint32_t(w), uint32_t(h), 3u})
        for (int shift : {24, 16, 8, 0})
            out.push_back(uint8_t(field >> shift));
    out.insert(out.end(), size_t(w) * size_t(h) * 3, uint8_t(120));
    return out;
}

// Gives the mean seconds of one pass; the printing multiplies by 1e3 for milliseconds.
double TimePasses(BenchApplication* app)
{
    const double t = Now();
    for (int i = 0; i < kPasses; ++i) {
        // Marked again before every Idle, so that no pass depends on what the one before left of
        // the mark.
        app->SetMenusDirty();
        app->Idle();
    }
    return (Now() - t) / kPasses;
}

} // namespace

int main()
{
    KRInitMultiprocessing(false);
    KRStartResourceFiles();
    ResourceFileBuilder b;
    b.Add(FourCC("UImg"), 1, GreyImage(20, 20));
    const std::string path = krbench::TempPath("krbench_toolbars.rsrc");
    TKRResourceFile* file = krbench::WriteAndOpenResourceFile(path, b.Build());
    if (!file)
        return 1;

    int status = 0;
    {
        TKRCountedPtr<BenchApplication> app;
        TKRCountedPtrOut<BenchApplication>(&app).AdoptNew(new BenchApplication);
        KFSetRootResponder(app);
        // No window is activated in this program, so the active flag is set by hand.
        app->fActive = 1;

        TKRCountedPtr<TKFMenuBar> bar;
        TKRCountedPtrOut<TKFMenuBar>(&bar).AdoptNew(new TKFMenuBar(true));
        for (int m = 0; m < kMenus; ++m) {
            TKRMenuItemInfo title;
            title.name.SetCString("Menu");
            title.menuId = int16_t(130 + m);
            TKRCountedPtr<TKFMenu> menu;
            TKFMenuBar::CreateFromItem(title, menu);
            for (int i = 0; i < kItemsPerMenu; ++i) {
                TKRMenuItemInfo info;
                info.name.SetCString("Item");
                // Commands run on from menu to menu without gaps: menu 3, item 5 is 1000 + 60 + 5
                // = 1065, and the last is 1199.
                info.command = kFirstCommand + m * kItemsPerMenu + i;
                TKRCountedPtr<TKFMenu> item;
                TKFMenuBar::CreateFromItem(info, item);
                menu->AppendItem(item);
            }
            bar->AppendItem(menu);
        }
        bar->Register(true);

        TKRCountedPtr<Reporter> reporter;
        TKRCountedPtrOut<Reporter>(&reporter).AdoptNew(new Reporter);
        // The reporter stands in front of the application in the responder chain, and as first
        // responder it is where the command-status pass starts.
        reporter->SetNextResponder(app.Get());
        KFSetFirstResponder(reporter);

        std::vector<TKRCountedPtr<TKFToolbarPart>> toolbars(kToolbars);
        // Only the first entry is non-zero: 1, the number under which the grey 'UImg' was added.
        const int16_t ids[6] = {1, 0, 0, 0, 0, 0};
        for (int t = 0; t < kToolbars; ++t) {
            TKFToolbarPart::Create(toolbars[t]);
            for (int i = 0; i < kToolsPerBar; ++i) {
                // The tools' own commands are 1000 to 1099, one each, so all of them lie within
                // the 150 the reporter enables.
                const int32_t command = kFirstCommand + t * kToolsPerBar + i;
                // Half send a menu command (one the pass may not enable), half are modes.
                const int32_t click = i % 2 ? kFirstCommand + 100 + t * kToolsPerBar + i : -1;
                // Odd tools send a command 100 above their own, 12 in each bar. Bar 1, tool 3
                // sends 1128, which is enabled; bar 2, tool 1 sends 1151, which is a menu item the
                // reporter leaves out. Even tools pass -1.
                toolbars[t]->AddTool(command, 4, ids, 0, TKRString255(), click, false, false, -1);
            }
        }
        // Checked before the first SetActive call, so the toolbars must already be in the global
        // list from being made. The literal 4 has to follow kToolbars.
        if (toolbars[0]->CountTools() != kToolsPerBar || g_KFActiveToolbars.GetCount() != 4) {
            std::printf("set-up failed\n");
            status = 1;
        } else {
            std::vector<double> active, inactive;
            for (int run = 0; run < kRuns; ++run) {
                // Switching the toolbars happens outside TimePasses, which reads the clock on
                // entry, so its cost is in neither figure.
                for (auto& toolbar : toolbars)
                    toolbar->SetActive(true);
                active.push_back(TimePasses(app));
                for (auto& toolbar : toolbars)
                    toolbar->SetActive(false);
                inactive.push_back(TimePasses(app));
            }
            const double ma = Median(active), mi = Median(inactive);
            std::printf("idle pass, %d menu items, %d enabled, %d active toolbars of %d tools: "
                        "%.3f ms\n",
                        kMenus * kItemsPerMenu, kEnabledCommands, kToolbars, kToolsPerBar,
                        ma * 1e3);
            std::printf("the same pass, toolbars inactive: %.3f ms\n", mi * 1e3);
            std::printf("active / inactive: %.2f\n", ma / mi);
        }
        // Each toolbar is disconnected while this reference still holds it, then released, before
        // the responders and the application are taken down.
        for (auto& toolbar : toolbars) {
            toolbar->Disconnect();
            toolbar = nullptr;
        }
        // Taken down in the reverse of the set-up: the first responder is cleared before the
        // reporter is unlinked, the bar is unregistered before it is released, and the root
        // responder is cleared before the application closes, so the globals are not left naming
        // objects that are going away.
        KFSetFirstResponder(nullptr);
        reporter->SetNextResponder(nullptr);
        bar->Register(false);
        bar = nullptr;
        KFSetRootResponder(nullptr);
        app->Close();
    }
    // Comes after the block, when the local counted pointers to the application and reporter are
    // gone, and before the file that holds the image is deleted.
    KRReleaseAllSharedResources();
    delete file;
    DeleteFileA(path.c_str());
    return status;
}
