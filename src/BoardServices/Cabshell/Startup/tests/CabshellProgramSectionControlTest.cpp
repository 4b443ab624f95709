// Section control on the run page and the machine's direction.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// A report of the section control task, as it sends it to the user
// interface: the kind at byte 20, a value at 32, a layout's fields from 40.
Bytes SectionControlReport(std::uint32_t kind, std::uint32_t value, const std::vector<std::int32_t>& layout = {},
                           const std::vector<std::uint16_t>& edges = {})
{
    const std::uint32_t length = layout.empty() ? 40 : std::uint32_t(60 + 2 * edges.size());
    Bytes bytes(length, 0);
    const std::uint32_t type = MT_BSC_UI_UPDATE;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + 20, &kind, 4);
    if (layout.empty())
        std::memcpy(bytes.data() + 32, &value, 4);
    else
        std::memcpy(bytes.data() + 40, layout.data(), 4 * std::min<std::size_t>(layout.size(), 5));
    for (std::size_t i = 0; i < edges.size(); ++i)
        std::memcpy(bytes.data() + 60 + 2 * i, &edges[i], 2);
    return bytes;
}

bool PostToTheUserInterface(const Bytes& bytes)
{
    const std::uint32_t queue = MsgQFindByName("UIKX3Task");
    return queue != 0 && MsgQSend(queue, bytes.data(), std::uint32_t(bytes.size()), -1, 0) == 0;
}

// The sprayer's row as the terminal holds it: shown, with its 16 sections,
// and which of their triangles are filled (one character each).
std::string SprayerRowInTheTerminal(std::uint16_t poolId)
{
    VT& vt = TheVT();
    vt.MessageLock().Take();
    std::string lit;
    const VTObjectPool* display = vt.GetObjectPool(poolId);
    const auto* row = display != nullptr ? dynamic_cast<const VTContainer*>(display->FindObject(4247)) : nullptr;
    if (row != nullptr && !row->IsHidden())
        for (const VTObjectRef& child : row->GetChildren())
            if (const auto* triangle = dynamic_cast<const VTPolygon*>(display->FindObject(child.objectId)))
                lit += triangle->GetFillAttributesId() == 0xFFFF ? '.' : '#';
    vt.MessageLock().Give();
    return lit;
}

}  // namespace

// The run page's section bar on the display's own terminal, fed as the
// section control task feeds it: a 16-section sprayer's layout, section
// control on and every other section applying draw the row with every other
// triangle lit; the machine beyond the field's limit brings the section
// control warning over it.
TEST(CabshellProgram, TheSectionControlTasksReportsDrawTheSectionBarOnTheRunPage)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    testsupport::TempDir dir("sectionbar");
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    const AutomatedTestMode testMode;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();

    std::vector<std::uint16_t> edges(16);
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = std::uint16_t(50 * (i + 1));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(0, 0, {3, 0, 16, 0, 800}, edges)));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(3, 1)));
    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(10, 0x5555)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SprayerRowInTheTerminal(displayPool) == "#.#.#.#.#.#.#.#."; }, 30s))
        << SprayerRowInTheTerminal(displayPool);
    ExpectSnapshotMatchesGolden(dir, "section_bar_sprayer.png");

    ASSERT_TRUE(PostToTheUserInterface(SectionControlReport(12, 2)));
    ASSERT_TRUE(testsupport::WaitFor([] { return InFront(pool::GenericWarningMask); }, 30s))
        << testsupport::HistoryText(DisplayServicesHistory());
    ExpectSnapshotMatchesGolden(dir, "section_bar_too_far_from_the_field.png");
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

namespace {

// A receiver with RTK corrections on the program's first serial port, on its
// own clock: a fix (GGA of quality 4, GSA and RMC) every 100 ms along the
// route it is given, then standing where the route ended. On a straight
// stretch its clock may run a whole number of times faster than the wall
// clock, where what a test checks there is where the program switches, not
// how long it takes: the program takes the fixes as they come, with the
// speed they report. Turns go in real time: the program reads the yaw rate
// from the time between the fixes.
class TenHertzReceiver {
public:
    struct Pose {
        fieldtest::Metres at;
        double course;  // compass degrees
        double kmh;
        unsigned pace = 1;  // receiver seconds per second of the wall clock
    };

    explicit TenHertzReceiver(testsupport::PtyPair& line, Pose start) : m_line(line), m_last(start)
    {
        m_last.kmh = 0.0;
        m_thread = std::thread([this] { Run(); });
    }
    // On the clock of a program of its own instead, as the program's clock
    // shows it: a fix every 100 ms of the program's time however fast or
    // slow that runs, from when the clock first shows.
    TenHertzReceiver(testsupport::PtyPair& line, Pose start, const SharedProgramClock& clock)
        : m_line(line), m_last(start), m_programClock(&clock)
    {
        m_last.kmh = 0.0;
        m_thread = std::thread([this] { Run(); });
    }
    ~TenHertzReceiver()
    {
        m_stop = true;
        m_thread.join();
    }
    TenHertzReceiver(const TenHertzReceiver&) = delete;
    TenHertzReceiver& operator=(const TenHertzReceiver&) = delete;

