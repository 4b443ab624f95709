/*
 * The tests fix the byte layout in which field operation settings are stored and check that
 * damaged or foreign records change nothing. Small helpers spell the expected bytes out by hand,
 * so writing and reading are each held against an independent form and not only against each
 * other. Fill functions build contexts with their longest values to prove the space reserved for
 * each category. The last group goes through the real context store on a temporary data root,
 * where a record is found by its field and task key and rewritten in place or at a new size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ContextData/ComponentContextData.hpp"
#include "FDSRDataObjects/FDSRContextData.hpp"
#include "FDSRDataObjects/FDSRContextKey.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSROtherContext.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRSeedingContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/TempDir.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// --- The stored forms, spelled out from the record tables ---

Bytes LE(std::uint32_t v)
{
    // Shifts give the low byte first whatever the host's byte order: 260 becomes 04 01 00 00.
    Bytes s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}

// The reverse of LE, starting from the high byte. The cast to unsigned char keeps bytes of 0x80
// and above from being sign-extended. Four bytes must be left from the offset on.
std::uint32_t Word(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}

// A length word followed by the characters without a terminator, so "M-7" takes 7 bytes and an
// empty text 4.
Bytes Str(const std::string& text) { return LE(std::uint32_t(text.size())) + text; }

// Sixteen bytes counting up from the first, so 0x10 gives 0x10 to 0x1F. Ids made from different
// first bytes differ, and a shifted or reversed copy would show.
Bytes IdBytes(std::uint8_t first)
{
    Bytes id(16, '\0');
    for (int i = 0; i < 16; ++i)
        id[i] = char(first + i);
    return id;
}

// An id as a record holds it: the 16 bytes, then a zero word.
Bytes StoredId(std::uint8_t first) { return IdBytes(first) + LE(0); }

// As long as StoredId, 16 + 4 bytes, so fields after an unset id keep their place.
Bytes NoId() { return Bytes(20, '\0'); }

BDC_ERID Id(std::uint8_t first)
{
    const Bytes bytes = IdBytes(first);
    return BDC_ERID(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

// IEEE 754 doubles written out, not taken from the host.
const Bytes kDouble4_5("\x00\x00\x00\x00\x00\x00\x12\x40", 8);
// The length of 8 must be given, since the literal would otherwise end at its first zero byte.
const Bytes kDouble0("\x00\x00\x00\x00\x00\x00\x00\x00", 8);
const Bytes kDouble100("\x00\x00\x00\x00\x00\x00\x59\x40", 8);

// A valid number's portable form.
Bytes StoredNumber(const Bytes& value, std::uint32_t tag, const std::string& source, const std::string& target)
{
    return LE(1) + value + LE(tag) + Str(source) + Str(target);
}

// A number that is not valid is stored as one zero word, with no value, tag or units after it. A
// valid one with unit "in" twice takes 28 bytes, so the space used depends on the content.
const Bytes kNoNumber = LE(0);

VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(tag, unit, value), SC_SUCCESS) << tag << " " << unit;
    return number;
}

// Returns an empty text for a number that is not valid, so the unit is not asked for where there
// may be none.
std::string SourceOf(const VariableNumber& number)
{
    return number.IsValid() ? number.GetSourceUnitOfMeasure()->GetDomainId() : std::string();
}

std::uint32_t TagOf(const VariableNumber& number)
{
    return number.GetRepresentation() != nullptr ? number.GetRepresentation()->GetDomainTag() : 0;
}

std::uint32_t TagOf(const DefinedTypeValue& value)
{
    return value.GetRepresentation() != nullptr ? value.GetRepresentation()->GetDomainTag() : 0;
}

// Returns 0 where no member is set, which lets a failed expectation print a number instead of
// following a null pointer.
std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    return value.GetEnumerationMember() != nullptr ? value.GetEnumerationMember()->GetDomainTag() : 0;
}

// A serialised object, in a buffer of the size it reserves (as the store
// sizes it), which starts as 0xEE so that unwritten padding shows.
Bytes Serialized(const ContextBase& object, std::uint32_t* status = nullptr)
{
    Bytes bytes(object.GetSerializedSize(), '\xEE');
    IPCSerialize serializer(bytes.data(), bytes.size());
    // A caller that passes a status pointer takes over the check of the result; without one,
    // success is expected here.
    const std::uint32_t rc = object.Serialize(serializer);
    if (status != nullptr)
        *status = rc;
    else
        EXPECT_EQ(rc, SC_SUCCESS);
    return bytes;
}

// Takes the bytes by value because the serializer works on a buffer it may write to. The buffer
// ends where the record does, so a shortened record runs out of bytes just where it was cut.
std::uint32_t Deserialize(ContextBase& object, Bytes bytes)
{
    IPCSerialize serializer(bytes.data(), bytes.size());
    return object.Deserialize(serializer);
}

// The size must be at least that of the content, since resize would cut off the end of anything
// longer.
Bytes Padded(const Bytes& content, std::size_t size)
{
    Bytes padded = content;
    padded.resize(size, '\0');
    return padded;
}

// The payload of a harvest context of the defaults apart from a few values,
// as far as records of versions 6 and 7 hold it.
Bytes HarvestPayloadWithoutController()
{
    // These fields add up to 132 bytes. Tests below reach into the payload by offset, for instance
    // to the load type's member at 12 + 40 + 4 = 56, so a change of order or length here must be
    // carried over to them.
    return LE(3) + LE(17) + LE(42) + StoredId(0x30) + StoredId(0x40) + LE(1015) + LE(5078) + NoId() + StoredId(0x50) +
           NoId() + Bytes("\x00\x00\x20\x41", 4) /* 10.0f */ + Str("M-7") + Bytes(1, '\1');
}

// Seven zero words, 28 bytes: six plain settings and a midpoint that is not valid.
Bytes DefaultControllerSettings() { return LE(0) + LE(0) + LE(0) + LE(0) + LE(0) + LE(0) + kNoNumber; }

// --- Golden records ---

TEST(FDSRContextRecord, EmptyContextIsVersionAndCountInEightBytes)
{
    // The two words are the version, 8, and an entry count of 0. No space is reserved before a
    // context is created.
    FDSRContextData data;
    EXPECT_EQ(data.GetSerializedSize(), 8u);
    EXPECT_EQ(Serialized(data), Bytes("\x08\0\0\0\0\0\0\0", 8));
}

