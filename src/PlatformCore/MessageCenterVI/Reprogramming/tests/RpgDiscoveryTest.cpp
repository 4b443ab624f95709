// What the display learns of the controllers: the target files and program
// images of the card, and the records the controllers' answers make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgDevices.hpp"

#include "UpdateCard.hpp"

namespace {

using rpg_test::UpdateRoot;

TEST(RpgTargetFileTest, KeepsSixLinesOfAtMost53CharactersWithTheirAddresses)
{
    const std::string text =
        "1C Talvor Combine\r\n"
        "zz no address here\r\n"
        "92\tChopline Monitor  \r\n"
        "80 " + std::string(60, 'N') + "\r\n"
        "A4 ZKVR II\n"
        "05 Wetcheck Probe\r\n"
        "06 seventh line\r\n"
        "07 eighth line\r\n";
    std::uint8_t next = 2;
    const std::vector<RpgTargetEntry> rows = RpgParseTargetFile(text, next);
    // Six lines are read; the second has no address and is skipped.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(next, 7);
    EXPECT_EQ(rows[0].row, 2);
    EXPECT_EQ(rows[0].address, 0x1C);
    EXPECT_EQ(rows[0].name, "Talvor Combine");
    EXPECT_EQ(rows[0].kind, 8);
    EXPECT_TRUE(rows[0].first);
    EXPECT_EQ(rows[1].address, 0x92);
    EXPECT_EQ(rows[1].name, "Chopline Monitor");
    EXPECT_EQ(rows[1].kind, 2);
    EXPECT_FALSE(rows[1].first);
    EXPECT_EQ(rows[2].address, 0x80);
    EXPECT_EQ(rows[2].name, std::string(50, 'N'));
    EXPECT_EQ(rows[2].kind, 0xFFFF);
    EXPECT_EQ(rows[3].address, 0xA4);
    EXPECT_EQ(rows[3].kind, 7);
    EXPECT_EQ(rows[4].name, "Wetcheck Probe");
    EXPECT_EQ(rows[4].kind, 0xFFFF);

    // Eight good lines give six rows.
    std::string eight;
    for (int n = 0; n < 8; ++n)
        eight += "2" + std::to_string(n) + " Controller " + std::to_string(n) + "\r\n";
    next = 2;
    EXPECT_EQ(RpgParseTargetFile(eight, next).size(), 6u);
    EXPECT_EQ(next, 8);
}

class RpgProgramFolderTest : public UpdateRoot {
protected:
    std::string Programs() const { return FSGetPath(FS_MEDIUM_CARD, FS_PATH_MEDIA_ROOT, "", "PROGRAMS\\"); }
};

TEST_F(RpgProgramFolderTest, TheSecondTargetFileWinsWhenItHasALineAndImagesGoToEachAddress)
{
    const auto programs = Card() / "PROGRAMS";
    Write(programs / "Target.txt", "10 Talvor Cotton\r\n");
    Write(programs / "Target2.txt", "1C Talvor Combine\r\n26 Chopline Monitor\r\n");
    Write(programs / "app_v2.gst", ":00000001FF\r\n");
    Write(programs / "notes.txt", "no image");
    // A sub-folder whose second target file has no entry: its first counts.
    Write(programs / "deep" / "more" / "Target2.txt", "\r\n");
    Write(programs / "deep" / "more" / "Target.txt", "92 Wetcheck Probe\r\n");
    Write(programs / "deep" / "more" / "probe.GST", "S9030000FC\r\n");
    // A folder without target file gives no image.
    Write(programs / "lonely" / "lost.gst", "S9030000FC\r\n");

    std::uint8_t next = 2;
    std::vector<RpgTargetEntry> targets;
    std::vector<RpgProgramImage> images;
    RpgReadProgramFolder(Programs(), next, targets, images);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].address, 0x1C);
    EXPECT_EQ(targets[1].address, 0x26);
    EXPECT_EQ(targets[2].address, 0x92);
    EXPECT_EQ(targets[2].row, 4);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].address, 0x1C);
    EXPECT_EQ(images[0].file, "app_v2.gst");
    EXPECT_EQ(images[1].address, 0x26);
    EXPECT_EQ(images[2].address, 0x92);
    EXPECT_EQ(images[2].file, "probe.GST");
    EXPECT_TRUE(FSPathExists(images[2].path.c_str())) << images[2].path;
}

std::vector<std::uint8_t> Info(std::uint8_t type, const std::string& payload)
{
    std::vector<std::uint8_t> frame{0x2D, type};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

class RpgDeviceRecordTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        std::lock_guard lock(RpgDevices().Lock());
        RpgDevices().Devices().clear();
    }
    static void Take(std::uint8_t source, const std::vector<std::uint8_t>& frame)
    {
        RpgTakeDeviceFrame(source, frame.data(), static_cast<std::uint32_t>(frame.size()), true, 5, 130);
    }
    static std::vector<RpgDevice> Devices()
    {
        std::lock_guard lock(RpgDevices().Lock());
        return RpgDevices().Devices();
    }
};

