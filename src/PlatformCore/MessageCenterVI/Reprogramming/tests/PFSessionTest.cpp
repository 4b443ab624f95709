// One controller's data session against the scripted controller on the
// in-process bus: the display's node on one controller, the controller on
// its own, the clock stepped by hand. The images are made by binutils'
// objcopy from random bytes, and what the controller stored is turned back
// into bytes by objcopy and by srecord's srec_cat.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "CANController/CANFrame.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOClient.hpp"
#include "Reprogramming/PFSession.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/ScriptedPFController.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"

#include "ErrorAnswers.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint8_t kController = 0x80;
constexpr std::uint8_t kDisplay = 0xF9;
constexpr std::uint8_t kBus = 1;

CANControllerConfig Controller(VirtualCanNetwork& net, const std::string& tag)
{
    CANControllerConfig c;
    c.backend = CanBackendKind::Virtual;
    c.network = &net;
    c.deviceName = "SPI" + tag + ":";
    c.rxQueueName = tag + "Rx";
    c.txQueueNames[0] = tag + "Tx1";
    c.txQueueNames[1] = tag + "Tx2";
    return c;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The records of a HEX or S-record text as the binary formats hold them:
// each line's bytes, for S-records with the type byte first.
std::string BinaryRecords(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        at = end + 2;
        std::size_t from = 1;
        if (line[0] == 'S') {
            out.push_back(static_cast<char>(line[1] - '0'));
            from = 2;
        }
        for (std::size_t i = from; i + 1 < line.size(); i += 2)
            out.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
    }
    return out;
}

struct Status {
    std::uint32_t status;
    std::uint32_t value;
};

// The display's side: its node sends the frames and hears the answers.
class PFSessionTest : public ::testing::Test, public PFSessionLink {
protected:
    VirtualCanNetwork net;
    CANControllerConfig cc = Controller(net, "PFCtl");
    CANControllerConfig cd = Controller(net, "PFDisp");
    testsupport::ScriptedNode display;
    testsupport::ScriptedPFController controller;
    testsupport::PFControllerConfig config;
    testsupport::TempDir dir{"pfsession"};
    std::string binary;

    std::mutex lock;
    std::deque<std::array<std::uint8_t, 8>> answers;
    std::vector<Status> statuses;
    std::vector<std::uint32_t> percents;
    std::vector<bool> keycardFrames;

    static inline std::atomic<PFSessionTest*> current{nullptr};

    void SetUp() override
    {
        current = this;
        config.address = kController;
        config.storePath = (dir.Path() / "stored.txt").string();
        // 5 KiB of random bytes, the same in every run.
        std::mt19937 random(2026);
        binary.resize(5 * 1024);
        for (char& c : binary)
            c = static_cast<char>(random() & 0xFF);
        std::ofstream(dir.Path() / "source.bin", std::ios::binary) << binary;
        ASSERT_EQ(Shell("objcopy -I binary -O ihex " + Path("source.bin") + " " + Path("image.hex")), 0);
        ASSERT_EQ(Shell("objcopy -I binary -O srec " + Path("source.bin") + " " + Path("image.srec")), 0);
    }
    void StartBus()
    {
        ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
        ASSERT_TRUE(display.Start(cd, kBus, kDisplay, 0x612, 8));
        ASSERT_EQ(display.stack->RegisterReceivePGN(0xEF00, &OnAnswer, display.node, display.Queue()), 0u);
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(controller.Node().IsClaimed() && display.IsClaimed());
    }
    void TearDown() override
    {
        display.Stop();
        controller.Stop();
        current = nullptr;
    }
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

    static void OnAnswer(const std::uint8_t* data, const CANFrame* frame)
    {
        PFSessionTest* self = current.load();
        if (self == nullptr || frame->sourceAddress != kController)
            return;
        std::array<std::uint8_t, 8> a;
        std::memcpy(a.data(), data, 8);
        std::lock_guard guard(self->lock);
        self->answers.push_back(a);
    }