TEST(FDSRContextRecord, TillageContextGoldenBytes)
{
    FDSRContextData data;
    FDSRTillageContext* tillage = data.GetTillageContext(2);
    ASSERT_NE(tillage, nullptr);
    const VariableNumber depth = Number(53, "in", 4.5);
    ASSERT_TRUE(tillage->SetDepth(depth));
    ASSERT_TRUE(tillage->SetTillageType(Id(0xA0)));

    // Version, count, the flag word 0 of a present entry and operation type 2 come first, then the
    // depth and the id. That is 16 + 28 + 20 = 64 bytes, and the rest up to 8 + 252 = 260 is
    // zeros.
    const Bytes content =
        LE(8) + LE(1) + LE(0) + LE(2) + StoredNumber(kDouble4_5, 53, "in", "in") + IdBytes(0xA0) + LE(0);
    EXPECT_EQ(data.GetSerializedSize(), 260u);
    EXPECT_EQ(Serialized(data), Padded(content, 260));

    // Reads the bytes spelled out above and not the writer's output, so the same mistake in
    // writing and reading cannot cancel out.
    FDSRContextData read;
    ASSERT_EQ(Deserialize(read, Padded(content, 260)), SC_SUCCESS);
    EXPECT_EQ(Serialized(read), Padded(content, 260));
}

// In a key the two ids stand without the zero word that follows an id in a record, giving 4 + 16 +
// 16 = 36 bytes.
TEST(FDSRContextRecord, KeyIsVersionFieldAndTask)
{
    FDSRContextKey key;
    key.SetFieldERID(Id(0x10));
    key.SetTaskERID(Id(0x80));
    EXPECT_EQ(key.GetSerializedSize(), 36u);
    EXPECT_EQ(Serialized(key), LE(1) + IdBytes(0x10) + IdBytes(0x80));

    FDSRContextKey read;
    ASSERT_EQ(Deserialize(read, LE(1) + IdBytes(0x20) + IdBytes(0x30)), SC_SUCCESS);
    BDC_ERID field, task;
    read.GetFieldERID(field);
    read.GetTaskERID(task);
    EXPECT_EQ(field, Id(0x20));
    EXPECT_EQ(task, Id(0x30));
}

TEST(FDSRContextRecord, KeysMatchOnBothIds)
{
    struct Case {
        std::uint8_t field;
        std::uint8_t task;
        bool same;
    };
    const Case cases[] = {{0x10, 0x80, true}, {0x11, 0x80, false}, {0x10, 0x81, false}, {0, 0, false}};
    FDSRContextKey query;
    query.SetFieldERID(Id(0x10));
    query.SetTaskERID(Id(0x80));
    for (const Case& c : cases) {
        FDSRContextKey other;
        // A field of 0 in the table leaves both ids unset, to show that a fresh key does not match
        // one with ids.
        if (c.field != 0) {
            other.SetFieldERID(Id(c.field));
            other.SetTaskERID(Id(c.task));
        }
        EXPECT_EQ(query.IsSameKey(other), c.same) << int(c.field) << " " << int(c.task);
    }
    // This key claims to match anything and has version 1 like the real one, so the query can
    // refuse it only by looking at its type.
    class OtherKey : public ContextKey {
    public:
        OtherKey() : ContextKey(1) {}
        bool IsSameKey(const ContextKey&) const override { return true; }
    } foreign;
    EXPECT_FALSE(query.IsSameKey(foreign));

    // A key of another layout keeps the ids it had: the store neither takes
    // it for this key nor reads the bytes after its version.
    FDSRContextKey kept = query;
    ASSERT_EQ(Deserialize(kept, LE(2) + IdBytes(0x40) + IdBytes(0x50)), SC_SUCCESS);
    // The call succeeds and the foreign version is kept, so callers must ask IsSupportedVersion
    // and not rely on the status alone.
    EXPECT_EQ(kept.GetVersion(), 2u);
    EXPECT_FALSE(kept.IsSupportedVersion());
    BDC_ERID field;
    kept.GetFieldERID(field);
    EXPECT_EQ(field, Id(0x10));
}

// --- Reserves ---

// The unit of the representation's type with the longest domain id, and the
// longest one the number accepts as display unit.
VariableNumber LongestNumber(std::uint32_t tag, double value)
{
    // An unknown tag, or one that is not a variable representation, gives null. The failure is
    // noted and the unit list stays empty, so the function returns a number that is not valid
    // instead of crashing.
    auto* representation =
        dynamic_cast<VariableRepresentation*>(RepresentationManager::GetManager()->FindRepresentation(tag));
    EXPECT_NE(representation, nullptr) << tag;
    std::vector<UnitOfMeasure*> units;
    for (UnitOfMeasure* unit : UnitSystemManager::GetManager()->GetUnitsOfMeasure())
        if (representation != nullptr && unit->GetUnitType() == representation->GetUnitType())
            units.push_back(unit);
    // Longest id first, so the front one becomes the source unit and the loop below tries display
    // units in falling length until one is accepted. Both unit ids are stored, and together they
    // decide how long the number gets.
    std::sort(units.begin(), units.end(),
              [](UnitOfMeasure* a, UnitOfMeasure* b) { return a->GetDomainId().size() > b->GetDomainId().size(); });
    VariableNumber number;
    EXPECT_FALSE(units.empty()) << tag;
    if (units.empty())
        return number;
    EXPECT_EQ(number.SetValueWithUnitId(tag, units.front()->GetDomainId(), value), SC_SUCCESS);
    for (UnitOfMeasure* unit : units)
        if (number.SetTargetUnitOfMeasure(unit) == SC_SUCCESS)
            break;
    return number;
}

FDSRContextControllerSettings FullController()
{
    FDSRContextControllerSettings settings;
    // The highest 32-bit value also shows that the setting survives storing without being cut or
    // changed in sign.
    settings.SetControllerType(0xFFFFFFFF);
    settings.SetModelType(7);
    settings.SetComPort(2);
    settings.SetChannel(3);
    settings.SetStepSize(4);
    settings.SetMaterialType(1);
    settings.SetMidpoint(LongestNumber(31, 12.5));
    return settings;
}

// Setting a valid override rate also turns the override flag on, so the rate is in force without a
// separate call.
FDSRContextPrescription FullPrescription()
{
    FDSRContextPrescription prescription;
    prescription.SetRxId(Id(0x60));
    prescription.SetMultiplier(80.0);
    prescription.SetOverrideRate(LongestNumber(51, 33.0));
    prescription.SetLookAheadTime(1.5f);
    return prescription;
}

// A hundred characters is the longest lot number a record keeps; a longer one is cut when written
// and refused when read.
const std::string kText100(100, 'x');

// The getter creates the context on first use. The type must belong to the category, since it
// returns null for others and the result is used without a check here and in the fill functions
// below.
void FillTillage(FDSRContextData& data, std::uint32_t type)
{
    FDSRTillageContext* c = data.GetTillageContext(type);
    c->SetDepth(LongestNumber(53, 6.0));
    c->SetTillageType(Id(0x11));
}

