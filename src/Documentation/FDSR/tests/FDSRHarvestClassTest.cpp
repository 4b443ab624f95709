/*
 * Drives one harvest operation through the messages, configuration records and settings entries it
 * works from, and checks what it stores, logs and sends out. The fixture starts the operation on
 * the rig's task, subscribes a queue of its own to three published message types and empties log
 * and queues before the test body runs. A test then writes the configuration or settings, triggers
 * a load, save or message, and reads the result back. Configuration, setup root, log and queues
 * are shared by the steps of a test, so leftovers have to be cleared before the step that is
 * measured. Time moves only when a test advances the stepped clock.
 */
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRIds.hpp"
#include "FDSR/FDSRHarvestClass.hpp"
#include "FDSR/tests/FDSRTaskRig.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementInterfaces/PossibleCropsMessage.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

using fdsrtest::Bytes;
using fdsrtest::DocumentationObjectTest;

// The one operation the fixture starts; the configuration readers and writers below are keyed by
// the same value.
constexpr std::int32_t kHarvest = FDSR_OP_TASK_TYPE_HARVEST_1;

// Gives ids that differ only in the last word. Tests use them for references that no setup data
// stand behind, such as Id(98) and Id(99) for varieties nobody added.
BDC_ERID Id(std::uint32_t n) { return BDC_ERID::FromWords(0x22, 0, 0, n); }

// Crop weights per volume or per bale, and a moisture in percent.
VariableNumber Number(const char* unit, double value)
{
    // Copied into a string because comparing the bare pointer with a literal would compare
    // addresses, not text.
    const std::string id = unit;
    // The representation follows from the unit text: "prcnt" gives 63, a unit with "bale" in it
    // such as "lb1bale-1" gives 305, and what remains, such as "kg1bu-1", gives 304.
    const std::uint32_t tag = id == "prcnt" ? 63 : id.find("bale") != std::string::npos ? 305 : 304;
    VariableNumber number;
    // A nonzero result means that the unit does not go with the representation or is unknown, so a
    // mistyped unit in a test table shows up here rather than as a wrong weight later.
    EXPECT_EQ(number.SetValueWithUnitId(tag, id, value), 0u) << unit;
    return number;
}

DefinedTypeValue LoadType(std::uint32_t representation, std::uint32_t member)
{
    DefinedTypeValue value;
    value.SetValue(representation, member);
    return value;
}

// Yields 0 for a value that has no enumeration member, so that a comparison with an expected tag
// fails instead of following a null pointer.
std::uint32_t Member(const DefinedTypeValue& value)
{
    return value.GetEnumerationMember() != nullptr ? value.GetEnumerationMember()->GetDomainTag() : 0;
}

// Searches the whole history since the log was last reset. A check that a text is absent therefore
// means something only if the log was reset just before the step in question.
bool Logged(const std::string& text) { return testsupport::HistoryText(FDSRLog()).find(text) != std::string::npos; }

// The size has to match the width the entry was written with: 4 for ActiveLoad, 1 for
// VarietyLocatorStatus. A file that does not open or an entry that cannot be read gives
// 0xFFFFFFFF, which no test expects as a stored value.
std::uint32_t ReadSetting(const char* key, std::uint32_t size = 4)
{
    ScopedSettingsFile f(SDOpenSharedData(1, 1, "KX3Applications", "Documentation.sdm", 0, 1));
    // Starts at zero because a one-byte read fills only part of the variable.
    std::uint32_t value = 0;
    return f && SDGetValue(f.Get(), "Harvest", key, SD_TYPE_UNSIGNED, &value, size) != 0 ? value : 0xFFFFFFFFu;
}

// Creates the shared file when it is not there yet, so a test can store a setting without knowing
// whether an earlier step made the file. Code that reads settings on construction or in Initialize
// has to run after this.
void WriteSetting(const char* key, std::uint32_t value, std::uint32_t size = 4)
{
    SettingsFile* handle = SDOpenSharedData(1, 1, "KX3Applications", "Documentation.sdm", 1, 1);
    if (handle == nullptr)
        handle = SDCreateSharedData(1, 1, "KX3Applications", "Documentation.sdm", 1);
    ScopedSettingsFile f(handle);
    // A failed assertion leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(f);
    ASSERT_NE(SDSetValue(f.Get(), "Harvest", key, SD_TYPE_UNSIGNED, &value, size), 0u);
}

// Builds a raw message as it would arrive from a queue: header first, then the body bytes
// unchanged. Multi-byte values in the body must already be in little-endian order, as in {0xE8,
// 0x03, 0, 0} for 1000.
Bytes Message(std::uint32_t type, const Bytes& body = {})
{
    Bytes bytes(IPC_HEADER_SIZE + body.size(), 0);
    // The length field counts the header too, so a four-byte body gives IPC_HEADER_SIZE + 4.
    const IPCMessageHeader header{type, static_cast<std::uint32_t>(bytes.size()), 0, 0, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy(body.begin(), body.end(), bytes.begin() + IPC_HEADER_SIZE);
    return bytes;
}

Bytes PossibleCrops(const std::vector<std::uint16_t>& codes)
{
    // The message is made with the length for this many codes, not with the full size of its code
    // array. The list has to fit into that array.
    auto m = IPCMakeMessage<PossibleCropsMessage>(MT_POSSIBLE_CROPS,
                                                  PossibleCropsMessageLength(static_cast<std::uint32_t>(codes.size())));
    m.Count = static_cast<std::uint32_t>(codes.size());
    std::copy(codes.begin(), codes.end(), m.Codes);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&m);
    // Copies no more than the length in the header, so the unused end of the code array stays out.
    // A test can then shorten the bytes and know that it is cutting off real codes.
    return Bytes(p, p + m.Header.MessageLength);
}

// Base for the harvest tests: adds to the rig a running harvest operation, a queue that stands in
// for the implements, and helpers that write setup and configuration data or read them back.
class HarvestTest : public DocumentationObjectTest {
protected:
    void SetUp() override
    {
        DocumentationObjectTest::SetUp();
        // A fatal failure in the base's SetUp returns only from that function. Without this check
        // the lines below would run on a rig that is not fully built.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(task->UpdateOperations({kHarvest}), 1);
        implementsSeen = MsgQCreate(64, 64);
        // Only these three types reach the queue, so Sent can report nothing else. A test for
        // another published type needs its registration added here.
        for (std::uint32_t type : {MT_SELECTED_CROP, MT_SELECTED_TURNOUT, MT_NEW_LOAD}) {
            auto r = IPCMakeMessage<IPCDataRegistrationMessage>(MT_REGISTER_FOR_SIMPLE_DATA);
            r.ConsumerQueueId = implementsSeen;
            r.SubscribedType = type;
            // Registrations go through the task's own message processing, whereas Handle passes a
            // message straight to the harvest object.
            Process(&r, sizeof r);
        }
        // The load number the task's start announced is of no interest.
        Sent();
        Drain();
        // The log starts afresh last, so that Logged does not find texts written while the
        // operation was being set up.
        FDSRLog().ResetAndStart();
    }
    void TearDown() override
    {
        // The queue is deleted after the base has taken the rig down, because until then its id is
        // still registered as a consumer.
        DocumentationObjectTest::TearDown();
        MsgQDelete(implementsSeen);
    }

