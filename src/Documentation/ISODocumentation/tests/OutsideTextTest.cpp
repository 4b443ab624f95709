/*
 * Stores texts full of SQL quoting characters through the documentation calls, then checks them
 * twice: through the matching lookups, and through a Python script that opens the database file
 * itself. The script prints the stored texts as hexadecimal, so quotes and line ends cannot blur
 * the comparison. A scratch table x, made before the first listing, shows whether a text ever ran
 * as SQL.
 */
#include "DocumentationTestSupport.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"

namespace {

// Python's view of the file: the names of the tables on one line, the rows
// of x, then the hexadecimal bytes of every comment, designator, serial
// number and unit.
constexpr char kView[] = R"PY(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(" ".join(name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
print("x", db.execute("SELECT COUNT(*) FROM x").fetchone()[0])
for table, column in (("TASKDATA_CAN_ELEMENT_TABLE", "FreeCommentText"), ("TASKDATA_TSK_ELEMENT_TABLE", "Designator"),
                      ("TASKDATA_DVC_ELEMENT_TABLE", "SerialNumber"), ("TASKDATA_DET_ELEMENT_TABLE", "Designator"),
                      ("TASKDATA_VPN_ELEMENT_TABLE", "UnitDesignator")):
    for (text,) in db.execute("SELECT %s FROM %s ORDER BY ElementIdValue DESC" % (column, table)):
        print(column, text.encode("utf-8").hex())
)PY";

std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps bytes from 0x80 up from giving a negative index. An apostrophe,
    // 0x27, gives 2 and 7, so "27", in the lowercase that Python's hex() prints.
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

class OutsideTextTest : public DocumentationTest {};

TEST_F(OutsideTextTest, OperatorTextsAreStoredAndFoundAsTheyAre)
{
    Run("CREATE TABLE x (a);");
    Run("INSERT INTO x VALUES (1);");
    // A lone quote, a text that would end its literal and drop x, and 254 quotes, which take 508
    // characters once doubled for an SQL literal.
    const std::string texts[] = {"O'Brien", "');DROP TABLE x;--", std::string(254, '\'')};
    const std::string before = RunPython(kView, "'" + HostDatabasePath() + "'");
    ASSERT_NE("FAILED", before);
    // SQLite's default order puts lowercase after uppercase, so x ends the list of names and its
    // row count follows on the next line.
    ASSERT_NE(std::string::npos, before.find(" x\nx 1\n"));

    const BDC_ERID field = BDC_ERID::FromWords(0, 0, 0, 33);
    MapFieldErid(field, -7);
    const DateTime now = At(2025, 5, 14, 8, 0, 0);
    std::string expected;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::int32_t pattern = Task(text);
        AddCommentAllocation(text, pattern);
        EXPECT_EQ(text, GetLatestComment(pattern));

        std::int32_t task = pattern;
        FindOrCreateTask({}, {}, field, task);
        EXPECT_EQ(pattern, task) << "a task of the designator without references fits any place";

        TaskDataDisplayRecord rate;
        rate.label = text;
        AllocateProduct(-1, rate, task, now, 1);
        AllocateProduct(-1, rate, task, now, 1);
        EXPECT_EQ(text, GetLatestProductAllocation(task).rate.label);

        bool changed = false;
        // The added "m" keeps the two serial numbers of a pair apart.
        const MachineDeviceIds made = FindOrCreateMachineDevices({3, text + "m"}, text, {7, text}, text, changed);
        {
            TaskDataDatabaseAccessor accessor(Database());
            // Python reads over its own connection, which sees committed rows only.
            ASSERT_EQ(0u, accessor.CommitBatch());
        }
        changed = false;
        EXPECT_EQ(made, FindOrCreateMachineDevices({3, text + "m"}, text, {7, text}, text, changed));
        EXPECT_FALSE(changed);
    }
    // One unit for each text, although each rate was allocated twice.
    EXPECT_EQ("3", Count("TASKDATA_VPN_ELEMENT_TABLE"));

    const std::string after = RunPython(kView, "'" + HostDatabasePath() + "'");
    ASSERT_NE("FAILED", after);
    // The same tables, x among them and still holding its row.
    EXPECT_EQ(before.substr(0, before.find("\n")), after.substr(0, after.find("\n")));
    EXPECT_NE(std::string::npos, after.find("\nx 1\n"));
    // The closing newline makes the match cover the whole value: a serial number stored with the
    // added "m" ends in 6d and cannot pass for the plain text.
    for (const std::string& text : texts)
        for (const char* column : {"FreeCommentText ", "Designator ", "SerialNumber ", "UnitDesignator "})
            EXPECT_NE(std::string::npos, after.find(column + Hex(text) + "\n")) << column << text;
    EXPECT_NE(std::string::npos, after.find("SerialNumber " + Hex(texts[1] + "m") + "\n"));
}

}  // namespace
