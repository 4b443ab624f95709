#include <functional>
#include <vector>

#include "AccessorTestSupport.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

class ElementLookupsTest : public AccessorTest {
protected:

    void StoreDevice(std::int32_t id, std::uint64_t name, std::uint64_t label)
    {
        DeviceElement device;
        device.SetDesignator("Sprayer");
        device.SetWorkingSet(name);
        device.SetStructureLabel(label);
        Store(device, TASKDATA_DVC_ELEMENT_TYPE, id);
    }

    void StorePresentation(std::int32_t id, std::int64_t offset, double scale, std::uint8_t decimals, const char* unit)
    {
        ValuePresentationElement presentation;
        presentation.SetOffset(offset);
        presentation.SetScale(scale);
        presentation.SetNumberOfDecimals(decimals);
        presentation.SetUnitDesignator(unit);
        Store(presentation, TASKDATA_VPN_ELEMENT_TYPE, id);
    }

    void StoreGroup(std::int32_t id, const char* designator, std::int32_t type)
    {
        ProductGroupElement group;
        group.SetDesignator(designator);
        group.SetProductType(type);
        Store(group, TASKDATA_PGP_ELEMENT_TYPE, id);
    }
};

// One row in each table a getter reads, each found by its getter while the
// database is open, and none of them once it is closed.
TEST_F(ElementLookupsTest, EveryGetterFindsItsRowAndNothingWhileTheDatabaseIsClosed)
{
    const std::uint64_t ddi = 0x74;
    {
        CustomerElement customer;
        customer.SetDesignator("Hill");
        Store(customer, TASKDATA_CTR_ELEMENT_TYPE, 3);
        FarmElement farm;
        farm.SetDesignator("North");
        Store(farm, TASKDATA_FRM_ELEMENT_TYPE, 4);
        PartfieldElement field;
        field.SetDesignator("Long acre");
        Store(field, TASKDATA_PFD_ELEMENT_TYPE, 5);
        CropTypeElement crop;
        crop.SetDesignator("Wheat");
        Store(crop, TASKDATA_CTP_ELEMENT_TYPE, 6);
        DeviceValuePresentationElement presentation;
        presentation.SetObjectId(30);
        presentation.SetScale(0.5);
        Store(presentation, TASKDATA_DVP_ELEMENT_TYPE, 7, {TASKDATA_DVC_ELEMENT_TYPE, 8});
    }
    std::int32_t task = 0, worker = 0, group = 0, product = 0, vpn = 0, device = 0, element = 0, data = 0;
    std::int32_t time = 0, logged = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        task = accessor.NewTask("Spraying", 3, 4, 5);
        worker = accessor.NewWorker("Smith");
        group = accessor.NewProductGroup("Herbicides", 1);
        product = accessor.NewProduct("Glyphosate", group);
        vpn = accessor.NewValuePresentation(0, 0.01, 2, "l/ha");
        device = accessor.NewDevice("SN 1", 1, 7, true);
        element = accessor.NewDeviceElement("Boom", device, true);
        data = accessor.NewDeviceProcessData(device, 116, 1, 1, 16, true);
        time = accessor.NewEffectiveTime(task, At(2026, 5, 1, 8, 0, 0));
        logged = accessor.NewDataLogValue(time, element, ddi, 250, true);
        accessor.NewWorkerAllocation(task, worker);
        accessor.NewProductAllocation(product, 40, vpn, task, At(2026, 5, 1, 8, 0, 0), 1);
        ASSERT_TRUE(accessor.NewDeviceAllocation(device, task, At(2026, 5, 1, 8, 0, 0), true));
    }
    const std::int32_t workerAllocation = -1, productAllocation = -1, deviceAllocation = -1;
    using Getter = std::function<bool(TaskDataDatabaseAccessor&)>;
    const std::vector<std::pair<const char*, Getter>> getters = {
        {"task", [&](auto& a) { return a.GetTaskElement(task) != nullptr; }},
        {"worker", [&](auto& a) { return a.GetWorkerElement(worker) != nullptr; }},
        {"customer", [&](auto& a) { return a.GetCustomerElement(3) != nullptr; }},
        {"partfield", [&](auto& a) { return a.GetPartfieldElement(5) != nullptr; }},
        {"farm", [&](auto& a) { return a.GetFarmElement(4) != nullptr; }},
        {"product", [&](auto& a) { return a.GetProductElement(product) != nullptr; }},
        {"group", [&](auto& a) { return a.GetProductGroupElement(group) != nullptr; }},
        {"crop type", [&](auto& a) { return a.GetCropTypeElement(6) != nullptr; }},
        {"value presentation", [&](auto& a) { return a.GetValuePresentationElement(vpn) != nullptr; }},
        {"device", [&](auto& a) { return a.GetDeviceElement(device) != nullptr; }},
        {"device allocation", [&](auto& a) { return a.GetDeviceAllocationElement(deviceAllocation) != nullptr; }},
        {"device element", [&](auto& a) { return a.GetDeviceElementElement(element) != nullptr; }},
        {"process data", [&](auto& a) { return a.GetDeviceProcessDataElement(data) != nullptr; }},
        {"worker allocation", [&](auto& a) { return a.GetWorkerAllocationElement(workerAllocation) != nullptr; }},
        {"product allocation", [&](auto& a) { return a.GetProductAllocationElement(productAllocation) != nullptr; }},
        {"data log value", [&](auto& a) { return a.GetDataLogValueElement(logged) != nullptr; }},
        {"DVP of a device", [&](auto& a) { return a.FindDeviceValuePresentationElement(8, 30) != nullptr; }},
        {"DVP by object", [&](auto& a) { return a.FindDeviceValuePresentationElementByObjectId(30) != nullptr; }},
        {"DLV by DDI", [&](auto& a) { return a.FindDataLogValueElement(time, ddi) != nullptr; }},
        {"DPD by DDI", [&](auto& a) { return a.FindDeviceProcessDataElement(device, 116, 1) != nullptr; }},
        {"device id", [&](auto& a) { return a.FindDevice(0, 7) != 0; }},
        {"element id", [&](auto& a) { return a.FindDeviceElementByDesignator(device, "Boom") != 0; }},
        {"presentation id", [&](auto& a) { return a.FindValuePresentation(0, 0.01, 2, "l/ha") != 0; }},
        {"has process data", [&](auto& a) { return a.HasDeviceProcessData(device); }},
    };
    for (const auto& [name, get] : getters) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_TRUE(get(accessor)) << name;
    }
    Close();
    for (const auto& [name, get] : getters) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        EXPECT_FALSE(get(accessor)) << name << " while closed";
    }
}