    // Looked up anew on each call, so a test does not hold on to an object across a change of the
    // tabs.
    FDSRHarvestClass& Harvest() const { return TabManagerClass::GetInstance()->GetHarvest(); }
    LoadElement_T& Load() const { return Harvest().Load(); }
    void Handle(const Bytes& bytes) const { Harvest().HandleMessage(IPCMessage(bytes.data(), bytes.size())); }

    // The simple data published to the implements since the last call.
    std::vector<Bytes> Sent(std::uint32_t type = 0)
    {
        // Each call empties the queue, whatever type is asked for: messages of other types are
        // dropped, not kept. Sent(MT_SELECTED_CROP) therefore also discards a waiting MT_NEW_LOAD.
        // A bare Sent() serves to clear the queue before a step.
        std::vector<Bytes> out;
        std::uint8_t buffer[256];
        for (int n; (n = MsgQReceive(implementsSeen, buffer, sizeof buffer, 0)) > 0;)
            if (type == 0 || IPCMessage(buffer, static_cast<std::size_t>(n)).Type() == type)
                out.emplace_back(buffer, buffer + n);
        return out;
    }
    // The lock messages the current setup data task was sent.
    std::vector<Bytes> LockMessages()
    {
        // Reads with no wait until the queue is empty and drops what is neither lock nor unlock.
        // Tests call it once up front to throw away what the setup caused.
        std::vector<Bytes> out;
        std::uint8_t buffer[64];
        for (int n; (n = MsgQReceive(setupData, buffer, sizeof buffer, 0)) > 0;) {
            const std::uint32_t type = IPCMessage(buffer, static_cast<std::size_t>(n)).Type();
            if (type == MT_CSDR_LOCK_DATA || type == MT_CSDR_UNLOCK_DATA)
                out.emplace_back(buffer, buffer + n);
        }
        return out;
    }
    // The id is what the configuration stores as the selected crop; the code is what a harvest
    // monitor's offer is matched against. The setup root takes the crop over, and the returned
    // pointer is only for filling in further properties.
    BDC_Crop* AddCrop(std::uint32_t id, std::int32_t code)
    {
        auto* crop = new BDC_Crop("crop " + std::to_string(id), id);
        crop->SetLegacyId(code);
        // The lock is taken once the crop is complete, and is held just for adding it.
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        EXPECT_EQ(BDC_SetupRoot::GetStatic()->AddCrop(crop), 0u);
        return crop;
    }
    BDC_ERID AddBrand(const char* name)
    {
        BDC_ERID id;
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        EXPECT_EQ(BDC_SetupRoot::GetStatic()->NewBrand(name, id), 0u);
        return id;
    }
    // Every variety gets the same name, so tests tell them apart by the returned id. The brand is
    // only referred to, and it is this reference that decides whether a variety fits a selected
    // brand.
    BDC_ERID AddVariety(BDC_Crop* crop, const BDC_ERID& brand)
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        BDC_ERID id;
        EXPECT_EQ(crop->NewVariety("variety", id), 0u);
        BDC_CropVarietyInterface* variety = nullptr;
        EXPECT_EQ(crop->GetVariety(id, variety), 0u);
        variety->SetBrandRef(brand);
        return id;
    }
    // Changes the configuration alone. The crop element goes on with its old selection until
    // LoadFromConfigRecord or RefreshConfigData is called.
    void StoreCrop(std::uint32_t crop)
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetSeedType(kHarvest, static_cast<std::int32_t>(crop)));
    }
    std::int32_t StoredCrop() const
    {
        // Starts at -1 because 0 is a real stored value, meaning no crop is selected.
        std::int32_t crop = -1;
        FDSRConfigDataObjectReader(Config()).GetProductUseType(kHarvest, crop);
        return crop;
    }
    // The minor change bits stay set until they are replaced, so call ClearChanges before the save
    // whose effect is to be judged.
    bool Changed(std::uint32_t code) const
    {
        FDSRConfigChangeCode changes;
        FDSRConfigDataObjectReader(Config()).GetChangeCode(changes);
        return changes.IsMinorSet(code);
    }
    void ClearChanges() const
    {
        FDSRConfigDataObjectWriter w(Config());
        // Writes a change code with no bits set over whatever the preparing steps marked.
        w.SetChangeCode(FDSRConfigChangeCode());
    }
    std::int32_t StoredLoadNumber() const
    {
        // As with the crop, -1 cannot be mistaken for a load number, since those start at 1.
        std::int32_t n = -1;
        FDSRConfigDataObjectReader(Config()).GetLoadNumber(kHarvest, n);
        return n;
    }

    // --- the load timer's inputs, on the test's own clock ---
    void Record(bool on) { Handle(Message(MT_RECORD_STATE, {static_cast<std::uint8_t>(on ? 1 : 0)})); }
    // Moving the clock only puts the expiry message into the task's queue. The loop then delivers
    // it by hand, so that the load timer has taken its step by the time this returns.
    void Advance(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        std::uint8_t buffer[FDSRTask::MAX_MESSAGE_SIZE];
        for (int n; (n = MsgQReceive(task->GetQueueId(), buffer, sizeof buffer, 0)) > 0;)
            Process(buffer, static_cast<std::size_t>(n));
    }
    // Stores the field and then announces the change; without the message the load would not learn
    // of the new field. Zero stands for no field.
    void Field(std::uint32_t n)
    {
        {
            // The inner block ends the writer before the message makes the harvest code read the
            // configuration itself.
            FDSRConfigDataObjectWriter w(Config());
            w.SetField(n == 0 ? BDC_ERID() : Id(n));
        }
        Handle(Message(MT_COMMON_SETUP_DATA_OBJECT));
    }

    // Id of the queue that plays the implements; created in SetUp and deleted in TearDown.
    std::uint32_t implementsSeen = 0;
};

// --- the harvest operation ---