    // Straight on from where the route ends, that many times faster than
    // the wall clock.
    void DriveTo(fieldtest::Metres to, double kmh, unsigned pace = 1)
    {
        std::lock_guard lock(m_lock);
        const fieldtest::Metres from = m_end.value_or(m_last).at;
        const double length = std::hypot(to.east - from.east, to.north - from.north);
        double course = std::atan2(to.east - from.east, to.north - from.north) * 180.0 / M_PI;
        if (course < 0.0)
            course += 360.0;
        const double step = kmh / 3.6 * 0.1;
        for (double d = step; d <= length + 1e-9; d += step) {
            const double t = d / length;
            m_route.push_back({{from.east + t * (to.east - from.east), from.north + t * (to.north - from.north)},
                               course, kmh, pace});
        }
        m_end = m_route.back();
    }
    // Half a circle to the left or right, onto the parallel pass the
    // diameter away.
    void UTurn(double diameter, double kmh, bool left)
    {
        std::lock_guard lock(m_lock);
        const Pose from = m_end.value_or(m_last);
        const double heading = from.course * M_PI / 180.0;
        const double r = diameter / 2.0;
        const double side = left ? 1.0 : -1.0;
        // The centre lies to that side of the course.
        const fieldtest::Metres centre{from.at.east - side * r * std::cos(heading),
                                       from.at.north + side * r * std::sin(heading)};
        const double a0 = std::atan2(from.at.north - centre.north, from.at.east - centre.east);
        const int steps = static_cast<int>(M_PI * r / (kmh / 3.6 * 0.1));
        for (int i = 1; i <= steps; ++i) {
            const double turned = M_PI * i / steps;
            double compass = (heading - side * turned) * 180.0 / M_PI;
            while (compass < 0.0)
                compass += 360.0;
            while (compass >= 360.0)
                compass -= 360.0;
            const double a = a0 + side * turned;
            m_route.push_back({{centre.east + r * std::cos(a), centre.north + r * std::sin(a)}, compass, kmh});
        }
        m_end = m_route.back();
    }
    // True once every fix of the route went out.
    bool Arrived()
    {
        std::lock_guard lock(m_lock);
        return m_route.empty();
    }
    fieldtest::Metres Where()
    {
        std::lock_guard lock(m_lock);
        return m_last.at;
    }

private:
    Pose Next()
    {
        std::lock_guard lock(m_lock);
        if (!m_route.empty()) {
            m_last = m_route.front();
            m_route.pop_front();
        } else {
            m_last.kmh = 0.0;
            m_last.pace = 1;
            m_end.reset();
        }
        return m_last;
    }
    void Run()
    {
        if (m_programClock != nullptr) {
            RunOnTheProgramsClock();
            return;
        }
        auto next = std::chrono::steady_clock::now();
        unsigned tenth = 0;
        while (!m_stop) {
            const Pose pose = Next();
            m_line.Send(NmeaFix(fieldtest::At(pose.at), tenth++, pose.course, pose.kmh / 1.852, 4));
            m_line.Receive();
            next += 100ms / pose.pace;
            std::this_thread::sleep_until(next);
        }
    }

    // Looks at the program's clock about once in each of its 2 ms ticks at
    // a pace of eight: a fix goes out at most a tick or so late, and the
    // next is due 100 ms after when this one was due, not after it went.
    void RunOnTheProgramsClock()
    {
        std::optional<std::uint32_t> start;
        while (!m_stop && !(start = m_programClock->Now()))
            std::this_thread::sleep_for(250us);
        double due = 0.0;  // the next fix's time, in ms of the program's clock from the start
        unsigned tenth = 0;
        while (!m_stop) {
            const Pose pose = Next();
            m_line.Send(NmeaFix(fieldtest::At(pose.at), tenth++, pose.course, pose.kmh / 1.852, 4));
            m_line.Receive();
            due += 100.0 / pose.pace;
            while (!m_stop && double(m_programClock->Now().value_or(*start) - *start) < due)
                std::this_thread::sleep_for(250us);
        }
    }

