// Devices and what stands under them in the task data model: device
// elements, object references, process data, properties and value
// presentations.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;

using DevicesTest = ElementTest;

const std::string kMarker = "'_QB_DB_N_D_'";

// The attributes a device must have, as the export writes them back.
const std::string kDevice = "A=\"DVC0\" D=\"A00C820000E01267\" F=\"0123456789ABCD\" G=\"FF000000006E65\"";

TEST_F(DevicesTest, InsertStatementsAndRowsReadBack)
{
    DeviceElement device;
    device.SetElementTypeAndId(15, -1);
    device.SetParentTypeAndId(24, 1);
    device.SetDesignator("O'Brien's sprayer");
    device.SetWorkingSet(0xA00C820000E01267ull);
    device.SetStructureLabel(0x0123456789ABCDull);
    device.SetLocalizationLabel(0xFF000000006E65ull);
    EXPECT_EQ(Rendered(device), "INSERT INTO TASKDATA_DVC_ELEMENT_TABLE VALUES (-1, 15, 1, 24, 'O''Brien''s sprayer', " +
                                    kMarker + ", 'A00C820000E01267', " + kMarker +
                                    ", '000123456789ABCD', '00FF000000006E65');");
    DeviceElementElement boom;
    boom.SetElementTypeAndId(17, -1);
    boom.SetParentTypeAndId(15, -1);
    boom.SetElementObjectId(2);
    EXPECT_EQ(Rendered(boom), "INSERT INTO TASKDATA_DET_ELEMENT_TABLE VALUES (-1, 17, -1, 15, 2, 8, " + kMarker + ", " +
                                  kMarker + ", " + kMarker + ");");
    DeviceProcessDataElement data;
    data.SetElementTypeAndId(19, -1);
    data.SetParentTypeAndId(15, -1);
    data.SetDataDDI(0x84);
    EXPECT_EQ(Rendered(data), "INSERT INTO TASKDATA_DPD_ELEMENT_TABLE VALUES (-1, 19, -1, 15, " + kMarker +
                                  ", '0000000000000084', 4, " + kMarker + ", " + kMarker + ", " + kMarker + ");");
    DevicePropertyElement width;
    width.SetElementTypeAndId(20, -1);
    width.SetParentTypeAndId(15, -1);
    width.SetObjectId(3);
    width.SetValue(-1);
    DeviceValuePresentationElement metres;
    metres.SetElementTypeAndId(21, -1);
    metres.SetParentTypeAndId(15, -1);
    metres.SetObjectId(4);
    metres.SetOffset(-5);
    metres.SetScale(0.001);
    metres.SetNumberOfDecimals(2);
    DeviceObjectReferenceElement reference;
    reference.SetElementTypeAndId(18, -1);
    reference.SetParentTypeAndId(17, -1);
    reference.SetDeviceObjectId(3);
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&device, &boom, &data, &width, &metres, &reference})
        ASSERT_EQ(Store(*element), "0");
    // The 7-byte label in 16 digits, what lookups compare; the offset as the
    // text of its number.
    EXPECT_EQ(QueryCell("SELECT StructureLabel FROM TASKDATA_DVC_ELEMENT_TABLE;"), "000123456789ABCD");
    EXPECT_EQ(QueryCell("SELECT typeof(Offset) || ':' || Offset FROM TASKDATA_DVP_ELEMENT_TABLE;"), "text:-5");
    EXPECT_EQ(QueryCell("SELECT Value FROM TASKDATA_DPT_ELEMENT_TABLE;"), "-1");

    std::vector<std::unique_ptr<DeviceElement>> devices;
    LoadChildElements(TASKDATA_DVC_ELEMENT_TABLE, {24, 1}, devices);
    ASSERT_EQ(devices.size(), 1u);
    devices[0]->LoadChildren();
    EXPECT_EQ(devices[0]->GetDesignator().value, "O'Brien's sprayer");
    EXPECT_FALSE(devices[0]->GetSoftwareVersion().isSet);
    EXPECT_EQ(devices[0]->GetWorkingSet().value, 0xA00C820000E01267ull);
    EXPECT_EQ(devices[0]->GetStructureLabel().value, 0x0123456789ABCDull);
    ASSERT_EQ(devices[0]->GetDeviceElements().size(), 1u);
    DeviceElementElement* element = devices[0]->GetDeviceElements()[0];
    EXPECT_EQ(element->GetType(), 8);
    EXPECT_FALSE(element->GetElementNumber().isSet);
    element->LoadChildren();
    ASSERT_EQ(element->GetDeviceObjectReferences().size(), 1u);
    EXPECT_EQ(element->GetDeviceObjectReferences()[0]->GetDeviceObjectId().value, 3);
    ASSERT_EQ(devices[0]->GetProcessData().size(), 1u);
    EXPECT_EQ(devices[0]->GetProcessData()[0]->GetDataDDI().value, 0x84u);
    EXPECT_EQ(devices[0]->GetProcessData()[0]->GetProperty(), 4);
    ASSERT_EQ(devices[0]->GetProperties().size(), 1u);
    EXPECT_EQ(devices[0]->GetProperties()[0]->GetValue().value, -1);
    ASSERT_EQ(devices[0]->GetValuePresentations().size(), 1u);
    EXPECT_EQ(devices[0]->GetValuePresentations()[0]->GetOffset().value, -5);
    EXPECT_EQ(devices[0]->GetValuePresentations()[0]->GetScale().value, 0.001);

    // Exporting loads the children afresh: one added and never stored is not
    // written. Values never given are not written either (type 8, property 4).
    devices[0]->AddDeviceElement(std::make_unique<DeviceElementElement>());
    QBXMLWriter writer;
    ASSERT_EQ(writer.BeginDoc(ExportPath().c_str()), 0);
    QBXMLWRTRElement root;
    writer.CreateRootElement("ISO11783_TaskData", &root);
    devices[0]->WriteXML(&root);
    root.Close();
    writer.EndDoc();
    EXPECT_EQ(ReadBytes(FSHostPath(ExportPath())),
              "<ISO11783_TaskData><DVC A=\"DVC-0\" B=\"O&apos;Brien&apos;s sprayer\" D=\"A00C820000E01267\" "
              "F=\"0123456789ABCD\" G=\"FF000000006E65\"><DET A=\"DET-0\" B=\"2\"><DOR A=\"3\" /></DET>"
              "<DPD B=\"0084\" /><DPT A=\"3\" C=\"-1\" /><DVP A=\"4\" B=\"-5\" C=\"0.001000000\" D=\"2\" />"
              "</DVC></ISO11783_TaskData>");
}

