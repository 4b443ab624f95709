/*
 * Builds devices from small descriptions and checks the sections, meters, functions and flags that
 * come out. Section and Boom assemble a tree of elements, Pool writes it as bytes and has it
 * parsed and checked, and Built hands it to an ISO_Device that is connected to the engine of an
 * EngineHarness. Some tests go on after the build: values from the working set are fed in through
 * the harness and read from the model, and prescribed rates are followed out to the bytes sent.
 */
#include "EngineHarness.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceFunction.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TestSupport/DdopWriter.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using isodevtest::EngineHarness;
using testsupport::DdopWriter;

// Has to differ from OwnManufacturerCode, as it stands for a maker whose proprietary DDIs and
// section control are not taken up.
constexpr std::uint16_t kForeignMaker = 111;
constexpr std::uint8_t kOnChange = 0x08;
constexpr std::uint8_t kTime = 0x01;
constexpr std::uint8_t kSettable = 0x02;

// A process data object (with its trigger and property bits) or a property.
struct Object {
    std::uint16_t ddi;
    bool property = false;
    std::int32_t value = 0;
    // Both triggers are offered unless a test says otherwise, so a plain Dpd can be subscribed on
    // change as well as by time.
    std::uint8_t triggers = kOnChange | kTime;
    std::uint8_t properties = 0;
};
Object Dpt(std::uint16_t ddi, std::int32_t value)
{
    return Object{.ddi = ddi, .property = true, .value = value};
}
Object Dpd(std::uint16_t ddi, std::uint8_t properties = 0)
{
    return Object{.ddi = ddi, .properties = properties};
}

// An element of the tree: its type, number, objects and the index of its
// parent in the list (the first element is the device element).
struct Element {
    std::uint8_t type;
    std::uint16_t number;
    std::vector<Object> objects;
    // An index into the list, not an element number. It is not read for the first element, which
    // Pool writes with parent id 0.
    int parent = 0;
};

// Writes the tree as the working set would upload it and has the task
// controller's pool parse and check it, as it does before activation.
std::unique_ptr<TCE_DeviceConfigurationDescription> Pool(const std::vector<Element>& elements,
                                                         std::uint16_t maker = OwnManufacturerCode)
{
    DdopWriter writer;
    writer.Add(DdopWriter::Device{.name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, maker, 7)});
    // Collected in a pass of its own, because an element is written together with the ids of its
    // children, and those come later in the list.
    std::vector<std::vector<std::uint16_t>> children(elements.size());
    for (std::size_t i = 1; i < elements.size(); ++i)
        children[static_cast<std::size_t>(elements[i].parent)].push_back(static_cast<std::uint16_t>(1 + i));
    // Objects are numbered from 1000 and elements from 1, so the ids do not meet in trees of this
    // size.
    std::uint16_t nextObject = 1000;
    std::vector<std::pair<std::uint16_t, Object>> objects;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        // The child elements come first in the reference list and the element's own objects after
        // them.
        std::vector<std::uint16_t> refs = children[i];
        for (const Object& o : e.objects) {
            refs.push_back(nextObject);
            objects.emplace_back(nextObject++, o);
        }
        writer.Add(
            DdopWriter::Element{.id = static_cast<std::uint16_t>(1 + i),
                                .type = e.type,
                                .designator = "E" + std::to_string(i),
                                .number = e.number,
                                .parent = static_cast<std::uint16_t>(i == 0 ? 0 : 1 + elements[i].parent),
                                .children = refs});
    }
    // Written after the elements that refer to them, in the order of their ids.
    for (const auto& [id, o] : objects) {
        if (o.property)
            writer.Add(DdopWriter::Property{.id = id, .ddi = o.ddi, .value = o.value, .designator = "P"});
        else
            writer.Add(DdopWriter::ProcessData{.id = id,
                                               .ddi = o.ddi,
                                               .properties = o.properties,
                                               .triggers = o.triggers,
                                               .designator = "D"});
    }
    return isodevtest::CheckedPool(writer.GetBytes());
}

