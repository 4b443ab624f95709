#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"

#include "EngineHarness.hpp"
#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceFunction.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using isodevtest::Command;
using isodevtest::EngineHarness;
using isodevtest::RecordingDevice;
using Handler = ISO_DeviceDataUpdateHandler;
using Strings = std::vector<std::string>;

constexpr std::uint8_t kValueCommand = 0x03;
constexpr std::uint8_t kRequestCommand = 0x02;
constexpr std::uint8_t kTimeIntervalCommand = 0x04;
constexpr std::uint8_t kChangeThresholdCommand = 0x08;

std::string Request(std::uint16_t element, std::uint16_t ddi)
{
    return Command(kRequestCommand, element, ddi, 0xFFFFFFFF);
}

// The device side of one working set: the engine, the device and its handler
// registered with the engine as the device registers it.
struct Fixture {
    Fixture() { harness.engine.AddDataUpdateHandler(EngineHarness::kNode, &handler); }
    ~Fixture() { harness.engine.RemoveDataUpdateHandler(EngineHarness::kNode, &handler); }

    void Nack(std::uint16_t element, std::uint16_t ddi, std::uint8_t errors)
    {
        const std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(0x0D | ((element & 0x0F) << 4)),
                                                 static_cast<std::uint8_t>(element >> 4),
                                                 static_cast<std::uint8_t>(ddi),
                                                 static_cast<std::uint8_t>(ddi >> 8),
                                                 errors,
                                                 0xFF,
                                                 0xFF,
                                                 0xFF};
        harness.engine.OnISOMessage(0xCB00, EngineHarness::kNode, 8, bytes.data());
    }

    EngineHarness harness;
    RecordingDevice device;
    Handler handler{&device, &harness.engine, EngineHarness::kNode};
};

TEST(ISO_DeviceDataUpdateHandler, RegistrationsKeepOneEntryPerKindAndTarget)
{
    Fixture f;
    ISO_DeviceSection first;
    ISO_DeviceSection second;
    f.handler.SubscribeSlow(2, 67, false, true, BINDING_SECTION_WIDTH, &first);
    f.handler.SubscribeSlow(2, 67, false, true, BINDING_SECTION_WIDTH, &first);
    f.handler.SubscribeSlow(2, 67, false, true, BINDING_SECTION_LATERAL_OFFSET, &first);
    f.handler.SubscribeSlow(2, 67, false, true, BINDING_SECTION_WIDTH, &second);
    f.handler.SubscribeFast(2, 67, true, BINDING_SECTION_WORK_STATE, &first);

    EXPECT_EQ(f.handler.GetTargets(2, 67), (Handler::TargetList{{BINDING_SECTION_WIDTH, &first},
                                                                {BINDING_SECTION_LATERAL_OFFSET, &first},
                                                                {BINDING_SECTION_WIDTH, &second},
                                                                {BINDING_SECTION_WORK_STATE, &first}}));
    EXPECT_EQ(f.handler.GetOnChangeList(), (Handler::PairList{{2, 67}})) << "a pair joins a list once";
    EXPECT_EQ(f.handler.GetInterval200List(), (Handler::PairList{{2, 67}}));

    f.harness.WorkingSetValue(2, 67, 1500);
    EXPECT_EQ(f.device.Take(), (Strings{"section value kind 2 1500", "section value kind 3 1500",
                                        "section value kind 2 1500", "section work state 1500"}))
        << "served once each, in registration order";
    f.harness.WorkingSetValue(2, 68, 1500);
    EXPECT_TRUE(f.device.Take().empty()) << "nobody registered";
}

