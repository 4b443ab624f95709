// The headland sequence manager over the program's one setup root: loading
// the stored sequences, editing and storing one, the boundary associations of
// the implement, and learning a sequence from the tractor's reports while
// the track data move the machine by known distances.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_ImplementAutomationSettings.hpp"
#include "BDC/BDC_ImplementDefinition.hpp"
#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "GDRBusinessLogic/SequenceManagerLog.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/TrackDataPublisher.hpp"

#include "SentJournal.hpp"
#include "SequenceSetupRoot.hpp"

namespace {

using gdrbltest::Bytes;
using Image = gdrbltest::RecordImage;
using Recorder = gdrbltest::JournalRecorder;
using Sent = gdrbltest::Journaled;

// Exact by definition. Stored distances are in feet while the manager works in millimetres, so
// -2438.4 mm is stored as -8 ft, and the 100 ft limit on a span is 30480 mm.
constexpr double kMmPerFoot = 304.8;
// 1 mi/h in mm/s: 1609344 mm / 3600 s.
constexpr double kMmPerSecondPerMph = 1609344.0 / 3600.0;

// A function entry of a sequence at an offset of an image.
void PutEntry(Image& image, std::size_t at, std::uint32_t type, std::uint32_t value, double speed, std::int32_t gear,
              double offset)
{
    // An entry takes 32 bytes: type at 0, value at 4, speed at 8, gear at 16 and offset at 24.
    // Bytes 20 to 23 are filler that keeps the offset double on an 8-byte boundary; they are not
    // written here and keep what the image already holds.
    image.Put(at, type).Put(at + 4, value).Put(at + 8, speed).Put(at + 16, gear).Put(at + 24, offset);
}

using Stored = gdrbltest::StoredFunction;

// Drives one manager by handing it raw messages on the test's own thread, then looks at what it
// sent. One recorder per client appends to the shared journal, so the order of messages across
// clients can be checked too. Most tests follow the same path: give the root, take the journal to
// discard the start-up traffic, act, then take it again and compare.
class SequenceManagerTest : public ::testing::Test {
protected:
    // The order matters: the partition is added before the region is created, the setup root is
    // built in that partition, and the types and implement are added to the root after it is
    // initialised.
    void SetUp() override
    {
        FSSetDataRoot(dir.Str());
        BDC_UUID::ForgetGeneratorState();
        region.SetName("AcBdcRegion");
        partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        ASSERT_NE(root, nullptr);
        root->Initialize();
        SequenceManagerLog().ResetAndStart();
        // The recorders are built in a loop of their own before the manager gets their addresses.
        // Growing the vector may move its elements, so a pointer handed out during this loop could
        // dangle after the next emplace_back.
        for (std::uint32_t c = 0; c < SequenceManager::CLIENT_COUNT; ++c) {
            recorders.emplace_back(journal, c);
        }
        for (std::uint32_t c = 0; c < SequenceManager::CLIENT_COUNT; ++c)
            manager.SetClient(static_cast<SequenceManager::Client>(c), &recorders[c]);

        // The ids build on one another: the implement type needs the machine type's id, the model
        // needs the implement type's, and the implement needs both type and model. The lock is
        // held to the end of SetUp.
        BDC_SetupRootLock lock(root);
        root->NewMachineType("tractor", machineType);
        root->NewImplementType("planter", implementType, machineType);
        root->NewImplementModel("implement model 1", implementModel, implementType, nullptr);
        root->NewImplement(implementType, "implement 1", implementName, implementModel);
    }
    // Runs before the fixture's members are destroyed, so the region and partition that hold the
    // root still exist while it is emptied and then destroyed.
    void TearDown() override
    {
        root->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }

    // Processing happens inside this call, so a test can check the journal and the log as soon as
    // it returns.
    void Deliver(const void* m, std::size_t size) { manager.ProcessMessage(IPCMessage(m, size)); }
    // Sends the whole object, trailing padding included, so the length is the full size of the
    // message structure.
    template <typename M>
    void Deliver(const M& m)
    {
        Deliver(&m, sizeof m);
    }
    // Passes the address of the root, not a copy. Sending it again makes the manager load the
    // stored sequences afresh, which tests use to read back what was written.
    void GiveRoot()
    {
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        m.DataObject = root;
        Deliver(m);
    }
    BDC_ERID StoreDefinition(const std::string& name, const std::vector<Stored>& functions)
    {
        return gdrbltest::StoreSequenceDefinition(root, name, functions);
    }
    // Counts in the setup root itself, not in the manager's list, so it proves what was really
    // stored. It takes the root's lock on its own.
    std::size_t DefinitionCount()
    {
        BDC_SetupRootLock lock(root);
        std::vector<BDC_NameIDPair> list;
        root->GetSequenceDefinitionList(list);
        return list.size();
    }
    // Takes no lock: the caller holds a BDC_SetupRootLock while it uses the returned pointer,
    // which refers to an object inside the root. The null start value gives callers something to
    // test when no sequence is found.
    BDC_SequenceDefinition* Definition(const BDC_ERID& id)
    {
        BDC_SequenceDefinition* definition = nullptr;
        root->GetSequence(id, definition);
        return definition;
    }

