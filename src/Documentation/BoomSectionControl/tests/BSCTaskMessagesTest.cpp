// What section control sends and takes, byte by byte, its settings file, and
// the field's coverage kept across field changes and map support's reports.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "BSCTaskRig.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using namespace bsctest;

const std::vector<Metres> kExterior{{0, 0}, {200, 0}, {200, 100}, {0, 100}};

class BSCMessages : public BSCTaskTest {
protected:
    BDC_ERID Field() const { return catalog->Field(); }
    // Takes what Items() returns and keeps one kind. Items of other kinds are dropped, so two
    // kinds sent by the same command cannot be fetched by two calls in turn.
    std::vector<Received> ItemsOf(std::uint32_t item)
    {
        std::vector<Received> out;
        for (Received& r : Items())
            if (r.Item() == item)
                out.push_back(std::move(r));
        return out;
    }
    // The command's kind stands at byte 20, right after the header. The size is the caller's
    // choice, so a test can also build a command that is too short for its values.
    static Bytes Command(std::uint32_t command, std::size_t size)
    {
        Bytes m = Message(MT_BSC_UI_COMMAND, size);
        Put(m, 20, command);
        return m;
    }
    static std::uint8_t ByteAt(const Received& r, std::size_t at) { return r.bytes[at]; }
};

TEST_F(BSCMessages, TheSectionCommandCarriesEachListedIdsStateAndZeroForIdsNotInTheModel)
{
    Configure({EquipmentSpec{}}, Field());
    BSCDataObject& model = *task->GetModel();
    model.FindSection(1)->commanded = 1;
    model.FindSection(3)->commanded = 1;
    // Throws away what the configuration sent, so that the one message counted below is the one
    // sent by the next call.
    Drain(implements);
    task->SendSectionCommand(11, {1, 2, 99, 3});
    const std::vector<Received> sent = Drain(implements, MT_BSC_SECTION_COMMAND);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& m = sent[0].bytes;
    // An assertion and not an expectation, because the lines below index into the bytes and would
    // read past a shorter message.
    ASSERT_EQ(m.size(), 96u);
    EXPECT_EQ(sent[0].Word(4), 96u);
    EXPECT_EQ(sent[0].Word(12), task->GetQueueId()) << "sent as FdBSCQ";
    EXPECT_EQ(sent[0].Word(20), 100u) << "equipment";
    EXPECT_EQ(sent[0].Word(24), 11u) << "meter";
    EXPECT_EQ(m[28], 4) << "section ids of the meter";
    EXPECT_EQ(m[29], 0) << "control mode";
    // One byte for each id, in the order of the list: 1 is on, 2 is off, 99 is not in the model
    // and gives 0, 3 is on. An unknown id keeps its place, so the states after it do not move up.
    EXPECT_EQ(Bytes(m.begin() + 30, m.begin() + 34), (Bytes{1, 0, 0, 1}));
    EXPECT_TRUE(std::all_of(m.begin() + 34, m.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(BSCMessages, TheLookAheadTimesGoOutAsFloatsAndToTheUserInterfaceAsDoubles)
{
    Configure({EquipmentSpec{}}, Field());
    Drain(implements);
    Items();
    // 56 bytes are the least that hold both times: doubles at 40 and 48, the second ending at 56.
    Bytes command = Command(BSC_COMMAND_LOOK_AHEAD_TIMES, 56);
    Put(command, 40, 2.5);
    Put(command, 48, 0.1);
    Process(command);
    const std::vector<Received> sent = Drain(implements, MT_BSC_LOOK_AHEAD_TIMES);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), 32u);
    EXPECT_EQ(sent[0].Word(20), 100u);
    float on = 0.0f;
    float off = 0.0f;
    // Copied out byte by byte, since a byte buffer may not be read through a float pointer.
    std::memcpy(&on, sent[0].bytes.data() + 24, 4);
    std::memcpy(&off, sent[0].bytes.data() + 28, 4);
    EXPECT_EQ(on, 2.5f);
    // Compared as floats, because 0.1 loses digits on its way from double to float; 2.5 is exact
    // in both. The same 0.1 s read from the settings file would become 0.3.
    EXPECT_FLOAT_EQ(off, 0.1f) << "no lower limit from the user interface";
    const std::vector<Received> shown = ItemsOf(BSC_ITEM_LOOK_AHEAD_TIMES);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].bytes.size(), 56u);
    double shownOn = 0.0;
    std::memcpy(&shownOn, shown[0].bytes.data() + 40, 8);
    EXPECT_DOUBLE_EQ(shownOn, 2.5);
}

