#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "TestSupport/TempDir.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UIEvents.hpp"

using namespace uiapp_test;

namespace {

using Coordinator = KXTaskControllerCoordinator;
using WorkingSet = KXTaskControllerWarning::WorkingSet;
using Payload = KXTaskControllerWarning::Payload;

const std::string kShippedNames =
    std::string(NRV_CONTENT_DIR) + "/NAND Flash/sys/V_VERSION/PlatformVT/IndustryGroupFunction.sdm";

class TaskController : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        implementInterfaces = NamedQueue("FdImplementInterfacesQ");
        Drain(implementInterfaces);
        Create();
    }
    void TearDown() override
    {
        Drain(implementInterfaces);
        UIApp::TearDown();
    }
    Coordinator& TC() { return Main().GetTaskControllerCoordinator(); }
    KXTaskControllerWarning& Warning() { return TC().GetWarningPage(); }

    static std::string NamesFile()
    {
        return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "IndustryGroupFunction.sdm"));
    }
    static void WriteNames(const std::string& text) { testsupport::WriteFileBytes(NamesFile(), text); }
    static std::string Manufacturer(std::uint16_t code)
    {
        Coordinator::Name name;
        name.fill('x');
        Coordinator::GetManufacturerName(code, name);
        EXPECT_EQ(name[Coordinator::kNameLength], '\0');
        return name.data();
    }

    // A device event of the kind, its record `length` bytes long.
    static Bytes Event(std::uint32_t kind, const Bytes& payload = {}, std::uint32_t length = 52)
    {
        Bytes bytes = Message(MT_ISO_IMPLEMENT_NOTICE, length);
        std::memcpy(bytes.data() + 20, &kind, 4);
        if (!payload.empty())
            std::memcpy(bytes.data() + 24, payload.data(), std::min<std::size_t>(payload.size(), length - 24));
        return bytes;
    }
    // A working-set list of `count` announced and the entries given.
    static Bytes List(std::uint8_t count, const std::vector<WorkingSet>& sets)
    {
        Bytes payload(28, 0);
        payload[0] = count;
        for (std::size_t i = 0; i < sets.size() && 2 + 4 * i + 4 <= payload.size(); ++i) {
            payload[2 + 4 * i] = sets[i].function;
            payload[3 + 4 * i] = sets[i].deviceType;
            std::memcpy(payload.data() + 4 + 4 * i, &sets[i].manufacturer, 2);
        }
        return Event(Coordinator::kWorkingSetList, payload);
    }

    std::uint32_t implementInterfaces = 0;
};

TEST_F(TaskController, DeviceTypesAreNamedByTheirCode)
{
    const struct {
        std::uint8_t code;
        const char* name;
    } cases[] = {{1, "Tractor"}, {12, "Planter"}, {13, "Sprayer"}, {14, "Fertilizer"},
                 {0, "Unknown"}, {2, "Unknown"},  {255, "Unknown"}};
    for (const auto& c : cases) {
        Coordinator::Name name;
        name.fill('x');
        Coordinator::GetDeviceTypeName(c.code, name);
        EXPECT_STREQ(name.data(), c.name) << int(c.code);
    }
}

// The installation's file names manufacturers by code; one it does not
// name, a file without the section, no file at all and a name longer than
// a line holds each give what the warning can still show.
TEST_F(TaskController, ManufacturersAreNamedFromTheInstallationsFile)
{
    const std::string dashes(20, '-');
    EXPECT_EQ(Manufacturer(33), dashes) << "no file";

    WriteNames("[ManufacturerCode]\n"
               "33 = \"Short Name\"\n"
               "4 = \"A manufacturer name of thirty.\"\n"
               "7 = \"Exactly twenty chars\"\n"
               "[Global]\n"
               "5 = \"Not a manufacturer\"\n");
    const struct {
        std::uint16_t code;
        std::string name;
    } cases[] = {{33, "Short Name"}, {4, "A manufacturer name "}, {7, "Exactly twenty chars"}, {5, dashes}, {0, dashes},
                 {2047, dashes}};
    for (const auto& c : cases)
        EXPECT_EQ(Manufacturer(c.code), c.name) << c.code;

    WriteNames("[Global]\n33 = \"Short Name\"\n");
    EXPECT_EQ(Manufacturer(33), dashes) << "no manufacturer section";
}

