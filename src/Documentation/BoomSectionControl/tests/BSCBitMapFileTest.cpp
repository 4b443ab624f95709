// The field's coverage file: its bytes, what loads and what is refused, the
// set-aside of refused files, deleting, and saving that survives a kill.
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "BDC/BDC_ERID.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BscTestSupport.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/KillWhileSaving.hpp"
#include "TestSupport/PartitionBytes.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

namespace fs = std::filesystem;
using bsctest::Swept;
using bsctest::SweptRectangle;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The four words decide the file name, which the byte test compares as a literal, so the two have
// to change together.
const BDC_ERID kField = BDC_ERID::FromWords(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
const BDC_ERID kOtherField = BDC_ERID::FromWords(1, 2, 3, 4);
// A file spends at least one mode byte on each of these 42436 groups, so a file of clear groups is
// the header and this many zeros.
constexpr std::size_t kGroups = 206 * 206;

// The header a file of the running program's grid starts with, for a start
// point and reference latitude.
std::string Header(int rows = 206, int columns = 206)
{
    // The start point of 316416 inches is cell 26368 at 12 inches a cell, the middle of the 206 *
    // 256 = 52736 cells along each axis. The numbers have to match the point that SetUp creates
    // and the latitude the tests pass to SaveBitMap.
    return "v1.3\n256\n" + std::to_string(rows) + "\n" + std::to_string(columns) +
           "\n16\n316416.000000\n316416.000000\n45.000000\n";
}

// Gives the index of the first unequal byte, so that a mismatch is reported without printing
// binary data. When one string is the beginning of the other, the index is the shorter length,
// which shows a file that was cut or has extra bytes at its end.
std::string FirstDifference(const std::string& got, const std::string& expected)
{
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(at);
}

// Gives each test an empty coverage folder, a fresh debug history and a start point in the middle
// of the grid. The tests compare whole folder listings and search the whole history, so nothing
// may carry over from one to the next.
class CoverageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(FSHostPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "BoomSectionControl",
                                                 nullptr)));
        // Removed before the test as well as after it, because a run that was killed never reaches
        // TearDown.
        fs::remove_all(m_folder);
        ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreatePoint(316416.0, 316416.0, &m_local, m_start), 0u);
        BSC_DebugHistory().ResetAndStart();
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal assertion in the test body, so the point is released on
        // that path too.
        SpatialLibraryManager::GetInstance()->DeletePoint(m_start);
        fs::remove_all(m_folder);
    }

    fs::path FileOf(const BDC_ERID& field) const { return FSHostPath(BSCBitMap::GetFilePath(field)); }
    // Sorted because a directory iterator gives no fixed order, and the tests compare the result
    // with ordered lists. A folder that does not exist yet gives an empty list.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        if (fs::exists(m_folder))
            for (const auto& entry : fs::directory_iterator(m_folder))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Partly and wholly covered blocks in two groups, and a covered corner
    // at the far end of the grid.
    static void MarkSomething(BSCBitMap& bitmap)
    {
        // Starts exactly on a group corner, since cell 26368 is 103 * 256. The sweep is 25 cells
        // wide and 20 to 21 high, so the first block of 16 by 16 cells is full and its neighbours
        // are partly covered.
        bitmap.MarkSectionCoverage(SweptRectangle(316416.0, 316416.0, 316416.0 + 300.0, 316416.0 + 250.0));
        // A slanted outline whose y range of 3000 to 3300 inches crosses the group edge at 3072
        // inches, which is 256 cells of 12.
        bitmap.MarkSectionCoverage(Swept({3100.0, 3000.0}, {3500.0, 3050.0}, {3450.0, 3300.0}, {3120.0, 3280.0}));
        // 632832 inches is 52736 cells of 12, so this reaches the very last row and column and
        // puts data in the last group of the file.
        bitmap.MarkSectionCoverage(SweptRectangle(632832.0 - 30.0, 632832.0 - 30.0, 632832.0, 632832.0));
    }

    LocalProjection m_local{45.0, "in"};
    IPoint* m_start = nullptr;
    fs::path m_folder;
};