    bool SendFrame(bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8]) override
    {
        keycardFrames.push_back(keycard);
        return display.stack->SendPGN(7, 0xEF00, address, frame, 8, display.node) == 0;
    }
    void PublishStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value) override
    {
        EXPECT_EQ(address, kController);
        statuses.push_back({status, value});
    }
    void SessionProgress(std::uint32_t percent) override { percents.push_back(percent); }
    void Pause(std::uint32_t) override {}

    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(display.stack->WaitForPasses(2));
            ASSERT_TRUE(controller.Node().stack->WaitForPasses(2));
            CANControllerSettle(cc.deviceName);
            CANControllerSettle(cd.deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    // Hands every answer to the session until it ends or `steps` passed.
    void Drive(PFSession& session, int steps = 20000)
    {
        for (int i = 0; i < steps; ++i) {
            std::deque<std::array<std::uint8_t, 8>> got;
            {
                std::lock_guard guard(lock);
                got.swap(answers);
            }
            for (const auto& a : got) {
                std::uint8_t d[8];
                std::memcpy(d, a.data(), 8);
                session.OnResponse(d, TimerServiceGetTimestamp());
            }
            const std::uint32_t state = session.State();
            if (got.empty() && (state == PF_SESSION_IDLE || state == PF_SESSION_FAILED))
                return;
            Step(1);
        }
        FAIL() << "the session did not end";
    }
    PFApplicationStart App(const std::string& file, std::uint16_t format, std::uint32_t size = 0)
    {
        PFApplicationStart start;
        start.address = kController;
        start.total = static_cast<std::uint32_t>(std::filesystem::file_size(dir.Path() / file));
        start.format = format;
        start.size = size;
        start.path = Path(file);
        return start;
    }
    std::string Stored() const { return testsupport::ReadFileBytes(dir.Path() / "stored.txt"); }
    int CountStatus(std::uint32_t status) const
    {
        int n = 0;
        for (const Status& s : statuses)
            n += s.status == status;
        return n;
    }
};

// The records the controller stored, turned back into bytes by two tools,
// equal the source.
TEST_F(PFSessionTest, AHexAndAnSRecordImageArriveWholeAtTheController)
{
    StartBus();
    struct Case {
        const char* file;
        std::uint16_t format;
        const char* input;
    };
    for (const Case& c : {Case{"image.hex", PF_FORMAT_HEX, "ihex"}, Case{"image.srec", PF_FORMAT_SREC, "srec"}}) {
        SCOPED_TRACE(c.file);
        statuses.clear();
        PFSession session(kController, *this);
        PFApplicationStart start = App(c.file, c.format, static_cast<std::uint32_t>(binary.size()));
        start.sizeCommand = 1;
        ASSERT_EQ(session.StartApplication(start, TimerServiceGetTimestamp()), 0u);
        Drive(session);
        EXPECT_EQ(session.State(), PF_SESSION_IDLE);
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_EQ(statuses[0].status, PF_STATUS_APPLICATION_DATA);
        EXPECT_EQ(statuses[1].status, PF_STATUS_DONE);
        const std::string source = testsupport::ReadFileBytes(dir.Path() / c.file);
        EXPECT_EQ(Stored(), source);
        std::ofstream(dir.Path() / "back.txt", std::ios::binary) << Stored();
        ASSERT_EQ(Shell(std::string("objcopy -I ") + c.input + " -O binary " + Path("back.txt") + " " +
                        Path("back.bin")),
                  0);
        EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "back.bin"), binary);
        ASSERT_EQ(Shell(std::string("srec_cat ") + Path("back.txt") + (c.format == PF_FORMAT_HEX ? " -intel" : "") +
                        " -offset 0 -o " + Path("cat.bin") + " -binary"),
                  0);
        EXPECT_EQ(testsupport::ReadFileBytes(dir.Path() / "cat.bin"), binary);
        EXPECT_EQ(controller.AnnouncedSize(), binary.size());
        EXPECT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100u);
        controller.Stop();
        ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
    }
}

