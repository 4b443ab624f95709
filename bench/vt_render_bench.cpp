// The screen manager's render pass over a sprayer's working screen: a full
// pass (layout, repaint of every item, copy of the whole screen) and the pass
// after one reading changed (its rectangle repainted and copied), each beside
// a plain copy of the 800 x 480 back buffer, the least a pass that shows
// anything new must cost.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/WindowServices.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTRealisticScreen.hpp"
#include "VTScreens/VTScreenManager.hpp"

namespace {

constexpr std::uint16_t kPool = 7;

// The server around the screen manager: one pool, shown.
class Terminal : public VTObjectServices {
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

    void Invalidate(std::uint32_t flags) override { screen.OnInvalidate(flags); }
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override { return poolId == kPool ? &pool : nullptr; }
    void SendMessage(VTMessage&) override {}
    std::uint32_t SendNack(std::uint32_t, std::uint32_t) override { return 0; }
    void ChangeActivePool(std::uint32_t, std::uint16_t, std::uint16_t) override {}
    void EndOperatorInput(std::uint32_t) override {}
    void MatchWorkingSetMembers() override {}
    bool InvalidateUsersOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateDependants(object.GetPoolId(), object.GetObjectId());
    }
    bool IsObjectShown(const VTPoolObjRef& object) override
    {
        return screen.IsObjectShown(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateItemsOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateObject(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& area) override
    {
        return screen.InvalidateObjectArea(parent.GetPoolId(), parent.GetObjectId(), area);
    }
    void HideKeyboard() override {}
    void ClosePad() override {}
    void PlayEnterClick() override {}
    bool LayoutShowsActiveMaskIn(std::uint32_t) override { return false; }
    std::uint16_t GetActivePoolId() override { return kPool; }
    std::uint16_t GetActiveMaskId() override { return vtrealistic::kMask; }

    VTObjectPool pool{kPool};
    VTScreenManager screen;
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

} // namespace

BENCHMARK_MAIN();