TEST(ISO_DeviceDataUpdateHandler, EachKindReachesItsOperation)
{
    Fixture f;
    ISO_DeviceSection section;
    ISO_DeviceFunction function(PRODUCT_FORM_NONE, 1);
    ISO_DeviceMeter meter(1, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0);
    ISO_DeviceMeterElement* element = meter.GetMeasuredElement(32000.0, 1.0);
    ASSERT_NE(element, nullptr);
    element->Value.SetValueWithUnitId(ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0.0);
    element->Factor = 0.01;

    struct Case {
        std::uint16_t ddi;
        BindingKind kind;
        ISO_DeviceDataTarget* target;
        Strings device;
    };
    const std::vector<Case> cases = {
        {67, BINDING_SECTION_WIDTH, &section, {"section value kind 2 -7"}},
        {135, BINDING_SECTION_LATERAL_OFFSET, &section, {"section value kind 3 -7"}},
        {134, BINDING_SECTION_INLINE_OFFSET, &section, {"section value kind 28 -7"}},
        {141, BINDING_DEVICE_WORK_STATE, nullptr, {"device work state -7"}},
        {0xE00E, BINDING_DEVICE_VALUE, nullptr, {"device value -7"}},
        {179, BINDING_FUNCTION_WORK_STATE, &function, {"function work state -7"}},
        {142, BINDING_SECTION_WORK_STATE, &section, {"section work state -7"}},
        {143, BINDING_SECTION_WORK_STATE, nullptr, {}},
        {144, BINDING_SECTION_WORK_STATE, &function, {}},
        {145, static_cast<BindingKind>(10), &section, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddi);
        f.handler.AddTarget(1, c.ddi, c.kind, c.target);
        f.harness.WorkingSetValue(1, c.ddi, -7);
        EXPECT_EQ(f.device.Take(), c.device);
    }

    f.handler.AddTarget(1, 2, BINDING_METER_ELEMENT, element);
    f.handler.AddTarget(1, 141, BINDING_METER_WORK_STATE, &meter);
    f.harness.WorkingSetValue(1, 2, 12345);
    EXPECT_DOUBLE_EQ(element->Value.GetSourceValue(), 123.45) << "raw times the element's factor";
    f.harness.WorkingSetValue(1, 141, 0);
    EXPECT_EQ(meter.GetStateTag(), IMPLEMENT_MEMBER_METER_OFF);
    f.harness.WorkingSetValue(1, 141, 1);
    EXPECT_EQ(meter.GetStateTag(), IMPLEMENT_MEMBER_METER_ON);
}

TEST(ISO_DeviceDataUpdateHandler, StartMeasurementsSendsTheIntervalsThenTheThresholds)
{
    Fixture f;
    f.handler.SubscribeSlow(2, 67, true, true, BINDING_SECTION_WIDTH, nullptr);
    f.handler.SubscribeFast(0, 141, true, BINDING_DEVICE_WORK_STATE, nullptr);
    f.handler.SubscribeSlow(0, 0xE00E, true, false, BINDING_DEVICE_VALUE, nullptr);
    f.handler.SubscribeMedium(1, 2, true, BINDING_METER_ELEMENT, nullptr);
    f.handler.SubscribeSlow(3, 135, false, true, BINDING_SECTION_LATERAL_OFFSET, nullptr);
    f.handler.SubscribeFast(3, 141, false, BINDING_SECTION_WORK_STATE, nullptr);

    f.handler.StartMeasurements();
    EXPECT_EQ(f.harness.Drain(), (Strings{
                                     Command(kTimeIntervalCommand, 0, 141, 200),
                                     Command(kTimeIntervalCommand, 1, 2, 1000),
                                     Command(kTimeIntervalCommand, 0, 0xE00E, 2000),
                                     Command(kChangeThresholdCommand, 2, 67, 1),
                                     Request(2, 67),
                                     Command(kChangeThresholdCommand, 3, 135, 1),
                                     Request(3, 135),
                                 }))
        << "a pair offering neither trigger gets no measurement command";
    f.handler.Poll();
    EXPECT_EQ(f.harness.Drain(), (Strings{Request(3, 141)})) << "and is requested from the first tick";
}

TEST(ISO_DeviceDataUpdateHandler, PollsComeAtTheirRatesSlowestFirst)
{
    Fixture f;
    f.handler.SubscribeFast(1, 141, false, BINDING_DEVICE_WORK_STATE, nullptr);
    f.handler.SubscribeMedium(1, 2, false, BINDING_METER_ELEMENT, nullptr);
    f.handler.SubscribeSlow(2, 67, false, false, BINDING_SECTION_WIDTH, nullptr);

    const std::vector<Strings> ticks = {
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 2), Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 141)},
        {Request(1, 2), Request(2, 67), Request(1, 141)},
        {Request(1, 141)},
    };
    for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick + 1));
        f.handler.Poll();
        EXPECT_EQ(f.harness.Drain(), ticks[tick]);
    }
}

