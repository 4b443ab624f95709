// A rate controller on the implement bus of the program's real tasks: a
// simulated sprayer is configured and documented, then disappears from the
// bus; the display asks for it again and field documentation loses it. Driven
// across a field's prescription map, the sprayer is sent each zone's rate.
// The rate-controller family's sprayer mode is documented with the meter
// and sections its controller configures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_OperationInterface.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "CSDR/CSDRIds.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FDSRDataObjects/FDSRContextControllerSettings.hpp"
#include "FDSRDataObjects/FDSRContextData.hpp"
#include "FDSRDataObjects/FDSRContextKey.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "TestSupport/ImplementPeers/ImplementPeers.hpp"
#include "TestSupport/ImplementPeers/RateControllerPeers.hpp"
#include "TestSupport/ImplementPeers/SerialPeers.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "FDSR/FDSRTask.hpp"
#include "MapLogging/MapLoggingTask.hpp"
#include "RecordingSource/RecordingSourceTask.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "MapBasedControl/MBCTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRContextPrescription.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PtyPair.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/TestField.hpp"

#include "InProcessProgram.hpp"
#include "NmeaReceiver.hpp"

namespace {

using testsupport::ImplementPeer;
using testsupport::PeerFrame;
using testsupport::RateControllerPeer;
using testsupport::SerialPeer;
using Payload = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kImplementBus = 1;
constexpr std::uint32_t kProprietaryA = 0xEF;
constexpr Payload kRequestAll60 = {0x4F, 0x88, 0xFE, 0xFE, 0, 0, 0, 0};
constexpr Payload kRequestAll61 = {0x4B, 0x86, 0xFE, 0xFE, 0, 0, 0, 0};

// A simulated controller plugged into the program's virtual implement bus.
// The peer is thread-free: what it hears waits in the bus port's inbox and
// reaches it, with the program's time, when the test calls Step between
// steps of the clock. Unplugging it keeps the display's frames coming (they
// are recorded) and lets nothing through in either direction.
template <typename PeerType> class PeerOnTheBus {
public:
    struct Sent {
        std::uint32_t atMs;
        Payload data;
    };

    explicit PeerOnTheBus(const typename PeerType::Options& options)
        : m_bus(kImplementBus), m_peer(options, [this](const PeerFrame& f) { Send(f); })
    {
        ClaimAddress();
    }

    void Step(std::uint32_t nowMs)
    {
        for (const CanWireFrame& frame : m_bus.TakeAll()) {
            const std::uint8_t format = (frame.id >> 16) & 0xFF;
            const std::uint8_t destination = (frame.id >> 8) & 0xFF;
            if (format != kProprietaryA || destination != m_peer.Address())
                continue;
            PeerFrame heard;
            heard.source = frame.id & 0xFF;
            heard.destination = destination;
            heard.priority = (frame.id >> 26) & 0x7;
            heard.length = frame.length;
            heard.data = frame.data;
            m_fromDisplay.push_back({nowMs, frame.data});
            if (m_plugged)
                m_peer.Receive(heard);
        }
        if (m_started)
            m_peer.Tick(nowMs - m_nowMs);
        m_started = true;
        m_nowMs = nowMs;
    }
    void Unplug() { m_plugged = false; }

    // The display's frames to the controller, in order, with the time each
    // was taken off the bus.
    const std::vector<Sent>& FromDisplay() const { return m_fromDisplay; }
    const PeerType& Peer() const { return m_peer; }
    // When the controller's last frame went onto the bus.
    std::optional<std::uint32_t> LastSentMs() const { return m_lastSentMs; }

private:
    void Send(const PeerFrame& f)
    {
        if (!m_plugged)
            return;
        m_bus.Send(static_cast<std::uint32_t>(f.priority) << 26 | kProprietaryA << 16 |
                       static_cast<std::uint32_t>(f.destination) << 8 | f.source,
                   std::span<const std::uint8_t>(f.data.data(), f.length));
        m_lastSentMs = m_nowMs;
    }
    // Its NAME on the bus, as a rate controller of the agricultural industry
    // group that keeps its address.
    void ClaimAddress()
    {
        const std::uint64_t name = 5100u | std::uint64_t(33) << 21 | std::uint64_t(130) << 40 |
                                   std::uint64_t(2) << 60;
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(name >> (8 * i));
        m_bus.Send(6u << 26 | 0xEEu << 16 | 0xFFu << 8 | m_peer.Address(), std::span<const std::uint8_t>(bytes, 8));
    }

    VirtualCanPeer m_bus;
    PeerType m_peer;
    bool m_plugged = true;
    bool m_started = false;
    std::uint32_t m_nowMs = 0;
    std::optional<std::uint32_t> m_lastSentMs;
    std::vector<Sent> m_fromDisplay;
};
using ControllerOnTheBus = PeerOnTheBus<ImplementPeer>;

// A simulated serial device at the master end of the line the program has
// as its first serial port, kept in time with the program like the bus
// controllers.
class DeviceOnTheLine {
public:
    DeviceOnTheLine(testsupport::PtyPair& line, const SerialPeer::Options& options)
        : m_line(line), m_peer(SerialPeer::Make(options, [this](const SerialPeer::Bytes& bytes) {
              m_line.Send(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
          }))
    {
    }
    bool Ok() const { return m_peer != nullptr; }
    void Step(std::uint32_t nowMs)
    {
        const std::string heard = m_line.Receive();
        if (!heard.empty())
            m_peer->Receive(SerialPeer::Bytes(heard.begin(), heard.end()));
        if (m_started)
            m_peer->Tick(nowMs - m_nowMs);
        m_started = true;
        m_nowMs = nowMs;
    }

private:
    testsupport::PtyPair& m_line;
    std::unique_ptr<SerialPeer> m_peer;
    bool m_started = false;
    std::uint32_t m_nowMs = 0;
};

// A consumer of one task's publications of a data object, each handed over
// as it arrives: the producer reuses its copies a few publications on.
class Subscription {
public:
    Subscription(const char* producer, std::uint32_t type) : m_type(type)
    {
        m_subscribed = m_consumer.Subscribe(producer, type);
    }

