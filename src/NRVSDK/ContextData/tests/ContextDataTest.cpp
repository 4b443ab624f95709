/*
 * Checks the context file store against real files under a temporary data root, largely by
 * comparing their bytes. Record and FileImage build files by hand, so a layout mistake in the
 * store cannot hide behind its own reader. SaveText and LoadText make a new store for each call,
 * so a loaded text comes from the file and not from an object that remembers it. The fixture
 * creates the per-type locks before a test and removes them afterwards, and it captures console
 * output and assertions for the tests to read. Crash tests stop a save midway through the save
 * fault hook.
 */
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "ContextTestRecords.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// The files' check value: bit by bit from 0, apart from the system's own.
std::uint32_t BitwiseCrc(const std::string& bytes)
{
    return testsupport::ReferenceCrc32(bytes, 0);
}

// Builds the value from the highest byte down, so the bytes 20 00 00 00 give 32. The caller must
// make sure four bytes exist at the offset.
std::uint32_t Word(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    // The cast to unsigned char matters: a byte of 0x80 or more in a signed char would extend its
    // sign over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}

// Puts the lowest byte first whatever the host's byte order, so 13 becomes 0D 00 00 00.
std::string LE(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

// One record of IdKey and TextData as the file holds it.
std::string Record(std::int32_t id, const std::string& text, std::uint32_t keyVersion = 1,
                   std::uint32_t dataVersion = 1)
{
    // Key part: length 8, version, id. Data part: length, version, text length, text, where the
    // data length counts the two words before the text. "one" gives a data length of 11 and a
    // record of 27 bytes.
    return LE(8) + LE(keyVersion) + LE(std::uint32_t(id)) + LE(8 + std::uint32_t(text.size())) +
           LE(dataVersion) + LE(std::uint32_t(text.size())) + text;
}

// Puts a header before ready-made records. The largest data size is a fixed 64 whatever the
// records hold, so tests that compare whole headers patch that word, and others compare from byte
// 32 on.
std::string FileImage(const std::string& records, bool withCrc)
{
    std::string image = LE(32) + LE(8) + LE(64) + LE(0) + std::string(16, '\0') + records;
    if (withCrc) {
        // The CRC has to be taken while its field still holds 0, because that is how the store
        // defines it; only then is it patched in at byte 12.
        std::uint32_t crc = BitwiseCrc(image);
        image.replace(12, 4, LE(crc));
    }
    return image;
}

using testsupport::HistoryText;

// Gives a test its own data root and freshly made locks. The save hook and the severe log outlive
// a single test, so they are reset here.
class ContextDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        ContextDataInitialize();
        // Some tests require that a message is absent, so entries left by an earlier test must go.
        DebugHistorySevereLog().Clear();
        m_console.emplace();
        m_assertions.emplace();
    }
    void TearDown() override
    {
        // A hook may refer to local variables of the test that has just ended, and it would also
        // stop saves in the next test.
        ContextDataSetSaveFaultHook(nullptr);
        m_assertions.reset();
        m_console.reset();
        ContextDataShutdown();
    }

    fs::path Folder() const { return m_root.Path() / "NAND Flash" / "apps" / "NRV" / "ContextData"; }
    fs::path File(const char* name) const { return Folder() / name; }

    // Save writes the file key, not the query key, so both carry the same id here.
    StatusCode SaveText(std::int32_t id, const std::string& text, std::int32_t type = CONTEXT_DATA_UNITTEST)
    {
        IdKey query(id), fileKey(id);
        TextData data(text);
        ComponentContextData store(type, &query, &fileKey, &data);
        return store.Save(true);
    }
    // Hands back the text even when the load fails, so a test can see that the data object was
    // left at "default".
    StatusCode LoadText(std::int32_t id, std::string& text, std::int32_t type = CONTEXT_DATA_UNITTEST)
    {
        // The file key starts at 0, unlike the ids the tests look for, so a match has to come from
        // a key read out of the file.
        IdKey query(id), fileKey(0);
        TextData data("default");
        ComponentContextData store(type, &query, &fileKey, &data);
        StatusCode rc = store.Load(true);
        text = data.m_text;
        return rc;
    }
    std::vector<std::string> Assertions() const { return m_assertions->Expressions(); }
    std::string Console() const { return m_console->Text(); }

    testsupport::TempDir m_root;
    std::optional<testsupport::OutputCapture> m_console;
    // From the end of SetUp to TearDown: a failed check in the fixture's own
    // set-up or tear-down still fails the test.
    std::optional<testsupport::AssertionRecorder> m_assertions;
};