    // Builds a pages message by hand: type at 0, length at 4, event at 20 and the body from 24,
    // with the rest zero. The size is the larger of 24 + size and length, so a 4-byte body makes
    // 28 bytes. The copy is skipped for an empty body, which may come with a null pointer.
    void UIEvent(std::uint32_t event, const void* body, std::size_t size, std::size_t length = 0)
    {
        Bytes m(std::max<std::size_t>(24 + size, length), 0);
        const std::uint32_t type = MT_GDR_UI_UPDATE, len = static_cast<std::uint32_t>(m.size());
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &len, 4);
        std::memcpy(m.data() + 20, &event, 4);
        if (size != 0)
            std::memcpy(m.data() + 24, body, size);
        Deliver(m.data(), m.size());
    }
    // The id follows four zero bytes of the body, so it lies at byte 28 of a message of 24 + 20 =
    // 44 bytes. The messages announcing an added sequence carry their id at the same place.
    void TagEvent(std::uint32_t event, const BDC_ERID& id)
    {
        std::uint8_t body[20] = {};
        std::memcpy(body + 4, id.GetID(), 16);
        UIEvent(event, body, sizeof body);
    }
    // An undefined id opens a new sequence; the id of a stored one selects that sequence for
    // editing.
    void Select(const BDC_ERID& id) { TagEvent(UI_MA_CURRENT_SEQUENCE_TAGID, id); }
    // State 2 starts learning and 0 ends it. Ending it is also what turns the learned offsets into
    // distances from the last function.
    void Learning(std::uint32_t state) { UIEvent(UI_MA_LEARNING_MODE_STATUS, &state, 4); }
    // Sends the complete record, unused entries included: 24 + 664 = 688 bytes.
    void Save(const SequenceRecord& sequence) { UIEvent(UI_MA_UPDATE_SEQUENCE, &sequence, sizeof sequence); }
    // The transition is an index from 0 to 3, where 0 is entering the headland and 1 is leaving
    // it. The offset is in millimetres, and an undefined id clears the association.
    void Associate(std::uint32_t transition, const BDC_ERID& id, double offset)
    {
        SequenceAssociation a{};
        std::memcpy(a.tagId.data(), id.GetID(), 16);
        a.transition = transition;
        a.offset = offset;
        UIEvent(UI_MA_SEQUENCE_ASSOCIATED, &a, sizeof a);
    }
    // Facilities and authorisation travel in one message type, and the report flag tells which
    // part is meant. The value used in these tests, 0x7E000000, has bits 25 to 30 set, which are
    // the six facility functions.
    void Facilities(std::uint32_t bits)
    {
        auto m = IPCMakeMessage<VehicleFacilitiesMessage>(MT_MA_VEHICLE_FACILITIES);
        m.FacilityBits = bits;
        m.FacilitiesReport = 1;
        Deliver(m);
    }
    // The word is shifted by one against the function bits, because its bit 0 is not a function.
    // To approve function f a test passes f << 1; the word 0x3 therefore approves just function
    // 0x1.
    void Authorisation(std::uint32_t word)
    {
        auto m = IPCMakeMessage<VehicleFacilitiesMessage>(MT_MA_VEHICLE_FACILITIES);
        m.AuthorisationWord = word;
        m.AuthorisationReport = 1;
        Deliver(m);
    }
    // The defaults describe a function that was operated without a fault, so a test names the
    // state or the exit code just where it matters.
    void Report(std::uint32_t bit, std::uint32_t value, double speed = 0.0, std::int32_t gear = 0,
                std::uint32_t state = 0xF0, std::uint32_t exitCode = 192)
    {
        auto m = IPCMakeMessage<FunctionStateAndExitCodeMessage>(MT_MA_FUNCTION_STATEANDEXITCODE);
        m.FunctionBit = bit;
        m.State = state;
        m.ValueCode = value;
        m.Speed = speed;
        m.Gear = gear;
        m.ExitCode = exitCode;
        Deliver(m);
    }
    // The machine driven north of the start by that many mm.
    void DriveTo(double north)
    {
        // The start is a fixed point, so north is measured from there and does not add up over
        // calls: DriveTo(5000) followed by DriveTo(7500) moves the machine by 2500 mm.
        GPSPosition start(GPSPosition::UNITS_MILLIMETRES);
        start.SetLatitude(49.5);
        start.SetLongitude(8.25);
        GPSPosition at(GPSPosition::UNITS_MILLIMETRES);
        // A failure here leaves DriveTo but not the calling test, which goes on with the machine
        // at its previous position.
        ASSERT_TRUE(start.OffsetBy(at, north, 0.0));
        testsupport::TrackDataPublisher::Fix fix;
        at.GetLatitude(fix.latitude);
        at.GetLongitude(fix.longitude);
        const Bytes m = trackData.Publish(fix);
        Deliver(m.data(), m.size());
    }
    // Copies the journal and then empties it, so the next call returns just what was sent in
    // between. Clearing the vector in place keeps it the one that the recorders write to.
    std::vector<Sent> Take()
    {
        auto out = journal;
        journal.clear();
        return out;
    }
    // For a pages message the kind is the event number, for the others it is the message type, so
    // both sorts can be compared in one list.
    static std::vector<std::uint32_t> Kinds(const std::vector<Sent>& sent)
    {
        std::vector<std::uint32_t> kinds;
        for (const Sent& s : sent)
            kinds.push_back(s.Kind());
        return kinds;
    }
    // Keeps the order of sending, which lets tests match the n-th result to the n-th action.
    static std::vector<Sent> OfKind(const std::vector<Sent>& sent, std::uint32_t kind)
    {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.Kind() == kind)
                out.push_back(s);
        return out;
    }
    // Reads the entries of an update message: entry i starts at 48 + 32 * i and has its offset 24
    // bytes further on, so entry 1 has its type at 80 and its offset at 104. A type of zero marks
    // the first unused entry and ends the walk.
    static std::vector<double> Offsets(const Sent& update)
    {
        std::vector<double> offsets;
        for (std::size_t i = 0; i < SEQUENCE_MAX_FUNCTIONS && update.Word(48 + 32 * i) != 0; ++i)
            offsets.push_back(update.Double(48 + 32 * i + 24));
        return offsets;
    }
    std::string Log() { return testsupport::HistoryText(SequenceManagerLog()); }

    // A new sequence opened for learning, with the six facility functions approved.
    void StartLearning()
    {
        // The journal is emptied last, so a test that starts from here sees none of the messages
        // caused by loading, approving, selecting or starting to learn.
        GiveRoot();
        Facilities(0x7E000000);
        Select(BDC_ERID());
        Learning(2);
        Take();
    }

    // Members are destroyed in reverse order of declaration. The manager comes last and so goes
    // first, while the recorders it points to and the journal behind them still exist.
    testsupport::TempDir dir{"sequences"};
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    BDC_SetupRoot* root = nullptr;
    BDC_ERID machineType, implementType, implementModel, implementName;
    std::vector<Sent> journal;
    std::vector<Recorder> recorders;
    testsupport::TrackDataPublisher trackData;
    SequenceManager manager;
};

// ---- Loading ----

