#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"

namespace vtobjects_test {

// Stands in for the server: records what the objects ask of it.
class FakeServices : public VTObjectServices {
public:
    FakeServices() { VTSetObjectServices(this); }
    ~FakeServices() override { VTSetObjectServices(nullptr); }

    void Invalidate(std::uint32_t flags) override { invalidations.push_back(flags); }
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        auto it = pools.find(poolId);
        return it == pools.end() ? nullptr : it->second;
    }
    void SendMessage(VTMessage& message) override { sentTo.push_back(message.GetSource()); }
    std::uint32_t SendNack(std::uint32_t pgn, std::uint32_t nodeHandle) override
    {
        nacks.push_back({pgn, nodeHandle});
        return 0;
    }
    void ChangeActivePool(std::uint32_t, std::uint16_t, std::uint16_t) override {}
    void EndOperatorInput(std::uint32_t) override {}
    void MatchWorkingSetMembers() override { ++memberMatches; }
    bool InvalidateUsersOf(const VTPoolObjRef&) override { return shown; }
    bool IsObjectShown(const VTPoolObjRef&) override { return shown; }
    bool InvalidateItemsOf(const VTPoolObjRef&) override { return shown; }
    bool InvalidateChildArea(const VTPoolObjRef&, const VTRect& relative) override
    {
        childAreas.push_back(relative);
        return shown;
    }
    void HideKeyboard() override { ++keyboardHides; }
    void ClosePad() override { ++padCloses; }
    void PlayEnterClick() override { ++clicks; }
    bool LayoutShowsActiveMaskIn(std::uint32_t) override { return layoutShowsMask; }

    bool shown = true;
    bool layoutShowsMask = false;
    std::map<std::uint16_t, VTObjectPool*> pools;
    std::vector<std::uint32_t> invalidations;
    std::vector<std::uint32_t> sentTo;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nacks;
    std::vector<VTRect> childAreas;
    int memberMatches = 0;
    int keyboardHides = 0;
    int padCloses = 0;
    int clicks = 0;
};

// Events an object raised, in order, besides running its macros.
template <typename Base> class Recording : public Base {
public:
    explicit Recording(std::uint8_t type) : m_type(type) {}
    std::uint8_t GetType() const override { return m_type; }
    void OnEvent(std::uint8_t eventId) override
    {
        events.push_back(eventId);
        Base::OnEvent(eventId);
    }
    void SetSizeForTest(std::uint16_t width, std::uint16_t height) { this->SetSize(width, height); }
    std::vector<std::uint8_t> events;

private:
    std::uint8_t m_type;
};

class TestDisplayable : public Recording<VTDisplayable> {
public:
    explicit TestDisplayable(std::uint8_t type = VT_TYPE_OUTPUT_STRING) : Recording(type) {}
};

class TestParent : public Recording<VTParent> {
public:
    explicit TestParent(std::uint8_t type = VT_TYPE_CONTAINER) : Recording(type) {}
    std::uint64_t GetAllowedChildTypes() const override { return allowed; }
    std::uint64_t allowed = ~0ull;
};

class ScriptedMacro : public VTMacro {
public:
    explicit ScriptedMacro(std::function<void()> script) : m_script(std::move(script)) {}
    std::uint32_t Execute() override
    {
        m_script();
        return 0;
    }

private:
    std::function<void()> m_script;
};

template <typename T> T* Add(VTObjectPool& pool, std::uint16_t id, T* object)
{
    object->SetObjectId(id);
    pool.InsertObject(object);
    return object;
}

inline VTSmallMessage Message(std::vector<std::uint8_t> bytes, std::int32_t kind = VT_MSG_KIND_ECU_TO_VT,
                              std::uint32_t source = 40)
{
    VTSmallMessage message;
    message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kind);
    message.SetSource(source);
    return message;
}

// Every test starts from the display's defaults and an idle macro chain.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMetricsReset();
        VTMacroResetStateForTest();
        VTPressedButtonRecord() = VTPoolObjRef();
        VTOpenDropDownRecord() = VTPoolObjRef();
    }
    void TearDown() override
    {
        VTMetricsReset();
        VTOpenDropDownRecord() = VTPoolObjRef();
    }

    FakeServices services;
};

} // namespace vtobjects_test
