#include "EngineHarness.hpp"
#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ISO11783_Devices/ISO_DeviceTotals.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/AssertionRecorder.hpp"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using isodevtest::Command;
using isodevtest::EngineHarness;
using Strings = std::vector<std::string>;

constexpr std::uint8_t kValueCommand = 0x03;

DdiBinding Binding(std::uint16_t element, std::uint16_t ddi, bool settable = true, bool fixed = false,
                   std::uint32_t value = 0)
{
    DdiBinding b;
    b.valid = 1;
    b.elementNumber = element;
    b.ddi = ddi;
    b.settable = settable;
    b.fixed = fixed;
    b.value = value;
    b.onChangeAvailable = 1;
    return b;
}

std::vector<bool> Requested(const std::vector<std::unique_ptr<ISO_DeviceSection>>& sections)
{
    std::vector<bool> r;
    for (const auto& s : sections)
        r.push_back(s->Requested);
    return r;
}

std::vector<std::unique_ptr<ISO_DeviceSection>> MakeSections(int count)
{
    std::vector<std::unique_ptr<ISO_DeviceSection>> sections;
    for (int i = 0; i < count; ++i) {
        sections.push_back(std::make_unique<ISO_DeviceSection>());
        sections.back()->InitWorkState(Binding(static_cast<std::uint16_t>(2 + i), 141), false);
    }
    return sections;
}

// A section command body as the implement manager hands it on: implement
// and meter ids, the count, the apply flag and one byte per section.
std::array<std::uint8_t, ISO_DeviceMeter::kCommandBodySize> SectionCommand(std::uint8_t count,
                                                                           std::vector<std::uint8_t> states)
{
    std::array<std::uint8_t, ISO_DeviceMeter::kCommandBodySize> body{};
    body[8] = count;
    body[9] = 1;
    for (std::size_t i = 0; i < states.size(); ++i)
        body[10 + i] = states[i];
    return body;
}

TEST(ISO_DeviceCondensedWorkState, EachPairReadsOnOnlyAs01)
{
    struct Case {
        std::uint32_t value;
        bool working;
        std::vector<bool> on;
    };
    const std::vector<Case> cases = {
        {0x0D, true, {true, false, false}},                                        // 00 00 11 01
        {0x15, true, {true, true, true}},     {0x2A, true, {false, false, false}}, // 10 10 10: errors
        {0x15, false, {false, false, false}}, {0xFFFFFF10, true, {false, false, true}},
    };
    auto sections = MakeSections(3);
    ISO_DeviceCondensedWorkState group(Binding(1, 161));
    for (const auto& s : sections)
        group.AddSection(s.get());
    group.BuildBitOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        group.ApplyActual(c.value, c.working);
        EXPECT_EQ(Requested(sections), c.on);
    }
}

TEST(ISO_DeviceCondensedWorkState, ASectionHasItsPairInTheGroupWithTheSmallerKey)
{
    auto sections = MakeSections(2);
    ISO_DeviceCondensedWorkState first(Binding(1, 161));
    ISO_DeviceCondensedWorkState second(Binding(1, 162));
    ASSERT_LT(first.GetKey(), second.GetKey());
    first.AddSection(sections[0].get());
    second.AddSection(sections[0].get());
    second.AddSection(sections[1].get());
    second.AddSection(sections[1].get());
    EXPECT_EQ(second.GetSections().size(), 2u) << "listed once";
    first.BuildBitOrder();
    second.BuildBitOrder();
    EXPECT_EQ(first.GetBitOrder(), (std::vector<ISO_DeviceSection*>{sections[0].get()}));
    EXPECT_EQ(second.GetBitOrder(), (std::vector<ISO_DeviceSection*>{sections[1].get()}));
    second.ApplyActual(0x01, true);
    EXPECT_EQ(Requested(sections), (std::vector<bool>{false, true}));
}

TEST(ISO_DeviceCondensedWorkState, BitOrderHoldsAtMostSixteenSections)
{
    auto sections = MakeSections(18);
    ISO_DeviceCondensedWorkState group(Binding(1, 161));
    for (const auto& s : sections)
        group.AddSection(s.get());
    group.BuildBitOrder();
    EXPECT_EQ(group.GetBitOrder().size(), 16u);
    EXPECT_FALSE(sections[16]->IsAssigned()) << "left for the next group";
}