// PROG, then SIZ and ERAS on "ready", then the first record on "ready" with
// status 3 once; the EOF record is the last frame.
TEST_F(PFSessionTest, TheStepsFollowTheControllersReadyAnswers)
{
    StartBus();
    PFSession session(kController, *this);
    PFApplicationStart start = App("image.hex", PF_FORMAT_HEX, 0x1234);
    start.sizeCommand = 1;
    start.eraseVariant = 1;
    ASSERT_EQ(session.StartApplication(start, TimerServiceGetTimestamp()), 0u);
    EXPECT_EQ(session.State(), PF_SESSION_STARTED);
    Drive(session);
    const auto frames = controller.Frames();
    ASSERT_GE(frames.size(), 4u);
    const std::array<std::uint8_t, 8> prog{0x29, 'P', 'R', 'O', 'G', '\r', '\n', 0};
    const std::array<std::uint8_t, 8> size{0x29, 'S', 'I', 'Z', 0x34, 0x12, 0, 0};
    const std::array<std::uint8_t, 8> erase{0x29, 'E', 'R', 'A', 'S', '2', '\r', '\n'};
    EXPECT_EQ(frames[0], prog);
    EXPECT_EQ(frames[1], size);
    EXPECT_EQ(frames[2], erase);
    EXPECT_EQ(frames[3][0], 0x19);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[3].data()) + 1, 7), ":100000");
    EXPECT_EQ(CountStatus(PF_STATUS_APPLICATION_DATA), 1);
    // The end-of-file record is the last thing sent, and status 6 follows.
    EXPECT_EQ(frames[frames.size() - 2], (std::array<std::uint8_t, 8>{0x19, ':', '0', '0', '0', '0', '0', '0'}));
    EXPECT_EQ(frames.back(), (std::array<std::uint8_t, 8>{0x19, '0', '1', 'F', 'F', '\r', '\n', 0}));
    EXPECT_EQ(statuses.back().status, PF_STATUS_DONE);
    for (bool keycard : keycardFrames)
        EXPECT_FALSE(keycard);

    // A record of 12 characters: 7 in the first frame, 5 and two zero bytes
    // in the second.
    controller.Stop();
    ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
    Step(ISO_CLAIM_WAIT_MS + 2);
    Step(ISO_CLAIM_WAIT_MS + 2);
    statuses.clear();
    std::ofstream(dir.Path() / "eleven.srec", std::ios::binary) << "S9030000FC\r\n";
    PFSession eleven(kController, *this);
    ASSERT_EQ(eleven.StartApplication(App("eleven.srec", PF_FORMAT_SREC), TimerServiceGetTimestamp()), 0u);
    Drive(eleven);
    const auto sent = controller.Frames();
    ASSERT_EQ(sent.size(), 4u);  // PROG, ERAS and the record's two frames
    EXPECT_EQ(sent[2], (std::array<std::uint8_t, 8>{0x19, 'S', '9', '0', '3', '0', '0', '0'}));
    EXPECT_EQ(sent[3], (std::array<std::uint8_t, 8>{0x19, '0', 'F', 'C', '\r', '\n', 0, 0}));
    EXPECT_EQ(statuses.back().status, PF_STATUS_DONE);
}
}  // namespace