    bool Subscribed() const { return m_subscribed; }
    // Before the program is stopped.
    void Unsubscribe() { m_consumer.Unsubscribe(); }
    void Take(const std::function<void(const std::uint8_t*)>& read)
    {
        std::uint8_t m[512];
        for (int n; (n = MsgQReceive(m_consumer.Queue(), m, sizeof m, 0)) > 0;)
            if (IPCMessage(m, std::size_t(n)).Type() == m_type)
                read(m);
    }

private:
    ProgramConsumer m_consumer{64, 64};
    std::uint32_t m_type;
    bool m_subscribed = false;
};

// What one implement data publication says of the sprayer.
struct ImplementPublication {
    std::uint32_t atMs = 0;
    bool equipmentStatus = false;
    bool sprayer = false;
    std::size_t meters = 0;
    std::size_t sections = 0;
};

ImplementPublication ReadImplementData(const std::uint8_t* message, std::uint32_t nowMs)
{
    ImplementInterfacesDataObjectReader reader(message);
    ImplementPublication p;
    p.atMs = nowMs;
    p.equipmentStatus = reader.GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList()) {
        if (equipment->ImplementType != 3)
            continue;
        p.sprayer = true;
        p.meters = equipment->GetMeterList().size();
        p.sections = equipment->GetSectionList().size();
    }
    return p;
}

// What one publication of field documentation's run-time data holds of the
// implements' values: the implement point's speed and the measured values.
struct RunTimePublication {
    std::uint32_t atMs = 0;
    float implementSpeed = -1.0f;
    std::size_t measured = 0;
    // The valid measured values, each in its own unit.
    std::vector<double> measuredValues;
};

RunTimePublication ReadRunTimeData(const std::uint8_t* message, std::uint32_t nowMs)
{
    FDSRRunTimeDataObjectReader reader(message);
    RunTimePublication p;
    p.atMs = nowMs;
    FDSRRuntimeNavigationSet set;
    if (reader.GetNavigationSet(set))
        p.implementSpeed = set[2].Speed;
    std::vector<FDSRMeasuredElement*> measured;
    if (reader.GetMeasuredElements(measured))
        p.measured = measured.size();
    for (const FDSRMeasuredElement* element : measured)
        if (const VariableNumber* value = element->GetNumber(); value != nullptr && value->IsValid())
            p.measuredValues.push_back(value->GetSourceValue());
    return p;
}

// Map-based control's rate data, as its task would post them once a
// second: no prescription, a receiver standing still.
class RateData {
public:
    RateData()
    {
        m_region.SetName("CabshellProgramTestRateRegion");
        m_partition = m_region.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "CabshellProgramTestRatePart");
        m_ready = m_region.Create() == SC_SUCCESS;
        if (!m_ready)
            return;
        m_rates = std::make_unique<MBCRateDataObject>(nullptr, m_partition);
        MapLoggingRxPointDataObjectWriter writer(&m_rates->GetRxPoint());
        m_ready = writer.SetNavigationSet(FDSRRuntimeNavigationSet{});
    }
    bool Ready() const { return m_ready; }
    // Map-based control's own rhythm: the receiver point map logging has
    // just published goes out at once with the rates.
    void Post(const FDSRRuntimeNavigationSet& receiver)
    {
        {
            MapLoggingRxPointDataObjectWriter writer(&m_rates->GetRxPoint());
            writer.SetNavigationSet(receiver);
        }
        if (!m_stopped)
            Send();
    }
    // Before the program stops: its queue goes with it.
    void Stop() { m_stopped = true; }
    // Posts an update when a second has passed since the last, until
    // stopped.
    void Step(std::uint32_t nowMs)
    {
        if (m_stopped || (m_posted && nowMs - m_lastMs < 1000))
            return;
        Send();
        m_posted = true;
        m_lastMs = nowMs;
    }

private:
    void Send()
    {
        m_rates->SetChangeCount(++m_count);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_MBC_RATE_DATA);
        update.Key = m_count;
        update.DataObject = m_rates.get();
        EXPECT_EQ(MsgQSend(MsgQFindByName("FdImplementInterfacesQ"), &update, sizeof update, 1000), 0);
    }

    SharedDataRegion m_region;
    MemoryPartition* m_partition = nullptr;
    std::unique_ptr<MBCRateDataObject> m_rates;
    bool m_ready = false;
    bool m_posted = false;
    bool m_stopped = false;
    std::uint32_t m_lastMs = 0;
    std::uint32_t m_count = 0;
};