    testsupport::PtyPair& m_line;
    std::mutex m_lock;
    std::deque<Pose> m_route;
    Pose m_last;
    std::optional<Pose> m_end;
    const SharedProgramClock* m_programClock = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Whether the states of the commands show the patterns in that order, each
// as one run of commands or more.
bool ShowsInOrder(const std::vector<std::string>& states, const std::vector<std::string>& patterns)
{
    std::size_t p = 0;
    for (const std::string& s : states)
        if (p < patterns.size() && s == patterns[p])
            ++p;
    return p == patterns.size();
}

std::string Joined(const std::vector<std::string>& states)
{
    std::string text;
    for (const std::string& s : states)
        text += s + " ";
    return text;
}

// The field: its 100 x 60 m exterior recorded as the boundary pages record it,
// driven around at 10 km/h by a receiver whose fixes the in-process program's
// recording task takes one by one.
constexpr double kFieldEast = 100.0;

constexpr double kFieldNorth = 60.0;

void RecordTheField(const std::filesystem::path& root, testsupport::PtyPair& receiver, BDC_ERID& field)
{
    using fieldtest::At;
    BoardPower power;
    InProcessProgram program(root, power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BR_BL_TASK));
    BDC_ERID client, farm;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewClient("Hansen", client);
        setup->NewFarm(client, "Home", farm);
        setup->NewField(farm, "Sprayed", field);
    }
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(1, client, farm, field));
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcDataRulesQ", "AcBoundRecordQ", "UIKX3Task"},
        [] {
            return testsupport::HistoryText(BR_DebugHistory()).find("SetField() : Assigning default values") !=
                   std::string::npos;
        },
        60000));
    ASSERT_NO_FATAL_FAILURE(ChooseAnExteriorAtTheReceiver());
    const std::vector<fieldtest::Metres> corners = {{0, 0}, {kFieldEast, 0}, {kFieldEast, kFieldNorth}, {0, kFieldNorth}};
    {
        PacedReceiver paced(receiver, MT_SYSTEM_GPS_DATA, "AcBoundRecordQ", true);
        unsigned tenth = 0;
        bool positioned = false;
        for (int attempt = 0; attempt < 20 && !positioned; ++attempt) {
            for (int fix = 0; fix < 5; ++fix) {
                paced.Send(program, NmeaFix(At(corners[0]), tenth, 90.0, 0.0, 4), fieldtest::Latitude(corners[0]),
                           fieldtest::Longitude(corners[0]));
                tenth += 2;
            }
            DriveUntilLogged(
                program, {"AcGpsDecodeQ", "AcBoundRecordQ", "UIKX3Task"},
                [&] {
                    positioned =
                        testsupport::HistoryText(UITraceLog()).find("MT_BR_UI_NOTIFICATION kind 4 state 0 reasons 1") !=
                        std::string::npos;
                    return true;
                },
                5000);
        }
        ASSERT_TRUE(positioned) << testsupport::HistoryText(UITraceLog());
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_RECORD));
        constexpr double kKnots = 10.0 / 1.852;
        for (const RingFix& fix : AroundTheRing(corners, 2.0)) {
            ASSERT_TRUE(paced.Send(program, NmeaFix(At(fix.at), tenth, fix.course, kKnots, 4),
                                   fieldtest::Latitude(fix.at), fieldtest::Longitude(fix.at)));
            tenth += 2;
        }
        ASSERT_NO_FATAL_FAILURE(SendBoundaryRecordingRequest(BR_REQUEST_FINISH));
        ASSERT_TRUE(DriveUntilLogged(
            program, {"AcBoundRecordQ", "UIKX3Task"},
            [&] {
                return testsupport::HistoryText(UITraceLog()).find("MT_BR_UI_NOTIFICATION kind 1 code 5") !=
                       std::string::npos;
            },
            60000))
            << testsupport::HistoryText(BR_DebugHistory());
        paced.Unsubscribe();
    }
    ASSERT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The same in a process of its own, whose failures its exit status reports:
// the program's catalogues are made once per process, and each spraying run
// after it starts the program in a process of its own from this one. The
// name of the field's coverage file comes back through a file.
void RecordTheFieldApart(const testsupport::TempDir& dir, testsupport::PtyPair& receiver, std::string& coverageName)
{
    const std::filesystem::path named = dir.Path() / "coverage_name";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BDC_ERID field;
        RecordTheField(dir.Path() / "root", receiver, field);
        if (!::testing::Test::HasFailure())
            testsupport::WriteFileBytes(named, BSCBitMap::GetFileName(field));
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    const bool ended = testsupport::WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 300s, 20ms);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the field's recording did not end";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the field's recording failed (its output is above)";
    coverageName = testsupport::ReadFileBytes(named);
    ASSERT_FALSE(coverageName.empty());
}

// Passes at a self-propelled sprayer's working speed; turns slower.
constexpr double kPassKmh = 25.0;

constexpr double kTurnKmh = 8.0;

