/*
 * Checks the bytes that the two IPC helpers write for numbers with units and for enumerated
 * values, and that reading those bytes back restores the value. Each round trip writes into a
 * local buffer through one IPCSerialize and reads it through a second one, whose size limits what
 * can be consumed. The pointer form stores object addresses, so it has meaning only inside the
 * process that wrote it; the id form stores tags and unit names instead. Several tests reload the
 * texts in German between writing and reading. Failure tests pair the returned status with an
 * AssertionRecorder, which shows whether a failed check was reported.
 */
#include "IPC/IPCSerialize.hpp"
#include "RepTestSupport.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/DefinedTypeValueIPCHelper.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using reptest::U;

namespace {

// Copies the bytes out instead of casting the pointer, because fields sit at offsets such as 4 and
// 12 that need not be aligned for a double or an address. T has to be trivially copyable, and the
// result is in the byte order of the host.
template <typename T> T At(const std::uint8_t* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Builds the number byte by byte, so the tests pin little-endian order whatever the host uses: 14
// 00 00 00 in hex gives 20. Each byte is widened to unsigned before the shift, since a promoted
// int could overflow when shifted by 24.
std::uint32_t Le32(const std::uint8_t* bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

// Makes a number of representation 20 and, if asked, gives it a display unit of its own. Without
// one the number keeps the display unit chosen from its preferences. Failures use EXPECT because
// the ASSERT macros cannot return from a function that has a result.
VariableNumber Width(const char* unit, double value, const char* display = nullptr)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(20, unit, value), SC_SUCCESS);
    if (display != nullptr) {
        EXPECT_EQ(number.SetTargetUnitOfMeasureById(display), SC_SUCCESS);
    }
    return number;
}

// Switches the program's representation texts to German for the scope.
class GermanTexts {
public:
    // The shipped root has to be in place before Load can find the German texts. A constructor
    // cannot use the ASSERT macros, so a failed load is recorded and the test goes on.
    GermanTexts()
    {
        reptest::UseShippedRoot();
        EXPECT_EQ(reptest::Representations()->Load(true, "de"), SC_SUCCESS);
    }
    // Runs also when an ASSERT leaves the test early, so the tests that follow in the same process
    // find English texts again.
    ~GermanTexts() { EXPECT_EQ(reptest::Representations()->Load(true, "en"), SC_SUCCESS); }
};

} // namespace

// With 8-byte pointers the layout is 4 + 8 + 3 × 8 = 36 bytes, and the fixed offsets below hold
// only for that width. The German reload comes after writing, so the stored addresses must still
// name live objects when they are read; a reload that replaced those objects would leave them
// dangling.
TEST(VariableNumberIPC, PointerFormBytesAndRoundTrip)
{
    const VariableNumber number = Width("ft", 12.5, "in");
    std::array<std::uint8_t, 64> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    ASSERT_EQ(VariableNumberIPCHelper::SerializeByPointer(&writer, number), SC_SUCCESS);
    // Flag, value, then three addresses of pointer width.
    ASSERT_EQ(writer.Offset(), 36u);
    ASSERT_EQ(writer.Offset(), VariableNumberIPCHelper::kPointerFormSize);
    EXPECT_EQ(Le32(buffer.data(), 0), 1u);
    EXPECT_EQ(At<double>(buffer.data(), 4), 12.5);
    EXPECT_EQ(At<std::uintptr_t>(buffer.data(), 12),
              reinterpret_cast<std::uintptr_t>(number.GetRepresentation()));
    EXPECT_EQ(At<std::uintptr_t>(buffer.data(), 20), reinterpret_cast<std::uintptr_t>(U("ft")));
    // The display unit is written at 12 + 2 × 8 = 28 although the reader below ends up with feet,
    // so this address takes space in the record without deciding the result.
    EXPECT_EQ(At<std::uintptr_t>(buffer.data(), 28), reinterpret_cast<std::uintptr_t>(U("in")));

    GermanTexts german;
    IPCSerialize reader(buffer.data(), buffer.size());
    VariableNumber received;
    ASSERT_EQ(VariableNumberIPCHelper::DeserializeByPointer(&reader, &received), SC_SUCCESS);
    EXPECT_EQ(reader.Offset(), 36u);
    EXPECT_TRUE(received.IsValid());
    EXPECT_EQ(received.GetRepresentation(), number.GetRepresentation());
    EXPECT_EQ(received.GetSourceUnitOfMeasure(), U("ft"));
    EXPECT_EQ(received.GetSourceValue(), 12.5);
    // The receiver picks its display unit from its preferences (the English
    // default here), and compares equal.
    EXPECT_EQ(received.GetTargetUnitOfMeasure(), U("ft"));
    EXPECT_EQ(received.Compare(&number), 0);
}