bool IsRequestAll(const ControllerOnTheBus::Sent& s)
{
    return s.data == kRequestAll60 || s.data == kRequestAll61;
}

}  // namespace

TEST(ImplementProgram, ASprayerThatDisappearsIsAskedAgainAndLeavesTheDocumentation)
{
    testsupport::TempDir root("implementprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_IMPLEMENT_INTERFACES_MAIN | COMP_FDSR_BL_TASK));

    ImplementPeer::Options options;
    options.sections = 5;
    options.widthMm = 3000;
    ControllerOnTheBus sprayer(options);
    RateData rates;
    ASSERT_TRUE(rates.Ready());
    Subscription implementData("FdImplementInterfacesQ", MT_IMPLEMENT_DATA_OBJECT);
    Subscription runTimeData("FdFDSRQ", MT_FDSR_RUNTIME_DATA);
    ASSERT_TRUE(implementData.Subscribed());
    ASSERT_TRUE(runTimeData.Subscribed());
    std::vector<ImplementPublication> published;
    std::vector<RunTimePublication> documented;
    // Everything outside the program keeps time with it.
    const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(
            [&] {
                const std::uint32_t now = program.NowMs();
                sprayer.Step(now);
                rates.Step(now);
                implementData.Take([&](const std::uint8_t* m) { published.push_back(ReadImplementData(m, now)); });
                runTimeData.Take([&](const std::uint8_t* m) { documented.push_back(ReadRunTimeData(m, now)); });
                return done();
            },
            limitMs);
    };

    // After the detection delay the sprayer is published with its meter
    // and five sections, and while it answers its ground speed (10 km/h)
    // reaches the documented implement point.
    ASSERT_TRUE(drive([&] { return !published.empty() && published.back().sprayer; }, 60000));
    EXPECT_EQ(published.back().meters, 1u);
    EXPECT_EQ(published.back().sections, 5u);
    ASSERT_TRUE(drive(
        [&] { return !documented.empty() && std::fabs(documented.back().implementSpeed - 10.0f) < 1e-3f; }, 30000))
        << (documented.empty() ? -1.0f : documented.back().implementSpeed);
    EXPECT_GT(documented.back().measured, 0u);

    // It disappears. Six seconds after its last frame the display asks for
    // it again, and not before.
    sprayer.Unplug();
    const std::size_t whileSilent = published.size();
    const std::uint32_t last = *sprayer.LastSentMs();
    const std::size_t before = sprayer.FromDisplay().size();
    ASSERT_TRUE(drive(
        [&] {
            const auto& sent = sprayer.FromDisplay();
            return sent.size() >= before + 2 && IsRequestAll(sent[sent.size() - 1]) &&
                   IsRequestAll(sent[sent.size() - 2]);
        },
        30000));
    std::vector<Payload> asked;
    for (std::size_t i = before; i < sprayer.FromDisplay().size(); ++i) {
        const ControllerOnTheBus::Sent& s = sprayer.FromDisplay()[i];
        if (!IsRequestAll(s))
            continue;
        EXPECT_GE(s.atMs - last, 6000u) << "asked again too early";
        asked.push_back(s.data);
    }
    EXPECT_EQ(asked, (std::vector<Payload>{kRequestAll60, kRequestAll61}));

    // The next rate tick publishes the equipment change without the
    // sprayer; field documentation then holds none of its values.
    // (The requests leave through the stack's next pass, so they may be
    // seen a step after the publication.)
    ASSERT_TRUE(drive([&] { return published.size() > whileSilent; }, 30000));
    const ImplementPublication& lost = published[whileSilent];
    EXPECT_GE(lost.atMs - last, 6000u) << "published while the sprayer was only silent";
    EXPECT_TRUE(lost.equipmentStatus);
    EXPECT_FALSE(lost.sprayer);
    const std::uint32_t lostAt = lost.atMs;
    const auto after = [&] {
        std::size_t n = 0;
        for (const RunTimePublication& p : documented)
            n += p.atMs > lostAt ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(drive([&] { return after() >= 2; }, 30000));
    for (const RunTimePublication& p : documented) {
        if (p.atMs <= lostAt)
            continue;
        EXPECT_EQ(p.implementSpeed, 0.0f);
        EXPECT_EQ(p.measured, 0u);
    }

    rates.Stop();
    implementData.Unsubscribe();
    runTimeData.Unsubscribe();
    QuitAsTheWindowCloses();
    EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

// The controller of the family as `implement_sim --family krc --mode 0
// --sections 5 --width 3000` runs it: the published equipment holds its
// one meter in the sprayer's rate representation and unit, and the five
// sections its layout gives, side by side across 15 m.
TEST(ImplementProgram, TheRateControllerFamilysSprayerModeIsDocumentedWithItsMeterAndSections)
{
    testsupport::TempDir root("implementprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_IMPLEMENT_INTERFACES_MAIN | COMP_FDSR_BL_TASK));

    RateControllerPeer::Options options;
    options.family = RateControllerPeer::Family::RateController;
    options.model = 0;
    options.sections = 5;
    options.sectionWidthMm = 3000;
    PeerOnTheBus<RateControllerPeer> controller(options);
    RateData rates;
    ASSERT_TRUE(rates.Ready());
    Subscription implementData("FdImplementInterfacesQ", MT_IMPLEMENT_DATA_OBJECT);
    ASSERT_TRUE(implementData.Subscribed());
    struct Meter {
        std::uint32_t kind = 0;
        std::int32_t representation = 0;
        std::string unit;
        std::size_t sections = 0;
    };
    struct Equipment {
        std::vector<Meter> meters;
        std::size_t sections = 0;
        double widthMm = 0.0;
    };
    std::optional<Equipment> krc;
    const auto read = [&](const std::uint8_t* message) {
        ImplementInterfacesDataObjectReader reader(message);
        for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList()) {
            if (equipment->ImplementType != 16)
                continue;
            Equipment e;
            for (const FDSRMeter* meter : equipment->GetMeterList())
                e.meters.push_back({meter->MeterType, meter->RepresentationTag, meter->UnitDomainId,
                                    meter->SectionIds.size()});
            e.sections = equipment->GetSectionList().size();
            if (equipment->Settings.WorkingWidth.GetValueInUnit(&e.widthMm, "mm") != SC_SUCCESS)
                e.widthMm = -1.0;
            krc = e;
        }
    };
    const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(
            [&] {
                const std::uint32_t now = program.NowMs();
                controller.Step(now);
                rates.Step(now);
                implementData.Take(read);
                return done();
            },
            limitMs);
    };

    ASSERT_TRUE(drive([&] { return krc.has_value() && krc->sections >= 5; }, 60000))
        << testsupport::HistoryText(ImplementInterfacesLog());
    ASSERT_EQ(krc->meters.size(), 1u);
    EXPECT_EQ(krc->meters[0].kind, 2u);
    EXPECT_EQ(krc->meters[0].representation, 50);
    EXPECT_EQ(krc->meters[0].unit, "ml1ha-1");
    EXPECT_EQ(krc->meters[0].sections, 5u);
    EXPECT_EQ(krc->sections, 5u);
    EXPECT_NEAR(krc->widthMm, 15000.0, 1.0);

    rates.Stop();
    implementData.Unsubscribe();
    QuitAsTheWindowCloses();
    EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

TEST(ImplementProgram, ASerialConsoleTheDocumentationNamesIsDetectedAndItsRateRead)
{
    testsupport::TempDir root("implementprogram");
    testsupport::PtyPair line;
    ASSERT_TRUE(line.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareFirstPortRoot(root, line));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_IMPLEMENT_INTERFACES_MAIN | COMP_FDSR_BL_TASK));

    // A type-18 console on the line: its section, state and actual-rate
    // sentences (12.5) once a second.
    SerialPeer::Options options;
    options.type = 18;
    DeviceOnTheLine console(line, options);
    ASSERT_TRUE(console.Ok());

    // What the operator set up for a field and task before: an application
    // run by that console (model 18, a liquid) on the first port.
    const SetupFarm farm = NewSetupFarm({"North 40"});
    BDC_ERID task;
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        ASSERT_EQ(BDC_SetupRoot::GetStatic()->NewTask("spraying", task), 0u);
    }
    {
        FDSRContextKey query;
        FDSRContextKey file;
        FDSRContextData record;
        query.SetFieldERID(farm.fields[0]);
        query.SetTaskERID(task);
        file = query;
        FDSRContextControllerSettings controller;
        controller.SetControllerType(18);
        controller.SetModelType(18);
        controller.SetComPort(FDSR::FDSR_BUS_TYPE_COM_PORT_1);
        controller.SetMaterialType(1);
        FDSRProductAppContext* application = record.GetProductAppContext(FDSR_OP_TASK_TYPE_APPLICATION_1);
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(application->SetControllerSettings(controller));
        ComponentContextData store(CONTEXT_DATA_FDSR, &query, &file, &record);
        ASSERT_EQ(store.Save(true), SC_SUCCESS);
    }

    RateData rates;
    ASSERT_TRUE(rates.Ready());
    Subscription runTimeData("FdFDSRQ", MT_FDSR_RUNTIME_DATA);
    ASSERT_TRUE(runTimeData.Subscribed());
    std::vector<RunTimePublication> documented;
    const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(
            [&] {
                const std::uint32_t now = program.NowMs();
                console.Step(now);
                rates.Step(now);
                runTimeData.Take([&](const std::uint8_t* m) { documented.push_back(ReadRunTimeData(m, now)); });
                return done();
            },
            limitMs);
    };

    // Selecting the field and task brings the application and its console
    // back; the console is detected and the rate it reads is documented.
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(task));
    const auto rateRead = [&] {
        for (const RunTimePublication& p : documented)
            for (double value : p.measuredValues)
                if (std::fabs(value - 12.5) < 1e-9)
                    return true;
        return false;
    };
    ASSERT_TRUE(drive(rateRead, 60000)) << testsupport::HistoryText(ImplementInterfacesLog());
    std::string history;
    EXPECT_TRUE(DriveUntilLogged(
        program, {"FdImplementInterfacesQ"},
        [&] {
            history = testsupport::HistoryText(ImplementInterfacesLog());
            return history.find("STATUS - ProcessRS232Controllers() - RS232 ADD - Op 8 - Cntr 18 - COM 1") !=
                       std::string::npos &&
                   history.find(", Type 18 (Swath Incapable)") != std::string::npos;
        },
        30000))
        << history;

    rates.Stop();
    runTimeData.Unsubscribe();
    QuitAsTheWindowCloses();
    EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

