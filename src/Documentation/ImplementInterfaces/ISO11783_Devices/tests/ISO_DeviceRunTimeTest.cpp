#include "EngineHarness.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using isodevtest::Command;
using isodevtest::EngineHarness;
using testsupport::DdopWriter;
using Strings = std::vector<std::string>;

constexpr std::uint8_t kOnChange = 0x08;
constexpr std::uint8_t kSettable = 0x02;

// A sprayer as its working set describes it: device 0 with its work state,
// boom 1 with a settable volume rate (crop protection) and, when asked, a
// settable condensed work state, and three sections 2, 3, 4 at -2000, 0 and
// 2000 mm, 2000 mm wide, each with a settable work state. The width and the
// offsets are live values; the work states are only polled.
std::unique_ptr<TCE_DeviceConfigurationDescription> SprayerPool(bool condensed)
{
    DdopWriter writer;
    writer.Add(
        DdopWriter::Device{.name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, OwnManufacturerCode, 7)});
    std::vector<std::uint16_t> boomObjects = {3, 4, 5, 100, 101, 102};
    if (condensed)
        boomObjects.push_back(103);
    writer.Add(DdopWriter::Element{
        .id = 1, .type = 1, .designator = "Sprayer", .number = 0, .parent = 0, .children = {2, 110}});
    writer.Add(DdopWriter::Element{
        .id = 2, .type = 2, .designator = "Boom", .number = 1, .parent = 1, .children = boomObjects});
    for (std::uint16_t i = 0; i < 3; ++i) {
        const auto base = static_cast<std::uint16_t>(200 + 10 * i);
        writer.Add(DdopWriter::Element{
            .id = static_cast<std::uint16_t>(3 + i),
            .type = 4,
            .designator = "S" + std::to_string(i),
            .number = static_cast<std::uint16_t>(2 + i),
            .parent = 2,
            .children = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)}});
        writer.Add(DdopWriter::ProcessData{.id = base, .ddi = 67, .triggers = kOnChange, .designator = "W"});
        writer.Add(DdopWriter::ProcessData{.id = static_cast<std::uint16_t>(base + 1),
                                           .ddi = 135,
                                           .triggers = kOnChange,
                                           .designator = "Y"});
        writer.Add(DdopWriter::ProcessData{.id = static_cast<std::uint16_t>(base + 2),
                                           .ddi = 141,
                                           .properties = kSettable,
                                           .designator = "S"});
    }
    writer.Add(DdopWriter::ProcessData{.id = 100, .ddi = 1, .properties = kSettable, .designator = "Set"});
    writer.Add(DdopWriter::ProcessData{.id = 101, .ddi = 2, .designator = "Act"});
    writer.Add(DdopWriter::Property{.id = 102, .ddi = 179, .value = 3, .designator = "Practice"});
    if (condensed)
        writer.Add(
            DdopWriter::ProcessData{.id = 103, .ddi = 161, .properties = kSettable, .designator = "CWS"});
    writer.Add(DdopWriter::ProcessData{.id = 110, .ddi = 141, .designator = "Work"});
    return isodevtest::CheckedPool(writer.GetBytes());
}