// The temporary and damaged names keep the base name and change only the extension, so files of
// different types cannot collide in the shared folder.
TEST_F(ContextDataTest, NamesFollowTheTypeTable)
{
    struct Case {
        std::int32_t type;
        const char* file;
        const char* temp;
        const char* bad;
    };
    const Case cases[] = {
        {CONTEXT_DATA_POWER_DOWN, "PWR_DOWN.BIN", "PWR_DOWN.TMP", "PWR_DOWN.BAD"},
        {CONTEXT_DATA_GDR, "CD_GDR.BIN", "CD_GDR.TMP", "CD_GDR.BAD"},
        {CONTEXT_DATA_FDSR, "CD_FDSR.BIN", "CD_FDSR.TMP", "CD_FDSR.BAD"},
        {CONTEXT_DATA_BNDRY, "CD_BNDRY.BIN", "CD_BNDRY.TMP", "CD_BNDRY.BAD"},
        {CONTEXT_DATA_GDTP, "CD_GDTP.BIN", "CD_GDTP.TMP", "CD_GDTP.BAD"},
        {CONTEXT_DATA_MAPS, "CD_MAPS.BIN", "CD_MAPS.TMP", "CD_MAPS.BAD"},
        {CONTEXT_DATA_TOTALS, "TOTALS.BIN", "TOTALS.TMP", "TOTALS.BAD"},
        {CONTEXT_DATA_ISODOC, "CD_ISODOC.BIN", "CD_ISODOC.TMP", "CD_ISODOC.BAD"},
        {CONTEXT_DATA_UNITTEST, "CD_UNITTEST.BIN", "CD_UNITTEST.TMP", "CD_UNITTEST.BAD"},
    };
    for (const Case& c : cases) {
        // The constructor alone builds the names; nothing is loaded or saved, so the contents of
        // the keys and data do not matter.
        IdKey q(1), k(1);
        TextData d;
        ComponentContextData store(c.type, &q, &k, &d);
        EXPECT_STREQ(store.GetFileName(), c.file);
        EXPECT_STREQ(store.GetTempName(), c.temp);
        EXPECT_STREQ(store.GetDamagedName(), c.bad);
        EXPECT_STREQ(store.GetFolderPath(), "\\NAND Flash\\apps\\NRV\\ContextData");
    }
    EXPECT_TRUE(Assertions().empty());
}

TEST_F(ContextDataTest, SaveAndLoadRoundTripWithTheFileLaidOutToTheByte)
{
    // Key 7 is saved before key 3 to show that the file keeps the order of saving and does not
    // sort by key.
    ASSERT_EQ(SaveText(7, "seven"), SC_SUCCESS);
    ASSERT_EQ(SaveText(3, "three"), SC_SUCCESS);

    std::string seven, three, missing;
    EXPECT_EQ(LoadText(7, seven), SC_SUCCESS);
    EXPECT_EQ(seven, "seven");
    EXPECT_EQ(LoadText(3, three), SC_SUCCESS);
    EXPECT_EQ(three, "three");
    EXPECT_EQ(LoadText(9, missing), SC_FILE_FIND_ERROR);
    EXPECT_EQ(missing, "default") << "a failed load leaves the caller's defaults";

    // Header, then the records in the order saved; the CRC agrees with an
    // independent bitwise computation over the file with the field as zero.
    std::string bytes = ReadFileBytes(File("CD_UNITTEST.BIN"));
    std::string expected = FileImage(Record(7, "seven") + Record(3, "three"), false);
    // FileImage wrote 64 here, while the store records the true maximum: 4 + 4 + 5 = 13 for either
    // text.
    expected.replace(8, 4, LE(13)); // largest data: version, length, 5 characters
    ASSERT_EQ(bytes.size(), expected.size());
    // The comparison starts at byte 16 because the CRC word differs from the hand-made image; the
    // four words before it are checked one by one.
    EXPECT_EQ(bytes.substr(16), expected.substr(16));
    EXPECT_EQ(Word(bytes, 0), 32u);
    EXPECT_EQ(Word(bytes, 4), 8u);
    EXPECT_EQ(Word(bytes, 8), 13u);
    std::string zeroed = bytes;
    zeroed.replace(12, 4, LE(0));
    EXPECT_EQ(Word(bytes, 12), BitwiseCrc(zeroed));
    // A CRC of 0 would mean "not computed" and turn the check off, so the store must have written
    // a real value.
    EXPECT_NE(Word(bytes, 12), 0u);
    EXPECT_FALSE(fs::exists(File("CD_UNITTEST.TMP")));
}