namespace {

// Formats 3 and 5: the controller hears the text records and twice the size.
TEST_F(PFSessionTest, BinaryRecordsGoOutAsTextAndAnnounceTwiceTheirSize)
{
    const std::string hex = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    const std::string srec = testsupport::ReadFileBytes(dir.Path() / "image.srec");
    std::ofstream(dir.Path() / "image.h3", std::ios::binary) << BinaryRecords(hex);
    std::ofstream(dir.Path() / "image.s5", std::ios::binary) << BinaryRecords(srec);
    StartBus();
    struct Case {
        const char* file;
        std::uint16_t format;
        const std::string* text;
    };
    for (const Case& c : {Case{"image.h3", PF_FORMAT_HEX_BINARY, &hex}, Case{"image.s5", PF_FORMAT_SREC_BINARY, &srec}}) {
        SCOPED_TRACE(c.file);
        PFSession session(kController, *this);
        const auto size = static_cast<std::uint32_t>(std::filesystem::file_size(dir.Path() / c.file));
        PFApplicationStart start = App(c.file, c.format, size);
        start.sizeCommand = 1;
        ASSERT_EQ(session.StartApplication(start, TimerServiceGetTimestamp()), 0u);
        Drive(session);
        EXPECT_EQ(statuses.back().status, PF_STATUS_DONE);
        EXPECT_EQ(controller.AnnouncedSize(), 2 * size);
        EXPECT_EQ(Stored(), *c.text);
        controller.Stop();
        ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
    }
}

// A controller that stops answering fails the session with 61 after more
// than 20 s of the time base, and not before.
TEST_F(PFSessionTest, ASilentControllerFailsWithTimeOut)
{
    config.silent = true;
    StartBus();
    PFSession session(kController, *this);
    const std::uint32_t start = TimerServiceGetTimestamp();
    ASSERT_EQ(session.StartApplication(App("image.hex", PF_FORMAT_HEX), start), 0u);
    EXPECT_EQ(session.State(), PF_SESSION_STARTED);
    // The 10 s supervision looks at 10 s and at 20 s: still alive.
    EXPECT_FALSE(session.CheckTimeout(start + 10000));
    EXPECT_FALSE(session.CheckTimeout(start + 20000));
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(session.CheckTimeout(start + 30000));
    EXPECT_EQ(session.State(), PF_SESSION_FAILED);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].status, PF_STATUS_FAILED);
    EXPECT_EQ(statuses[0].value, PF_ERR_TIMEOUT);
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("Network device 0x80 has timed out"), std::string::npos);
    // Only the start went out; an ended session is not timed out twice.
    Step(20);
    Step(20);
    EXPECT_EQ(controller.Frames().size(), 1u);
    EXPECT_FALSE(session.CheckTimeout(start + 60000));
}

// A record that fails on the controller ends the session with its code.
TEST_F(PFSessionTest, AControllersFailureEndsTheSessionWithItsCode)
{
    config.failAt = 3;
    config.failD1 = 3;
    config.failD2 = 2;
    StartBus();
    PFSession session(kController, *this);
    ASSERT_EQ(session.StartApplication(App("image.hex", PF_FORMAT_HEX), TimerServiceGetTimestamp()), 0u);
    Drive(session);
    EXPECT_EQ(session.State(), PF_SESSION_FAILED);
    EXPECT_EQ(controller.Records().size(), 3u);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, PF_STATUS_FAILED);
    EXPECT_EQ(statuses.back().value, 56u);
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("PF Reprogramming session error 56 from device 0x80"),
              std::string::npos);
}

// The controllers' failure answers and the codes they end in.
TEST(PFResponseErrorTest, EveryAnswerOfTheTableGivesItsCode)
{
    for (const rpg_test::ErrorAnswer& r : rpg_test::kErrorAnswers) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.d0) << " " << int(r.d1) << " " << int(r.d2));
        const std::uint8_t d[8] = {r.d0, r.d1, r.d2, 0, 0, 0, 0, 0};
        EXPECT_EQ(PFResponseError(d), r.code);
    }
}

