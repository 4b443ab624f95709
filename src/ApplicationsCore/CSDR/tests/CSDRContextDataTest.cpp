/*
 * Checks the byte layout of the saved context record and the way its selections travel between
 * storage, record and setup data. The record tests lay out bytes by hand with RecordBytes, or take
 * them from Written, and feed them to Read, covering round trips, older versions and cut-off
 * input. The transfer tests go the whole way: storage is saved into a record, serialized, read
 * into a second record, checked against the setup data and restored into storage. That order
 * matters, since the check works on the record and the restore copies whatever the record then
 * holds.
 */
#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "CSDR/CSDRContextTransfer.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDRTestSupport.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/CatalogRoot.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace csdrtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record laid out by hand, item by item, as the file holds it.
class RecordBytes {
public:
    // Writes the low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
    // Returning the object lets a record be written as one chain in file order.
    RecordBytes& U32(std::uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        return *this;
    }
    // An id takes 20 bytes: four id words, with the given value in the fourth, and then a zero
    // word. The offsets used further down, such as 4 + 20 * i, rely on this size.
    RecordBytes& Id(std::uint32_t last)
    {
        U32(0).U32(0).U32(0).U32(last);
        return U32(0);
    }
    // The zero word stands where Number writes 1, and nothing follows it: no value, tag or unit
    // text. A missing number therefore takes 4 bytes.
    RecordBytes& NoNumber() { return U32(0); }
    // The size depends on the unit texts. With unit "F" and no display unit it is 4 + 8 + 4 + 5 +
    // 4 = 25 bytes: flag, value, tag, unit and empty display text.
    RecordBytes& Number(double value, std::uint32_t tag, const std::string& unit, const std::string& display = "")
    {
        U32(1);
        std::uint8_t raw[8];
        // The double is copied in the host's own byte order, unlike the words from U32.
        std::memcpy(raw, &value, 8);
        m_bytes.insert(m_bytes.end(), raw, raw + 8);
        U32(tag);
        Text(unit);
        return Text(display);
    }
    RecordBytes& Defined(std::uint32_t tag, std::uint32_t member) { return U32(tag).U32(member); }
    RecordBytes& Byte(std::uint8_t b)
    {
        m_bytes.push_back(b);
        return *this;
    }
    RecordBytes& Crop(const std::string& text)
    {
        // Short texts are padded with zeros to the fixed width: "V6" gives two characters and 19
        // zeros. No length word is written, unlike in Text.
        Bytes field(21, 0);
        std::memcpy(field.data(), text.data(), std::min<std::size_t>(text.size(), 21));
        m_bytes.insert(m_bytes.end(), field.begin(), field.end());
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    // A length word and then the characters, without a closing zero: "in" takes 6 bytes and an
    // empty text 4.
    RecordBytes& Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    Bytes m_bytes;
};

Bytes Written(const CSDRContextData& record)
{
    // The filler is not zero, so a byte that Serialize counts but does not write shows up as 0xEE
    // instead of passing for a zero.
    Bytes buffer(CSDRContextData::SERIALIZED_SIZE, 0xEE);
    IPCSerialize serializer(buffer.data(), buffer.size());
    EXPECT_EQ(record.Serialize(serializer), SC_SUCCESS);
    // Cut to what was really written, so that comparing two results compares their lengths as
    // well.
    buffer.resize(serializer.Offset());
    return buffer;
}

// Takes the bytes by value, because the serializer is given a writable pointer and the caller's
// copy must stay usable for later comparisons. The status is returned unchecked, as some callers
// expect a failure.
std::uint32_t Read(CSDRContextData& record, Bytes bytes)
{
    IPCSerialize serializer(bytes.data(), bytes.size());
    return record.Deserialize(serializer);
}

// Builds the same four words as RecordBytes::Id, so Id(5) in a hand-made record reads back equal
// to IdEnding(5).
BDC_ERID IdEnding(std::uint32_t last)
{
    return BDC_ERID::FromWords(0, 0, 0, last);
}

// A record with every stored field set, none at its default.
CSDRContextData FullRecord()
{
    CSDRContextData record;
    Resources& r = record.GetResources();
    // Each id in this record ends in a different number, so two ids that change places are
    // noticed.
    r.SetClientERID(IdEnding(1));
    r.SetFarmERID(IdEnding(2));
    r.SetFieldERID(IdEnding(3));
    r.SetTaskERID(IdEnding(4));
    r.SetOperatorERID(IdEnding(5));
    Conditions& c = record.GetConditions();
    c.SetTemperature(Number(64, "F", 71.5));
    c.SetWindSpeed(Number(65, "km1hr-1", 12.25));
    c.SetHumidity(Number(63, "prcnt", 40.0));
    c.SetSoilTemperature(Number(66, "F", 55.0));
    c.SetWindDirection(Member(CSDR_DT_WIND_DIRECTION, 5005));
    c.SetSkyCondition(Member(CSDR_DT_SKY_CONDITION, 5018));
    c.SetSoilMoisture(Member(CSDR_DT_SOIL_MOISTURE, 5041));
    c.SetCropGrowth("V6 six leaves");
    Equipment& e = record.GetEquipment();
    e.SetConnectionType(Member(CSDR_DT_CONNECTION_TYPE, CSDR_CONNECTION_DRAWBAR));
    e.SetMachineTypeERID(IdEnding(6));
    e.SetMachineNameERID(IdEnding(7));
    e.SetMachineModelERID(IdEnding(8));
    e.SetNonSteeringAxleLocation(Member(CSDR_DT_NON_STEERING_AXLE, 5144));
    // Several numbers here and below share a tag, 142 or 166, but have different values, so a
    // mix-up between them shows.
    MachineOffsetSettings m;
    m.receiverLateralOffset = Number(142, "in", 3.0);
    m.receiverLateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_NEGATIVE);
    m.receiverInlineOffset = Number(166, "in", 40.0);
    m.receiverInlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    m.connectionInlineOffset = Number(166, "in", 90.0);
    m.connectionInlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    e.SetMachineOffsetSettings(m);
    // A reference into the record itself, so the setters below change the record that is returned.
    Implement& first = *e.GetImplement(1);
    first.SetImplementTypeERID(IdEnding(9));
    first.SetImplementNameERID(IdEnding(10));
    first.SetImplementModelERID(IdEnding(11));
    first.SetTotalLateralOffset(Number(142, "in", 1.5));
    first.SetTotalInlineOffset(Number(166, "in", 120.0));
    first.SetTotalLateralOffsetType(Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE));
    first.SetTotalInlineOffsetType(Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE));
    first.SetCutWidthIncrement(Number(151, "in", 15.0));
    ImplementWidthSettings w;
    w.implementWidth = Number(20, "ft", 40.0);
    w.implementWidthRows = Number(97, "row", 16.0);
    w.implementWidthRowWidth = Number(88, "in", 30.0);
    w.trackSpacing = Number(21, "ft", 60.0);
    w.trackSpacingRows = Number(96, "row", 24.0);
    w.trackSpacingRowWidth = Number(144, "in", 30.0);
    w.useRows = true;
    w.physicalImplementWidth = Number(163, "ft", 41.0);
    first.SetImplementWidthSettings(w);
    ImplementOffsetSettings o;
    o.controlPointLateralOffset = Number(142, "in", 2.0);
    o.controlPointLateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_NEGATIVE);
    o.controlPointInlineOffset = Number(166, "in", 30.0);
    o.controlPointInlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    o.frontOffset = Number(166, "in", 10.0);
    o.frontOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    o.implementLength = Number(166, "in", 200.0);
    first.SetImplementOffsetSettings(o);
    ImplementReceiverPointSettings p;
    p.lateralOffset = Number(142, "in", 4.0);
    p.lateralOffsetSide = Member(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE);
    p.inlineOffset = Number(166, "in", 5.0);
    p.inlineOffsetDirection = Member(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    first.SetImplementReceiverPointSettings(p);
    // Implement 2 gets ids 21 to 23 and implement 3 gets 31 to 33, clear of the ids 1 to 11 used
    // above.
    for (std::uint32_t n = 2; n <= 3; ++n) {
        Implement& other = *record.GetEquipment().GetImplement(n);
        other.SetImplementTypeERID(IdEnding(10 * n + 1));
        other.SetImplementNameERID(IdEnding(10 * n + 2));
        other.SetImplementModelERID(IdEnding(10 * n + 3));
    }
    // The licence is not among the stored items. Setting it here gives the round trip a value that
    // must not turn up in the record read back.
    record.GetResources().SetLicense("not kept");
    return record;
}