// Builds the expected file by hand, byte for byte, so any change of the format shows here even
// when saving and loading still agree with each other.
TEST_F(CoverageFile, TheBytesAreTheHeaderTheGroupsAndTheBoundaries)
{
    BSCBitMap bitmap;
    // Cell (column 1, row 0): group (0, 0), block 0, word 0 bit 1.
    bitmap.MarkSectionCoverage(SweptRectangle(12.0, 0.0, 24.0, 12.0));
    ASSERT_TRUE(bitmap.IsCellCovered(1, 0));

    GeographicProjection geographic;
    BR_BoundaryCollection collection;
    collection.CreateLayer(&geographic);
    collection.SetFieldId(kField);
    BR_Boundary* boundary = collection.CreateBoundaryOfType(BR_Boundary::BOUNDARY_TYPE_INTERIOR);
    for (auto [x, y] : {std::pair{-93.0, 45.0}, {-92.5, 45.0}, {-92.5, 45.25}}) {
        IPoint* point = nullptr;
        // AddPoint hands the new corner back through its argument, which is null before the call,
        // so the coordinates can only be set afterwards.
        boundary->GetPolygonPart()->AddPoint(point);
        point->SetXY(x, y);
    }
    collection.GetActiveList().push_back(boundary);
    BoundaryCollectionHandle holder{&collection};

    bitmap.SaveBitMap(kField, &holder, m_start, 45.0);
    const std::string bytes = ReadFileBytes(FileOf(kField));
    EXPECT_EQ(FileOf(kField).filename(), "{11223344-5566-7788-99aa-bbccddeeff00}.bin");
    std::string expected = Header();
    expected += '\x02';                       // group (0, 0) mixed
    expected += '\x02';                       // its block 0 mixed
    // The explicit length is needed because the text begins with a zero byte, and a plain literal
    // would end there and add nothing.
    expected += std::string("\x00\x02", 2);   // word 0, high byte first
    // A block record is 16 words of 2 bytes, one word for each row of 16 cells. Word 0 is written
    // above, which leaves 15 * 2 = 30 zero bytes.
    expected += std::string(30, '\0');        // words 1 to 15
    expected += std::string(255, '\0');       // blocks 1 to 255
    // The other 42435 groups are clear and take one byte each, without any block bytes.
    expected += std::string(kGroups - 1, '\0');
    expected += "BND\n1\n3\n";
    expected += std::string("\x02\x00", 2);
    expected += "-93.000000\n45.000000\n-92.500000\n45.000000\n-92.500000\n45.250000\n";
    EXPECT_TRUE(bytes == expected) << FirstDifference(bytes, expected);
    // The save writes to a .tmp file beside the real one first, and a completed save must not
    // leave it behind.
    EXPECT_FALSE(fs::exists(FileOf(kField).string() + ".tmp"));
}

TEST_F(CoverageFile, SaveLoadSaveGivesTheSameBytes)
{
    BSCBitMap bitmap;
    MarkSomething(bitmap);
    bitmap.SaveBitMap(kField, nullptr, m_start, 45.0);
    const std::string first = ReadFileBytes(FileOf(kField));
    ASSERT_FALSE(first.empty());

    BSCBitMap again;
    ASSERT_EQ(again.LoadBitMapFromFile(kField), SC_SUCCESS);
    EXPECT_FALSE(again.IsEmpty());
    // The window of 40 by 40 cells begins 8 cells before the first sweep at 26368 and ends beyond
    // its last column, so covered, partly covered and clear blocks are all compared.
    for (std::uint32_t y = 26360; y < 26400; ++y)
        for (std::uint32_t x = 26360; x < 26400; ++x)
            ASSERT_EQ(again.IsCellCovered(x, y), bitmap.IsCellCovered(x, y)) << x << "," << y;
    // Without the removal, a second save that wrote nothing would still pass, because the first
    // file would be compared with itself.
    fs::remove(FileOf(kField));
    again.SaveBitMap(kField, nullptr, m_start, 45.0);
    EXPECT_TRUE(ReadFileBytes(FileOf(kField)) == first);
    EXPECT_NE(bsctest::History().find("Loaded bitmap successfully"), std::string::npos);
}