class ISO_DeviceRunTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_queue = MsgQCreate(64, 64);
        ImplementModelSetTaskQueue(m_queue);
    }
    void TearDown() override
    {
        device.reset();
        ImplementModelSetTaskQueue(0);
        MsgQDelete(m_queue);
    }

    void Build(bool condensed = false)
    {
        device = std::make_unique<ISO_Device>(&harness.engine, EngineHarness::kNode);
        IsoImplementProfile profile;
        ASSERT_TRUE(ClassifyWorkingSet(ISO_CLASS_SPRAYERS, 0, profile));
        ASSERT_EQ(device->BuildFromDeviceDescription(*SprayerPool(condensed), profile), 0u);
        // Offsets arrive as values: the sections are placed by them.
        const std::int32_t offsets[] = {-2000, 0, 2000};
        for (std::uint16_t i = 0; i < 3; ++i) {
            harness.WorkingSetValue(static_cast<std::uint16_t>(2 + i), 67, 2000);
            harness.WorkingSetValue(static_cast<std::uint16_t>(2 + i), 135, offsets[i]);
        }
        harness.Drain();
    }
    void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            device->OnTimer(device->ImplementId);
    }
    std::vector<std::int32_t> Offsets() const
    {
        std::vector<std::int32_t> offsets;
        for (const ISO_DeviceSection* s : device->GetSections())
            offsets.push_back(static_cast<std::int32_t>(s->GetLateralOffsetBinding().value));
        return offsets;
    }
    // A section command body as the implement manager hands it on.
    std::array<std::uint8_t, ISO_DeviceMeter::kCommandBodySize>
    SectionCommand(std::uint32_t meterId, std::vector<std::uint8_t> states)
    {
        std::array<std::uint8_t, ISO_DeviceMeter::kCommandBodySize> body{};
        std::memcpy(body.data(), &device->ImplementId, 4);
        std::memcpy(body.data() + 4, &meterId, 4);
        body[8] = static_cast<std::uint8_t>(states.size());
        body[9] = 1;
        std::copy(states.begin(), states.end(), body.begin() + 10);
        return body;
    }

    EngineHarness harness;
    std::unique_ptr<ISO_Device> device;

private:
    std::uint32_t m_queue = 0;
};

// Measurement commands are 4 (time interval) and 8 (change threshold).
bool IsMeasurement(const std::string& hex)
{
    const char command = hex.at(1);
    return command == '4' || command == '8';
}

TEST_F(ISO_DeviceRunTime, MeasurementsWaitForTheWorkingSetsTask)
{
    Build();
    harness.WorkingSetTask(false);
    harness.Drain();
    device->ConfigurationComplete();
    Tick();
    const Strings polled = harness.Drain();
    EXPECT_FALSE(polled.empty()) << "the section work states are polled";
    for (const std::string& sent : polled)
        EXPECT_FALSE(IsMeasurement(sent)) << sent;

    harness.WorkingSetTask(true);
    const Strings started = harness.Drain();
    EXPECT_TRUE(std::any_of(started.begin(), started.end(), IsMeasurement));
    // A section width on change: command 8, threshold 1.
    EXPECT_NE(std::find(started.begin(), started.end(), Command(0x08, 2, 67, 1)), started.end());
}

TEST_F(ISO_DeviceRunTime, ConfiguredSixSecondsAfterEachActivation)
{
    Build();
    device->ConfigurationComplete();
    EXPECT_TRUE(device->IsActivated());
    EXPECT_FALSE(device->Configured);
    Tick(29);
    EXPECT_FALSE(device->Configured);
    Tick();
    EXPECT_TRUE(device->Configured) << "after 30 ticks of 200 ms";
    EXPECT_TRUE(device->GetTimer().IsRunning());

    device->Reset();
    EXPECT_FALSE(device->Configured);
    EXPECT_FALSE(device->IsActivated());
    EXPECT_FALSE(device->GetTimer().IsRunning());
    EXPECT_EQ(device->GetSections().size(), 3u) << "what was built stays";

    device->ConfigurationComplete();
    Tick(29);
    EXPECT_FALSE(device->Configured) << "the settle time starts over";
    Tick();
    EXPECT_TRUE(device->Configured);
}

TEST_F(ISO_DeviceRunTime, DeviceWorkStateGatesTheSections)
{
    Build();
    harness.WorkingSetValue(0, 141, 1);
    for (std::uint16_t element : {2, 3, 4})
        harness.WorkingSetValue(element, 141, 1);
    for (const ISO_DeviceSection* s : device->GetSections())
        EXPECT_TRUE(s->Requested);
    harness.WorkingSetValue(0, 141, 0);
    for (const ISO_DeviceSection* s : device->GetSections())
        EXPECT_FALSE(s->Requested) << "all off at once";
    harness.WorkingSetValue(0, 141, 1);
    for (const ISO_DeviceSection* s : device->GetSections())
        EXPECT_FALSE(s->Requested) << "on again only by the next section value";
    harness.WorkingSetValue(3, 141, 1);
    EXPECT_TRUE(device->FindSectionByElement(3)->Requested);
}