TEST(ISO_DeviceDataUpdateHandler, RefusedTriggersTurnIntoPolling)
{
    struct Case {
        const char* name;
        std::uint16_t element;
        std::uint16_t ddi;
        std::uint8_t errors;
        Handler::PairList onChange;
        Handler::PairList interval200;
        Handler::PairList poll200;
        Handler::PairList poll2000;
    };
    const std::vector<Case> cases = {
        {"trigger not supported, on change", 2, 67, 0x08, {}, {{1, 141}}, {}, {{2, 67}}},
        {"invalid interval", 1, 141, 0x20, {{2, 67}}, {}, {{1, 141}}, {}},
        {"both bits", 1, 141, 0x28, {{2, 67}}, {}, {{1, 141}}, {}},
        {"element not supported", 2, 67, 0x01, {{2, 67}}, {{1, 141}}, {}, {}},
        {"value out of range", 1, 141, 0x10, {{2, 67}}, {{1, 141}}, {}, {}},
        {"nobody registered the pair", 2, 68, 0x08, {{2, 67}}, {{1, 141}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.handler.SubscribeSlow(2, 67, true, true, BINDING_SECTION_WIDTH, nullptr);
        f.handler.SubscribeFast(1, 141, true, BINDING_DEVICE_WORK_STATE, nullptr);
        f.Nack(c.element, c.ddi, c.errors);
        EXPECT_EQ(f.handler.GetOnChangeList(), c.onChange);
        EXPECT_EQ(f.handler.GetInterval200List(), c.interval200);
        EXPECT_EQ(f.handler.GetPoll200List(), c.poll200);
        EXPECT_EQ(f.handler.GetPoll2000List(), c.poll2000);
    }

    Fixture f;
    f.handler.SubscribeSlow(2, 67, true, true, BINDING_SECTION_WIDTH, nullptr);
    f.Nack(2, 67, 0x08);
    for (int tick = 0; tick < 9; ++tick)
        f.handler.Poll();
    EXPECT_TRUE(f.harness.Drain().empty());
    f.handler.Poll();
    EXPECT_EQ(f.harness.Drain(), (Strings{Request(2, 67)})) << "now a 2000 ms poll";
    f.handler.StartMeasurements();
    EXPECT_TRUE(f.harness.Drain().empty()) << "and no longer measured";
}

TEST(ISO_DeviceDataUpdateHandler, CondensedWorkStateSwitchesSectionsOnlyWhileTheDeviceWorks)
{
    Fixture f;
    std::vector<std::unique_ptr<ISO_DeviceSection>> sections;
    DdiBinding binding;
    binding.valid = 1;
    binding.elementNumber = 1;
    binding.ddi = 161;
    ISO_DeviceCondensedWorkState group(binding);
    for (int i = 0; i < 3; ++i) {
        sections.push_back(std::make_unique<ISO_DeviceSection>());
        group.AddSection(sections.back().get());
    }
    group.BuildBitOrder();
    group.Subscribe(f.handler);

    const auto requested = [&sections] {
        std::vector<bool> r;
        for (const auto& s : sections)
            r.push_back(s->Requested);
        return r;
    };
    f.device.SetWorking(true);
    f.harness.WorkingSetValue(1, 161, 0x0005);
    EXPECT_EQ(requested(), (std::vector<bool>{true, true, false}));
    f.device.SetWorking(false);
    f.harness.WorkingSetValue(1, 161, 0x0005);
    EXPECT_EQ(requested(), (std::vector<bool>{false, false, false}));
}

TEST(ISO_DeviceDataUpdateHandler, TaskStateChangesReachTheDevice)
{
    Fixture f;
    f.harness.WorkingSetTask(false);
    f.harness.WorkingSetTask(false);
    f.harness.WorkingSetTask(true);
    EXPECT_EQ(f.device.Take(), (Strings{"task 0", "task 1"}));
}

TEST(ISO_DeviceDataUpdateHandler, SendValueIsAValueCommand)
{
    Fixture f;
    f.handler.SendValue(0x123, 160, 1);
    EXPECT_EQ(f.harness.Drain(), (Strings{Command(kValueCommand, 0x123, 160, 1)}));
}

} // namespace