class CSDRContextDataTest : public ::testing::Test {};

TEST_F(CSDRContextDataTest, WhatIsWrittenReadsBackField_ForField)
{
    const CSDRContextData written = FullRecord();
    const Bytes bytes = Written(written);
    ASSERT_LE(bytes.size(), CSDRContextData::SERIALIZED_SIZE);
    // The version is the first word, low byte first, so its value is in byte 0.
    EXPECT_EQ(bytes[0], 10);

    CSDRContextData read;
    // These three are set before reading, so that the checks at the end can tell "left alone" from
    // "cleared".
    read.GetResources().SetLicense("before");
    read.GetResources().SetTaskNotes("notes before");
    read.GetEquipment().GetImplement(1)->SetImplementTypeString("sprayer");
    ASSERT_EQ(Read(read, bytes), SC_SUCCESS);
    // Written again, every item comes out as it went in.
    EXPECT_EQ(Written(read), bytes);
    // An item that both Serialize and Deserialize left out would still give equal bytes above.
    // Asking the getters catches that for a sample of items from each part.
    EXPECT_EQ(read.GetResources().GetFieldERID(), IdEnding(3));
    EXPECT_STREQ(read.GetConditions().GetCropGrowth(), "V6 six leaves");
    EXPECT_DOUBLE_EQ(In(read.GetEquipment().GetImplement(1)->GetImplementWidthSettings().trackSpacing, "ft"), 60.0);
    EXPECT_EQ(MemberOf(read.GetEquipment().GetNonSteeringAxleLocation()), 5144u);
    EXPECT_EQ(read.GetEquipment().GetImplement(3)->GetImplementModelERID(), IdEnding(33));
    // Not in the record: left as they were.
    EXPECT_STREQ(read.GetResources().GetLicense(), "before");
    EXPECT_STREQ(read.GetResources().GetTaskNotes(), "notes before");
    EXPECT_EQ(read.GetEquipment().GetImplement(1)->GetImplementTypeString(), "sprayer");
}