// A faulty image is refused before anything goes on the bus.
TEST_F(PFSessionTest, AFaultyImageIsRefusedBeforeTheStartFrame)
{
    std::string hex = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    std::string wrongSum = hex;
    // The first record's last data digit changed: its checksum no longer fits.
    const std::size_t firstEnd = wrongSum.find("\r\n");
    wrongSum[firstEnd - 3] = wrongSum[firstEnd - 3] == '0' ? '1' : '0';
    std::ofstream(dir.Path() / "sum.hex", std::ios::binary) << wrongSum;
    std::ofstream(dir.Path() / "cut.hex", std::ios::binary) << hex.substr(0, hex.size() - 4);
    std::ofstream(dir.Path() / "nodata.hex", std::ios::binary) << hex;
    StartBus();
    struct Case {
        const char* file;
        std::uint16_t offset;
        std::uint32_t code;
        const char* why;
    };
    const std::uint16_t beyond = static_cast<std::uint16_t>(hex.size() + 10);
    for (const Case& c : {Case{"sum.hex", 0, 44, "refused at record 1: a record has a wrong checksum"},
                          Case{"cut.hex", 0, 14, "a record is cut short or malformed"},
                          Case{"nodata.hex", beyond, 14, "lies beyond the file"}}) {
        SCOPED_TRACE(c.file);
        PFSession session(kController, *this);
        PFApplicationStart start = App(c.file, PF_FORMAT_HEX);
        start.offset = c.offset;
        EXPECT_EQ(session.StartApplication(start, TimerServiceGetTimestamp()), c.code);
        EXPECT_EQ(session.State(), PF_SESSION_IDLE);
        EXPECT_NE(testsupport::HistoryText(RpgHistory()).find(c.why), std::string::npos)
            << testsupport::HistoryText(RpgHistory());
    }
    // A missing file and an unknown format are refused too.
    PFSession session(kController, *this);
    EXPECT_EQ(session.StartApplication(App("image.hex", 4), TimerServiceGetTimestamp()), 81u);
    PFApplicationStart missing = App("image.hex", PF_FORMAT_HEX);
    missing.path = Path("gone.hex");
    EXPECT_EQ(session.StartApplication(missing, TimerServiceGetTimestamp()), 12u);
    Step(20);
    Step(20);
    EXPECT_TRUE(controller.Frames().empty());
    EXPECT_FALSE(controller.SawStart());
}

