#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/WindowServices.hpp"
#include "VTCommon/BEMRegion.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjectsTestSupport.hpp"
#include "VTScreens/VTScreenManager.hpp"

namespace vtscreens_test {

// The server as the screen manager sees it: pools by id, the nodes that order
// the working-set menu, the parties these tests leave out, and a recording
// stub of the button event manager. Requests the objects make of the screen
// manager reach the one under test.
class ScreenServices : public vtobjects_test::FakeServices {
public:
    explicit ScreenServices(VTScreenManager& screen) : m_screen(screen) {}

    bool InvalidateUsersOf(const VTPoolObjRef& object) override
    {
        return m_screen.InvalidateDependants(object.GetPoolId(), object.GetObjectId());
    }
    bool IsObjectShown(const VTPoolObjRef& object) override
    {
        return m_screen.IsObjectShown(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateItemsOf(const VTPoolObjRef& object) override
    {
        return m_screen.InvalidateObject(object.GetPoolId(), object.GetObjectId());
    }
    void InvalidateNewItemsOf(const VTPoolObjRef& object) override
    {
        m_screen.QueueObjectRedraw(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& relative) override
    {
        return m_screen.InvalidateObjectArea(parent.GetPoolId(), parent.GetObjectId(), relative);
    }
    void Invalidate(std::uint32_t flags) override
    {
        FakeServices::Invalidate(flags);
        m_screen.OnInvalidate(flags);
    }
    void ForceFocus(const VTPoolObjRef& object) override
    {
        m_screen.ForceFocus(object.GetPoolId(), object.GetObjectId());
    }
    bool IsNewestOpenGroup(const VTPoolObjRef& container) override { return m_screen.IsTopPopupContainer(container); }
    void OpenGroup(const VTPoolObjRef& container) override
    {
        m_screen.PushPopupContainer(container.GetPoolId(), container.GetObjectId());
    }
    void CloseGroupsFrom(const VTPoolObjRef& container) override
    {
        m_screen.ClosePopupContainersTo(container.GetPoolId(), container.GetObjectId());
    }

    void ReleaseFocusItem() override { m_screen.ReleaseFocusItem(); }
    VTRect GetFocusRect() override { return m_screen.GetFocusRect(); }
    bool IsTouchMode() override { return m_screen.IsTouchMode(); }
    void SendEscMessage() override { ++escMessages; }
    bool TakeKeyForDimMode(std::uint32_t) override { return dimmed; }
    void OnHomeKey() override { ++homeKeys; }
    void ToggleMenu() override { ++menuToggles; }
    bool IsAlarmLayoutShown() override { return alarmLayout; }
    void TypeOnKeyboard(std::uint8_t character) override { typed.push_back(character); }

    void PostButtonRegion(const BEMRegion& record) override { records.push_back(record); }
    VTDisplayable* GetDefaultSoftKeyMask() override { return defaultSoftKeys; }
    bool GetItemRect(const VTPoolObjRef& object, VTRect& rect) override
    {
        return m_screen.GetItemRect(object.GetPoolId(), object.GetObjectId(), rect);
    }
    void GetPools(std::vector<VTObjectPool*>& out) override
    {
        out.clear();
        for (const auto& [id, pool] : pools)
            out.push_back(pool);
    }
    bool GetPoolNode(std::uint16_t poolId, VTPoolNode& node) override
    {
        auto it = nodes.find(poolId);
        if (it == nodes.end())
            return false;
        node = it->second;
        return true;
    }
    std::uint32_t GetInternalNodeCount() override { return internalNodes; }
    void PlayAlarmSignal(std::uint8_t signal) override { alarmSignals.push_back(signal); }

    std::vector<BEMRegion> records;
    VTDisplayable* defaultSoftKeys = nullptr;
    std::map<std::uint16_t, VTPoolNode> nodes;
    std::uint32_t internalNodes = 0;
    std::vector<std::uint8_t> alarmSignals;
    std::uint32_t escMessages = 0;
    bool dimmed = false;
    std::uint32_t homeKeys = 0;
    std::uint32_t menuToggles = 0;
    bool alarmLayout = false;
    std::vector<std::uint8_t> typed;

private:
    VTScreenManager& m_screen;
};

// A working set showing one data mask (MaskPool), with the font and line
// attributes its fields and shapes use.
constexpr std::uint16_t kWorkingSet = 1;
constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kFont = 60;
constexpr std::uint16_t kLine = 61;

inline std::vector<vtpoolwriter::Bytes> MaskPool(std::vector<vtpoolwriter::Child> children,
                                                 std::vector<vtpoolwriter::Bytes> more,
                                                 std::uint16_t softKeyMask = 0xFFFF)
{
    namespace pw = vtpoolwriter;
    std::vector<pw::Bytes> records = {
        pw::WorkingSet(kWorkingSet).ActiveMask(kMask),
        pw::DataMask(kMask).Background(1).SoftKeyMask(softKeyMask).Children(std::move(children)),
        pw::FontAttributes(kFont).Colour(0).Size(2),
        pw::LineAttributes(kLine).Colour(0).Width(1),
    };
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

// A window frame buffer that records every rectangle copied into it: each
// copy starts a new dirty area because the observer takes the last one.
class RecordingFrameBuffer {
public:
    RecordingFrameBuffer()
    {
        m_frame->SetDirtyObserver([this] { blits.push_back(m_frame->TakeDirty()); });
        RegisterWindowFrameBuffer(m_frame.get());
    }
    ~RecordingFrameBuffer()
    {
        RegisterWindowFrameBuffer(nullptr);
        m_frame->SetDirtyObserver(nullptr);
    }
    FrameBuffer& Frame() { return *m_frame; }

    std::vector<FrameBuffer::Rect> blits;

private:
    std::unique_ptr<FrameBuffer> m_frame = std::make_unique<FrameBuffer>();
};

// A screen manager on an 800 x 480 back buffer, with the server's stand-in
// installed and every terminal-wide input record cleared.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMetricsReset();
        VTMacroResetStateForTest();
        VTPressedButtonRecord() = VTPoolObjRef();
        VTPressedButtonState() = 0;
        VTOpenDropDownRecord() = VTPoolObjRef();
        VTNumberEditRecord() = VTPoolObjRef();
        VTNumberEdit() = VTNumberEditState();
        ASSERT_TRUE(surface.Create(VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight));
        screen.EnableFocusFrame();
    }
    void TearDown() override
    {
        VTOpenDropDownRecord() = VTPoolObjRef();
        VTNumberEditRecord() = VTPoolObjRef();
        VTNumberEdit() = VTNumberEditState();
        VTMetricsReset();
    }

    // A pool of records, registered with the stand-in under its id.
    VTObjectPool& AddPool(std::uint16_t poolId, const std::vector<vtpoolwriter::Bytes>& records)
    {
        auto pool = std::make_unique<VTObjectPool>(poolId);
        pool->SetObjectId(poolId);
        const std::uint32_t result = vtobjects_test::Load(*pool, records);
        EXPECT_EQ(result, 0u) << "pool " << poolId;
        services.pools[poolId] = pool.get();
        m_pools.push_back(std::move(pool));
        return *m_pools.back();
    }
    void Show(std::uint16_t poolId, std::uint16_t maskId)
    {
        services.activePool = poolId;
        services.activeMask = maskId;
    }
    // The first screen item of the object; null when it has none.
    const VTScreenItem* ItemOf(std::uint16_t poolId, std::uint16_t objectId)
    {
        VTScreenItemList& items = screen.GetItems();
        for (std::uint32_t i = 0; i < items.GetCount(); ++i)
            if (items.GetItem(i)->GetPoolObjRef() == VTPoolObjRef(poolId, objectId))
                return items.GetItem(i);
        return nullptr;
    }

    VTScreenManager screen;
    ScreenServices services{screen};
    VTGALWin32 surface;
    RecordingFrameBuffer window;

private:
    std::vector<std::unique_ptr<VTObjectPool>> m_pools;
};

} // namespace vtscreens_test