TEST_F(SequenceManagerTest, StoredSequencesLoadSortedWithTheirValuesInTheManagersUnits)
{
    // The offsets are given out of order, 300, -1200 and 0 mm, so the test shows that loading
    // sorts the functions by offset and does not keep the stored order.
    const BDC_ERID sorted = StoreDefinition("a sorted", {
                                                          {5096, 1024, 5110, 300.0},
                                                          {5097, 1024, 5113, -1200.0},
                                                          {5098, 1022, 5107, 0.0},
                                                      });
    // 5093 (shared by two bits), an unknown type member, a speed in mi/h
    // and a gear "ratio" of 2.5.
    const BDC_ERID mixed = StoreDefinition("b mixed", {
                                                        {5093, 1021, 5105, 100.0},
                                                        {5102, 1024, 5110, -50.0},
                                                        {5091, 0, 0, 200.0, 5.0, "mi1hr-1", 159},
                                                        {5149, 0, 0, 400.0, 2.5, "ratio", 207},
                                                    });
    GiveRoot();
    const auto sent = Take();
    // At least the name list and one added message for each of the two sequences.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].Kind(), UI_MA_SEQUENCE_LIST);
    EXPECT_EQ(sent[0].bytes.size(), 48u);
    // The pages read the list in place through the address.
    {
        SequenceNameListReader names(sent[0].bytes.data(), sent[0].bytes.size());
        ASSERT_TRUE(names.HasList());
        ASSERT_EQ(names.Count(), 2u);
        EXPECT_EQ(names.Get(0)->GetName(), "a sorted");
        EXPECT_EQ(names.Get(1)->GetID(), mixed);
    }
    // The added messages come in the order of the name list, so index 0 is "a sorted" and index 1
    // is "b mixed".
    const auto added = OfKind(sent, UI_MA_ADD_SEQUENCE);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].bytes.size(), 44u);
    EXPECT_EQ(BDC_ERID(added[0].bytes.data() + 28), sorted);
    EXPECT_EQ(BDC_ERID(added[1].bytes.data() + 28), mixed);

    const auto& sequences = manager.GetSequences();
    ASSERT_EQ(sequences.size(), 2u);
    const SequenceRecord& first = sequences[0];
    EXPECT_EQ(first.TagId(), sorted);
    ASSERT_EQ(first.UsedCount(), 3u);
    // The stored rows in offset order. The row at -1200 mm was stored second and comes first, with
    // 5097 read as function 0x2 and 5113 as value 3; the row at 300 mm was stored first and comes
    // last.
    const struct {
        std::uint32_t type, value;
        double offset;
    } expected[] = {{0x2, 3, -1200.0}, {0x4, 9, 0.0}, {0x1, 0, 300.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.functions[i].functionType, expected[i].type);
        EXPECT_EQ(first.functions[i].functionValue, expected[i].value);
        EXPECT_NEAR(first.functions[i].offset, expected[i].offset, 1e-6);
    }
    // An unused entry holds SEQUENCE_NO_VALUE and not zero, because zero is a real value: the
    // function 0x1 above has it.
    for (std::size_t i = 3; i < SEQUENCE_MAX_FUNCTIONS; ++i) {
        EXPECT_EQ(first.functions[i].functionType, 0u);
        EXPECT_EQ(first.functions[i].functionValue, SEQUENCE_NO_VALUE);
    }

    const SequenceRecord& second = sequences[1];
    // The unknown function has the smallest offset, -50 mm, and still does not take the first
    // place. Empty entries go behind the used ones, so the functions at 100, 200 and 400 mm fill
    // indexes 0 to 2.
    ASSERT_EQ(second.UsedCount(), 3u) << "the unknown type reads as empty";
    EXPECT_EQ(second.functions[0].functionType, 0x400000u);
    EXPECT_EQ(second.functions[0].functionValue, 13u);
    EXPECT_EQ(second.functions[1].functionType, SEQUENCE_SPEED_FUNCTION);
    // 5 mi/h is 5 * 447.04 = 2235.2 mm/s.
    EXPECT_NEAR(second.functions[1].speed, 5.0 * kMmPerSecondPerMph, 1e-6);
    EXPECT_EQ(second.functions[2].functionType, SEQUENCE_GEAR_FUNCTION);
    // A gear is a whole number in the record, and the stored 2.5 is rounded up to 3, not cut to 2.
    EXPECT_EQ(second.functions[2].gear, 3);
    EXPECT_EQ(second.functions[3].functionType, 0u);
}

TEST_F(SequenceManagerTest, WithoutASetupRootNothingLoadsOrStores)
{
    // The message is sent with its object pointer left null, as IPCMakeMessage returns it.
    auto none = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
    Deliver(none);
    // The searched text has to match the log letter for letter, spelling included.
    EXPECT_NE(Log().find("Recieved NULL BDC Setup Root Data Object Pointer"), std::string::npos);
    Select(BDC_ERID());
    SequenceRecord s = SequenceRecord::Empty();
    // A function that other tests store without trouble, so the lack of a root is the one thing
    // that stops this save.
    s.functions[0].functionType = 0x1;
    s.functions[0].functionValue = 0;
    Save(s);
    EXPECT_NE(Log().find("SequenceManager NULL BDC pointer, can't store sequence"), std::string::npos);
    manager.SetImplement(implementName);
    EXPECT_NE(Log().find("Implement name changed but BDCSetupRoot is NULL"), std::string::npos);
    manager.SetImplementModel(implementModel);
    EXPECT_NE(Log().find("Implement model changed but BDCSetupRoot is NULL"), std::string::npos);
    // The fixture's root exists all along and can be counted; the manager has just not been given
    // it.
    EXPECT_EQ(DefinitionCount(), 0u);
}

// ---- Storing ----

TEST_F(SequenceManagerTest, ASpanBeyondOneHundredFeetOrNotADistanceIsRefused)
{
    GiveRoot();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The span is the last offset minus the first. At the limit, 0 - (-30480.0) = 30480.0 mm is
    // still accepted, while a tenth of a millimetre more is refused.
    const struct {
        const char* name;
        double first, last, speed;
        bool refused;
    } cases[] = {
        {"30480.1 mm", -30480.1, 0.0, 0.0, true},
        {"30480.0 mm", -30480.0, 0.0, 0.0, false},
        {"NaN offset", nan, 0.0, 0.0, true},
        {"NaN in the middle", 0.0, 10.0, 0.0, true},
        {"infinite speed", 0.0, 10.0, inf, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(BDC_ERID());
        Take();
        // Counted anew in each pass, because the accepted case leaves one more definition in the
        // root for the passes after it.
        const std::size_t before = DefinitionCount();
        SequenceRecord s = SequenceRecord::Empty();
        s.functions[0] = {0x1, 0, 0.0, 0, {}, c.first};
        // This entry lies between the two that define the span, so a wrong speed or offset in it
        // is found just by a check that goes through the entries and not merely the ends.
        s.functions[1] = {SEQUENCE_SPEED_FUNCTION, SEQUENCE_NO_VALUE, c.speed, 0, {}, -5.0};
        s.functions[2] = {0x2, 1, 0.0, 0, {}, c.last};
        // Compared as a std::string, since == on two char pointers would compare addresses and not
        // the text.
        if (std::string(c.name) == "NaN in the middle")
            s.functions[1].offset = nan;
        Save(s);
        const auto sent = Take();
        if (c.refused) {
            EXPECT_EQ(DefinitionCount(), before) << "nothing written";
            // The whole image is compared, so the error type at byte 44 has to be zero here. The
            // errors that end learning carry a type there.
            const Image error = Image(MT_GDR_UI_UPDATE, 56).Put<std::uint32_t>(20, UI_MA_SEQUENCE_ERROR)
                                    .Put<std::uint32_t>(52, 63);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].bytes, error.Get());
        } else {
            EXPECT_EQ(DefinitionCount(), before + 1) << Log();
        }
    }
}

