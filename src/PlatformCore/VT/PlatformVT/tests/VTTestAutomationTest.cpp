/*
 * Drives the terminal's automated test commands in-process and compares the XML-like reports they
 * print with expected text. ConsoleWrites swaps the debug output sink for its lifetime, so a test
 * sees just what was printed while its capture existed. The plain tests call the formatting
 * functions directly. The fixture builds two object pools, shows one, switches automated test mode
 * on, and then feeds eight-byte messages to the command handler through Command. Event, Arguments
 * and Ending assemble the expected reports, so a change to the report layout is mostly made in
 * them. Terminal, mouse and console switches are process-wide state, which tests must put back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Cabshell/WindowServices.hpp"
#include "DebugDump/DebugDump.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTTestAutomation.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPumpTap.hpp"

namespace {

namespace pw = vtpoolwriter;

// Registered during static initialisation, so it is in place before the tests run. Googletest
// takes ownership of the environment, which is why nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// Every piece the console is handed, as it is handed.
class ConsoleWrites {
public:
    // The sink captures this, and output may reach it as soon as it is installed. m_previous is
    // declared last for that reason: members are initialised in declaration order, so the lock and
    // the vector already exist when the sink goes live.
    ConsoleWrites()
        : m_previous(SetDebugOutputSink([this](std::string_view piece) {
              std::lock_guard guard(m_lock);
              m_pieces.emplace_back(piece);
          }))
    {
    }
    // Puts back the sink that was active before, ahead of the destruction of the members the
    // lambda uses. Captures may nest, as long as they end in reverse order of their creation.
    ~ConsoleWrites() { SetDebugOutputSink(std::move(m_previous)); }
    std::vector<std::string> Pieces()
    {
        // The pieces are returned as a copy made under the lock, so the caller can walk them while
        // further output arrives.
        std::lock_guard guard(m_lock);
        return m_pieces;
    }
    std::string Text()
    {
        std::string text;
        // Pieces takes the lock itself. Locking here as well would block for ever, because
        // std::mutex is not recursive.
        for (const std::string& piece : Pieces())
            text += piece;
        return text;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_pieces;
    DebugOutputSink m_previous;
};

TEST(TestReportForm, ALongReportArrivesInPiecesTheConsoleTakesWhole)
{
    std::string report = "<TestEvent>\n";
    for (int i = 0; i < 40; ++i)
        report += "  <Line>" + std::to_string(i) + "</Line>\n";
    report += "</TestEvent>\n";
    ASSERT_GT(report.size(), 600u);
    ConsoleWrites console;
    VTTestPrintReport(report);
    const std::vector<std::string> pieces = console.Pieces();
    // With at most 255 characters in a piece, two pieces hold no more than 510, so any report
    // above the asserted 600 needs at least three.
    EXPECT_GE(pieces.size(), 3u);
    for (const std::string& piece : pieces)
        EXPECT_LE(piece.size(), 255u);
    // Joining the pieces must give back the report exactly: nothing lost, repeated or added at the
    // cuts.
    EXPECT_EQ(console.Text(), report);
}

TEST(TestReportForm, TextsAreEscapedAndCodesWrittenInFixedHex)
{
    // Tab, backspace, newline, form feed and carriage return each become one space, and the five
    // XML special characters become entities. Other bytes pass through unchanged, including 0xC4
    // and the control byte 0x01.
    const struct {
        std::string text;
        std::string escaped;
    } texts[] = {
        {"a\tb&c", "a b&amp;c"},
        {"\"<x>'", "&quot;&lt;x&gt;&apos;"},
        {std::string("\b\n\f\r") + "\v", std::string("    ") + "\v"},  // a vertical tab stays
        {"\xC4\x01", "\xC4\x01"},
        {"", ""},
    };
    for (const auto& t : texts)
        EXPECT_EQ(VTTestEscapeXml(t.text), t.escaped) << t.text;
    // The second argument is a width in bytes, giving two digits for each. Short values are padded
    // with zeros, and longer ones keep their low bytes: 0x1234 at width 1 prints as 34.
    EXPECT_EQ(VTTestFormatHex(0x40, 4), "00000040");
    EXPECT_EQ(VTTestFormatHex(0xABCDEF12, 4), "ABCDEF12");
    EXPECT_EQ(VTTestFormatHex(0x1C, 1), "1C");
    EXPECT_EQ(VTTestFormatHex(0x1234, 1), "34");
}

TEST(TestReportForm, TheKeyboardTypeIsTwicePagePlusShiftAtMostEight)
{
    // Worked through: page 3 with shift gives 2 * 3 + 1 = 7, page 4 without shift gives 8, and
    // page 4 with shift would give 9 but is held at 8.
    const struct {
        std::int32_t page, shift, type;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {3, 1, 7}, {4, 0, 8}, {4, 1, 8}, {6, 0, 8}, {6, 1, 8}};
    for (const auto& c : cases) {
        ConsoleWrites console;
        VTTestReportKeyboard(c.page, c.shift);
        EXPECT_EQ(console.Text(), "<TestEvent>\n  <EventName>DisplayKeyboard</EventName>\n  <Keyboard>\n"
                                  "    <KeyboardType>" +
                                      std::to_string(c.type) + "</KeyboardType>\n  </Keyboard>\n</TestEvent>\n")
            << c.page << " " << c.shift;
    }
}

TEST(TestReportForm, TheNumberPadReportCarriesTheDecimalsAndBothKeys)
{
    ConsoleWrites console;
    // The two flags are passed as true and false and must be printed as 1 and 0, in the order
    // decimal key, then sign key.
    VTTestReportNumberPad(2, true, false);
    EXPECT_EQ(console.Text(), R"(<TestEvent>
  <EventName>DisplayNumberPad</EventName>
  <NumberPad>
    <NumberOfDecimals>2</NumberOfDecimals>
    <DecimalButtonEnabled>1</DecimalButtonEnabled>
    <SignButtonEnabled>0</SignButtonEnabled>
  </NumberPad>
</TestEvent>
)");
}

// Pool 50's objects.
enum : std::uint16_t {
    // These ids also appear as literal numbers in the expected reports, such as 19 for kItemB and
    // 32 for kCycleContainer, so renumbering one means changing those texts too.
    kMask = 1000,
    kOtherMask = 1001,
    kNumber = 10,
    kEmptyString = 11,
    kEmptyContainer = 12,
    kList = 13,
    // Must stay below 256: SetUp writes this id into the low byte of the Enable/Disable Object
    // message and a constant 0 into the high byte.
    kDisabledButton = 14,
    kHiddenButton = 15,
    kBox = 16,
    kText = 17,
    kItemA = 18,
    kItemB = 19,
    kSoftKeys = 2000,
    kKey = 2001,
    // The two pointers refer to each other, so following either one never reaches an object that
    // is not a pointer.
    kCycleA = 30,
    kCycleB = 31,
    kCycleContainer = 32,
    kDisabledBox = 33,
};
// Arguments and many expected reports spell this pool id out as 50.
constexpr std::uint16_t kPool = 50;
// Only the terminal's own pools disable buttons.
constexpr std::uint16_t kOwnPool = 300;

// The terminal with one working set's pool shown and automated test mode on;
// commands go straight to the handler and their reports are read off the
// console.
class TestCommandsTest : public ::testing::Test {
protected:
    // The data root is set to the temporary directory before the terminal is initialised, and the
    // hand connection is opened before the tap is built on it. The pools are parsed before they
    // are added, and the screen is built only after pool 50 has become the active one.
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        VT& vt = TheVT();
        vt.Initialize();
        ASSERT_TRUE(vt.GetHandConnection().Initialize("VTHandConTest", 64, 8));
        tap = std::make_unique<VTPumpTap>(vt.GetHandConnection());
        auto* pool = new VTObjectPool(kPool);
        // The values are chosen for the reports. The number's raw 1234 scaled by 0.1 with one
        // decimal shows as 123.4, and the list's value 1 selects its second item, kItemB. The
        // hidden button sits on a mask that is not the active one. The mask also names
        // kDisabledButton, which this pool does not define; the reference still takes position 4
        // among the children.
        const pw::Bytes records = pw::Join({
            pw::WorkingSet(1).ActiveMask(kMask).Children({{kText, 0, 0}}),
            pw::DataMask(kMask).SoftKeyMask(kSoftKeys).Children({{kNumber, 10, 10}, {kEmptyString, 10, 40},
                                                                 {kEmptyContainer, 10, 70}, {kList, 10, 100},
                                                                 {kDisabledButton, 10, 140}, {kBox, 10, 200},
                                                                 {kCycleContainer, 200, 300}, {kDisabledBox, 10, 250}}),
            pw::DataMask(kOtherMask).Children({{kHiddenButton, 10, 10}}),
            pw::SoftKeyMask(kSoftKeys).Keys({kKey}),
            pw::Key(kKey).Children({{kText, 0, 0}}),
            pw::OutputNumber(kNumber).Size(100, 20).Value(1234).Scale(0.1f).Decimals(1),
            pw::OutputString(kEmptyString).Size(100, 20).Text(std::string(8, '\0')),
            pw::Container(kEmptyContainer).Size(50, 20),
            pw::InputList(kList).Size(100, 30).Value(1).Items({kItemA, kItemB}),
            pw::OutputString(kItemA).Size(100, 30).Text("first"),
            pw::OutputString(kItemB).Size(100, 30).Text("a\tb&c"),
            pw::Button(kHiddenButton).Size(80, 40),
            pw::InputBoolean(kBox).Value(0),
            pw::InputBoolean(kDisabledBox).Value(1).Enabled(0),
            pw::OutputString(kText).Size(60, 20).Text("Sprayer"),
            pw::Container(kCycleContainer).Size(40, 40).Children({{kCycleA, 0, 0}}),
            pw::ObjectPointer(kCycleA, kCycleB),
            // A cycle no accepted pool has, as a working set can make one at
            // run time.
            pw::ObjectPointer(kCycleB, kCycleA),
        });
        ASSERT_EQ(pool->ParseObjects(records.data(), static_cast<std::uint32_t>(records.size())), 0u);
        vt.AddPool(pool);
        // The second pool reuses object ids 1, 14 and 1000. Ids are looked up within a pool, so
        // the two sets do not collide.
        pool = new VTObjectPool(kOwnPool);
        const pw::Bytes own = pw::Join({pw::WorkingSet(1).ActiveMask(kMask),
                                        pw::DataMask(kMask).Children({{kDisabledButton, 0, 0}}),
                                        pw::Button(kDisabledButton).Size(80, 40)});
        ASSERT_EQ(pool->ParseObjects(own.data(), static_cast<std::uint32_t>(own.size())), 0u);
        // Enable/Disable Object, as the working set would send it.
        const std::uint8_t disable[8] = {0xA1, kDisabledButton, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        VTSmallMessage message;
        message.SetData(disable, sizeof disable, VT_MSG_KIND_ECU_TO_VT);
        pool->FindObject(kDisabledButton)->ProcessMessage(message);
        // Checks that the message really disabled the button; otherwise the refusal expected in
        // the SelectObject test would be testing an enabled one.
        ASSERT_FALSE(dynamic_cast<VTButton*>(pool->FindObject(kDisabledButton))->IsEnabledFlagSet());
        vt.AddPool(pool);
        VTSetObjectServices(&vt);
        vt.ChangeActivePool(3, kPool, 0xFFFF);
        // The tests ask for positions and visibility of drawn objects, so the screen items are
        // built here, once the active pool is set.
        vt.GetScreenManager().RequestFullRedraw();
        vt.GetScreenManager().BuildScreenItems();
        VTSetAutomatedTestMode(true);
    }
    void TearDown() override
    {
        // Undoes SetUp roughly backwards: the mode goes off, the tap goes before the connection it
        // listens on, and the pools go before the terminal is destroyed.
        VTSetAutomatedTestMode(false);
        tap.reset();
        VT& vt = TheVT();
        {
            // The pools are deleted under the resource lock, and the inner scope releases it
            // before the connection is closed. The null check matters because googletest runs
            // TearDown even when an ASSERT ended SetUp before a pool was added.
            VTHold resources(vt.ResourceLock());
            for (std::uint16_t id : {kPool, kOwnPool})
                if (vt.GetObjectPool(id) != nullptr)
                    vt.OnDeleteObjectPool(id, true);
        }
        vt.GetHandConnection().Close();
        vt.Destroy();
    }

    // One test command as the receive side re-posts it; its report.
    std::string Command(std::uint8_t number, std::uint8_t argument = 0xFF, std::uint16_t object = 0xFFFF,
                        std::uint16_t poolId = kPool)
    {
        // Pool and object ids travel low byte first: pool 300, which is 0x012C, is sent as 2C 01.
        // The defaults fill an argument or object the command does not use with FF bytes.
        const std::uint8_t bytes[8] = {0x2A,
                                       0x00,
                                       number,
                                       argument,
                                       static_cast<std::uint8_t>(poolId),
                                       static_cast<std::uint8_t>(poolId >> 8),
                                       static_cast<std::uint8_t>(object),
                                       static_cast<std::uint8_t>(object >> 8)};
        VTSmallMessage message;
        message.SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        // The capture starts just before the handler runs, so the returned text holds this
        // command's output and nothing from earlier ones.
        ConsoleWrites console;
        VTHold messages(TheVT().MessageLock());
        // The handler returns 0 even for commands it refuses or does not know. Failures show up
        // only in the report text, so tests must check that.
        EXPECT_EQ(VTTestHandleCommand(message), 0u);
        return console.Text();
    }
    // The body goes in unchanged, so it must bring its own indentation and a newline at its end.
    static std::string Event(const std::string& name, const std::string& body)
    {
        return "<TestEvent>\n  <EventName>" + name + "</EventName>\n" + body + "</TestEvent>\n";
    }
    // The pool id is fixed, so this fits only commands sent to kPool. Extra lines, such as an
    // index, go after the object id and inside the element.
    static std::string Arguments(std::uint16_t object, const std::string& extra = "")
    {
        return "  <Arguments>\n    <PoolId>50</PoolId>\n    <ObjectId>" + std::to_string(object) + "</ObjectId>\n" +
               extra + "  </Arguments>\n";
    }
    // Only the code 00000000 counts as success: 00000040 gives Failure followed by 0x00000040. The
    // code is turned into a std::string because comparing two char pointers would compare
    // addresses, not text.
    static std::string Ending(const char* code)
    {
        return std::string("  <Result>") + (std::string(code) == "00000000" ? "Success" : "Failure") +
               "</Result>\n  <ErrorCode>0x" + code + "</ErrorCode>\n";
    }

    testsupport::OutputCapture quiet;
    testsupport::DisplayUnit unit{false};
    testsupport::TempDir root{"vtautomation"};
    std::unique_ptr<VTPumpTap> tap;
};

TEST_F(TestCommandsTest, TheDebugDumpAsksTheTerminalForTheModeAndItsGraphicsLock)
{
    // One copy of the hooks answers true and then false after the mode changes, so the hook must
    // read the mode when called rather than remember it.
    const DebugDumpHooks hooks = DebugDumpGetHooks();
    ASSERT_NE(hooks.isAutomatedTestMode, nullptr);
    EXPECT_TRUE(hooks.isAutomatedTestMode());
    VTSetAutomatedTestMode(false);
    EXPECT_FALSE(hooks.isAutomatedTestMode());
    EXPECT_NE(hooks.graphicsLock, nullptr);
    EXPECT_NE(hooks.graphicsUnlock, nullptr);
}

TEST_F(TestCommandsTest, AnUnknownCommandIsAnsweredWithItsBytes)
{
    // The bytes after the first are echoed as sent: command 12 as 0C, argument 05, pool 0x0032 as
    // 32 00 and object 0x1234 as 34 12. The first byte is reported as F4, although Command sends
    // 2A.
    EXPECT_EQ(Command(12, 0x05, 0x1234, 0x0032),
              Event("UnsupportedCommand", "  <Arguments>\n    <Message>0xF4000C0532003412</Message>\n  </Arguments>\n" +
                                              Ending("00000040")));
    EXPECT_NE(Command(10).find("<EventName>UnsupportedCommand</EventName>"), std::string::npos);
}

TEST_F(TestCommandsTest, GetValueReportsTextsAndShownNumbers)
{
    EXPECT_EQ(Command(4, 0xFF, kNumber),
              Event("GetValue", Arguments(kNumber) +
                                    "  <Object>\n    <PoolId>50</PoolId>\n    <ObjectId>10</ObjectId>\n"
                                    "    <ObjectType>12</ObjectType>\n    <ValueType>Number</ValueType>\n"
                                    "    <Value>123.4</Value>\n  </Object>\n" +
                                    Ending("00000000")));
    // When no value can be given, the object is still described by pool, id and type; only
    // ValueType and Value are left out, and the code is 00000001.
    EXPECT_EQ(Command(4, 0xFF, kEmptyString),
              Event("GetValue", Arguments(kEmptyString) +
                                    "  <Object>\n    <PoolId>50</PoolId>\n    <ObjectId>11</ObjectId>\n"
                                    "    <ObjectType>11</ObjectType>\n  </Object>\n" +
                                    Ending("00000001")));
    // A list's text is its own selected item's; a working set's its first
    // text child's.
    EXPECT_NE(Command(4, 0xFF, kList).find("    <Value>a b&amp;c</Value>\n"), std::string::npos);
    EXPECT_NE(Command(4, 0xFF, 1).find("    <Value>Sprayer</Value>\n"), std::string::npos);
    // An id the pool does not have gives 00000010, and an object of a kind that carries no value
    // gives 00004000. A check box does have a value and succeeds.
    const struct {
        std::uint16_t object;
        const char* code;
    } errors[] = {{999, "00000010"}, {kEmptyContainer, "00004000"}, {kBox, "00000000"}};
    for (const auto& e : errors)
        EXPECT_NE(Command(4, 0xFF, e.object).find(Ending(e.code)), std::string::npos) << e.object;
}

TEST_F(TestCommandsTest, ListItemsAreReadByIndexAndAnIndexAtTheCountIsOutOfRange)
{
    // The index counts from zero, so 1 is the second item, object 19. Its tab and ampersand come
    // out escaped in the report.
    EXPECT_EQ(Command(1, 1, kList),
              Event("GetListItemValue",
                    Arguments(kList, "    <Index>1</Index>\n") +
                        "  <List>\n    <PoolId>50</PoolId>\n    <ObjectId>13</ObjectId>\n    <ObjectType>10</ObjectType>\n"
                        "    <ListItem>\n      <PoolId>50</PoolId>\n      <ObjectId>19</ObjectId>\n"
                        "      <ObjectType>11</ObjectType>\n      <ValueType>Text</ValueType>\n"
                        "      <Value>a b&amp;c</Value>\n    </ListItem>\n  </List>\n" +
                        Ending("00000000")));
    // The list has two items, so valid indexes are 0 and 1. Index 2 must fail with 00000040 and
    // print no ListItem at all.
    const std::string beyond = Command(1, 2, kList);
    EXPECT_EQ(beyond.find("<ListItem>"), std::string::npos) << beyond;
    EXPECT_NE(beyond.find(Ending("00000040")), std::string::npos) << beyond;
    EXPECT_NE(Command(3, 0xFF, kList).find("    <CurrentSize>2</CurrentSize>\n    <MaximumSize>2</MaximumSize>\n"),
              std::string::npos);
}

TEST_F(TestCommandsTest, ContainersListTheirChildrenAndAnEmptyOneFails)
{
    EXPECT_EQ(Command(6, 0xFF, kEmptyContainer),
              Event("DescribeContainer", Arguments(kEmptyContainer) +
                                             "  <Container>\n    <PoolId>50</PoolId>\n    <ObjectId>12</ObjectId>\n"
                                             "    <ObjectType>3</ObjectType>\n  </Container>\n" +
                                             Ending("00000001")));
    // The index is the position in the mask's child list. kCycleContainer is the seventh entry and
    // so has index 6, which counts the reference to kDisabledButton at position 4 even though pool
    // 50 has no such object.
    const std::string mask = Command(6, 0xFF, kMask);
    EXPECT_NE(mask.find("    <Child>\n      <Index>6</Index>\n      <PoolId>50</PoolId>\n      <ObjectId>32</ObjectId>\n"),
              std::string::npos)
        << mask;
    EXPECT_NE(mask.find(Ending("00000000")), std::string::npos);
    EXPECT_NE(Command(6, 0xFF, kList).find("    <CurrentIndex>1</CurrentIndex>\n"), std::string::npos);
}

TEST_F(TestCommandsTest, SelectObjectRefusesDisabledAndUnshownButtons)
{
    // The four refusals have distinct codes: disabled, not shown, no such object, and a kind that
    // cannot be selected. The disabled button is addressed in kOwnPool, hence the pool id in each
    // case.
    const struct {
        std::uint16_t poolId;
        std::uint16_t object;
        const char* code;
    } cases[] = {{kOwnPool, kDisabledButton, "00000100"}, {kPool, kHiddenButton, "00000200"},
                 {kPool, 999, "00000010"}, {kPool, kNumber, "00004000"}};
    for (const auto& c : cases) {
        const std::string report = Command(0, 0xFF, c.object, c.poolId);
        EXPECT_NE(report.find(Ending(c.code)), std::string::npos) << c.object << report;
        // The object is described whenever it exists, even if selecting it is refused. Only the
        // unknown id 999 leaves the element out.
        EXPECT_EQ(report.find("<Object>") != std::string::npos, c.object != 999) << report;
    }
}

TEST_F(TestCommandsTest, SelectObjectOnAKeyTouchesItsTopLeftCorner)
{
    VTRect rect;
    ASSERT_TRUE(TheVT().GetScreenManager().GetItemRect(kPool, kKey, rect));
    EXPECT_NE(Command(0, 0xFF, kKey).find(Ending("00000000")), std::string::npos);
    // One select command posts two pointing messages at the same point, first with state 1 and
    // then with 0xFF. They are taken from the tap in that order.
    for (std::uint8_t state : {1, 0xFF}) {
        const std::unique_ptr<VTMessage> event = tap->Next();
        ASSERT_NE(event, nullptr);
        const VTPumpTap::Posted posted = VTPumpTap::Copy(*event);
        EXPECT_EQ(posted.source, kPool);
        // The expected bytes come from the same message class, so the test fixes position and
        // state without repeating the byte layout.
        VTSmallMessage expected;
        expected.SetPointingMessage(static_cast<std::uint16_t>(rect.GetX()), static_cast<std::uint16_t>(rect.GetY()),
                                    state);
        EXPECT_EQ(posted.bytes, VTPumpTap::Copy(expected).bytes);
    }
}

TEST_F(TestCommandsTest, ConsoleOutputSwitchesAndItsReportStillPrints)
{
    // Argument 2 turns automation output off, yet the report of this very command must still reach
    // the console. The next command's report, for GetValue, must not.
    const std::string onlyOther = Command(7, 2);
    EXPECT_EQ(onlyOther, Event("ControlConsoleOutput",
                               "  <ConsoleOutputState>02 - Show Only Non-Automation Output</ConsoleOutputState>\n"
                               "  <Result>Success</Result>\n"));
    EXPECT_FALSE(DebugAutomationOutputOn());
    EXPECT_TRUE(DebugOtherOutputOn());
    EXPECT_EQ(Command(4, 0xFF, kNumber), "") << "automation output is off";
    EXPECT_NE(Command(7, 1).find("01 - Show Only Automation Output"), std::string::npos);
    EXPECT_FALSE(DebugOtherOutputOn());
    // An unknown state is reported with an empty element. Other output stays off, as the preceding
    // command with argument 1 left it.
    EXPECT_NE(Command(7, 9).find("<ConsoleOutputState></ConsoleOutputState>"), std::string::npos);
    EXPECT_FALSE(DebugOtherOutputOn()) << "an unknown state changes nothing";
    // Leaving the test mode turns both kinds of output back on, so a tester's choice does not
    // outlast the mode.
    VTSetAutomatedTestMode(false);
    EXPECT_TRUE(DebugAutomationOutputOn());
    EXPECT_TRUE(DebugOtherOutputOn());
}

TEST_F(TestCommandsTest, SelectListItemRefusesWhatItCannotSelect)
{
    // Each refusal prints the arguments and the ending, with no list element between them. Index 2
    // fails for the same reason as when reading: it equals the item count.
    const struct {
        std::uint16_t object;
        std::uint8_t index;
        const char* code;
    } cases[] = {{999, 0, "00000010"}, {kNumber, 0, "00004000"}, {kList, 2, "00000040"}};
    for (const auto& c : cases)
        EXPECT_EQ(Command(2, c.index, c.object),
                  Event("SelectListItem", Arguments(c.object, "    <Index>" + std::to_string(c.index) + "</Index>\n") +
                                              Ending(c.code)))
            << c.object;
}

// Without a display (the dummy video driver) there is no mouse to show.
TEST_F(TestCommandsTest, CursorControlWithoutAMouseShowsNoCursor)
{
    // The steps below start from a state without a mouse, so the test stops here if one is already
    // present.
    ASSERT_FALSE(IsMousePresent());
    EXPECT_EQ(Command(9, 1), Event("CursorControl", "  <MousePresent>False</MousePresent>\n"));
    // Without a mouse the argument 1 is not honoured: the report has no ShowCursor line and the
    // shape requested is Wait, the same as for argument 0 with a mouse.
    EXPECT_EQ(TakeCursorShapeRequest(), static_cast<int>(CursorShape::Wait));
    SetMousePresent(true);
    EXPECT_EQ(Command(9, 1),
              Event("CursorControl", "  <MousePresent>True</MousePresent>\n  <ShowCursor>True</ShowCursor>\n"));
    EXPECT_EQ(TakeCursorShapeRequest(), static_cast<int>(CursorShape::Cross));
    EXPECT_EQ(Command(9, 0),
              Event("CursorControl", "  <MousePresent>True</MousePresent>\n  <ShowCursor>False</ShowCursor>\n"));
    EXPECT_EQ(TakeCursorShapeRequest(), static_cast<int>(CursorShape::Wait));
    // Mouse presence is not part of the fixture, so it is set back by hand for the tests that
    // follow.
    SetMousePresent(false);
}

TEST_F(TestCommandsTest, DisplayPoolsListsTheWorkingSetsPoolsOnly)
{
    const std::string report = Command(5);
    EXPECT_NE(report.find("    <ObjectPool>\n      <PoolId>50</PoolId>\n      <Name>"), std::string::npos) << report;
    // None of the ids 3201 to 3206 may be listed. The closing tag in the search text makes the
    // whole id match, not just its first digits.
    for (std::uint16_t own = 3201; own <= 3206; ++own)
        EXPECT_EQ(report.find("<PoolId>" + std::to_string(own) + "</PoolId>"), std::string::npos) << report;
    EXPECT_EQ(report.find("<Result>"), std::string::npos);
}

TEST_F(TestCommandsTest, AppearanceTellsShownAndEnabled)
{
    // Enabled has three outcomes: True or False for objects that can be disabled, N/A for an
    // output number, and no line at all for an object that is not shown. A null pointer in the
    // table means the line must be absent.
    const struct {
        std::uint16_t object;
        const char* visible;
        const char* enabled;
        const char* code;
    } cases[] = {{kNumber, "True", "N/A", "00000000"},
                 {kDisabledBox, "True", "False", "00000100"},
                 {kHiddenButton, "False", nullptr, "00000200"},
                 {kBox, "True", "True", "00000000"}};
    for (const auto& c : cases) {
        const std::string report = Command(8, 0xFF, c.object);
        EXPECT_NE(report.find(std::string("  <Visible>") + c.visible + "</Visible>\n"), std::string::npos) << report;
        EXPECT_EQ(report.find("<Enabled>") != std::string::npos, c.enabled != nullptr) << report;
        if (c.enabled != nullptr) {
            EXPECT_NE(report.find(std::string("  <Enabled>") + c.enabled + "</Enabled>\n"), std::string::npos)
                << report;
        }
        EXPECT_NE(report.find(Ending(c.code)), std::string::npos) << report;
    }
}

// A pointer cycle, possible once a working set changes pointers at run time,
// ends the walks instead of the terminal.
TEST_F(TestCommandsTest, APointerCycleEndsTheWalks)
{
    std::string text;
    // On a cycle the function returns the type of the pointer it was asked about, as there is no
    // target object whose type it could give.
    EXPECT_EQ(VTTestGetTextValue(kPool, kCycleA, text), VT_TYPE_OBJECT_POINTER);
    EXPECT_NE(Command(6, 0xFF, kCycleA).find("<Child>"), std::string::npos);
    EXPECT_NE(Command(4, 0xFF, kCycleA).find("<Result>"), std::string::npos);
    ConsoleWrites console;
    // The mask starts at x = 160 on the screen, so this point is (210, 310) in the mask. That lies
    // inside the 40 by 40 container placed at (200, 300), whose child is the pointer cycle, so the
    // search for a drawn object has to enter it.
    VTTestReportOnSelectObject(160 + 210, 310, 0xFFFF, 0xFFFF);
    EXPECT_NE(console.Text().find("</TestEvent>"), std::string::npos);
}

TEST_F(TestCommandsTest, ATouchReleaseActivatingNothingReportsCoordinatesOnly)
{
    ConsoleWrites console;
    // Pool and object 0xFFFF say that the release activated nothing. Nothing reportable is drawn
    // at this point either, so no object element follows the coordinates.
    VTTestReportOnSelectObject(700, 450, 0xFFFF, 0xFFFF);
    EXPECT_EQ(console.Text(), Event("OnSelectObject", "  <Coordinates>\n    <X>700</X>\n    <Y>450</Y>\n  </Coordinates>\n"));
}

TEST_F(TestCommandsTest, APressedBooleanOfValueZeroIsReportedCheckedAsItBecomes)
{
    ConsoleWrites console;
    // In mask coordinates this is (12, 202), just inside the box placed at (10, 200). The box
    // still holds 0 at this moment, and the report gives 1, the value the press leads to.
    VTTestReportOnSelectObject(160 + 12, 202, kPool, kBox);
    EXPECT_EQ(console.Text(),
              Event("OnSelectObject", "  <Coordinates>\n    <X>172</X>\n    <Y>202</Y>\n  </Coordinates>\n"
                                      "  <InputObject>\n    <PoolId>50</PoolId>\n    <ObjectId>16</ObjectId>\n"
                                      "    <ObjectType>7</ObjectType>\n    <Checked>1</Checked>\n  </InputObject>\n"));
    // Where a number is drawn, it is the output object.
    ConsoleWrites number;
    // Mask position (20, 15) falls within the number at (10, 10), which is 100 by 20. This capture
    // was opened while the first still exists; as locals are destroyed in reverse order, the sinks
    // are restored correctly.
    VTTestReportOnSelectObject(160 + 20, 15, 0xFFFF, 0xFFFF);
    EXPECT_NE(number.Text().find("  <OutputObject>\n    <PoolId>50</PoolId>\n    <ObjectId>10</ObjectId>\n"),
              std::string::npos)
        << number.Text();
}

}  // namespace