TEST_F(ISO_DeviceRunTime, GeometryFollowsTheWorkingSetUnlessSectionsLieSideBySide)
{
    Build();
    harness.WorkingSetValue(2, 135, 4000);
    EXPECT_EQ(Offsets(), (std::vector<std::int32_t>{0, 2000, 4000})) << "re-sorted";
    EXPECT_EQ(device->ImplementWidth.GetSourceValue(), 6000.0) << "-1000 to 5000 mm";

    device->ImplementModelCode = 45;
    harness.WorkingSetValue(2, 135, -9000);
    EXPECT_EQ(Offsets(), (std::vector<std::int32_t>{0, 2000, 4000})) << "offsets ignored";
    harness.WorkingSetValue(3, 67, 4000);
    // Widths 2000, 4000, 2000 by element: -4000 to 4000, touching.
    EXPECT_EQ(device->FindSectionByElement(2)->GetLateralOffsetBinding().value,
              static_cast<std::uint32_t>(-3000));
    EXPECT_EQ(device->FindSectionByElement(3)->GetLateralOffsetBinding().value, 0u);
    EXPECT_EQ(device->FindSectionByElement(4)->GetLateralOffsetBinding().value, 3000u);
    EXPECT_EQ(device->ImplementWidth.GetSourceValue(), 8000.0);
}

TEST_F(ISO_DeviceRunTime, SectionCommandsBecomeSetValues)
{
    struct Case {
        const char* name;
        bool condensed;
        Strings sent;
    };
    const std::vector<Case> cases = {
        // Sections on, off, on: pairs 01 00 01 from the left, 0x11.
        {"one condensed work state", true, {Command(0x03, 1, 161, 0x11)}},
        {"each section's own work state",
         false,
         {Command(0x03, 2, 141, 1), Command(0x03, 3, 141, 0), Command(0x03, 4, 141, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.condensed);
        ISO_DeviceMeter* meter = device->FindMeterByElement(1);
        ASSERT_NE(meter, nullptr);
        device->HandleSectionCommand(SectionCommand(meter->GetMeterId(), {1, 0, 1}).data());
        EXPECT_EQ(harness.Drain(), c.sent);
        device->HandleSectionCommand(SectionCommand(meter->GetMeterId() + 1000, {1, 1, 1}).data());
        EXPECT_TRUE(harness.Drain().empty()) << "a meter the device does not have";
        device.reset();
    }
}

TEST_F(ISO_DeviceRunTime, UnitSystemChangesTheDisplayUnitsOnce)
{
    Build();
    ISO_DeviceMeter* meter = device->FindMeterByElement(1);
    ASSERT_NE(meter, nullptr);
    const auto unit = [](const ImplementElement& e) {
        return e.Value.GetTargetUnitOfMeasure()->GetDomainId();
    };
    EXPECT_EQ(unit(*meter->MeasuredElement), "gal1ac-1");
    EXPECT_NE(device->SetUnitSystem("umsMetric", true), 0);
    EXPECT_EQ(unit(*meter->MeasuredElement), "l1ha-1");
    EXPECT_EQ(unit(*meter->TargetElement), "l1ha-1");
    EXPECT_EQ(unit(*meter->ControlElement), "l1ha-1");
    EXPECT_EQ(unit(*meter->PresentationElement), "gal1ac-1") << "the presentation keeps its unit";
    EXPECT_EQ(device->SetUnitSystem("umsMetric", true), 0) << "the same name twice changes nothing";
}

} // namespace
