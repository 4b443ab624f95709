#pragma once

#include "BusinessLogicTaskFixture.hpp"
#include "CurrentSetup.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "IPC/ClientAssociation.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SentImages.hpp"
#include "TestSupport/HistoryText.hpp"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The business logic task with the inputs of the headland-turn automation,
// posted as the vehicle gateway, the pages and track and error send them,
// and the steps that bring the automation to each of its states.
namespace gdrbltest {

constexpr std::uint32_t DISABLED = MISSIONAUTOMATION_DISABLE;
constexpr std::uint32_t READY = MISSIONAUTOMATION_READYTOENABLE;
constexpr std::uint32_t ENABLED = MISSIONAUTOMATION_ENABLED;
constexpr std::uint32_t ACTIVE = MISSIONAUTOMATION_ACTIVE;

inline std::string AutomationLog()
{
    return testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log iVRA"));
}

// What the sequences send to their own task's queue: only their validity
// reports, which the tests post themselves when they need them.
class OwnQueue : public ClientAssociation {
public:
    OwnQueue() : ClientAssociation(0) {}
    std::uint32_t SendMessage(const void* message, std::int32_t, std::uint32_t) override
    {
        std::uint32_t report = 0;
        std::memcpy(&report, static_cast<const std::uint8_t*>(message) + 20, sizeof report);
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.push_back(report);
        return SC_SUCCESS;
    }
    std::vector<std::uint32_t> Reports() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::uint32_t> m_reports;
};

// The vehicle gateway's, the pages' and track and error's inputs of the
// automation, posted to the task's queue as they send them.
class MissionAutomationFixture : public BusinessLogicTaskTest {
protected:
    void Message(const Bytes& bytes) { Post(bytes.data(), bytes.size()); }
    void Facilities(std::uint32_t bits)
    {
        Message(ImageBuilder(MT_MA_VEHICLE_FACILITIES, 36).Put(20, bits).Put<std::uint8_t>(24, 1));
    }
    void ExitCode(std::uint32_t permission, std::uint32_t code)
    {
        Message(ImageBuilder(MT_MA_VEHICLE_EXIT_CODE, 28).Put(20, permission).Put(24, code));
    }
    // The sequences' validity: 1 not valid, 2 valid.
    void Validity(std::uint32_t report) { Message(ImageBuilder(MT_MA_STATE_CHANGE, 28).Put(20, report)); }
    void Page(std::uint32_t event)
    {
        Message(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48).Put(20, event));
    }
    void EnableButton() { Page(UI_MA_ENABLE_BTN_PRESSED); }
    void Resume() { Message(ImageBuilder(MT_MA_RESUME_BTN_PRESSED, 24).Put<std::uint8_t>(20, 1)); }
    void Presence(std::uint8_t present)
    {
        Message(ImageBuilder(MT_MA_OPERATOR_PRESENSE, 24).Put(20, present));
    }
    void NetworkLost(std::uint8_t lost)
    {
        Message(ImageBuilder(MT_MA_NETWORK_COMMUNICATION_LOST, 24).Put(20, lost));
    }
    void Steering(std::uint32_t state) { Message(ImageBuilder(MT_RVX_STATUS, 24).Put(20, state)); }
    void MachineSettings(double radius, std::uint8_t sensitivity, std::uint32_t type = MT_GDR_UI_UPDATE)
    {
        Message(ImageBuilder(type, 40)
                    .Put<std::uint32_t>(20, UI_MA_MACHINE_SETTINGS)
                    .Put(24, radius)
                    .Put(32, sensitivity));
    }
    void Drive(const TrackData::Fix& fix)
    {
        const auto update = data.Publish(fix);
        Post(update.data(), update.size());
    }
    // An RTK fix on the line, inside a field with its headland.
    static TrackData::Fix Good()
    {
        TrackData::Fix fix;
        fix.onLine = 1;
        fix.differentialType = 7;
        fix.fieldBoundary = 1;
        fix.headlandBoundary = 1;
        return fix;
    }
    void SelectNames()
    {
        setup.EquipmentChanged(true).Write([](CSDRDataObjectWriter& w) {
            w.SetMachineNameERID(Id(1));
            w.SetImplementNameERID(Id(2), 1);
        });
        SetupData();
    }
    // Everything the automation needs but the vehicle's offer.
    void AllButFacilities(std::uint32_t permission, std::uint32_t exitCode)
    {
        SelectNames();
        TrackingMode(2.0);
        ExitCode(permission, exitCode);
        Validity(2);
        Drive(Good());
    }
    std::uint32_t State() { return task->GetIVRAMode().GetState(); }
    void ReachReady(std::uint32_t permission = 0, std::uint32_t exitCode = GDRBLiVRAMode::EXIT_CODE_UNKNOWN)
    {
        Facilities(facilities);
        AllButFacilities(permission, exitCode);
        ASSERT_EQ(State(), READY) << AutomationLog();
        Take();
    }
    void ReachEnabled()
    {
        ASSERT_NO_FATAL_FAILURE(ReachReady());
        EnableButton();
        ASSERT_EQ(State(), ENABLED);
        Take();
    }
    void ReachActive()
    {
        ASSERT_NO_FATAL_FAILURE(ReachEnabled());
        Resume();
        ASSERT_EQ(State(), ACTIVE) << AutomationLog();
        // The engaged tone's 500 ms.
        Advance(Task::TONE_DELAY_MS, 1);
        Take();
    }

    void SetUp() override
    {
        BusinessLogicHistory("Business logic Debug Log iVRA").ResetAndStart();
        BusinessLogicTaskTest::SetUp();
        // The task waits for its next message: it sees the sink from then on.
        Sequences().SetClient(SequenceManager::CLIENT_BUSINESS_LOGIC, &ownQueue);
    }
    SequenceManager& Sequences() { return task->GetIVRAMode().GetSequenceManager(); }

    OwnQueue ownQueue;
    // What the vehicle offers when the automation gets ready.
    std::uint32_t facilities = 1;
    TrackData data;
};

} // namespace gdrbltest