// A record goes in frames of 7 characters (6 for a language); the last
// frame is padded with zero bytes, and a record that fills its frames whole
// gets no empty frame after it. HEX records have an odd length of at least
// 13 characters and S-records an even one of at least 12, so these are the
// shortest records of each and one character more.
TEST_F(PFSessionTest, ARecordsLastFrameIsPaddedWithZeroBytes)
{
    StartBus();
    using Frame = std::array<std::uint8_t, 8>;
    struct Case {
        const char* record;
        std::uint16_t format;
        bool language;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"S9030000FC\r\n", PF_FORMAT_SREC, false,
         {{0x19, 'S', '9', '0', '3', '0', '0', '0'}, {0x19, '0', 'F', 'C', '\r', '\n', 0, 0}}},
        {":00000001FF\r\n", PF_FORMAT_HEX, false,
         {{0x19, ':', '0', '0', '0', '0', '0', '0'}, {0x19, '0', '1', 'F', 'F', '\r', '\n', 0}}},
        {"S1040000AB50\r\n", PF_FORMAT_SREC, false,
         {{0x19, 'S', '1', '0', '4', '0', '0', '0'}, {0x19, '0', 'A', 'B', '5', '0', '\r', '\n'}}},
        {":01000000AB54\r\n", PF_FORMAT_HEX, false,
         {{0x19, ':', '0', '1', '0', '0', '0', '0'},
          {0x19, '0', '0', 'A', 'B', '5', '4', '\r'},
          {0x19, '\n', 0, 0, 0, 0, 0, 0}}},
        {":00000001FF\r\n", PF_FORMAT_HEX, true,
         {{'P', 3, ':', '0', '0', '0', '0', '0'},
          {'P', 3, '0', '0', '1', 'F', 'F', '\r'},
          {'P', 3, '\n', 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        controller.Stop();
        ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        statuses.clear();
        std::ofstream(dir.Path() / "one.txt", std::ios::binary) << c.record;
        PFSession session(kController, *this);
        if (c.language) {
            PFLanguageStart start;
            start.address = kController;
            start.language = 2;
            start.size = static_cast<std::uint32_t>(std::strlen(c.record));
            start.path = Path("one.txt");
            ASSERT_EQ(session.StartLanguage(start, TimerServiceGetTimestamp()), 0u);
        } else {
            ASSERT_EQ(session.StartApplication(App("one.txt", c.format), TimerServiceGetTimestamp()), 0u);
        }
        Drive(session);
        EXPECT_EQ(statuses.back().status, PF_STATUS_DONE);
        // After the start (and for a program the erase), the record's frames,
        // then for a language its end.
        const auto sent = controller.Frames();
        const std::size_t first = c.language ? 1 : 2;
        ASSERT_EQ(sent.size(), first + c.frames.size() + (c.language ? 1 : 0));
        EXPECT_EQ(std::vector<Frame>(sent.begin() + first, sent.begin() + first + c.frames.size()), c.frames);
    }
}

// The data part changed on the card after its check, as when the card
// fails while the session runs: a record cut short fails the session with
// the reader's code, and so does an end of file before the last record
// checked; what went out before stays, nothing more does (no language end
// either).
TEST_F(PFSessionTest, AFileThatCannotBeReadToItsEndFailsTheSession)
{
    const std::string hex = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    // Past the stream's first buffer, so the cut is met while reading.
    const std::size_t boundary = hex.find("\r\n", 8192) + 2;
    struct Case {
        const char* what;
        std::size_t cut;
        bool language;
    };
    StartBus();
    for (const Case& c : {Case{"in the middle of a record", boundary + 20, false},
                          Case{"between two records", boundary, false},
                          Case{"between two records of a language", boundary, true}}) {
        SCOPED_TRACE(c.what);
        controller.Stop();
        std::filesystem::remove(dir.Path() / "stored.txt");
        ASSERT_TRUE(controller.Start(cc, config, 7, kBus));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        statuses.clear();
        std::ofstream(dir.Path() / "cut.hex", std::ios::binary) << hex;
        PFSession session(kController, *this);
        if (c.language) {
            PFLanguageStart start;
            start.address = kController;
            start.language = 2;
            start.size = static_cast<std::uint32_t>(hex.size());
            start.path = Path("cut.hex");
            ASSERT_EQ(session.StartLanguage(start, TimerServiceGetTimestamp()), 0u);
        } else {
            ASSERT_EQ(session.StartApplication(App("cut.hex", PF_FORMAT_HEX), TimerServiceGetTimestamp()), 0u);
        }
        std::filesystem::resize_file(dir.Path() / "cut.hex", c.cut);
        Drive(session);
        EXPECT_EQ(session.State(), PF_SESSION_FAILED);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, PF_STATUS_FAILED);
        EXPECT_EQ(statuses.back().value, PF_READ_SHORT);
        EXPECT_EQ(CountStatus(PF_STATUS_DONE), 0);
        std::string received;
        for (const std::string& r : c.language ? controller.LanguageRecords() : controller.Records())
            received += r;
        EXPECT_EQ(received, hex.substr(0, boundary));
        EXPECT_NE(controller.Frames().back()[1], 0x05) << "no language end";
        EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("PF Reprogramming session error 14 from device 0x80"),
                  std::string::npos);
    }
}

