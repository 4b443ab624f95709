// The screen manager's render pass over a sprayer's working screen: a full
// pass (layout, repaint of every item, copy of the whole screen) and the pass
// after one reading changed (its rectangle repainted and copied), each beside
// a plain copy of the 800 x 480 back buffer, the least a pass that shows
// anything new must cost. And a full pass over the display's own settings
// main page, as its shipped pool files draw it between the side panels with
// the default soft keys beside, beside one plain fill of the whole screen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "BenchScreenServices.hpp"
#include "BuildPaths.hpp"
#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/WindowServices.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemState/LCDServ.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTRealisticScreen.hpp"
#include "VTScreens/VTScreenManager.hpp"
#include "VTSettingsScreen.hpp"

namespace {

constexpr std::uint16_t kPool = 7;

// The server around the screen manager: one pool, shown.
class Terminal : public BenchScreenServices {
public:
    Terminal()
    {
        VTSetObjectServices(this);
        RegisterWindowFrameBuffer(&m_frame);
        surface.Create(VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
        screen.EnableFocusFrame();
        const vtpoolwriter::Bytes records = vtpoolwriter::Join(vtrealistic::Records());
        pool.ParseObjects(records.data(), static_cast<std::uint32_t>(records.size()));
        screen.RenderPass(surface);
    }
    ~Terminal() override
    {
        RegisterWindowFrameBuffer(nullptr);
        VTSetObjectServices(nullptr);
    }

    VTObjectPool* GetObjectPool(std::uint16_t poolId) override { return poolId == kPool ? &pool : nullptr; }
    std::uint16_t GetActivePoolId() override { return kPool; }
    std::uint16_t GetActiveMaskId() override { return vtrealistic::kMask; }

    VTObjectPool pool{kPool};
    VTGALWin32 surface;

private:
    FrameBuffer m_frame;
};

void FullPass(benchmark::State& state)
{
    Terminal terminal;
    for (auto _ : state) {
        terminal.screen.RequestFullRedraw();
        terminal.screen.RenderPass(terminal.surface);
    }
}
BENCHMARK(FullPass)->Unit(benchmark::kMicrosecond);

void PassAfterOneReadingChanged(benchmark::State& state)
{
    Terminal terminal;
    auto* speed = static_cast<VTNumberVariable*>(terminal.pool.GetNumberVariable(vtrealistic::kSpeedVariable));
    std::uint32_t value = 100;
    for (auto _ : state) {
        speed->SetValue(value++ % 300);
        terminal.screen.RenderPass(terminal.surface);
    }
}
BENCHMARK(PassAfterOneReadingChanged)->Unit(benchmark::kMicrosecond);

// The floor: the back buffer copied once, as the window receives it.
void CopyBackBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> back(std::size_t{800} * 480, 3);
    std::vector<std::uint8_t> window(back.size());
    for (auto _ : state) {
        std::memcpy(window.data(), back.data(), back.size());
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyBackBuffer)->Unit(benchmark::kMicrosecond);

// The settings pool and the side panels read from a data root of their own,
// filled with the shipped and the generated content; removed at the end.
class SettingsTerminal {
public:
    SettingsTerminal()
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        char folder[] = "/tmp/vt_render_bench.XXXXXX";
        if (::mkdtemp(folder) != nullptr)
            m_root = folder;
        FSSetDataRoot(m_root);
        FSSetVersionNumbers(2, 13, 1023);
        // The main page sets the backlight, as the program's display service
        // stands ready to take.
        LCD_Init();
        loaded = !m_root.empty() && FSInstallContent(NRV_CONTENT_DIR) &&
                 FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR) && screen.Load();
        if (loaded) {
            screen.settings.ShowMainPage();
            screen.Draw();
        }
    }
    ~SettingsTerminal()
    {
        screen.Unload();
        LCD_Exit();
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

    usersettings_test::SettingsScreen screen;
    bool loaded = false;

private:
    std::string m_root;
};

void SettingsMainPageFullPass(benchmark::State& state)
{
    SettingsTerminal terminal;
    if (!terminal.loaded) {
        state.SkipWithError("the settings or side panel pool did not load");
        return;
    }
    for (auto _ : state) {
        terminal.screen.Draw();
        benchmark::DoNotOptimize(terminal.screen.surface.GetPixels());
    }
}
BENCHMARK(SettingsMainPageFullPass)->Unit(benchmark::kMicrosecond);

// The floor: the whole screen filled once with one colour.
void FillWholeScreen(benchmark::State& state)
{
    VTGALWin32 surface;
    surface.Create(VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        surface.FillRect(colour++, 0, 0, VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
        benchmark::DoNotOptimize(surface.GetPixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FillWholeScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
