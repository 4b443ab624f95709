// The storage of activated device descriptions as task data: the five
// storages built from the task controller's objects, and the whole device
// written in one transaction, once per NAME and structure label.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/DCDStorage.hpp"
#include "ISOTaskData/DETStorage.hpp"
#include "ISOTaskData/DPDStorage.hpp"
#include "ISOTaskData/DPTStorage.hpp"
#include "ISOTaskData/DVCStorage.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Pools are described with designated initializers that leave the other
// fields at their defaults, which GCC 12 warns about for every one of them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::DdopWriter;
using Bytes = std::vector<std::uint8_t>;
using Pool = std::shared_ptr<const TCE_DeviceConfigurationDescription>;

// A device, device element 1 (the device itself: process data 10 and
// property 11), device element 2 (a section under 1: process data 10),
// process data 10 presented by value presentation 20 and property 11
// without one, in the record layouts of ISO 11783-10.
const Bytes kExamplePool = {
    'D', 'V', 'C', 0x00, 0x00,                         // device, object 0
    7, 'S', 'p', 'r', 'a', 'y', 'e', 'r',              // designator
    3, '1', '.', '0',                                  // software version
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xA0,    // NAME, least significant byte first
    3, 'S', '-', '1',                                  // serial number
    'S', 'T', 'R', 'U', 'C', 'T', '1',                 // structure label
    'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF,            // localization label
    'D', 'E', 'T', 0x01, 0x00, 0x01,                   // element 1, type device
    6, 'D', 'e', 'v', 'i', 'c', 'e',                   //
    0x00, 0x00, 0x00, 0x00,                            // number 0, parent 0
    0x02, 0x00, 0x0A, 0x00, 0x0B, 0x00,                // children 10, 11
    'D', 'E', 'T', 0x02, 0x00, 0x04,                   // element 2, type section
    9, 'S', 'e', 'c', 't', 'i', 'o', 'n', ' ', '1',    //
    0x01, 0x00, 0x01, 0x00,                            // number 1, parent 1
    0x01, 0x00, 0x0A, 0x00,                            // child 10
    'D', 'P', 'D', 0x0A, 0x00, 0x01, 0x00,             // process data 10, DDI 1
    0x03, 0x09,                                        // default set and settable; time and on change
    4, 'R', 'a', 't', 'e', 0x14, 0x00,                 // presented by 20
    'D', 'P', 'T', 0x0B, 0x00, 0x43, 0x00,             // property 11, DDI 0x43
    0x50, 0x46, 0x00, 0x00,                            // 18000
    5, 'W', 'i', 'd', 't', 'h', 0xFF, 0xFF,            // no presentation
    'D', 'V', 'P', 0x14, 0x00,                         // value presentation 20
    0x00, 0x00, 0x00, 0x00, 0x0A, 0xD7, 0x23, 0x3C,    // offset 0, scale 0.01
    0x02, 4, 'l', '/', 'h', 'a',                       // 2 decimals
};