// A language file: start, records in 6-character frames, the end with the
// character sum, and the language selected afterwards.
TEST_F(PFSessionTest, ALanguageSessionEndsWithTheSumAndTheSelection)
{
    StartBus();
    const std::string hex = testsupport::ReadFileBytes(dir.Path() / "image.hex");
    PFSession session(kController, *this);
    PFLanguageStart start;
    start.address = kController;
    start.total = static_cast<std::uint32_t>(3 * hex.size());
    start.language = 2;
    start.lastLanguage = 5;
    start.size = static_cast<std::uint32_t>(hex.size());
    start.countInProgress = 1;
    start.selectLanguage = 1;
    start.path = Path("image.hex");
    ASSERT_EQ(session.StartLanguage(start, TimerServiceGetTimestamp()), 0u);
    Drive(session);
    EXPECT_EQ(session.State(), PF_SESSION_IDLE);
    const auto frames = controller.Frames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], (std::array<std::uint8_t, 8>{'P', 1, 2, 0, std::uint8_t(hex.size()),
                                                       std::uint8_t(hex.size() >> 8), 0, 0}));
    EXPECT_EQ(frames[1][0], 'P');
    EXPECT_EQ(frames[1][1], 3);
    EXPECT_EQ(frames.back(), (std::array<std::uint8_t, 8>{'P', 7, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    std::string joined;
    for (const std::string& r : controller.LanguageRecords())
        joined += r;
    EXPECT_EQ(joined, hex);
    EXPECT_EQ(CountStatus(PF_STATUS_LANGUAGE_DATA), static_cast<int>(controller.LanguageRecords().size()) + 1);
    EXPECT_EQ(statuses.back().status, PF_STATUS_DONE);
    for (bool keycard : keycardFrames)
        EXPECT_TRUE(keycard);
}

// An Intel HEX data record of `count` bytes at address 0, with its sum.
std::string HexRecord(std::size_t count, bool text = true)
{
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(count), 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    bytes.push_back(static_cast<std::uint8_t>(0x100 - sum));
    if (!text)
        return std::string(bytes.begin(), bytes.end());
    std::string out = ":";
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out + "\r\n";
}

// The longest records the counts allow fit the reader's 526 characters; a
// line longer than its count says is read only as far as the count goes
// and then refused, before anything is sent.
TEST(PFRecordReaderTest, NoRecordGrowsPastItsLimitAndAnOverlongLineIsRefused)
{
    testsupport::TempDir dir("pfreader");
    std::string srec = "S1FF0000";
    std::uint8_t sum = 0xFF;
    for (int i = 0; i < 252; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", (i * 5) & 0xFF);
        srec += pair;
        sum = static_cast<std::uint8_t>(sum + ((i * 5) & 0xFF));
    }
    char last[3];
    std::snprintf(last, sizeof last, "%02X", static_cast<unsigned>(0xFF - sum));
    srec += std::string(last) + "\r\n";
    const std::string overlong = ":FF000000" + std::string(1100, '0') + "\r\n";
    struct Case {
        const char* what;
        std::string file;
        std::uint16_t format;
        std::size_t length;  // of the first record; 0 when the reader refuses it
        std::uint32_t scan;
    };
    const Case cases[] = {
        {"HEX of 255 bytes", HexRecord(255), PF_FORMAT_HEX, 523, RPG_OK},
        {"S-record of count 255", srec, PF_FORMAT_SREC, 516, RPG_OK},
        {"binary HEX of 255 bytes", HexRecord(255, false), PF_FORMAT_HEX_BINARY, 523, RPG_OK},
        {"a line of 1111 characters", overlong, PF_FORMAT_HEX, 523, PF_READ_SHORT},
        {"the same as S-record", "S1FF" + std::string(1100, '0') + "\r\n", PF_FORMAT_SREC, 516, PF_READ_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir.Path() / "data.txt";
        std::ofstream(path, std::ios::binary) << c.file;
        PFRecordReader reader;
        ASSERT_TRUE(reader.Open(path.string(), 0));
        ASSERT_EQ(reader.Next(c.format), RPG_OK);
        EXPECT_EQ(reader.Record().size(), c.length);
        EXPECT_LE(reader.Record().size(), PFRecordReader::kMaxRecord);
        EXPECT_EQ(reader.Check(c.format), c.scan);
        PFScanFault fault;
        EXPECT_EQ(PFPreScan(path.string(), c.format, 0, 0, fault), c.scan);
        EXPECT_EQ(fault.record, c.scan == RPG_OK ? 0u : 1u);
    }
}

// The overall progress: the first value only sets the mark, then higher
// values go out, and after 100 the mark starts again.
TEST(PFProgressTest, PublishesRisingValuesAfterTheFirst)
{
    PFProgress progress;
    std::uint32_t out = 0;
    EXPECT_FALSE(progress.Update(10, 10, out));
    EXPECT_FALSE(progress.Update(10, 40, out));
    EXPECT_TRUE(progress.Update(30, 40, out));
    EXPECT_EQ(out, 30u);
    EXPECT_TRUE(progress.Update(80, 35, out));
    EXPECT_EQ(out, 35u);
    EXPECT_TRUE(progress.Update(100, 100, out));
    EXPECT_EQ(out, 100u);
    EXPECT_TRUE(progress.Update(5, 5, out));
    EXPECT_EQ(out, 5u);
}

}  // namespace