// A record's text is stored whole up to the 100 bytes its readers take; a
// longer one fails the save, which leaves the stored record as it was.
TEST_F(ContextDataTest, ATextLongerThanItsFieldFailsTheSaveInsteadOfBeingCut)
{
    const struct {
        std::size_t length;
        bool saved;
    } cases[] = {{99, true}, {100, true}, {101, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Puts the short text back in each round, so the failing round has a known record to
        // preserve and not the 100 characters of the round before.
        ASSERT_EQ(SaveText(5, "before"), SC_SUCCESS);
        const std::string file = ReadFileBytes(File("CD_UNITTEST.BIN"));
        const std::string text(c.length, 'x');
        EXPECT_EQ(SaveText(5, text) == SC_SUCCESS, c.saved);
        std::string loaded;
        EXPECT_EQ(LoadText(5, loaded), SC_SUCCESS);
        EXPECT_EQ(loaded, c.saved ? text : "before");
        if (!c.saved) {
            // Equal bytes show more than a successful load would: the refused save left header,
            // CRC and record alone.
            EXPECT_EQ(ReadFileBytes(File("CD_UNITTEST.BIN")), file);
        }
    }
}

TEST_F(ContextDataTest, CrcRoutineMatchesTheCheckValueOfThePolynomial)
{
    // "123456789" with start 0 and no final inversion (the published check
    // value 0xCBF43926 is for start and final inversion 0xFFFFFFFF).
    const std::string text = "123456789";
    // The CRC field is filled with a non-zero value on purpose. The routine must treat it as 0 and
    // still agree with the reference run over the zeroed copy.
    std::string image = LE(32) + LE(0) + LE(0) + LE(0xDEADBEEF) + std::string(16, '\0') + text;
    std::string zeroed = image;
    zeroed.replace(12, 4, LE(0));
    EXPECT_EQ(ContextDataComputeCrc(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()),
              BitwiseCrc(zeroed));
    // Pins the reference routine itself to a known number, so that two routines with the same
    // mistake could not pass by agreeing.
    EXPECT_EQ(BitwiseCrc(text), 0x2DFD2D88u);
}

TEST_F(ContextDataTest, MissingAndEmptyFilesLoadNothing)
{
    std::string text;
    EXPECT_EQ(LoadText(1, text), SC_FILE_FIND_ERROR);
    EXPECT_FALSE(fs::exists(File("CD_UNITTEST.BIN"))) << "a load creates nothing";

    // A file of zero bytes is a different case from a missing one: the load gives it a blank
    // header but still finds no record.
    WriteFileBytes(File("CD_UNITTEST.BIN"), "");
    EXPECT_EQ(LoadText(1, text), SC_FILE_FIND_ERROR);
    std::string bytes = ReadFileBytes(File("CD_UNITTEST.BIN"));
    EXPECT_EQ(bytes, LE(32) + std::string(28, '\0')) << "an empty file gets a blank header";
    EXPECT_FALSE(fs::exists(File("CD_UNITTEST.BAD")));
    // An empty file is not treated as damage, so there is neither a .BAD copy nor a severe log
    // entry.
    EXPECT_EQ(HistoryText(DebugHistorySevereLog()).find("Context data file"), std::string::npos);
}

TEST_F(ContextDataTest, DamagedFilesAreKeptAsBadAndReplacedByABlankFile)
{
    std::string good = FileImage(Record(1, "one"), true);
    std::string badCrc = good;
    // Flips the lowest bit of the last byte, turning "one" into "ond". The record still has a
    // valid shape, so only the CRC can reveal the change.
    badCrc.back() ^= 0x01;
    std::string badSize = good;
    // Changing the size word also makes the stored CRC wrong, yet the log must still name the
    // header size.
    badSize.replace(0, 4, LE(36));
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"CRC", badCrc, "Context data file (8) failed CRC check"},
        {"header size", badSize, "Context data file (8) has invalid header size ( 36 != 32 )"},
        {"short header", good.substr(0, 20),
         "Context data file (8) header read failed, blank file will be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugHistorySevereLog().Clear();
        // Without this the .BAD file of the previous case could satisfy the check below.
        fs::remove(File("CD_UNITTEST.BAD"));
        WriteFileBytes(File("CD_UNITTEST.BIN"), c.bytes);
        std::string text;
        EXPECT_EQ(LoadText(1, text), SC_FILE_FIND_ERROR);
        EXPECT_EQ(text, "default");
        // The .BAD file must hold the damaged bytes unchanged, while the file itself becomes a
        // bare 32-byte header whose other words are zero.
        EXPECT_EQ(ReadFileBytes(File("CD_UNITTEST.BAD")), c.bytes);
        EXPECT_EQ(ReadFileBytes(File("CD_UNITTEST.BIN")), LE(32) + std::string(28, '\0'));
        EXPECT_NE(HistoryText(DebugHistorySevereLog()).find(c.logged), std::string::npos);
    }
    // A damaged file met by a save is set aside the same way and the record
    // lands in a fresh file.
    WriteFileBytes(File("CD_UNITTEST.BIN"), badCrc);
    EXPECT_EQ(SaveText(2, "two"), SC_SUCCESS);
    EXPECT_EQ(ReadFileBytes(File("CD_UNITTEST.BAD")), badCrc);
    std::string text;
    EXPECT_EQ(LoadText(2, text), SC_SUCCESS);
    EXPECT_EQ(text, "two");
}