// The rows of the table are successive calls on one task, each judged against what the row before
// left behind, so their order matters.
TEST_F(BSCMessages, TheStateGoesToTheUserInterfaceAndMapBasedControlOnlyOnChange)
{
    struct Case {
        std::uint8_t available;
        std::uint8_t mode;
        std::vector<std::uint32_t> items;  // kinds sent, in order
        std::vector<int> mbc;              // states sent to map-based control
    };
    const Case cases[] = {
        {0, 1, {}, {}},  // the first call with available false sends nothing
        {1, 1, {BSC_ITEM_AVAILABLE, BSC_ITEM_SECTION_CONTROL_STATE}, {1}},
        {1, 1, {}, {}},
        {1, 0, {BSC_ITEM_SECTION_CONTROL_STATE}, {0}},
        {0, 1, {BSC_ITEM_AVAILABLE}, {}},  // shown state stays 0
    };
    Items();
    Drain(mbc);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.available) * 10 + c.mode);
        // The state shown is the mode only while control is available. In the last row mode 1
        // without availability still counts as 0, the state sent in the row before, so only the
        // availability goes out.
        task->SendAvailability(c.available, c.mode);
        std::vector<std::uint32_t> kinds;
        for (const Received& r : Items())
            kinds.push_back(r.Item());
        EXPECT_EQ(kinds, c.items);
        std::vector<int> states;
        for (const Received& r : Drain(mbc, MT_BSC_STATUS)) {
            // A header of 20 bytes, then the state in byte 20.
            EXPECT_EQ(r.bytes.size(), 24u);
            states.push_back(r.bytes[20]);
        }
        EXPECT_EQ(states, c.mbc);
    }
}