// The program ships the section but no names: every code reads as dashes
// until the installation fills it.
TEST_F(TaskController, TheShippedFileNamesNoManufacturer)
{
    const std::string shipped = testsupport::ReadFileBytes(kShippedNames);
    ASSERT_NE(shipped.find("[ManufacturerCode]"), std::string::npos);
    WriteNames(shipped);
    {
        ScopedSettingsFile file(
            SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "IndustryGroupFunction.sdm", 0, 0));
        ASSERT_TRUE(file);
        char keys[64] = {1};
        EXPECT_EQ(SDListNames(file.Get(), "ManufacturerCode", keys, sizeof keys), 1u);
        EXPECT_EQ(keys[0], '\0');
    }
    for (std::uint16_t code : {0, 1, 33, 2047})
        EXPECT_EQ(Manufacturer(code), std::string(20, '-'));
}

// Kinds 1-3 and 5-7 queue in the order they come and show one at a time;
// each acknowledgement (accept or the alarm key) brings the next, the last
// closes the page. Other kinds and other messages leave the queue alone.
TEST_F(TaskController, WarningsShowFirstInFirstOut)
{
    Bytes numbers(28, 0);
    const Bytes fields = {0x34, 0x12, 0xAB, 0xEE, 0xEF, 0xCD, 0xAB, 0x01, 7, 9, 0xEF, 0xBE};
    std::copy(fields.begin(), fields.end(), numbers.begin());
    for (std::uint32_t kind : {0u, 8u, 0xFFFFFFFFu})
        Offer(Event(kind));
    EXPECT_TRUE(Warning().GetQueue().empty());
    const Bytes other = Message(0x02020009, 52);
    EXPECT_EQ(TC().ProcessMessage(IPCMessage(other.data(), other.size())), 0);

    Offer(Event(1));
    Offer(Event(2));
    Offer(Event(6, numbers));
    ASSERT_EQ(Warning().GetQueue().size(), 3u);
    EXPECT_EQ(Visible(), Warning().GetPageHandle());
    EXPECT_EQ(Warning().GetShownKind(), 1);

    PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
    EXPECT_EQ(Warning().GetShownKind(), 2);
    PageEvent(UI_PAGE_ALARM_KEY, "TaskControllerWarning");
    EXPECT_EQ(Warning().GetShownKind(), 6);
    EXPECT_EQ(Visible(), Warning().GetPageHandle());
    const int expected[] = {0x1234, 0xAB, 0x01ABCDEF, 7, 9, 0xBEEF};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Warning().GetNumbers()[i].GetValue(), expected[i]) << i;

    PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
    EXPECT_TRUE(Warning().GetQueue().empty());
    EXPECT_NE(Visible(), Warning().GetPageHandle());
}

// The error's OK takes the operator back to the page that was in front when
// it came, whichever page that was.
TEST_F(TaskController, TheErrorsOkReturnsToThePageInFrontBefore)
{
    for (const char* name : {"KXSwathControlDiagnostics", "KXCormiraMain"}) {
        SCOPED_TRACE(name);
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerShowPage(name);
        Pump();
        const std::uint16_t before = Visible();
        ASSERT_EQ(before, Page(name));
        Offer(Event(6, Bytes(28, 1)));
        ASSERT_EQ(Visible(), Warning().GetPageHandle());
        PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
        EXPECT_EQ(Visible(), before);
    }
}

// Kind 5 points the status text at its code's text; any other code
// leaves it empty.
TEST_F(TaskController, AStatusShowsItsTextOrNone)
{
    const struct {
        std::uint32_t code;
        std::uint16_t variable;
    } cases[] = {{1, 6293}, {2, 6294}, {3, 6295}, {5, 6296}, {4, 1247}, {0, 1247}, {0x105, 1247}};
    for (const auto& c : cases) {
        Bytes status(28, 0);
        std::memcpy(status.data(), &c.code, 4);
        Offer(Event(5, status));
        EXPECT_EQ(Warning().GetShownKind(), 5);
        EXPECT_EQ(Warning().GetStatusText().GetVariableReference(), c.variable) << c.code;
        PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
        EXPECT_TRUE(Warning().GetQueue().empty());
    }
}