TEST(ImplementProgram, TheMapLoggingPointsOfADocumentedDriveAreLoggedWithTheDistanceDriven)
{
    testsupport::TempDir root("implementprogram");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    // A card to document on.
    std::filesystem::create_directories(root.Path() / "Hard Disk");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(
        BootUntilRunning(program, COMP_IMPLEMENT_INTERFACES_MAIN | COMP_FDSR_BL_TASK | COMP_MAP_LOGGING_TASK));

    ImplementPeer::Options options;
    options.sections = 5;
    options.widthMm = 3000;
    ControllerOnTheBus sprayer(options);
    RateData rates;
    ASSERT_TRUE(rates.Ready());
    Subscription receiverPoints("FdMapLoggingQ", MT_RX_POINT_DATA);
    Subscription points("FdMapLoggingQ", MT_POINT_DATA);
    ASSERT_TRUE(receiverPoints.Subscribed());
    ASSERT_TRUE(points.Subscribed());
    struct Point {
        bool logged = false;
        float distance = 0.0f; // cm since the point before, at the implement
    };
    std::vector<Point> published;
    const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(
            [&] {
                sprayer.Step(program.NowMs());
                // The test stands in for map-based control with rate data
                // whose frequency validator is always due, so that every
                // point is logged (the task passes map logging's own on).
                receiverPoints.Take([&](const std::uint8_t* m) {
                    FDSRRuntimeNavigationSet set;
                    if (MapLoggingRxPointDataObjectReader(m).GetNavigationSet(set))
                        rates.Post(set);
                });
                points.Take([&](const std::uint8_t* m) {
                    MapLoggingPointDataObjectReader reader(m);
                    Point p;
                    p.logged = reader.GetPointObject() != nullptr &&
                               (reader.GetPointObject()->GetFlags() & MAP_LOGGING_POINT_LOG) != 0;
                    FDSRRuntimeNavigationSet set;
                    if (FDSRRunTimeDataObjectReader(reader.GetRunTimeData()).GetNavigationSet(set))
                        p.distance = set[2].DeltaDistance;
                    published.push_back(p);
                });
                return done();
            },
            limitMs);
    };

    // A field and a task whose application sprays a tank mix, so that the
    // sprayer's application lacks nothing once it is detected and the
    // recording goes on (a tillage task would stop it there, however soon
    // that comes).
    const SetupFarm farm = NewSetupFarm({"North 40"});
    BurndownSpray spraying;
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        ASSERT_NO_FATAL_FAILURE(NewBurndownSpray(*BDC_SetupRoot::GetStatic(), spraying));
    }
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(spraying.task));
    // The operator records by hand.
    {
        auto source = IPCMakeMessage<IPCUInt32Message>(MT_RECORDING_SOURCE_SELECTION);
        source.Value = RECORDING_SOURCE_MANUAL;
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcRcSQ"), &source, sizeof source, 1000), 0);
        auto on = IPCMakeMessage<IPCUInt8Message>(MT_WORK_STATUS);
        on.Value = 1;
        ASSERT_EQ(MsgQSend(MsgQFindByName("AcRcSQ"), &on, sizeof on, 1000), 0);
    }

    // North at 10 km/h, a fix every 200 ms, until a good stretch has been
    // logged: by hand, and by the sprayer's work state once it is detected,
    // whenever that is.
    constexpr double kKnots = 10.0 / 1.852;
    constexpr double kStepMetres = 10.0 / 3.6 * 0.2;
    unsigned tenth = 0;
    double north = 0.0;
    std::size_t taken = 0;
    std::vector<float> distances; // cm, of the logged points after the first
    bool first = true;
    // Each fix waits until map logging has taken the machine picture made of
    // it: a busy machine would otherwise leave it a picture already written
    // anew, which it refuses as stale.
    PacedReceiver paced(receiver, MT_SYSTEM_GPS_DATA, "FdMapLoggingQ");
    for (int fix = 0; fix < 600 && distances.size() < 50; ++fix) {
        const fieldtest::Metres here{0.0, north};
        const std::uint32_t sentAt = program.NowMs();
        ASSERT_TRUE(paced.Send(program, NmeaFix(fieldtest::At(here), tenth, 0.0, kKnots), fieldtest::Latitude(here),
                               fieldtest::Longitude(here), 0))
            << "fix " << fix << " never taken";
        tenth += 2;
        north += kStepMetres;
        const std::uint32_t spent = program.NowMs() - sentAt;
        drive([] { return false; }, spent < 200 ? 200 - spent : 0);
        for (; taken < published.size(); ++taken) {
            if (!published[taken].logged)
                continue;
            if (!first)
                distances.push_back(published[taken].distance);
            first = false;
        }
    }
    ASSERT_GE(distances.size(), 50u) << published.size() << " points\n"
                                     << testsupport::HistoryText(MapLoggingLog())
                                     << testsupport::HistoryText(RecordingSourceLog())
                                     << testsupport::HistoryText(FDSRLog());
    // Each logged point carries the distance driven since the one before: a
    // fix's step as a rule (a busy machine now and then makes one point of
    // two fixes, or one again from the same fix), never less than nothing.
    std::sort(distances.begin(), distances.end());
    EXPECT_GE(distances.front(), 0.0f);
    EXPECT_NEAR(distances[distances.size() / 2] / 100.0, kStepMetres, 0.1 * kStepMetres);

    rates.Stop();
    receiverPoints.Unsubscribe();
    points.Unsubscribe();
    paced.Unsubscribe();
    QuitAsTheWindowCloses();
    EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