// The bytes through the pool's transfer, parse and check, as an activation
// leaves them; the check's errors when it refuses them.
Pool Activated(const Bytes& bytes, bool check = true)
{
    auto pool = std::make_shared<TCE_DeviceConfigurationDescription>();
    EXPECT_EQ(pool->AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size())), 0);
    EXPECT_EQ(pool->AppendTransferData(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(pool->Parse(), 0);
    if (check) {
        TCE_CheckErrorList errors;
        EXPECT_TRUE(pool->Validate(errors)) << errors.size() << " errors, first code "
                                            << (errors.empty() ? 0 : errors.front().code);
    }
    return pool;
}

DdopWriter::Device Device(DdopWriter::Label structure = {'S', 'T', 'R', 'U', 'C', 'T', '1'})
{
    return {.designator = "Sprayer", .name = DdopWriter::MakeName(1, 2, 0, 4, 0, 0, 0, 0, 0),
            .structureLabel = structure};
}

class DeviceStorageTest : public ElementTest {
protected:
    // Every row of the six tables: kind, id, parent and the object id it is
    // for, by kind and then in the order the ids were handed out.
    std::string Rows()
    {
        return QueryCell(
            "SELECT group_concat(r, ' | ') FROM ("
            "SELECT 1 AS k, ElementIdValue AS i, 'DVC ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue AS r FROM TASKDATA_DVC_ELEMENT_TABLE "
            "UNION ALL SELECT 2, ElementIdValue, 'DET ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue || ' of ' || ElementObjectId FROM TASKDATA_DET_ELEMENT_TABLE "
            "UNION ALL SELECT 3, ElementIdValue, 'DPD ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue || ' of ' || ObjectId FROM TASKDATA_DPD_ELEMENT_TABLE "
            "UNION ALL SELECT 4, ElementIdValue, 'DPT ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue || ' of ' || ObjectId FROM TASKDATA_DPT_ELEMENT_TABLE "
            "UNION ALL SELECT 5, ElementIdValue, 'DVP ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue || ' of ' || ObjectId FROM TASKDATA_DVP_ELEMENT_TABLE "
            "UNION ALL SELECT 6, ElementIdValue, 'DOR ' || ElementIdValue || ' in ' || ParentType || ' ' || "
            "ParentIdValue || ' to ' || DeviceObjectId FROM TASKDATA_DOR_ELEMENT_TABLE "
            "ORDER BY k, i DESC);");
    }

    DCDStorage m_storage;
};

const std::string kExampleRows =
    "DVC -1 in 24 1 | DET -1 in 15 -1 of 1 | DET -2 in 15 -1 of 2 | DPD -1 in 15 -1 of 10 | "
    "DPT -1 in 15 -1 of 11 | DVP -1 in 15 -1 of 20 | DOR -1 in 17 -1 to 10 | DOR -2 in 17 -1 to 11 | "
    "DOR -3 in 17 -2 to 10";

TEST(DeviceStorageNumbers, NameAndLabelBytesAsNumbers)
{
    // A NAME's fields packed again give the NAME's own 64-bit number, but for
    // the reserved bit 48, which the fields do not keep.
    struct NameCase {
        const char* name;
        std::uint8_t bytes[8];  // as on the bus, least significant first
        std::uint64_t expected;
    };
    const NameCase names[] = {
        {"self-configurable, group 2, class 4", {0, 0, 0, 0, 0, 0, 0x08, 0xA0}, 0xA008000000000000ull},
        {"every field", {0x01, 0x00, 0xA0, 0x00, 0x00, 0x82, 0x0C, 0xA0}, 0xA00C820000A00001ull},
        {"manufacturer and identity at their ends", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF},
         0xFFFEFFFFFFFFFFFFull},
        {"reserved bit dropped", {0, 0, 0, 0, 0, 0, 0x01, 0}, 0},
        {"function instance and ECU instance", {0x00, 0x00, 0x00, 0x00, 0xFB, 0x00, 0x00, 0x00},
         0x000000FB00000000ull},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsoNameToUInt64(TCE_DecodeNameFields(c.bytes)), c.expected);
    }
    const std::uint8_t label[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(BytesToUInt64(label, 7), 0x0001020304050607ull);
    EXPECT_EQ(BytesToUInt64(label, 1), 0x01ull);
    EXPECT_EQ(BytesToUInt64(label, 0), 0ull);
    EXPECT_EQ(BytesToUInt64(label, 8), 0ull);
    EXPECT_EQ(BytesToUInt64(nullptr, 7), 0ull);

    // Labels the way ISO 11783-10 writes them in a file: byte 7 (the
    // localization label's reserved byte) first, byte 1 last.
    const struct {
        const char* name;
        std::uint8_t bus[7];
        std::uint64_t kept;
    } labels[] = {
        {"localization label, German", {'d', 'e', 0x00, 0x00, 0x00, 0x00, 0xFF}, 0x00FF000000006564ull},
        {"localization label, English", {'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF}, 0x00FF555500506E65ull},
        {"structure label", {'S', 'T', 'R', 'U', 'C', 'T', '1'}, 0x0031544355525453ull},
    };
    for (const auto& c : labels) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelToTaskDataValue(c.bus), c.kept);
    }
    EXPECT_EQ(LabelToTaskDataValue(nullptr), 0ull);
}