TEST_F(CoverageFile, WhatLoadsAndWhatIsRefused)
{
    const std::string allClear(kGroups, '\0');
    // One mixed group holding one mixed block: the group's mode byte, the block's mode byte, 32
    // bytes of cell words, then 255 clear blocks. The remaining groups are added below.
    std::string oneMixedBlock = Header() + '\x02' + '\x02' + std::string(32, '\x55') + std::string(255, '\0');
    oneMixedBlock += std::string(kGroups - 1, '\0');
    // One row is one file content with the status it must give, a piece of text that must appear
    // in the history and, where set, a further check of the loaded bitmap.
    struct Case {
        const char* name;
        std::string bytes;
        StatusCode status;
        const char* logged;
        std::function<void(BSCBitMap&)> check;
    } cases[] = {
        {"group counts of 205", Header(205, 205) + std::string(205 * 205, '\0'), SC_FAIL,
         "BSC::LoadBitMapFromFile() - Incompatible header\n", {}},
        {"another version", "v1.2" + Header().substr(4) + allClear, SC_FAIL,
         "BSC::LoadBitMapFromFile() - Incompatible header\n", {}},
        {"no start point", "v1.3\n256\n206\n206\n16\n1.0\n2.0\n", SC_FAIL,
         "BSC::LoadBitMapFromFile() - Start point not present or not loaded correctly\n", {}},
        {"a group byte 1 is a covered group", Header() + '\x01' + std::string(kGroups - 1, '\0'), SC_SUCCESS,
         "Covered groups: 1",
         [](BSCBitMap& b) {
             EXPECT_EQ(b.GetGroupEntry(0, 0)->mode, BSC_COVERED);
             // A group that is covered as a whole needs no block index, so its pointer stays null
             // and the mode alone answers for all its cells.
             EXPECT_EQ(b.GetGroupEntry(0, 0)->blockIndexPtr, nullptr);
             EXPECT_TRUE(b.IsCellCovered(0, 0));
             EXPECT_TRUE(b.IsCellCovered(255, 255));
             // Column 256 is the first column of the next group, whose byte in the file is 0.
             EXPECT_FALSE(b.IsCellCovered(256, 0));
             // Marking inside it leaves it covered.
             EXPECT_TRUE(b.MarkSectionCoverage(SweptRectangle(0.0, 0.0, 120.0, 120.0)));
             EXPECT_EQ(b.GetGroupEntry(0, 0)->mode, BSC_COVERED);
             EXPECT_TRUE(b.IsCellCovered(200, 200));
         }},
        {"cell words are read high byte first", oneMixedBlock, SC_SUCCESS, "Mixed blocks: 1",
         [](BSCBitMap& b) {
             // 0x5555: every even column of every row.
             EXPECT_TRUE(b.IsCellCovered(0, 0));
             EXPECT_FALSE(b.IsCellCovered(1, 0));
             // Row 15 and column 14 show that the last word of the record was read. Column 16
             // below already belongs to the next block, which is clear.
             EXPECT_TRUE(b.IsCellCovered(14, 15));
             EXPECT_FALSE(b.IsCellCovered(16, 0));
         }},
        {"cut before a group's mode byte", Header() + std::string(100, '\0'), SC_FAIL,
         "BSC::LoadBitMapFromFile() - Failed loading group\n", {}},
        {"cut before a block's mode byte", Header() + '\x02' + std::string(10, '\0'), SC_FAIL,
         "BSC::LoadBitMapFromFile() - Failed loading block, corrupt file!! groupRow = 0 group column = 0 row 0 "
         "column 10 \n",
         {}},
        {"cut inside a block record", Header() + '\x02' + '\x02' + std::string(17, '\xFF'), SC_FAIL,
         "Block record cut short", {}},
        {"a group byte 3", Header() + '\x03' + std::string(kGroups - 1, '\0'), SC_FAIL,
         "BSC::Invalid group mode encountered in file", {}},
        {"a block byte 3", Header() + '\x02' + '\x03', SC_FAIL, "BSC::LoadBitMapFromFile() - Invalid block mode read",
         {}},
        {"no boundary section loads the same", Header() + '\x01' + std::string(kGroups - 1, '\0'), SC_SUCCESS,
         "Covered groups: 1", {}},
        {"a boundary section", Header() + '\x01' + std::string(kGroups - 1, '\0') + "BND\n1\n3\n\x02", SC_SUCCESS,
         "Covered groups: 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows expect the same text, so a message left over from an earlier row would hide
        // one that is missing.
        BSC_DebugHistory().ResetAndStart();
        WriteFileBytes(FileOf(kField), c.bytes);
        BSCBitMap bitmap;
        // A bitmap with coverage of its own: a load replaces it, whatever the
        // file holds.
        bitmap.MarkSectionCoverage(SweptRectangle(100000.0, 100000.0, 100100.0, 100100.0));
        EXPECT_EQ(bitmap.LoadBitMapFromFile(kField), c.status);
        EXPECT_NE(bsctest::History().find(c.logged), std::string::npos) << bsctest::History();
        // Cell 8340 spans 100080 to 100092 inches, inside the sweep marked above. It would still
        // read as covered if the load had merged the file into the old coverage or had left that
        // coverage alone when refusing the file.
        EXPECT_FALSE(bitmap.IsCellCovered(8340, 8340));
        if (c.status != SC_SUCCESS) {
            // Nothing of a refused file stays in use.
            EXPECT_TRUE(bitmap.IsEmpty());
            for (std::uint32_t r = 0; r < 206; ++r)
                for (std::uint32_t col = 0; col < 206; ++col)
                    ASSERT_EQ(bitmap.GetGroupEntry(r, col)->mode, BSC_NOT_COVERED);
        }
        // An empty std::function throws when called, so rows without a check of their own have to
        // be passed over.
        if (c.check)
            c.check(bitmap);
    }
}

TEST_F(CoverageFile, AMissingFileIsReported)
{
    BSCBitMap bitmap;
    EXPECT_EQ(bitmap.LoadBitMapFromFile(kField), SC_FAIL);
    EXPECT_NE(bsctest::History().find("BSC::LoadBitMapFromFile() - Failed to get file handle\n"), std::string::npos);
    // A field that never had a file is no refused file.
    MarkSomething(bitmap);
    bitmap.SaveBitMap(kField, nullptr, m_start, 45.0);
    // The whole listing is compared, so a set-aside .bad- file made after the failed load would
    // fail the test.
    EXPECT_EQ(Listing(), std::vector<std::string>{FileOf(kField).filename().string()});
}

// A bitmap without coverage must not overwrite a file that has some, and must not create a file
// for a field that has none.
TEST_F(CoverageFile, AnEmptyBitmapSavesNothingAndLeavesTheOldFile)
{
    WriteFileBytes(FileOf(kField), "old coverage");
    BSCBitMap bitmap;
    bitmap.SaveBitMap(kField, nullptr, m_start, 45.0);
    EXPECT_EQ(ReadFileBytes(FileOf(kField)), "old coverage");
    bitmap.SaveBitMap(kOtherField, nullptr, m_start, 45.0);
    EXPECT_FALSE(fs::exists(FileOf(kOtherField)));
}

TEST_F(CoverageFile, ARefusedFileIsKeptAsideAtTheNextSave)
{
    // The group bytes are 1 and not 0, so the refused file stands for real coverage that would be
    // lost if the save simply overwrote it.
    const std::string refused = Header(205, 205) + std::string(205 * 205, '\x01');
    WriteFileBytes(FileOf(kField), refused);
    BSCBitMap bitmap;
    ASSERT_EQ(bitmap.LoadBitMapFromFile(kField), SC_FAIL);
    MarkSomething(bitmap);
    bitmap.SaveBitMap(kField, nullptr, m_start, 45.0);
    // The second save finds a file that this bitmap wrote itself. It must replace that file and
    // not set it aside, which the two names and the single message below confirm.
    bitmap.SaveBitMap(kField, nullptr, m_start, 45.0);

    const std::vector<std::string> names = Listing();
    ASSERT_EQ(names.size(), 2u);
    const std::string name = FileOf(kField).filename().string();
    // The plain name is the beginning of the set-aside name, so it sorts first.
    EXPECT_EQ(names[0], name);
    // With a start position of 0, rfind returns 0 only when the text stands at the very beginning.
    ASSERT_EQ(names[1].rfind(name + ".bad-", 0), 0u) << names[1];
    EXPECT_EQ(names[1].size(), name.size() + std::string(".bad-YYYYMMDD-HHMMSS").size()) << names[1];
    EXPECT_TRUE(ReadFileBytes(m_folder / names[1]) == refused);
    EXPECT_EQ(bsctest::Occurrences(bsctest::History(), "kept as .bad-"), 1u);

    BSCBitMap again;
    EXPECT_EQ(again.LoadBitMapFromFile(kField), SC_SUCCESS);
}

// Modes 0 and 3 remove just the given field's file, mode 2 removes everything except that file,
// and mode 1 removes everything. The bitmap in memory is emptied in each case.
TEST_F(CoverageFile, DeletingByMode)
{
    // Writes all four files again, because every mode has to start from the full folder. The .bad-
    // file belongs to the other field, so modes 0 and 3 must leave it and modes 1 and 2 must
    // remove it.
    const auto fill = [&] {
        WriteFileBytes(FileOf(kField), "a");
        WriteFileBytes(FileOf(kOtherField), "b");
        WriteFileBytes(FileOf(BDC_ERID::FromWords(9, 9, 9, 9)), "c");
        WriteFileBytes(m_folder / (FileOf(kOtherField).filename().string() + ".bad-20261218-120000"), "d");
    };
    const std::string field = FileOf(kField).filename().string();
    struct Case {
        std::uint32_t mode;
        std::vector<std::string> left;
    } cases[] = {
        {0, Listing()},
        {1, {}},
        {2, {field}},
        {3, {}},
    };
    fill();
    std::vector<std::string> all = Listing();
    ASSERT_EQ(all.size(), 4u);
    // The table was built while the folder was still empty, so the lists for modes 0 and 3 are
    // filled in here, from the full listing without the field's own name. Erasing from the sorted
    // list keeps it comparable with Listing().
    cases[0].left = all;
    cases[0].left.erase(std::find(cases[0].left.begin(), cases[0].left.end(), field));
    cases[3].left = cases[0].left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fill();
        BSCBitMap bitmap;
        MarkSomething(bitmap);
        bitmap.DeleteBitMapFiles(c.mode, kField);
        EXPECT_EQ(Listing(), c.left);
        // This holds for mode 2 as well, where the field's file stays on disk.
        EXPECT_TRUE(bitmap.IsEmpty());
    }
}