TEST_F(BSCMessages, ImplementInfoEdgesCountWholeReferenceLengths)
{
    const double widths[] = {240.0, 240.0, 240.0};
    struct Case {
        double referenceLength;
        std::vector<std::int16_t> edges;
        std::int32_t last;
    };
    // Each width is cut to whole reference lengths before the sum is made: 240 / 70 gives 3, so
    // the edges are 3, 6 and 9. Cutting the running total would give 720 / 70 = 10 for the last
    // one. A reference length of 0 gives edges of 0 and no division.
    const Case cases[] = {{30.0, {8, 16, 24}, 24}, {70.0, {3, 6, 9}, 9}, {0.0, {0, 0, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.referenceLength);
        // Empties the queue, so that the item counted below is this case's own.
        Items();
        task->SendImplementInfo(12, 34, 2, 3, widths, c.referenceLength);
        const std::vector<Received> info = Items();
        ASSERT_EQ(info.size(), 1u);
        const Received& m = info[0];
        ASSERT_EQ(m.bytes.size(), 70u);
        EXPECT_EQ(m.Word(4), 70u);
        EXPECT_EQ(m.Word(20), 0u);
        EXPECT_EQ(m.Word(40), 12u);
        EXPECT_EQ(m.Word(44), 34u);
        // The number of widths, the call's fourth argument, goes out ahead of the third one, which
        // follows at 52.
        EXPECT_EQ(m.Word(48), 3u);
        EXPECT_EQ(m.Word(52), 2u);
        EXPECT_EQ(std::int32_t(m.Word(56)), c.last);
        std::vector<std::int16_t> edges(3);
        // The edges are 16-bit numbers, one after the other from byte 60; three of them take 6
        // bytes. The last edge is sent a second time as a 32-bit number at 56.
        std::memcpy(edges.data(), m.bytes.data() + 60, 6);
        EXPECT_EQ(edges, c.edges);
    }
}

TEST_F(BSCMessages, ClearingAllFieldsDeletesEveryCoverageFileOnlyWithAppsData)
{
    // A second field that is never selected, to show that its file goes as well and not just the
    // current field's.
    const BDC_ERID other = catalog->AddField("North");
    auto exists = [](const BDC_ERID& f) {
        return std::filesystem::exists(FSHostPath(BSCBitMap::GetFilePath(f).c_str()));
    };
    // The round without apps data has to come first, because the data stay loaded once they are
    // set.
    for (bool appsData : {false, true}) {
        SCOPED_TRACE(appsData);
        if (appsData)
            SetAppsData(ADAS_DATA_LOADED);
        // Both files are written anew in each round, so what is found afterwards depends on that
        // round's command alone.
        WriteCoverageHeader(Field(), "v1.3\n");
        WriteCoverageHeader(other, "v1.3\n");
        // Puts the task in a state it must leave, so the check below sees the change. It starts
        // again in both rounds, even in the one where the files stay.
        task->SetTaskState(BSC_STATE_RUNNING);
        Bytes command = Command(BSC_COMMAND_CLEAR_COVERAGE, 64);
        Put(command, 40, std::uint32_t(BSC_CLEAR_ALL_FIELDS));
        Process(command);
        EXPECT_EQ(task->GetTaskState(), BSC_STATE_START_FROM_BOUNDARIES);
        EXPECT_EQ(exists(Field()), !appsData);
        EXPECT_EQ(exists(other), !appsData);
    }
}

TEST_F(BSCMessages, CommandsShorterThanTheirLayoutAreIgnored)
{
    Configure({EquipmentSpec{}}, Field());
    Drain(implements);
    // 48 bytes have room for the first time at 40 but not for the second at 48. The command is
    // dropped whole; the time that did arrive is not used.
    Process(Command(BSC_COMMAND_LOOK_AHEAD_TIMES, 48));
    EXPECT_TRUE(Drain(implements).empty());
    // The overlap stands at byte 32, so a command of 32 bytes ends right before it. The percentage
    // stays at its default of 100.
    Process(Command(BSC_COMMAND_COVERAGE_OVERLAP, 32));
    EXPECT_EQ(task->GetCoveragePercent(), 100);
    EXPECT_NE(History().find("BSC: UI command 1 too short - 48 bytes, ignored.\n"), std::string::npos);
    // A producer's message cut short is dropped before its handler.
    Bytes layer = Message(MT_OSM_LAYER_STATUS, 20);
    Process(layer);
    EXPECT_NE(History().find("BSC: Message 0x02010071 too short - 20 bytes, ignored.\n"), std::string::npos);
}

TEST_F(BSCMessages, OnOffAndOverlapCommands)
{
    Configure({EquipmentSpec{}}, Field());
    // Drops the items sent while configuring, so the single state item below is the answer to the
    // command.
    Items();
    Bytes on = Command(BSC_COMMAND_SECTION_CONTROL, 40);
    on[32] = 1;
    Process(on);
    EXPECT_EQ(task->GetSettings().controlMode, 1);
    const std::vector<Received> state = ItemsOf(BSC_ITEM_SECTION_CONTROL_STATE);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].bytes[32], 1);
    // An overlap as the user interface sends it: a whole word at 32.
    for (auto [command, item] : {std::pair{BSC_COMMAND_EXTERIOR_OVERLAP, BSC_ITEM_EXTERIOR_OVERLAP},
                                 std::pair{BSC_COMMAND_INTERIOR_OVERLAP, BSC_ITEM_INTERIOR_OVERLAP},
                                 std::pair{BSC_COMMAND_COVERAGE_OVERLAP, BSC_ITEM_COVERAGE_OVERLAP}}) {
        Bytes m = Command(command, 40);
        // Written as a whole word while the answer is checked as a byte: on a little-endian
        // machine 120 is the byte at 32 and the other three are zero.
        Put(m, 32, std::uint32_t(120));
        Process(m);
        const std::vector<Received> echo = ItemsOf(item);
        ASSERT_EQ(echo.size(), 1u);
        EXPECT_EQ(echo[0].bytes[32], 120) << "stored as given, no clamp";
    }
    // Read again after the loop, to show that each command set its own percentage and none
    // overwrote another's.
    EXPECT_EQ(task->GetExteriorPercent(), 120);
    EXPECT_EQ(task->GetInteriorPercent(), 120);
    EXPECT_EQ(task->GetCoveragePercent(), 120);
}