TEST_F(ContextDataTest, AFileWithoutCrcIsReadUnchecked)
{
    // The CRC word is 0, which stands for "not computed", so the load must accept the records
    // without comparing anything.
    WriteFileBytes(File("CD_UNITTEST.BIN"), FileImage(Record(4, "four"), false));
    std::string text;
    EXPECT_EQ(LoadText(4, text), SC_SUCCESS);
    EXPECT_EQ(text, "four");
}

TEST_F(ContextDataTest, SavingUnchangedDataWritesNothing)
{
    ASSERT_EQ(SaveText(1, "same"), SC_SUCCESS);
    const std::string before = ReadFileBytes(File("CD_UNITTEST.BIN"));
    int steps = 0;
    // The hook only counts: answering false lets the save run on. A count of 0 proves that the
    // unchanged save never reached the first write step.
    ContextDataSetSaveFaultHook([&](ContextSaveStep) {
        ++steps;
        return false;
    });
    EXPECT_EQ(SaveText(1, "same"), SC_SUCCESS);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(ReadFileBytes(File("CD_UNITTEST.BIN")), before);

    // Same size, other bytes: the record changes in its place.
    EXPECT_EQ(SaveText(1, "SAME"), SC_SUCCESS);
    EXPECT_GT(steps, 0);
    EXPECT_NE(Console().find("ContextData::Save - overwrite context at offset 0x20 in CD_UNITTEST.BIN"),
              std::string::npos);
    std::string text;
    EXPECT_EQ(LoadText(1, text), SC_SUCCESS);
    EXPECT_EQ(text, "SAME");
}