// Goes through the real classification, so a test builds with the values that a NAME of this class
// would lead to.
IsoImplementProfile Profile(std::uint8_t deviceClass, std::uint8_t function = 0)
{
    IsoImplementProfile profile;
    EXPECT_TRUE(ClassifyWorkingSet(deviceClass, function, profile));
    return profile;
}

IsoImplementProfile Sprayer()
{
    return Profile(ISO_CLASS_SPRAYERS);
}

// A section element with its width, lateral offset and work state.
Element Section(std::uint16_t number, std::int32_t offsetY, std::int32_t width = 2000, int parent = 1)
{
    // Width and offset are fixed properties, while the work state is live and settable. The
    // default parent 1 is the function that Boom puts at that index.
    return {DEVICE_ELEMENT_SECTION,
            number,
            {Dpt(DDI_ACTUAL_WORKING_WIDTH, width), Dpt(DDI_DEVICE_ELEMENT_OFFSET_Y, offsetY),
             Dpd(DDI_ACTUAL_WORK_STATE, kSettable)},
            parent};
}

// Device 0 and a boom function 1 with a settable volume rate under which
// the sections hang.
std::vector<Element> Boom(std::vector<Object> boom, std::vector<Element> sections)
{
    // Device and boom take the indexes 0 and 1, so the first section is at index 2. Units added
    // behind the sections have to name their parent by that index.
    std::vector<Element> tree = {
        {DEVICE_ELEMENT_DEVICE, 0, {Dpd(DDI_ACTUAL_WORK_STATE)}, 0},
        {DEVICE_ELEMENT_FUNCTION, 1, std::move(boom), 0},
    };
    tree.insert(tree.end(), sections.begin(), sections.end());
    return tree;
}

std::vector<Object> VolumeRate()
{
    // The setpoint can be set and the actual rate is live. Practice 3 is the one for which the
    // tests expect the product form of crop protection.
    return {Dpd(DDI_SETPOINT_VOLUME_PER_AREA, kSettable), Dpd(DDI_ACTUAL_VOLUME_PER_AREA),
            Dpt(DDI_ACTUAL_CULTURAL_PRACTICE, 3)};
}

// The device holds a pointer to the harness's engine. Members are destroyed in reverse order, so
// the harness has to stay declared before the device.
struct Built {
    EngineHarness harness;
    std::unique_ptr<ISO_Device> device;
    std::uint32_t flags = 0;

    Built(const std::vector<Element>& tree, std::uint16_t maker = OwnManufacturerCode,
          IsoImplementProfile profile = Sprayer())
    {
        device = std::make_unique<ISO_Device>(&harness.engine, EngineHarness::kNode);
        // The pool is a temporary that is gone after this statement, so the build has to take over
        // what it needs during the call. The harness's engine keeps the pool it was started with;
        // the tree reaches the device alone.
        flags = device->BuildFromDeviceDescription(*Pool(tree, maker), profile);
    }

    std::vector<std::int32_t> Offsets() const
    {
        std::vector<std::int32_t> offsets;
        // The binding holds the offset unsigned; the cast turns 4294965296 back into -2000.
        for (const ISO_DeviceSection* s : device->GetSections())
            offsets.push_back(static_cast<std::int32_t>(s->GetLateralOffsetBinding().value));
        return offsets;
    }
    double Width() const { return device->ImplementWidth.GetSourceValue(); }
};