TEST_F(HarvestTest, ActiveLocksTheMachineSelectionOnceAndUnlocksItOnce)
{
    // Clears the queue, so that the count of two below covers just the three calls that follow.
    LockMessages();
    EXPECT_TRUE(Harvest().SetActive(true));
    // A call that does not change the state returns false and sends nothing, which is why three
    // calls leave two messages.
    EXPECT_FALSE(Harvest().SetActive(true));
    EXPECT_TRUE(Harvest().SetActive(false));
    const std::vector<Bytes> sent = LockMessages();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& [message, type] : {std::pair{sent[0], MT_CSDR_LOCK_DATA}, {sent[1], MT_CSDR_UNLOCK_DATA}}) {
        ASSERT_EQ(message.size(), 28u);
        const IPCMessage m(message.data(), message.size());
        EXPECT_EQ(m.Type(), type);
        EXPECT_EQ(m.Length(), 28u);
        // Offset 20 is the first word after the header, so the lock source leads the eight bytes
        // of body.
        EXPECT_EQ(m.Word(20), 5u) << "the harvest operation's lock source";
    }
}

TEST_F(HarvestTest, TheHarvestTypeChoosesTheLoadItemsAndTheLoadTypes)
{
    // Held by reference, and read again by each call of the lambda, so entries() shows the table
    // as it is at that moment. Slots 6 and 7 are the two that differ between grain and cotton.
    const auto& table = Harvest().GetTable();
    auto entries = [&] { return std::pair{table[6], table[7]}; };
    const auto grain = std::pair<FDSRUIBaseClass*, FDSRUIBaseClass*>{&Harvest().LoadDestination(),
                                                                     &Harvest().ResidueManagement()};
    const auto cotton =
        std::pair<FDSRUIBaseClass*, FDSRUIBaseClass*>{&Harvest().ModuleID(), &Harvest().Turnout()};
    ASSERT_EQ(entries(), grain);
    ASSERT_EQ(Harvest().GetHarvestMode(), 0);

    // Read from the configuration while the mode is still grain.
    struct Step {
        std::int32_t stored;
        std::pair<FDSRUIBaseClass*, FDSRUIBaseClass*> items;
        std::uint32_t representation;
    };
    // Cotton comes first so that the second step proves that the items also change back: stored
    // type 11 gives module id and turnout with 1016, then type 2 gives destination and residue
    // with 1015.
    for (const Step& step : {Step{11, cotton, 1016}, Step{2, grain, 1015}}) {
        {
            FDSRConfigDataObjectWriter w(Config());
            ASSERT_TRUE(w.SetHarvestControllerType(kHarvest, step.stored));
        }
        Harvest().RefreshConfigData(kHarvest);
        EXPECT_EQ(entries(), step.items) << step.stored;
        EXPECT_EQ(Load().GetActiveRepresentation().GetDefinedRepresentation()->GetDomainTag(), step.representation);
        EXPECT_EQ(Harvest().GetHarvestMode(), 0) << "a refresh leaves the mode";
    }

    // Unlike a refresh, SetHarvestType also sets the mode. Type 10 gives mode 2 and load types of
    // representation 1032.
    Harvest().SetHarvestType(10);
    EXPECT_EQ(Harvest().GetHarvestMode(), 2);
    EXPECT_EQ(Load().GetActiveRepresentation().GetDefinedRepresentation()->GetDomainTag(), 1032u);
    // Type 5 keeps the mode in force instead of choosing one. After type 10 that is mode 2 with
    // the grain items; after type 11, further down, the same call leaves cotton and its items in
    // place.
    Harvest().SetHarvestType(5);
    EXPECT_EQ(Harvest().GetHarvestMode(), 2);
    EXPECT_EQ(entries(), grain);
    Harvest().SetHarvestType(11);
    EXPECT_TRUE(Harvest().IsCotton());
    EXPECT_EQ(entries(), cotton);
    Harvest().SetHarvestType(5);
    EXPECT_TRUE(Harvest().IsCotton());
    EXPECT_EQ(entries(), cotton);
}

TEST_F(HarvestTest, AHarvestTabLocksTheMachineSelectionAndTheRebuildWritesItsType)
{
    {
        FDSRConfigDataObjectWriter w(Config());
        const std::uint32_t id = FDSRGetNextUniqueID();
        // The equipment carries harvest type 11, the value that is expected back from the
        // configuration after the rebuild.
        Config()->AddEquipment(0, id, 1, 11, 0);
    }
    LockMessages();
    // Building the tabs is what makes the operation active; the test does not call SetActive
    // itself.
    TabManagerClass::GetInstance()->RebuildTabs();
    EXPECT_TRUE(Harvest().IsActive());
    EXPECT_TRUE(Harvest().IsCotton());
    std::int32_t type = 0;
    EXPECT_TRUE(FDSRConfigDataObjectReader(Config()).GetHarvestControllerType(kHarvest, type));
    EXPECT_EQ(type, 11);
    const std::vector<Bytes> locks = LockMessages();
    ASSERT_FALSE(locks.empty());
    // Only the last message is judged, since a rebuild may send several; what matters is that it
    // ends with the selection locked.
    EXPECT_EQ(IPCMessage(locks.back().data(), locks.back().size()).Type(), MT_CSDR_LOCK_DATA);
}

// --- crop, brand and variety ---

TEST_F(HarvestTest, TheHarvestMonitorsOfferNarrowsTheCropsAndTheStoredCrop)
{
    AddCrop(101, 4);
    AddCrop(102, 0x105);  // a code whose low byte the monitor offers
    // 0x105 is 261, and its low byte is 5. An offer of {4, 5} therefore includes this crop, so
    // only the low byte of a crop's code is compared.
    AddCrop(103, 9);
    CropElement_T& crop = Harvest().Crop();

    // Crop 103 has code 9, which is accepted while no offer has arrived and is missing from the
    // first offer below.
    StoreCrop(103);
    crop.LoadFromConfigRecord(kHarvest);
    EXPECT_EQ(crop.GetCropList(), (std::vector<std::uint32_t>{101, 102, 103}));
    EXPECT_EQ(crop.GetSelectedCrop(), 103u);
    EXPECT_TRUE(Sent(MT_SELECTED_CROP).empty()) << "nothing is told before a monitor offers crops";

    Handle(PossibleCrops({4, 5}));
    ASSERT_TRUE(crop.GetPossibleCrops().has_value());
    EXPECT_EQ(crop.GetCropList(), (std::vector<std::uint32_t>{101, 102}));
    // The offer alone narrows the list; the stored selection is checked against it on this load,
    // and 103 falls back to 0.
    crop.LoadFromConfigRecord(kHarvest);
    EXPECT_EQ(crop.GetSelectedCrop(), 0u);
    EXPECT_TRUE(Logged("Not a HMON crop, invalidating crop")) << testsupport::HistoryText(FDSRLog());

    // The codes were copied: a later offer replaces them, nothing else
    // does, and a message cut short keeps only the codes that arrived.
    Bytes cut = PossibleCrops({9, 4, 5});
    // Two bytes are one code. The count in the message still says 3, but only 9 and 4 are left, so
    // the reader has to go by the length that arrived.
    cut.resize(cut.size() - 2);
    Handle(cut);
    EXPECT_EQ(*crop.GetPossibleCrops(), (std::vector<std::uint16_t>{9, 4}));
    // Code 4 brings crop 101 and code 9 brings 103. Crop 102 is out because the 5 it would match
    // was cut off.
    EXPECT_EQ(crop.GetCropList(), (std::vector<std::uint32_t>{101, 103}));
}