// The fixed part is flag 4, value 8, tag 4 and two string lengths of 4, which makes 24. Each name
// follows its own length, so the second length starts at 16 + 4 + 2 = 22 and its text at 26.
// Longer unit names move everything behind them.
TEST(VariableNumberIPC, IdFormBytesAndRoundTripAcrossALanguageChange)
{
    const VariableNumber number = Width("km", 0.25, "mm");
    std::array<std::uint8_t, 64> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    ASSERT_EQ(VariableNumberIPCHelper::SerializeById(&writer, number), SC_SUCCESS);
    ASSERT_EQ(writer.Offset(), 24u + 2u + 2u);
    EXPECT_EQ(Le32(buffer.data(), 0), 1u);
    EXPECT_EQ(At<double>(buffer.data(), 4), 0.25);
    EXPECT_EQ(Le32(buffer.data(), 12), 20u);
    EXPECT_EQ(Le32(buffer.data(), 16), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()) + 20, 2), "km");
    EXPECT_EQ(Le32(buffer.data(), 22), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()) + 26, 2), "mm");

    GermanTexts german;
    IPCSerialize reader(buffer.data(), buffer.size());
    VariableNumber received;
    ASSERT_EQ(VariableNumberIPCHelper::DeserializeById(&reader, &received), SC_SUCCESS);
    EXPECT_EQ(reader.Offset(), 28u);
    // The reader looks the tag up after the reload, while the number got its representation before
    // it. Equal pointers show that the reload keeps the same object.
    EXPECT_EQ(received.GetRepresentation(), number.GetRepresentation());
    EXPECT_EQ(received.GetSourceUnitOfMeasure(), U("km"));
    // Unlike the pointer form, the id form carries the display unit across: mm comes back, and
    // 0.25 km reads as 250000 mm.
    EXPECT_EQ(received.GetTargetUnitOfMeasure(), U("mm"));
    EXPECT_DOUBLE_EQ(received.GetValue(), 250000.0);
}

TEST(VariableNumberIPC, CompositeUnitIdsTravelByName)
{
    VariableNumber speed;
    ASSERT_EQ(speed.SetValueWithUnitId(81, "mi1hr-1", 6), SC_SUCCESS);
    std::array<std::uint8_t, 64> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    ASSERT_EQ(VariableNumberIPCHelper::SerializeById(&writer, speed), SC_SUCCESS);
    // The name has 7 characters and is written twice, as source and as display unit, so the record
    // takes 24 + 14 = 38 bytes.
    EXPECT_EQ(writer.Offset(), 24u + 2 * std::string("mi1hr-1").size());
    IPCSerialize reader(buffer.data(), buffer.size());
    VariableNumber received;
    ASSERT_EQ(VariableNumberIPCHelper::DeserializeById(&reader, &received), SC_SUCCESS);
    EXPECT_EQ(received.GetSourceUnitOfMeasure(), U("mi1hr-1"));
    EXPECT_EQ(received.GetValue(), 6.0);
}

