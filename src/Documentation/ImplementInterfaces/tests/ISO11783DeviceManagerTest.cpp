// The device manager on the task, listening to a real task controller
// engine: working sets connect, upload and activate their descriptions
// through the engine's own message handling, and what the operator, the
// other tasks and the task controller's status see is read as bytes.
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "TaskFixture.hpp"

#include "FDSRDataObjects/FDSRMeter.hpp"
#include "FDSRDataObjects/FDSRSection.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementInterfaces/ISO11783DeviceManager.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_ProcessDataMessageBase.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TaskController/TaskControllerEngine.hpp"
#include "TestSupport/DdopWriter.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

using testsupport::DdopWriter;

constexpr std::uint16_t kOtherMaker = 111;

// The engine's outgoing messages; only its status is looked at.
class StatusSystem : public TCE_SystemInterface {
public:
    std::uint8_t FindNodeByName(const TCE_NameFields&, std::uint8_t) override { return 254; }
    void SendMessage(TCE_ProcessDataMessageBase* message) override
    {
        Bytes bytes(static_cast<std::size_t>(message->GetDataLength()));
        if (message->Build(bytes.data()) != 0 || bytes.empty() || bytes[0] != 0xFE)
            return;
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lastStatus = bytes;
    }
    bool ControlTimer(bool, std::uint8_t, std::uint16_t, bool) override { return true; }
    Bytes LastStatus()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lastStatus;
    }

private:
    std::mutex m_mutex;
    Bytes m_lastStatus;
};

struct Notice {
    std::uint32_t code;
    Bytes payload;
};

DdopWriter::Name NameOf(std::uint8_t deviceClass, std::uint8_t function = 0, std::uint32_t identity = 7,
                        std::uint16_t maker = kOtherMaker)
{
    return DdopWriter::MakeName(1, 2, 0, deviceClass, function, 0, 0, maker, identity);
}

Bytes Sprayer(std::uint32_t identity = 7, unsigned sections = 3)
{
    return DdopWriter::IsoSprayer(sections, 3000, NameOf(ISO_CLASS_SPRAYERS, 0, identity)).GetBytes();
}

// A working set of one element that only reports its work state.
Bytes BareSystem(std::uint8_t deviceClass, std::uint8_t function)
{
    DdopWriter w;
    w.Add(DdopWriter::Device{.name = NameOf(deviceClass, function)});
    w.Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Tractor", .number = 0, .parent = 0, .children = {2}});
    w.Add(DdopWriter::ProcessData{.id = 2, .ddi = 141, .triggers = 0x08, .designator = "Work"});
    return w.GetBytes();
}