TEST_F(CSDRContextDataTest, TheLayoutTakesFourBytesForNoNumberAndTwoZeroWordsForNoMember)
{
    CSDRContextData record;
    // The numbers are made invalid one by one, so the expected bytes do not depend on what a new
    // record holds for them.
    record.GetConditions().SetTemperature(VariableNumber());
    record.GetConditions().SetWindSpeed(VariableNumber());
    record.GetConditions().SetHumidity(VariableNumber());
    record.GetConditions().SetSoilTemperature(VariableNumber());
    // Wind direction: a type without a member.
    record.GetConditions().SetWindDirection(Member(CSDR_DT_WIND_DIRECTION, 0));
    record.GetConditions().SetSkyCondition(Member(CSDR_DT_SKY_CONDITION, 5018));
    const Bytes bytes = Written(record);
    // Covers just the start of the record: version 4, five ids 100, four missing numbers 16 and
    // two defined values 16, together 136 bytes. The wind direction has a type but no member, and
    // its type is written as zero too.
    const Bytes expected = RecordBytes()
                               .U32(10)
                               .Id(0x00000000)
                               .Id(0)
                               .Id(0)
                               .Id(0)
                               .Id(0)
                               .NoNumber()
                               .NoNumber()
                               .NoNumber()
                               .NoNumber()
                               .Defined(0, 0)
                               .Defined(1006, 5018)
                               .Get();
    // Needed before the comparison below, which builds an iterator expected.size() bytes into the
    // written data.
    ASSERT_GE(bytes.size(), expected.size());
    // The undefined ERID is all ones in its last word; compare the layout
    // around it.
    const BDC_ERID undefined;
    // Id number i starts at 4 + 20 * i, after the version word: 4 for the first, 84 for the fifth.
    // Only its 16 id bytes are replaced; the zero word behind them stays.
    Bytes withUndefined = expected;
    for (int i = 0; i < 5; ++i)
        std::memcpy(withUndefined.data() + 4 + 20 * i, undefined.GetID(), 16);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())), withUndefined);

    // The zeros must come back as invalid values, not as a number 0 or a member 0.
    CSDRContextData read;
    ASSERT_EQ(Read(read, bytes), SC_SUCCESS);
    EXPECT_FALSE(read.GetConditions().GetWindDirection().IsValid());
    EXPECT_FALSE(read.GetConditions().GetTemperature().IsValid());
}