TEST_F(HarvestTest, TheSelectedCropTellsTheImplementsItsWeightAndMoistureInTenths)
{
    struct Case {
        std::int32_t code;
        const char* weightUnit;
        double weight;
        double moisture;
        std::uint16_t weightTenths;
        // One byte of tenths reaches 25.5 percent at most: 25.5 goes out as 255 without a remark,
        // while 30.0 would be 300 and is held at 255 with a log entry.
        std::uint8_t moistureTenths;
        bool clampLogged;
    };
    // Weights per bushel of the USDA's Agricultural Handbook 697: shelled
    // corn 56 lb, wheat 60 lb (27.2155 kg), barley 48 lb; cotton in
    // 480 lb bales.
    const Case cases[] = {
        {1, "lb1bu-1", 56.0, 15.5, 560, 155, false},
        {2, "kg1bu-1", 27.2155422, 13.5, 600, 135, false},
        {48, "lb1bale-1", 480.0, 8.0, 4800, 80, false},
        {48, "lb1bu-1", 48.0, 8.0, 480, 80, false},
        {3, "lb1bu-1", 48.0, 25.5, 480, 255, false},
        {3, "lb1bu-1", 48.0, 30.0, 480, 255, true},
    };
    // Counted up per case, so codes 48 and 3, which occur twice, still get a crop of their own
    // each time.
    std::uint32_t id = 200;
    std::vector<std::uint16_t> codes;
    for (const Case& c : cases)
        codes.push_back(static_cast<std::uint16_t>(c.code));
    // The offer has to come first, because no crop is announced until a monitor has offered some,
    // and an unoffered crop would be dropped on loading.
    Handle(PossibleCrops(codes));
    for (const Case& c : cases) {
        BDC_Crop* crop = AddCrop(++id, c.code);
        crop->SetCropWeight(Number(c.weightUnit, c.weight));
        crop->SetStandardPayableMoisture(Number("prcnt", c.moisture));
        StoreCrop(id);
        FDSRLog().ResetAndStart();
        // Adding and storing the crop may have left messages behind; only the load below is to be
        // counted.
        Sent();
        Harvest().Crop().LoadFromConfigRecord(kHarvest);
        const std::vector<Bytes> sent = Sent(MT_SELECTED_CROP);
        ASSERT_EQ(sent.size(), 1u) << c.code << " " << c.weightUnit;
        const Bytes& m = sent.front();
        ASSERT_EQ(m.size(), 28u);
        // Sixteen-bit fields arrive low byte first: a weight of 56.0 is 560, or 0x0230, and comes
        // as 0x30, 0x02. The shift binds tighter than the or, so no brackets are needed.
        EXPECT_EQ(m[20] | m[21] << 8, c.code);
        // The weight is converted to pounds before it is scaled: 27.2155422 kg is 60.0 lb and goes
        // out as 600. A bale weight stays per bale, so 480 lb becomes 4800.
        EXPECT_EQ(m[22] | m[23] << 8, c.weightTenths) << c.code << " " << c.weightUnit;
        EXPECT_EQ(m[24], c.moistureTenths) << c.moisture;
        EXPECT_EQ(Logged("sent as 25.5"), c.clampLogged) << testsupport::HistoryText(FDSRLog());
    }
}

TEST_F(HarvestTest, AnUnchangedCropSavesNothingButTheImplementsAreToldAgain)
{
    AddCrop(301, 7)->SetCropWeight(Number("lb1bu-1", 60.0));
    Handle(PossibleCrops({7}));
    StoreCrop(301);
    // Brings the element in line with the configuration, so that the save below finds nothing to
    // write.
    Harvest().Crop().LoadFromConfigRecord(kHarvest);
    Sent();
    ClearChanges();
    // The return value and the change bit tell whether the record was written; the message to the
    // implements goes out regardless of both.
    EXPECT_FALSE(Harvest().Crop().SaveToConfigRecord(kHarvest, false));
    EXPECT_FALSE(Changed(FDSR_MINOR_CHANGE_CODE_SEED_TYPE));
    EXPECT_EQ(Sent(MT_SELECTED_CROP).size(), 1u);

    // Zero, no crop, differs from the stored 301 and so counts as a change worth saving.
    Harvest().Crop().SetSelectedCrop(0);
    EXPECT_TRUE(Harvest().Crop().SaveToConfigRecord(kHarvest, false));
    EXPECT_TRUE(Changed(FDSR_MINOR_CHANGE_CODE_SEED_TYPE));
    EXPECT_EQ(StoredCrop(), 0);
}

TEST_F(HarvestTest, BrandAndVarietyTheSetupDataDoNotBackAreDropped)
{
    BDC_Crop* corn = AddCrop(401, 1);
    const BDC_ERID acme = AddBrand("Acme");
    const BDC_ERID best = AddBrand("Best");
    // The variety belongs to Acme; this is what separates the cases below.
    const BDC_ERID early = AddVariety(corn, acme);
    {
        FDSRConfigDataObjectWriter w(Config());
        w.SetSeedBrand(kHarvest, 0, acme);
        w.SetSeedVariety(kHarvest, 0, early);
    }
    // No crop: the brand goes even though the setup data have it.
    Harvest().RefreshConfigData(kHarvest);
    EXPECT_TRUE(Harvest().Brand().GetSelectedBrand().IsUndefined());
    EXPECT_TRUE(Harvest().Variety().GetSelectedVariety().IsUndefined());
    EXPECT_EQ(Harvest().Variety().GetBlockMask(), HARVEST_BLOCK_NO_CROP);

    struct Case {
        BDC_ERID brand;
        bool varietyKept;
    };
    // With Acme selected the variety fits and stays. With Best its own brand disagrees and it is
    // dropped, though the brand is kept. With no brand there is nothing to disagree with, so the
    // variety stays and the brand is not filled in from it.
    for (const Case& c : {Case{acme, true}, Case{best, false}, Case{BDC_ERID(), true}}) {
        // Crop, brand and variety are all stored again for each case, because the refresh writes
        // its corrections back and would otherwise leave the next case with the previous result.
        StoreCrop(401);
        {
            FDSRConfigDataObjectWriter w(Config());
            w.SetSeedBrand(kHarvest, 0, c.brand);
            w.SetSeedVariety(kHarvest, 0, early);
        }
        Harvest().RefreshConfigData(kHarvest);
        EXPECT_EQ(Harvest().Brand().GetSelectedBrand(), c.brand);
        EXPECT_EQ(Harvest().Variety().GetSelectedVariety() == early, c.varietyKept);
        EXPECT_EQ(Harvest().Variety().GetBlockMask(), 0u);
        BDC_ERID stored;
        FDSRConfigDataObjectReader(Config()).GetProductUseVarietyERID(kHarvest, 0, stored);
        EXPECT_EQ(stored == early, c.varietyKept) << "the refresh writes what the load corrected";
    }
}