namespace {

// Two zones of a prescription map, one above the other, each 0.001 degree
// of latitude tall (about 111 m) and wide enough for the drive.
constexpr double kZoneSouth = fieldtest::kOriginLatitude;
constexpr double kZoneHeight = 0.001;
constexpr double kZoneWest = fieldtest::kOriginLongitude - 0.001;
constexpr double kZoneWidth = 0.002;
// The sprayer's controlled rate, which a prescription for it must prescribe.
constexpr std::uint32_t kRateRepresentation = 50;
// The prescription's rate without GPS, in the meter's ml/ha.
constexpr std::uint32_t kLossOfGPSRate = 20000;

VariableNumber LitresPerHectare(double value)
{
    VariableNumber n;
    n.SetValueWithUnitId(kRateRepresentation, "l1ha-1", value);
    return n;
}

// A prescription as a tool outside the display leaves it in a field's
// catalog: the record with its code table (zone 1 50 l/ha, zone 2 80 l/ha)
// and fall-back rates (30 out of the field, 20 without GPS), the catalog
// file written, and the two zones' raster layer saved through the item's
// own moniker.
void WritePrescription(const BDC_ERID& field, const BDC_ERID& id)
{
    SpatialCatalogSystem* catalog = SpatialCatalogSystem::Current();
    ASSERT_NE(catalog, nullptr);
    std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_PRESCRIPTION, 0);
    auto* rx = static_cast<PrescriptionSpatialData*>(created.get());
    rx->erid = id;
    rx->fieldId = field;
    rx->name = "two zones";
    rx->fileName = "RxTwoZones";
    rx->representation = RepresentationManager::GetManager()->FindRepresentation(kRateRepresentation);
    rx->sourceUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure("l1ha-1");
    rx->targetUnit = rx->sourceUnit;
    rx->outOfFieldRate = LitresPerHectare(30.0);
    rx->lossOfGPSRate = LitresPerHectare(kLossOfGPSRate / 1000.0);
    rx->valueLookup = {{1, 50.0}, {2, 80.0}};
    std::filesystem::create_directories(FSHostPath(catalog->FieldFolder(field)));
    catalog->Lock();
    const std::uint32_t added = catalog->GeneralAddData(field, created, ITEM_TYPE_PRESCRIPTION);
    catalog->Unlock();
    ASSERT_EQ(added, 1u);
    ASSERT_TRUE(catalog->WriteImportExportFile(field));

