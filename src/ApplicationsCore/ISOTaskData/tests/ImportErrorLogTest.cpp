#include <gtest/gtest.h>

#include <string>

#include "ISOTaskData/ElementTypeCodes.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

TEST(ElementTypeCodes, CodesAndNamesTranslateBothWays)
{
    BuildElementTypeCodeTables();
    BuildElementTypeCodeTables();  // a second build changes nothing
    const struct {
        const char* code;
        std::int32_t type;
        const char* name;
    } found[] = {
        {"ASP", 1, "ASP"}, {"ISO", 24, "ISO11783_TaskData"}, {"CTR", 12, "CTR"}, {"PNT", 30, "PNT"},
        {"PTN", 32, "PTN"}, {"XFR", 45, "XFR"},
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.code);
        std::int32_t type = -1;
        EXPECT_EQ(1, TaskDataDatabaseAccessor::LookupElementType(c.code, type));
        EXPECT_EQ(c.type, type);
        std::string name;
        EXPECT_EQ(1, TaskDataDatabaseAccessor::LookupElementCode(c.type, name));
        EXPECT_EQ(c.name, name);
    }
    for (const char* code : {"PLN", "ctr", "ISO11783_TaskData", "", "UNKNOWN", "CTRX"}) {
        SCOPED_TRACE(code);
        std::int32_t type = 5;
        EXPECT_EQ(0, TaskDataDatabaseAccessor::LookupElementType(code, type));
        EXPECT_EQ(0, type);
    }
    for (std::int32_t type : {31, 0, 46, -1, 47}) {
        SCOPED_TRACE(type);
        std::string name = "kept";
        EXPECT_EQ(0, TaskDataDatabaseAccessor::LookupElementCode(type, name));
        EXPECT_EQ("kept", name);
    }
}

const std::string kHeader =
    "System created default ISO task data because following error occurred during parsing TASKDATA.XML file: \n\n"
    "\n\tISO XML element  \t\tDescription"
    "\n\t--------------------------------------------------------------------------------";
const std::string kNote = "\n\n\nNote: We stop parsing the XML file on first detected error.";

class ImportErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override { WriteImportErrorLog((m_dir.Path() / "empty.txt").c_str()); }
    std::string WriteLog()
    {
        const auto path = m_dir.Path() / "ISOXMLErrorLogFile.txt";
        EXPECT_TRUE(WriteImportErrorLog(path.c_str()));
        return testsupport::ReadFileBytes(path);
    }
    testsupport::TempDir m_dir{"kx3importerrors"};
};

TEST_F(ImportErrorLogTest, EntriesAreWrittenWithTheirElementsXmlId)
{
    AddImportError(0, 12, "A attribute can't be read from XML file", 3);
    AddImportError(0, 3, "Duplicated element id", 0);
    AddImportError(2, 12, "Missing or invalid reference within attribute C, CustomerIdRef", -1);
    AddImportError(2, 22, "Invalid id", -3);
    AddImportError(0, 31, "polygons have no XML id", 4);
    AddImportError(3, 46, "unknown elements neither", 0);
    AddImportError(4, 0, "Unable to open Taskdata database", 0);
    AddImportError(2, 24, "Invalid attribute value", 1);
    EXPECT_EQ(kHeader +
                  "\n\tCTR2\t\t\t\tA attribute can't be read from XML file"
                  "\n\tCCG element\t\t\tDuplicated element id"
                  "\n\tCTR-0\t\t\t\tMissing or invalid reference within attribute C, CustomerIdRef"
                  "\n\tFRM-2\t\t\t\tInvalid id"
                  "\n\tISO11783_TaskData0\t\t\t\tInvalid attribute value" +
                  kNote,
              WriteLog());
    // The warning on the screen names the first, as its line does.
    EXPECT_EQ(LastImportErrorLogFirstReason(), "CTR2  A attribute can't be read from XML file");
    // Writing empties the list.
    EXPECT_EQ(kHeader + kNote, WriteLog());
    EXPECT_EQ(LastImportErrorLogFirstReason(), "");
}

TEST_F(ImportErrorLogTest, ALogThatCannotBeCreatedKeepsTheList)
{
    AddImportError(0, 12, "kept", 3);
    EXPECT_FALSE(WriteImportErrorLog((m_dir.Path() / "no such folder" / "log.txt").c_str()));
    EXPECT_EQ(kHeader + "\n\tCTR2\t\t\t\tkept" + kNote, WriteLog());
}

TEST_F(ImportErrorLogTest, TheListKeepsItsFirstThousandEntriesAndCountsTheRest)
{
    for (int i = 1; i <= 1005; ++i)
        AddImportError(0, 12, i <= 1000 ? "listed" : "counted", i);
    const std::string log = WriteLog();
    EXPECT_NE(std::string::npos, log.find("\n\tCTR999\t\t\t\tlisted"));
    EXPECT_EQ(std::string::npos, log.find("counted"));
    EXPECT_NE(std::string::npos, log.find("\n\t5 further errors were not kept" + kNote));
    EXPECT_EQ(kHeader + kNote, WriteLog());
}

}  // namespace
