/*
 * Checks two small pieces of gateway state without a running task: the conversion of a capability
 * bit field into message flags, with its filter for repeats, and the calibration session that
 * packs command words and counts their sequence. Apart from the flag table, an expected result
 * depends on the calls made before it, so the order of the lines matters.
 */
#include <gtest/gtest.h>

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "NetworkAccess/CalibrationSession.hpp"
#include "NetworkAccess/RVXCapabilityReport.hpp"

namespace {

TEST(RVXCapabilityReport, BitFieldBecomesFiveFlags)
{
    // Bits 0x02 and 0x08 both set the second flag, and the bits above 0x20 are ignored.
    struct Case {
        std::uint32_t bits;
        std::uint8_t flags[5];
    } cases[] = {
        {0x00, {0, 0, 0, 0, 0}}, {0x01, {1, 0, 0, 0, 0}}, {0x02, {0, 1, 0, 0, 0}}, {0x08, {0, 1, 0, 0, 0}},
        {0x0A, {0, 1, 0, 0, 0}}, {0x04, {0, 0, 1, 0, 0}}, {0x10, {0, 0, 0, 1, 0}}, {0x20, {0, 0, 0, 0, 1}},
        {0x3F, {1, 1, 1, 1, 1}}, {0xFFFFFFC0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const RVXCapabilitiesMessage m = RVXCapabilityReport::MakeMessage(c.bits);
        // Comparing raw bytes pins the layout: a 20-byte header, five flag bytes and three zero
        // bytes make the length of 28.
        std::uint8_t bytes[sizeof m];
        std::memcpy(bytes, &m, sizeof m);
        EXPECT_EQ(m.Header.MessageType, MT_RVX_CAPABILITIES);
        EXPECT_EQ(m.Header.MessageLength, 28u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(bytes[20 + i], c.flags[i]) << "byte " << 20 + i;
        EXPECT_EQ(bytes[25] | bytes[26] | bytes[27], 0);
    }
}

TEST(RVXCapabilityReport, AnUnchangedBitFieldIsNotSentAgain)
{
    RVXCapabilityReport report;
    EXPECT_TRUE(report.Update(0).has_value()) << "the first report goes out even when empty";
    EXPECT_FALSE(report.Update(0).has_value());
    EXPECT_TRUE(report.Update(0x02).has_value());
    EXPECT_FALSE(report.Update(0x02).has_value());
    // Another bit meaning the same flag is still another bit field.
    EXPECT_TRUE(report.Update(0x08).has_value());
    report.Reset();
    EXPECT_TRUE(report.Update(0x08).has_value());
}

TEST(CalibrationSession, CommandWordsAndTheSequence)
{
    CalibrationSession session;
    EXPECT_FALSE(session.IsOpen());
    // The word is sequence << 12 | argument << 8 | command, so sequence 1, argument 3 and command
    // 1 give 0x1301.
    EXPECT_EQ(session.Command(1, 3), 0x1301);
    EXPECT_TRUE(session.IsOpen());
    EXPECT_EQ(session.GetCommand(), 1u);
    EXPECT_EQ(session.GetArgument(), 3);
    EXPECT_EQ(session.GetStatus(), 0);
    EXPECT_EQ(session.GetProgress(), 0);
    // Sequences 2 to 14, then round to 1 with the 15th command.
    for (std::uint8_t sequence = 2; sequence <= 14; ++sequence)
        EXPECT_EQ(session.Command(5, 2), 0x0205 | sequence << 12);
    EXPECT_EQ(session.Command(4, 0), 0x1004);
    EXPECT_EQ(session.GetSequence(), 1);
    // The argument has four bits on the unit.
    EXPECT_EQ(session.Command(1, 0x13), 0x2301);

    // Command 0 closes the session and uses up no sequence number: the last one was 2, and the
    // next command gets 3.
    EXPECT_EQ(session.Command(0, 0), 0);
    EXPECT_FALSE(session.IsOpen());
    // Reopening goes on with the sequence.
    EXPECT_EQ(session.Command(1, 0), 0x3001);
}

}  // namespace