// What each storage takes from its object, the edges included: an element
// type outside 1 to 7, negative values, no presentation, empty texts.
TEST(DeviceStorages, FilledFromTheTaskControllerObjects)
{
    DdopWriter pool;
    pool.Add(DdopWriter::Device{.designator = "", .softwareVersion = "", .serialNumber = ""});
    pool.Add(DdopWriter::Element{.id = 1, .type = 9, .designator = "", .number = 4095, .parent = 0});
    pool.Add(DdopWriter::ProcessData{.id = 2, .ddi = 0xFFFF, .properties = 2, .triggers = 0x15});
    pool.Add(DdopWriter::ProcessData{.id = 3, .ddi = 0x0001, .properties = 1, .triggers = 0x0A,
                                     .designator = "Rate", .presentation = 5});
    pool.Add(DdopWriter::Property{.id = 4, .ddi = 0x0043, .value = -1, .presentation = 5});
    pool.Add(DdopWriter::Presentation{.id = 5, .offset = -7, .scale = 0.5f, .decimals = 3, .designator = "m"});
    const Pool parsed = Activated(pool.GetBytes(), false);
    // References are resolved by the check, which this pool fails for its
    // element type; the objects keep what they read all the same.
    TCE_CheckErrorList errors;
    const_cast<TCE_DeviceConfigurationDescription&>(*parsed).Validate(errors);

    const DVCStorage device(*parsed->GetDeviceObject());
    EXPECT_FALSE(device.GetDesignator().isSet);
    EXPECT_FALSE(device.GetSoftwareVersion().isSet);
    EXPECT_FALSE(device.GetSerialNumber().isSet);
    // The labels as a file writes them: the bus's last byte first.
    EXPECT_EQ(device.GetStructureLabel().value, 0x0031544355525453ull);
    EXPECT_EQ(device.GetLocalizationLabel().value, 0x00FF555500506E65ull);

    const DETStorage element(*parsed->GetElementObject(1));
    EXPECT_EQ(element.GetType(), 8);
    EXPECT_FALSE(element.GetDesignator().isSet);
    EXPECT_EQ(element.GetElementNumber().value, 4095);
    EXPECT_EQ(element.GetParentObjectId().value, 0);

    const DPDStorage settable(*parsed->GetProcessDataObject(2));
    EXPECT_EQ(settable.GetDataDDI().value, 0xFFFFu);
    EXPECT_EQ(settable.GetProperty(), 2);
    EXPECT_EQ(settable.GetTriggerMethods().value, 0x15);
    EXPECT_FALSE(settable.GetPresentationObjectId().isSet);
    EXPECT_EQ(settable.GetPresentation(), nullptr);
    const DPDStorage presented(*parsed->GetProcessDataObject(3));
    EXPECT_EQ(presented.GetProperty(), 1);
    EXPECT_EQ(presented.GetTriggerMethods().value, 0x0A);
    EXPECT_EQ(presented.GetPresentationObjectId().value, 5);
    ASSERT_NE(presented.GetPresentation(), nullptr);
    EXPECT_EQ(presented.GetPresentation()->GetOffset().value, -7);
    EXPECT_EQ(presented.GetPresentation()->GetScale().value, 0.5);
    EXPECT_EQ(presented.GetPresentation()->GetNumberOfDecimals().value, 3);
    EXPECT_EQ(presented.GetPresentation()->GetUnitDesignator().value, "m");

    const DPTStorage property(*parsed->GetPropertyObject(4));
    EXPECT_EQ(property.GetValue().value, -1);
    EXPECT_FALSE(property.GetDesignator().isSet);
    ASSERT_NE(property.GetPresentation(), nullptr);
    EXPECT_EQ(property.GetPresentation()->GetObjectId().value, 5);
}