TEST_F(CSDRContextDataTest, TheCropGrowthItemIsAlwaysTwentyOneBytes)
{
    // Zero means not measured yet. The first text, the empty one, sets the size and the others
    // must match it.
    std::size_t size = 0;
    for (const char* text : {"", "V2", "a text of twenty ch", "a text longer than twenty characters"}) {
        SCOPED_TRACE(text);
        CSDRContextData record;
        record.GetConditions().SetCropGrowth(text);
        const Bytes bytes = Written(record);
        if (size == 0)
            size = bytes.size();
        EXPECT_EQ(bytes.size(), size);
        CSDRContextData read;
        ASSERT_EQ(Read(read, bytes), SC_SUCCESS);
        // The item has room for 20 characters and a closing zero. The longest text here comes back
        // as "a text longer than t".
        EXPECT_EQ(std::string(read.GetConditions().GetCropGrowth()), std::string(text).substr(0, 20));
    }
}

// Items 2 to 39, as a version 6 program wrote them.
Bytes VersionSixRecord()
{
    RecordBytes r;
    // The order of the chain is the layout. With the version counted as item 1, the last number
    // below is item 39.
    r.U32(6).Id(1).Id(2).Id(3).Id(4).Id(5);
    r.Number(70.0, 64, "F").Number(10.0, 65, "km1hr-1").Number(35.0, 63, "prcnt").Number(50.0, 66, "F");
    r.Defined(1004, 5005).Defined(1006, 5018).Defined(1010, 5041).Defined(1009, CSDR_CONNECTION_DRAWBAR);
    // Type and name ids of the machine and of the first implement. There are no model ids in
    // between; the test below expects those to stay undefined.
    r.Id(6).Id(7).Id(9).Id(10);
    r.Number(1.5, 142, "in").Number(120.0, 166, "in");
    r.Defined(1008, CSDR_LATERAL_POSITIVE).Defined(1007, CSDR_INLINE_NEGATIVE);
    // The use-rows flag is a single byte, so the items after it no longer start at multiples of
    // four.
    r.Number(40.0, 20, "ft").Number(60.0, 21, "ft").NoNumber().Number(30.0, 88, "in").Byte(1);
    r.Number(16.0, 97, "row").Number(24.0, 96, "row").NoNumber();
    // Type and name ids of implements 2 and 3, followed by the fixed-width crop text.
    r.Id(21).Id(22).Id(31).Id(32).Crop("V6");
    r.Number(3.0, 142, "in").Defined(1008, CSDR_LATERAL_NEGATIVE);
    r.Number(30.0, 144, "in");
    r.Number(15.0, 151, "in");
    return r.Get();
}

TEST_F(CSDRContextDataTest, AnOlderRecordFillsOnlyTheItemsItsVersionHad)
{
    CSDRContextData defaults;
    CSDRContextData read;
    ASSERT_EQ(Read(read, VersionSixRecord()), SC_SUCCESS);
    // The record keeps the version it was read with; it is not raised to the current one.
    EXPECT_EQ(read.GetVersion(), 6u);
    EXPECT_EQ(read.GetResources().GetOperatorERID(), IdEnding(5));
    EXPECT_DOUBLE_EQ(In(read.GetConditions().GetHumidity(), "prcnt"), 35.0);
    EXPECT_EQ(MemberOf(read.GetEquipment().GetConnectionType()), CSDR_CONNECTION_DRAWBAR);
    const Implement& first = *read.GetEquipment().GetImplement(1);
    EXPECT_TRUE(first.GetImplementWidthSettings().useRows);
    EXPECT_DOUBLE_EQ(In(first.GetImplementWidthSettings().trackSpacingRows, "row"), 24.0);
    EXPECT_DOUBLE_EQ(In(first.GetCutWidthIncrement(), "in"), 15.0);
    EXPECT_STREQ(read.GetConditions().GetCropGrowth(), "V6");
    EXPECT_EQ(read.GetEquipment().GetImplement(3)->GetImplementNameERID(), IdEnding(32));
    EXPECT_EQ(MemberOf(read.GetEquipment().GetMachineOffsetSettings().receiverLateralOffsetSide),
              CSDR_LATERAL_NEGATIVE);
    // Items 40 on: as they were.
    EXPECT_TRUE(read.GetEquipment().GetMachineModelERID().IsUndefined());
    // An older record can fill a settings group in part: the receiver's lateral offset and side
    // were in version 6, its inline offset was not.
    EXPECT_FALSE(read.GetEquipment().GetMachineOffsetSettings().receiverInlineOffset.IsValid());
    EXPECT_TRUE(first.GetImplementModelERID().IsUndefined());
    EXPECT_FALSE(first.GetImplementOffsetSettings().implementLength.IsValid());
    EXPECT_FALSE(first.GetImplementWidthSettings().physicalImplementWidth.IsValid());
    EXPECT_FALSE(first.GetImplementReceiverPointSettings().lateralOffset.IsValid());
    // Compared with a new record instead of being expected undefined, so the check holds whatever
    // value a new record starts with.
    EXPECT_EQ(read.GetEquipment().GetNonSteeringAxleLocation(), defaults.GetEquipment().GetNonSteeringAxleLocation());
    EXPECT_TRUE(read.GetEquipment().GetImplement(2)->GetImplementModelERID().IsUndefined());
}

