// What is allocated to a task: products, comments, devices and workers, each
// with at most one stamp, which has at most one position; and the task's
// connections between device elements.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;

using AllocationsTest = ElementTest;

TEST_F(AllocationsTest, ReadingAllocations)
{
    struct Case {
        const char* name;
        std::string allocation;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"stamp without type", "<WAN A=\"WKR0\"><ASP A=\"2009-05-01T10:20:30\"/></WAN>",
         {"0 1 D attribute can't be read from XML file 0", "2 1 Type attribute isn't valid 0"}},
        {"stamp of type 2", "<WAN A=\"WKR0\"><ASP D=\"2\"/></WAN>", {"2 1 Type attribute isn't valid 0"}},
        {"stamp in month 13", "<WAN A=\"WKR0\"><ASP B=\"2009-13-01T12:30:00\" D=\"4\"/></WAN>",
         {"0 1 B attribute is no correct date time string 0"}},
        {"stamp lasting 32 bits all set", "<WAN A=\"WKR0\"><ASP C=\"4294967295\" D=\"4\"/></WAN>",
         {"0 1 C attribute invalid / out of range 0"}},
        {"worker missing", "<WAN/>",
         {"0 43 A attribute can't be read from XML file 0", "2 43 WorkerIdRef attribute isn't valid 0"}},
        {"product missing", "<PAN B=\"0001\"/>",
         {"0 35 A attribute can't be read from XML file 0", "2 35 ProductIdRef attribute isn't valid 0"}},
        {"DDI of five digits", "<PAN A=\"PDT0\" B=\"00001\"/>", {"0 35 B attribute has no valid hex value 0"}},
        {"amount past the signed range", "<PAN A=\"PDT0\" C=\"2147483648\"/>",
         {"0 35 C attribute invalid / out of range 0"}},
        {"comment of 33", "<CAN C=\"" + std::string(33, 'c') + "\"/>", {"0 7 C attribute is too long 0"}},
        {"NAME of 17 digits", "<DAN A=\"0123456789ABCDEF0\"/>", {"0 16 A attribute has no valid hex value 0"}},
        {"device allocation without NAME", "<DAN C=\"DVC0\"/>", {"0 16 A attribute can't be read from XML file 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren(c.allocation, c.messages);
    }
}

TEST_F(AllocationsTest, AllocationsWriteTheirStampAndItsPosition)
{
    ExpectTaskChildren("<PAN A=\"PDT0\" B=\"ff\" C=\"2147483647\" D=\"2\" P1_x=\"1\"><P1_Last/>"
                       "<ASP A=\"2009-05-01T10:20:30\" B=\"2009-05-01T11:00:00\" C=\"4294967294\" D=\"4\">"
                       "<PTN A=\"52.1\" B=\"5.2\" D=\"1\"/><PTN A=\"52.2\" B=\"5.3\" D=\"1\"/></ASP></PAN>"
                       "<PAN A=\"PDT0\" D=\"3\"/>",
                       {}, "INSERT INTO TASKDATA_PDT_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                           "ParentType) VALUES (1, 34, 1, 24);");
    EXPECT_EQ(WrittenTasks(),
              kTask + "<PAN A=\"PDT0\" B=\"00FF\" C=\"2147483647\" D=\"2\" P1_x=\"1\">"
              "<ASP A=\"2009-05-01T10:20:30\" B=\"2009-05-01T11:00:00\" C=\"4294967294\" D=\"4\">"
              "<PTN A=\"52.100000000\" B=\"5.200000000\" D=\"1\" /><PTN A=\"52.200000000\" B=\"5.300000000\" "
              "D=\"1\" /></ASP><P1_Last /></PAN>"
              "<PAN A=\"PDT0\" /></TSK>");
    EXPECT_EQ(PythonRows("SELECT Start_Year, Start_Month, Start_Day, Start_Hour, Start_Minute, Start_Second, "
                         "Duration, Type FROM TASKDATA_ASP_ELEMENT_TABLE"),
              "(2009, 5, 1, 10, 20, 30, b'-2', b'4')\n");
    EXPECT_EQ(PythonRows("SELECT AmountDDI FROM TASKDATA_PAN_ELEMENT_TABLE WHERE AmountDDI != '_QB_DB_N_D_'"),
              "(b'00000000000000FF',)\n");

    ExpectTaskChildren("<DAN A=\"a00086000C0E0001\" B=\"FFFFFFFFFFFFFFFF\"/><CAN C=\"" + std::string(32, 'c') +
                           "\"/><WAN A=\"WKR0\"><ASP D=\"1\"/></WAN>",
                       {}, "INSERT INTO TASKDATA_WKR_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                           "ParentType) VALUES (1, 42, 1, 24);");
    const std::string devicesAndComments =
        "<DAN A=\"A00086000C0E0001\" B=\"FFFFFFFFFFFFFFFF\" /><CAN C=\"" + std::string(32, 'c') + "\" />";

    // A second stamp row under the worker's allocation: neither is written.
    const std::string allocation = QueryCell("SELECT ElementIdValue FROM TASKDATA_WAN_ELEMENT_TABLE;");
    AllocationStampElement second;
    second.SetElementTypeAndId(1, -100);
    second.SetParentTypeAndId(43, std::atoi(allocation.c_str()));
    second.SetType(4);
    EXPECT_EQ(WrittenTasks(), kTask + "<WAN A=\"WKR0\"><ASP D=\"1\" /></WAN>" + devicesAndComments + "</TSK>");
    ASSERT_EQ(Store(second), "0");
    EXPECT_EQ(WrittenTasks(), kTask + "<WAN A=\"WKR0\" />" + devicesAndComments + "</TSK>");
}

TEST_F(AllocationsTest, EveryMissingReferenceIsReported)
{
    ProductAllocationElement product;
    product.SetElementTypeAndId(35, -4);
    product.SetProductIdRef(34, 2);
    product.SetDeviceElementIdRef(17, 3);
    EXPECT_FALSE(product.CheckReferences());
    CommentAllocationElement comment;
    comment.SetElementTypeAndId(7, -5);
    comment.SetCodedCommentIdRef(2, 1);
    comment.SetCodedCommentListValueIdRef(4, 1);
    EXPECT_FALSE(comment.CheckReferences());
    DeviceAllocationElement device;
    device.SetElementTypeAndId(16, -6);
    device.SetDeviceIdRef(15, 1);
    EXPECT_FALSE(device.CheckReferences());
    WorkerAllocationElement worker;
    worker.SetElementTypeAndId(43, -7);
    worker.SetWorkerIdRef(42, 1);
    EXPECT_FALSE(worker.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()),
              (std::vector<std::string>{
                  "2 35 Missing or invalid reference within attribute A, ProductIdRef -4",
                  "2 35 Missing or invalid reference within attribute E, DeviceElementIdRef -4",
                  "2 7 Missing or invalid reference within attribute A, CodedCommentIdRef -5",
                  "2 7 Missing or invalid reference within attribute B, CodedCommentListValueIdRef -5",
                  "2 16 Missing or invalid reference within attribute C, DeviceIdRef -6",
                  "2 43 Missing or invalid reference within attribute A, WorkerIdRef -7"}));
    WorkerAllocationElement none;
    none.SetElementTypeAndId(43, -8);
    EXPECT_TRUE(none.CheckReferences());
}