TEST_F(DeviceStorageTest, WorkedExampleWritesTheDeviceOnce)
{
    const Pool example = Activated(kExamplePool);
    m_storage.StorePool(example);
    EXPECT_EQ(Rows(), kExampleRows);
    EXPECT_EQ(QueryCell("SELECT WorkingSet || ' ' || StructureLabel || ' ' || LocalizationLabel FROM "
                        "TASKDATA_DVC_ELEMENT_TABLE;"),
              "A008000000000000 0031544355525453 00FF555500506E65");
    // Elements and references are counted in the file as they are written.
    EXPECT_EQ(QueryCell("SELECT DET || ' ' || DOR FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"), "-3 -4");

    // The same implement activating the same pool again.
    m_storage.StorePool(example);
    EXPECT_EQ(Rows(), kExampleRows);

    // A changed pool: a second device with all its rows, the first kept.
    Bytes changed = kExamplePool;
    changed[35] = '2';  // the structure label's last byte
    m_storage.StorePool(Activated(changed));
    EXPECT_EQ(Rows(),
              "DVC -1 in 24 1 | DVC -2 in 24 1 | DET -1 in 15 -1 of 1 | DET -2 in 15 -1 of 2 | "
              "DET -3 in 15 -2 of 1 | DET -4 in 15 -2 of 2 | DPD -1 in 15 -1 of 10 | DPD -2 in 15 -2 of 10 | "
              "DPT -1 in 15 -1 of 11 | DPT -2 in 15 -2 of 11 | DVP -1 in 15 -1 of 20 | DVP -2 in 15 -2 of 20 | "
              "DOR -1 in 17 -1 to 10 | DOR -2 in 17 -1 to 11 | DOR -3 in 17 -2 to 10 | DOR -4 in 17 -3 to 10 | "
              "DOR -5 in 17 -3 to 11 | DOR -6 in 17 -4 to 10");
}

// The stored device in TASKDATA.XML, elements in pool order, and read by an
// independent reader with the NAME in 16 digits and the labels in 14.
TEST_F(DeviceStorageTest, StoredDeviceIsExported)
{
    m_storage.StorePool(Activated(kExamplePool));
    const std::string device =
        "<DVC A=\"DVC-0\" B=\"Sprayer\" C=\"1.0\" D=\"A008000000000000\" E=\"S-1\" F=\"31544355525453\" "
        "G=\"FF555500506E65\"><DET A=\"DET-0\" B=\"1\" C=\"1\" D=\"Device\" E=\"0\" F=\"0\"><DOR A=\"10\" />"
        "<DOR A=\"11\" /></DET><DET A=\"DET-1\" B=\"2\" C=\"4\" D=\"Section 1\" E=\"1\" F=\"1\"><DOR A=\"10\" />"
        "</DET><DPD A=\"10\" B=\"0001\" C=\"3\" D=\"9\" E=\"Rate\" F=\"20\" />"
        "<DPT A=\"11\" B=\"0043\" C=\"18000\" D=\"Width\" />"
        "<DVP A=\"20\" B=\"0\" C=\"0.010000000\" D=\"2\" E=\"l/ha\" /></DVC>";
    ASSERT_EQ(Export(), Document(device));
    const std::string isoxml = IsoxmlModules();
    if (isoxml.empty())
        GTEST_SKIP() << "the isoxml package is not installed (scripts/install-deps.sh installs it)";
    EXPECT_EQ(IsoxmlRead(isoxml, FSHostPath(ExportPath())),
              "Device DeviceDesignator=Sprayer DeviceSoftwareVersion=1.0 ClientNAME=A008000000000000 "
              "DeviceSerialNumber=S-1 DeviceStructureLabel=31544355525453 DeviceLocalizationLabel=FF555500506E65 "
              "DeviceElement=[DeviceElementObjectId=1 DeviceElementType=1 DeviceElementDesignator=Device "
              "DeviceElementNumber=0 ParentObjectId=0 DeviceObjectReference=[DeviceObjectId=10; DeviceObjectId=11]; "
              "DeviceElementObjectId=2 DeviceElementType=4 DeviceElementDesignator=Section 1 DeviceElementNumber=1 "
              "ParentObjectId=1 DeviceObjectReference=[DeviceObjectId=10]] "
              "DeviceProcessData=[DeviceProcessDataObjectId=10 DeviceProcessDataDDI=0001 DeviceProcessDataProperty=3 "
              "DeviceProcessDataTriggerMethods=9 DeviceProcessDataDesignator=Rate DeviceValuePresentationObjectId=20] "
              "DeviceProperty=[DevicePropertyObjectId=11 DevicePropertyDDI=0043 DevicePropertyValue=18000 "
              "DevicePropertyDesignator=Width] DeviceValuePresentation=[DeviceValuePresentationObjectId=20 Offset=0 "
              "Scale=0.01 NumberOfDecimals=2 UnitDesignator=l/ha]\n");
}