TEST_F(CSDRContextDataTest, AVersionZeroChangesNothingAndAShortRecordKeepsTheRest)
{
    const CSDRContextData full = FullRecord();
    CSDRContextData read = FullRecord();
    // Id(99) follows the version as bait: if anything were read after a version of zero, the
    // client would become 99 and the bytes below would differ.
    EXPECT_EQ(Read(read, RecordBytes().U32(0).Id(99).Get()), SC_SUCCESS);
    EXPECT_EQ(Written(read), Written(full));

    // Cut in the middle of the farm: the client is read, the rest kept.
    Bytes cut = VersionSixRecord();
    // Version word, whole client id and 7 of the farm's 20 bytes.
    cut.resize(4 + 20 + 7);
    read = FullRecord();
    EXPECT_EQ(Read(read, cut), SC_BUFFER_TOO_SMALL);
    EXPECT_EQ(read.GetResources().GetClientERID(), IdEnding(1));
    EXPECT_EQ(read.GetResources().GetFarmERID(), IdEnding(2));
    EXPECT_EQ(read.GetResources().GetTaskERID(), IdEnding(4));
    // The uncut record holds 70.0 here, so 71.5 shows that reading stopped before the temperature.
    EXPECT_DOUBLE_EQ(In(read.GetConditions().GetTemperature(), "F"), 71.5);
}

// ---- Across power cycles ----

class CSDRContextTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data items are created before any test sets or reads a value in the storage.
        m_logic.CreateDataItems();
        m_setupData.SetSetupRoot(BDC_SetupRoot::GetStatic());
    }
    BDC_ERID IdAt(std::uint32_t target) const
    {
        // A new id is undefined, and that is what the tests compare against for an empty
        // selection.
        BDC_ERID id;
        m_storage.GetValue(target, id);
        return id;
    }

    // Members are constructed in the order they are declared. The logic is given the storage, and
    // the transfer is given the storage, logic, setup data and record, so those must come first.
    // Destruction runs the other way round, which leaves the catalogue root until last.
    testsupport::CatalogRoot m_catalogRoot{true, false};
    SetupBuilder m_build;
    CSDRDataStorage m_storage;
    CSDRBusinessLogic m_logic{m_storage};
    CSDR_BDCInterface m_setupData;
    CSDRContextData m_record;
    CSDRContextTransfer m_transfer{m_storage, m_logic, m_setupData, m_record};
};