TEST(ISO_DeviceBuild, WidthsAndSectionsAsTheDescriptionGivesThem)
{
    struct Case {
        const char* name;
        std::vector<Element> tree;
        std::uint32_t flags;
        std::size_t sections;
        bool deviceSection;
        double width;
    };
    // Adds a rate to the device element, because a description without one would raise
    // ISO_BUILD_NO_METER on top of the flags under test.
    const auto deviceOnly = [](std::vector<Object> objects) {
        const std::vector<Object> rate = VolumeRate();
        objects.insert(objects.end(), rate.begin(), rate.end());
        return std::vector<Element>{{DEVICE_ELEMENT_DEVICE, 0, objects, 0}};
    };
    // Offsets run from 0 to 16000 in steps of 1000. The case with sixteen sections leaves out the
    // last one and so sits right at the limit.
    std::vector<Element> seventeen;
    for (std::uint16_t i = 0; i < 17; ++i)
        seventeen.push_back(Section(static_cast<std::uint16_t>(10 + i), 1000 * i));
    // A width of 0 counts as missing when it is a fixed property, but not when it is live data.
    // One unusable section discards them all, as with section 3 without an offset beside a good
    // section 2. Widths are measured edge to edge: centres at -2000, 0 and 2000 with 2000 each
    // reach from -3000 to 3000, which is 6000. A single section at 3000 ends at 4000 and is
    // measured from the centre line, so it gives 4000.
    const std::vector<Case> cases = {
        {"device width, no section element", deviceOnly({Dpt(DDI_ACTUAL_WORKING_WIDTH, 12000)}), 0, 1, true,
         12000},
        {"maximum width when no actual one", deviceOnly({Dpt(DDI_MAXIMUM_WORKING_WIDTH, 9000)}), 0, 1, true,
         9000},
        {"no width anywhere", deviceOnly({}), ISO_BUILD_NO_WIDTH, 0, false, 0},
        {"device width only a property of 0", deviceOnly({Dpt(DDI_ACTUAL_WORKING_WIDTH, 0)}),
         ISO_BUILD_NO_WIDTH, 0, false, 0},
        {"live device width of 0 is a width", deviceOnly({Dpd(DDI_ACTUAL_WORKING_WIDTH)}), 0, 1, true, 0},
        {"section width only a property of 0", Boom(VolumeRate(), {Section(2, 0, 0)}),
         ISO_BUILD_SECTION_WITHOUT_WIDTH | ISO_BUILD_SECTIONS_DISCARDED | ISO_BUILD_NO_WIDTH, 0, false, 0},
        {"live section width of 0 is a width",
         Boom(VolumeRate(), {{DEVICE_ELEMENT_SECTION,
                              2,
                              {Dpd(DDI_ACTUAL_WORKING_WIDTH), Dpt(DDI_DEVICE_ELEMENT_OFFSET_Y, 0)},
                              1}}),
         0, 1, false, 0},
        {"section without lateral offset",
         Boom(VolumeRate(), {Section(2, -1000, 2000), {DEVICE_ELEMENT_SECTION, 3, {Dpt(67, 2000)}, 1}}),
         ISO_BUILD_SECTION_WITHOUT_OFFSET | ISO_BUILD_SECTIONS_DISCARDED | ISO_BUILD_NO_WIDTH, 0, false, 0},
        {"seventeen sections", Boom(VolumeRate(), seventeen),
         ISO_BUILD_TOO_MANY_SECTIONS | ISO_BUILD_SECTIONS_DISCARDED | ISO_BUILD_NO_WIDTH, 0, false, 0},
        {"sixteen sections", Boom(VolumeRate(), std::vector<Element>(seventeen.begin(), seventeen.end() - 1)),
         0, 16, false, 17000},
        {"sections at -2000, 0, 2000 mm, 2000 mm wide",
         Boom(VolumeRate(), {Section(2, 2000), Section(3, -2000), Section(4, 0)}), 0, 3, false, 6000},
        {"one section off the centre line reaches it", Boom(VolumeRate(), {Section(2, 3000, 2000)}), 0, 1,
         false, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b(c.tree);
        EXPECT_EQ(b.flags, c.flags);
        EXPECT_EQ(b.device->GetSections().size(), c.sections);
        EXPECT_EQ(b.device->IsDeviceSection(), c.deviceSection);
        // Where no width was found, the device's width is left unchecked.
        if ((c.flags & ISO_BUILD_NO_WIDTH) == 0) {
            EXPECT_EQ(b.Width(), c.width);
        }
        // Compared in each case, so without a width the extent has to be 0.
        EXPECT_EQ(b.device->GetSectionExtent(), static_cast<std::int64_t>(c.width));
    }
}

TEST(ISO_DeviceBuild, SectionsAreSortedLeftToRightAndTakeTheirBitPairsInThatOrder)
{
    std::vector<Object> boom = VolumeRate();
    boom.push_back(Dpd(DDI_CONDENSED_WORK_STATE_1_16, kSettable));
    // The elements 2, 3 and 4 lie at 2000, -2000 and 0, so the order from left to right is 3, 4, 2
    // and differs from the order in the description.
    Built b(Boom(boom, {Section(2, 2000), Section(3, -2000), Section(4, 0)}));
    ASSERT_EQ(b.flags, 0u);
    EXPECT_EQ(b.Offsets(), (std::vector<std::int32_t>{-2000, 0, 2000}));

    ISO_DeviceCondensedWorkState* group = b.device->FindCondensedWorkState(1, DDI_CONDENSED_WORK_STATE_1_16);
    ASSERT_NE(group, nullptr);
    // Looked up by element number, so that the expected order does not come from the sorted list
    // under test.
    const std::vector<ISO_DeviceSection*> expected = {b.device->FindSectionByElement(3),
                                                      b.device->FindSectionByElement(4),
                                                      b.device->FindSectionByElement(2)};
    EXPECT_EQ(group->GetBitOrder(), expected);

    ISO_DeviceMeter* meter = b.device->FindMeterByElement(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSections(), expected) << "the meter's section order is the command's";
    // What the implement manager publishes as the meter's sections, from left to right.
    std::vector<ImplementSection*> published;
    for (const auto& section : meter->Sections)
        published.push_back(section.get());
    EXPECT_EQ(published, (std::vector<ImplementSection*>(expected.begin(), expected.end())));
    EXPECT_EQ(meter->GetCondensedWorkStates(), (std::vector<ISO_DeviceCondensedWorkState*>{group}));
    EXPECT_TRUE(b.device->SwathCapable) << "the group is settable and the maker is our own";

    // The working set switches sections through the group once the device
    // works: a value for the middle section alone (bits 2-3 = 01) turns on
    // only that one.
    b.harness.WorkingSetValue(1, DDI_CONDENSED_WORK_STATE_1_16, 0x04);
    EXPECT_FALSE(expected[1]->Requested) << "a device that has not said it works starts off";
    // With the device's own work state at 1, the same group value that had no effect before is now
    // expected to switch the middle section on.
    b.harness.WorkingSetValue(0, DDI_ACTUAL_WORK_STATE, 1);
    b.harness.WorkingSetValue(1, DDI_CONDENSED_WORK_STATE_1_16, 0x04);
    EXPECT_FALSE(expected[0]->Requested);
    EXPECT_TRUE(expected[1]->Requested);
    EXPECT_FALSE(expected[2]->Requested);
}

TEST(ISO_DeviceBuild, BranchesShareTheSectionsAndMetersTheyMeet)
{
    // Two units under section 2 and one under section 3, the rate on the boom.
    Built b(Boom(VolumeRate(), {Section(2, -1000),
                                Section(3, 1000),
                                {DEVICE_ELEMENT_UNIT, 10, {}, 2},
                                {DEVICE_ELEMENT_UNIT, 11, {}, 2},
                                {DEVICE_ELEMENT_UNIT, 12, {}, 3}}));
    // The three units give three branches, and each of them passes the boom. The rate there is
    // therefore met three times, but must lead to a single meter.
    ASSERT_EQ(b.flags, 0u);
    EXPECT_EQ(b.device->GetSections().size(), 2u) << "two leaves under one section give one section";
    ASSERT_EQ(b.device->MeterList.size(), 1u);
    ISO_DeviceMeter* meter = b.device->FindMeterByElement(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSections().size(), 2u) << "one meter linked to both sections";
    // The link is checked from the section's side as well; a meter entered once per branch would
    // show up twice under section 2.
    for (ISO_DeviceSection* section : b.device->GetSections())
        EXPECT_EQ(section->GetMeters(), (std::vector<ISO_DeviceMeter*>{meter}));
    // The boom carries both the rate and the practice, so meter and function are found under the
    // same element number.
    EXPECT_EQ(b.device->FindFunctionOfMeter(meter->GetMeterId()), b.device->FindFunctionByElement(1));
    EXPECT_EQ(b.device->FindIsoMeterById(meter->GetMeterId()), meter);
}

TEST(ISO_DeviceBuild, MetersTakeTheirUnitsFactorsAndSubscriptionsFromTheRateGroup)
{
    Built b(Boom(VolumeRate(), {Section(2, 0)}));
    ASSERT_EQ(b.flags, 0u);
    ISO_DeviceMeter* meter = b.device->FindMeterByElement(1);
    ASSERT_NE(meter, nullptr);
    // Expected values for a volume rate with practice 3, before any value has arrived from the
    // working set.
    EXPECT_EQ(meter->MeterNumber, 1);
    EXPECT_EQ(meter->Kind, PRODUCT_FORM_APPLICATION) << "crop protection";
    EXPECT_EQ(meter->BusType, 3);
    EXPECT_EQ(meter->Representation, 50);
    EXPECT_EQ(meter->UnitDomainId, "l1ha-1");
    EXPECT_EQ(meter->GetStateTag(), static_cast<std::uint32_t>(IMPLEMENT_MEMBER_METER_OFF))
        << "no work state on the boom";
    ASSERT_NE(meter->ControlElement, nullptr) << "the setpoint is settable";
    ASSERT_NE(meter->TargetElement, nullptr);
    ASSERT_NE(meter->MeasuredElement, nullptr);
    ASSERT_NE(meter->PresentationElement, nullptr);
    EXPECT_EQ(meter->MeteredElement, nullptr);
    // The three elements share one rate group but differ in representation: 50 for control, 51 for
    // target and 49 for measured.
    EXPECT_EQ(meter->ControlElement->Value.GetRepresentation()->GetDomainTag(), 50u);
    EXPECT_EQ(meter->TargetElement->Value.GetRepresentation()->GetDomainTag(), 51u);
    EXPECT_EQ(meter->MeasuredElement->Value.GetRepresentation()->GetDomainTag(), 49u);

    // 2 000 000 × 0.01 mm³/m² is 200 l/ha; the target is the setpoint's.
    b.harness.WorkingSetValue(1, DDI_ACTUAL_VOLUME_PER_AREA, 2000000);
    // At 0.0001 l/ha per step, 1 500 000 steps are 150 l/ha.
    b.harness.WorkingSetValue(1, DDI_SETPOINT_VOLUME_PER_AREA, 1500000);
    EXPECT_DOUBLE_EQ(meter->MeasuredElement->Value.GetSourceValue(), 200.0);
    // The presentation element follows the actual rate and not the setpoint, which stands at 150
    // here.
    EXPECT_DOUBLE_EQ(meter->PresentationElement->Value.GetSourceValue(), 200.0);
    EXPECT_DOUBLE_EQ(meter->TargetElement->Value.GetSourceValue(), 150.0);
    EXPECT_FALSE(meter->ControlElement->Value.GetSourceValue() != 0.0) << "the control value is only written";

    const auto interval1000 = b.device->GetHandler().GetInterval1000List();
    using Pair = ISO_DeviceDataUpdateHandler::Pair;
    // Each pair is an element and a DDI, and the order counts: the actual rate comes before the
    // setpoint. The work states of device and section offer the time trigger too, but are not
    // expected in this list.
    EXPECT_EQ(interval1000, (ISO_DeviceDataUpdateHandler::PairList{Pair{1, 2}, Pair{1, 1}}));
}

TEST(ISO_DeviceBuild, SeedingMassMeterAndRateWorkState)
{
    // A planter row: mass rate with its own work state, practice sowing.
    std::vector<Object> row = {Dpd(DDI_ACTUAL_WORK_STATE), Dpd(DDI_SETPOINT_MASS_PER_AREA, kSettable),
                               Dpd(DDI_ACTUAL_MASS_PER_AREA), Dpt(DDI_ACTUAL_CULTURAL_PRACTICE, 2)};
    // The planter profile goes with practice 2; the mass rate fits it, so no flag is raised.
    Built b(Boom(row, {Section(2, 0)}), OwnManufacturerCode, Profile(ISO_CLASS_PLANTERS_SEEDERS));
    ASSERT_EQ(b.flags, 0u);
    ISO_DeviceMeter* meter = b.device->FindMeterByElement(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->Kind, PRODUCT_FORM_SEEDING);
    EXPECT_EQ(meter->Representation, 56);
    EXPECT_EQ(meter->UnitDomainId, "g1ha-1");
    // A meter with a work state of its own starts switched on, while the boom without one in the
    // test before started off.
    EXPECT_EQ(meter->GetStateTag(), static_cast<std::uint32_t>(IMPLEMENT_MEMBER_METER_ON));
    b.harness.WorkingSetValue(1, DDI_ACTUAL_WORK_STATE, 0);
    EXPECT_EQ(meter->GetStateTag(), static_cast<std::uint32_t>(IMPLEMENT_MEMBER_METER_OFF));
    // 1 mg/m² is 10 g/ha.
    b.harness.WorkingSetValue(1, DDI_ACTUAL_MASS_PER_AREA, 25);
    // The factor is 10, so a raw 25 has to arrive as 250 g/ha.
    EXPECT_DOUBLE_EQ(meter->MeasuredElement->Value.GetSourceValue(), 250.0);
}

TEST(ISO_DeviceBuild, ProprietaryCondensedWorkStatesOnlyFromOurOwnMaker)
{
    struct Case {
        std::uint16_t maker;
        bool group;
    };
    // The same tree is built twice and differs just in the maker, so any difference in the result
    // comes from the NAME.
    for (const Case& c : {Case{OwnManufacturerCode, true}, Case{kForeignMaker, false}}) {
        SCOPED_TRACE(c.maker);
        std::vector<Object> boom = VolumeRate();
        boom.push_back(Dpd(DDI_OWN_CONDENSED_WORK_STATE_FIRST, kSettable));
        Built b(Boom(boom, {Section(2, -1000), Section(3, 1000)}), c.maker);
        // Another maker's proprietary group is passed over without a flag, and the device is still
        // built.
        EXPECT_EQ(b.flags, 0u);
        EXPECT_EQ(b.device->GetCondensedWorkStates().size(), c.group ? 1u : 0u);
        EXPECT_EQ(b.device->ManufacturerCode, c.maker);
        EXPECT_EQ(b.device->SwathCapable, c.group) << "section control is for our own maker's working sets";
    }
}

TEST(ISO_DeviceBuild, FunctionsFollowTheCulturalPractice)
{
    // Two booms that say what they do and a third branch straight under the
    // device that does not.
    std::vector<Element> tree = {
        {DEVICE_ELEMENT_DEVICE, 0, {Dpt(DDI_ACTUAL_WORKING_WIDTH, 6000)}, 0},
        {DEVICE_ELEMENT_FUNCTION, 1, VolumeRate(), 0},
        {DEVICE_ELEMENT_FUNCTION, 2, VolumeRate(), 0},
        {DEVICE_ELEMENT_FUNCTION, 3, {Dpd(DDI_SETPOINT_VOLUME_PER_AREA)}, 0},
        Section(10, -1000, 2000, 1),
        Section(11, 1000, 2000, 2),
        Section(12, 3000, 2000, 3),
    };
    // The sections stand at the indexes 4 to 6 and hang under the functions 1, 2 and 3, which
    // gives three branches with a rate on each.
    Built b(tree);
    EXPECT_EQ(b.flags, 0u);
    ASSERT_EQ(b.device->GetFunctions().size(), 3u);
    ISO_DeviceFunction* first = b.device->FindFunctionByElement(1);
    ISO_DeviceFunction* second = b.device->FindFunctionByElement(2);
    // Element 3 names no practice, so its function is looked up under the device element 0.
    ISO_DeviceFunction* plain = b.device->FindFunctionByElement(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(plain, nullptr) << "a branch without a practice belongs to the device element";
    EXPECT_EQ(first->GetProductForm(), PRODUCT_FORM_APPLICATION);
    EXPECT_EQ(second->GetProductForm(), PRODUCT_FORM_APPLICATION);
    EXPECT_EQ(plain->GetProductForm(), PRODUCT_FORM_NONE);
    EXPECT_EQ(b.device->MeterList.size(), 3u);
    // The meter is still found under element 3, where its rate stands; only its function is the
    // device's.
    EXPECT_EQ(b.device->FindMeterByElement(3)->Kind, PRODUCT_FORM_NONE);
}

TEST(ISO_DeviceBuild, AMeterThatDoesNotFitItsFunctionIsFlagged)
{
    // A volume rate where the practice says sowing.
    std::vector<Object> boom = {Dpd(DDI_SETPOINT_VOLUME_PER_AREA, kSettable),
                                Dpt(DDI_ACTUAL_CULTURAL_PRACTICE, 2)};
    Built b(Boom(boom, {Section(2, 0)}));
    // The exact comparison also shows that the width and the section were accepted and that the
    // mismatch is the sole complaint.
    EXPECT_EQ(b.flags, ISO_BUILD_PRODUCT_FORM_MISMATCH);
    // The function does not keep the form for sowing that its practice would have given it.
    EXPECT_EQ(b.device->FindFunctionByElement(1)->GetProductForm(), PRODUCT_FORM_NONE);
}

TEST(ISO_DeviceBuild, WithoutARateNoMeterAndTheDeviceIsRefused)
{
    Built b(Boom({}, {Section(2, 0)}));
    EXPECT_EQ(b.flags, ISO_BUILD_NO_METER);
    // The flag also has to be part of the fatal mask, since that is what makes a caller refuse the
    // device.
    EXPECT_NE(b.flags & ISO_BUILD_FATAL, 0u);
}

TEST(ISO_DeviceBuild, TheTractorIsOnlyRecorded)
{
    Built b(Boom(VolumeRate(), {Section(2, 0)}), OwnManufacturerCode,
            Profile(ISO_CLASS_NON_SPECIFIC, ISO_FUNCTION_TRACTOR));
    // The tractor's profile has build set to false, so the missing sections and meters raise no
    // flags, although the description contains both.
    EXPECT_EQ(b.flags, 0u);
    EXPECT_EQ(b.device->GetName(), "Tractor");
    EXPECT_EQ(b.device->ImplementType, 1);
    EXPECT_EQ(b.device->BusType, 3);
    EXPECT_TRUE(b.device->GetSections().empty());
    EXPECT_TRUE(b.device->MeterList.empty());
}

} // namespace

namespace {

TEST(ISO_DeviceBuild, PrescribedRatesGoToTheSettableSetpointInItsUnit)
{
    struct Case {
        const char* name;
        std::vector<Object> boom;
        double rate;
        std::vector<std::string> sent;
    };
    // One step of the DDI is 0.0001 l/ha, so 0.00016 l/ha is 1.6 steps and is sent as 2. In the
    // last case the setpoint lacks the settable bit, and nothing may be sent at all.
    const std::vector<Case> cases = {
        // 150 l/ha is 1 500 000 × 0.01 mm³/m², though 150 ÷ 0.0001 is not.
        {"settable setpoint", VolumeRate(), 150.0, {isodevtest::Command(0x03, 1, 1, 1500000)}},
        {"fraction of the DDI's step rounds", VolumeRate(), 0.00016, {isodevtest::Command(0x03, 1, 1, 2)}},
        {"setpoint the working set does not take",
         {Dpd(DDI_SETPOINT_VOLUME_PER_AREA), Dpt(DDI_ACTUAL_CULTURAL_PRACTICE, 3)},
         150.0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built b(Boom(c.boom, {Section(2, 0)}));
        ISO_DeviceMeter* meter = b.device->FindMeterByElement(1);
        ASSERT_NE(meter, nullptr);
        // Takes away what the build has queued, so that the next Drain shows the prescription
        // alone.
        b.harness.Drain();
        b.device->SendPrescriptionRate(meter, c.rate);
        // Compares the whole list, so an additional message fails the case just as a missing one
        // does.
        EXPECT_EQ(b.harness.Drain(), c.sent);
    }
}

} // namespace