TEST_F(HarvestTest, TurnoutIsToldOnlyWhenItsWholeNumberChanges)
{
    struct Step {
        float stored;  // 0: the configuration holds none
        float setBefore;
        float expected;
        std::optional<float> told;
    };
    // The order matters, as each step is compared with what was last told. 33.4 rounds to 33 again
    // and is silent; 33.5 rounds to 34 and is sent unrounded. 100.5 is above the limit and becomes
    // 33.0, which is told. With none stored the value is 33.0 once more, so nothing is sent. 100.0
    // is still accepted.
    const Step steps[] = {
        {33.0f, 0.0f, 33.0f, 33.0f}, {33.4f, 0.0f, 33.4f, std::nullopt}, {33.5f, 0.0f, 33.5f, 33.5f},
        {100.5f, 0.0f, 33.0f, 33.0f}, {0.0f, -1.0f, 33.0f, std::nullopt}, {100.0f, 0.0f, 100.0f, 100.0f},
    };
    TurnoutElement_T& turnout = Harvest().Turnout();
    for (const Step& step : steps) {
        {
            FDSRConfigDataObjectWriter w(Config());
            // The table's 0 is written as -1, which the load treats as no turnout stored.
            w.SetTurnOut(kHarvest, step.stored == 0.0f ? -1.0f : step.stored);
        }
        // Puts a value that is no turnout into the element first, so that the expected 33.0 must
        // come from the load and cannot be left over from the step before.
        if (step.setBefore != 0.0f)
            turnout.SetTurnout(step.setBefore);
        turnout.LoadFromConfigRecord(kHarvest);
        EXPECT_FLOAT_EQ(turnout.GetTurnout(), step.expected) << step.stored;
        const std::vector<Bytes> sent = Sent(MT_SELECTED_TURNOUT);
        ASSERT_EQ(sent.size(), step.told ? 1u : 0u) << step.stored;
        if (step.told) {
            ASSERT_EQ(sent[0].size(), 24u);
            float value = 0;
            // The float starts right after the 20-byte header at no promised alignment, hence the
            // copy instead of a cast.
            std::memcpy(&value, sent[0].data() + 20, 4);
            EXPECT_FLOAT_EQ(value, *step.told);
        }
    }
}

TEST_F(HarvestTest, AModuleIdOfTwentyBlanksIsNeverWritten)
{
    ModuleIDElement_T& module = Harvest().ModuleID();
    module.LoadFromConfigRecord(kHarvest);
    // With nothing stored the element fills in twenty blanks, and this exact text is what the save
    // takes as no id.
    EXPECT_EQ(module.GetModuleID(), std::string(20, ' ')) << "no module id stored";
    ClearChanges();
    EXPECT_FALSE(module.SaveToConfigRecord(kHarvest, false));
    EXPECT_FALSE(Changed(FDSR_MINOR_CHANGE_MODULE_ID));
    module.SetModuleID("M-0042");
    EXPECT_TRUE(module.SaveToConfigRecord(kHarvest, false));
    // The second save finds the same id in the configuration and writes nothing.
    EXPECT_FALSE(module.SaveToConfigRecord(kHarvest, false));
    std::string stored;
    EXPECT_TRUE(FDSRConfigDataObjectReader(Config()).GetModuleID(kHarvest, stored));
    EXPECT_EQ(stored, "M-0042");
}

TEST_F(HarvestTest, AStoredLoadCartOrDestinationComesBackUndefined)
{
    {
        FDSRConfigDataObjectWriter w(Config());
        // None of these three ids exists in the setup data, so there is nothing the refresh could
        // resolve them to.
        w.SetLoadCart(kHarvest, Id(5));
        w.SetLoadDestination(kHarvest, Id(6));
        w.SetResidueManagement(kHarvest, Id(7));
    }
    Harvest().RefreshConfigData(kHarvest);
    FDSRConfigDataObjectReader r(Config());
    // The three getters share one signature, which lets a single loop check them; residue
    // management is held to the same rule as the other two.
    for (auto get : {&FDSRConfigDataObjectReader::GetLoadCartERID, &FDSRConfigDataObjectReader::GetLoadDestinationERID,
                     &FDSRConfigDataObjectReader::GetResidualManagementERID}) {
        // Starts as a defined id, so a getter that leaves its argument alone fails the check
        // below.
        BDC_ERID stored = Id(1);
        (r.*get)(kHarvest, stored);
        EXPECT_TRUE(stored.IsUndefined());
    }
}

// --- loads ---

TEST_F(HarvestTest, RecordingPeriodsAddUpToTheMinimumLoadTime)
{
    // A reference to the live timer, so later checks see its state change without fetching it
    // again.
    const LoadTimer& timer = Load().GetLoadTimer();
    Record(true);
    EXPECT_EQ(timer.GetState(), LoadTimer::TIMING);
    // The minimum is one minute, in milliseconds.
    EXPECT_EQ(timer.GetTimer().GetDuration(), 60000u);
    Advance(40000);
    Record(false);
    EXPECT_EQ(timer.GetState(), LoadTimer::IDLE);
    EXPECT_EQ(timer.GetAccumulated(), 40000u);
    // Time that passes while recording is off must not count towards the load.
    Advance(15000);
    Record(true);
    // 60000 less the 40000 already collected.
    EXPECT_EQ(timer.GetTimer().GetDuration(), 20000u) << "only what is left of the minimum";
    // Stops two milliseconds short, so the next two checks pin the end to exactly 20000.
    Advance(19998);
    EXPECT_FALSE(Load().IsTimeComplete());
    Advance(2);
    EXPECT_TRUE(Load().IsTimeComplete());
    // Completion while recording has a state of its own; switching recording off then leads to
    // COMPLETE. The collected time is back at zero in both, so completeness is read from the state
    // and not from the sum.
    EXPECT_EQ(timer.GetState(), LoadTimer::COMPLETE_RECORDING);
    EXPECT_EQ(timer.GetAccumulated(), 0u);

    // Another timer's expiry does not step it; its own does, even when it
    // comes late.
    Record(false);
    ASSERT_EQ(timer.GetState(), LoadTimer::COMPLETE);
    FDSRLog().ResetAndStart();
    Handle(Message(MT_TIMER_EXPIRED, {0xE8, 0x03, 0, 0}));  // 1000, the tab manager's
    EXPECT_FALSE(Logged("LoadTimer")) << testsupport::HistoryText(FDSRLog());
    EXPECT_EQ(timer.GetState(), LoadTimer::COMPLETE);
    Handle(Message(MT_TIMER_EXPIRED, {0xE9, 0x03, 0, 0}));  // 1001, the load timer's
    // The log line shows that the expiry reached the timer: state 2 is COMPLETE, where an expiry
    // has no valid step to take.
    EXPECT_TRUE(Logged("Invalid Transition State = 2, RS = 0, TC = 1")) << testsupport::HistoryText(FDSRLog());
}