TEST_F(CoverageFile, AFileTooLargeForThePartitionIsRefused)
{
    // Each mixed group takes a block index; 1300 of them are more than the
    // partition holds.
    std::string bytes = Header();
    // A mixed group is one byte 2 and 256 block bytes of 0. Even with every block clear the group
    // takes an index, so no cell words are needed to use up the partition.
    for (std::size_t g = 0; g < kGroups; ++g)
        bytes += g < 1300 ? std::string(1, '\x02') + std::string(256, '\0') : std::string(1, '\0');
    WriteFileBytes(FileOf(kField), bytes);
    BSCBitMap bitmap;
    const std::uint32_t before = testsupport::PartitionFreeBytes(*bitmap.GetPartition());
    EXPECT_EQ(bitmap.LoadBitMapFromFile(kField), SC_FAIL);
    EXPECT_NE(bsctest::History().find("BSC::LoadBitMapFromFile() - Failed to allocate memory for block\n"),
              std::string::npos);
    EXPECT_TRUE(bitmap.IsEmpty());
    // The indexes taken before the failure must all be given back, or each refused file would
    // leave less memory for the next one.
    EXPECT_EQ(testsupport::PartitionFreeBytes(*bitmap.GetPartition()), before);
}

// Stops the save at each step in turn. Up to TempSynced the old file must still be in place, and
// from Replaced on it must be the new one.
TEST_F(CoverageFile, ASaveStoppedAtAnyStepLeavesTheOldOrTheNewFile)
{
    BSCBitMap old;
    old.MarkSectionCoverage(SweptRectangle(316416.0, 316416.0, 316416.0 + 2400.0, 316416.0 + 600.0));
    BSCBitMap now;
    MarkSomething(now);
    // An undisturbed save gives the bytes to expect when the stop comes after the replacement.
    now.SaveBitMap(kField, nullptr, m_start, 45.0);
    const std::string replaced = ReadFileBytes(FileOf(kField));
    const struct {
        FSSafeWriteStep step;
        bool replaced;
    } cases[] = {{FSSafeWriteStep::TempCreated, false},
                 {FSSafeWriteStep::TempHalfWritten, false},
                 {FSSafeWriteStep::TempWritten, false},
                 {FSSafeWriteStep::TempSynced, false},
                 {FSSafeWriteStep::Replaced, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        // Puts the old coverage back under the real name. From the second round on this save also
        // has to cope with whatever the stopped save left in the folder.
        old.SaveBitMap(kField, nullptr, m_start, 45.0);
        const std::string before = ReadFileBytes(FileOf(kField));
        BSCBitMap::SetSaveFaultHook([&c](FSSafeWriteStep at) { return at == c.step; });
        now.SaveBitMap(kField, nullptr, m_start, 45.0);
        // The hook is static and shared by every bitmap. Left in place, it would stop later saves
        // too and would keep a reference to a loop variable that is gone.
        BSCBitMap::SetSaveFaultHook({});
        EXPECT_TRUE(ReadFileBytes(FileOf(kField)) == (c.replaced ? replaced : before));
        // The failure is reported at every step, even at Replaced, where the new file is already
        // in place.
        EXPECT_NE(bsctest::History().find("Unable to save existing bitmap"), std::string::npos);
        BSCBitMap loaded;
        EXPECT_EQ(loaded.LoadBitMapFromFile(kField), SC_SUCCESS);
        BSC_DebugHistory().ResetAndStart();
    }
}

// A process saving two different bitmaps of the field in turn, killed at
// random moments: the file always loads and is one of the two, byte for
// byte.
TEST_F(CoverageFile, AKillAtAnyMomentLeavesOneOfTheTwoFiles)
{
    BSCBitMap first;
    first.MarkSectionCoverage(SweptRectangle(316416.0, 316416.0, 316416.0 + 2400.0, 316416.0 + 600.0));
    BSCBitMap second;
    MarkSomething(second);
    first.SaveBitMap(kField, nullptr, m_start, 45.0);
    const std::string a = ReadFileBytes(FileOf(kField));
    second.SaveBitMap(kField, nullptr, m_start, 45.0);
    const std::string b = ReadFileBytes(FileOf(kField));
    // If both files were equal, the comparison after each kill could not tell an old file from a
    // new one.
    ASSERT_NE(a, b);

    // The fixed seed repeats the same sequence of random numbers, although the moment of a kill
    // within a save still varies from run to run.
    std::mt19937 random(20261218);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testsupport::KillWhileSaving(
            [&](unsigned i) { (i % 2 == 0 ? first : second).SaveBitMap(kField, nullptr, m_start, 45.0); }, random));
        const std::string now = ReadFileBytes(FileOf(kField));
        EXPECT_TRUE(now == a || now == b) << now.size();
        BSCBitMap loaded;
        EXPECT_EQ(loaded.LoadBitMapFromFile(kField), SC_SUCCESS);
    }
}

} // namespace