void FillOther(FDSRContextData& data, std::uint32_t type)
{
    data.GetOtherContext(type)->SetOtherOperationName(Id(0x12));
}

void FillSeeding(FDSRContextData& data, std::uint32_t type)
{
    FDSRSeedingContext* c = data.GetSeedingContext(type);
    c->SetSeedType(9);
    c->SetOperationConfiguration(1);
    // Only the representation is set and no member, which is a state that must survive storing as
    // well.
    DefinedTypeValue basis;
    basis.SetRepresentation(1011);
    c->SetRateBasisValue(basis);
    c->SetTillagePractice(Id(0x13));
    // Each slot gets ids and numbers of its own, so two slots that were swapped would not pass for
    // equal.
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        c->SetSeedBrand(slot, Id(0x20 + slot));
        c->SetSeedVariety(slot, Id(0x30 + slot));
        c->SetLotNumber(slot, kText100);
        c->SetDepth(slot, LongestNumber(62, 2.0 + slot));
        c->SetSeedingRate(slot, LongestNumber(61, 30000.0 + slot));
    }
    c->SetControllerSettings(FullController());
    c->SetPrescription(FullPrescription());
}

void FillProductApp(FDSRContextData& data, std::uint32_t type)
{
    FDSRProductAppContext* c = data.GetProductAppContext(type);
    // Six is the number of ingredients a context holds; index 6 is refused, as the accessor test
    // shows.
    for (std::uint32_t i = 0; i < 6; ++i) {
        c->SetProductType(i, Id(0x40 + i));
        c->SetProductName(i, Id(0x50 + i));
        c->SetIngredientRate(i, LongestNumber(31, 1.0 + i));
    }
    c->SetTankMixName(Id(0x14));
    c->SetCarrier(Id(0x15));
    c->SetCarrierRate(LongestNumber(31, 100.0));
    c->SetBaseSolutionRate(LongestNumber(31, 50.0));
    c->SetTankMixLock(true);
    c->SetApplicationRate(LongestNumber(51, 150.0));
    DefinedTypeValue basis;
    basis.SetRepresentation(1001);
    c->SetRateBasisValue(basis);
    c->SetDepth(LongestNumber(52, 1.0));
    c->SetControllerSettings(FullController());
    c->SetPrescription(FullPrescription());
}

void FillHarvest(FDSRContextData& data, std::uint32_t type)
{
    FDSRHarvestContext* c = data.GetHarvestContext(type);
    c->SetHarvestControllerType(5);
    c->SetCropType(6);
    c->SetCropBrand(Id(0x16));
    c->SetCropVariety(Id(0x17));
    c->SetReservedFlag(true);
    c->SetLoadNumber(99);
    c->SetLoadCart(Id(0x18));
    c->SetLoadDestination(Id(0x19));
    c->SetResidueManagement(Id(0x1A));
    c->SetTurnOut(0.25f);
    // The module id is filled to 100 characters too, since it counts towards the harvest reserve.
    c->SetModuleId(kText100);
    c->SetControllerSettings(FullController());
}

// Each category has a fixed reserve whatever its content, so a changed value does not change the
// size of the record. That is what lets the store overwrite in place.
TEST(FDSRContextRecord, EachCategoryFitsItsReserveWhenFull)
{
    struct Case {
        const char* name;
        std::uint32_t type;
        void (*fill)(FDSRContextData&, std::uint32_t);
        std::uint32_t reserve;
    };
    const Case cases[] = {
        {"tillage", 1, FillTillage, 252},  {"other", 17, FillOther, 48},
        {"seeding", 6, FillSeeding, 2035}, {"product application", 10, FillProductApp, 3042},
        {"harvest", 13, FillHarvest, 891},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FDSRContextData data;
        c.fill(data, c.type);
        ASSERT_EQ(data.GetSerializedSize(), 8 + c.reserve);
        // Exactly the reserve: the full context must fit it, with room left
        // only as zeros.
        const Bytes bytes = Serialized(data);
        EXPECT_EQ(bytes.find('\xEE'), Bytes::npos);

        FDSRContextData read;
        ASSERT_EQ(Deserialize(read, bytes), SC_SUCCESS);
        EXPECT_EQ(Serialized(read), bytes);
    }

    // All five together reserve the sum.
    FDSRContextData all;
    // The header of 8 bytes is shared, so the five categories together take 8 + 6268 = 6276 bytes.
    for (const Case& c : cases)
        c.fill(all, c.type);
    EXPECT_EQ(all.GetSerializedSize(), 8u + 252 + 48 + 2035 + 3042 + 891);
}

// --- Stored versions and damaged records ---

TEST(FDSRContextRecord, VersionSevenHarvestReadsWithDefaultControllerAndIsWrittenAsEight)
{
    // A version 7 record ends after the harvest fields. The reader must not look for controller
    // settings there and has to fill in defaults instead.
    const Bytes version7 = LE(7) + LE(1) + LE(0) + LE(12) + HarvestPayloadWithoutController();
    FDSRContextData data;
    ASSERT_EQ(Deserialize(data, version7), SC_SUCCESS);
    FDSRHarvestContext* harvest = data.GetHarvestContext(12);
    ASSERT_NE(harvest, nullptr);
    std::uint32_t word = 0;
    harvest->GetLoadNumber(word);
    EXPECT_EQ(word, 42u);
    std::string module;
    harvest->GetModuleId(module);
    EXPECT_EQ(module, "M-7");
    FDSRContextControllerSettings settings;
    ASSERT_TRUE(harvest->GetControllerSettings(settings));
    EXPECT_EQ(settings.GetControllerType(), 0u);
    VariableNumber midpoint;
    ASSERT_TRUE(settings.GetMidpoint(&midpoint));
    EXPECT_FALSE(midpoint.IsValid());

    // Written again, the record gains the 28 bytes of default settings and is padded to 8 + 891 =
    // 899 bytes.
    const Bytes version8 =
        LE(8) + LE(1) + LE(0) + LE(12) + HarvestPayloadWithoutController() + DefaultControllerSettings();
    EXPECT_EQ(Serialized(data), Padded(version8, 8 + 891));

    // Version 9 holds the controller settings as 8 does.
    Bytes version9 = LE(9) + version8.substr(4);
    // The controller type is the first word of the last 28 bytes, at 176 - 28 = 148 in this record
    // without padding. A value of 77 there proves that the settings are read for version 9 and not
    // set to defaults.
    version9.replace(version9.size() - 28, 4, LE(77));
    FDSRContextData nine;
    ASSERT_EQ(Deserialize(nine, version9), SC_SUCCESS);
    nine.GetHarvestContext(12)->GetControllerSettings(settings);
    EXPECT_EQ(settings.GetControllerType(), 77u);
}