// Each entry as its device class, its source address between two blanks on
// each side and its manufacturer; a count byte beyond the six entries the
// record holds lists six and reads nothing past them.
TEST_F(TaskController, ImplementsAreListedByClassAddressAndManufacturer)
{
    WriteNames("[ManufacturerCode]\n33 = \"Field Works\"\n");
    const std::vector<WorkingSet> sets = {{0x1C, 13, 33}, {0x0A, 99, 99}, {0x81, 1, 33},
                                          {0x82, 12, 33}, {0x83, 14, 33}, {0xFF, 13, 33}};
    Payload payload{};
    for (std::uint8_t count : {2, 6, 7, 200}) {
        const Bytes event = List(count, sets);
        std::copy(event.begin() + 24, event.end(), payload.begin());
        // What lies past the sixth entry must not be read as a seventh.
        payload[26] = 0x77;
        payload[27] = 0x77;
        const std::vector<std::string> lines = KXTaskControllerWarning::ImplementLines(payload);
        ASSERT_EQ(lines.size(), std::min<std::size_t>(count, 6)) << int(count);
        EXPECT_EQ(lines[0], "Sprayer  1C  Field Works");
        EXPECT_EQ(lines[1], "Unknown  0A  --------------------");
        if (count >= 6) {
            EXPECT_EQ(lines[5], "Sprayer  FF  Field Works");
        }
    }
}

// A choice of implement queues behind the warning shown; once in front it
// lists the implements below the leading entry, follows every later update
// in place, answers an acknowledgement only with a listed implement chosen
// and goes when the implement handling withdraws it.
TEST_F(TaskController, TheChoiceOfImplementStaysUntilWithdrawn)
{
    const std::vector<WorkingSet> sets = {{0x80, 13, 0x1234}, {0x8A, 14, 0xBEEF}, {0x90, 12, 7}};
    Offer(Event(1));
    Offer(List(3, sets));
    EXPECT_EQ(Warning().GetShownKind(), 1);
    ASSERT_EQ(Warning().GetQueue().size(), 2u);
    PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
    EXPECT_EQ(Warning().GetShownKind(), 4);
    UIListField& list = Warning().GetImplementList();
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    std::string line;
    ASSERT_TRUE(list.GetItemText(3, line));
    EXPECT_EQ(line, "Planter  90  --------------------");

    // A second choice replaces the first in place.
    Offer(List(2, sets));
    EXPECT_EQ(Warning().GetQueue().size(), 1u);
    EXPECT_EQ(list.GetItemCount(), 3);

    // The leading entry chosen: nothing is sent and the choice stays.
    PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
    EXPECT_TRUE(Drain(implementInterfaces).empty());
    EXPECT_EQ(Warning().GetShownKind(), 4);
    EXPECT_EQ(Visible(), Warning().GetPageHandle());

    // The second implement: the reply carries it exactly as listed, kind 4,
    // one entry at bytes 26-29; the choice still stays.
    Route({0x05, std::uint8_t(KXTaskControllerWarning::kImplementList),
           std::uint8_t(KXTaskControllerWarning::kImplementList >> 8), 0xFF, 2, 0, 0, 0});
    PageEvent(UI_PAGE_ACCEPT, "TaskControllerWarning");
    const std::vector<Bytes> replies = Drain(implementInterfaces);
    ASSERT_EQ(replies.size(), 1u);
    Bytes expected(52, 0);
    const std::uint32_t header[] = {0x02020009, 52};
    std::memcpy(expected.data(), header, 8);
    expected[20] = 4;
    expected[24] = 1;
    expected[26] = 0x8A;
    expected[27] = 14;
    expected[28] = 0xEF;
    expected[29] = 0xBE;
    EXPECT_EQ(replies[0], expected);
    EXPECT_EQ(Warning().GetQueue().size(), 1u);

    // One implement left: the choice goes, and with it the page.
    Offer(List(1, sets));
    EXPECT_TRUE(Warning().GetQueue().empty());
    EXPECT_NE(Visible(), Warning().GetPageHandle());
    // A single implement never opens a choice; one withdrawn behind another
    // warning goes without being shown.
    Offer(List(1, sets));
    EXPECT_TRUE(Warning().GetQueue().empty());
    Offer(Event(2));
    Offer(List(2, sets));
    Offer(List(0, sets));
    ASSERT_EQ(Warning().GetQueue().size(), 1u);
    EXPECT_EQ(Warning().GetShownKind(), 2);
}

}  // namespace