TEST_F(SequenceManagerTest, ANewSequenceIsCreatedOnceAndThenOnlyRewritten)
{
    GiveRoot();
    Select(BDC_ERID());
    {
        // The new sequence is in the list with an undefined id until it is stored, and its name is
        // set through the list. The block ends the writer before Save updates that same entry.
        SequenceNameListWriter names(&manager.GetSequenceNames());
        ASSERT_EQ(names.Count(), 1u);
        EXPECT_TRUE(names.NamePending("End of row"));
    }
    SequenceRecord s = SequenceRecord::Empty();
    s.functions[0] = {0x2000000, 1, 0.0, 0, {}, 0.0};
    s.functions[1] = {SEQUENCE_SPEED_FUNCTION, SEQUENCE_NO_VALUE, 2000.0, 0, {}, -5000.0};
    Save(s);
    ASSERT_EQ(DefinitionCount(), 1u);
    // Storing gives the edited sequence its id. The record held by the test does not change and
    // gets the id by hand before the second save.
    const BDC_ERID id = manager.GetEditTagId();
    ASSERT_FALSE(id.IsUndefined());
    EXPECT_NE(Log().find("Adding new sequence to BDC"), std::string::npos);
    {
        SequenceNameListReader names(&manager.GetSequenceNames());
        ASSERT_EQ(names.Count(), 1u);
        EXPECT_EQ(names.Get(0)->GetID(), id);
        EXPECT_EQ(names.Get(0)->GetName(), "End of row");
    }
    const auto added = OfKind(Take(), UI_MA_ADD_SEQUENCE);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(BDC_ERID(added[0].bytes.data() + 28), id);
    {
        BDC_SetupRootLock lock(root);
        BDC_SequenceDefinition* d = Definition(id);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->GetFunctionCount(), 2u);
        // Function 0 is the speed, although it was entered second: the functions are stored by
        // offset, and -5000 mm comes before 0. In stored units that is about -16.4 ft and 4.47
        // mi/h.
        BDC_SequenceFunction* f = nullptr;
        ASSERT_EQ(d->GetFunction(0, f), BDC_SUCCESS);
        VariableNumber distance;
        ASSERT_EQ(f->GetActivationDistance(distance), BDC_SUCCESS);
        EXPECT_NEAR(distance.GetSourceValue(), -5000.0 / kMmPerFoot, 1e-9) << "in ft";
        VariableNumber speed;
        ASSERT_EQ(f->GetFunctionValue(speed), BDC_SUCCESS);
        EXPECT_NEAR(speed.GetSourceValue(), 2000.0 / kMmPerSecondPerMph, 1e-9) << "in mi/h";
    }

    // Saved again under its id: only its functions change.
    s.SetTagId(id);
    // The definition count stays at 1 while its function count goes from 2 to 3, which shows that
    // the stored definition was rewritten and not added again.
    s.functions[2] = {0x4000000, 2, 0.0, 0, {}, 1000.0};
    Save(s);
    EXPECT_EQ(DefinitionCount(), 1u);
    {
        BDC_SetupRootLock lock(root);
        EXPECT_EQ(Definition(id)->GetFunctionCount(), 3u);
    }
    // Loaded again, the speed comes back in mm/s.
    GiveRoot();
    // Loading replaces the manager's records; the sequence it already held does not appear twice.
    ASSERT_EQ(manager.GetSequences().size(), 1u);
    EXPECT_NEAR(manager.GetSequences()[0].functions[0].speed, 2000.0, 1e-6);
}

TEST_F(SequenceManagerTest, AnUnnamedNewSequenceGetsTheFirstFreeNumber)
{
    // Takes number 1 beforehand, so the new sequence, which is saved without a name, has to get
    // number 2.
    StoreDefinition("Sequence 1", {{5096, 1024, 5110, 0.0}});
    GiveRoot();
    Select(BDC_ERID());
    SequenceRecord s = SequenceRecord::Empty();
    s.functions[0] = {0x1, 0, 0.0, 0, {}, 0.0};
    Save(s);
    SequenceNameListReader names(&manager.GetSequenceNames());
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_EQ(names.Get(1)->GetName(), "Sequence 2");
    // The name has to be the same in the manager's list and in the setup root, so both are
    // checked.
    BDC_SetupRootLock lock(root);
    std::string stored;
    Definition(names.Get(1)->GetID())->GetName(stored);
    EXPECT_EQ(stored, "Sequence 2");
}

TEST_F(SequenceManagerTest, CancellingRemovesOnlyANewSequenceAndAlwaysReportsTheAssociationsValid)
{
    const BDC_ERID stored = StoreDefinition("stored", {{5096, 1024, 5110, 0.0}});
    GiveRoot();
    Select(BDC_ERID());
    // One stored sequence and the new one, which counts as a record from the moment it is opened.
    ASSERT_EQ(manager.GetSequences().size(), 2u);
    Take();
    TagEvent(UI_MA_CANCEL_NEW_SEQUENCE, stored);
    EXPECT_EQ(manager.GetSequences().size(), 2u) << "a set id removes nothing";
    auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, SequenceManager::CLIENT_BUSINESS_LOGIC);
    EXPECT_EQ(sent[0].timeout, 0) << "never waits on its own queue";
    EXPECT_EQ(sent[0].bytes, Image(MT_MA_STATE_CHANGE, 28).Put<std::uint32_t>(20, 2).Get());

    // The undefined id stands for the new sequence. Its record and its pending name both go, and
    // no list message is sent, just the state change.
    TagEvent(UI_MA_CANCEL_NEW_SEQUENCE, BDC_ERID());
    EXPECT_EQ(manager.GetSequences().size(), 1u);
    EXPECT_EQ(SequenceNameListReader(&manager.GetSequenceNames()).Count(), 1u);
    EXPECT_EQ(Kinds(Take()), std::vector<std::uint32_t>{MT_MA_STATE_CHANGE});
}