// The program on the data root with the simulated six-section sprayer and
// the receiver standing at start, keeping to the program's clock.
struct SprayingRun {
    SprayingRun(const testsupport::TempDir& dir, const std::filesystem::path& root,
                const std::vector<std::string>& sprayerArgs, const char* log, testsupport::PtyPair& receiver,
                TenHertzReceiver::Pose start)
        : cabshell(dir, root, programClock, dir.Path() / log), booted(cabshell.WaitFor("SystemManager: Boot completed")),
          sprayer(dir.Path() / log, sprayerArgs), gps(receiver, start, programClock)
    {
    }
    // Once the sprayer is known and the field's grid is set, section control
    // commands it, every section off while the machine stands.
    bool Commanded()
    {
        return programClock.Ok() && booted && testsupport::WaitFor([&] { return !Commands().empty(); }, 180s);
    }
    std::vector<std::string> Commands() const { return SectionCommands(sprayer.Log()); }
    std::string Logs() const { return sprayer.Log() + cabshell.Log(); }

    SharedProgramClock programClock;
    HurriedCabshell cabshell;
    bool booted;
    BackgroundProgram sprayer;
    TenHertzReceiver gps;
};

// Section control on: the operator's setting as the settings page keeps it.
void SwitchSectionControlOn(const std::filesystem::path& root)
{
    testsupport::WriteFileBytes(root / "NAND Flash/sys/DATA/KX3Applications/BoomSectionControl.sdm",
                                "[BscSettings]\nControlMode = 1\n");
}

}  // namespace