    SpatialItemsCollection* collection = nullptr;
    ASSERT_EQ(SpatialCatalogManager::GetInstance().GetPrescriptionCollection(field, collection), SC_SUCCESS);
    collection->Lock();
    auto* item = dynamic_cast<PrescriptionSpatialItem*>(collection->GetItem(id));
    LayerMoniker* moniker = item != nullptr ? item->GetLayerMoniker() : nullptr;
    GeographicProjection geographic;
    RasterGridLayer* layer = nullptr;
    SpatialColumn* column = nullptr;
    const bool made = moniker != nullptr &&
                      SpatialLibraryManager::GetInstance()->CreateRasterGridLayer(&geographic, layer) == 0 &&
                      layer->AddColumn("Rate", kColumnTypeU8, item->GetSourceUnit(), column) == 0 &&
                      layer->SetGrid(kZoneWest, kZoneSouth, kZoneWidth, kZoneHeight, 1, 2) == 0 &&
                      layer->SetCellValue(column, 0, 0, 1) == 0 && layer->SetCellValue(column, 0, 1, 2) == 0 &&
                      layer->SaveLayer(*moniker, 0) == 0;
    if (layer != nullptr)
        SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
    if (moniker != nullptr)
        item->ReleaseLayerMoniker(moniker);
    collection->Release();
    ASSERT_TRUE(made);
}