TEST(FDSRContextRecord, ReadingRulesOfStoredValues)
{
    // A seeding entry whose defined value and numbers are stored empty, then
    // a product application entry likewise, then an entry marked absent, then
    // an other entry.
    Bytes seeding = LE(4) + LE(0) + LE(0) + LE(0) + NoId();
    // Both slots are written with empty texts and numbers, so the defaults checked below can only
    // come from the reader.
    for (int slot = 0; slot < 2; ++slot)
        seeding += NoId() + NoId() + Str("") + kNoNumber + kNoNumber;
    seeding += DefaultControllerSettings() + kDouble100 + NoId() + Bytes(1, '\0') + kNoNumber + LE(0);
    Bytes application =
        NoId() + Bytes(1, '\0') + NoId() + kNoNumber + kNoNumber + kNoNumber + kNoNumber + LE(0) + LE(0);
    for (int i = 0; i < 6; ++i)
        application += NoId() + NoId() + kNoNumber;
    // The override flag stands in the stored flag byte even without a rate.
    application += DefaultControllerSettings() + kDouble100 + NoId() + Bytes(1, '\1') + kNoNumber + LE(0);
    const Bytes record =
        LE(8) + LE(4) + LE(0) + LE(5) + seeding + LE(0) + LE(8) + application + LE(1) + LE(0) + LE(16) + StoredId(0x70);

    FDSRContextData data;
    ASSERT_EQ(Deserialize(data, record), SC_SUCCESS);
    std::uint32_t types[4] = {};
    // Four places are filled in the order the contexts were read. The absent entry counts among
    // the four of the record but creates no context, so the last place holds 20.
    ASSERT_TRUE(data.GetOperationTypes(types));
    EXPECT_EQ(std::vector<std::uint32_t>(types, types + 4), (std::vector<std::uint32_t>{5, 8, 16, 20}));

    FDSRSeedingContext* s = data.GetSeedingContext(5);
    DefinedTypeValue basis;
    ASSERT_TRUE(s->GetRateBasisValue(&basis));
    // An empty stored value still comes back with its representation, 1011 for seeding and 1001
    // for product application, but without a member.
    EXPECT_EQ(TagOf(basis), 1011u);
    EXPECT_EQ(basis.GetEnumerationMember(), nullptr);
    VariableNumber number;
    ASSERT_TRUE(s->GetSeedingRate(1, &number));
    // Likewise a number stored as not valid reads as the default one, with its tag and unit, so a
    // caller does not get a number without a unit.
    EXPECT_EQ(TagOf(number), 61u);
    EXPECT_EQ(SourceOf(number), "seeds1ac-1");

    FDSRProductAppContext* p = data.GetProductAppContext(8);
    ASSERT_TRUE(p->GetRateBasisValue(&basis));
    EXPECT_EQ(TagOf(basis), 1001u);
    EXPECT_EQ(basis.GetEnumerationMember(), nullptr);
    ASSERT_TRUE(p->GetIngredientRate(5, &number));
    EXPECT_EQ(TagOf(number), 31u);
    FDSRContextPrescription prescription;
    p->GetPrescription(prescription);
    bool flag = false;
    prescription.GetOverrideFlag(flag);
    EXPECT_TRUE(flag);
    double multiplier = 0;
    prescription.GetMultiplier(multiplier);
    EXPECT_EQ(multiplier, 100.0);

    BDC_ERID name;
    data.GetOtherContext(16)->GetOtherOperationName(name);
    EXPECT_EQ(name, Id(0x70));
}

TEST(FDSRContextRecord, UnknownMembersReadAsIfStoredEmpty)
{
    // A member the catalogue does not have is written back as 0 and 0, so it
    // reads as that already: the load type keeps its default.
    Bytes payload = HarvestPayloadWithoutController() + DefaultControllerSettings();
    // The offset passes three words, two stored ids and the word with 1015, landing on the member,
    // which is set to a tag the catalogue does not hold.
    payload.replace(12 + 40 + 4, 4, LE(0x63636363));
    const Bytes record = LE(8) + LE(1) + LE(0) + LE(13) + payload;
    FDSRContextData data;
    ASSERT_EQ(Deserialize(data, record), SC_SUCCESS);
    DefinedTypeValue type;
    ASSERT_TRUE(data.GetHarvestContext(13)->GetLoadType(&type));
    EXPECT_EQ(TagOf(type), 1015u);
    EXPECT_EQ(MemberOf(type), 5078u);
    // What is written after such a read must be stable: reading it once more and writing it gives
    // the same bytes.
    const Bytes written = Serialized(data);
    FDSRContextData again;
    ASSERT_EQ(Deserialize(again, written), SC_SUCCESS);
    EXPECT_TRUE(Serialized(again) == written);
}

TEST(FDSRContextRecord, EntriesOfNoCategoryOrSeenBeforeAreNotKept)
{
    // The two tillage payloads differ only in their id, so the id found afterwards tells which
    // entry was kept.
    const Bytes tillage = kNoNumber + StoredId(0x10);
    const Bytes tillageAgain = kNoNumber + StoredId(0x20);
    // Type 3 twice: the second is read over; then type 20 ends the record,
    // though the count promises one entry more.
    const Bytes record = LE(8) + LE(4) + LE(0) + LE(3) + tillage + LE(0) + LE(3) + tillageAgain + LE(0) + LE(20) +
                         LE(0) + LE(17) + StoredId(0x30);
    FDSRContextData data;
    ASSERT_EQ(Deserialize(data, record), SC_SUCCESS);
    // Type 17 stands after the entry of type 20 and is not read, so type 3 is the only one left.
    // The read still counts as a success.
    EXPECT_EQ(data.GetOperationOrder(), (std::vector<std::uint32_t>{3}));
    BDC_ERID type;
    data.GetTillageContext(3)->GetTillageType(type);
    EXPECT_EQ(type, Id(0x10));
    VariableNumber depth;
    ASSERT_TRUE(data.GetTillageContext(3)->GetDepth(&depth));
    EXPECT_EQ(depth.GetSourceValue(), 0.0);
    EXPECT_EQ(SourceOf(depth), "in");
}

// A context the damaged records must leave as it is.
void FillWorking(FDSRContextData& data)
{
    // Clearing first makes the result the same whatever the context held, which the byte
    // comparisons with the reference rely on.
    data.Clear();
    data.GetTillageContext(1)->SetDepth(Number(53, "in", 3.0));
    FillHarvest(data, 14);
}

