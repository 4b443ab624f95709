// The values an enumeration may take grew from one task data version to the
// next: a file is read with the ranges of the version its root claims, and
// refused, with the reason, for a value that version does not have.
#include "ElementTestSupport.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;

std::string VersionDocument(int version, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"" + std::to_string(version) +
           "\" VersionMinor=\"3\" ManagementSoftwareManufacturer=\"Farm Office\" ManagementSoftwareVersion=\"5.1\" "
           "DataTransferOrigin=\"1\">" +
           body + "</ISO11783_TaskData>";
}

std::string InField(const std::string& geometry)
{
    return "<PFD A=\"PFD1\" C=\"North\" D=\"1000\">" + geometry + "</PFD>";
}

std::string InTask(const std::string& child, const char* status = "1")
{
    return std::string("<TSK A=\"TSK1\" G=\"") + status + "\">" + child + "</TSK>";
}

std::string InDevice(const std::string& object)
{
    return "<DVC A=\"DVC1\" D=\"A00C820000E01267\" F=\"00000000000001\" G=\"FF000000006564\">" + object + "</DVC>";
}

// Files go through the display's own reader, as the data manager imports them.
class TaskDataVersionRangesTest : public ElementTest {
protected:
    struct Outcome {
        bool loaded;
        std::vector<std::string> messages;
    };
    Outcome Import(const std::string& file)
    {
        const std::string host = FSHostPath(m_reader.XmlPath());
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary | std::ios::trunc) << file;
        const bool loaded = m_reader.Load() == TASKDATA_XML_LOADED;
        return {loaded, Messages(TakeImportErrors())};
    }

    TaskDataXMLReader m_reader;
};

