/*
 * Checks how the boundary context record is stored, comparing its serialised bytes and the values
 * read back with data built by hand. Chosen() supplies a record unlike the defaults, so a field
 * left alone can be told from one reset to its default. Serialized() and Read() turn records into
 * bytes and back, while Writer builds the expected and the older layouts independently of the
 * record's own code. One test goes through the context store on a temporary data root; the others
 * work on local buffers.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoundaryRecording/BR_BRContextData.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/FieldContextKey.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/TempDir.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

VariableNumber Number(std::uint32_t domain, const char* unit, double value)
{
    // A domain and unit that do not fit together fail here with both in the message, but the
    // number is still returned and the test goes on.
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(domain, unit, value), SC_SUCCESS) << domain << unit;
    return number;
}

// The little-endian pieces of a stored record, written out by hand.
struct Writer {
    // The calls append here and return the writer, so a chain of calls reads in the order of the
    // stored bytes.
    Bytes bytes;
    Writer& U32(std::uint32_t v)
    {
        // Lowest byte first whatever the host's own order: 0x11223344 goes out as 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Writer& F64(double v)
    {
        // Shifts need an integer, so the bit pattern is copied over unchanged; 1.0 goes out as six
        // zero bytes, then F0 3F.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    Writer& U8(std::uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Writer& Text(const std::string& s)
    {
        // The length comes first and no terminator follows: "ft" takes 4 + 2 = 6 bytes, an empty
        // text just the 4 of its zero length.
        U32(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Writer& Id(const BDC_ERID& id)
    {
        // The 16 id bytes are followed by a zero word, so an id takes 20 bytes in the record.
        bytes.insert(bytes.end(), id.GetID(), id.GetID() + 16);
        return U32(0);
    }
    // The portable form: valid flag, value, representation tag, source and
    // display unit ids.
    Writer& Number(const VariableNumber& n)
    {
        // Without a target unit an empty text is written, so the field is present either way.
        // Source unit and representation have no such fallback and must be set.
        const UnitOfMeasure* target = n.GetTargetUnitOfMeasure();
        return U32(1)
            .F64(n.GetSourceValue())
            .U32(n.GetRepresentation()->GetDomainTag())
            .Text(n.GetSourceUnitOfMeasure()->GetDomainId())
            .Text(target != nullptr ? target->GetDomainId() : std::string());
    }
};

Bytes Serialized(const BR_BRContextData& record)
{
    // GetSerializedSize() may exceed what is written, so the buffer is cut to the final offset.
    // The 0xEE filler makes a byte that was counted but not set stand out in a comparison.
    Bytes buffer(record.GetSerializedSize(), 0xEE);
    IPCSerialize out(buffer.data(), buffer.size());
    EXPECT_EQ(record.Serialize(out), SC_SUCCESS);
    buffer.resize(out.Offset());
    return buffer;
}

std::uint32_t Read(BR_BRContextData& record, Bytes bytes)
{
    // The bytes came by value, which gives the reader a buffer it can take as non-const while
    // callers pass constants or temporaries. The status is handed back unchecked, as one test
    // expects a failure.
    IPCSerialize in(bytes.data(), bytes.size());
    return record.Deserialize(in);
}

// A record whose every field differs from the defaults.
BR_BRContextData Chosen()
{
    // Side and source are 0 here against defaults of 1, and the ids are 7 and 9 against -1. A
    // field added to the record needs a value of this kind, or a reader that skips it would go
    // unnoticed.
    BR_BRContextData record;
    record.SetBoundaryType(3);
    record.SetLateralOffset(Number(131, "m", 1.75));
    record.SetOffsetSide(0);
    record.SetPositionSource(0);
    record.SetHeadlandTag(BDC_ERID::FromWords(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00));
    record.SetSpareByte(0x5A);
    record.SetInteriorId(7);
    record.SetImpassableInteriorId(9);
    record.SetAngleValue(Number(73, "arcdeg", 12.5));
    record.SetDistanceValue1(Number(14, "m", 24.0));
    record.SetDistanceValue2(Number(14, "ft", 80.0));
    return record;
}

void ExpectSameNumber(const VariableNumber& a, const VariableNumber& b)
{
    // Units and representations are compared as pointers, so both numbers must refer to the same
    // shared objects. The target unit is not compared.
    EXPECT_EQ(a.IsValid(), b.IsValid());
    EXPECT_DOUBLE_EQ(a.GetSourceValue(), b.GetSourceValue());
    EXPECT_EQ(a.GetSourceUnitOfMeasure(), b.GetSourceUnitOfMeasure());
    EXPECT_EQ(a.GetRepresentation(), b.GetRepresentation());
}

void ExpectSame(const BR_BRContextData& a, const BR_BRContextData& b)
{
    // Going getter by getter lets a failure name the field that differs; a new field has to be
    // added here too.
    EXPECT_EQ(a.GetBoundaryType(), b.GetBoundaryType());
    ExpectSameNumber(a.GetLateralOffset(), b.GetLateralOffset());
    EXPECT_EQ(a.GetOffsetSide(), b.GetOffsetSide());
    EXPECT_EQ(a.GetPositionSource(), b.GetPositionSource());
    EXPECT_EQ(a.GetHeadlandTag(), b.GetHeadlandTag());
    EXPECT_EQ(a.GetSpareByte(), b.GetSpareByte());
    EXPECT_EQ(a.GetInteriorId(), b.GetInteriorId());
    EXPECT_EQ(a.GetImpassableInteriorId(), b.GetImpassableInteriorId());
    ExpectSameNumber(a.GetAngleValue(), b.GetAngleValue());
    ExpectSameNumber(a.GetDistanceValue1(), b.GetDistanceValue1());
    ExpectSameNumber(a.GetDistanceValue2(), b.GetDistanceValue2());
}

TEST(BRContextData, TheDefaultsAreThoseOfAFieldNeverRecorded)
{
    const BR_BRContextData record;
    EXPECT_EQ(record.GetBoundaryType(), 0u);
    EXPECT_EQ(record.GetOffsetSide(), 1u);
    EXPECT_EQ(record.GetPositionSource(), 1u);
    EXPECT_TRUE(record.GetHeadlandTag().IsUndefined());
    EXPECT_EQ(record.GetSpareByte(), 255);
    EXPECT_EQ(record.GetInteriorId(), -1);
    EXPECT_EQ(record.GetImpassableInteriorId(), -1);
    EXPECT_EQ(record.GetLateralOffset().GetRepresentation()->GetDomainTag(), 14u);
    EXPECT_EQ(record.GetLateralOffset().GetSourceUnitOfMeasure()->GetDomainId(), "ft");
    EXPECT_EQ(record.GetAngleValue().GetRepresentation()->GetDomainTag(), 73u);
    EXPECT_EQ(record.GetAngleValue().GetSourceUnitOfMeasure()->GetDomainId(), "arcdeg");
    // Serialized() takes its buffer size from this figure, so it has to cover the longest record
    // that is written.
    EXPECT_EQ(record.GetSerializedSize(), 941u);
}

TEST(BRContextData, AVersionSixRecordIsWrittenFieldByFieldInTheStoredOrder)
{
    const BR_BRContextData record = Chosen();
    Writer expected;
    // The single zero after the ids 7 and 9 is the position source; the zero before the tag is the
    // offset side.
    expected.U32(6)
        .U32(3)
        .Number(record.GetLateralOffset())
        .U32(0)
        .Id(record.GetHeadlandTag())
        .U8(0x5A)
        .U32(7)
        .U32(9)
        .U32(0)
        .Number(record.GetAngleValue())
        .Number(record.GetDistanceValue1())
        .Number(record.GetDistanceValue2());
    const Bytes written = Serialized(record);
    EXPECT_EQ(written, expected.bytes);
    EXPECT_LE(written.size(), record.GetSerializedSize());
}

TEST(BRContextData, ARecordWrittenAndReadBackIsEqualSpareByteIncluded)
{
    const BR_BRContextData written = Chosen();
    BR_BRContextData read;
    ASSERT_EQ(Read(read, Serialized(written)), SC_SUCCESS);
    ExpectSame(read, written);
}

TEST(BRContextData, TheContextFileKeepsOneRecordPerField)
{
    testsupport::TempDir root{"brcontext"};
    FSSetDataRoot(root.Str());
    ContextDataInitialize();
    FieldContextKey queryKey;
    FieldContextKey fileKey;
    BR_BRContextData data;
    // The store is given the addresses of both keys and the record, so the test steers it by
    // changing those objects in place.
    ComponentContextData store(CONTEXT_DATA_BNDRY, &queryKey, &fileKey, &data);
    const BDC_ERID north = BDC_ERID::FromWords(1, 2, 3, 4);
    const BDC_ERID south = BDC_ERID::FromWords(5, 6, 7, 8);

    data = Chosen();
    // Both keys are set before a save, while the loads further down change the query key alone.
    queryKey.SetFieldId(north.GetID());
    fileKey.SetFieldId(north.GetID());
    ASSERT_EQ(store.Save(true), SC_SUCCESS);
    data = BR_BRContextData();
    data.SetInteriorId(42);
    queryKey.SetFieldId(south.GetID());
    fileKey.SetFieldId(south.GetID());
    ASSERT_EQ(store.Save(true), SC_SUCCESS);

    // Reset first, so that the comparison can hold only if Load() filled the record in.
    data = BR_BRContextData();
    queryKey.SetFieldId(north.GetID());
    ASSERT_EQ(store.Load(true), SC_SUCCESS);
    ExpectSame(data, Chosen());
    queryKey.SetFieldId(south.GetID());
    ASSERT_EQ(store.Load(true), SC_SUCCESS);
    EXPECT_EQ(data.GetInteriorId(), 42);
    // A field that was never saved is reported as not found instead of yielding a default record.
    queryKey.SetFieldId(BDC_ERID::FromWords(9, 9, 9, 9).GetID());
    EXPECT_EQ(store.Load(true), SC_FILE_FIND_ERROR);
    ContextDataShutdown();
}

// Older layouts: each reads the fields it held and leaves the others.
TEST(BRContextData, OlderVersionsReadWhatTheyHeldAndLeaveTheRest)
{
    const BDC_ERID tag = BDC_ERID::FromWords(0xA, 0xB, 0xC, 0xD);
    const VariableNumber offset = Number(131, "m", 2.5);
    const VariableNumber angle = Number(73, "arcdeg", 45.0);
    // Versions 2 to 6 share this beginning. Later ones append to it: 4 the spare byte, 5 the two
    // interior ids, 6 the position source and three numbers.
    auto common = [&](std::uint32_t version) {
        Writer w;
        w.U32(version).U32(2).Number(offset).U32(2).Id(tag);
        return w;
    };
    struct Case {
        std::uint32_t version;
        Writer stored;
        // The flags say which groups of fields the version holds; where one is false, the value
        // from Chosen() has to survive.
        bool spare;
        bool interiors;
        bool later;
    };
    const Case cases[] = {
        {2, common(2), false, false, false},
        {3, common(3), false, false, false},
        {4, common(4).U8(0x33), true, false, false},
        {5, common(5).U8(0x33).U32(4).U32(5), true, true, false},
        {6,
         common(6).U8(0x33).U32(4).U32(5).U32(0).Number(angle).Number(Number(14, "m", 1.0)).Number(
             Number(14, "m", 2.0)),
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Starting from Chosen() shows what was left alone: after version 3 the spare byte is
        // still 0x5A, after version 4 it is 0x33.
        const BR_BRContextData before = Chosen();
        BR_BRContextData record = Chosen();
        ASSERT_EQ(Read(record, c.stored.bytes), SC_SUCCESS);
        EXPECT_EQ(record.GetBoundaryType(), 2u);
        ExpectSameNumber(record.GetLateralOffset(), offset);
        EXPECT_EQ(record.GetOffsetSide(), 2u);
        EXPECT_EQ(record.GetHeadlandTag(), tag);
        EXPECT_EQ(record.GetSpareByte(), c.spare ? 0x33 : before.GetSpareByte());
        EXPECT_EQ(record.GetInteriorId(), c.interiors ? 4 : before.GetInteriorId());
        EXPECT_EQ(record.GetImpassableInteriorId(), c.interiors ? 5 : before.GetImpassableInteriorId());
        EXPECT_EQ(record.GetPositionSource(), c.later ? 0u : before.GetPositionSource());
        ExpectSameNumber(record.GetAngleValue(), c.later ? angle : before.GetAngleValue());
    }
}

TEST(BRContextData, VersionOneGivesABoundaryOffsetInFeetAndLeavesTheLaterFields)
{
    Writer stored;
    // Version 1 holds the offset as a bare double without unit or representation, so 6.5 comes
    // back as 6.5 ft under tag 131.
    stored.U32(1).U32(1).F64(6.5).U32(0).Id(BDC_ERID::FromWords(1, 1, 1, 1));
    BR_BRContextData record = Chosen();
    ASSERT_EQ(Read(record, stored.bytes), SC_SUCCESS);
    EXPECT_EQ(record.GetBoundaryType(), 1u);
    EXPECT_EQ(record.GetLateralOffset().GetRepresentation()->GetDomainTag(), 131u);
    EXPECT_EQ(record.GetLateralOffset().GetSourceUnitOfMeasure()->GetDomainId(), "ft");
    EXPECT_DOUBLE_EQ(record.GetLateralOffset().GetSourceValue(), 6.5);
    EXPECT_EQ(record.GetOffsetSide(), 0u);
    EXPECT_EQ(record.GetHeadlandTag(), BDC_ERID::FromWords(1, 1, 1, 1));
    const BR_BRContextData before = Chosen();
    EXPECT_EQ(record.GetSpareByte(), before.GetSpareByte());
    EXPECT_EQ(record.GetInteriorId(), before.GetInteriorId());
    EXPECT_EQ(record.GetImpassableInteriorId(), before.GetImpassableInteriorId());
    EXPECT_EQ(record.GetPositionSource(), before.GetPositionSource());
    ExpectSameNumber(record.GetAngleValue(), before.GetAngleValue());
    ExpectSameNumber(record.GetDistanceValue1(), before.GetDistanceValue1());
    ExpectSameNumber(record.GetDistanceValue2(), before.GetDistanceValue2());
}

TEST(BRContextData, AVersionItDoesNotKnowChangesNothing)
{
    // One below and one above the versions 1 to 6. The bytes behind the version hold values that
    // differ from Chosen(), so reading any further would show, yet the status is success.
    for (std::uint32_t version : {0u, 7u}) {
        SCOPED_TRACE(version);
        Writer stored;
        stored.U32(version).U32(3).F64(1.0).U32(2).Id(BDC_ERID::FromWords(2, 2, 2, 2)).U8(0);
        BR_BRContextData record = Chosen();
        EXPECT_EQ(Read(record, stored.bytes), SC_SUCCESS);
        ExpectSame(record, Chosen());
    }
}

TEST(BRContextData, ARecordCutShortKeepsTheFieldsItCouldNotRead)
{
    const BR_BRContextData defaults;
    Writer head;
    // Version, type, offset and side make up the head, and its size marks where the tag begins.
    // Ten more bytes leave the cut record with 10 of the tag's 16 id bytes.
    head.U32(6).U32(0).Number(defaults.GetLateralOffset()).U32(1);
    const Bytes full = Serialized(defaults);
    // The headland tag is cut in two.
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(head.bytes.size() + 10));
    // Proves that the hand-built head matches the real record, without which the cut could fall
    // inside another field.
    ASSERT_EQ(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(head.bytes.size())), head.bytes);
    BR_BRContextData record = Chosen();
    EXPECT_NE(Read(record, cut), SC_SUCCESS);
    // Type 0 has replaced the 3 because it lies before the cut. The torn tag is not half taken
    // over, and the fields behind it keep their values.
    EXPECT_EQ(record.GetBoundaryType(), 0u);
    EXPECT_EQ(record.GetHeadlandTag(), Chosen().GetHeadlandTag());
    EXPECT_EQ(record.GetImpassableInteriorId(), 9);
}

}  // namespace