// Section control in the running program: a field with a recorded exterior,
// a simulated six-section sprayer on the implement bus and an RTK receiver.
// The sprayer is switched on over open ground, its three sections over the
// first pass are off on the return pass, and all go off before the machine
// leaves the field. The coverage is kept in the field's file at a stop,
// comes back with the start point after a restart, and a kill loses only
// what was covered since the last start.
TEST(CabshellProgram, SectionControlSwitchesASimulatedSprayerOverCoveredGroundAndAtTheBoundary)
{
    testsupport::TempDir dir("bscprogram");
    const std::filesystem::path root = dir.Path() / "root";
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    std::string coverageName;
    ASSERT_NO_FATAL_FAILURE(RecordTheFieldApart(dir, receiver, coverageName));
    const std::filesystem::path coverage = root / "NAND Flash/apps/NRV/BoomSectionControl" / coverageName;

    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    SwitchSectionControlOn(root);
    const std::vector<std::string> sprayerArgs =
        ImplementSimArgs(sim, program, {"--family", "sprayer", "--sections", "6", "--width", "3000"});
    const std::filesystem::path debugFiles = root / "NAND Flash/apps/DebugFiles";
    const auto dump = [&] {
        std::error_code ec;
        std::filesystem::remove_all(debugFiles, ec);
        return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 ? AllDebugFiles(debugFiles) : std::string();
    };
    // The first pass east along the field's south half, a U-turn to the left
    // onto the return pass 8 m further north (the boom is 18 m wide), and the
    // return pass west, out of the field.
    const TenHertzReceiver::Pose passStart{{10.0, 15.0}, 90.0, 0.0};
    const TenHertzReceiver::Pose returnStart{{85.0, 23.0}, 270.0, 0.0};
    const std::string kAllOn = "111111", kAllOff = "000000", kNorthHalfOn = "000111";
    std::string saved;
    {
        SprayingRun run(dir, root, sprayerArgs, "sprayer1.log", receiver, passStart);
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        // Read before the drive: every section off logs on each run-time
        // update, and the history keeps only its last thousand lines.
        const std::string shown = dump();
        EXPECT_NE(shown.find("BSC: Reading field start point from boundary file succeeded."), std::string::npos);
        EXPECT_NE(shown.find("Copying boundaries..."), std::string::npos);
        EXPECT_NE(shown.find("Grid created valid: 1"), std::string::npos);
        // Passes and turns alike a fix every 100 ms of the program's clock:
        // section control reads the yaw rate from the time between fixes, and
        // the look-ahead from their speed, as on a drive at the wall clock's
        // pace.
        run.gps.DriveTo({85.0, 15.0}, kPassKmh);
        run.gps.UTurn(8.0, kTurnKmh, true);
        run.gps.DriveTo({-15.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.Commands().back() == kAllOff; }, 30s));
        // All on in the first pass; on the return the three sections on the
        // left (south), over the first pass, off; all off once their lines
        // are beyond the exterior.
        EXPECT_TRUE(ShowsInOrder(run.Commands(), {kAllOn, kNorthHalfOn, kAllOff})) << Joined(run.Commands());
        // On west beyond the exterior, stopped while driving: the stop lets
        // go of the field's boundaries and coverage with the machine above
        // its minimum speed, and no section may be switched on by it.
        run.gps.DriveTo({-60.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Where().east < -20.0; }, 30s));
        const std::size_t beforeStop = run.Commands().size();
        run.cabshell.Signal(SIGTERM);
        EXPECT_EQ(run.cabshell.WaitExit(), 0) << run.cabshell.Log();
        const std::vector<std::string> sent = run.Commands();
        for (std::size_t i = beforeStop; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], kAllOff) << "command " << i << " of " << Joined(sent);
        saved = testsupport::ReadFileBytes(coverage);
        ASSERT_FALSE(saved.empty()) << coverage;
    }
    {
        // The return pass again: the sections over the first pass are off
        // from its first fix (the others too, over the return pass's own
        // coverage). Then a U-turn to the right onto a third pass over open
        // ground, where it is killed.
        SprayingRun run(dir, root, sprayerArgs, "sprayer2.log", receiver, returnStart);
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        const std::string shown = dump();
        EXPECT_NE(shown.find("BSC: Loading field start point from bitmap file succeeded."), std::string::npos);
        EXPECT_NE(shown.find("Loaded bitmap successfully:"), std::string::npos);
        run.gps.DriveTo({40.0, 23.0}, kPassKmh);
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        const std::vector<std::string> again = run.Commands();
        for (const std::string& states : again)
            EXPECT_EQ(states.substr(0, 3), "000") << Joined(again);
        run.gps.UTurn(18.0, kTurnKmh, false);
        // On towards the east boundary, so that the machine is still going
        // when it is seen beyond 65 m: standing, every section would be off.
        run.gps.DriveTo({90.0, 41.0}, kPassKmh);
        // Killed with the third pass sprayed from 40 m to 65 m or a little more.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return run.Commands().size() > again.size() && run.Commands().back() == kAllOn &&
                       run.gps.Where().east >= 65.0;
            },
            120s))
            << Joined(run.Commands());
        run.cabshell.Signal(SIGKILL);
        run.cabshell.WaitExit();
    }
    // The file is byte for byte what the stop saved: the killed run saved it
    // again when the sprayer connected, before it covered anything, with the
    // start point it had read from it and the field's boundaries.
    const std::string afterKill = testsupport::ReadFileBytes(coverage);
    std::size_t differsAt = 0;
    while (differsAt < saved.size() && differsAt < afterKill.size() && saved[differsAt] == afterKill[differsAt])
        ++differsAt;
    EXPECT_TRUE(afterKill == saved) << "sizes " << saved.size() << " and " << afterKill.size()
                                    << ", first difference at " << differsAt;
    EXPECT_EQ(saved.substr(saved.rfind("BND\n"), 6), "BND\n1\n") << "the field's one exterior";
    {
        // After the kill the same file loads, and the third pass is open
        // ground again: what the killed run covered is lost.
        SprayingRun run(dir, root, sprayerArgs, "sprayer3.log", receiver, {{40.0, 41.0}, 90.0, 0.0});
        ASSERT_TRUE(run.Commanded()) << run.Logs();
        EXPECT_NE(dump().find("Loaded bitmap successfully:"), std::string::npos);
        run.gps.DriveTo({70.0, 41.0}, kPassKmh);
        double onAt = -1.0;
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                const std::vector<std::string> sent = run.Commands();
                if (std::find(sent.begin(), sent.end(), kAllOn) == sent.end())
                    return false;
                onAt = run.gps.Where().east;
                return true;
            },
            120s))
            << Joined(run.Commands());
        EXPECT_LT(onAt, 55.0) << "the stretch the killed run sprayed is open again " << Joined(run.Commands());
        ASSERT_TRUE(testsupport::WaitFor([&] { return run.gps.Arrived(); }, 120s));
        run.cabshell.Signal(SIGTERM);
        EXPECT_EQ(run.cabshell.WaitExit(), 0) << run.cabshell.Log();
    }
}

// A sprayer that comes onto the bus while the operator is on the run page
// leaves the run page in front: its section bar comes on it.
TEST(CabshellProgram, ASprayerComingOntoTheBusLeavesTheRunPageInFront)
{
    namespace pool = kx3::cormira;
    SectionControlledSprayer run("sprayercomes");
    ASSERT_NO_FATAL_FAILURE(run.StartProgram());
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(run.dir));
    VT& vt = TheVT();
    vt.MessageLock().Take();
    const std::uint16_t displayPool = vt.GetActivePoolId();
    vt.MessageLock().Give();
    ASSERT_NO_FATAL_FAILURE(run.StartSprayer(5));
    EXPECT_TRUE(testsupport::WaitFor([&] { return !SprayerRowInTheTerminal(displayPool).empty(); }, 60s))
        << testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_TRUE(InFront(pool::PerspectiveHomePage)) << vt.GetActiveMaskId();
    run.Stop();
}