TEST_F(ElementLookupsTest, AGetterReadsItsOneRowAndNothingForAnotherId)
{
    std::int32_t task = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        task = accessor.NewTask("Spraying", 3, 4, 5);
    }
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::unique_ptr<TaskElement> found = accessor.GetTaskElement(task);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ((ElementRef{37, task}), found->GetElementId());
    EXPECT_EQ((ElementRef{24, 1}), found->GetParentId());
    EXPECT_EQ("Spraying", found->GetDesignator().value);
    EXPECT_EQ((ElementRef{22, 4}), found->GetFarmIdRef());
    EXPECT_EQ(nullptr, accessor.GetTaskElement(task - 1));
    EXPECT_EQ(nullptr, accessor.GetTaskElement(12));
}

// Stored DDIs are sixteen hexadecimal digits, and the lookup compares them
// in that form.
TEST_F(ElementLookupsTest, ADataLogValueIsFoundByItsTimeAndDdiAsStored)
{
    std::int32_t logged = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        logged = accessor.NewDataLogValue(-1, -1, 0x74, 1234, true);
    }
    EXPECT_EQ("-1|0000000000000074|1234\n",
              Rows("SELECT ParentIdValue, ProcessDataDDI, Value FROM TASKDATA_DLV_ELEMENT_TABLE;"));
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const std::unique_ptr<DataLogValueElement> found = accessor.FindDataLogValueElement(-1, 0x74);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(logged, found->GetElementId().id);
    EXPECT_EQ(1234, found->GetValue().value);
    EXPECT_EQ(nullptr, accessor.FindDataLogValueElement(-1, 0x75));
    EXPECT_EQ(nullptr, accessor.FindDataLogValueElement(-2, 0x74));
}

TEST_F(ElementLookupsTest, AValuePresentationIsFoundByItsKeysAndAScaleWithinATenBillionth)
{
    StorePresentation(5, 0, 0.1, 2, "kg/ha");
    StorePresentation(6, 10, 0.1, 2, "kg/ha");
    struct Case {
        std::int64_t offset;
        double scale;
        std::uint8_t decimals;
        const char* unit;
        std::int32_t found;
    };
    const Case cases[] = {
        {0, 0.1, 2, "kg/ha", 5},
        {0, 0.1 + 0.5e-10, 2, "kg/ha", 5},
        {0, 0.1000000002, 2, "kg/ha", 0},
        {10, 0.1, 2, "kg/ha", 6},
        {0, 0.1, 1, "kg/ha", 0},
        {0, 0.1, 2, "l/ha", 0},
        {0, 0.1, 2, "", 0},
    };
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    for (const Case& c : cases)
        EXPECT_EQ(c.found, accessor.FindValuePresentation(c.offset, c.scale, c.decimals, c.unit))
            << c.offset << " " << c.scale << " " << int(c.decimals) << " " << c.unit;
}

TEST_F(ElementLookupsTest, OfTwoMatchingValuePresentationsTheFirstRowIsFound)
{
    StorePresentation(8, 0, 0.001, 3, "t");
    StorePresentation(7, 0, 0.001, 3, "t");
    const std::string first =
        Rows("SELECT ElementIdValue FROM TASKDATA_VPN_ELEMENT_TABLE WHERE Offset = '0' AND NumberOfDecimals = '3' "
             "AND UnitDesignator = 't';")
            .substr(0, 1);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(std::stoi(first), accessor.FindValuePresentation(0, 0.001, 3, "t"));
}