TEST_F(ContextDataTest, ARecordOfAnotherSizeMovesToTheEndAndTheOthersKeepTheirOrder)
{
    ASSERT_EQ(SaveText(1, "a"), SC_SUCCESS);
    ASSERT_EQ(SaveText(2, "b"), SC_SUCCESS);
    ASSERT_EQ(SaveText(3, "c"), SC_SUCCESS);
    // "b" has 1 character and "longer text" has 11, so the record no longer fits its old place and
    // the file is rebuilt.
    ASSERT_EQ(SaveText(2, "longer text"), SC_SUCCESS);
    EXPECT_NE(Console().find("ContextData::Save - context changed, rewriting CD_UNITTEST.BIN"),
              std::string::npos);
    std::string bytes = ReadFileBytes(File("CD_UNITTEST.BIN"));
    // Record 2 is taken out of the middle and added at the end, while 1 and 3 keep their order.
    EXPECT_EQ(bytes.substr(32), Record(1, "a") + Record(3, "c") + Record(2, "longer text"));
    // The header's maximum follows the longer text: 4 + 4 + 11 = 19.
    EXPECT_EQ(Word(bytes, 8), 19u);
}

TEST_F(ContextDataTest, VersionsThisProgramCannotReadAreReportedNotApplied)
{
    // Written by a newer program: data version 3 of key 1, key version 5 of key 2.
    WriteFileBytes(
        File("CD_UNITTEST.BIN"),
        FileImage(Record(1, "from v3", 1, 3) + Record(2, "key v5", 5, 1) + Record(3, "after", 1, 1), true));
    std::string text;
    // Key 1 can be read, but its data has version 3 and this program's is 1. The load fails and
    // leaves the default text in place.
    EXPECT_EQ(LoadText(1, text), SC_FILE_FIND_ERROR);
    EXPECT_EQ(text, "default");
    EXPECT_NE(HistoryText(DebugHistorySevereLog())
                  .find("Context data file (8) holds a record of version 3, newer than this program's 1"),
              std::string::npos);
    // Key 2 has version 5, which the search cannot read and does not step over, so record 3 is not
    // found although it is intact.
    EXPECT_EQ(LoadText(3, text), SC_FILE_FIND_ERROR) << "a newer key hides the records after it";
    EXPECT_FALSE(fs::exists(File("CD_UNITTEST.BAD"))) << "a newer record is not damage";

    // An older layout is read by a newer program, which sees the version.
    WriteFileBytes(File("CD_UNITTEST.BIN"), FileImage(Record(1, "from v1", 1, 1), true));
    // Here the program is the newer side: its data layout is 2 and the file holds 1, which
    // IsSupportedVersion accepts because 2 >= 1.
    IdKey query(1), fileKey(0);
    TextData data("default", 2);
    ComponentContextData store(CONTEXT_DATA_UNITTEST, &query, &fileKey, &data);
    EXPECT_EQ(store.Load(true), SC_SUCCESS);
    EXPECT_EQ(data.m_text, "from v1");
    // The stored version becomes the file's 1 while the current one stays 2; a reader can use the
    // difference to fill in fields the old layout lacks.
    EXPECT_EQ(data.GetVersion(), 1u);
    EXPECT_EQ(data.GetCurrentVersion(), 2u);
}

TEST_F(ContextDataTest, ANewKeyVersionReplacesTheOldRecordOfThatKey)
{
    WriteFileBytes(File("CD_UNITTEST.BIN"), FileImage(Record(1, "old", 1, 1) + Record(2, "two", 1, 1), true));
    // Both keys carry version 2 and the stored key has version 1. The key id decides whether a
    // record is the same, not the version.
    IdKey query(1, 2), fileKey(1, 2);
    TextData data("new");
    ComponentContextData store(CONTEXT_DATA_UNITTEST, &query, &fileKey, &data);
    ASSERT_EQ(store.Save(true), SC_SUCCESS);
    std::string bytes = ReadFileBytes(File("CD_UNITTEST.BIN"));
    // The old record must be gone and not merely shadowed, since a file holds at most one record
    // per key. The new one goes to the end, written with key version 2.
    EXPECT_EQ(bytes.substr(32), Record(2, "two") + Record(1, "new", 2, 1));
}