// The run page's section bar drawn from what section control makes of the
// maker's simulated sprayer on the implement bus: its five sections, with
// section control switched on in its settings file.
TEST(CabshellProgram, TheRunPagesSectionBarShowsTheSimulatedSprayersFiveSections)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    namespace pool = kx3::cormira;
    // The sprayer modelled and section control on before the run page is
    // asked for.
    SectionControlledSprayer run("sectionbar");
    ASSERT_NO_FATAL_FAILURE(run.Start(5));
    const testsupport::TempDir& dir = run.dir;
    ASSERT_NO_FATAL_FAILURE(ToTheRunPageAfterTheAgreement(dir));
    ExpectSnapshotMatchesGolden(dir, "section_bar_five_sections.png");
    run.Stop();
}

namespace {

// The section bits of each command the simulated rate-controller family
// printed, in order ("0x1F").
std::vector<std::string> RateControllerSectionCommands(const std::string& log)
{
    std::vector<std::string> bits;
    const std::string key = "implement_sim: krc section command meter 1 bits ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        bits.push_back(log.substr(from, log.find('\n', from) - from));
    }
    return bits;
}

}  // namespace

// Section control in the running program with the rate-controller family's
// first sprayer mode on the implement bus: on the field with a recorded
// exterior its five sections are commanded on while the boom is inside and
// off once it is beyond the boundary.
TEST(CabshellProgram, SectionControlSwitchesTheRateControllerFamilysSprayerOnInsideTheFieldAndOffBeyondIt)
{
    testsupport::TempDir dir("krcbscprogram");
    const std::filesystem::path root = dir.Path() / "root";
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PrepareReceiverRoot(root, receiver));
    BDC_ERID field;
    ASSERT_NO_FATAL_FAILURE(RecordTheField(root, receiver, field));

    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    SwitchSectionControlOn(root);
    RunningCabshell cabshell(dir, root.string());
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "krc", "--mode", "0", "--sections", "5", "--width", "3000"}));
    // A pass east along the middle of the field (its 15 m boom from 22.5 m
    // to 37.5 m north), on across the east boundary at 100 m and 60 m
    // beyond it without stopping: standing, every section would be off
    // anyway.
    TenHertzReceiver gps(receiver, {{10.0, 30.0}, 90.0, 0.0});
    ASSERT_TRUE(testsupport::WaitFor([&] { return !RateControllerSectionCommands(controller.Log()).empty(); }, 180s))
        << controller.Log() << cabshell.Log();
    // Three times as fast as the wall clock: the checks are of where the
    // sections switch, with margins of metres for the program's delay.
    gps.DriveTo({85.0, 30.0}, kPassKmh, 3);
    gps.DriveTo({160.0, 30.0}, kPassKmh, 3);
    const auto eastWhenLast = [&](const char* bits) {
        double east = -1.0;
        testsupport::WaitFor(
            [&] {
                const std::vector<std::string> sent = RateControllerSectionCommands(controller.Log());
                if (sent.empty() || sent.back() != bits)
                    return false;
                east = gps.Where().east;
                return true;
            },
            120s);
        return east;
    };
    const double on = eastWhenLast("0x1F");
    EXPECT_GE(on, 10.0) << Joined(RateControllerSectionCommands(controller.Log())) << cabshell.Log();
    EXPECT_LT(on, 85.0) << "not on before the pass's end";
    const double off = eastWhenLast("0x00");
    // Off once the sections' lines, a look-ahead ahead of the boom, are
    // beyond the boundary; seen here within a few metres more of driving.
    EXPECT_GE(off, 90.0) << Joined(RateControllerSectionCommands(controller.Log()));
    EXPECT_LT(off, 155.0) << "off only when the drive stopped";
    const std::vector<std::string> bits = RateControllerSectionCommands(controller.Log());
    EXPECT_TRUE(ShowsInOrder(bits, {"0x1F", "0x00"})) << Joined(bits);
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Arrived(); }, 120s));
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The text the shared popup mask's text shows: the string variable it
// points at.
std::uint16_t PopupTextShown()
{
    VT& vt = TheVT();
    VTHold messages(vt.MessageLock());
    const VTObjectPool* front = vt.GetActivePool();
    const auto* text = front != nullptr ? dynamic_cast<const VTOutputString*>(front->FindObject(1032)) : nullptr;
    return text != nullptr ? text->GetVariableReference() : 0xFFFF;
}