TEST_F(DeviceStorageTest, PoolsWithoutADeviceWriteNothing)
{
    struct Case {
        const char* name;
        Bytes pool;
    };
    DdopWriter deviceNotZero;
    deviceNotZero.Add(DdopWriter::Device{.id = 5});
    deviceNotZero.Add(DdopWriter::Element{.id = 1, .type = 1, .parent = 5});
    DdopWriter elementAtZero;
    elementAtZero.Add(DdopWriter::Element{.id = 0, .type = 1, .parent = 0});
    const std::vector<Case> cases = {
        {"no object 0", deviceNotZero.GetBytes()},
        {"object 0 an element", elementAtZero.GetBytes()},
        {"no objects", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = std::make_shared<TCE_DeviceConfigurationDescription>();
        if (!c.pool.empty()) {
            ASSERT_EQ(pool->AllocateTransferBuffer(static_cast<std::uint32_t>(c.pool.size())), 0);
            ASSERT_EQ(pool->AppendTransferData(static_cast<std::uint32_t>(c.pool.size()), c.pool.data()), 0);
            pool->Parse();
        }
        m_storage.StorePool(pool);
        EXPECT_EQ(Rows(), "");
    }
    m_storage.StorePool(nullptr);
    EXPECT_EQ(Rows(), "");
    // Nor anything into a closed database, and the next open stores afresh.
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }
    m_storage.StorePool(Activated(kExamplePool));
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(accessor.Open(), 0u);
        accessor.EnsureElementIdCounters();
    }
    EXPECT_EQ(Rows(), "");
    m_storage.StorePool(Activated(kExamplePool));
    EXPECT_EQ(Rows(), kExampleRows);
}

// An element named in another's child list is stored once, from the list of
// elements; a presentation named by a process data object and a property is
// stored once; a process data object named by two elements once, with a
// reference under each.
TEST_F(DeviceStorageTest, SharedObjectsAreStoredOnce)
{
    DdopWriter pool;
    pool.Add(Device());
    pool.Add(DdopWriter::Element{.id = 1, .type = 1, .number = 0, .parent = 0, .children = {2, 10, 11}});
    pool.Add(DdopWriter::Element{.id = 2, .type = 2, .number = 1, .parent = 1, .children = {10}});
    pool.Add(DdopWriter::ProcessData{.id = 10, .ddi = 0x0001, .presentation = 20});
    pool.Add(DdopWriter::Property{.id = 11, .ddi = 0x0043, .presentation = 20});
    pool.Add(DdopWriter::Property{.id = 12, .ddi = 0x0044});  // named by no element
    pool.Add(DdopWriter::Presentation{.id = 20, .scale = 0.01f});
    pool.Add(DdopWriter::Presentation{.id = 21});  // named by nothing stored
    m_storage.StorePool(Activated(pool.GetBytes()));
    EXPECT_EQ(Rows(), "DVC -1 in 24 1 | DET -1 in 15 -1 of 1 | DET -2 in 15 -1 of 2 | DPD -1 in 15 -1 of 10 | "
                      "DPT -1 in 15 -1 of 11 | DVP -1 in 15 -1 of 20 | DOR -1 in 17 -1 to 10 | "
                      "DOR -2 in 17 -1 to 11 | DOR -3 in 17 -2 to 10");
}

// A database copied from elsewhere may hold the device twice: it is stored,
// however many times.
TEST_F(DeviceStorageTest, TwoStoredCopiesCountAsStored)
{
    for (int id : {7, 8})
        ASSERT_EQ(QueryCell(("INSERT INTO TASKDATA_DVC_ELEMENT_TABLE VALUES (" + std::to_string(id) +
                             ", 15, 1, 24, 'Copy', '_QB_DB_N_D_', 'A008000000000000', '_QB_DB_N_D_', "
                             "'0031544355525453', '00FF000000000000');")
                                .c_str()),
                  "");
    m_storage.StorePool(Activated(kExamplePool));
    EXPECT_EQ(Rows(), "DVC 8 in 24 1 | DVC 7 in 24 1");
}

