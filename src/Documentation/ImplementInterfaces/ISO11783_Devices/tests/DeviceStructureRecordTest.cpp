/*
 * Checks how a parsed device description is flattened into records, one for each leaf whose
 * parents lead up to the device element. A test lists elements and objects as plain data; Analyse
 * writes them as pool bytes, parses and validates those and hands the pool to
 * AnalyseDeviceDescription; the test then compares slots of the record with bindings made by
 * Bound. The walk starts at the leaf, so an object on the unit is met before one on the device,
 * and many of the expected slots depend on that order.
 */
#include "ISO11783_Devices/DeviceStructureRecord.hpp"

#include "ImplementModel/ImplementModel.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TestSupport/DdopWriter.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::DdopWriter;

// Has to differ from OwnManufacturerCode, because the tests that use it expect proprietary DDIs to
// be ignored.
constexpr std::uint16_t kForeignMaker = 111;

// One object of an element: a property with its value, or a process data
// object with its property and trigger bits.
struct Object {
    std::uint16_t ddi;
    bool property = false;
    std::int32_t value = 0;
    // Bit 0x08 offers the value on change and bit 0x01 at a time interval; in properties, bit 0x02
    // makes the object settable.
    std::uint8_t triggers = 0;
    std::uint8_t properties = 0;
};

struct Element {
    std::uint8_t type;
    std::uint16_t number;
    std::vector<Object> objects;
    // Index of the parent in the list; -1 for the element before it.
    int parent = -1;
};