// The boundary pages with section control switching the sprayer, the
// machine driving east along the field's south edge.
class DirectionProgram : public BoundaryPagesProgram {
protected:
    void SetUp() override
    {
        sectionControl = true;
        BoundaryPagesProgram::SetUp();
    }
    // A key touched once a render pass has drawn it: a touch before meets
    // the keys as they were.
    void Press(const std::string& where)
    {
        ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
        ASSERT_NO_FATAL_FAILURE(Touch(where));
    }
    // The machine on east along its line, a fix at a time, until what is
    // waited for shows (the key's change follows the receiver's records).
    bool DriveEastUntil(const std::function<bool()>& shown, int fixes = 60)
    {
        for (int fix = 0; fix < fixes; ++fix) {
            east += 2.0;
            if (!drive->At({east, north}, 90.0, kKnots))
                return false;
            if (shown())
                return true;
        }
        return shown();
    }
    // From the run page's base keys through the shortcuts' home key to the
    // field step, its offsets step and Next: the run page in the boundary's
    // ready state.
    void ToTheBoundaryReadyState()
    {
        namespace pool = kx3::cormira;
        ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
        ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
        ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
        ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
        ASSERT_NO_FATAL_FAILURE(Press(MainPageButton(1, 1)));
        ASSERT_NO_FATAL_FAILURE(OpenTheOffsetsStep());
        ASSERT_TRUE(NextOffered()) << FrontPointer(2896);
        for (int attempt = 0; attempt < 6 && !InFront(pool::PerspectiveHomePage); ++attempt) {
            ASSERT_TRUE(testsupport::WaitFor([] { return TheScreenIsDrawn(); }, 30s));
            ASSERT_NO_FATAL_FAILURE(Touch("--board touch 760 200"));
            testsupport::WaitFor([] { return InFront(pool::PerspectiveHomePage); }, 10s);
        }
        ASSERT_TRUE(InFrontSoon(pool::PerspectiveHomePage)) << testsupport::HistoryText(DisplayServicesHistory());
    }

    double east = 0.0;
    double north = 0.0;
};

}  // namespace

// The operator forces reverse with the shortcuts' direction key while the
// machine drives forward, on the screen's touches alone: the run page says
// "Reverse", and the boundary's Record is refused with a notice and the
// state text naming reverse.
TEST_F(DirectionProgram, AForcedReverseIsSaidAndNamedWhenItRefusesTheBoundarysRecord)
{
    namespace pool = kx3::cormira;
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_NO_FATAL_FAILURE(StandAt(field[0]));
    ASSERT_NO_FATAL_FAILURE(Press(MainPageRunButton()));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::uint16_t displayPool = RunPageMessagePool();

    // Forward, whole; its press forces reverse, which the base state's text
    // then says.
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
    ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(displayPool) == ShownDirectionKey{4412, false}; }))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed;
    ASSERT_NO_FATAL_FAILURE(Press(kDirectionKey));
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(displayPool) == ShownDirectionKey{4413, false}; }))
        << DirectionKeyOf(displayPool).key << " " << DirectionKeyOf(displayPool).greyed << "\n"
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutsBackKey));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    EXPECT_TRUE(DriveEastUntil([&] { return RunPageMessage(displayPool) == pool::TransmissionReverse.id; }, 10))
        << RunPageMessage(displayPool);

    // Record on the boundary's ready keys: refused, with the notice and the
    // state text naming reverse.
    ASSERT_NO_FATAL_FAILURE(ToTheBoundaryReadyState());
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryReadyReversingSoftKeys; }, 10))
        << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
    ASSERT_TRUE(InFrontSoon(pool::GenericPopupMask)) << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_EQ(PopupTextShown(), pool::BoundaryRefusedReverseText.id);
    EXPECT_NE(testsupport::HistoryText(BR_DebugHistory()).find("Resulting state is 0"), std::string::npos)
        << testsupport::HistoryText(BR_DebugHistory());
    ASSERT_NO_FATAL_FAILURE(Touch(TouchAt(82, 432)));
    ASSERT_TRUE(InFrontSoon(pool::PerspectiveHomePage));
    EXPECT_EQ(RunPageMessage(displayPool), pool::BoundaryPausedReverseMessage.id);
    EXPECT_EQ(SoftKeyMaskInTheStatus(), pool::BoundaryReadyReversingSoftKeys.id);
    drive->Unsubscribe();
}

namespace {

// The guidance context of a machine last seen backing up on the course, as
// the business logic saves it, put on the data root before the program
// starts: what the root holds after the restart.
void WriteTheGuidanceContextOfAReverse(const std::filesystem::path& root, float course)
{
    FSSetDataRoot(root.string());
    ContextDataInitialize();
    GuidanceContextData saved;
    PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
    ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &saved);
    store.Load(true);
    saved.lastGear = 1;
    saved.lastHeading = course;
    const StatusCode status = store.Save(true);
    ContextDataShutdown();
    ASSERT_EQ(status, SC_SUCCESS);
}

class ContextReverseProgram : public DirectionProgram {
protected:
    void SetUp() override
    {
        beforeTheStart = [this] { WriteTheGuidanceContextOfAReverse(dir.Path() / "root", 90.0f); };
        DirectionProgram::SetUp();
    }
};

}  // namespace