// A sound record of a seeding and an other entry.
Bytes SoundRecord()
{
    // Two entries of different categories, so a cut can fall in the first entry, between the two
    // or in the second.
    FDSRContextData data;
    FillSeeding(data, 4);
    FillOther(data, 19);
    return Serialized(data);
}

// Where the entries of SoundRecord end: after the other entry's id.
std::size_t SoundContentEnd(const Bytes& sound)
{
    // The last entry takes 4 + 4 + 20 = 28 bytes, and zeros from the reserve follow it. Searching
    // for its bytes avoids working out how long the seeding entry came out.
    const Bytes last = LE(0) + LE(19) + StoredId(0x12);
    const std::size_t at = sound.find(last);
    EXPECT_NE(at, Bytes::npos);
    return at + last.size();
}

// A failed read must leave the context byte for byte as it was, even if the damage lies after
// entries that could be read. Entries therefore may not be applied one by one while reading.
TEST(FDSRContextRecord, DamagedRecordsFailAndLeaveTheContext)
{
    FDSRContextData reference;
    FillWorking(reference);
    const Bytes before = Serialized(reference);

    const Bytes sound = SoundRecord();
    struct Case {
        std::string what;
        Bytes record;
    };
    std::vector<Case> cases = {
        {"version 5", LE(5) + sound.substr(4)},
        {"version 10", LE(10) + sound.substr(4)},
        {"version 0", LE(0) + sound.substr(4)},
        {"a million entries", sound.substr(0, 4) + LE(1000000) + sound.substr(8)},
        {"21 entries", sound.substr(0, 4) + LE(21) + sound.substr(8)},
        {"a lot number of 101 characters",
         [&] {
             FDSRContextData data;
             // A fresh seeding context keeps the fields before the lot number at a fixed length,
             // so its length word lies at offset 92.
             data.GetSeedingContext(4);
             Bytes bytes = Serialized(data);
             // Seed type, configuration, defined value, tillage practice,
             // brand and variety come before it.
             bytes.replace(8 + 8 + 4 + 4 + 8 + 20 + 20 + 20, 4, LE(101));
             return bytes;
         }()},
    };
    // Starts after the 8-byte header and shortens the record at every byte up to the end of the
    // content. Zeros lost from the reserve would not be damage, so the cuts stop there.
    for (std::size_t cut = 8; cut < SoundContentEnd(sound); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), sound.substr(0, cut)});

    // Bad stored data has to be reported by the status alone; the recorder shows whether an
    // assertion was raised on the way.
    testsupport::AssertionRecorder assertions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FDSRContextData data;
        FillWorking(data);
        EXPECT_NE(Deserialize(data, c.record), SC_SUCCESS);
        EXPECT_TRUE(Serialized(data) == before);
        // The version word of the refused record, such as 5 or 10, must not have been taken over
        // either.
        EXPECT_EQ(data.GetVersion(), 8u);
    }
    // The text after the macro is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(assertions.Empty()) << assertions.Expressions().front();
    FDSRContextData whole;
    // The padding is not needed for reading: a record cut exactly at the end of its content is
    // complete.
    ASSERT_EQ(Deserialize(whole, sound.substr(0, SoundContentEnd(sound))), SC_SUCCESS);
    EXPECT_TRUE(Serialized(whole) == sound);
}

TEST(FDSRContextRecord, AnEntryMarkedAbsentIsSkippedAfterItsFlag)
{
    // The absent entry is just its flag word 1, with no type or payload, so the next entry's flag
    // follows at once. Reading a type there would shift everything after it.
    const Bytes record = LE(8) + LE(2) + LE(1) + LE(0) + LE(18) + StoredId(0x44);
    FDSRContextData data;
    ASSERT_EQ(Deserialize(data, record), SC_SUCCESS);
    EXPECT_EQ(data.GetOperationOrder(), (std::vector<std::uint32_t>{18}));
    BDC_ERID name;
    data.GetOtherContext(18)->GetOtherOperationName(name);
    EXPECT_EQ(name, Id(0x44));
}

// --- The context record's own operations ---