TEST_F(HarvestTest, RecordingTwiceLogsAnInvalidTransitionAndKeepsTiming)
{
    Record(true);
    Advance(1000);
    // A second start in state 1, TIMING, is refused rather than taken as a restart.
    Record(true);
    EXPECT_TRUE(Logged("*** LoadTimer: Invalid Transition State = 1, RS = 1, TC = 0"))
        << testsupport::HistoryText(FDSRLog());
    EXPECT_TRUE(Load().GetLoadTimer().IsRunning());
    // 1000 and 59000 make up the minute. Had the second start begun the time anew, the load would
    // still be a second short here.
    Advance(59000);
    EXPECT_TRUE(Load().IsTimeComplete());
}

TEST_F(HarvestTest, AFieldChangeClosesAVolumeLoadOnlyAfterTheMinimumTime)
{
    // Cotton is chosen first because the load type read next then comes out as a volume load, the
    // kind that a field change can close.
    Harvest().SetHarvestType(11);
    Load().LoadFromConfigRecord(kHarvest);
    ASSERT_EQ(Member(Load().GetSelectedLoadType()), LoadElement_T::LOAD_VOLUME);
    const std::uint32_t first = Load().GetLoadNumber();

    struct Step {
        std::uint32_t recordMs;
        std::uint32_t field;
        std::uint32_t loadNumber;  // relative to the first
    };
    // The first field after power-up closes nothing, however long the
    // load was recorded.
    const Step steps[] = {
        {60000, 1, 0}, {0, 2, 1}, {30000, 3, 1}, {30000, 4, 2}, {60000, 4, 2}, {0, 5, 3},
    };
    // The minute recorded in field 1 is kept and closes the load on entering field 2. Then 30
    // seconds are too few at field 3, but with 30 more the load closes at field 4. Reporting field
    // 4 again is no change, yet the minute recorded there counts once field 5 arrives.
    for (const Step& step : steps) {
        if (step.recordMs != 0) {
            Record(true);
            Advance(step.recordMs);
            Record(false);
        }
        Field(step.field);
        EXPECT_EQ(Load().GetLoadNumber(), first + step.loadNumber) << "field " << step.field;
    }
    // Settings file, configuration and implements must all agree on the number after the last
    // close.
    EXPECT_EQ(ReadSetting("ActiveLoad"), first + 3);
    EXPECT_EQ(StoredLoadNumber(), static_cast<std::int32_t>(first + 3));
    const std::vector<Bytes> told = Sent(MT_NEW_LOAD);
    // One message per closed load, for the three closes among the six steps.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(IPCMessage(told.back().data(), told.back().size()).Word(20), first + 3);
    EXPECT_EQ(told.back().size(), 24u);
}

TEST_F(HarvestTest, ImplementsAndCombinesCloseLoadsByTheirOwnRules)
{
    struct Case {
        std::uint32_t member;   // load type of representation 1015
        std::uint32_t recordMs;
        std::uint32_t message;
        bool closes;
    };
    // A message from the implements closes a bulk load with nothing recorded. The end of combining
    // closes only a tank load, and only after the full minute; a bulk load ignores it even then.
    const Case cases[] = {
        {LoadElement_T::LOAD_BULK, 0, MT_NEW_LOAD, true},
        {LoadElement_T::LOAD_TANK, 0, MT_COMBINE_STATUS_ENDED, false},
        {LoadElement_T::LOAD_TANK, 60000, MT_COMBINE_STATUS_ENDED, true},
        {LoadElement_T::LOAD_BULK, 60000, MT_COMBINE_STATUS_ENDED, false},
    };
    for (const Case& c : cases) {
        {
            FDSRConfigDataObjectWriter w(Config());
            ASSERT_TRUE(w.SetLoadType(kHarvest, LoadType(1015, c.member)));
        }
        Load().LoadFromConfigRecord(kHarvest);
        ASSERT_EQ(Member(Load().GetSelectedLoadType()), c.member);
        if (c.recordMs != 0) {
            Record(true);
            Advance(c.recordMs);
            Record(false);
        }
        const std::uint32_t before = Load().GetLoadNumber();
        // Reading the count also sets it back, so the check below sees only what the message
        // published.
        Publications();
        Handle(Message(c.message, {0, 0, 0, 0}));
        EXPECT_EQ(Load().GetLoadNumber(), c.closes ? before + 1 : before) << c.member << " " << c.recordMs;
        EXPECT_EQ(Publications() > 0, c.closes) << "a closed load is published";
        // A load that was kept open but has its minute is closed by hand, since a completed time
        // carried over would change what a following case tests.
        if (c.closes)
            EXPECT_FALSE(Load().IsTimeComplete()) << "the new load starts its own time";
        else if (Load().IsTimeComplete())
            Load().CloseActiveLoad(true);
    }
}

TEST_F(HarvestTest, ACropChangeClosesTheLoadOnlyAfterSomeRecording)
{
    const std::uint32_t first = Load().GetLoadNumber();
    // The crop is remembered even though no load is closed, so the next call with 502 is a change
    // from 501.
    Load().NotifyCropChange(501);
    EXPECT_EQ(Load().GetLoadNumber(), first) << "nothing recorded yet";
    Record(true);
    Advance(5000);
    Publications();
    // Five seconds are enough here; the one-minute minimum of the field change does not apply to a
    // crop change.
    Load().NotifyCropChange(502);
    EXPECT_EQ(Load().GetLoadNumber(), first + 1);
    EXPECT_EQ(Publications(), 0u) << "a crop change leaves publishing to the crop's save";
    EXPECT_TRUE(Load().GetLoadTimer().IsRunning()) << "the new load is timed at once while recording";
    Load().NotifyCropChange(502);
    EXPECT_EQ(Load().GetLoadNumber(), first + 1) << "the same crop is no change";
}