TEST_F(SequenceManagerTest, SelectingAStoredSequenceSendsItAndAnUnknownOneNothing)
{
    const BDC_ERID stored = StoreDefinition("stored", {{5096, 1024, 5111, 500.0}});
    GiveRoot();
    Take();
    Select(stored);
    auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 688u);
    EXPECT_EQ(BDC_ERID(sent[0].bytes.data() + 28), stored);
    EXPECT_EQ(sent[0].Word(48), 0x1u);
    // An id that no stored sequence has.
    Select(BDC_ERID::FromWords(9, 9, 9, 9));
    EXPECT_TRUE(Take().empty());
}

// ---- Associations ----

TEST_F(SequenceManagerTest, ValidationStopsAtTheFirstInvalidAssociation)
{
    // 5132 belongs to one of the six facility functions and 5096 is function 0x1, which they do
    // not include. The same facilities message therefore makes one sequence valid and the other
    // not.
    const BDC_ERID approved = StoreDefinition("approved", {{5132, 1024, 5110, 0.0}});
    const BDC_ERID notApproved = StoreDefinition("not approved", {{5096, 1024, 5110, 0.0}});
    GiveRoot();
    // All zero: valid.
    auto sent = Take();
    // Loading sends state 1 first and then 2, the word that cancelling a new sequence also sends.
    auto states = OfKind(sent, MT_MA_STATE_CHANGE);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].Word(20), 1u);
    EXPECT_EQ(states[1].Word(20), 2u);

    Facilities(0x7E000000);
    // Index 1 stays empty. Indexes 2 and 3 are both invalid, one for its function and one for an
    // unknown id, so a check that went on past the first would log index 3 as well.
    Associate(0, approved, 0.0);
    Associate(2, notApproved, 0.0);
    Associate(3, BDC_ERID::FromWords(7, 7, 7, 7), 0.0);
    // The log and the journal are emptied after the associations are made, so what is found below
    // comes from the one explicit call.
    SequenceManagerLog().Clear();
    Take();
    EXPECT_FALSE(manager.ValidateAssociations());
    EXPECT_EQ(Kinds(Take()), std::vector<std::uint32_t>{MT_MA_STATE_CHANGE});
    const std::string log = Log();
    EXPECT_NE(log.find("Function Type 0x1 is not valid"), std::string::npos) << log;
    EXPECT_NE(log.find(" Sequence with invalid function is at index 2"), std::string::npos) << log;
    EXPECT_EQ(log.find("index 3"), std::string::npos) << log;

    Authorisation(0x1u << 1);  // approves 0x1 too
    // With 0x1 approved, index 2 has become valid. Index 3 still names an unknown sequence and has
    // to be cleared before the whole set can pass.
    Associate(0, BDC_ERID(), 0.0);
    Associate(3, BDC_ERID(), 0.0);
    Take();
    EXPECT_TRUE(manager.ValidateAssociations());
}

TEST_F(SequenceManagerTest, AssociationsComeFromTheImplementElseItsModelAndAreWrittenInFeet)
{
    const BDC_ERID sequence = StoreDefinition("headland", {{5132, 1024, 5110, 0.0}});
    {
        // The model has an entry sequence 1 m before the headland.
        BDC_SetupRootLock lock(root);
        // The settings hang in a chain: the model owns a definition, the definition owns the
        // automation settings, and these own the headland pair. Each link is created before the
        // next can be reached.
        BDC_ImplementModel* model = nullptr;
        ASSERT_EQ(root->GetImplementModel(implementModel, model), BDC_SUCCESS);
        BDC_ImplementDefinition* definition = nullptr;
        model->CreateImplementDefinition(definition);
        BDC_ImplementAutomationSettings* settings = nullptr;
        definition->CreateImplementAutomationSettings(settings);
        BDC_BoundarySequence* headland = nullptr;
        settings->CreateHeadlandSequences(headland);
        headland->SetEnterSequenceRef(sequence);
        headland->SetEnterDistance(CSDRMakeNumber(157, "ft", 1000.0 / kMmPerFoot));
    }
    GiveRoot();
    manager.SetImplementModel(implementModel);
    // Index 0 is entering the headland. The 1000 mm were stored as about 3.28 ft and come back in
    // millimetres.
    EXPECT_EQ(manager.GetAssociations()[0].TagId(), sequence);
    EXPECT_NEAR(manager.GetAssociations()[0].offset, 1000.0, 1e-6);

    // The implement itself has no definition: none, even though its model has one.
    Take();
    manager.SetImplement(implementName);
    EXPECT_TRUE(manager.GetAssociations()[0].TagId().IsUndefined());
    const auto reports = OfKind(Take(), UI_MA_SEQUENCE_ASSOCIATED);
    // One report for each transition, the empty ones too, so the pages also learn which
    // associations have gone.
    ASSERT_EQ(reports.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reports[i].bytes.size(), 56u);
        EXPECT_EQ(reports[i].Word(44), i);
    }
    // The same implement again: nothing happens.
    manager.SetImplement(implementName);
    EXPECT_TRUE(Take().empty());

    // Associating creates the implement's definition and writes the offset in feet.
    Associate(1, sequence, -2438.4);
    // Taken after Associate has returned, so the manager does its own writing before the test
    // holds the root.
    BDC_SetupRootLock lock(root);
    BDC_ImplementInterface* implement = nullptr;
    ASSERT_EQ(root->GetImplement(implementName, implement), BDC_SUCCESS);
    ASSERT_TRUE(implement->HasImplementDefinition());
    BDC_ImplementDefinition* definition = nullptr;
    implement->GetImplementDefinition(definition);
    BDC_ImplementAutomationSettings* settings = nullptr;
    ASSERT_EQ(definition->GetImplementAutomationSettings(settings), BDC_SUCCESS);
    BDC_BoundarySequence* headland = nullptr;
    ASSERT_EQ(settings->GetHeadlandSequences(headland), BDC_SUCCESS);
    // Transition 1 is leaving the headland, and -2438.4 / 304.8 gives the -8 ft checked below.
    EXPECT_EQ(headland->ExitSequenceRef(), sequence);
    VariableNumber offset;
    ASSERT_EQ(headland->GetExitDistance(offset), BDC_SUCCESS);
    EXPECT_NEAR(offset.GetSourceValue(), -8.0, 1e-9) << "kept in feet";
    double feet = 0.0;
    ASSERT_EQ(offset.GetValueInUnit(&feet, "ft"), 0u);
    EXPECT_NEAR(feet, -8.0, 1e-9);
    // Just the headland pair was created; the passable one is not made until it is needed.
    EXPECT_FALSE(settings->HasPassableSequences());
}