TEST_F(RpgDeviceRecordTest, ASecondAnswerUpdatesTheRecordAndNeverAddsOne)
{
    Take(0x1C, Info(9, "01.20"));
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(Devices()[0].flags & RPG_INFO_SEEN_AGAIN, 0);
    Take(0x1C, Info(9, "01.30"));
    Take(0x1C, Info(15, "00042"));
    Take(0x1C, {0x2D, 13, 0x08, 0x00});
    Take(0x1C, {0x2D, 14, 2, 3, 0x00, 0x02});
    Take(0x1C, Info(20, std::string("\x02") + "02.10"));
    const std::vector<RpgDevice> devices = Devices();
    ASSERT_EQ(devices.size(), 1u);
    const RpgDevice& d = devices[0];
    EXPECT_EQ(d.applicationVersion, "01.30");
    EXPECT_EQ(d.partNumber, "00042");
    EXPECT_EQ(d.kind, 8);
    EXPECT_EQ(d.languages[1].number, 2);
    EXPECT_EQ(d.languages[1].installed, "02.10");
    EXPECT_EQ(d.languageCount, 3);
    EXPECT_EQ(d.nameClass, 5);
    EXPECT_EQ(d.nameFunction, 130);
    EXPECT_EQ(d.flags & (RPG_INFO_ANY | RPG_INFO_APPLICATION_VERSION | RPG_INFO_PART_NUMBER | RPG_INFO_KIND |
                         RPG_INFO_LANGUAGES | RPG_INFO_SEEN_AGAIN),
              RPG_INFO_ANY | RPG_INFO_APPLICATION_VERSION | RPG_INFO_PART_NUMBER | RPG_INFO_KIND |
                  RPG_INFO_LANGUAGES | RPG_INFO_SEEN_AGAIN);

    // A boot-mode answer and an announcement make records of their own.
    Take(0x26, {0x19, 0x07, 0, 0, 0, 0, 0, 0});
    Take(0x30, {0x1F, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(Devices().size(), 3u);
    EXPECT_TRUE(Devices()[1].bootMode);
    EXPECT_FALSE(Devices()[2].bootMode);
}

// An answer shorter than the field it carries changes nothing and makes no
// record; so does a language entry outside 1 to 20.
TEST_F(RpgDeviceRecordTest, ShortAnswersAreIgnored)
{
    const std::vector<std::vector<std::uint8_t>> shortOnes = {
        Info(0, "ABCDE"), Info(8, "abc"), Info(9, "0120"), Info(15, "0004"), {0x2D, 13, 0x08},
        {0x2D, 14, 1, 1, 0}, Info(20, std::string("\x01") + "0210"), {0x2D}, {0x2D, 14, 21, 1, 0, 2},
        {0x2D, 14, 0, 1, 0, 2},
    };
    for (const auto& frame : shortOnes)
        Take(0x40, frame);
    EXPECT_TRUE(Devices().empty());
    Take(0x40, Info(9, "01.20"));
    Take(0x40, Info(9, "0130"));
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(Devices()[0].applicationVersion, "01.20");
}

// After its restart the device's next information ends its wait and frees
// the devices that wait for it.
TEST_F(RpgDeviceRecordTest, TheRestartedDeviceFreesItsDependants)
{
    {
        std::lock_guard lock(RpgDevices().Lock());
        RpgDevice& first = RpgDevices().Find(0x1C);
        first.waiting = first.waitForRestart = first.startFollowUps = true;
        first.retries = 7;
        first.nameClass = 5;
        first.nameFunction = 130;
        RpgDevice& byAddress = RpgDevices().Find(0x26);
        byAddress.dependsOnAnother = true;
        byAddress.dependencyAddress = 0x1C;
        RpgDevice& byName = RpgDevices().Find(0x30);
        byName.dependsOnAnother = true;
        byName.dependencyClass = 5;
        byName.dependencyFunction = 130;
        RpgDevice& other = RpgDevices().Find(0x31);
        other.dependsOnAnother = true;
        other.dependencyAddress = 0x44;
    }
    Take(0x1C, Info(9, "01.30"));
    const std::vector<RpgDevice> devices = Devices();
    EXPECT_FALSE(devices[0].waiting);
    EXPECT_FALSE(devices[0].waitForRestart);
    EXPECT_EQ(devices[0].retries, 0);
    EXPECT_FALSE(devices[1].dependsOnAnother);
    EXPECT_FALSE(devices[2].dependsOnAnother);
    EXPECT_TRUE(devices[3].dependsOnAnother);
}

TEST_F(RpgDeviceRecordTest, OnlyAStaleRecordAt128Goes)
{
    Take(128, {0x1F, 0, 0, 0, 0, 0, 0, 0});
    Take(128, {0x1F, 0, 0, 0, 0, 0, 0, 0});
    {
        std::lock_guard lock(RpgDevices().Lock());
        RpgDevices().Devices().push_back(RpgDevices().Devices()[0]);
        RpgDevices().Devices()[1].flags |= RPG_INFO_TYPE7;
        RpgDevices().DropStale();
    }
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_NE(Devices()[0].flags & RPG_INFO_TYPE7, 0);
}

TEST(RpgSpecialDeviceTest, CountsUnlessItsNameLiesOutsideTheRange)
{
    const std::uint8_t frame[8] = {0x31, 0, 0, 0, 0, 0, 0, 0};
    struct Row {
        std::uint8_t source;
        bool known;
        std::uint32_t upper;
        bool seen;
    };
    for (const Row& r : {Row{0xC4, true, 0x04200000, true}, Row{0xC4, true, 0x043FFFFF, true},
                         Row{0xC4, true, 0x04400000, false}, Row{0xC4, false, 0, true},
                         Row{0xC5, true, 0x04200000, false}}) {
        RpgForgetSpecialDevice();
        RpgTakeSpecialFrame(r.source, frame, 8, r.known, r.upper);
        EXPECT_EQ(RpgSpecialDeviceSeen(), r.seen) << std::hex << r.upper;
    }
    RpgForgetSpecialDevice();
}

}  // namespace