TEST_F(HarvestTest, TheLoadNumberWrapsFrom99999ToOne)
{
    // Has to be stored before the element below is built, because the constructor reads the
    // number.
    WriteSetting("ActiveLoad", 99999);
    // A load element apart from the operation's own, though both use the same settings entry.
    LoadElement_T load(task->GetQueueId());
    ASSERT_EQ(load.GetLoadNumber(), 99999u);
    load.CloseActiveLoad(true);
    // Zero is skipped: it is outside the valid range of 1 to 99999.
    EXPECT_EQ(load.GetLoadNumber(), 1u);
    EXPECT_EQ(ReadSetting("ActiveLoad"), 1u);
    load.CloseActiveLoad(true);
    EXPECT_EQ(load.GetLoadNumber(), 2u);
}

TEST_F(HarvestTest, AnActiveLoadMissingOrOutOfRangeStartsAtOne)
{
    struct Case {
        std::optional<std::uint32_t> stored;
        std::uint32_t number;
        bool warned;
    };
    // Covers both edges and the first values beyond them. A missing entry also starts at 1 but is
    // not worth a warning, as opposed to a stored 0 or 100000.
    for (const Case& c : {Case{std::nullopt, 1, false}, Case{0u, 1, true}, Case{100000u, 1, true},
                          Case{1u, 1, false}, Case{99999u, 99999, false}, Case{42u, 42, false}}) {
        {
            ScopedSettingsFile f(SDOpenSharedData(1, 1, "KX3Applications", "Documentation.sdm", 1, 1));
            ASSERT_TRUE(f);
            // Removes what the previous case left, so that the case without a value really finds
            // no entry.
            SDDeleteEntry(f.Get(), "Harvest", "ActiveLoad");
        }
        if (c.stored)
            WriteSetting("ActiveLoad", *c.stored);
        FDSRLog().ResetAndStart();
        LoadElement_T load(task->GetQueueId());
        EXPECT_EQ(load.GetLoadNumber(), c.number);
        EXPECT_EQ(ReadSetting("ActiveLoad"), c.number) << "the number in use is what the file holds";
        EXPECT_EQ(Logged("out of range"), c.warned) << testsupport::HistoryText(FDSRLog());
    }
}

TEST_F(HarvestTest, AMachineModelOfTheOverrideCountsLoadsInContainers)
{
    BDC_ERID type, overriding, other;
    {
        BDC_SetupRoot* root = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(root);
        root->NewMachineType("combines", type);
        ASSERT_EQ(root->NewMachineModel("with containers", overriding, type, nullptr), 0u);
        ASSERT_EQ(root->NewMachineModel("plain", other, type, nullptr), 0u);
        BDC_MachineModel* model = nullptr;
        ASSERT_EQ(root->GetMachineModel(overriding, model), 0u);
        // Only this model gets the id that the override looks for; the other one, of the same
        // machine type, keeps the id it was created with.
        model->SetMachineModelId(LoadElement_T::OVERRIDE_MODEL_ID);
    }
    // Announces a model the way the message carries it: the 16 raw bytes of its id as the body,
    // which the receiver has to look up in the setup data.
    auto machine = [&](const BDC_ERID& model) {
        Bytes body(16);
        std::memcpy(body.data(), model.GetID(), 16);
        Handle(Message(MT_FDSR_MACHINE_MODEL, body));
    };
    Load().LoadFromConfigRecord(kHarvest);
    // Makes sure that the load type is not already the one the override brings, or the change
    // below would prove nothing.
    ASSERT_EQ(Member(Load().GetSelectedLoadType()), LoadElement_T::LOAD_BULK);
    Publications();
    machine(overriding);
    EXPECT_EQ(Load().GetModelOverride(), 5);
    EXPECT_EQ(Member(Load().GetSelectedLoadType()), 5085u);
    DefinedTypeValue stored;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetLoadType(kHarvest, stored));
    // The override is written to the configuration at once, without a save by the test.
    EXPECT_EQ(Member(stored), 5085u);
    EXPECT_GE(Publications(), 1u);

    // Another model ends the override; the type stays until the next load.
    machine(other);
    EXPECT_EQ(Load().GetModelOverride(), 0);
    EXPECT_EQ(Member(Load().GetSelectedLoadType()), 5085u);
    // The representation stays along with the type; 1016 is the one the override's load type
    // belongs to.
    EXPECT_EQ(Load().GetActiveRepresentation().GetDefinedRepresentation()->GetDomainTag(), 1016u);
}

// --- the variety locator ---

class VarietyLocatorTest : public HarvestTest {
protected:
    void SetUp() override
    {
        HarvestTest::SetUp();
        // Needed again at this level, since a fatal failure in the base returns only from its own
        // SetUp.
        if (HasFatalFailure())
            return;
        corn = AddCrop(601, 1);
        wheat = AddCrop(602, 2);
        acme = AddBrand("Acme");
        best = AddBrand("Best");
        cornAcme1 = AddVariety(corn, acme);
        cornAcme2 = AddVariety(corn, acme);
        cornBest = AddVariety(corn, best);
        wheatAcme = AddVariety(wheat, acme);
        // The lists are built after the data are in place, so that they contain the crops and
        // brands just added.
        Harvest().Crop().BuildCropList();
        Harvest().Brand().BuildBrandList();
    }
    // Sets what the three elements hold and does not store it, so the configuration checks in a
    // test show what the locator's report wrote.
    void Select(std::uint32_t crop, const BDC_ERID& brand, const BDC_ERID& variety)
    {
        Harvest().Crop().SetSelectedCrop(crop);
        Harvest().Brand().SetSelectedBrand(brand);
        Harvest().Variety().SetSelectedVariety(variety);
    }
    // Plays a variety locator that names the variety under it. The message carries nothing but the
    // id; crop and brand have to be found from it.
    void Report(const BDC_ERID& variety)
    {
        Bytes body(16);
        std::memcpy(body.data(), variety.GetID(), 16);
        Handle(Message(MT_VARIETY_LOCATOR_CURRENT_VARIETY, body));
    }
    // Returned as one tuple, so that a single comparison shows whether any of the three parts
    // moved.
    std::tuple<std::uint32_t, BDC_ERID, BDC_ERID> Selection() const
    {
        return {Harvest().Crop().GetSelectedCrop(), Harvest().Brand().GetSelectedBrand(),
                Harvest().Variety().GetSelectedVariety()};
    }