TEST(ISO_DeviceMeter, SectionCommandsGoToTheMetersSectionsOnly)
{
    struct Case {
        const char* name;
        bool condensed;
        // The third section's commanded state from an earlier command.
        bool lastWasOn;
        std::uint8_t count;
        std::vector<std::uint8_t> states;
        Strings sent;
    };
    const std::vector<Case> cases = {
        {"each section's own work state",
         false,
         false,
         2,
         {1, 0},
         {Command(kValueCommand, 2, 141, 1), Command(kValueCommand, 3, 141, 0)}},
        {"a count beyond the list",
         false,
         false,
         255,
         {1, 7, 1, 1, 1},
         {Command(kValueCommand, 2, 141, 1), Command(kValueCommand, 3, 141, 1),
          Command(kValueCommand, 4, 141, 1)}},
        {"condensed, shorter than the list", true, true, 1, {1}, {Command(kValueCommand, 1, 161, 0x11)}},
        {"condensed, longer than the list",
         true,
         true,
         5,
         {0, 1, 0, 1, 1},
         {Command(kValueCommand, 1, 161, 0x04)}},
        {"condensed, a count beyond what the body holds",
         true,
         false,
         255,
         {1, 1, 1},
         {Command(kValueCommand, 1, 161, 0x15)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        ISO_DeviceDataUpdateHandler handler(nullptr, &harness.engine, EngineHarness::kNode);
        auto sections = MakeSections(3);
        ISO_DeviceMeter meter(1, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0);
        ISO_DeviceCondensedWorkState group(Binding(1, 161));
        for (const auto& s : sections) {
            meter.AddSection(s.get());
            group.AddSection(s.get());
        }
        group.BuildBitOrder();
        if (c.condensed)
            meter.AddCondensedWorkState(&group);
        sections[2]->SetCommandedState(c.lastWasOn);
        const auto body = SectionCommand(c.count, c.states);
        meter.SetSectionStates(body.data(), handler);
        EXPECT_EQ(harness.Drain(), c.sent);
    }
}

TEST(ISO_DeviceMeter, CanControlSectionsFollowsItsGroupsOrItsSections)
{
    struct Case {
        const char* name;
        std::vector<bool> groupsSettable; // no groups when empty
        int sections;
        bool lastInherited;
        bool lastSettable;
        bool can;
    };
    const std::vector<Case> cases = {
        {"settable groups", {true, true}, 0, false, true, true},
        {"one group not settable", {true, false}, 2, false, true, false},
        {"no groups and no sections", {}, 0, false, true, false},
        {"commandable sections", {}, 3, false, true, true},
        {"a section with the device's work state", {}, 3, true, true, false},
        {"a section whose work state is not settable", {}, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISO_DeviceMeter meter(1, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0);
        std::vector<std::unique_ptr<ISO_DeviceCondensedWorkState>> groups;
        for (std::size_t i = 0; i < c.groupsSettable.size(); ++i) {
            groups.push_back(std::make_unique<ISO_DeviceCondensedWorkState>(
                Binding(1, static_cast<std::uint16_t>(161 + i), c.groupsSettable[i])));
            meter.AddCondensedWorkState(groups.back().get());
        }
        auto sections = MakeSections(c.sections);
        if (!sections.empty())
            sections.back()->InitWorkState(Binding(9, 141, c.lastSettable), c.lastInherited);
        for (const auto& s : sections)
            meter.AddSection(s.get());
        EXPECT_EQ(meter.CanControlSections(), c.can);
    }
}

TEST(ISO_DeviceMeter, ProductFormMatchesTheRateRepresentation)
{
    struct Case {
        std::int32_t kind;
        std::int32_t representation;
        bool matches;
    };
    const std::vector<Case> cases = {
        {0, 50, true},  {3, 46, true}, {1, 60, true}, {1, 56, true},  {1, 50, false},
        {1, 46, false}, {2, 50, true}, {2, 46, true}, {2, 56, false}, {2, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.representation));
        ISO_DeviceMeter meter(1, c.kind, 3, c.representation, "", 0);
        EXPECT_EQ(meter.MatchesProductForm(), c.matches);
    }
}

TEST(ISO_DeviceMeter, SwitchingProductFormReExpressesAMassMeter)
{
    ISO_DeviceMeter mass(1, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_MASS_RATE, "kg1ha-1", 0);
    ISO_DeviceMeterElement* target = mass.GetTargetElement(32000.0, 1.0);
    ISO_DeviceMeterElement* measured = mass.GetMeasuredElement(32000.0, 1.0);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(measured, nullptr);
    ASSERT_EQ(target->Value.SetValueWithUnitId(ISO_REP_CONTROL_MASS_RATE, "kg1ha-1", 150.0), SC_SUCCESS);

    mass.SetProductForm(PRODUCT_FORM_SEEDING);
    EXPECT_EQ(mass.Kind, PRODUCT_FORM_SEEDING);
    EXPECT_EQ(mass.Representation, ISO_REP_GRANULAR_RATE);
    ASSERT_NE(target->Value.GetRepresentation(), nullptr);
    EXPECT_EQ(target->Value.GetRepresentation()->GetDomainTag(),
              static_cast<std::uint32_t>(ISO_REP_GRANULAR_RATE));
    EXPECT_DOUBLE_EQ(target->Value.GetSourceValue(), 150.0);
    EXPECT_FALSE(measured->Value.IsValid()) << "an element without a value stays without";
    mass.SetProductForm(PRODUCT_FORM_APPLICATION);
    EXPECT_EQ(mass.Representation, ISO_REP_CONTROL_MASS_RATE);
    EXPECT_EQ(target->Value.GetRepresentation()->GetDomainTag(),
              static_cast<std::uint32_t>(ISO_REP_CONTROL_MASS_RATE));

    ISO_DeviceMeter volume(2, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0);
    ISO_DeviceMeterElement* rate = volume.GetTargetElement(32000.0, 1.0);
    ASSERT_EQ(rate->Value.SetValueWithUnitId(ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 200.0), SC_SUCCESS);
    volume.SetProductForm(PRODUCT_FORM_SEEDING);
    EXPECT_EQ(volume.Kind, PRODUCT_FORM_SEEDING);
    EXPECT_EQ(volume.Representation, ISO_REP_CONTROL_LIQUID_RATE);
    EXPECT_EQ(rate->Value.GetRepresentation()->GetDomainTag(),
              static_cast<std::uint32_t>(ISO_REP_CONTROL_LIQUID_RATE));
}

TEST(ISO_DeviceMeter, ElementsAreMadeOnceAndOfTheirOwnClass)
{
    ISO_DeviceMeter meter(1, PRODUCT_FORM_APPLICATION, 3, ISO_REP_CONTROL_LIQUID_RATE, "l1ha-1", 0);
    ISO_DeviceMeterElement* control = meter.GetControlElement(32000.0, 1.0);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(meter.GetControlElement(1.0, 1.0), control);
    EXPECT_EQ(control->Ddi, -1);
    EXPECT_DOUBLE_EQ(control->Factor, 1.0);

    meter.PresentationElement = std::make_unique<ImplementElement>(1.0, 1.0);
    testsupport::AssertionRecorder recorder;
    EXPECT_EQ(meter.GetPresentationElement(1.0, 1.0), nullptr);
    EXPECT_EQ(recorder.Expressions(), (Strings{"pISODeviceMeterElement != NULL"}));
}

TEST(ISO_DeviceSection, SubscribesOnlyWhatTheWorkingSetReports)
{
    struct Case {
        const char* name;
        DdiBinding width;
        DdiBinding workState;
        bool assigned;
        ISO_DeviceDataUpdateHandler::PairList onChange;
        ISO_DeviceDataUpdateHandler::PairList poll200;
    };
    DdiBinding fixedWidth = Binding(2, 67, false, true, 3000);
    DdiBinding invalid = Binding(2, 141);
    invalid.valid = 0;
    const std::vector<Case> cases = {
        {"live width and work state", Binding(2, 67), Binding(2, 141), false, {{2, 67}}, {{2, 141}}},
        {"fixed width", fixedWidth, Binding(2, 141), false, {}, {{2, 141}}},
        {"work state through a condensed group", Binding(2, 67), Binding(2, 141), true, {{2, 67}}, {}},
        {"work state not valid", DdiBinding{}, invalid, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISO_DeviceDataUpdateHandler handler(nullptr, nullptr, 1);
        ISO_DeviceSection section;
        section.InitWidth(c.width);
        section.InitWorkState(c.workState, false);
        section.SetAssigned(c.assigned);
        section.Subscribe(handler);
        EXPECT_EQ(handler.GetOnChangeList(), c.onChange);
        EXPECT_EQ(handler.GetPoll200List(), c.poll200);
    }
}

TEST(ISO_DeviceSection, GeometryIsKeptInMillimetres)
{
    ISO_DeviceSection section;
    section.InitWidth(Binding(2, 67, false, true, 3000));
    section.InitLateralOffset(Binding(2, 135, false, true, static_cast<std::uint32_t>(-1500)));
    double mm = 0.0;
    ASSERT_EQ(section.Width.GetValueInUnit(&mm, "mm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(mm, 3000.0);
    ASSERT_EQ(section.Offsets.LateralOffset.GetValueInUnit(&mm, "mm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(mm, -1500.0);

    EXPECT_FALSE(section.UpdateWidth(3000));
    EXPECT_TRUE(section.UpdateWidth(2500));
    ASSERT_EQ(section.Width.GetValueInUnit(&mm, "mm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(mm, 2500.0);
    EXPECT_TRUE(section.UpdateInlineOffset(-400));
    ASSERT_EQ(section.Offsets.InlineOffset.GetValueInUnit(&mm, "mm"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(mm, -400.0);
    EXPECT_FALSE(section.UpdateInlineOffset(-400));
}

TEST(ISO_DeviceTotals, RawValuesScaleBothWays)
{
    EngineHarness harness;
    ISO_DeviceDataUpdateHandler handler(nullptr, &harness.engine, EngineHarness::kNode);
    ISO_DeviceTotals area(0, Binding(0, 116), 0.0001, 67, "m2");
    area.SetRawValue(123456);
    double m2 = 0.0;
    ASSERT_EQ(area.Value.GetValueInUnit(&m2, "m2"), SC_SUCCESS);
    EXPECT_NEAR(m2, 12.3456, 1e-9);
    area.Send(handler);
    EXPECT_EQ(harness.Drain(), (Strings{Command(kValueCommand, 0, 116, 123456)}));
    area.Subscribe(handler);
    EXPECT_EQ(handler.GetPoll1000List(), (ISO_DeviceDataUpdateHandler::PairList{{0, 116}}));
}

} // namespace