TEST_F(AllocationsTest, ConnectionsNameTwoDevicesAndTheirElements)
{
    // Devices 1 and 2, device elements 3 and 4 (DVC0, DVC1, DET2, DET3).
    const std::string devices = "INSERT INTO TASKDATA_DVC_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, "
                                "ParentType) VALUES (1, 15, 1, 24), (2, 15, 1, 24); INSERT INTO "
                                "TASKDATA_DET_ELEMENT_TABLE (ElementIdValue, ElementType, ParentIdValue, ParentType) "
                                "VALUES (3, 17, 1, 15), (4, 17, 2, 15);";
    ExpectTaskChildren("<CNN A=\"DVC0\" B=\"DET2\"/>",
                       {"0 8 C attribute can't be read from XML file 0", "0 8 D attribute can't be read from XML file 0",
                        "2 8 DeviceIdRef_1 attribute isn't valid 0", "2 8 DeviceElementIdRef_1 attribute isn't valid 0"},
                       devices);
    ExpectTaskChildren("<CNN A=\"DET2\" B=\"DET2\" C=\"DVC1\" D=\"DET3\"/>",
                       {"0 8 A attribute can't be read from XML file 0", "2 8 DeviceIdRef_0 attribute isn't valid 0"},
                       devices);
    ExpectTaskChildren("<CNN A=\"DVC0\" B=\"DET2\" C=\"DVC1\" D=\"DET3\" P1_k=\"v\"/>", {}, devices);
    EXPECT_EQ(WrittenTasks(),
              kTask + "<CNN A=\"DVC0\" B=\"DET2\" C=\"DVC1\" D=\"DET3\" P1_k=\"v\" /></TSK>");

    // Each element is looked up alone: only the missing second device counts.
    ASSERT_EQ(QueryCell("DELETE FROM TASKDATA_DVC_ELEMENT_TABLE WHERE ElementIdValue = 2;"), "");
    ConnectionElement connection;
    connection.SetElementTypeAndId(8, -3);
    connection.SetDeviceIdRef_0(15, 1);
    connection.SetDeviceElementIdRef_0(17, 3);
    connection.SetDeviceIdRef_1(15, 2);
    connection.SetDeviceElementIdRef_1(17, 4);
    EXPECT_FALSE(connection.CheckReferences());
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{"2 8 Missing or invalid reference within attribute C, DeviceIdRef_1 -3"});
}

}  // namespace