    // The setup root holds the crops; these pointers are only for adding varieties to them.
    BDC_Crop* corn = nullptr;
    BDC_Crop* wheat = nullptr;
    BDC_ERID acme, best, cornAcme1, cornAcme2, cornBest, wheatAcme;
};

TEST_F(VarietyLocatorTest, AReportedVarietySetsItsCropBrandAndVariety)
{
    struct Case {
        const char* what;
        std::uint32_t crop;
        BDC_ERID brand;
        BDC_ERID variety;
        BDC_ERID reported;
        std::tuple<std::uint32_t, BDC_ERID, BDC_ERID> after;
        bool brandCleared;
    };
    // The brand is cleared whenever the crop changes, even if the new variety has the same brand,
    // as in the third case, where Acme is cleared and then set again. Within one crop it is left
    // alone.
    const Case cases[] = {
        {"another crop", 602, best, wheatAcme, cornBest, {601, best, cornBest}, true},
        {"same crop and brand", 601, acme, cornAcme1, cornAcme2, {601, acme, cornAcme2}, false},
        {"another crop, the same brand", 602, acme, wheatAcme, cornAcme1, {601, acme, cornAcme1}, true},
    };
    for (const Case& c : cases) {
        Select(c.crop, c.brand, c.variety);
        FDSRLog().ResetAndStart();
        Publications();
        Report(c.reported);
        EXPECT_EQ(Selection(), c.after) << c.what << testsupport::HistoryText(FDSRLog());
        EXPECT_TRUE(Logged("Successful VL change")) << c.what;
        EXPECT_EQ(Logged("BrandElement_T::ClearSelectedBrand - Clearing"), c.brandCleared) << c.what;
        EXPECT_GE(Publications(), 1u) << c.what;
        // The report must also be saved: crop, brand and variety are read back from the
        // configuration, not from the elements.
        EXPECT_EQ(StoredCrop(), static_cast<std::int32_t>(std::get<0>(c.after))) << c.what;
        BDC_ERID brand, variety;
        FDSRConfigDataObjectReader r(Config());
        r.GetProductUseBrandERID(kHarvest, 0, brand);
        r.GetProductUseVarietyERID(kHarvest, 0, variety);
        EXPECT_EQ(brand, std::get<1>(c.after)) << c.what;
        EXPECT_EQ(variety, std::get<2>(c.after)) << c.what;
    }
}

TEST_F(VarietyLocatorTest, AVarietyThatCannotBeSetLeavesTheSelectionAsItWas)
{
    const BDC_ERID unknown = Id(99);
    Select(0, BDC_ERID(), BDC_ERID());
    // An id without a variety behind it, chosen so that an unwanted reset to undefined would show
    // in the comparison.
    Harvest().Variety().SetSelectedVariety(Id(98));
    const auto before = Selection();
    Report(unknown);
    EXPECT_TRUE(Logged("Cannot set new variety")) << testsupport::HistoryText(FDSRLog());
    EXPECT_FALSE(Logged("Successful VL change"));
    EXPECT_EQ(Selection(), before);

    // Of a crop the harvest monitor does not offer.
    Handle(PossibleCrops({2}));
    // Code 2 is wheat, the only crop still on offer. The reported variety is known this time, but
    // its crop, corn, has code 1 and is refused before brand or variety are touched.
    Select(602, acme, wheatAcme);
    FDSRLog().ResetAndStart();
    Report(cornAcme1);
    EXPECT_TRUE(Logged("Cannot set crop for new variety"));
    EXPECT_EQ(Selection(), std::make_tuple(602u, acme, wheatAcme));
}

TEST_F(VarietyLocatorTest, APresentLocatorSwitchedOnBlocksCropBrandAndVariety)
{
    WriteSetting("VarietyLocatorStatus", 1, 1);
    // The switch is read from the settings here, so it has to be stored first.
    Harvest().VarietyLocator().Initialize();
    ASSERT_TRUE(Harvest().VarietyLocator().IsSwitchedOn());
    Select(601, acme, cornAcme1);
    // Present, absent and present again, to show that the block is lifted as well as set. With the
    // locator switched on, its presence alone decides.
    for (std::uint8_t present : {1, 0, 1}) {
        // The state flag is the fifth byte of the body, behind a word that is left at zero.
        Handle(Message(MT_VARIETY_LOCATOR_STATE, {0, 0, 0, 0, present}));
        const std::uint32_t expected = present != 0 ? HARVEST_BLOCK_VARIETY_LOCATOR : 0u;
        EXPECT_EQ(Harvest().Crop().GetBlockMask(), expected);
        EXPECT_EQ(Harvest().Brand().GetBlockMask(), expected);
        EXPECT_EQ(Harvest().Variety().GetBlockMask(), expected);
    }
    // Switched off by the operator: the next load re-applies the old state,
    // the save after it carries the toggle out and keeps it.
    Harvest().VarietyLocator().RequestSwitchToggle();
    Harvest().VarietyLocator().LoadFromConfigRecord(kHarvest);
    EXPECT_TRUE(Harvest().VarietyLocator().IsSwitchedOn()) << "a load drops the toggle";
    // Has to be requested a second time, because the load above threw the first request away.
    Harvest().VarietyLocator().RequestSwitchToggle();
    Harvest().VarietyLocator().SaveToConfigRecord(kHarvest, false);
    EXPECT_FALSE(Harvest().VarietyLocator().IsSwitchedOn());
    // One byte, the width this entry was written with.
    EXPECT_EQ(ReadSetting("VarietyLocatorStatus", 1), 0u);
}

TEST_F(VarietyLocatorTest, AnAudibleLocatorSoundsEachAppliedVariety)
{
    WriteSetting("VarietyLocatorAudible", 1, 1);
    Harvest().VarietyLocator().Initialize();
    std::vector<std::vector<std::int32_t>> played;
    // Stands in for the real sound output and records the first five arguments. The recorder
    // refers to a local list, so it may only be called while this test is running.
    Harvest().VarietyLocator().SetSoundPlayer([&](std::uint16_t sound, std::uint16_t count, std::uint16_t interval,
                                                  std::int32_t priority, std::int32_t volume, std::int32_t) {
        played.push_back({sound, count, interval, priority, volume});
        return 1;
    });
    Select(601, acme, cornAcme1);
    Report(cornAcme2);
    // No variety has this id, so the report is refused and must stay silent.
    Report(Id(97));
    ASSERT_EQ(played.size(), 1u) << "only an applied variety sounds";
    // In the order of the recorder's arguments: sound 5, count 0, interval 0, priority 8, volume
    // 0.
    EXPECT_EQ(played[0], (std::vector<std::int32_t>{5, 0, 0, 8, 0}));
}

} // namespace