TEST_F(TaskDataVersionRangesTest, EachVersionReadsTheValuesOfItsSchema)
{
    struct Case {
        const char* name;
        std::string body;
        const char* refusal;  // the reason where a version does not have the value
        bool v2, v3, v4;      // read in that version
    };
    const char* pointType = "2 30 Type attribute isn't valid 0";
    const char* lineType = "2 25 Type attribute isn't valid 0";
    const char* polygonType = "2 31 Type attribute isn't valid 0";
    const char* timeType = "2 38 Type attribute isn't valid 0";
    const char* taskStatus = "2 37 Status attribute isn't valid 2";
    const char* property = "2 19 Property attribute isn't valid 0";
    const std::vector<Case> cases = {
        {"point: other", InField("<PNT A=\"2\" C=\"52.1\" D=\"5.2\"/>"), pointType, true, true, true},
        {"point: field access", InField("<PNT A=\"3\" C=\"52.1\" D=\"5.2\"/>"), pointType, false, false, true},
        {"point: home base", InField("<PNT A=\"11\" C=\"52.1\" D=\"5.2\"/>"), pointType, false, false, true},
        {"point: 12", InField("<PNT A=\"12\" C=\"52.1\" D=\"5.2\"/>"), pointType, false, false, false},
        {"line string: flag", InField("<LSG A=\"8\"/>"), lineType, true, true, true},
        {"line string: obstacle", InField("<LSG A=\"9\"/>"), lineType, false, false, true},
        {"line string: 10", InField("<LSG A=\"10\"/>"), lineType, false, false, false},
        {"polygon: other", InField("<PLN A=\"8\"/>"), polygonType, true, true, true},
        {"polygon: main field", InField("<PLN A=\"9\"/>"), polygonType, false, false, true},
        {"polygon: windbreak", InField("<PLN A=\"12\"/>"), polygonType, false, false, true},
        {"polygon: 13", InField("<PLN A=\"13\"/>"), polygonType, false, false, false},
        {"time: preparation", InTask("<TIM A=\"2021-03-23T14:54:04\" D=\"3\"/>"), timeType, true, true, false},
        {"time: clearing", InTask("<TIM A=\"2021-03-23T14:54:04\" D=\"7\"/>"), timeType, true, true, true},
        {"time: powered down", InTask("<TIM A=\"2021-03-23T14:54:04\" D=\"8\"/>"), timeType, false, false, true},
        {"time: 9", InTask("<TIM A=\"2021-03-23T14:54:04\" D=\"9\"/>"), timeType, false, false, false},
        {"task: completed", InTask("", "4"), taskStatus, true, true, true},
        {"task: template", InTask("", "5"), taskStatus, false, false, true},
        {"task: cancelled", InTask("", "6"), taskStatus, false, false, true},
        {"task: 7", InTask("", "7"), taskStatus, false, false, false},
        {"process data: settable member", InDevice("<DPD A=\"1\" B=\"0084\" C=\"3\" D=\"8\"/>"), property, true,
         true, true},
        {"process data: control source", InDevice("<DPD A=\"1\" B=\"0084\" C=\"4\" D=\"8\"/>"), property, false,
         false, true},
        {"process data: all three", InDevice("<DPD A=\"1\" B=\"0084\" C=\"7\" D=\"8\"/>"), property, false, false,
         true},
        {"process data: 8", InDevice("<DPD A=\"1\" B=\"0084\" C=\"8\" D=\"8\"/>"), property, false, false, false},
    };
    for (const Case& c : cases) {
        for (const int version : {2, 3, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            const bool read = version == 2 ? c.v2 : version == 3 ? c.v3 : c.v4;
            const Outcome outcome = Import(VersionDocument(version, c.body));
            EXPECT_EQ(outcome.messages, read ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
            EXPECT_EQ(outcome.loaded, read);
        }
    }
}

// A value read under a version 4 root is written back as read: none of the
// values of later versions stands for "not given".
TEST_F(TaskDataVersionRangesTest, AValueOfVersionFourIsWrittenBack)
{
    const std::string body = InField("<PNT A=\"3\" C=\"52.100000000\" D=\"5.200000000\" />"
                                     "<PLN A=\"9\"><LSG A=\"9\"><PNT A=\"11\" C=\"52.100000000\" D=\"5.200000000\" />"
                                     "</LSG></PLN>") +
                             InTask("<TIM A=\"2021-03-23T14:54:04\" D=\"8\" />", "6");
    const Outcome outcome = Import(VersionDocument(4, body));
    ASSERT_TRUE(outcome.loaded) << testing::PrintToString(outcome.messages);
    const std::string written = Export();
    for (const char* kept : {"<PNT A=\"3\" ", "<PLN A=\"9\">", "<LSG A=\"9\">", "<PNT A=\"11\" ", "G=\"6\"", "D=\"8\""})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " in " << written;
}

// The schema of version 3 and 4 lets the manufacturer and version of the
// farm office software be empty; version 2 files must name them.
TEST_F(TaskDataVersionRangesTest, AnEmptyManagementSoftwareIsReadFromVersionThree)
{
    const struct {
        int version;
        std::vector<std::string> messages;
    } cases[] = {
        {2,
         {"2 24 ManagementSoftwareManufacturer attribute is empty 0", "2 24 ManagmentSoftwareVersion attribute is empty 0"}},
        {3, {}},
        {4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ISO11783_TaskData VersionMajor=\"" +
                                 std::to_string(c.version) +
                                 "\" VersionMinor=\"3\" ManagementSoftwareManufacturer=\"\" "
                                 "ManagementSoftwareVersion=\"\" DataTransferOrigin=\"1\"><CTR A=\"CTR1\" "
                                 "B=\"Smith\"/></ISO11783_TaskData>";
        const Outcome outcome = Import(file);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(outcome.loaded, c.messages.empty());
        if (c.messages.empty()) {
            const std::string written = Export();
            EXPECT_NE(written.find("ManagementSoftwareManufacturer=\"\" ManagementSoftwareVersion=\"\""),
                      std::string::npos)
                << written;
        }
    }
    // Missing altogether, they are refused in every version.
    const Outcome outcome =
        Import("<ISO11783_TaskData VersionMajor=\"4\" VersionMinor=\"3\" DataTransferOrigin=\"1\"></ISO11783_TaskData>");
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(outcome.messages,
              (std::vector<std::string>{"0 24 ManagementSoftwareManufacturer attribute can't be read from XML file 0",
                                        "0 24 ManagementSoftwareVersion attribute can't be read from XML file 0",
                                        "2 24 ManagementSoftwareManufacturer attribute is empty 0",
                                        "2 24 ManagmentSoftwareVersion attribute is empty 0"}));
}

}  // namespace