TEST_F(CSDRContextTransferTest, TheSavedSelectionsAreCheckedAgainstTheSetupData)
{
    const BDC_ERID client = m_build.Client("Ada");
    const BDC_ERID farm = m_build.Farm(client, "North");
    const BDC_ERID field = m_build.Field(farm, "Long acre");
    const BDC_ERID otherClient = m_build.Client("Ben");
    const BDC_ERID otherFarm = m_build.Farm(otherClient, "South");
    const BDC_ERID sprayers = m_build.ImplementType(5);
    const BDC_ERID planters = m_build.ImplementType(8);
    // Sprayers are listed as allowed for tractors and planters are not, which the case with a
    // third implement relies on.
    const BDC_ERID tractors = m_build.MachineType(3, {sprayers});
    const BDC_ERID combines = m_build.MachineType(1);
    const BDC_ERID tractor = m_build.Machine(tractors);
    const BDC_ERID combineModel = m_build.MachineModel(combines);
    const BDC_ERID planter = m_build.Implement(planters);
    const BDC_ERID sprayer = m_build.Implement(sprayers);

    // The saved selections come first and the expected ones after them. The rows below are filled
    // by position, so a new field must be added at the same place in each row.
    struct Case {
        const char* name;
        BDC_ERID client, farm, field;
        BDC_ERID machineType, machineModel, machine;
        BDC_ERID types[3], implements[3];
        // Expected after the check.
        BDC_ERID expectClient, expectFarm, expectField, expectModel, expectMachine;
        BDC_ERID expectTypes[3], expectImplements[3];
        std::uint32_t expectValues[3];
    };
    const BDC_ERID u;
    // In the second row the field belongs to the client, but it is cleared along with the farm of
    // the other client. In the third the model goes because it belongs to combines, while the
    // machine stays because it is a tractor.
    const Case cases[] = {
        {"all of one kind", client, farm, field, tractors, u, tractor, {sprayers, u, u}, {sprayer, u, u},
         client, farm, field, u, tractor, {sprayers, u, u}, {sprayer, u, u}, {5, 0, 0}},
        {"a farm of another client", client, otherFarm, field, u, u, u, {u, u, u}, {u, u, u},
         client, u, u, u, u, {u, u, u}, {u, u, u}, {0, 0, 0}},
        {"a model of another type, the machine of the type", client, farm, field, tractors, combineModel, tractor,
         {u, u, u}, {u, u, u},
         client, farm, field, u, tractor, {u, u, u}, {u, u, u}, {0, 0, 0}},
        {"a third implement the machine type does not allow", client, farm, field, tractors, u, tractor,
         {sprayers, sprayers, planters}, {sprayer, sprayer, planter},
         client, farm, field, u, tractor, {sprayers, sprayers, u}, {sprayer, sprayer, u}, {5, 5, 0}},
        // The second is still checked against its saved type: its value,
        // and its implement stay, its type does not.
        {"a second implement without a first", client, farm, field, tractors, u, tractor, {u, sprayers, u},
         {u, sprayer, u},
         client, farm, field, u, tractor, {u, u, u}, {u, sprayer, u}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so it is reset first; otherwise selections from the
        // case before could remain.
        m_transfer.ResetContextToDefaults();
        Resources& r = m_record.GetResources();
        r.SetClientERID(c.client);
        r.SetFarmERID(c.farm);
        r.SetFieldERID(c.field);
        Equipment& e = m_record.GetEquipment();
        e.SetMachineTypeERID(c.machineType);
        e.SetMachineModelERID(c.machineModel);
        e.SetMachineNameERID(c.machine);
        for (std::uint32_t n = 1; n <= 3; ++n) {
            e.GetImplement(n)->SetImplementTypeERID(c.types[n - 1]);
            e.GetImplement(n)->SetImplementNameERID(c.implements[n - 1]);
            // 99 is not a result any case expects. The check must replace it, with 5 for a sprayer
            // type or with 0 where no type counts.
            e.GetImplement(n)->SetImplementTypeRefID(99);
        }
        // Works on the record in place, so r and e show the result without being fetched again.
        m_transfer.ValidateContextAgainstSetupData();
        EXPECT_EQ(r.GetClientERID(), c.expectClient);
        EXPECT_EQ(r.GetFarmERID(), c.expectFarm);
        EXPECT_EQ(r.GetFieldERID(), c.expectField);
        EXPECT_EQ(e.GetMachineModelERID(), c.expectModel);
        EXPECT_EQ(e.GetMachineNameERID(), c.expectMachine);
        for (std::uint32_t n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(e.GetImplement(n)->GetImplementTypeERID(), c.expectTypes[n - 1]);
            EXPECT_EQ(e.GetImplement(n)->GetImplementNameERID(), c.expectImplements[n - 1]);
            EXPECT_EQ(e.GetImplement(n)->GetImplementTypeRefID(), c.expectValues[n - 1]);
        }
    }
}

TEST_F(CSDRContextTransferTest, DefaultsDoNotTakeWhatTheOperatorSetAndAFileRecordDoes)
{
    const BDC_ERID client = m_build.Client("Ada");
    for (std::uint32_t owner : {CSDR_OWNER_CONTEXT_DEFAULTS, CSDR_OWNER_CONTEXT_FILE}) {
        SCOPED_TRACE(owner);
        // Repeated on each pass, since the first pass leaves its restored values and owners in the
        // same storage.
        m_logic.CreateDataItems();
        m_storage.SetValue(TARGET_CLIENT, client, CSDR_OWNER_USER_INTERFACE);
        m_storage.SetValue(TARGET_CUT_WIDTH_INCREMENT, Number(151, "in", 6.0), CSDR_OWNER_USER_INTERFACE);
        // After this the record has no client and a cut width increment of 30 inches, both
        // different from what the operator set above.
        m_transfer.ResetContextToDefaults();
        m_transfer.RestoreCurrentSetupFromContext(owner);
        const bool taken = owner == CSDR_OWNER_CONTEXT_FILE;
        // With the file as owner, even the record's undefined client replaces the operator's
        // choice. With the defaults as owner, the client stays and so does its owner.
        EXPECT_EQ(IdAt(TARGET_CLIENT).IsUndefined(), taken);
        EXPECT_EQ(m_storage.GetOwner(TARGET_CLIENT), taken ? owner : CSDR_OWNER_USER_INTERFACE);
        VariableNumber increment;
        m_storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment);
        EXPECT_DOUBLE_EQ(In(increment, "in"), taken ? 30.0 : 6.0);
        // What the operator did not touch takes the defaults' owner.
        EXPECT_EQ(m_storage.GetOwner(TARGET_FIELD), owner);
    }
}