// The distinct rates in a row of what the controller was sent.
std::vector<std::uint32_t> Changes(const std::vector<std::uint32_t>& sent)
{
    std::vector<std::uint32_t> changes;
    for (std::uint32_t rate : sent)
        if (changes.empty() || changes.back() != rate)
            changes.push_back(rate);
    return changes;
}

std::string Listed(const std::vector<std::uint32_t>& rates)
{
    std::string text;
    for (std::uint32_t rate : rates)
        text += std::to_string(rate) + " ";
    return text;
}

}  // namespace

// Map-based control among the program's real tasks: a field's two-zone
// prescription, a task whose application the operator gave it, the sprayer
// on the bus and a receiver driving north across zone 1, zone 2 and off the
// map. The sprayer is sent each zone's rate, then the out-of-field rate.
TEST(ImplementProgram, ASprayerDrivenAcrossAPrescriptionIsSentEachZonesRate)
{
    testsupport::TempDir root("mbcprogram");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(
        program, COMP_IMPLEMENT_INTERFACES_MAIN | COMP_FDSR_BL_TASK | COMP_MAP_LOGGING_TASK | COMP_MAP_BASED_CONTROL_MAIN));
    ASSERT_TRUE(program.DriveUntil(
        [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_MAP_BASED_CONTROL_MAIN) != 0; },
        30000));

    ImplementPeer::Options options;
    options.sections = 5;
    options.widthMm = 3000;
    ControllerOnTheBus sprayer(options);
    Subscription configurations("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA);
    ASSERT_TRUE(configurations.Subscribed());
    const BDC_ERID prescription = BDC_ERID::FromWords(0x52580000, 0, 0, 1);
    // What the last documentation configuration says of the application.
    std::string configured = "none";
    bool prescribed = false;
    const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(
            [&] {
                sprayer.Step(program.NowMs());
                configurations.Take([&](const std::uint8_t* m) {
                    FDSRConfigDataObjectReader r(m);
                    BDC_ERID rx;
                    FDSRConfigDataObjectReader::MeterList meters;
                    r.GetRxID(FDSR_OP_TASK_TYPE_APPLICATION_1, rx);
                    r.GetOperationPhysicalMeters(FDSR_OP_TASK_TYPE_APPLICATION_1, meters, 0);
                    prescribed = rx == prescription && meters.size() == 1;
                    configured = std::string("prescription ") + (rx == prescription ? "yes" : "no") +
                                 ", physical meters " + std::to_string(meters.size());
                });
                return done();
            },
            limitMs);
    };

    // The field, its prescription, and a task whose application the
    // operator gave that prescription for the field before.
    const SetupFarm farm = NewSetupFarm({"North 40"});
    ASSERT_NO_FATAL_FAILURE(WritePrescription(farm.fields[0], prescription));
    BDC_ERID task;
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        ASSERT_EQ(BDC_SetupRoot::GetStatic()->NewTask("variable rate", task), 0u);
    }
    {
        FDSRContextKey query;
        FDSRContextKey file;
        FDSRContextData record;
        query.SetFieldERID(farm.fields[0]);
        query.SetTaskERID(task);
        file = query;
        FDSRProductAppContext* application = record.GetProductAppContext(FDSR_OP_TASK_TYPE_APPLICATION_1);
        ASSERT_NE(application, nullptr);
        FDSRContextPrescription rx;
        ASSERT_TRUE(rx.SetRxId(prescription));
        ASSERT_TRUE(application->SetPrescription(rx));
        ComponentContextData store(CONTEXT_DATA_FDSR, &query, &file, &record);
        ASSERT_EQ(store.Save(true), SC_SUCCESS);
    }
    // North at 36 km/h, a fix every 200 ms. A busy machine may leave the
    // decode task a while without the line: each fix has five seconds of the
    // clock to be published and taken.
    constexpr double kKnots = 36.0 / 1.852;
    constexpr double kStepMetres = 2.0;
    constexpr std::uint32_t kFixLimitMs = 5000;
    PacedReceiver paced(receiver, MT_SYSTEM_GPS_DATA, "FdMapLoggingQ");
    unsigned tenth = 0;
    const auto fixAt = [&](double north) {
        const fieldtest::Metres here{0.0, north};
        const std::uint32_t sentAt = program.NowMs();
        if (!paced.Send(program, NmeaFix(fieldtest::At(here), tenth, 0.0, kKnots), fieldtest::Latitude(here),
                        fieldtest::Longitude(here), 0, kFixLimitMs))
            return false;
        tenth += 2;
        const std::uint32_t spent = program.NowMs() - sentAt;
        drive([] { return false; }, spent < 200 ? 200 - spent : 0);
        return true;
    };

    // The receiver has its fix in zone 1 before the task is chosen and keeps
    // it while the sprayer's meter comes under the prescription: every rate
    // the sprayer is sent is one of a usable position.
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm));
    for (int fix = 0; fix < 5; ++fix)
        ASSERT_TRUE(fixAt(20.0)) << "fix " << fix << " at 20 m never taken";
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(task));
    const std::uint32_t selectedAt = program.NowMs();
    while (!prescribed) {
        ASSERT_LT(program.NowMs() - selectedAt, 60000u) << configured << testsupport::HistoryText(FDSRLog());
        ASSERT_TRUE(fixAt(20.0)) << "fix at 20 m never taken";
    }

    // From 30 m into zone 1 to 60 m beyond the map.
    for (double north = 30.0; north < 2 * kZoneHeight * fieldtest::kMetresPerDegreeLatitude + 60.0;
         north += kStepMetres)
        ASSERT_TRUE(fixAt(north)) << "fix at " << north << " m never taken";
    drive([] { return false; }, 2000);
    // In ml/ha, the meter's unit. A busy machine can hand the decode task a
    // fix so late that the stepped clock has the receiver time out just
    // before it: map logging may then find the first of the two updates
    // already overwritten, a position it cannot use, and the sprayer rightly
    // gets the rate without GPS. Only then is that rate allowed among the
    // zones' rates.
    std::vector<std::uint32_t> sent = sprayer.Peer().Prescriptions(1);
    if (testsupport::HistoryText(MBCLog()).find("Map Logging Rx virtual position is invalid") != std::string::npos)
        std::erase(sent, kLossOfGPSRate);
    const std::vector<std::uint32_t> changes = Changes(sent);
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{50000, 80000, 30000}))
        << Listed(sprayer.Peer().Prescriptions(1)) << "\n" << testsupport::HistoryText(MBCLog())
        << testsupport::HistoryText(ImplementInterfacesLog()) << testsupport::HistoryText(MapLoggingLog());
    EXPECT_NE(testsupport::HistoryText(MBCLog()).find(
                  "STATUS - Initialize() - Map Based Control Initialization Complete!"),
              std::string::npos);

    configurations.Unsubscribe();
    paced.Unsubscribe();
    QuitAsTheWindowCloses();
    EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}