TEST(VariableNumberIPC, InvalidNumberIsFourBytesInEitherForm)
{
    for (bool byId : {false, true}) {
        SCOPED_TRACE(byId ? "id" : "pointer");
        std::array<std::uint8_t, 8> buffer{};
        // A filler other than zero proves that the zero flag was really written and was not just
        // left over from the empty buffer.
        buffer.fill(0xAA);
        IPCSerialize writer(buffer.data(), buffer.size());
        VariableNumber empty;
        ASSERT_EQ(byId ? VariableNumberIPCHelper::SerializeById(&writer, empty)
                       : VariableNumberIPCHelper::SerializeByPointer(&writer, empty),
                  SC_SUCCESS);
        EXPECT_EQ(writer.Offset(), 4u);
        EXPECT_EQ(Le32(buffer.data(), 0), 0u);

        // Starting from a valid number shows that a zero flag clears the receiver instead of
        // leaving its old value in place.
        VariableNumber received = Width("m", 1);
        // Only the four flag bytes are offered, so a reader that went on to the value would fail
        // here.
        IPCSerialize reader(buffer.data(), 4);
        ASSERT_EQ(byId ? VariableNumberIPCHelper::DeserializeById(&reader, &received)
                       : VariableNumberIPCHelper::DeserializeByPointer(&reader, &received),
                  SC_SUCCESS);
        EXPECT_FALSE(received.IsValid());
        EXPECT_EQ(received.GetRepresentation(), nullptr);
    }
}

// Ten bytes hold the flag but not the value, which would end at 12. Writing is not rolled back:
// the flag stays in the buffer, so callers have to go by the status and not by what the buffer
// contains.
TEST(VariableNumberIPC, ShortBufferFailsAfterTheFlag)
{
    std::array<std::uint8_t, 10> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    AssertionRecorder recorder;
    EXPECT_EQ(VariableNumberIPCHelper::SerializeByPointer(&writer, Width("m", 1)), SC_BUFFER_TOO_SMALL);
    EXPECT_TRUE(recorder.Saw("SC_SUCCESS == result"));
    EXPECT_EQ(Le32(buffer.data(), 0), 1u);

    // Without clearing, expressions recorded by the short write would still be there when the null
    // checks are examined.
    recorder.Clear();
    EXPECT_EQ(VariableNumberIPCHelper::SerializeById(nullptr, Width("m", 1)), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("NULL != pSerialize"));
    IPCSerialize reader(buffer.data(), buffer.size());
    EXPECT_EQ(VariableNumberIPCHelper::DeserializeById(&reader, nullptr), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("NULL != pvn"));
}

// The record is put together by hand because a number cannot be given a unit that the unit system
// does not know. Everything up to the tag is well formed, so the refusal comes from the unit name,
// and the receiver must keep its 80 cm.
TEST(VariableNumberIPC, UnknownUnitIdIsRefusedAndTheNumberKept)
{
    std::array<std::uint8_t, 64> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    const std::uint32_t flag = 1, tag = 20;
    const double value = 3;
    writer.WriteBytes(&flag, 4);
    writer.WriteBytes(&value, 8);
    writer.WriteBytes(&tag, 4);
    writer.WriteString("furlong");
    writer.WriteString("m");

    VariableNumber kept = Width("cm", 80);
    // The size is what was written, not the 64 bytes of the buffer, so the zeros behind the record
    // are out of reach.
    IPCSerialize reader(buffer.data(), writer.Offset());
    AssertionRecorder recorder;
    EXPECT_EQ(VariableNumberIPCHelper::DeserializeById(&reader, &kept), SC_PARAMETER_ERROR);
    EXPECT_TRUE(recorder.Saw("SC_SUCCESS == result"));
    EXPECT_TRUE(kept.IsValid());
    EXPECT_EQ(kept.GetSourceValue(), 80.0);
    EXPECT_EQ(kept.GetSourceUnitOfMeasure(), U("cm"));
}