TEST_F(CSDRContextTransferTest, TheSelectionsGoIntoTheRecordAndComeBack)
{
    const BDC_ERID client = m_build.Client("Ada");
    const BDC_ERID sprayers = m_build.ImplementType(5);
    m_storage.SetValue(TARGET_CLIENT, client, CSDR_OWNER_USER_INTERFACE);
    m_storage.SetValue(TARGET_CROP_GROWTH_STAGE, std::string("R1"), CSDR_OWNER_USER_INTERFACE);
    m_storage.SetValue(TARGET_IMPLEMENT2_TYPE, sprayers, CSDR_OWNER_USER_INTERFACE);
    // The same value 5 that the implement type was built with, so type and reference agree.
    m_storage.SetValue(TARGET_IMPLEMENT2_TYPE_REF, 5u, CSDR_OWNER_USER_INTERFACE);
    m_storage.SetValue(TARGET_USE_ROWS, true, CSDR_OWNER_USER_INTERFACE);
    // The record starts from its defaults, and the save then lays the current selections over
    // them.
    m_transfer.ResetContextToDefaults();
    m_transfer.SaveCurrentSetupToContext();
    const Bytes bytes = Written(m_record);

    // A second storage, logic, record and transfer play the part of the program after a restart.
    // Apart from the setup data, the bytes are all that passes from the first set to this one.
    CSDRDataStorage storage;
    CSDRBusinessLogic logic{storage};
    logic.CreateDataItems();
    CSDRContextData record;
    CSDRContextTransfer transfer{storage, logic, m_setupData, record};
    // Defaults come first because reading may leave items untouched. The check must come before
    // the restore, or the second implement's type would reach the storage without a first
    // implement.
    transfer.ResetContextToDefaults();
    ASSERT_EQ(Read(record, bytes), SC_SUCCESS);
    transfer.ValidateContextAgainstSetupData();
    transfer.RestoreCurrentSetupFromContext(CSDR_OWNER_CONTEXT_FILE);
    BDC_ERID id;
    storage.GetValue(TARGET_CLIENT, id);
    EXPECT_EQ(id, client);
    // The id still holds the client from above, so finding it undefined shows that the storage
    // really returned an empty selection.
    storage.GetValue(TARGET_IMPLEMENT2_TYPE, id);
    EXPECT_TRUE(id.IsUndefined()); // no first implement before it
    std::string crop;
    storage.GetValue(TARGET_CROP_GROWTH_STAGE, crop);
    EXPECT_EQ(crop, "R1");
    // Starts as false, so the value true can come only from the storage.
    bool useRows = false;
    storage.GetValue(TARGET_USE_ROWS, useRows);
    EXPECT_TRUE(useRows);
}

} // namespace