// A row that cannot be written takes the whole device with it, so that the
// next activation stores it whole instead of finding a part.
TEST_F(DeviceStorageTest, AFailedRowLeavesNoPartOfTheDevice)
{
    ASSERT_EQ(QueryCell("CREATE TRIGGER refuse BEFORE INSERT ON TASKDATA_DOR_ELEMENT_TABLE "
                        "WHEN NEW.DeviceObjectId = '11' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              "");
    m_storage.StorePool(Activated(kExamplePool));
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(QueryCell("SELECT DVC || ' ' || DET || ' ' || DOR FROM TASKDATA_ISO_ELEMENT_ID_TABLE;"), "-1 -1 -1");
    ASSERT_EQ(QueryCell("DROP TRIGGER refuse;"), "");
    m_storage.StorePool(Activated(kExamplePool));
    // Ids are not handed out twice: the counters moved on in memory.
    EXPECT_EQ(Rows(), "DVC -2 in 24 1 | DET -2 in 15 -2 of 1 | DET -3 in 15 -2 of 2 | DPD -2 in 15 -2 of 10 | "
                      "DPT -2 in 15 -2 of 11 | DVP -2 in 15 -2 of 20 | DOR -3 in 17 -2 to 10 | "
                      "DOR -4 in 17 -2 to 11 | DOR -5 in 17 -3 to 10");
}

// A pool of several thousand objects, far more statements than the batch
// commits at once.
Bytes LargePool(std::uint8_t labelByte, int sections)
{
    DdopWriter pool;
    pool.Add(Device({'L', 'A', 'R', 'G', 'E', 0, labelByte}));
    pool.Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .number = 0, .parent = 0});
    pool.Add(DdopWriter::Presentation{.id = 2, .scale = 0.001f, .decimals = 3, .designator = "m"});
    for (int s = 0; s < sections; ++s) {
        const auto base = static_cast<std::uint16_t>(10 + 3 * s);
        pool.Add(DdopWriter::Element{.id = base, .type = 4, .designator = "S" + std::to_string(s),
                                     .number = static_cast<std::uint16_t>(1 + s), .parent = 1,
                                     .children = {static_cast<std::uint16_t>(base + 1),
                                                  static_cast<std::uint16_t>(base + 2)}});
        pool.Add(DdopWriter::ProcessData{.id = static_cast<std::uint16_t>(base + 1), .ddi = 0x00A1, .triggers = 8});
        pool.Add(DdopWriter::Property{.id = static_cast<std::uint16_t>(base + 2), .ddi = 0x0043, .value = s,
                                      .presentation = 2});
    }
    return pool.GetBytes();
}