// The pointer form is two addresses, 16 bytes with 8-byte pointers; the id form is two 4-byte
// tags. Both are written before the reload and read after it.
TEST(DefinedTypeValueIPC, BothFormsRoundTripAcrossALanguageChange)
{
    DefinedTypeValue value;
    ASSERT_EQ(value.SetValue(1008, 5029), SC_SUCCESS);

    std::array<std::uint8_t, 32> byPointer{};
    IPCSerialize pointerWriter(byPointer.data(), byPointer.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::SerializeByPointer(&pointerWriter, value), SC_SUCCESS);
    EXPECT_EQ(pointerWriter.Offset(), 16u);
    EXPECT_EQ(At<std::uintptr_t>(byPointer.data(), 0),
              reinterpret_cast<std::uintptr_t>(value.GetRepresentation()));
    EXPECT_EQ(At<std::uintptr_t>(byPointer.data(), 8),
              reinterpret_cast<std::uintptr_t>(value.GetEnumerationMember()));

    std::array<std::uint8_t, 8> byId{};
    IPCSerialize idWriter(byId.data(), byId.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::SerializeById(&idWriter, value), SC_SUCCESS);
    EXPECT_EQ(idWriter.Offset(), 8u);
    EXPECT_EQ(Le32(byId.data(), 0), 1008u);
    EXPECT_EQ(Le32(byId.data(), 4), 5029u);

    GermanTexts german;
    DefinedTypeValue fromPointer, fromId;
    IPCSerialize pointerReader(byPointer.data(), 16);
    IPCSerialize idReader(byId.data(), 8);
    ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeByPointer(&pointerReader, &fromPointer), SC_SUCCESS);
    ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeById(&idReader, &fromId), SC_SUCCESS);
    EXPECT_TRUE(fromPointer == value);
    EXPECT_TRUE(fromId == value);
    // The member shows its German name, so texts come from what the reading side has loaded and do
    // not travel in the record.
    EXPECT_EQ(fromId.GetEnumerationMember()->GetName(), "Links");
}

// A representation alone is not enough: tag 1008 is set here, yet both words are written as zero.
// The receiver therefore cannot tell which representation the sender had.
TEST(DefinedTypeValueIPC, ValueWithoutMemberTravelsAsZerosAndReadsBackCleared)
{
    DefinedTypeValue value;
    ASSERT_EQ(value.SetRepresentation(1008), SC_SUCCESS);
    std::array<std::uint8_t, 8> buffer{};
    buffer.fill(0xAA);
    IPCSerialize writer(buffer.data(), buffer.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::SerializeById(&writer, value), SC_SUCCESS);
    EXPECT_EQ(Le32(buffer.data(), 0), 0u);
    EXPECT_EQ(Le32(buffer.data(), 4), 0u);

    DefinedTypeValue received;
    ASSERT_EQ(received.SetValue(1007, 5026), SC_SUCCESS);
    IPCSerialize reader(buffer.data(), buffer.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeById(&reader, &received), SC_SUCCESS);
    EXPECT_FALSE(received.IsValid());

    // By pointer a value without representation reads back cleared too.
    std::array<std::uint8_t, 16> pointers{};
    IPCSerialize pointerWriter(pointers.data(), pointers.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::SerializeByPointer(&pointerWriter, DefinedTypeValue()), SC_SUCCESS);
    ASSERT_EQ(received.SetValue(1007, 5026), SC_SUCCESS);
    IPCSerialize pointerReader(pointers.data(), pointers.size());
    ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeByPointer(&pointerReader, &received), SC_SUCCESS);
    EXPECT_FALSE(received.IsValid());

    AssertionRecorder recorder;
    // A null target gives SC_FAIL here, while the number helper answers the same mistake with
    // SC_PARAMETER_ERROR.
    EXPECT_EQ(DefinedTypeValueIPCHelper::DeserializeById(&reader, nullptr), SC_FAIL);
    EXPECT_TRUE(recorder.Saw("NULL != pdtv"));
    // Six bytes hold the first tag and half of the second, so the failure falls on the member's
    // tag.
    IPCSerialize tooShort(buffer.data(), 6);
    EXPECT_EQ(DefinedTypeValueIPCHelper::DeserializeById(&tooShort, &received), SC_BUFFER_TOO_SMALL);
    EXPECT_TRUE(recorder.Saw("SC_SUCCESS == result"));
}