// A power loss at any step of a save leaves either the old record or the new
// one, never neither; the next save works.
TEST_F(ContextDataTest, ACrashAtAnyStepOfASaveNeverLosesTheRecord)
{
    struct Change {
        const char* what;
        std::string newText; // for key 2, saved as "bb" first
    };
    // The same length as "bb" changes the record in place, a longer text rebuilds the file, and
    // the empty string selects a new key 3 with the text "cc".
    const Change changes[] = {{"in place", "BB"}, {"rewrite", "longer"}, {"append", ""}};
    const ContextSaveStep steps[] = {ContextSaveStep::TempCreated, ContextSaveStep::TempHalfWritten,
                                     ContextSaveStep::TempWritten, ContextSaveStep::TempSynced,
                                     ContextSaveStep::Replaced};
    for (const Change& change : changes) {
        for (ContextSaveStep step : steps) {
            SCOPED_TRACE(std::string(change.what) + " step " + std::to_string(int(step)));
            // Each combination starts without a folder, so a .TMP left by the previous crash
            // cannot influence it.
            fs::remove_all(Folder());
            ASSERT_EQ(SaveText(1, "aa"), SC_SUCCESS);
            ASSERT_EQ(SaveText(2, "bb"), SC_SUCCESS);
            const bool append = change.newText.empty();
            const std::int32_t id = append ? 3 : 2;
            const std::string text = append ? "cc" : change.newText;

            ContextDataSetSaveFaultHook([step](ContextSaveStep at) { return at == step; });
            // The save reports an error at the Replaced step too, although the new file is already
            // in place. A failed save therefore does not prove that the old record is still there.
            EXPECT_EQ(SaveText(id, text), SC_FILE_WRITE_ERROR);
            ContextDataSetSaveFaultHook(nullptr);

            // Replaced is the only step after the rename. At the earlier ones the file has not
            // been touched, so the old content must be found.
            const bool replaced = step == ContextSaveStep::Replaced;
            std::string one, other;
            EXPECT_EQ(LoadText(1, one), SC_SUCCESS);
            EXPECT_EQ(one, "aa");
            StatusCode rc = LoadText(id, other);
            if (replaced) {
                EXPECT_EQ(rc, SC_SUCCESS);
                EXPECT_EQ(other, text);
            } else if (append) {
                // Key 3 did not exist before the interrupted append, so the old state here means
                // no record at all.
                EXPECT_EQ(rc, SC_FILE_FIND_ERROR);
            } else {
                EXPECT_EQ(rc, SC_SUCCESS);
                EXPECT_EQ(other, "bb");
            }
            // An interrupted save must not make the next load take the file for damaged.
            EXPECT_FALSE(fs::exists(File("CD_UNITTEST.BAD")));

            // The left-over .TMP does not stand in the way of the next save.
            EXPECT_EQ(SaveText(id, "final"), SC_SUCCESS);
            EXPECT_EQ(LoadText(id, other), SC_SUCCESS);
            EXPECT_EQ(other, "final");
            EXPECT_EQ(LoadText(1, one), SC_SUCCESS);
            EXPECT_EQ(one, "aa");
        }
    }
}