TEST(FDSRContextRecord, FindOrCreateKeepsOneContextPerType)
{
    // Together the tests show the ranges: 0 to 3 tillage, 4 to 7 seeding, 8 to 11 product
    // application, 12 to 15 harvest and 16 to 19 other. A getter asked for a type outside its
    // range returns null and adds nothing to the order.
    FDSRContextData data;
    EXPECT_EQ(data.GetSeedingContext(3), nullptr);
    EXPECT_EQ(data.GetTillageContext(20), nullptr);
    EXPECT_EQ(data.GetOtherContext(15), nullptr);
    EXPECT_EQ(data.GetHarvestContext(16), nullptr);
    EXPECT_EQ(data.GetProductAppContext(7), nullptr);
    ASSERT_NE(data.GetProductAppContext(9), nullptr);
    FDSRSeedingContext* first = data.GetSeedingContext(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(data.GetSeedingContext(5), first);
    // The order is that of creation and is not sorted by type, so 9 stands before 5.
    EXPECT_EQ(data.GetOperationOrder(), (std::vector<std::uint32_t>{9, 5}));

    FDSRContextData pair;
    pair.GetProductAppContext(9);
    pair.GetSeedingContext(4);
    std::uint32_t types[4] = {};
    ASSERT_TRUE(pair.GetOperationTypes(types));
    // Places beyond the operations present are filled with 20.
    EXPECT_EQ(std::vector<std::uint32_t>(types, types + 4), (std::vector<std::uint32_t>{9, 4, 20, 20}));
    EXPECT_FALSE(pair.GetOperationTypes(nullptr));

    pair.Clear();
    EXPECT_TRUE(pair.GetOperationsMap().empty());
    EXPECT_TRUE(pair.GetOperationOrder().empty());
    EXPECT_EQ(pair.GetSerializedSize(), 8u);
}

TEST(FDSRContextRecord, LongLotNumberIsStoredAsItsFirstHundred)
{
    const std::string lot(150, 'L');
    FDSRContextData data;
    // The text for slot 1 is 50 L and 100 M. Its stored form must be 50 L and 50 M, which shows
    // that the first hundred characters are kept and that each slot is cut by itself.
    data.GetSeedingContext(4)->SetLotNumber(1, lot.substr(0, 50) + std::string(100, 'M'));
    data.GetSeedingContext(4)->SetLotNumber(0, lot);
    FDSRContextData read;
    ASSERT_EQ(Deserialize(read, Serialized(data)), SC_SUCCESS);
    std::string text;
    read.GetSeedingContext(4)->GetLotNumber(0, text);
    EXPECT_EQ(text, lot.substr(0, 100));
    read.GetSeedingContext(4)->GetLotNumber(1, text);
    EXPECT_EQ(text, lot.substr(0, 50) + std::string(50, 'M'));
}

// Equal bytes alone would not show a value stored under the wrong member both ways, so some
// members are also read through their getters.
TEST(FDSRContextRecord, FullContextsRoundTripEveryMember)
{
    FDSRContextData data;
    FillSeeding(data, 7);
    FillProductApp(data, 11);
    FillHarvest(data, 15);
    const Bytes bytes = Serialized(data);
    FDSRContextData read;
    ASSERT_EQ(Deserialize(read, bytes), SC_SUCCESS);
    EXPECT_EQ(Serialized(read), bytes);

    FDSRProductAppContext* p = read.GetProductAppContext(11);
    BDC_ERID id;
    p->GetProductName(5, id);
    EXPECT_EQ(id, Id(0x55));
    bool locked = false;
    p->GetTankMixLock(locked);
    EXPECT_TRUE(locked);
    VariableNumber rate;
    ASSERT_TRUE(p->GetIngredientRate(3, &rate));
    // Ingredient 3 was filled with 1.0 + 3, so 4.0 shows that the index was kept.
    EXPECT_EQ(rate.GetSourceValue(), 4.0);
    EXPECT_EQ(SourceOf(rate), SourceOf(LongestNumber(31, 1)));
    FDSRContextPrescription prescription;
    p->GetPrescription(prescription);
    ASSERT_TRUE(prescription.GetOverrideRate(&rate));
    EXPECT_EQ(rate.GetSourceValue(), 33.0);
    float lookAhead = 0;
    prescription.GetLookAheadTime(lookAhead);
    EXPECT_EQ(lookAhead, 1.5f);

    FDSRHarvestContext* h = read.GetHarvestContext(15);
    float turnOut = 0;
    h->GetTurnOut(turnOut);
    EXPECT_EQ(turnOut, 0.25f);
    bool reserved = false;
    h->GetReservedFlag(reserved);
    EXPECT_TRUE(reserved);
    FDSRContextControllerSettings settings;
    h->GetControllerSettings(settings);
    EXPECT_EQ(settings.GetControllerType(), 0xFFFFFFFFu);
    EXPECT_EQ(settings.GetMaterialType(), 1u);
    ASSERT_TRUE(settings.GetMidpoint(&rate));
    EXPECT_EQ(rate.GetSourceValue(), 12.5);
}

// --- Accessor rules ---

TEST(FDSRContextAccessors, RulesOfTheGettersAndSetters)
{
    // All rules share this object, and each one works on an operation type of its own (0, 8, 12
    // and 4), so that the defaults it checks are untouched by the others.
    FDSRContextData data;
    struct Case {
        const char* rule;
        bool (*check)(FDSRContextData&);
    };
    const Case cases[] = {
        {"a not-valid tillage depth is refused and 0 in kept",
         [](FDSRContextData& d) {
             FDSRTillageContext* t = d.GetTillageContext(0);
             VariableNumber depth;
             return !t->SetDepth(VariableNumber()) && t->GetDepth(&depth) && depth.GetSourceValue() == 0.0 &&
                    SourceOf(depth) == "in" && TagOf(depth) == 53 && !t->GetDepth(nullptr);
         }},
        {"a valid override rate turns the override on; its getter is false while off",
         [](FDSRContextData&) {
             FDSRContextPrescription p;
             VariableNumber rate;
             // Starts as true so that the first rule proves the getter writes false.
             bool flag = true;
             const bool before = !p.GetOverrideRate(&rate) && p.GetOverrideFlag(flag) && !flag;
             // A rate that is not valid is refused and must not turn the override on as a side
             // effect.
             const bool refused = !p.SetOverrideRate(VariableNumber()) && p.GetOverrideFlag(flag) && !flag;
             const bool set = p.SetOverrideRate(Number(51, "l1ha-1", 20)) && p.GetOverrideFlag(flag) && flag &&
                              p.GetOverrideRate(&rate) && rate.GetSourceValue() == 20;
             // With the flag off the getter fails even though a rate was set before.
             p.SetOverrideFlag(false);
             return before && refused && set && !p.GetOverrideRate(&rate);
         }},
        {"a new product application context's rates and depth",
         [](FDSRContextData& d) {
             FDSRProductAppContext* p = d.GetProductAppContext(8);
             VariableNumber n;
             for (std::uint32_t i = 0; i < 6; ++i)
                 if (!p->GetIngredientRate(i, &n) || TagOf(n) != 31 || SourceOf(n) != "l1ac-1" ||
                     n.GetSourceValue() != 0)
                     return false;
             const bool application = p->GetApplicationRate(&n) && TagOf(n) == 51 && SourceOf(n) == "l1ac-1";
             const bool depth = p->GetDepth(&n) && TagOf(n) == 52 && SourceOf(n) == "in";
             const bool carrier = p->GetCarrierRate(&n) && TagOf(n) == 31;
             DefinedTypeValue basis;
             return application && depth && carrier && p->GetRateBasisValue(&basis) && TagOf(basis) == 1001 &&
                    basis.GetEnumerationMember() == nullptr && !p->GetIngredientRate(0, nullptr);
         }},
        {"a new harvest context's load type is 1015/5078; one without representation is refused",
         [](FDSRContextData& d) {
             FDSRHarvestContext* h = d.GetHarvestContext(12);
             DefinedTypeValue type;
             return h->GetLoadType(&type) && TagOf(type) == 1015 && MemberOf(type) == 5078 &&
                    !h->SetLoadType(DefinedTypeValue()) && h->GetLoadType(&type) && MemberOf(type) == 5078;
         }},
        {"a new seeding context's depths and rates, and no rate-basis value",
         [](FDSRContextData& d) {
             FDSRSeedingContext* s = d.GetSeedingContext(4);
             VariableNumber n;
             DefinedTypeValue basis;
             return s->GetDepth(1, &n) && TagOf(n) == 62 && SourceOf(n) == "in" && s->GetSeedingRate(0, &n) &&
                    TagOf(n) == 61 && SourceOf(n) == "seeds1ac-1" && s->GetRateBasisValue(&basis) && !basis.IsValid() &&
                    !s->SetSeedingRate(0, VariableNumber());
         }},
        {"the multiplier starts at 100",
         [](FDSRContextData&) {
             FDSRContextPrescription p;
             double multiplier = 0;
             return p.GetMultiplier(multiplier) && multiplier == 100.0;
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(data)) << c.rule;

    // A slot or ingredient out of range is a caller's error.
    testsupport::AssertionRecorder assertions;
    BDC_ERID id;
    // Slot 2 and ingredient 6 are each the first index past the end. The checks compare the text
    // of the asserted conditions, so rewording a condition breaks them.
    EXPECT_FALSE(data.GetSeedingContext(4)->GetSeedBrand(2, id));
    EXPECT_FALSE(data.GetProductAppContext(8)->SetProductName(6, id));
    EXPECT_EQ(assertions.Expressions(),
              (std::vector<std::string>{"slot < SLOT_COUNT", "ingredient < INGREDIENT_COUNT"}));
}

TEST(FDSRContextAccessors, ControllerSettingsKeepAllButTypeAndWidth)
{
    // The settings to be copied all differ, so two of them exchanged on the way would show. The
    // operation type and the width must not be carried over.
    FDSRControllerParameters parameters(11, 12, 2, 9, Number(26, "m", 12), 13, 14, Number(31, "l1ha-1", 5), 3);
    FDSRContextControllerSettings settings;
    settings.SetFrom(parameters);
    FDSRControllerParameters applied;
    // Set before CopyTo, so the last two checks prove that the target's own operation type of 4
    // and width of 6 m are left alone.
    applied.OperationType = 4;
    applied.ImplementWidth = Number(26, "m", 6);
    settings.CopyTo(applied);
    EXPECT_EQ(applied.ControllerType, 11u);
    EXPECT_EQ(applied.ControllerModelType, 12u);
    EXPECT_EQ(applied.ComPort, 2u);
    EXPECT_EQ(applied.StepSize, 13u);
    EXPECT_EQ(applied.Channel, 14u);
    EXPECT_EQ(applied.MaterialType, 3u);
    EXPECT_EQ(applied.Midpoint.GetSourceValue(), 5.0);
    EXPECT_EQ(applied.OperationType, 4u);
    EXPECT_EQ(applied.ImplementWidth.GetSourceValue(), 6.0);
}

// --- Through the context store, on a data root of its own ---

class FDSRContextStore : public ::testing::Test {
protected:
    // The data root has to be moved before the context store starts, so that the store works in
    // the temporary directory and not in the real data.
    void SetUp() override
    {
        m_previousRoot = FSGetDataRoot();
        FSSetDataRoot(m_root.Str());
        ContextDataInitialize();
        m_console.emplace();
    }
    // Undoes SetUp in reverse order. The former root is back in place before the temporary
    // directory, a member of the fixture, is destroyed.
    void TearDown() override
    {
        m_console.reset();
        ContextDataShutdown();
        FSSetDataRoot(m_previousRoot);
    }

    fs::path File() const { return m_root.Path() / "NAND Flash" / "apps" / "NRV" / "ContextData" / "CD_FDSR.BIN"; }

    // The field documentation task's own three objects and its store.
    struct Task {
        FDSRContextKey queryKey;
        FDSRContextKey fileKey;
        FDSRContextData context;
        // The store is given the addresses of the three members above, so it must be declared
        // after them and a Task must stay where it was built.
        ComponentContextData store{CONTEXT_DATA_FDSR, &queryKey, &fileKey, &context};

        // Changes the query key only. The context keeps its content, so a test that goes on to
        // another task has to clear it itself.
        void Select(std::uint8_t field, std::uint8_t task)
        {
            queryKey.SetFieldERID(Id(field));
            queryKey.SetTaskERID(Id(task));
        }
        StatusCode Save()
        {
            // The key to be written has to be the one selected, so it is copied before each save.
            fileKey = queryKey;
            return store.Save(true);
        }
    };

    // Rewrites the file with one record's data part replaced, the header's
    // check value made right again.
    void ReplaceData(std::size_t recordOffset, const Bytes& data)
    {
        Bytes image = testsupport::ReadFileBytes(File());
        // A record is a key length, the key, a data length and the data. For the first record,
        // with a 36-byte key, the data length stands at 32 + 4 + 36 = 72.
        const std::size_t keyLength = Word(image, recordOffset);
        const std::size_t dataAt = recordOffset + 4 + keyLength;
        const std::size_t dataLength = Word(image, dataAt);
        image.replace(dataAt, 4 + dataLength, LE(std::uint32_t(data.size())) + data);
        // The check value covers the header with its own word as zero, so the word has to be
        // cleared before the sum is taken.
        image.replace(12, 4, LE(0));
        image.replace(12, 4, LE(testsupport::ReferenceCrc32(image, 0)));
        testsupport::WriteFileBytes(File(), image);
    }

    std::string m_previousRoot;
    testsupport::TempDir m_root;
    std::optional<testsupport::OutputCapture> m_console;
};

TEST_F(FDSRContextStore, ChangedValuesOverwriteInPlaceAndNewOperationsRewrite)
{
    Task task;
    task.Select(0xA0, 0xB0);
    FillProductApp(task.context, 8);
    ASSERT_EQ(task.Save(), SC_SUCCESS);
    EXPECT_TRUE(m_console->Contains("ContextData::Save - new context added to end of CD_FDSR.BIN"));
    const auto size = fs::file_size(File());
    // Header, key length, key, data length and the record with its reserve: 3126 bytes in all.
    EXPECT_EQ(size, 32u + 4 + 36 + 4 + 8 + 3042);

    m_console->Clear();
    ASSERT_TRUE(task.context.GetProductAppContext(8)->SetApplicationRate(Number(51, "l1ha-1", 210)));
    ASSERT_EQ(task.Save(), SC_SUCCESS);
    // Offset 0x20 is 32, right behind the file header, where the first record starts. The changed
    // rate fits the same reserve, so the file keeps its size.
    EXPECT_TRUE(m_console->Contains("ContextData::Save - overwrite context at offset 0x20 in CD_FDSR.BIN"))
        << m_console->Text();
    EXPECT_EQ(fs::file_size(File()), size);

    m_console->Clear();
    // A further operation adds its reserve of 252 bytes, the record no longer fits its place, and
    // the file has to be written anew.
    FillTillage(task.context, 0);
    ASSERT_EQ(task.Save(), SC_SUCCESS);
    EXPECT_TRUE(m_console->Contains("ContextData::Save - context changed, rewriting CD_FDSR.BIN")) << m_console->Text();
    EXPECT_EQ(fs::file_size(File()), size + 252);

    // What a later start finds for that field and task.
    Task later;
    later.Select(0xA0, 0xB0);
    ASSERT_EQ(later.store.Load(true), SC_SUCCESS);
    // The order in which the operations were created is stored too: 8 comes before 0.
    EXPECT_EQ(later.context.GetOperationOrder(), (std::vector<std::uint32_t>{8, 0}));
    VariableNumber rate;
    ASSERT_TRUE(later.context.GetProductAppContext(8)->GetApplicationRate(&rate));
    EXPECT_EQ(rate.GetSourceValue(), 210.0);
}

TEST_F(FDSRContextStore, EachKeyLoadsItsOwnContext)
{
    Task task;
    task.Select(0xA0, 0xB0);
    FillTillage(task.context, 2);
    ASSERT_EQ(task.Save(), SC_SUCCESS);
    const auto first = fs::file_size(File());

    m_console->Clear();
    task.Select(0xA0, 0xC0);
    // Without this the tillage operation of the first task would be saved under the second key as
    // well.
    task.context.Clear();
    FillOther(task.context, 16);
    ASSERT_EQ(task.Save(), SC_SUCCESS);
    EXPECT_TRUE(m_console->Contains("ContextData::Save - new context added to end of CD_FDSR.BIN"));
    // The second record adds 4 + 36 + 4 + 8 + 48 = 100 bytes and leaves the first in place.
    EXPECT_EQ(fs::file_size(File()), first + 4 + 36 + 4 + 8 + 48);

    struct Case {
        std::uint8_t task;
        std::vector<std::uint32_t> order;
    };
    for (const Case& c : {Case{0xB0, {2}}, Case{0xC0, {16}}}) {
        Task reader;
        reader.Select(0xA0, c.task);
        ASSERT_EQ(reader.store.Load(true), SC_SUCCESS);
        EXPECT_EQ(reader.context.GetOperationOrder(), c.order) << int(c.task);
    }
    // Only the field differs from a stored key, which must be enough not to match. The load fails
    // and the context keeps the harvest operation created before it.
    Task none;
    none.Select(0xA1, 0xB0);
    none.context.GetHarvestContext(12);
    EXPECT_EQ(none.store.Load(true), SC_FILE_FIND_ERROR);
    EXPECT_EQ(none.context.GetOperationOrder(), (std::vector<std::uint32_t>{12}));
}

TEST_F(FDSRContextStore, DamagedRecordsLoadAsNotFoundAndApplyNothing)
{
    Task writer;
    writer.Select(0xA0, 0xB0);
    FillSeeding(writer.context, 4);
    FillOther(writer.context, 19);
    ASSERT_EQ(writer.Save(), SC_SUCCESS);
    const Bytes sound = Serialized(writer.context);
    const std::size_t contentEnd = SoundContentEnd(sound);
    const Bytes image = testsupport::ReadFileBytes(File());

    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"version 5", LE(5) + sound.substr(4)},
        {"version 10", LE(10) + sound.substr(4)},
        {"a million entries", sound.substr(0, 4) + LE(1000000) + sound.substr(8)},
        {"cut inside the first entry", sound.substr(0, 8 + 8 + 300)},
        {"cut inside the second entry", sound.substr(0, contentEnd - 10)},
        {"cut after the first entry", sound.substr(0, contentEnd - 28)},
    };
    testsupport::AssertionRecorder assertions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the sound file, so that the damage of one does not carry
        // over into the next.
        testsupport::WriteFileBytes(File(), image);
        // As the file's check value is made right again, the failure can come only from reading
        // the context itself.
        ReplaceData(CONTEXT_FILE_HEADER_SIZE, c.data);
        Task task;
        task.Select(0xA0, 0xB0);
        FillWorking(task.context);
        const Bytes before = Serialized(task.context);
        // The store reports a damaged record with the same status as one it could not find, so
        // callers have a single case to handle.
        EXPECT_EQ(task.store.Load(true), SC_FILE_FIND_ERROR);
        EXPECT_TRUE(Serialized(task.context) == before);
    }
    EXPECT_TRUE(assertions.Empty()) << assertions.Expressions().front();

    // The sound record still loads, through the same steps.
    testsupport::WriteFileBytes(File(), image);
    Task task;
    task.Select(0xA0, 0xB0);
    ASSERT_EQ(task.store.Load(true), SC_SUCCESS);
    EXPECT_TRUE(Serialized(task.context) == sound);
}