// A second device of one NAME and label (a database copied from elsewhere)
// must not hide the first: the storage would store the implement again at
// every activation.
TEST_F(ElementLookupsTest, ADeviceIsFoundByNameAndLabelAndOfDuplicatesTheFirstRow)
{
    const std::uint64_t name = 0xA00086000CE0FFFFull;
    StoreDevice(4, name, 0x11223344556677ull);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(4, accessor.FindDevice(name, 0x11223344556677ull));
    EXPECT_EQ(0, accessor.FindDevice(name, 0x11223344556678ull));
    EXPECT_EQ(0, accessor.FindDevice(name + 1, 0x11223344556677ull));
    {
        DeviceElement copy;
        copy.SetWorkingSet(name);
        copy.SetStructureLabel(0x11223344556677ull);
        copy.SetElementTypeAndId(TASKDATA_DVC_ELEMENT_TYPE, 9);
        copy.SetParentTypeAndId(24, 1);
        TaskDataStatement insert;
        copy.BuildInsertStatement(&insert);
        ASSERT_EQ(TASKDATA_DB_OK, accessor.RunQuery(insert, nullptr));
    }
    EXPECT_EQ(4, accessor.FindDevice(name, 0x11223344556677ull));
    EXPECT_NE(std::string::npos, testsupport::HistoryText(TaskDataDatabaseHistory())
                                     .find("FindDevice() - WARNING - 2 devices of one NAME and label, taking 4"));
}

TEST_F(ElementLookupsTest, ADeviceElementIsFoundByItsDesignatorOnlyWhenOneMatches)
{
    std::int32_t device = 0, brien = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        device = accessor.NewDevice("SN 1", 1, 7, true);
        brien = accessor.NewDeviceElement("O'Brien", device, true);
        accessor.NewDeviceElement("Boom", device, true);
        accessor.NewDeviceElement("Boom", device, true);
    }
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_EQ(brien, accessor.FindDeviceElementByDesignator(device, "O'Brien"));
    EXPECT_EQ(0, accessor.FindDeviceElementByDesignator(device, "O''Brien"));
    EXPECT_EQ(0, accessor.FindDeviceElementByDesignator(device - 1, "O'Brien"));
    EXPECT_EQ(0, accessor.FindDeviceElementByDesignator(device, "Boom"));
}

TEST_F(ElementLookupsTest, AProductGroupOrProductExistsOnlyWhenExactlyOneMatches)
{
    StoreGroup(3, "Wheat", 1);
    StoreGroup(4, "Barley", 1);
    StoreGroup(5, "Barley", 1);
    StoreGroup(6, "Oats", 2);
    {
        ProductElement product;
        product.SetDesignator("Skyfall");
        product.SetProductGroupIdRef(TASKDATA_PGP_ELEMENT_TYPE, 3);
        Store(product, TASKDATA_PDT_ELEMENT_TYPE, 10);
    }
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    for (const auto& [designator, exists] :
         std::vector<std::pair<const char*, bool>>{{"Wheat", true}, {"Barley", false}, {"Oats", false}, {"Rye", false}}) {
        CropTypeElement crop;
        crop.SetDesignator(designator);
        EXPECT_EQ(exists, accessor.ProductGroupExists(&crop)) << designator;
    }
    EXPECT_FALSE(accessor.ProductGroupExists(nullptr));
    CropVarietyElement variety;
    variety.SetDesignator("Skyfall");
    EXPECT_TRUE(accessor.ProductExists(&variety, {TASKDATA_PGP_ELEMENT_TYPE, 3}));
    // Only the id of the reference is compared.
    EXPECT_TRUE(accessor.ProductExists(&variety, {0, 3}));
    EXPECT_FALSE(accessor.ProductExists(&variety, {TASKDATA_PGP_ELEMENT_TYPE, 4}));
    EXPECT_FALSE(accessor.ProductExists(nullptr, {TASKDATA_PGP_ELEMENT_TYPE, 3}));
}

TEST_F(ElementLookupsTest, ADeviceHasProcessDataWithAnyNumberOfRows)
{
    std::int32_t device = 0, bare = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        device = accessor.NewDevice("SN 1", 1, 7, true);
        bare = accessor.NewDevice("SN 2", 1, 7, true);
        for (std::uint16_t object = 1; object <= 3; ++object)
            accessor.NewDeviceProcessData(device, 116, object, 1, 16, true);
    }
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    EXPECT_TRUE(accessor.HasDeviceProcessData(device));
    EXPECT_FALSE(accessor.HasDeviceProcessData(bare));
    const std::unique_ptr<DeviceProcessDataElement> second = accessor.FindDeviceProcessDataElement(device, 116, 2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, second->GetObjectId().value);
    EXPECT_EQ(nullptr, accessor.FindDeviceProcessDataElement(device, 117, 2));
}

}  // namespace