class ISO11783DeviceManagerTest : public TaskFixture {
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        m_userInterface = MsgQCreate(64, 64);
        ASSERT_EQ(MsgQSetName(m_userInterface, "UIKX3Task"), 0);
        m_task->AddConsumer(m_consumer, MT_ISO_DEVICE_STATUS);
        m_engine.SetSystemInterface(&m_system);
        ASSERT_TRUE(m_engine.Start());
        m_engine.OnTimer(TaskControllerEngine::kStartupTimer);
        Start();
        const TCPointerMessage available = TCMakePointerMessage(MT_TC_ENGINE_AVAILABLE, &m_engine);
        Process(available);
        Published();
    }
    void TearDown() override
    {
        TaskFixture::TearDown();
        MsgQDelete(m_userInterface);
    }

    void FromWorkingSet(std::uint8_t node, const Bytes& bytes)
    {
        m_engine.OnISOMessage(ScriptedPgn, node, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }
    void TaskMessage(std::uint8_t node) { FromWorkingSet(node, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF}); }
    // Announces the working set, uploads the pool and activates it, as a
    // working set does once it has the task controller's version.
    void Connect(std::uint8_t node, const Bytes& pool)
    {
        const Bytes master = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_engine.OnISOMessage(TaskControllerEngine::kWorkingSetMasterPGN, node, 8, master.data());
        TaskMessage(node);
        const auto size = static_cast<std::uint32_t>(pool.size());
        FromWorkingSet(node, {0x41, std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                              std::uint8_t(size >> 24), 0xFF, 0xFF, 0xFF});
        Bytes transfer = {0x61};
        transfer.insert(transfer.end(), pool.begin(), pool.end());
        FromWorkingSet(node, transfer);
        FromWorkingSet(node, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    void Deactivate(std::uint8_t node) { FromWorkingSet(node, {0x81, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); }
    // Three ageing ticks in which only the others send their task message.
    void Lose(std::uint8_t node, const std::vector<std::uint8_t>& others)
    {
        for (int tick = 0; tick < 3; ++tick) {
            for (std::uint8_t other : others)
                TaskMessage(other);
            m_engine.OnTimer(TaskControllerEngine::kAgeingTimer);
        }
        ASSERT_EQ(m_engine.CheckPoolActive(node), TCE_RESULT_NO_WORKING_SET);
    }

    std::vector<Notice> Notices()
    {
        std::vector<Notice> notices;
        for (const Bytes& m : Drain(m_userInterface)) {
            EXPECT_EQ(m.size(), sizeof(ISOImplementNoticeMessage));
            std::uint32_t header[2] = {};
            std::memcpy(header, m.data(), sizeof header);
            EXPECT_EQ(header[0], MT_ISO_IMPLEMENT_NOTICE);
            EXPECT_EQ(header[1], 52u);
            std::uint32_t code = 0;
            std::memcpy(&code, m.data() + 20, 4);
            notices.push_back({code, Bytes(m.begin() + 24, m.end())});
        }
        return notices;
    }
    // (node, in use) of each MT_ISO_DEVICE_STATUS, checked whole.
    std::vector<std::pair<int, int>> Statuses()
    {
        std::vector<std::pair<int, int>> statuses;
        for (const Bytes& m : Published()) {
            std::uint32_t header[2] = {};
            std::memcpy(header, m.data(), sizeof header);
            if (header[0] != MT_ISO_DEVICE_STATUS)
                continue;
            EXPECT_EQ(header[1], 24u);
            EXPECT_EQ(m.size(), 24u);
            EXPECT_EQ(Bytes(m.begin() + 16, m.begin() + 20), Bytes(4, 0));
            EXPECT_EQ(Bytes(m.begin() + 22, m.end()), Bytes(2, 0));
            statuses.emplace_back(m[20], m[21]);
        }
        return statuses;
    }
    // Bit 0 of byte 4 of the status the engine broadcasts next.
    bool TaskActive()
    {
        m_engine.OnTimer(TaskControllerEngine::kStatusTimer);
        const Bytes status = m_system.LastStatus();
        EXPECT_EQ(status.size(), 8u);
        return status.size() > 4 && (status[4] & 0x01) != 0;
    }
    void Choose(std::uint8_t node, std::uint8_t answer = 1)
    {
        auto reply = IPCMakeMessage<ISOImplementSelectionMessage>(MT_ISO_IMPLEMENT_SELECTION);
        reply.NoticeCode = 4;
        reply.Answer = answer;
        reply.ChosenNode = node;
        Process(reply);
    }

    ISO_Device* Device(std::uint8_t node)
    {
        for (ISO_Device* device : m_task->GetDeviceManager().GetDevices())
            if (device->GetNode() == node)
                return device;
        return nullptr;
    }
    bool InUse(std::uint8_t node)
    {
        ISO_Device* device = Device(node);
        return device != nullptr && Manager().IsImplementPresent(device) && device->IsActivated();
    }

    static constexpr std::uint32_t ScriptedPgn = 0xCB00;
    static Notice Withdrawn() { return {4, Withdrawal()}; }
    static Bytes Withdrawal()
    {
        Bytes payload(28, 0);
        payload[0] = 1;
        return payload;
    }

    StatusSystem m_system;
    TaskControllerEngine m_engine;
    std::uint32_t m_userInterface = 0;
};

bool operator==(const Notice& a, const Notice& b)
{
    return a.code == b.code && a.payload == b.payload;
}
void PrintTo(const Notice& n, std::ostream* os)
{
    *os << "notice " << n.code << " [";
    for (std::uint8_t b : n.payload)
        *os << int(b) << ' ';
    *os << ']';
}

using StatusList = std::vector<std::pair<int, int>>;

// Two sprayers: the first is in use at once; the second puts both out of
// use and asks the operator, whose answer puts one in use. Then one of the
// two goes, the other or the chosen one.
TEST_F(ISO11783DeviceManagerTest, TheOperatorChoosesAmongTwoSprayers)
{
    for (const bool chosenGoes : {false, true}) {
        SCOPED_TRACE(chosenGoes ? "the chosen one goes" : "the other goes");
        Connect(21, Sprayer(7));
        EXPECT_EQ(Statuses(), (StatusList{{21, 1}}));
        EXPECT_EQ(Notices(), std::vector<Notice>{Withdrawn()});
        EXPECT_TRUE(InUse(21));

        Connect(22, Sprayer(8));
        EXPECT_EQ(Statuses(), (StatusList{{21, 0}}));
        Bytes choice(28, 0);
        choice[0] = 2;
        const Bytes entries = {21, 13, kOtherMaker & 0xFF, kOtherMaker >> 8, 22, 13, kOtherMaker & 0xFF, kOtherMaker >> 8};
        std::copy(entries.begin(), entries.end(), choice.begin() + 2);
        EXPECT_EQ(Notices(), (std::vector<Notice>{{4, choice}}));
        EXPECT_FALSE(InUse(21));
        EXPECT_FALSE(InUse(22));
        EXPECT_TRUE(Manager().GetImplementList().empty());

        // No choice: asked again.
        Choose(22, 0);
        EXPECT_EQ(Notices(), (std::vector<Notice>{{4, choice}}));
        Choose(22);
        EXPECT_EQ(Statuses(), (StatusList{{22, 1}}));
        EXPECT_EQ(Notices(), std::vector<Notice>{Withdrawn()});
        EXPECT_TRUE(InUse(22));
        EXPECT_EQ(Manager().GetImplementList().size(), 1u);
        // A second answer puts no second sprayer in use.
        Choose(21);
        EXPECT_TRUE(Statuses().empty());
        EXPECT_FALSE(InUse(21));

        const std::uint8_t goes = chosenGoes ? 22 : 21;
        const std::uint8_t stays = chosenGoes ? 21 : 22;
        Lose(goes, {stays});
        const std::vector<Notice> notices = Notices();
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.front(), (Notice{7, Bytes(28, 0)}));
        // After it only the withdrawn choice, the same as before.
        for (auto n = notices.begin() + 1; n != notices.end(); ++n)
            EXPECT_EQ(*n, Withdrawn());
        EXPECT_EQ(Statuses(), chosenGoes ? (StatusList{{22, 0}, {21, 1}}) : StatusList{});
        EXPECT_TRUE(InUse(stays));
        EXPECT_EQ(Device(goes), nullptr);
        EXPECT_EQ(Manager().GetImplementList().size(), 1u);

        Deactivate(stays);
        EXPECT_EQ(Statuses(), (StatusList{{stays, 0}}));
        EXPECT_TRUE(Manager().GetImplementList().empty());
        Lose(stays, {});
        Notices();
    }
}

// A tractor is in use beside a sprayer and never counts for the choice;
// another system of its class is not taken at all.
TEST_F(ISO11783DeviceManagerTest, ATractorIsUsedBesideASprayerAndOtherSystemsOfItsClassAreNotTaken)
{
    Connect(30, BareSystem(ISO_CLASS_NON_SPECIFIC, ISO_FUNCTION_TRACTOR));
    Connect(21, Sprayer());
    EXPECT_EQ(Statuses(), (StatusList{{30, 1}, {21, 1}}));
    EXPECT_EQ(Notices(), (std::vector<Notice>{Withdrawn(), Withdrawn()}));
    EXPECT_TRUE(InUse(30));
    EXPECT_TRUE(InUse(21));
    EXPECT_FALSE(Device(30)->Controllable);
    EXPECT_EQ(Device(30)->ImplementType, 1);
    EXPECT_TRUE(Device(30)->GetSections().empty());

    Connect(31, BareSystem(ISO_CLASS_NON_SPECIFIC, 130));
    EXPECT_EQ(Notices(), (std::vector<Notice>{{1, Bytes(28, 0)}, Withdrawn()}));
    EXPECT_EQ(Device(31), nullptr);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(Manager().GetImplementList().size(), 2u);
}

// A description sent again replaces the working set's device: the old one
// is out of use and gone before the new one is built.
TEST_F(ISO11783DeviceManagerTest, ADescriptionSentAgainReplacesTheDevice)
{
    Connect(21, Sprayer());
    Statuses();
    std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
    ASSERT_EQ(m_engine.GetDeviceDescription(21, pool), TCE_RESULT_DONE);
    std::uint32_t taskState = 1;
    m_task->GetDeviceManager().OnPoolActivated(21, pool, &taskState);
    EXPECT_EQ(Statuses(), (StatusList{{21, 0}, {21, 1}}));
    ASSERT_EQ(m_task->GetDeviceManager().GetDevices().size(), 1u);
    EXPECT_EQ(Manager().GetImplementList().size(), 1u);
    EXPECT_TRUE(InUse(21));
}

// Our own make's planter behind address 0xB0 reports no section offsets of
// its own: its sections are laid side by side. Elsewhere a planter keeps the
// offsets it reports.
TEST_F(ISO11783DeviceManagerTest, OurPlanterAtTheSideBySideAddressGetsItsModelCode)
{
    struct Case {
        const char* name;
        std::uint8_t address;
        std::uint16_t maker;
        std::uint32_t modelCode;
    };
    const Case cases[] = {
        {"ours at 0xB0", 0xB0, OwnManufacturerCode, 45},
        {"ours elsewhere", 0xB1, OwnManufacturerCode, 0},
    };
    std::uint32_t identity = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++identity;
        ISO_NAME name;
        ISOBuildNAME(0, 2, 0, ISO_CLASS_PLANTERS_SEEDERS, 128, 0, 0, c.maker, identity, &name);
        const std::uint8_t node = ISOAddInternalNode(c.address, &name, 1, nullptr, ISOGetClientMsgQueue(m_receiver));
        ASSERT_NE(node, ISO_NO_NODE);
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        Advance(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        ASSERT_EQ(ISOGetNodeAddress(node), c.address);
        Connect(node, DdopWriter::IsoSprayer(3, 3000, NameOf(ISO_CLASS_PLANTERS_SEEDERS, 128, identity, c.maker)).GetBytes());
        ASSERT_NE(Device(node), nullptr);
        EXPECT_EQ(Device(node)->ImplementType, 12);
        EXPECT_EQ(Device(node)->ImplementModelCode, c.modelCode);
        Deactivate(node);
    }
}

// The engine counts its "task active" calls: the status bit follows whether
// any device is held, through two activations and their removals and
// through a stop of the implement interfaces.
TEST_F(ISO11783DeviceManagerTest, TheTaskControllersTaskBitIsSetWhileADeviceIsHeld)
{
    EXPECT_FALSE(TaskActive());
    Connect(21, Sprayer(7));
    EXPECT_TRUE(TaskActive());
    Connect(30, BareSystem(ISO_CLASS_NON_SPECIFIC, ISO_FUNCTION_TRACTOR));
    Deactivate(21);
    EXPECT_TRUE(TaskActive());
    Deactivate(30);
    EXPECT_FALSE(TaskActive());

    Connect(22, Sprayer(8));
    EXPECT_TRUE(TaskActive());
    Stop();
    EXPECT_FALSE(TaskActive());
    EXPECT_TRUE(m_task->GetDeviceManager().GetDevices().empty());
}

// Wherever the description keeps the rate, on the boom or on a bin beside
// the boom's sections or under the device, the meter doses over the
// sections of its boom, and the equipment published for the documentation
// lists exactly those sections under that meter.
TEST_F(ISO11783DeviceManagerTest, EveryMeterDosesOverTheSectionsOfItsBoom)
{
    using RateAt = DdopWriter::RateAt;
    struct Case {
        const char* name;
        RateAt rateAt;
        // Element of each meter's rate -> its sections' element numbers.
        std::map<std::uint16_t, std::vector<std::uint16_t>> meters;
    };
    const std::vector<Case> cases = {
        {"rate on the boom", RateAt::Boom, {{1, {2, 3, 4}}}},
        {"bin under the boom beside the sections", RateAt::BinBesideSections, {{30, {2, 3, 4}}}},
        {"bin under the device", RateAt::BinUnderDevice, {{30, {2, 3, 4}}}},
        {"two booms each with its own bin", RateAt::BinPerBoom, {{30, {2, 3, 4}}, {31, {42, 43, 44}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(21, DdopWriter::IsoSprayer(c.rateAt, 3, 6000, NameOf(ISO_CLASS_SPRAYERS)).GetBytes());
        ISO_Device* device = Device(21);
        ASSERT_NE(device, nullptr);
        for (int tick = 0; tick <= ISO_Device::kSettleTicks && !device->Configured; ++tick)
            Advance(ISO_Device::kTimerPeriodMs);
        ASSERT_TRUE(device->Configured);
        Published();
        Manager().CheckForImplementStatusChange(true);

        std::map<std::uint32_t, std::vector<std::uint32_t>> expected; // meter id -> section ids
        for (const auto& [element, sections] : c.meters) {
            const ISO_DeviceMeter* meter = device->FindMeterByElement(element);
            ASSERT_NE(meter, nullptr) << "element " << element;
            std::vector<std::uint32_t>& ids = expected[meter->GetMeterId()];
            for (std::uint16_t number : sections) {
                const ISO_DeviceSection* section = device->FindSectionByElement(number);
                ASSERT_NE(section, nullptr) << "section element " << number;
                ids.push_back(section->GetSectionId());
            }
        }
        std::map<std::uint32_t, std::vector<std::uint32_t>> built;
        for (const auto& meter : device->GetMeterList()) {
            EXPECT_EQ(meter->Kind, 2) << "applied, as the product form says";
            for (const ISO_DeviceSection* section : dynamic_cast<const ISO_DeviceMeter&>(*meter).GetSections())
                built[meter->MeterId].push_back(section->GetSectionId());
        }
        EXPECT_EQ(device->GetMeterList().size(), c.meters.size());
        EXPECT_EQ(built, expected);

        std::map<std::uint32_t, std::vector<std::uint32_t>> published;
        std::vector<std::uint32_t> publishedSections;
        for (const Bytes& m : Published()) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            if (type != MT_IMPLEMENT_DATA_OBJECT)
                continue;
            published.clear();
            publishedSections.clear();
            ImplementInterfacesDataObjectReader reader(m.data());
            for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList()) {
                if (equipment->EquipmentId != device->ImplementId)
                    continue;
                for (const FDSRMeter* meter : equipment->GetMeterList())
                    published[meter->MeterId] = meter->SectionIds;
                for (const FDSRSection* section : equipment->GetSectionList())
                    publishedSections.push_back(section->SectionId);
            }
        }
        EXPECT_EQ(published, expected);
        std::vector<std::uint32_t> all;
        for (const auto& [id, sections] : expected)
            all.insert(all.end(), sections.begin(), sections.end());
        std::sort(all.begin(), all.end());
        std::sort(publishedSections.begin(), publishedSections.end());
        EXPECT_EQ(publishedSections, all);

        Deactivate(21);
        Published();
        Notices();
    }
}

// Notice 6: from a build the display cannot use (the device is not kept)
// and from a description the task controller refused.
TEST_F(ISO11783DeviceManagerTest, ADescriptionProblemIsANoticeForTheOperator)
{
    Connect(21, Sprayer(7, 17));
    Bytes problem(28, 0);
    problem[0] = 7;
    EXPECT_EQ(Notices(), (std::vector<Notice>{{6, problem}, Withdrawn()}));
    EXPECT_EQ(Device(21), nullptr);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_FALSE(TaskActive());

    auto refused = IPCMakeMessage<TCPoolActivationFailedMessage>(MT_TC_POOL_ACTIVATION_FAILED);
    refused.IndustryGroup = 2;
    refused.ManufacturerCode = 0x0123;
    refused.IdentityNumber = 0x0A0B0C;
    refused.DeviceClass = 6;
    refused.ObjectPoolError = 4;
    refused.ParentObjectId = 4;
    refused.FaultingObjectId = 0x0203;
    Process(refused);
    const Bytes forwarded = {0x23, 0x01, 2, 0, 0x0C, 0x0B, 0x0A, 0, 6, 4, 0x03, 0x02};
    Bytes payload(28, 0);
    std::copy(forwarded.begin(), forwarded.end(), payload.begin());
    EXPECT_EQ(Notices(), (std::vector<Notice>{{6, payload}}));
    // A message cut short is no notice.
    Process(&refused, sizeof refused - 1);
    EXPECT_TRUE(Notices().empty());
}

// The task controller's thread connects and removes working sets and
// delivers their values while the task handles its timers and the
// operator's answers: every change is made under the model lock.
TEST_F(ISO11783DeviceManagerTest, WorkingSetsComeAndGoWhileTheTaskRuns)
{
    std::atomic<bool> running{true};
    std::thread taskController([&] {
        for (int round = 0; round < 40; ++round) {
            Connect(21, Sprayer(7));
            Connect(22, Sprayer(8));
            for (std::uint16_t s = 0; s < 3; ++s) {
                const auto element = static_cast<std::uint8_t>(2 + s);
                FromWorkingSet(21, {std::uint8_t(0x03 | element << 4), 0, 141, 0, 1, 0, 0, 0});
            }
            Deactivate(21);
            Deactivate(22);
        }
        running = false;
    });
    while (running) {
        Advance(200);
        Choose(22);
        Published();
        Notices();
    }
    taskController.join();
    EXPECT_TRUE(m_task->GetDeviceManager().GetDevices().empty());
    EXPECT_TRUE(Manager().GetImplementList().empty());
}

} // namespace