// A process storing large devices one after the other, killed at random
// moments: each device is in the file whole or not at all, counted by
// Python's sqlite3, which also recovers what the kill left.
TEST_F(DeviceStorageTest, AKillAtAnyMomentLeavesNoPartOfADevice)
{
    constexpr int kSections = 1200;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.Close();
    }
    std::mt19937 random(20261218);
    std::chrono::steady_clock::duration storeTime{};
    // Kills land at a random moment within the time a store took once; a
    // busy machine may let a store finish first, so rounds go on (within a
    // bound) until enough kills have cut a store short.
    constexpr int kKillsInside = 6;
    int killedInside = 0;
    for (int round = 0; round < 30 && (round < 8 || killedInside < kKillsInside); ++round) {
        SCOPED_TRACE(round);
        int signals[2];
        ASSERT_EQ(::pipe(signals), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(signals[0]);
            {
                // As the task data task opens it; the storage takes its own
                // accessor.
                TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
                if (accessor.Open() != 0)
                    ::_exit(1);
                accessor.EnsureElementIdCounters();
            }
            const Bytes bytes = LargePool(static_cast<std::uint8_t>(round), kSections);
            auto pool = std::make_shared<TCE_DeviceConfigurationDescription>();
            pool->AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size()));
            pool->AppendTransferData(static_cast<std::uint32_t>(bytes.size()), bytes.data());
            pool->Parse();
            TCE_CheckErrorList errors;
            if (!pool->Validate(errors))
                ::_exit(2);
            DCDStorage storage;
            if (::write(signals[1], "p", 1) != 1)
                ::_exit(3);
            storage.StorePool(pool);
            if (::write(signals[1], "s", 1) != 1)
                ::_exit(4);
            ::_exit(0);
        }
        ::close(signals[1]);
        auto next = [&]() {
            pollfd ready{signals[0], POLLIN, 0};
            if (::poll(&ready, 1, 60000) != 1)
                return '?';
            char c = '?';
            return ::read(signals[0], &c, 1) == 1 ? c : '?';
        };
        ASSERT_EQ(next(), 'p');
        const auto start = std::chrono::steady_clock::now();
        if (round == 0) {
            // One whole store first, to learn how long one takes here.
            ASSERT_EQ(next(), 's');
            storeTime = std::chrono::steady_clock::now() - start;
        } else {
            std::uniform_int_distribution<long long> moment(0, storeTime.count());
            const auto at = start + std::chrono::steady_clock::duration(moment(random));
            while (std::chrono::steady_clock::now() < at) {
            }
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        pollfd done{signals[0], POLLIN, 0};
        const bool stored = ::poll(&done, 1, 0) == 1 && next() == 's';
        killedInside += round > 0 && !stored ? 1 : 0;
        ::close(signals[0]);

        const std::string script =
            "import sqlite3,sys\n"
            "c=sqlite3.connect(sys.argv[1])\n"
            "n=int(sys.argv[2])\n"
            "q=lambda s,*a: c.execute(s,a).fetchone()[0]\n"
            "for (d,) in c.execute('SELECT ElementIdValue FROM TASKDATA_DVC_ELEMENT_TABLE').fetchall():\n"
            "  det=q('SELECT COUNT(*) FROM TASKDATA_DET_ELEMENT_TABLE WHERE ParentIdValue=?',d)\n"
            "  dpd=q('SELECT COUNT(*) FROM TASKDATA_DPD_ELEMENT_TABLE WHERE ParentIdValue=?',d)\n"
            "  dpt=q('SELECT COUNT(*) FROM TASKDATA_DPT_ELEMENT_TABLE WHERE ParentIdValue=?',d)\n"
            "  dvp=q('SELECT COUNT(*) FROM TASKDATA_DVP_ELEMENT_TABLE WHERE ParentIdValue=?',d)\n"
            "  dor=q('SELECT COUNT(*) FROM TASKDATA_DOR_ELEMENT_TABLE r JOIN TASKDATA_DET_ELEMENT_TABLE e ON "
            "r.ParentIdValue=e.ElementIdValue WHERE e.ParentIdValue=?',d)\n"
            "  if (det,dpd,dpt,dvp,dor)!=(n+1,n,n,1,2*n): print('part',d,det,dpd,dpt,dvp,dor)\n"
            "t=lambda name: q('SELECT COUNT(*) FROM TASKDATA_'+name+'_ELEMENT_TABLE')\n"
            "print(t('DVC'),t('DET'),t('DOR'))\n";
        const std::string counts = RunPython(script, testsupport::ShellQuoted(HostDatabasePath()) + " " +
                                                         std::to_string(kSections));
        // Whole devices only, and no rows of any other.
        const int devices = std::atoi(counts.substr(counts.rfind('\n', counts.size() - 2) + 1).c_str());
        EXPECT_EQ(counts, std::to_string(devices) + " " + std::to_string(devices * (kSections + 1)) + " " +
                              std::to_string(devices * 2 * kSections) + "\n");
        EXPECT_GE(devices, 1);
    }
    EXPECT_GE(killedInside, kKillsInside);
}

// What the task controller stores of the sprayer the implement simulator
// plays (its pool, labels as it sends them) exports under each version's
// root in a file that version's schema accepts: the labels in the order of
// files, the localization label's reserved byte first.
TEST_F(DeviceStorageTest, AnIsoSprayersDeviceExportsValidForEachVersion)
{
    const DdopWriter::Name name = DdopWriter::MakeName(1, 2, 0, 6, 130, 0, 0, 111, 4711);
    m_storage.StorePool(Activated(DdopWriter::IsoSprayer(5, 3000, name).GetBytes()));
    for (const int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(QueryCell(("UPDATE TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE SET MajorVersion = " +
                             std::to_string(version) + ";")
                                .c_str()),
                  "");
        const std::string written = Export();
        EXPECT_NE(written.find("G=\"FF555500506E65\""), std::string::npos) << written;
        const std::string schema =
            std::string(IsoTaskDataTestData()) + "/schema/TaskDataVersion" + std::to_string(version) + ".xsd";
        EXPECT_EQ(std::system(("xmllint --noout --schema " + testsupport::ShellQuoted(schema) + " " +
                               testsupport::ShellQuoted(FSHostPath(ExportPath())) + " 2>/dev/null")
                                  .c_str()),
                  0)
            << written;
    }
}

} // namespace