TEST_F(DevicesTest, ReadingDevicesAndTheirElements)
{
    struct Case {
        const char* name;
        std::string elements;              // under the root
        std::vector<std::string> messages; // empty: accepted
        std::string exported = {};         // accepted: as written back, when not the same
    };
    const std::string b32(32, 'b');
    auto det = [](const std::string& attributes) {
        return "<DVC " + kDevice + "><DET A=\"DET0\" " + attributes + "/></DVC>";
    };
    auto detOut = [](const std::string& attributes) {
        return "<DVC " + kDevice + "><DET A=\"DET0\" " + attributes + " /></DVC>";
    };
    const std::vector<Case> cases = {
        {"device with the required attributes only", "<DVC " + kDevice + " />", {}},
        {"every text at its longest",
         "<DVC A=\"DVC0\" B=\"" + b32 + "\" C=\"" + b32 + "\" D=\"A00C820000E01267\" E=\"" + b32 +
             "\" F=\"0123456789ABCD\" G=\"FF000000006E65\" />",
         {}},
        {"designator of 33", "<DVC A=\"DVC0\" B=\"" + b32 + "b\" D=\"0\" F=\"0\" G=\"0\" />",
         {"0 15 B attribute is too long 1"}},
        {"short and lower-case hex", "<DVC A=\"DVC0\" D=\"a0\" F=\"1\" G=\"ff\" />", {},
         "<DVC A=\"DVC0\" D=\"00000000000000A0\" F=\"00000000000001\" G=\"000000000000FF\" />"},
        {"empty NAME", "<DVC A=\"DVC0\" D=\"\" F=\"0\" G=\"0\" />", {},
         "<DVC A=\"DVC0\" D=\"0000000000000000\" F=\"00000000000000\" G=\"00000000000000\" />"},
        {"NAME of 17 digits", "<DVC A=\"DVC0\" D=\"A00C820000E012670\" F=\"0\" G=\"0\" />",
         {"0 15 D attribute has no valid hex value 1"}},
        {"NAME with a G", "<DVC A=\"DVC0\" D=\"A00C820000E0126G\" F=\"0\" G=\"0\" />",
         {"0 15 D attribute has no valid hex value 1"}},
        {"structure label of 15 digits", "<DVC A=\"DVC0\" D=\"0\" F=\"0123456789ABCDE\" G=\"0\" />",
         {"0 15 F attribute has no valid hex value 1"}},
        {"localization label with a minus", "<DVC A=\"DVC0\" D=\"0\" F=\"0\" G=\"-1\" />",
         {"0 15 G attribute has no valid hex value 1"}},
        {"no NAME", "<DVC A=\"DVC0\" F=\"0\" G=\"0\" />", {"0 15 D attribute can't be read from XML file 1"}},
        {"no structure label", "<DVC A=\"DVC0\" D=\"0\" G=\"0\" />", {"0 15 F attribute can't be read from XML file 1"}},
        {"no localization label", "<DVC A=\"DVC0\" D=\"0\" F=\"0\" />",
         {"0 15 G attribute can't be read from XML file 1"}},
        {"device with an element's id", "<DVC A=\"DET0\" D=\"0\" F=\"0\" G=\"0\" />",
         {"0 15 A attribute can't be read from XML file 0", "2 15 Invalid element id 0"}},
        {"element of each type", det("B=\"1\" C=\"7\" E=\"0\" F=\"0\""), {}, detOut("B=\"1\" C=\"7\" E=\"0\" F=\"0\"")},
        {"element type 9", det("B=\"1\" C=\"9\" E=\"0\" F=\"0\""), {"2 17 Type attribute isn't valid 1"}},
        {"element type 0", det("B=\"1\" C=\"0\" E=\"0\" F=\"0\""), {"2 17 Type attribute isn't valid 1"}},
        {"element type not a number", det("B=\"1\" C=\"boom\" E=\"0\" F=\"0\""), {"2 17 Type attribute isn't valid 1"}},
        {"element without a type", det("B=\"1\" E=\"0\" F=\"0\""),
         {"0 17 C attribute can't be read from XML file 1", "2 17 Type attribute isn't valid 1"}},
        {"highest element number and parent", det("B=\"65534\" C=\"4\" E=\"4095\" F=\"65534\""), {},
         detOut("B=\"65534\" C=\"4\" E=\"4095\" F=\"65534\"")},
        {"element number 4096", det("B=\"1\" C=\"4\" E=\"4096\" F=\"0\""),
         {"0 17 E attribute invalid / out of range 1"}},
        {"object id 0", det("B=\"0\" C=\"1\" E=\"0\" F=\"0\""), {"0 17 B attribute invalid / out of range 1"}},
        {"object id 65535", det("B=\"65535\" C=\"1\" E=\"0\" F=\"0\""),
         {"0 17 B attribute invalid / out of range 1"}},
        {"parent 65535", det("B=\"1\" C=\"1\" E=\"0\" F=\"65535\""), {"0 17 F attribute invalid / out of range 1"}},
        {"element without number or parent", det("B=\"1\" C=\"1\""),
         {"0 17 E attribute can't be read from XML file 1", "0 17 F attribute can't be read from XML file 1"}},
        {"element with a device's id",
         "<DVC " + kDevice + "><DET A=\"DVC5\" B=\"1\" C=\"1\" E=\"0\" F=\"0\"/></DVC>",
         {"0 17 A attribute can't be read from XML file 0", "2 17 Invalid element id 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading(c.elements, c.messages, c.exported.empty() ? c.elements : c.exported);
    }
}

TEST_F(DevicesTest, ReadingTheObjectsOfADevice)
{
    struct Case {
        const char* name;
        std::string object;                // under a device
        std::vector<std::string> messages; // empty: accepted
        std::string exported = {};         // accepted: as written back, when not the same
    };
    const std::vector<Case> cases = {
        {"lowest process data id", "<DPD A=\"1\" B=\"0084\" C=\"3\" D=\"31\" />", {}},
        {"highest process data id", "<DPD A=\"65534\" B=\"0084\" C=\"0\" D=\"0\" />", {}},
        {"process data id 0", "<DPD A=\"0\" B=\"0084\" C=\"0\" D=\"0\" />", {"0 19 A attribute invalid / out of range 0"}},
        {"process data id 65535", "<DPD A=\"65535\" B=\"0084\" C=\"0\" D=\"0\" />",
         {"0 19 A attribute invalid / out of range 0"}},
        {"DDI of two digits", "<DPD A=\"1\" B=\"84\" C=\"1\" D=\"8\" />", {}, "<DPD A=\"1\" B=\"0084\" C=\"1\" D=\"8\" />"},
        {"DDI of five digits", "<DPD A=\"1\" B=\"12345\" C=\"1\" D=\"8\" />", {"0 19 B attribute has no valid hex value 0"}},
        {"triggers 32", "<DPD A=\"1\" B=\"0084\" C=\"1\" D=\"32\" />", {"0 19 D attribute invalid / out of range 0"}},
        {"property 4", "<DPD A=\"1\" B=\"0084\" C=\"4\" D=\"8\" />", {"2 19 Property attribute isn't valid 0"}},
        {"no property", "<DPD A=\"1\" B=\"0084\" D=\"8\" />",
         {"0 19 C attribute can't be read from XML file 0", "2 19 Property attribute isn't valid 0"}},
        {"designator and a presentation the device lacks, and a G",
         "<DPD A=\"1\" B=\"0084\" C=\"1\" D=\"8\" E=\"Work state\" F=\"77\" G=\"extra\" />", {}},
        {"presentation id 0", "<DPD A=\"1\" B=\"0084\" C=\"1\" D=\"8\" F=\"0\" />",
         {"0 19 F attribute invalid / out of range 0"}},
        {"lowest property value", "<DPT A=\"2\" B=\"0043\" C=\"-4294967296\" />", {}},
        {"highest property value", "<DPT A=\"2\" B=\"0043\" C=\"4294967295\" D=\"Width\" E=\"3\" />", {}},
        {"property value past 33 bits", "<DPT A=\"2\" B=\"0043\" C=\"4294967296\" />",
         {"0 20 C attribute invalid / out of range 0"}},
        {"property value with a fraction", "<DPT A=\"2\" B=\"0043\" C=\"1.5\" />", {}, "<DPT A=\"2\" B=\"0043\" C=\"1\" />"},
        {"property without a value", "<DPT A=\"2\" B=\"0043\" />", {"0 20 C attribute can't be read from XML file 0"}},
        {"smallest scale and lowest offset", "<DVP A=\"3\" B=\"-2147483648\" C=\"0.000000001\" D=\"7\" E=\"m\" />", {}},
        {"largest scale", "<DVP A=\"3\" B=\"-5\" C=\"100000000\" D=\"0\" />", {},
         "<DVP A=\"3\" B=\"-5\" C=\"100000000.000000000\" D=\"0\" />"},
        {"scale 0", "<DVP A=\"3\" B=\"0\" C=\"0\" D=\"0\" />", {"0 21 C attribute invalid / out of range 0"}},
        {"scale -1", "<DVP A=\"3\" B=\"0\" C=\"-1\" D=\"0\" />", {"0 21 C attribute invalid / out of range 0"}},
        {"8 decimals", "<DVP A=\"3\" B=\"0\" C=\"1\" D=\"8\" />", {"0 21 D attribute invalid / out of range 0"}},
        {"reference to an object the device lacks", "<DET A=\"DET0\" B=\"1\" C=\"1\" E=\"0\" F=\"0\"><DOR A=\"77\" /></DET>",
         {}},
        {"reference to object 0", "<DET A=\"DET0\" B=\"1\" C=\"1\" E=\"0\" F=\"0\"><DOR A=\"0\" /></DET>",
         {"0 18 A attribute invalid / out of range 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string exported = c.exported.empty() ? c.object : c.exported;
        ExpectReading("<DVC " + kDevice + ">" + c.object + "</DVC>", c.messages,
                      "<DVC " + kDevice + ">" + exported + "</DVC>");
    }
}

// A device with elements, references, process data, properties and
// presentations: into the database and out again byte for byte, and read by
// an independent reader under the ISO names.
TEST_F(DevicesTest, FileRoundTripsByteForByte)
{
    ExpectRoundTrip(
        "DevicesRoundTrip.xml",
        "Device DeviceDesignator=Field sprayer DeviceSoftwareVersion=4.2.1 ClientNAME=A00C820000E01267 "
        "DeviceSerialNumber=SN 77 DeviceStructureLabel=0123456789ABCD DeviceLocalizationLabel=FF000000006E65 "
        "DeviceElement=[DeviceElementObjectId=1 DeviceElementType=1 DeviceElementDesignator=Sprayer "
        "DeviceElementNumber=0 ParentObjectId=0 DeviceObjectReference=[DeviceObjectId=10; DeviceObjectId=20]; "
        "DeviceElementObjectId=2 DeviceElementType=4 DeviceElementDesignator=Section 1 DeviceElementNumber=1 "
        "ParentObjectId=1 DeviceObjectReference=[DeviceObjectId=11]] "
        "DeviceProcessData=[DeviceProcessDataObjectId=10 DeviceProcessDataDDI=0084 DeviceProcessDataProperty=1 "
        "DeviceProcessDataTriggerMethods=8 DeviceProcessDataDesignator=Work state; DeviceProcessDataObjectId=11 "
        "DeviceProcessDataDDI=0001 DeviceProcessDataProperty=3 DeviceProcessDataTriggerMethods=31 "
        "DeviceProcessDataDesignator=Setpoint rate DeviceValuePresentationObjectId=30] "
        "DeviceProperty=[DevicePropertyObjectId=20 DevicePropertyDDI=0043 DevicePropertyValue=-4294967296 "
        "DevicePropertyDesignator=Width DeviceValuePresentationObjectId=31] "
        "DeviceValuePresentation=[DeviceValuePresentationObjectId=30 Offset=-5 Scale=0.01 NumberOfDecimals=1 "
        "UnitDesignator=l/ha; DeviceValuePresentationObjectId=31 Offset=0 Scale=0.001 NumberOfDecimals=2 "
        "UnitDesignator=m]\n"
        "Device ClientNAME=0000000000000000 DeviceStructureLabel=00000000000000 "
        "DeviceLocalizationLabel=00000000000000\n");
    // Process data, properties and presentations get ids of their own kind
    // in document order; references hang from their element.
    EXPECT_EQ(PythonRows("SELECT ElementIdValue, ParentIdValue, ParentType, DeviceObjectId FROM "
                         "TASKDATA_DOR_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(-1, 1, 17, b'10')\n(-2, 1, 17, b'20')\n(-3, 2, 17, b'11')\n");
}

} // namespace