// No Configure call here, so the model has no equipment. The stored mode stays 0 and the user
// interface gets no state item.
TEST_F(BSCMessages, SwitchingOnWithoutEquipmentIsRefused)
{
    Items();
    Drain(implements);
    Bytes on = Command(BSC_COMMAND_SECTION_CONTROL, 40);
    on[32] = 1;
    Process(on);
    EXPECT_EQ(task->GetSettings().controlMode, 0);
    EXPECT_TRUE(ItemsOf(BSC_ITEM_SECTION_CONTROL_STATE).empty());
    // The implements hear the section control state in every case.
    const std::vector<Received> state = Drain(implements, MT_BSC_SECTION_CONTROL_STATE);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].bytes.size(), 24u);
    // The implements are sent the state that was asked for, 1, and not the stored mode, which is
    // still 0.
    EXPECT_EQ(state[0].bytes[20], 1);
}

TEST_F(BSCMessages, TheDiagnosticsRecordReadsBackWithTheUserInterfacesReader)
{
    AddBoundary(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
    SelectField(Field());
    AnnounceBoundaries();
    Configure({EquipmentSpec{}}, Field());
    Steps(4);
    // Four steps give four records; the last is examined, as it is the latest picture of the task.
    std::vector<Received> sent = Drain(ui, MT_BSC_DIAGNOSTICS);
    ASSERT_EQ(sent.size(), 4u) << "one per step";
    const Received& last = sent.back();
    ASSERT_EQ(last.bytes.size(), 228u);
    EXPECT_EQ(last.Word(4), 228u);
    EXPECT_EQ(last.Word(12), 0u) << "only type and length in the header";
    BSCDiagnosticsRecord read;
    // Reading back with the receiving side's own function ties the writer and the reader together:
    // a field moved in one of them alone shows up here.
    ASSERT_EQ(BSCReadDiagnosticsMessage(last.bytes.data(), last.bytes.size(), read), SC_SUCCESS);
    EXPECT_EQ(read.valid, 1);
    EXPECT_EQ(read.slots[0].equipmentType, 3);
    // The default EquipmentSpec has five sections and the type checked above.
    EXPECT_EQ(read.slots[0].sectionCount, 5);
    EXPECT_EQ(read.slots[0].capable, 1);
    EXPECT_EQ(read.boundaryCount, 1);
    EXPECT_EQ(read.taskState, task->GetTaskState());
    // Starts at a value that cannot be right, so a reader that leaves it untouched is not taken
    // for a distance of 0.
    double distance = -1.0;
    ASSERT_EQ(read.distance.GetValueInUnit(&distance, "ft"), SC_SUCCESS);
    EXPECT_EQ(distance, 0.0);
}

// Positions past the slot's 64 status bytes are not recorded, whatever the
// meters list.
TEST_F(BSCMessages, DecisionStatusesBeyondSixtyFourAreNotRecorded)
{
    // 63 is the last position of a slot. Of the three calls that follow, two name a position past
    // it and one a slot past the second; none may write anything.
    task->RecordDecisionStatus(0, 63, BSC_DECISION_COVERED);
    task->RecordDecisionStatus(0, 64, BSC_DECISION_APPLY);
    task->RecordDecisionStatus(0, 255, BSC_DECISION_APPLY);
    task->RecordDecisionStatus(2, 0, BSC_DECISION_APPLY);
    const BSCDiagnosticsRecord& record = task->GetDiagnosticsRecord();
    EXPECT_EQ(record.status[0][63], BSC_DECISION_COVERED);
    // 63 zeros among 64 bytes: the one status recorded above and nothing else. The second slot
    // must be all zeros.
    EXPECT_EQ(std::count(record.status[0].begin(), record.status[0].end(), 0), 63);
    EXPECT_EQ(std::count(record.status[1].begin(), record.status[1].end(), 0), 64);
}

// A user interface that takes nothing keeps the task waiting 300 ms per item
// at most, and the item is reported lost.
TEST_F(BSCMessages, AnItemTheUserInterfaceCannotTakeIsLogged)
{
    int sent = 0;
    // Nobody reads the queue, so it fills up. The loop ends at the first item refused and so waits
    // just once; the limit of 500 ends it if no item is ever refused.
    while (sent < 500 && task->SendUIItem(BSC_ITEM_AVAILABLE, std::uint8_t{1}))
        ++sent;
    EXPECT_LT(sent, 500) << "the queue holds 400";
    EXPECT_NE(History().find("BSC: Send UI item 7 failed.\n"), std::string::npos);
}

// --- settings ---

class BSCSettingsFile : public BSCTaskTest {
protected:
    static std::filesystem::path Path()
    {
        return FSHostPath(FSGetPath(1, 1, "KX3Applications", "BoomSectionControl.sdm").c_str());
    }
    // Replaces the whole file, heading included. The folder is created first, because opening a
    // file for writing does not create it.
    static void Write(const std::string& text)
    {
        std::filesystem::create_directories(Path().parent_path());
        std::ofstream(Path()) << "[BscSettings]\n" << text;
    }
    // A missing file gives an empty string, so a search for a key in it finds nothing.
    static std::string Read()
    {
        std::ifstream in(Path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    double Seconds(const VariableNumber& n)
    {
        // A conversion that fails leaves -1, which matches none of the expected times.
        double v = -1.0;
        EXPECT_EQ(n.GetValueInUnit(&v, "sec"), SC_SUCCESS);
        return v;
    }
};

TEST_F(BSCSettingsFile, LoadRules)
{
    struct Case {
        const char* what;
        const char* file;  // none when null
        double on, off;
        int mode, exterior, interior, coverage;
    };
    // The values are chosen to differ from the defaults, 100 outside and 0 inside. The legacy skip
    // shows it: 0 gives 0 for the exterior and 1 gives 100 for the interior, so neither result
    // could come from a key that was ignored.
    const Case cases[] = {
        {"no file: the defaults", nullptr, 1.0, 0.6, 0, 100, 0, 100},
        {"0.1 s loads as 0.3", "LookAheadOnTime = 0.1\nLookAheadOffTime = 2.5\nControlMode = 1\n", 0.3, 2.5, 1, 100,
         0, 100},
        {"a legacy skip without its percentage", "ExteriorBndMinSkip = 0\nInteriorBndMinSkip = 1\n", 1.0, 0.6, 0, 0,
         100, 100},
        {"a percentage beside its legacy key wins", "ExteriorBndMinSkip = 0\nExteriorBoundaryPercentOverlap = 40\n",
         1.0, 0.6, 0, 40, 0, 100},
        {"250 loads as 100", "CoveragePercentOverlap = 250\nInteriorBoundaryPercentOverlap = 7\n", 1.0, 0.6, 0, 100,
         7, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case, not just overwritten, as the first case needs the file to be
        // absent.
        std::filesystem::remove(Path());
        if (c.file != nullptr)
            Write(c.file);
        // The settings are read while the task starts, so the file has to be in place by now.
        StartTask();
        EXPECT_NEAR(Seconds(task->GetSettings().lookAheadOnTime), c.on, 1e-6);
        EXPECT_NEAR(Seconds(task->GetSettings().lookAheadOffTime), c.off, 1e-6);
        EXPECT_EQ(task->GetSettings().controlMode, c.mode);
        EXPECT_EQ(task->GetExteriorPercent(), c.exterior);
        EXPECT_EQ(task->GetInteriorPercent(), c.interior);
        EXPECT_EQ(task->GetCoveragePercent(), c.coverage);
    }
}

TEST_F(BSCSettingsFile, TheStopWritesTheSixKeysAndTheLegacyKeysGo)
{
    std::filesystem::remove(Path());
    Write("ExteriorBndMinSkip = 1\n");
    StartTask();
    EXPECT_EQ(Read().find("ExteriorBndMinSkip"), std::string::npos) << "removed when it is read";
    EXPECT_EQ(task->GetExteriorPercent(), 100);
    // With the file gone, what is found after the stop was written by the stop itself and is not
    // left over from the start.
    std::filesystem::remove(Path());
    // All six keys are written, also those that hold a default.
    task->Stop();
    const std::string text = Read();
    for (const char* line : {"LookAheadOnTime", "LookAheadOffTime", "ControlMode=0",
                             "ExteriorBoundaryPercentOverlap=100", "InteriorBoundaryPercentOverlap=0",
                             "CoveragePercentOverlap=100"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("BndMinSkip"), std::string::npos);
    // What was written loads back.
    StartTask();
    EXPECT_NEAR(Seconds(task->GetSettings().lookAheadOnTime), 1.0, 1e-6);
    EXPECT_NEAR(Seconds(task->GetSettings().lookAheadOffTime), 0.6, 1e-6);
}

TEST_F(BSCSettingsFile, ACommandOf120IsStoredAsGiven)
{
    std::filesystem::remove(Path());
    Bytes m = Message(MT_BSC_UI_COMMAND, 40);
    Put(m, 20, std::uint32_t(BSC_COMMAND_EXTERIOR_OVERLAP));
    // Only the low byte of the value is set here, unlike the whole word of the other overlap test.
    m[32] = 120;
    Process(m);
    EXPECT_EQ(task->GetExteriorPercent(), 120);
    task->Stop();
    EXPECT_NE(Read().find("ExteriorBoundaryPercentOverlap=120"), std::string::npos);
    // Limits apply on loading and not on a command or a save: 120 is used and written, and becomes
    // 100 at the next start.
    StartTask();
    EXPECT_EQ(task->GetExteriorPercent(), 100) << "the load rule clamps it";
}

// --- the field's coverage ---

class BSCCoverage : public BSCTaskTest {
protected:
    BDC_ERID Field() const { return catalog->Field(); }
    bool FileOf(const BDC_ERID& f) const
    {
        return std::filesystem::exists(FSHostPath(BSCBitMap::GetFilePath(f).c_str()));
    }
    // A square of 400 inches that begins just before the grid's centre at 316416. Its position is
    // fixed, so it can be marked before there is a field or a start point.
    void Cover() { ASSERT_TRUE(task->GetBitMap()->MarkSectionCoverage(SweptRectangle(316400, 316400, 316800, 316800))); }
    std::string FileText(const BDC_ERID& f) const
    {
        return testsupport::ReadFileBytes(FSHostPath(BSCBitMap::GetFilePath(f).c_str()));
    }
    // The file's eight lines before the coverage, and its lines after "BND".
    static std::string HeadOf(const std::string& file)
    {
        std::size_t at = 0;
        // Each search after the first begins one past the newline just found, or it would find the
        // same one again. A file with fewer than eight lines ends the loop early and gives an
        // empty string.
        for (int line = 0; line < 8 && at != std::string::npos; ++line)
            at = file.find('\n', at + (line == 0 ? 0 : 1));
        return at == std::string::npos ? std::string() : file.substr(0, at + 1);
    }
    static std::string BoundariesOf(const std::string& file)
    {
        // Searches from the end, so bytes in the coverage that happen to read the same are passed
        // over. "none" means that the marker is missing, an empty string that no boundaries follow
        // it.
        const std::size_t at = file.rfind("BND\n");
        return at == std::string::npos ? std::string("none") : file.substr(at + 4);
    }
    // A field with its boundaries, coverage loaded, and ground covered.
    void Run()
    {
        // The order is that of a field being opened: apps data, boundaries, field, the
        // announcement, equipment. Then the task is stepped until it runs. Coverage is marked
        // last, so it is not lost to the loading on the way there.
        SetAppsData(ADAS_DATA_LOADED);
        AddBoundary(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
        SelectField(Field());
        AnnounceBoundaries();
        Configure({EquipmentSpec{}}, Field());
        Steps(6);
        ASSERT_EQ(task->GetTaskState(), BSC_STATE_RUNNING);
        Cover();
    }
};

TEST_F(BSCCoverage, AFieldChangeSavesTheOldFieldsCoverageAndStartsAgain)
{
    Run();
    const BDC_ERID other = catalog->AddField("North");
    SelectField(other);
    EXPECT_TRUE(FileOf(Field()));
    // The ground was covered in the old field, so no file may appear under the new field's id.
    EXPECT_FALSE(FileOf(other));
    EXPECT_TRUE(task->GetBitMap()->IsEmpty());
    EXPECT_TRUE(task->GetBoundaryInterface()->GetBoundaries().empty());
    EXPECT_EQ(task->GetTaskState(), BSC_STATE_WAIT_FOR_FIELD);
    EXPECT_EQ(task->GetLastFieldId(), other);
    // The file holds the start point it was made with.
    IPoint* origin = task->GetGridOrigin();
    const double x = origin->GetX();
    const double y = origin->GetY();
    double latitude = 0.0;
    // The origin still holds the old field's start point. It is wiped so that the values compared
    // below can only have come from the file.
    origin->SetXY(0.0, 0.0);
    ASSERT_EQ(task->ReadStartPointFromFile(Field(), origin, latitude), SC_SUCCESS);
    EXPECT_NEAR(origin->GetX(), x, 1e-3);
    EXPECT_NEAR(origin->GetY(), y, 1e-3);
    // The latitude of the field's middle, 45 + 50 / 111132 = 45.000450. The file keeps six
    // decimals, hence the wide tolerance.
    EXPECT_NEAR(latitude, Latitude({0, 50}), 1e-5);
}

// A start point read from a field's file is saved again digit for digit,
// restart after restart: the tasks' threads round toward zero, which would
// take one off the last digit of every number at each read and write.
TEST_F(BSCCoverage, AStartPointReadFromTheFileIsSavedAgainDigitForDigit)
{
    const char* const starts[] = {
        "-289004259.800040\n196571781.642597\n45.000269\n",  // a field at 93 W
        "-1000.000001\n-2000.999999\n-33.868820\n",
        "316416.100000\n316416.300000\n0.700000\n",
        "1580000000.000001\n-1580000000.999999\n89.999999\n",
        "0.000001\n12345.678905\n-0.000001\n",
    };
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        StartTask();
        // Five lines ahead of the three of the start point make the eight that HeadOf returns, so
        // the two texts can be compared whole.
        const std::string head = std::string("v1.3\n256\n206\n206\n16\n") + start;
        WriteCoverageHeader(Field(), head);
        // The second round reads what the first one saved, so a loss that appears only in a
        // written and reread number is caught as well.
        for (int save = 0; save < 2; ++save) {
            Run();
            // Shows that the start point was taken from the file. Computed from the boundaries it
            // would say nothing about reading.
            EXPECT_NE(History().find("BSC: Loading field start point from bitmap file succeeded.\n"),
                      std::string::npos);
            ASSERT_EQ(task->SaveCoverage(), SC_SUCCESS);
            EXPECT_EQ(HeadOf(FileText(Field())), head) << "save " << save;
            // The next start reads what this one saved.
            task->Terminate();
            // Destroyed before the next one is made; a plain assignment would build the new task
            // while the old one still exists.
            task.reset();
            // Emptied so that the message about the start point, looked for in the next round, is
            // the new task's.
            BSC_DebugHistory().ResetAndStart();
            task = std::make_unique<Probe>();
            ASSERT_EQ(task->InitializeTask(), 0u);
        }
    }
}

// The boundary lines in a field's file are the field's boundaries whenever
// it is saved: also when the apps data go, while the recording task saves,
// empties or moves its collection at the same time.
TEST_F(BSCCoverage, EverySaveOfAFieldWritesItsBoundaries)
{
    Run();
    ASSERT_EQ(task->SaveCoverage(), SC_SUCCESS);
    // Saved while nothing disturbs the collection, this is the text that each case below must give
    // again.
    const std::string boundaries = BoundariesOf(FileText(Field()));
    ASSERT_EQ(boundaries.substr(0, 4), "1\n4\n") << "one exterior of four points";

    const BDC_ERID other = catalog->AddField("North");
    struct Case {
        const char* what;
        std::function<void()> recordingTask;
    };
    const Case cases[] = {
        {"busy with its collection", [&] { holder->busy.store(1); }},
        {"its collection emptied", [&] {
             collection->GetActiveList().clear();
             collection->SetFieldId(BDC_ERID());
         }},
        {"its collection of another field", [&] { collection->SetFieldId(other); }},
        {"its collection gone", [&] { holder->collection = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartTask();
        Run();
        // The disturbance comes after the task has taken the boundaries and before the save, so
        // the save has to use the task's own copy.
        c.recordingTask();
        // Unloading the apps data makes the task save the field without a call of SaveCoverage.
        SetAppsData(ADAS_UNLOADING);
        EXPECT_EQ(BoundariesOf(FileText(Field())), boundaries);
    }
    // What a save writes follows the boundaries as they change.
    StartTask();
    Run();
    AddBoundary(BR_Boundary::BOUNDARY_TYPE_INTERIOR, {{50, 40}, {60, 40}, {60, 50}});
    AnnounceBoundaries();
    // Made busy after the announcement: the second boundary has already been copied, and the save
    // writes two although the collection cannot be read.
    holder->busy.store(1);
    SetAppsData(ADAS_UNLOADING);
    EXPECT_EQ(BoundariesOf(FileText(Field())).substr(0, 4), "2\n4\n");
    // A field whose boundaries the task never had gets none, and never
    // another field's.
    StartTask();
    // The collection names another field before the task ever looks at it, so its boundaries are
    // not taken for this field. The file then has the marker with nothing after it.
    collection->SetFieldId(other);
    Run();
    SetAppsData(ADAS_UNLOADING);
    EXPECT_EQ(BoundariesOf(FileText(Field())), "");
}

TEST_F(BSCCoverage, NothingIsSavedWithoutAStartPointOrWithoutAppsData)
{
    SetAppsData(ADAS_DATA_LOADED);
    SelectField(Field());
    Cover();
    EXPECT_EQ(task->SaveCoverage(), SC_FAIL) << "the grid origin is still (0, 0)";
    EXPECT_FALSE(FileOf(Field()));
    // One coordinate other than zero is enough to count as a start point; only (0, 0) stands for
    // none. With that settled, the next refusal comes from the missing apps data alone.
    task->m_gridOrigin->SetXY(1.0, 0.0);
    SetAppsData(ADAS_NO_DATA_LOADED);
    EXPECT_EQ(task->SaveCoverage(), SC_FAIL);
    EXPECT_FALSE(FileOf(Field()));
    SetAppsData(ADAS_DATA_LOADED);
    EXPECT_EQ(task->SaveCoverage(), SC_SUCCESS);
    EXPECT_TRUE(FileOf(Field()));
}

TEST_F(BSCCoverage, LayerReportZeroEmptiesTheBitmapAndOneLoadsTheFile)
{
    Run();
    // The file has to exist before the reports: a report of 1 loads it, and the report of 0
    // empties the bitmap in memory but leaves the file.
    ASSERT_EQ(task->SaveCoverage(), SC_SUCCESS);
    SendByte(MT_OSM_LAYER_STATUS, 0);
    EXPECT_TRUE(task->GetBitMap()->IsEmpty());
    EXPECT_NE(History().find("HandleOSMLayerStatusMessage: OSM failed to load layer, clearing BSC bitmap in memory\n"),
              std::string::npos);
    SendByte(MT_OSM_LAYER_STATUS, 1);
    EXPECT_FALSE(task->GetBitMap()->IsEmpty());
    // Integer division gives cell 26375 in both directions, which lies inside the square from
    // 316400 to 316800 that Run covered.
    EXPECT_TRUE(task->GetBitMap()->IsCellCovered(316500 / 12, 316500 / 12));
    // The map's report reaches the task before the start command too.
    Bytes report = Message(MT_OSM_LAYER_STATUS, 24);
    const IPCMessage message(report.data(), report.size());
    EXPECT_TRUE(task->AcceptMessage(&message));
}

} // namespace