// A root whose guidance context holds reverse (gear 1) on the course the
// machine then drives forward on, as after the restart: the run
// page says "Reverse", the shortcuts' direction key is offered whole and one
// press gives forward; then the boundary's Record starts the recording
// (state 2) and section control switches a section on over bare ground.
TEST_F(ContextReverseProgram, AReverseKeptFromTheContextIsCorrectedByOnePressAndTheBoundaryAndSectionsThenWork)
{
    namespace pool = kx3::cormira;
    ASSERT_TRUE(InFrontSoon(pool::KXCormiraMain)) << testsupport::HistoryText(DisplayServicesHistory());
    ASSERT_TRUE(WaitUntilLogged(
        {"AcDataRulesQ", "AcBoundRecordQ"},
        [] {
            const std::string history = testsupport::HistoryText(BR_DebugHistory());
            return history.find("Using field: ") != std::string::npos ||
                   history.find("SetField() : Assigning default values") != std::string::npos;
        },
        60s))
        << testsupport::HistoryText(BR_DebugHistory());
    drive = std::make_unique<FieldDrive>(receiver, "AcBoundRecordQ", false, 10);
    ASSERT_TRUE(drive->Stand({east, north})) << running->Output();
    ASSERT_TRUE(FixUntilTheMapsFollowAField(*drive, {east, north}, 90.0))
        << testsupport::HistoryText(MapCoordinates::History());
    // Section control has modelled the sprayer (its detection hurried).
    HurryThroughTheDetection();
    ASSERT_TRUE(WaitUntilLogged(
        {"FdFDSRQ", "FdBSCQ"},
        [] {
            return testsupport::HistoryText(BSC_DebugHistory()).find(" BSC: Implement info: num of section 3\n") !=
                   std::string::npos;
        },
        90s))
        << testsupport::HistoryText(BSC_DebugHistory()) << sprayer->Log();
    AtTheWallClocksPace();
    for (int fix = 0; fix < 3; ++fix) {
        east += 2.0;
        ASSERT_TRUE(drive->At({east, north}, 90.0, kKnots));
    }
    EXPECT_NE(testsupport::HistoryText(GpsDMainLog()).find("Gear (1)and Course Info"), std::string::npos)
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(MainPageRunButton()));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::uint16_t againPool = RunPageMessagePool();
    EXPECT_TRUE(DriveEastUntil([&] { return RunPageMessage(againPool) == pool::TransmissionReverse.id; }, 10))
        << RunPageMessage(againPool);
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutKey));
    ASSERT_TRUE(RunPageWithKeys(pool::ShortcutModeSoftKeys)) << SoftKeyMaskInTheStatus();
    // Reverse, whole: one press gives forward.
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(againPool) == ShownDirectionKey{4413, false}; }, 10))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed;
    ASSERT_NO_FATAL_FAILURE(Press(kDirectionKey));
    ASSERT_TRUE(DriveEastUntil([&] { return DirectionKeyOf(againPool) == ShownDirectionKey{4412, false}; }))
        << DirectionKeyOf(againPool).key << " " << DirectionKeyOf(againPool).greyed << "\n"
        << testsupport::HistoryText(GpsDMainLog());
    ASSERT_NO_FATAL_FAILURE(Press(kShortcutsBackKey));
    ASSERT_TRUE(RunPageWithKeys(pool::RunPageSoftKeys)) << SoftKeyMaskInTheStatus();
    const std::size_t commandsBefore = SectionCommands(sprayer->Log()).size();

    // The boundary's Record now starts the recording (state 2), and a
    // section is switched on.
    ASSERT_NO_FATAL_FAILURE(ToTheBoundaryReadyState());
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryReadySoftKeys; }, 10))
        << SoftKeyMaskInTheStatus();
    ASSERT_NO_FATAL_FAILURE(Press(kFirstSoftKey));
    ASSERT_TRUE(DriveEastUntil([] { return SoftKeyMaskInTheStatus() == pool::BoundaryRecordingSoftKeys; }, 10))
        << SoftKeyMaskInTheStatus() << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_TRUE(WaitUntilLogged(
        {"AcBoundRecordQ"},
        [] { return testsupport::HistoryText(BR_DebugHistory()).find("Resulting state is 2") != std::string::npos; },
        30s))
        << testsupport::HistoryText(BR_DebugHistory());
    EXPECT_TRUE(DriveEastUntil([&] {
        const std::vector<std::string> sent = SectionCommands(sprayer->Log());
        for (std::size_t i = commandsBefore; i < sent.size(); ++i)
            if (sent[i].find('1') != std::string::npos)
                return true;
        return false;
    }, 40))
        << Joined(SectionCommands(sprayer->Log()));
    drive->Unsubscribe();
}