// What a damaged record can hold: each stored reader answers with a status and
// reports nothing, where the message readers report a failed check.
TEST(ValueIPCStoredForms, DamagedFormsAnswerByStatusAlone)
{
    std::array<std::uint8_t, 64> buffer{};
    IPCSerialize writer(buffer.data(), buffer.size());
    ASSERT_EQ(VariableNumberIPCHelper::SerializeById(&writer, Width("ft", 12.5, "in")), SC_SUCCESS);
    // With two-letter units this is 24 + 2 + 2 = 28, so one byte less cuts the last letter of the
    // display unit.
    const std::size_t numberSize = writer.Offset();
    std::array<std::uint8_t, 16> unknownUnit{};
    IPCSerialize unknownWriter(unknownUnit.data(), unknownUnit.size());
    const std::uint32_t flag = 1, tag = 20;
    const double value = 3;
    unknownWriter.WriteBytes(&flag, 4);
    unknownWriter.WriteBytes(&value, 8);
    unknownWriter.WriteBytes(&tag, 4);
    std::array<std::uint8_t, 32> withUnits{};
    std::memcpy(withUnits.data(), unknownUnit.data(), 16);
    // The 16 bytes behind the header are filled exactly: 4 + 7 for the first name and 4 + 1 for
    // the second.
    IPCSerialize tail(withUnits.data() + 16, withUnits.size() - 16);
    tail.WriteString("furlong");
    tail.WriteString("m");

    struct Case {
        const char* what;
        const std::uint8_t* bytes;
        std::size_t size;
        std::uint32_t status;
    };
    const Case numbers[] = {
        {"cut in the value", buffer.data(), 9, SC_BUFFER_TOO_SMALL},
        {"cut in the display unit", buffer.data(), numberSize - 1, SC_BUFFER_TOO_SMALL},
        {"unknown unit", withUnits.data(), 16 + tail.Offset(), SC_PARAMETER_ERROR},
    };
    // Created before the first stored read and examined at the very end, so a report from any read
    // in between fails the test.
    AssertionRecorder recorder;
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.what);
        VariableNumber received;
        IPCSerialize reader(const_cast<std::uint8_t*>(c.bytes), c.size);
        EXPECT_EQ(VariableNumberIPCHelper::DeserializeStoredById(&reader, &received), c.status);
        EXPECT_FALSE(received.IsValid());
    }
    VariableNumber whole;
    IPCSerialize wholeReader(buffer.data(), numberSize);
    ASSERT_EQ(VariableNumberIPCHelper::DeserializeStoredById(&wholeReader, &whole), SC_SUCCESS);
    EXPECT_EQ(whole.GetSourceValue(), 12.5);
    EXPECT_EQ(whole.GetTargetUnitOfMeasure(), U("in"));

    const std::uint32_t unknownType[2] = {999999, 5026};
    const std::uint32_t known[2] = {1007, 5026};
    DefinedTypeValue received;
    IPCSerialize unknownReader(const_cast<std::uint32_t*>(unknownType), 8);
    EXPECT_EQ(DefinedTypeValueIPCHelper::DeserializeStoredById(&unknownReader, &received), SC_PARAMETER_ERROR);
    // These tags are good, as the full read below shows; the one missing byte alone causes the
    // failure.
    IPCSerialize shortReader(const_cast<std::uint32_t*>(known), 7);
    EXPECT_EQ(DefinedTypeValueIPCHelper::DeserializeStoredById(&shortReader, &received), SC_BUFFER_TOO_SMALL);
    EXPECT_FALSE(received.IsValid());
    IPCSerialize knownReader(const_cast<std::uint32_t*>(known), 8);
    ASSERT_EQ(DefinedTypeValueIPCHelper::DeserializeStoredById(&knownReader, &received), SC_SUCCESS);
    ASSERT_NE(received.GetEnumerationMember(), nullptr);
    EXPECT_EQ(received.GetEnumerationMember()->GetDomainTag(), 5026u);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(recorder.Empty()) << recorder.Expressions().front();
}