TEST_F(FDSRContextStore, KeysOfAnotherLayoutAreNeitherTakenNorDropped)
{
    // A record under a key of version 0 whose bytes after the version are
    // this field and task: its ids are not this layout's, so a load must not
    // take its data for the current field and task, and a save must keep it.
    FDSRContextData foreignData;
    FillHarvest(foreignData, 12);
    // A complete record: the length and bytes of a key whose version is 0, then the length and
    // bytes of sound harvest data. Only the key's version keeps it from matching.
    const Bytes foreign = LE(36) + LE(0) + IdBytes(0xA0) + IdBytes(0xB0) + LE(8 + 891) + Serialized(foreignData);
    // The 32-byte header is built with a zero check value first, and the sum over the whole image
    // is put in afterwards.
    Bytes image = LE(32) + LE(36) + LE(8 + 891) + LE(0) + Bytes(16, '\0') + foreign;
    image.replace(12, 4, LE(testsupport::ReferenceCrc32(image, 0)));
    // No save has run yet in this test, so the directories may not exist.
    fs::create_directories(File().parent_path());
    testsupport::WriteFileBytes(File(), image);

    Task task;
    task.Select(0xA0, 0xB0);
    FillTillage(task.context, 1);
    EXPECT_EQ(task.store.Load(true), SC_FILE_FIND_ERROR);
    EXPECT_EQ(task.context.GetOperationOrder(), (std::vector<std::uint32_t>{1}));

    ASSERT_EQ(task.Save(), SC_SUCCESS);
    // The foreign record must still be in the file unchanged, key and lengths included, after the
    // new one has been saved.
    EXPECT_NE(testsupport::ReadFileBytes(File()).find(foreign), Bytes::npos);
    Task later;
    later.Select(0xA0, 0xB0);
    ASSERT_EQ(later.store.Load(true), SC_SUCCESS);
    EXPECT_EQ(later.context.GetOperationOrder(), (std::vector<std::uint32_t>{1}));
}

TEST_F(FDSRContextStore, VersionNineRecordLoads)
{
    Task writer;
    writer.Select(0xA0, 0xB0);
    FillHarvest(writer.context, 13);
    ASSERT_EQ(writer.Save(), SC_SUCCESS);
    // Serialized writes version 8, so only the version word is exchanged and the rest of the
    // record stays as it was.
    ReplaceData(CONTEXT_FILE_HEADER_SIZE, LE(9) + Serialized(writer.context).substr(4));
    Task task;
    task.Select(0xA0, 0xB0);
    ASSERT_EQ(task.store.Load(true), SC_SUCCESS);
    // After a successful load the context reports the version it was read from, unlike a failed
    // load, which leaves the version as it was.
    EXPECT_EQ(task.context.GetVersion(), 9u);
    std::uint32_t cropType = 0;
    task.context.GetHarvestContext(13)->GetCropType(cropType);
    EXPECT_EQ(cropType, 6u);
}

}  // namespace