// Writes the elements as a working set would describe them (the first is
// the device element), has the task controller's pool parse and check them
// and analyses the result as the device does.
std::vector<DeviceStructureRecord> Analyse(std::uint16_t manufacturerCode,
                                           const std::vector<Element>& elements, bool passesTheChecks = true)
{
    DdopWriter writer;
    // The manufacturer code is the one part of the NAME that varies here, and it decides whether
    // proprietary DDIs count.
    writer.Add(DdopWriter::Device{.name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, manufacturerCode, 7)});
    // Element ids run from 1 and object ids from 100, so the two ranges stay apart while a test
    // lists fewer than 100 elements.
    std::uint16_t nextObject = 100;
    // Objects are held back as closures and written after the last element, but their ids go into
    // the child lists at once.
    std::vector<std::function<void()>> objects;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        std::vector<std::uint16_t> children;
        for (const Object& o : e.objects) {
            const std::uint16_t id = nextObject++;
            children.push_back(id);
            // The closures copy o and id, which belong to one pass of the loop, and refer to
            // writer, which outlives them.
            if (o.property)
                objects.push_back([&writer, o, id] {
                    writer.Add(
                        DdopWriter::Property{.id = id, .ddi = o.ddi, .value = o.value, .designator = "P"});
                });
            else
                objects.push_back([&writer, o, id] {
                    writer.Add(DdopWriter::ProcessData{.id = id,
                                                       .ddi = o.ddi,
                                                       .properties = o.properties,
                                                       .triggers = o.triggers,
                                                       .designator = "D"});
                });
        }
        // The device element is marked by -2 and gets parent id 0. For the others a given index
        // wins, and -1 stands for the element before: with i = 3 and no parent given the index is
        // 2, which makes the parent id 3.
        const int parentIndex = i == 0 ? -2 : (e.parent >= 0 ? e.parent : static_cast<int>(i) - 1);
        writer.Add(
            DdopWriter::Element{.id = static_cast<std::uint16_t>(1 + i),
                                .type = e.type,
                                .designator = "E" + std::to_string(i),
                                .number = e.number,
                                .parent = static_cast<std::uint16_t>(parentIndex == -2 ? 0 : 1 + parentIndex),
                                .children = children});
    }
    for (const auto& add : objects)
        add();
    const DdopWriter::Bytes& bytes = writer.GetBytes();
    TCE_DeviceConfigurationDescription pool;
    EXPECT_EQ(pool.AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size())), 0);
    EXPECT_EQ(pool.AppendTransferData(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(pool.Parse(), 0);
    TCE_CheckErrorList errors;
    // The verdict is compared with what the test expects and does not end the function, so a
    // description that the checks refuse is still analysed.
    EXPECT_EQ(pool.Validate(errors), passesTheChecks) << errors.size() << " check errors";
    return AnalyseDeviceDescription(pool);
}

Object Property(std::uint16_t ddi, std::int32_t value)
{
    return Object{.ddi = ddi, .property = true, .value = value};
}
// The default 0x09 sets both trigger bits, so a plain Data(6) is expected back with on-change and
// time interval available.
Object Data(std::uint16_t ddi, std::uint8_t triggers = 0x09, std::uint8_t properties = 0)
{
    return Object{.ddi = ddi, .triggers = triggers, .properties = properties};
}

// Validity and fixedness are set separately: a property in a slot that wants live data is expected
// with both false, yet with its element, DDI and value filled in.
DdiBinding Bound(std::uint16_t element, std::uint16_t ddi, bool valid, bool fixed, std::uint32_t value = 0,
                 bool onChange = false, bool time = false, bool settable = false)
{
    DdiBinding b;
    b.valid = valid;
    b.elementNumber = element;
    b.ddi = ddi;
    b.fixed = fixed;
    b.value = value;
    b.onChangeAvailable = onChange;
    b.timeIntervalAvailable = time;
    b.settable = settable;
    return b;
}

// What a slot holds when no object has taken it.
const DdiBinding kEmpty{};

// Device element 0, function 1, section 2, unit 3 (the leaf).
std::vector<Element> Chain(std::vector<Object> device, std::vector<Object> function,
                           std::vector<Object> section, std::vector<Object> unit)
{
    // No parent index is given, so Analyse hangs each element under the one before it. The
    // description then has a single leaf and yields a single record.
    return {{DEVICE_ELEMENT_DEVICE, 0, std::move(device)},
            {DEVICE_ELEMENT_FUNCTION, 1, std::move(function)},
            {DEVICE_ELEMENT_SECTION, 2, std::move(section)},
            {DEVICE_ELEMENT_UNIT, 3, std::move(unit)}};
}

TEST(DeviceStructureRecord, SlotsTakeTheFirstOfferAsTheirRuleSays)
{
    struct Case {
        const char* name;
        std::uint16_t maker;
        std::vector<Element> elements;
        // Picks the one binding a case is about, so that a single loop can check slots of
        // different kinds.
        std::function<DdiBinding(const DeviceStructureRecord&)> slot;
        DdiBinding expected;
    };
    const auto width = [](const DeviceStructureRecord& r) { return r.sectionActualWidth; };
    const auto setpoint = [](const DeviceStructureRecord& r) {
        return r.rateGroups[RATE_GROUP_MASS].setpoint;
    };
    const auto condensed1 = [](const DeviceStructureRecord& r) { return r.condensedWorkStates[0]; };
    const auto massWorkState = [](const DeviceStructureRecord& r) {
        return r.rateGroups[RATE_GROUP_MASS].workState;
    };
    // The walk runs from unit 3 up to device 0. In the setpoint property case the unit's 250 is
    // met first and holds the slot although it is invalid, so the device's process data no longer
    // gets in. In the replacement case function 1 brings setpoint 6 with its work state, then
    // device 0 brings actual 7 with another, and the one beside the actual value wins.
    const std::vector<Case> cases = {
        {"width property on the section element is a valid fixed value", kForeignMaker,
         Chain({}, {}, {Property(67, 1500)}, {}), width, Bound(2, 67, true, true, 1500)},
        {"width on another element than the section is not the section's", kForeignMaker,
         Chain({}, {Property(67, 1500)}, {}, {}), width, kEmpty},
        {"width process data on the section element keeps its triggers", kForeignMaker,
         Chain({}, {}, {Data(67, 0x09, 0x02)}, {}), width, Bound(2, 67, true, false, 0, true, true, true)},
        {"setpoint property takes its slot but stays invalid", kForeignMaker,
         Chain({Data(6)}, {}, {}, {Property(6, 250)}), setpoint, Bound(3, 6, false, false, 250)},
        {"setpoint process data nearer the device is taken when the slot is free", kForeignMaker,
         Chain({Data(6)}, {}, {}, {}), setpoint, Bound(0, 6, true, false, 0, true, true)},
        {"foreign maker's 0xE000 is ignored", kForeignMaker, Chain({}, {}, {Data(0xE000)}, {}), condensed1,
         kEmpty},
        {"own maker's 0xE000 stands for sections 1-16", OwnManufacturerCode,
         Chain({}, {}, {Data(0xE000)}, {}), condensed1, Bound(2, 0xE000, true, false, 0, true, true)},
        {"own maker's 0xE000 after 161 leaves 161 in place", OwnManufacturerCode,
         Chain({}, {}, {Data(161), Data(0xE000)}, {}), condensed1, Bound(2, 161, true, false, 0, true, true)},
        {"condensed work state before any section element is dropped", kForeignMaker,
         Chain({}, {}, {}, {Data(161)}), condensed1, kEmpty},
        {"condensed work state above the section element counts", kForeignMaker,
         Chain({}, {Data(161)}, {}, {}), condensed1, Bound(1, 161, true, false, 0, true, true)},
        {"work state met first on the rate's element joins the group", kForeignMaker,
         Chain({}, {Data(141, 0x01), Data(7)}, {}, {}), massWorkState,
         Bound(1, 141, true, false, 0, false, true)},
        {"work state after the setpoint on its element joins the group", kForeignMaker,
         Chain({}, {Data(6), Data(141, 0x01)}, {}, {}), massWorkState,
         Bound(1, 141, true, false, 0, false, true)},
        {"work state on another element than the rate's stays out", kForeignMaker,
         Chain({Data(141, 0x01)}, {Data(6)}, {}, {}), massWorkState, kEmpty},
        {"work state on the actual's element replaces the setpoint's", kForeignMaker,
         Chain({Data(7), Data(141, 0x08)}, {Data(6), Data(141, 0x01)}, {}, {}), massWorkState,
         Bound(0, 141, true, false, 0, true, false)},
        {"work state as a property takes the group's slot but stays invalid", kForeignMaker,
         Chain({}, {Data(6), Property(141, 1)}, {}, {}), massWorkState, Bound(1, 141, false, false, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DeviceStructureRecord> records = Analyse(c.maker, c.elements);
        // An assertion rather than an expectation, since records[0] is read next and must exist.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(c.slot(records[0]), c.expected);
    }
}

// On the way up from unit 3, DDI 1 is met on section 2 and DDI 7 on function 1. DDI 6 on the
// device comes later and must not move the mass group from element 1 to 0.
TEST(DeviceStructureRecord, GroupElementIsTheFirstElementThatCarriedTheRate)
{
    const auto records = Analyse(kForeignMaker, Chain({Data(6)}, {Data(7)}, {Data(1)}, {}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].rateGroups[RATE_GROUP_MASS].groupElement, 1);
    EXPECT_EQ(records[0].rateGroups[RATE_GROUP_VOLUME].groupElement, 2);
    EXPECT_EQ(records[0].rateGroups[RATE_GROUP_COUNT].groupElement, ELEMENT_NONE);
}

TEST(DeviceStructureRecord, ElementRulesFindTheBranchesParts)
{
    // Device 0 with a connector (5) and a navigation reference (6) as leaves
    // of their own, and a bin (1) holding a section (2) of two units.
    const std::vector<Element> elements = {
        {DEVICE_ELEMENT_DEVICE, 0, {Data(141), Property(67, 6000), Data(0xE00E)}},
        {DEVICE_ELEMENT_BIN, 1, {Property(178, 40), Data(73)}},
        {DEVICE_ELEMENT_SECTION, 2, {Data(178)}},
        {DEVICE_ELEMENT_UNIT, 3, {}, 2},
        {DEVICE_ELEMENT_UNIT, 4, {}, 2},
        {DEVICE_ELEMENT_CONNECTOR, 5, {Property(134, -1200), Property(157, 3)}, 0},
        {DEVICE_ELEMENT_NAVIGATION_REFERENCE, 6, {Property(135, 250)}, 0},
    };
    // The leaves are units 3 and 4, connector 5 and navigation reference 6. Their records are
    // expected in that order, which the indexes 0, 2 and 3 below rely on.
    const auto records = Analyse(kForeignMaker, elements);
    ASSERT_EQ(records.size(), 4u) << "one per leaf";
    const DeviceStructureRecord& unit = records[0];
    EXPECT_EQ(unit.deviceElement, 0);
    EXPECT_EQ(unit.sectionElement, 2);
    // Counts both units under section 2, although this record describes the branch of just one of
    // them.
    EXPECT_EQ(unit.unitCount, 2);
    EXPECT_EQ(unit.binElement, 1);
    EXPECT_EQ(unit.binDesignator, "E1");
    // Section 2 offers DDI 178 too and is passed before the bin on the way up, yet it must not
    // fill this slot.
    EXPECT_EQ(unit.bin[0], Bound(1, 178, true, true, 40)) << "the bin level only from the bin element";
    EXPECT_EQ(unit.bin[3], Bound(1, 73, true, false, 0, true, true));
    EXPECT_EQ(unit.deviceWorkState, Bound(0, 141, true, false, 0, true, true));
    EXPECT_EQ(unit.deviceGeometry[0], Bound(0, 67, true, true, 6000));
    EXPECT_FALSE(unit.deviceValue.IsTaken()) << "the maker's DDI on another maker's device";
    EXPECT_EQ(unit.connectorElement, ELEMENT_NONE);

    const DeviceStructureRecord& connector = records[2];
    EXPECT_EQ(connector.connectorElement, 5);
    // The binding keeps its value unsigned, so -1200 is expected as 4294966096, the same 32 bits.
    EXPECT_EQ(connector.connector[0], Bound(5, 134, true, true, static_cast<std::uint32_t>(-1200)));
    EXPECT_EQ(connector.connector[3], Bound(5, 157, true, true, 3));
    // The connector hangs directly under the device, so there is no section on its way up.
    EXPECT_EQ(connector.sectionElement, ELEMENT_NONE);

    const DeviceStructureRecord& navigation = records[3];
    EXPECT_EQ(navigation.navigationReferenceElement, 6);
    EXPECT_EQ(navigation.navigationReference[1], Bound(6, 135, true, true, 250));
    // DDI 135 on a navigation reference belongs to the navigation slot and must leave the
    // connector slot free.
    EXPECT_FALSE(navigation.connector[1].IsTaken());
}

// The counterpart of the check above, where DDI 0xE00E on another maker's device was left out.
TEST(DeviceStructureRecord, OwnMakerGetsItsProprietarySlots)
{
    const auto own =
        Analyse(OwnManufacturerCode, Chain({Data(0xE00E)}, {Property(0xE013, 9), Data(0xE00B)}, {}, {}));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].deviceValue, Bound(0, 0xE00E, true, false, 0, true, true));
    // A property is a valid fixed value in this slot, whereas the rate setpoint keeps one as
    // invalid.
    EXPECT_EQ(own[0].proprietary[0], Bound(1, 0xE013, true, true, 9));
    EXPECT_EQ(own[0].single[1], Bound(1, 0xE00B, true, false, 0, true, true));
}

// The checks refuse a parent chain that loops, but it has been linked by
// then: the walk up from a leaf ends after as many steps as there are
// elements instead of going round for ever.
TEST(DeviceStructureRecord, AParentChainThatLoopsEndsTheWalk)
{
    // Function 1 and section 2 each name the other as parent; unit 3 hangs
    // under the section.
    const std::vector<Element> looped = {{DEVICE_ELEMENT_DEVICE, 0, {}},
                                         {DEVICE_ELEMENT_FUNCTION, 1, {Data(1)}, 2},
                                         {DEVICE_ELEMENT_SECTION, 2, {}, 1},
                                         {DEVICE_ELEMENT_UNIT, 3, {}, 2}};
    // The device element, childless here, is its own chain; the unit's never
    // reaches it.
    EXPECT_EQ(Analyse(OwnManufacturerCode, looped, false).size(), 1u);
}

} // namespace
