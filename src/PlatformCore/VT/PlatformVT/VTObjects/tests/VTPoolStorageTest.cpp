/*
 * Exercises storing VT object pools as version files and loading them back. Most tests fill a pool
 * with LoadChangedPool, call Emit with a label and then look at the .iop and .vtp files that
 * appear in the pool's folder under a temporary data root. The .iop file holds the objects, while
 * the .vtp file holds settings that are replayed as commands on top of them, so a reload takes the
 * .iop first and the .vtp second. The remaining tests cover the file name coding, the blank label,
 * refused and failing stores, damaged .vtp records, and internal pools with language variants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "Fonts/Font.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTGraphicsTestSupport.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTPoolStorage.hpp"
#include "VTObjectsPaint.hpp"
#include "VTWholePool.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;
namespace fs = std::filesystem;

namespace {

using Label = std::array<std::uint8_t, kVTVersionLabelSize>;

// Copies exactly label.size() bytes without looking for a terminator, so the text must be at least
// that long. The labels used here have seven characters, and a label carries no terminating zero.
Label MakeLabel(const char* text)
{
    Label label{};
    std::memcpy(label.data(), text, label.size());
    return label;
}

// Gives the name a version is stored under: two lower case hex digits for each label byte, then
// the suffix. "VER-abc" with ".iop" gives "5645522d616263.iop".
std::string FileName(const Label& label, const char* suffix)
{
    char name[kVTVersionFileNameSize];
    VTFormatVersionFileName(label.data(), suffix, name, sizeof name);
    return name;
}

// A data root with the card in, versions on the card (the default).
class PoolStorageTest : public ObjectsTest {
protected:
    // The data root has to point into the temporary folder before a test stores anything, and the
    // "Hard Disk" folder made below it stands for the inserted card. The fault hook is cleared
    // here as well as in TearDown, so a store fails by injection only where a test asks for it.
    void SetUp() override
    {
        ObjectsTest::SetUp();
        FSSetDataRoot(root.Str());
        fs::create_directories(root.Path() / "Hard Disk");
        VTMetricsSetStoreVersionOnCFForTest(1);
        services.layoutActive = true;
        VTSetStoreFaultHook(nullptr);
    }
    void TearDown() override
    {
        VTSetStoreFaultHook(nullptr);
        ObjectsTest::TearDown();
    }

    // Builds the host path of the folder that holds one pool's versions. The last part comes from
    // the pool itself, so two pools built with the same number share a folder.
    fs::path PoolFolder(const VTObjectPool& pool) const
    {
        char folder[40];
        pool.GetPoolFolder(folder, sizeof folder);
        return root.Path() / "Hard Disk" / "NRV" / "Versions" / folder;
    }
    fs::path VersionFile(const VTObjectPool& pool, const Label& label, const char* suffix) const
    {
        return PoolFolder(pool) / FileName(label, suffix);
    }
    // Lists everything in the pool's folder, so leftovers such as a temporary show up in a
    // comparison. The folder must exist, because directory_iterator throws on a missing one.
    std::vector<std::string> FolderNames(const VTObjectPool& pool) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(PoolFolder(pool)))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order; sorting lets tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The whole pool of every type in a pool of the terminal's own, with a
    // disabled button, a bar graph's pointer style and a resized data mask:
    // settings only its VT+ file carries.
    void LoadChangedPool(VTObjectPool& pool)
    {
        // The records are parsed one by one, so a failure points at a single object. An ASSERT in
        // this helper returns from the helper only, and the calling test goes on.
        for (const MarkedRecord& record : WholePool())
            ASSERT_EQ(pool.ParseObjects(record.bytes.data(), static_cast<std::uint32_t>(record.bytes.size())), 0u);
        // The end of pool checks run before the commands below, which change objects of an already
        // complete pool.
        ASSERT_EQ(pool.RunEndOfPoolChecks(), 0u) << pool.FormatErrors();
        // The object id follows the command byte with its low byte first, and the next byte is the
        // new state: 0 disables the button, 1 enables it. Later tests send the same command with 1
        // to take this setting back.
        ASSERT_EQ(SendBothStages(pool, {0xA1, kWpButton, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
        ASSERT_EQ(SendBothStages(pool, {0xAF, kWpLinearBar, 0, 210, 1, 0xFF, 0xFF, 0xFF}).second, 0u);
        // Three little-endian pairs follow the command byte: 0xE8 0x03 is object 1000, 0x90 0x01
        // is width 400 and 0xA0 0x00 is height 160. The reload test expects this size again.
        ASSERT_EQ(SendBothStages(pool, {0xA6, 0xE8, 0x03, 0x90, 0x01, 0xA0, 0x00, 0}).second, 0u);
    }

    // Every path helper starts from this folder, and SetUp makes it the data root, so files from
    // different tests do not mix.
    testsupport::TempDir root{"vtstore"};
    testsupport::OutputCapture log;
};

TEST_F(PoolStorageTest, FileNamesAreTheLabelsHexDigitsAndOnlyThoseNamesAreLabels)
{
    struct Case {
        Label label;
        const char* name;
    };
    // The second label maps byte by byte: '/' to 2f, '.' to 2e, zero to 00, '.' to 2e, '\\' to 5c,
    // ':' to 3a and 0xFF to ff. The embedded zero must not end the name early.
    const Case names[] = {
        {MakeLabel("VER-abc"), "5645522d616263.iop"},
        // Bytes that would mean something in a path still give hex digits.
        {Label{'/', '.', 0, '.', '\\', ':', 0xFF}, "2f2e002e5c3aff.iop"},
    };
    // Each name is checked in both directions, since listing the versions in a folder depends on
    // getting the label back from the file name.
    for (const Case& c : names) {
        EXPECT_EQ(FileName(c.label, ".iop"), c.name);
        Label decoded{};
        EXPECT_TRUE(VTDecodeVersionFileName(c.name, decoded.data()));
        EXPECT_EQ(decoded, c.label);
    }
    // In order: upper case digits, upper case suffix, 13 digits, 16 digits, a temporary's extra
    // suffix, the VT+ suffix, a language file, a character that is no hex digit, and an empty
    // name. Only 14 lower case digits followed by ".iop" make a label.
    for (const char* other : {"5645522D616263.iop", "5645522d616263.IOP", "5645522d61626.iop", "5645522d61626300.iop",
                              "5645522d616263.iop.tmp", "5645522d616263.vtp", "Name.de.iop", "5645522d61626g.iop", ""}) {
        // The label is filled beforehand so the test can tell that a refused name leaves the
        // caller's buffer untouched.
        Label decoded = MakeLabel("unset!!");
        EXPECT_FALSE(VTDecodeVersionFileName(other, decoded.data())) << other;
        EXPECT_EQ(decoded, MakeLabel("unset!!")) << other;
    }
}

TEST_F(PoolStorageTest, AStoredProprietaryPoolReloadsWithItsVTPlusSettingsAndDrawsTheSame)
{
    // The fake fonts make the text drawn below the same on each machine, which the golden image
    // comparison needs.
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    LoadChangedPool(pool);
    Label label = MakeLabel("VER-abc");
    ASSERT_EQ(pool.Emit(label.data()), 0u);
    EXPECT_EQ(PoolFolder(pool).filename(), "3205");
    EXPECT_EQ(FolderNames(pool), (std::vector<std::string>{"5645522d616263.iop", "5645522d616263.vtp"}));

    VTObjectPool reloaded(VT_POOL_USER_SETTINGS);
    // Only the pool file is loaded at this point. The button must still be enabled, which shows
    // that the .iop file does not carry the disable.
    ASSERT_EQ(reloaded.LoadPoolFile(VersionFile(pool, label, ".iop").c_str()), 0u);
    EXPECT_TRUE(static_cast<VTButton*>(reloaded.FindObject(kWpButton))->IsEnabled(0))
        << "the disable comes with the VT+ file only";
    // LoadVTPFromFile returns the number of bytes it went through, so a result equal to the file
    // size means that it reached the end and did not stop at a damaged record.
    const std::uint32_t vtpSize = static_cast<std::uint32_t>(fs::file_size(VersionFile(pool, label, ".vtp")));
    EXPECT_EQ(reloaded.LoadVTPFromFile(VersionFile(pool, label, ".vtp").c_str()), vtpSize);
    EXPECT_EQ(reloaded.RunEndOfPoolChecks(), 0u) << reloaded.FormatErrors();

    // Width 400 and height 160 are the values LoadChangedPool sent in its resize command; here
    // they can only have come through the .vtp file.
    auto* mask = static_cast<VTDataMask*>(reloaded.FindObject(kWpDataMask));
    EXPECT_TRUE(mask->IsResized());
    EXPECT_EQ(mask->GetWidth(), 400);
    EXPECT_EQ(mask->GetHeight(), 160);
    EXPECT_FALSE(static_cast<VTButton*>(reloaded.FindObject(kWpButton))->IsEnabled(0));

    // Stored again, the reloaded pool gives the same two files.
    const std::string iop = testsupport::ReadFileBytes(VersionFile(pool, label, ".iop"));
    const std::string vtp = testsupport::ReadFileBytes(VersionFile(pool, label, ".vtp"));
    ASSERT_EQ(reloaded.Emit(label.data()), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(VersionFile(pool, label, ".iop")), iop);
    EXPECT_EQ(testsupport::ReadFileBytes(VersionFile(pool, label, ".vtp")), vtp);

    // Both pools are compared with the same image, so the stored and the reloaded one must draw
    // alike and not merely each draw something.
    for (VTObjectPool* drawn : {&pool, &reloaded}) {
        VTGALWin32 surface = vtgaltest::Surface(540, 200);
        DrawMask(*drawn, kWpDataMask, surface);
        vtgaltest::ExpectMatchesGolden(surface, "stored_pool_data_mask.png");
    }
    // The factory is set through a static function and so is not tied to this test's surfaces; it
    // is taken out again for the tests that follow.
    VTGALWin32::SetFontFactory(nullptr);
}

TEST_F(PoolStorageTest, ABusPoolWritesNoVTPlusRecordsAndAnEmptyVTPlusFile)
{
    VTObjectPool pool(40);
    LoadChangedPool(pool);
    Label label = MakeLabel("bus-one");
    ASSERT_EQ(pool.Emit(label.data()), 0u);
    // The same changes were made as in the pool of the terminal's own, but none is recorded for
    // pool 40. The .vtp file is still created, with a size of zero.
    EXPECT_EQ(fs::file_size(VersionFile(pool, label, ".vtp")), 0u);
    EXPECT_GT(fs::file_size(VersionFile(pool, label, ".iop")), 0u);
}

TEST_F(PoolStorageTest, TheBlankLabelStandsForTheNewestVersion)
{
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    Label blank = MakeLabel("       ");
    // With no version in the folder a blank label has nothing to stand for, so resolving reports
    // false.
    EXPECT_FALSE(pool.ResolveVersionLabel(blank.data()));
    LoadChangedPool(pool);
    // Emit resolves the blank label first and gives up when that fails. It must not fall back to a
    // file named after seven spaces, which the next check rules out.
    EXPECT_EQ(pool.Emit(blank.data()), VT_RESULT_STORE_FAILED) << "nothing stored yet";
    EXPECT_FALSE(fs::exists(PoolFolder(pool) / FileName(blank, ".iop")));

    Label older = MakeLabel("older-1");
    Label newer = MakeLabel("newer-2");
    // The label called newer is stored first, so the order of the stores cannot be mistaken for
    // what decides. The file times set below do.
    ASSERT_EQ(pool.Emit(newer.data()), 0u);
    ASSERT_EQ(pool.Emit(older.data()), 0u);
    // A temporary and a language file in the folder are never versions,
    // however new.
    testsupport::WriteFileBytes(PoolFolder(pool) / "5645522d616263.iop.tmp", "x");
    testsupport::WriteFileBytes(PoolFolder(pool) / "Name.de.iop", "x");
    // A name with upper case digits is no version either, as VTDecodeVersionFileName refuses it.
    testsupport::WriteFileBytes(PoolFolder(pool) / "5645522D616263.iop", "x");
    const auto now = fs::file_time_type::clock::now();
    // Both versions are dated back by one and two hours, while the three decoys keep their current
    // time. A search that let a decoy in would therefore pick it as the newest.
    fs::last_write_time(VersionFile(pool, older, ".iop"), now - std::chrono::hours(2));
    fs::last_write_time(VersionFile(pool, newer, ".iop"), now - std::chrono::hours(1));

    // ResolveVersionLabel writes its answer into the label it is given, so copies are passed here
    // and the blank label stays blank for the store below.
    Label resolved = blank;
    ASSERT_TRUE(pool.ResolveVersionLabel(resolved.data()));
    EXPECT_EQ(resolved, newer);
    Label given = older;
    EXPECT_TRUE(pool.ResolveVersionLabel(given.data()));
    EXPECT_EQ(given, older) << "a label that is not blank stays";

    // A store under the blank label overwrites the newest version.
    const std::string before = testsupport::ReadFileBytes(VersionFile(pool, newer, ".iop"));
    ASSERT_EQ(SendBothStages(pool, {0xA1, kWpButton, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
    ASSERT_EQ(pool.Emit(blank.data()), 0u);
    // Emit also writes the resolved label back, which tells the caller which version was
    // overwritten.
    EXPECT_EQ(blank, newer);
    // The enabled state is not part of the pool file, so the .iop bytes stay the same although the
    // button changed.
    EXPECT_EQ(testsupport::ReadFileBytes(VersionFile(pool, newer, ".iop")), before);
    // One VT+ record takes 12 bytes, four for the length and eight for the command. The older
    // version still holds the record that disables the button.
    EXPECT_EQ(fs::file_size(VersionFile(pool, newer, ".vtp")), fs::file_size(VersionFile(pool, older, ".vtp")) - 12)
        << "the enabled button has no record any more";
}

TEST_F(PoolStorageTest, APoolThatCannotBeWholeIsNotStored)
{
    struct Case {
        const char* what;
        void (*spoil)(VTObjectPool&);
    };
    // Each entry breaks one condition for storing on a pool that could otherwise be stored: it
    // must have objects, have no listed error and not be in the middle of a transfer.
    const Case cases[] = {
        {"empty", [](VTObjectPool& pool) { pool.DeleteAllObjects(); }},
        {"with an error listed", [](VTObjectPool& pool) { pool.AddError(1, 0, 44); }},
        {"receiving a transfer", [](VTObjectPool& pool) { pool.SetTransferFlag(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTObjectPool pool(VT_POOL_USER_SETTINGS);
        LoadChangedPool(pool);
        c.spoil(pool);
        Label label = MakeLabel("refused");
        // The refusal has to come before any file appears under its final name, so both files are
        // checked.
        EXPECT_EQ(pool.Emit(label.data()), VT_RESULT_STORE_FAILED);
        EXPECT_FALSE(fs::exists(VersionFile(pool, label, ".iop")));
        EXPECT_FALSE(fs::exists(VersionFile(pool, label, ".vtp")));
    }
}

// A write, flush or rename that fails at any step leaves the version stored
// before whole and loadable, and no temporary behind.
TEST_F(PoolStorageTest, AStoreFailingAtAnyStepLeavesThePreviousVersionWhole)
{
    struct Case {
        VTStoreStep step;
        std::uint32_t result;
        bool newVtp;  // the new VT+ file is in place (the pool file decides)
        bool newIop;
    };
    // The order of the steps explains the flags. The .vtp file is moved into place before the .iop
    // file, so a failure at MoveIop leaves a new .vtp beside the old .iop. At SyncFolder both
    // moves are done, and the store still reports failure. Failed writes give VT_RESULT_NO_MEMORY,
    // all later steps VT_RESULT_STORE_FAILED.
    const Case cases[] = {
        {VTStoreStep::WriteVtp, VT_RESULT_NO_MEMORY, false, false},
        {VTStoreStep::WriteIop, VT_RESULT_NO_MEMORY, false, false},
        {VTStoreStep::SyncVtp, VT_RESULT_STORE_FAILED, false, false},
        {VTStoreStep::SyncIop, VT_RESULT_STORE_FAILED, false, false},
        {VTStoreStep::MoveVtp, VT_RESULT_STORE_FAILED, false, false},
        {VTStoreStep::MoveIop, VT_RESULT_STORE_FAILED, true, false},
        {VTStoreStep::SyncFolder, VT_RESULT_STORE_FAILED, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // Each case starts without stored versions, so the files left by the case before cannot
        // hide a wrong result.
        fs::remove_all(root.Path() / "Hard Disk" / "NRV");
        VTObjectPool pool(VT_POOL_USER_SETTINGS);
        LoadChangedPool(pool);
        Label label = MakeLabel("VER-abc");
        ASSERT_EQ(pool.Emit(label.data()), 0u);
        const std::string oldIop = testsupport::ReadFileBytes(VersionFile(pool, label, ".iop"));
        const std::string oldVtp = testsupport::ReadFileBytes(VersionFile(pool, label, ".vtp"));

        // Another pool under the same label: an enabled button, a new string.
        ASSERT_EQ(SendBothStages(pool, {0xA1, kWpButton, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
        // The button command alters only the .vtp file, so the string is changed too. Without it
        // the old and new .iop files would be equal and the comparison below would say nothing.
        ASSERT_EQ(SendBothStages(pool, {0xB3, kWpString, 0, 2, 0, 'n', 'o'}).second, 0u);
        // The hook is asked at the store's steps and answers true for the one under test. It
        // refers to c, so it is removed again right after the Emit.
        VTSetStoreFaultHook([&c](VTStoreStep at) { return at == c.step; });
        EXPECT_EQ(pool.Emit(label.data()), c.result);
        VTSetStoreFaultHook(nullptr);

        const std::string iop = testsupport::ReadFileBytes(VersionFile(pool, label, ".iop"));
        // The bytes must equal the old ones exactly when the case says that the new file is not in
        // place.
        EXPECT_EQ(iop == oldIop, !c.newIop);
        EXPECT_EQ(testsupport::ReadFileBytes(VersionFile(pool, label, ".vtp")) == oldVtp, !c.newVtp);
        // The list must hold just the two final names; a temporary left behind would add a third.
        EXPECT_EQ(FolderNames(pool), (std::vector<std::string>{"5645522d616263.iop", "5645522d616263.vtp"}));
        VTObjectPool reloaded(VT_POOL_USER_SETTINGS);
        EXPECT_EQ(reloaded.LoadPoolFile(VersionFile(pool, label, ".iop").c_str()), 0u);
        EXPECT_EQ(reloaded.RunEndOfPoolChecks(), 0u) << reloaded.FormatErrors();

        // Nothing stands in the way of the next store.
        EXPECT_EQ(pool.Emit(label.data()), 0u);
        // With the hook gone the same pool stores normally, and the new string now makes the .iop
        // file differ from the first one.
        EXPECT_NE(testsupport::ReadFileBytes(VersionFile(pool, label, ".iop")), oldIop);
    }
}

TEST_F(PoolStorageTest, VTPlusFilesApplyTheirEightByteCommandsAndStopAtACutRecord)
{
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    LoadChangedPool(pool);
    // LoadChangedPool left the button disabled. It is enabled first, so that the disable read from
    // the file has a visible effect.
    ASSERT_EQ(SendBothStages(pool, {0xA1, kWpButton, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
    auto* button = static_cast<VTButton*>(pool.FindObject(kWpButton));
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(kWpDataMask));
    // A record is a four byte length, low byte first, followed by that many command bytes: here 8
    // and then the command, 12 bytes together.
    const std::string disable = {8, 0, 0, 0, char(0xA1), char(kWpButton), 0, 0, char(0xFF), char(0xFF), char(0xFF),
                                 char(0xFF)};
    const std::string resize = {8, 0, 0, 0, char(0xA6), char(0xE8), 3, 100, 0, 100, 0, 0};
    // Twelve bytes: the terminal writes none so long, and skips it.
    const std::string twelve = {12, 0, 0, 0, char(0xA1), char(kWpButton), 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const fs::path file = root.Path() / "records.vtp";

    testsupport::WriteFileBytes(file, disable + twelve + resize);
    // The skipped record counts as read: 12 for the disable, 16 for the long record and 12 for the
    // resize make 40. The width of 100 shows that reading went on behind it.
    EXPECT_EQ(pool.LoadVTPFromFile(file.c_str()), 12u + 16 + 12);
    EXPECT_FALSE(button->IsEnabled(0));
    EXPECT_EQ(mask->GetWidth(), 100);
    EXPECT_TRUE(log.Contains("VTP Message greater than 8 bytes."));

    ASSERT_EQ(SendBothStages(pool, {0xA1, kWpButton, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
    // Three ways to be cut: one command byte short, only three of the four length bytes, and a
    // length of 0x7FFFFFFF with 12 bytes behind it. Each follows a whole resize record, so the
    // damage sits at the end of a file that starts well.
    const std::string cut[] = {disable.substr(0, 11), disable.substr(0, 3),
                               std::string{char(0xFF), char(0xFF), char(0xFF), char(0x7F)} + disable};
    for (const std::string& tail : cut) {
        testsupport::WriteFileBytes(file, resize + tail);
        pool.LoadVTPFromFile(file.c_str());
        EXPECT_TRUE(button->IsEnabled(0)) << "a cut record is not applied";
    }
    // A file that does not exist counts as zero bytes read.
    EXPECT_EQ(pool.LoadVTPFromFile((root.Path() / "missing.vtp").c_str()), 0u);
}

TEST_F(PoolStorageTest, InternalPoolsLoadTheirFileItsLanguageVariantAndItsVTPlusFile)
{
    // Each variant names a different string, so the test tells which loaded.
    auto poolFile = [](const std::string& text) {
        return pw::Join({pw::StringVariable(kWpString, text)});
    };
    const fs::path folder = root.Path() / "NAND Flash" / "sys" / "DATA" / "Screens";
    auto write = [&folder](const char* name, const pw::Bytes& bytes) {
        testsupport::WriteFileBytes(folder / name, std::string(bytes.begin(), bytes.end()));
    };
    write("Name.iop", poolFile("base"));
    write("Name.en.iop", poolFile("english"));
    write("Name.fr.iop", poolFile("french"));
    // The command is eight bytes long: the two text bytes "vt" are filled up with one 0xFF, and
    // the length of 2 inside the command keeps the filler out of the text.
    testsupport::WriteFileBytes(folder / "Name.vtp",
                                std::string{8, 0, 0, 0, char(0xB3), char(kWpString), 0, 2, 0, 'v', 't', char(0xFF)});
    // Reads the string's current text from its record, where it starts at byte 5. A missing object
    // or a record without text gives an empty string.
    auto text = [](VTObjectPool& pool) {
        VTObject* variable = pool.FindObject(kWpString);
        const pw::Bytes record = variable != nullptr ? Record(*variable) : pw::Bytes();
        return record.size() > 5 ? std::string(record.begin() + 5, record.end()) : std::string();
    };

    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    // A failed load returns false and logs the full path in the terminal's own notation with
    // backslashes, not the host path.
    EXPECT_FALSE(pool.LoadFromFileSys(FS_PATH_PERSISTENT, "Screens", "Missing.iop"));
    EXPECT_TRUE(log.Contains("Unable to load object pool: \\NAND Flash\\sys\\DATA\\Screens\\Missing.iop\n"));
    ASSERT_TRUE(pool.LoadFromFileSys(FS_PATH_PERSISTENT, "Screens", "Name.iop"));
    EXPECT_EQ(text(pool), "base");

    struct Case {
        const char* code;
        const char* loaded;  // nullptr: nothing loads
    };
    // The code matches in either case, and a language without a file, such as "de", falls back to
    // English. Codes that are not two letters, among them "d/" and "..", load nothing, so they
    // never become part of a path.
    const Case cases[] = {
        {"FR", "french"}, {"en", "english"}, {"EN", "english"}, {"de", "english"},
        {"d/", nullptr},  {"deu", nullptr},  {"", nullptr},     {"..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The base file is loaded again for each case; otherwise the text of the previous language
        // would still be there and a refused code could not be told from a loaded one.
        ASSERT_TRUE(pool.LoadFromFileSys(FS_PATH_PERSISTENT, "Screens", "Name.iop"));
        pool.LoadLanguageFile(c.code);
        EXPECT_EQ(text(pool), c.loaded != nullptr ? c.loaded : "base");
        // Loading a language variant must leave the pool's own path at the base file.
        EXPECT_EQ(fs::path(FSHostPath(pool.GetPoolFilePath())).filename(), "Name.iop");
    }
    // Takes no name, yet finds Name.vtp beside the base file. Its one record is 4 + 8 = 12 bytes.
    EXPECT_EQ(pool.LoadVTPlusFile(), 12u);
    // The string held the four characters "base" before, so only the two characters that the
    // command sets are compared.
    EXPECT_EQ(text(pool).substr(0, 2), "vt");
}

} // namespace