TEST_F(SequenceManagerTest, AnAssociationOffsetThatIsNotADistanceChangesNothing)
{
    const BDC_ERID sequence = StoreDefinition("headland", {{5132, 1024, 5110, 0.0}});
    GiveRoot();
    // An implement is selected first, so a valid association would have created its definition.
    // That makes the missing definition at the end a real result of the refusal.
    manager.SetImplement(implementName);
    Take();
    Associate(0, sequence, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(manager.GetAssociations()[0].TagId().IsUndefined());
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(Log().find("Association refused: transition 0"), std::string::npos);
    BDC_SetupRootLock lock(root);
    BDC_ImplementInterface* implement = nullptr;
    root->GetImplement(implementName, implement);
    EXPECT_FALSE(implement->HasImplementDefinition());
}

// ---- Learning ----

TEST_F(SequenceManagerTest, LearnedFunctionsSitAtTheDistancesDrivenAndEndRelativeToTheLast)
{
    // While learning, the offsets count from the first function: 0, 5000 and 7500 mm. At the end
    // the last one becomes the zero point, so 7500 is subtracted from each and they read -7500,
    // -2500 and 0.
    StartLearning();
    DriveTo(0.0);
    Report(0x2000000, 1);
    DriveTo(5000.0);
    Report(0x4000000, 2);
    DriveTo(7500.0);
    Report(0x8000000, 3);
    const auto learned = OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION);
    ASSERT_EQ(learned.size(), 3u);
    // Distances are worked out from latitudes and longitudes, so they are compared to half a
    // millimetre. The final zero is exact, as the last offset is taken from itself.
    const double whileLearning[] = {0.0, 5000.0, 7500.0};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(learned[i].Double(24 + 24), whileLearning[i], 0.5) << i;

    Learning(0);
    const auto sent = Take();
    const auto updates = OfKind(sent, UI_MA_UPDATE_SEQUENCE);
    // Ending learning sends the whole sequence once, with the shifted offsets; the learned
    // messages before it carried one function each.
    ASSERT_EQ(updates.size(), 1u);
    const auto offsets = Offsets(updates[0]);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_NEAR(offsets[0], -7500.0, 0.5);
    EXPECT_NEAR(offsets[1], -2500.0, 0.5);
    EXPECT_EQ(offsets[2], 0.0);
    const auto states = OfKind(sent, MT_MA_STATE_CHANGE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].Word(20), 2u);
}

TEST_F(SequenceManagerTest, OnceTheCapIsReachedEveryLaterFunctionSitsAtIt)
{
    StartLearning();
    // The second function is within the cap, the third is driven past it and is set to it. The
    // fourth lies 1000 mm further on and gets the same offset, so the stored span stays within the
    // limit.
    const double driven[] = {0.0, 20000.0, 40000.0, 41000.0};
    const std::uint32_t bits[] = {0x2000000, 0x4000000, 0x8000000, 0x10000000};
    for (std::size_t i = 0; i < 4; ++i) {
        DriveTo(driven[i]);
        Report(bits[i], 0);
    }
    const auto learned = OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION);
    ASSERT_EQ(learned.size(), 4u);
    EXPECT_NEAR(learned[1].Double(48), 20000.0, 0.5);
    // Compared exactly, since a capped offset is the constant itself and not a measured distance.
    EXPECT_EQ(learned[2].Double(48), SEQUENCE_MAX_SPAN);
    EXPECT_EQ(learned[3].Double(48), SEQUENCE_MAX_SPAN);
}

TEST_F(SequenceManagerTest, ASpeedLearnedTwiceKeepsItsPlaceAndTakesTheLastValue)
{
    StartLearning();
    // The facilities do not include the speed, so it is approved by an authorisation. The shift
    // still fits into 32 bits: the highest facility function, bit 30, moves to bit 31.
    Authorisation((0x7E000000u | SEQUENCE_SPEED_FUNCTION) << 1);
    DriveTo(0.0);
    Report(SEQUENCE_SPEED_FUNCTION, SEQUENCE_NO_VALUE, 3000.0);
    DriveTo(4000.0);
    Report(0x2000000, 0);
    DriveTo(6000.0);
    Report(SEQUENCE_SPEED_FUNCTION, SEQUENCE_NO_VALUE, 1500.0);
    // The third report changes the existing speed entry, so it sends no learned message and shows
    // up just in the log.
    EXPECT_EQ(OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION).size(), 2u);
    EXPECT_NE(Log().find("Learned new speed set point: 1500.0000000"), std::string::npos) << Log();
    Learning(0);
    const SequenceRecord& s = manager.GetEditBuffer();
    // The speed keeps index 0 from its first report at 0 mm although the second came at 6000 mm,
    // behind the other function. Its value is the later 1500, not 3000.
    EXPECT_EQ(s.functions[0].functionType, SEQUENCE_SPEED_FUNCTION);
    EXPECT_EQ(s.functions[0].speed, 1500.0);
    EXPECT_EQ(s.functions[1].functionType, 0x2000000u);
    EXPECT_EQ(s.UsedCount(), 2u);
}

TEST_F(SequenceManagerTest, WhatIsNotLearned)
{
    StartLearning();
    // The same report twice is one function.
    Report(0x2000000, 1);
    Report(0x2000000, 1);
    EXPECT_EQ(OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION).size(), 1u);

    // The last row shows that the speed is checked even for a function that is not the speed
    // function.
    const struct {
        const char* name;
        std::uint32_t bit, value;
        double speed;
    } refused[] = {
        {"not approved", 0x1, 0, 0.0},
        {"value not valid for the bit", 0x4000000, 5, 0.0},
        {"speed not a number", 0x8000000, 0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // Emptied in each pass, so a text left by the case before cannot satisfy the checks.
        SequenceManagerLog().Clear();
        Report(r.bit, r.value, r.speed);
        EXPECT_TRUE(OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION).empty());
        EXPECT_NE(Log().find("New function could not be learned.  Settings: "), std::string::npos);
        EXPECT_NE(Log().find("    FunctionType=0x"), std::string::npos);
    }

    // A gear while the speed is approved.
    Authorisation((SEQUENCE_SPEED_FUNCTION | SEQUENCE_GEAR_FUNCTION) << 1);
    // The gear function is itself approved by this word, so the approved speed is what keeps it
    // from being learned.
    Report(SEQUENCE_GEAR_FUNCTION, SEQUENCE_NO_VALUE, 0.0, 4);
    EXPECT_TRUE(OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION).empty());
    EXPECT_NE(Log().find("Gear function could not be learned because Speed is available"), std::string::npos);

    // Outside learning nothing is learned, nor is it logged as refused.
    Learning(0);
    // Cleared after learning has ended, so the last check sees just what the report itself logs.
    SequenceManagerLog().Clear();
    Report(0x10000000, 2);
    EXPECT_TRUE(OfKind(Take(), UI_MA_LEARNED_NEW_FUNCTION).empty());
    EXPECT_EQ(Log().find("could not be learned"), std::string::npos);
}