// A tail no search can walk past ends the file for every reader; a save must
// not put its record behind it and report success.
TEST_F(ContextDataTest, ASaveOverAnUnwalkableTailIsReadBack)
{
    struct Case {
        const char* what;
        std::string tail;
        bool withCrc;
    };
    // The tails end the walk in different ways: the image stops inside the data length word, a key
    // has length 0, a two-byte key cannot hold its four-byte version, or nothing follows the key.
    // Two cases carry a correct CRC, so the checksum gives no warning and only the walk can
    // notice.
    const Case cases[] = {
        {"record cut short", Record(2, "two").substr(0, 13), false},
        {"zero-length key part", LE(0) + LE(8) + LE(1) + LE(0) + Record(3, "three"), true},
        {"key part too short for its version", LE(2) + "xx" + LE(4) + LE(1), true},
        {"key without its data part", LE(8) + LE(1) + LE(2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugHistorySevereLog().Clear();
        WriteFileBytes(File("CD_UNITTEST.BIN"), FileImage(Record(1, "one") + c.tail, c.withCrc));
        // Appending behind the tail would look like success, but a load would stop before reaching
        // the record; the loads below check that it can be read back.
        ASSERT_EQ(SaveText(11, "eleven"), SC_SUCCESS);
        std::string text;
        EXPECT_EQ(LoadText(11, text), SC_SUCCESS);
        EXPECT_EQ(text, "eleven");
        EXPECT_EQ(LoadText(1, text), SC_SUCCESS);
        EXPECT_EQ(text, "one");
        const std::string bytes = ReadFileBytes(File("CD_UNITTEST.BIN"));
        // The tail is cut off before the new record is added. In the zero-length case this also
        // drops record 3, which no search could reach.
        EXPECT_EQ(bytes.substr(32), Record(1, "one") + Record(11, "eleven"));
        EXPECT_EQ(Word(bytes, 12), BitwiseCrc(bytes.substr(0, 12) + LE(0) + bytes.substr(16)));
        // The tail begins after the header and record 1: 32 + 27 = 59, or 0x3b.
        EXPECT_NE(HistoryText(DebugHistorySevereLog()).find("ends in a damaged record at offset 0x3b, dropped"),
                  std::string::npos);
    }
}

// A record whose key layout is newer than this program's belongs to another
// program: a save of the same type keeps it byte for byte, and puts its own
// record where a load reaches it.
TEST_F(ContextDataTest, ASaveKeepsRecordsOfNewerKeyVersionsUntouched)
{
    // Power-down key version 2 of type 2, with a field version 1 does not have.
    const std::string newer = LE(12) + LE(2) + LE(2) + LE(99) + LE(8 + 5) + LE(1) + LE(5) + "newer";
    // The stored key has type 2, the same number the test saves under, so taking it for a version
    // 1 key would make the save replace the other program's record.
    WriteFileBytes(File("PWR_DOWN.BIN"), FileImage(newer, true));

    PowerDownContextKey query(POWER_DOWN_KEY_CURRENT_SETUP), fileKey(POWER_DOWN_KEY_CURRENT_SETUP);
    TextData data("setup");
    ComponentContextData store(CONTEXT_DATA_POWER_DOWN, &query, &fileKey, &data);
    ASSERT_EQ(store.Save(true), SC_SUCCESS);
    const std::string ours = LE(8) + LE(1) + LE(2) + LE(8 + 5) + LE(1) + LE(5) + "setup";
    // The new record goes before the newer one. A search stops at a key it cannot read, so a
    // record placed behind it would be saved but not found.
    EXPECT_EQ(ReadFileBytes(File("PWR_DOWN.BIN")).substr(32), ours + newer);

    data.m_text.clear();
    EXPECT_EQ(store.Load(true), SC_SUCCESS);
    EXPECT_EQ(data.m_text, "setup");

    // A changed size rewrites the file: still only this program's record goes.
    data.m_text = "setup, longer";
    ASSERT_EQ(store.Save(true), SC_SUCCESS);
    const std::string longer = LE(8) + LE(1) + LE(2) + LE(8 + 13) + LE(1) + LE(13) + "setup, longer";
    // The data part grows from 13 to 21 bytes, which forces a rebuild. The newer record must come
    // through it with its extra field and stay behind this program's record.
    EXPECT_EQ(ReadFileBytes(File("PWR_DOWN.BIN")).substr(32), longer + newer);
    EXPECT_TRUE(Assertions().empty());
}

TEST_F(ContextDataTest, PowerDownKeysAcceptTypesZeroToTen)
{
    for (std::int32_t type = 0; type <= 10; ++type)
        PowerDownContextKey key(type);
    EXPECT_TRUE(Assertions().empty());
    // 11 is the first number past the range. It breaks only the upper limit, so one assertion is
    // recorded and not two.
    PowerDownContextKey tooBig(11);
    ASSERT_EQ(Assertions().size(), 1u);
    EXPECT_EQ(Assertions()[0], "PowerDownType < NUMBER_POWER_DOWN_KEY_TYPES");

    PowerDownContextKey setup(POWER_DOWN_KEY_CURRENT_SETUP), source(POWER_DOWN_KEY_RECORDING_SOURCE);
    EXPECT_EQ(setup.GetSerializedSize(), 8u);
    std::uint8_t bytes[8];
    IPCSerialize s(bytes, sizeof bytes);
    ASSERT_EQ(setup.Serialize(s), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), LE(1) + LE(2));
    EXPECT_FALSE(setup.IsSameKey(source));
    // The reader starts as type 0, so it can equal type 2 only if Deserialize really took the type
    // from the bytes.
    PowerDownContextKey reader(0);
    IPCSerialize r(bytes, sizeof bytes);
    ASSERT_EQ(reader.Deserialize(r), 0u);
    EXPECT_TRUE(setup.IsSameKey(reader));

    // Two owners share PWR_DOWN.BIN, each finding its own record.
    TextData setupData("setup"), sourceData("source");
    PowerDownContextKey q1(2), k1(2), q2(4), k2(4);
    ComponentContextData s1(CONTEXT_DATA_POWER_DOWN, &q1, &k1, &setupData);
    ComponentContextData s2(CONTEXT_DATA_POWER_DOWN, &q2, &k2, &sourceData);
    ASSERT_EQ(s1.Save(true), SC_SUCCESS);
    ASSERT_EQ(s2.Save(true), SC_SUCCESS);
    // Both texts are emptied first, so what is compared below must have come from the file. The
    // loads run in the opposite order to the saves, so a search must pass over the other owner's
    // record.
    setupData.m_text.clear();
    sourceData.m_text.clear();
    EXPECT_EQ(s2.Load(true), SC_SUCCESS);
    EXPECT_EQ(s1.Load(true), SC_SUCCESS);
    EXPECT_EQ(setupData.m_text, "setup");
    EXPECT_EQ(sourceData.m_text, "source");
}

TEST_F(ContextDataTest, AStoreBeforeInitialisationIsAnAssertionFailure)
{
    // Undoes what SetUp did, so the constructor meets a system without locks.
    ContextDataShutdown();
    IdKey q(1), k(1);
    TextData d;
    ComponentContextData store(CONTEXT_DATA_UNITTEST, &q, &k, &d);
    ASSERT_FALSE(Assertions().empty());
    EXPECT_EQ(Assertions()[0], "true == ContextDataIsInitialized()");
    // Creates the locks again, so that the shutdown in TearDown finds the state it expects.
    ContextDataInitialize();
}

TEST_F(ContextDataTest, DeletingFilesRemovesOneTypeOrAll)
{
    ASSERT_EQ(SaveText(1, "x", CONTEXT_DATA_TOTALS), SC_SUCCESS);
    ASSERT_EQ(SaveText(1, "x", CONTEXT_DATA_MAPS), SC_SUCCESS);
    EXPECT_TRUE(ContextDataDeleteFile(CONTEXT_DATA_TOTALS));
    EXPECT_FALSE(fs::exists(File("TOTALS.BIN")));
    EXPECT_TRUE(fs::exists(File("CD_MAPS.BIN")));
    // TOTALS.BIN is already gone and the other types were never saved. Missing files do not count
    // as failures, so the answer is still true.
    EXPECT_TRUE(ContextDataDeleteAllFiles());
    EXPECT_FALSE(fs::exists(File("CD_MAPS.BIN")));
}

// Stores of one type in different tasks share the type's lock: saves from
// two threads never lose each other's records.
TEST_F(ContextDataTest, ConcurrentSavesOfOneTypeKeepEveryRecord)
{
    // The length runs from 1 to 7 and starts over, so each save after a thread's first changes the
    // record size and rewrites the whole file. Without a common lock, one thread could write back
    // an image read before the other's record went in, and so lose it.
    auto worker = [this](std::int32_t id) {
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(SaveText(id, std::string(std::size_t(1 + i % 7), char('a' + id))), SC_SUCCESS);
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    std::string one, two;
    EXPECT_EQ(LoadText(1, one), SC_SUCCESS);
    EXPECT_EQ(LoadText(2, two), SC_SUCCESS);
    // The last round has i = 39, and 39 % 7 is 4, so each thread ends with five letters: 'b' for
    // id 1 and 'c' for id 2.
    EXPECT_EQ(one, std::string(std::size_t(1 + 39 % 7), 'b'));
    EXPECT_EQ(two, std::string(std::size_t(1 + 39 % 7), 'c'));
}

} // namespace