TEST_F(SequenceManagerTest, FacilitiesApproveTheSixUpperFunctionsAndAnAuthorisationReplacesTheRest)
{
    GiveRoot();
    Take();
    Facilities(0x7E000000);
    EXPECT_EQ(manager.GetApprovedFunctions(), 0x7E000000u);
    const auto sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].bytes, Image(MT_GDR_UI_UPDATE, 48)
                                 .Put<std::uint32_t>(20, UI_MA_TECU_STATUS_UPDATE)
                                 .Put<std::uint8_t>(24, 1)
                                 .Get());
    // An authorisation word's bit 0 is not a function; the facilities' six stay.
    Authorisation(0x3);
    EXPECT_EQ(manager.GetApprovedFunctions(), 0x7E000001u);
    EXPECT_TRUE(OfKind(Take(), UI_MA_TECU_STATUS_UPDATE).empty());
}

TEST_F(SequenceManagerTest, LosingAConditionEndsLearningWithItsError)
{
    // The last case sets a value that is already set. Learning ends there as well, but without an
    // error and with recording still allowed.
    const struct {
        const char* name;
        void (*lose)(SequenceManager&);
        std::uint32_t errorType;  // 0: no error
    } cases[] = {
        {"operator", [](SequenceManager& m) { m.SetOperatorPresent(0); }, 1},
        {"permission", [](SequenceManager& m) { m.SetActiveStatePermission(3); }, 2},
        {"forward", [](SequenceManager& m) { m.SetGear(1); }, 6},
        {"network", [](SequenceManager& m) { m.SetNetworkCommLost(1); }, 7},
        {"operator again", [](SequenceManager& m) { m.SetOperatorPresent(1); }, 0},
    };
    GiveRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves one condition lost, so the four are restored before learning is
        // started again.
        manager.SetOperatorPresent(1);
        manager.SetActiveStatePermission(0);
        manager.SetGear(0);
        manager.SetNetworkCommLost(0);
        Learning(2);
        Take();
        c.lose(manager);
        EXPECT_EQ(manager.GetLearningState(), 0u);
        const auto sent = Take();
        ASSERT_GE(sent.size(), 2u);
        // The tractor is told first that learning has ended. Its message is all zero behind the
        // header, which is state 0.
        EXPECT_EQ(sent.front().to, SequenceManager::CLIENT_NETWORK_ACCESS);
        EXPECT_EQ(sent.front().bytes, Image(MT_MA_LEARNING_MODE_STATUS, 24).Get());
        const auto errors = OfKind(sent, UI_MA_SEQUENCE_ERROR);
        if (c.errorType == 0) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].Word(44), c.errorType);
            EXPECT_EQ(errors[0].Word(52), 63u);
        }
        // Sent even when there is no error; its flag at byte 24 tells the pages whether recording
        // may start again.
        const auto allowed = OfKind(sent, UI_MA_SEQUENCE_RECORDING_ALLOWED);
        ASSERT_EQ(allowed.size(), 1u);
        EXPECT_EQ(allowed[0].bytes[24], c.errorType == 0 ? 1 : 0);
    }
}

// ---- Byte images ----

TEST_F(SequenceManagerTest, MessagesToThePagesTheGatewayAndTheDiagnosticsAsTheyTravel)
{
    StartLearning();
    // Learning is already on, and its first message was discarded by StartLearning. Sending the
    // state again makes the manager pass it on once more.
    Learning(2);
    auto sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].to, SequenceManager::CLIENT_NETWORK_ACCESS);
    EXPECT_EQ(sent[0].bytes, Image(MT_MA_LEARNING_MODE_STATUS, 24).Put<std::uint32_t>(20, 2).Get());

    DriveTo(0.0);
    Report(0x2000000, 3);
    DriveTo(1000.0);
    Report(0x4000000, 0, 0.0, 0, 0xF0, 7);
    sent = Take();
    const auto learned = OfKind(sent, UI_MA_LEARNED_NEW_FUNCTION);
    ASSERT_EQ(learned.size(), 2u);
    EXPECT_EQ(learned[0].to, SequenceManager::CLIENT_PAGES);
    // A learned message has its one entry at byte 24 and zeros after it, while an update has its
    // entries from byte 48. Both are 688 bytes long.
    Image first(MT_GDR_UI_UPDATE, 688);
    first.Put<std::uint32_t>(20, UI_MA_LEARNED_NEW_FUNCTION);
    PutEntry(first, 24, 0x2000000, 3, 0.0, 0, 0.0);
    EXPECT_EQ(learned[0].bytes, first.Get());
    // Each operated report also goes to the diagnostics, without waiting.
    const auto items = OfKind(sent, 0x0201001F);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].to, SequenceManager::CLIENT_DIAGNOSTICS);
    EXPECT_EQ(items[1].timeout, 0);
    // The function bit is at 24, the state at 28, the exit code at 32 and the fault flag at 36.
    // Exit code 7 sets the flag.
    EXPECT_EQ(items[1].bytes, Image(0x0201001F, 40)
                                  .Put<std::uint32_t>(20, 29)
                                  .Put<std::uint32_t>(24, 0x4000000)
                                  .Put<std::uint32_t>(28, 0xF0)
                                  .Put<std::uint32_t>(32, 7)
                                  .Put<std::uint8_t>(36, 1)
                                  .Get());
    EXPECT_EQ(items[0].bytes[36], 0) << "exit code 192 is no fault";

    Learning(0);
    const auto updates = OfKind(Take(), UI_MA_UPDATE_SEQUENCE);
    ASSERT_EQ(updates.size(), 1u);
    // The distance comes from position fixes and is not exactly -1000, so the manager's own value
    // goes into the expected image. A byte comparison needs the identical double; the check below
    // ties it to the distance driven.
    const double second = manager.GetEditBuffer().functions[0].offset;
    EXPECT_NEAR(second, -1000.0, 0.5);
    Image update(MT_GDR_UI_UPDATE, 688);
    update.Put<std::uint32_t>(20, UI_MA_UPDATE_SEQUENCE);
    PutEntry(update, 48, 0x2000000, 3, 0.0, 0, second);
    PutEntry(update, 80, 0x4000000, 0, 0.0, 0, 0.0);
    // Unused entries of an update carry SEQUENCE_NO_VALUE, unlike the zeros that fill the rest of
    // a learned message.
    for (std::size_t i = 2; i < SEQUENCE_MAX_FUNCTIONS; ++i)
        PutEntry(update, 48 + 32 * i, 0, SEQUENCE_NO_VALUE, 0.0, 0, 0.0);
    EXPECT_EQ(updates[0].bytes, update.Get());
}

// ---- The name list the pages read ----

// A page reads the list through its reader while the manager reloads the
// setup data and opens and cancels a new sequence: it sees the stored names
// whole and in order, with at most the new pair after them.
TEST_F(SequenceManagerTest, ThePagesSeeTheNameListWholeWhileItChanges)
{
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    for (const std::string& name : names)
        StoreDefinition(name, {{5132, 1024, 5110, 0.0}});
    GiveRoot();
    SequenceNameList* list = nullptr;
    {
        const auto sent = OfKind(Take(), UI_MA_SEQUENCE_LIST);
        ASSERT_EQ(sent.size(), 1u);
        // The message holds the address of the list at byte 24. The test takes it from there, as a
        // page does, and then makes sure it is the manager's own list.
        std::memcpy(&list, sent[0].bytes.data() + 24, sizeof list);
        ASSERT_EQ(list, &manager.GetSequenceNames());
    }
    // The two threads share these three values and the name list. The journal is touched by the
    // test's thread alone.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread page([&] {
        while (!done.load()) {
            // A fresh reader for each pass, so the count and the names checked in one pass belong
            // to a single view of the list.
            SequenceNameListReader reader(list);
            const std::size_t count = reader.Count();
            // Four names while no new sequence is open, five while one is. With a smaller count
            // the loop below is not entered, so no index past the end is read.
            bool whole = count == names.size() || count == names.size() + 1;
            for (std::size_t i = 0; whole && i < names.size(); ++i)
                whole = reader.Get(i)->GetName() == names[i];
            if (whole && count > names.size())
                whole = reader.Get(names.size())->GetID().IsUndefined();
            torn += whole ? 0 : 1;
            ++reads;
        }
    });
    // At least 200 rounds, and more until the page has read 50 times, so the test cannot pass
    // without the two having run side by side. An ASSERT in here would return with the thread not
    // joined, which ends the program.
    for (int round = 0; round < 200 || reads.load() < 50; ++round) {
        GiveRoot();
        Select(BDC_ERID());
        TagEvent(UI_MA_CANCEL_NEW_SEQUENCE, BDC_ERID());
        // Leaves a new sequence open at the end of the round, so the next reload also happens
        // while a pending name is in the list.
        Select(BDC_ERID());
        journal.clear();
    }
    // Set before the join, which would otherwise wait forever for the page's loop to end.
    done = true;
    page.join();
    EXPECT_EQ(torn.load(), 0);
}

// ---- Dispatch ----

TEST_F(SequenceManagerTest, OtherEventsTimersAndShortMessagesChangeNothing)
{
    GiveRoot();
    Take();
    for (std::uint32_t event : {95u, 96u, 98u, 99u, 100u, 103u, 104u, 105u, 113u, 118u}) {
        // As long as the largest body used here, so these events are passed over for their number
        // and not for their length.
        std::uint8_t body[664] = {};
        UIEvent(event, body, sizeof body);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(manager.GetSequences().empty());
    for (std::uint32_t id : {25u, 26u})
        EXPECT_TRUE(manager.HandleTimer(id)) << id;
    // Both end a sequence on the pages and the tractor, running or not.
    Take();
    // False tells the caller that the timer is not the manager's, and such a timer sends nothing.
    for (std::uint32_t id : {0u, 4u, 24u, 27u})
        EXPECT_FALSE(manager.HandleTimer(id)) << id;
    EXPECT_TRUE(Take().empty());

    // Each body one byte short of its layout is logged and left unread.
    const struct {
        std::uint32_t type, event;
        std::size_t length;
    } shortOnes[] = {
        {MT_GDR_UI_UPDATE, UI_MA_CURRENT_SEQUENCE_TAGID, 43}, {MT_GDR_UI_UPDATE, UI_MA_UPDATE_SEQUENCE, 687},
        {MT_GDR_UI_UPDATE, UI_MA_SEQUENCE_ASSOCIATED, 55},    {MT_GDR_UI_UPDATE, UI_MA_CANCEL_NEW_SEQUENCE, 43},
        {MT_GDR_UI_UPDATE, UI_MA_LEARNING_MODE_STATUS, 27},   {MT_MA_VEHICLE_FACILITIES, 0, 35},
        {MT_MA_FUNCTION_STATEANDEXITCODE, 0, 55},             {MT_MA_STATE_CHANGE, 0, 27},
    };
    for (const auto& s : shortOnes) {
        SCOPED_TRACE(s.length);
        // Filled with 0xFF, so a field read in spite of the length would leave a mark in the
        // values checked at the end, which have to be zero. The length field holds the true short
        // length, and even the shortest message, 27 bytes, has room for the event at 20.
        Bytes m(s.length, 0xFF);
        const std::uint32_t len = static_cast<std::uint32_t>(s.length);
        std::memcpy(m.data(), &s.type, 4);
        std::memcpy(m.data() + 4, &len, 4);
        std::memcpy(m.data() + 20, &s.event, 4);
        SequenceManagerLog().Clear();
        Deliver(m.data(), m.size());
        EXPECT_TRUE(Take().empty());
        EXPECT_NE(Log().find("ignored"), std::string::npos);
    }
    EXPECT_TRUE(manager.GetSequences().empty());
    EXPECT_EQ(manager.GetApprovedFunctions(), 0u);
    EXPECT_EQ(manager.GetAutomationState(), 0u);
}

}  // namespace
