/*
 * Checks how a request is rewritten in place into its response, and how silent working sets are
 * timed out. The response tests build a message from plain bytes, pass it with a mask of error
 * bits to the maker, and compare the whole buffer and the return value with what is expected.
 * Settings, the memory callback, the clock and the recorded maintenance times are shared by the
 * process, so a test sets what it depends on before its first call and puts callback and clock
 * back afterwards. The maintenance tests call static functions only and move time by hand, which
 * lets them test the limit to the millisecond.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies exactly the message's own length, so comparing two results checks the length as well as
// the content. A ten-byte request whose answer kept its old length would fail even if its first
// eight bytes were right.
Bytes Of(const VTMessage& message)
{
    return Bytes(message.GetBuffer(), message.GetBuffer() + message.GetMessageLength());
}

// Marks the message as travelling from ECU to VT, so a test can see whether the maker turned the
// direction round. The source matters only to tests that pass their own; the others share 40.
VTLargeMessage Request(const Bytes& bytes, std::uint32_t source = 40)
{
    VTLargeMessage message;
    message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
    message.SetSource(source);
    return message;
}

// The bit must be below 32. Shifting an unsigned one keeps even bit 31 well defined.
constexpr std::uint32_t B(unsigned bit) { return 1u << bit; }

// One call of the maker and its outcome. The error bits have no meaning apart from the function
// code in the first request byte: bit 7 becomes 0x08 in byte 4 for 0xA1, 0x10 in byte 3 for 0xA8
// and 0x01 in byte 3 for 0x92. A new row therefore needs the bit that belongs to its own code.
struct Row {
    const char* name;
    Bytes request;
    std::uint32_t errors;
    // Empty can serve as the mark because an answered request gives eight bytes here, even where
    // the request had nine or ten.
    Bytes response;  // empty: no response, the request unchanged
};

// Requests as working sets send them, responses as ISO 11783-6 lays them out
// (error codes in the response's error byte, unused bytes 0xFF).
const Row kRows[] = {
    {"End of Object Pool, out of memory", {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, B(1),
     {0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF}},
    {"End of Object Pool, accepted", {0x12, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00}, 0,
     {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}},
    {"End of Object Pool, faulty child keeps the ids", {0x12, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00}, B(2),
     {0x12, 0x11, 0x05, 0x00, 0x07, 0x00, 0x0F, 0xFF}},
    {"message-center alarm", {0x61, 1, 2, 3, 4, 5, 6, 7, 8, 9}, B(6), {0x61, 0x02, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"show in region keeps the flagged bytes", {0x65, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, B(24) | B(26),
     {0x65, 0x11, 0x22, 0x33, 0x44, 0xFF, 0x66, 0xFF}},
    {"ESC without an open field", {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, B(7),
     {0x92, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Hide/Show, invalid object", {0xA0, 0x0A, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, B(5),
     {0xA0, 0x0A, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF}},
    {"Enable/Disable, input active", {0xA1, 0x0A, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, B(7),
     {0xA1, 0x0A, 0x00, 0x01, 0x08, 0xFF, 0xFF, 0xFF}},
    {"Select Input Object, selected", {0xA2, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
     {0xA2, 0x0A, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF}},
    {"Select Input Object, disabled", {0xA2, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, B(8),
     {0xA2, 0x0A, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF}},
    {"Control Audio Signal, busy", {0xA3, 0x01, 0xE8, 0x03, 0xF4, 0x01, 0x00, 0x00}, B(10),
     {0xA3, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Set Audio Volume", {0xA4, 0x32, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
     {0xA4, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Child Location, unknown child", {0xA5, 0x0A, 0x00, 0x0B, 0x00, 0x80, 0x7E, 0xFF}, B(15),
     {0xA5, 0x0A, 0x00, 0x0B, 0x00, 0x02, 0xFF, 0xFF}},
    {"Change Size, invalid object", {0xA6, 0x0A, 0x00, 0x64, 0x00, 0x32, 0x00, 0xFF}, B(5),
     {0xA6, 0x0A, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Background Colour, invalid colour", {0xA7, 0x0A, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}, B(6),
     {0xA7, 0x0A, 0x00, 0x05, 0x02, 0xFF, 0xFF, 0xFF}},
    {"Change Numeric Value keeps the value", {0xA8, 0x0A, 0x00, 0xFF, 0x78, 0x56, 0x34, 0x12}, B(7),
     {0xA8, 0x0A, 0x00, 0x10, 0x78, 0x56, 0x34, 0x12}},
    {"Change End Point", {0xA9, 0x0A, 0x00, 0x64, 0x00, 0x32, 0x00, 0x01}, 0,
     {0xA9, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Font Attributes, invalid style", {0xAA, 0x0A, 0x00, 0x01, 0x02, 0x03, 0x04, 0xFF}, B(3),
     {0xAA, 0x0A, 0x00, 0x10, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Line Attributes, invalid width", {0xAB, 0x0A, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF}, B(12),
     {0xAB, 0x0A, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Fill Attributes, invalid type", {0xAC, 0x0A, 0x00, 0x02, 0x03, 0xFF, 0xFF, 0xFF}, B(14),
     {0xAC, 0x0A, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Active Mask, mask with errors", {0xAD, 0x0A, 0x00, 0x0B, 0x00, 0xFF, 0xFF, 0xFF}, B(2),
     {0xAD, 0x0A, 0x00, 0x10, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change Soft Key Mask, missing mask", {0xAE, 0x01, 0x0A, 0x00, 0x0B, 0x00, 0xFF, 0xFF}, B(15),
     {0xAE, 0x01, 0x0A, 0x00, 0x0B, 0x02, 0xFF, 0xFF}},
    {"Change Attribute, unknown attribute", {0xAF, 0x0A, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00}, B(15),
     {0xAF, 0x0A, 0x00, 0x05, 0x02, 0xFF, 0xFF, 0xFF}},
    {"Change Attribute 0xD3", {0xAF, 0x0A, 0x00, 0xD3, 0x01, 0x00, 0x00, 0x00}, 0, {}},
    {"Change Priority, invalid value", {0xB0, 0x0A, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}, B(6),
     {0xB0, 0x0A, 0x00, 0x03, 0x02, 0xFF, 0xFF, 0xFF}},
    {"Change List Item, invalid new item", {0xB1, 0x0A, 0x00, 0x02, 0x0B, 0x00, 0xFF, 0xFF}, B(15),
     {0xB1, 0x0A, 0x00, 0x02, 0x0B, 0x00, 0x04, 0xFF}},
    {"Delete Object Pool, deletion error", {0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, B(1),
     {0xB2, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"Change String Value, too long", {0xB3, 0x0A, 0x00, 0x05, 0x00, 'A', 'B', 'C', 'D', 'E'}, B(6),
     {0xB3, 0xFF, 0xFF, 0x0A, 0x00, 0x04, 0xFF, 0xFF}},
    {"Change Child Position, invalid parent", {0xB4, 0x0A, 0x00, 0x0B, 0x00, 0x05, 0x00, 0x07, 0x00}, B(5),
     {0xB4, 0x0A, 0x00, 0x0B, 0x00, 0x01, 0xFF, 0xFF}},
    {"Get Number of Soft Keys", {0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
     {0xC2, 0xFF, 0xFF, 0xFF, 0x48, 0x48, 0x0A, 0x0A}},
    {"Get Hardware", {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0,
     {0xC7, 0xFF, 0x02, 0x0C, 0xE0, 0x01, 0xE0, 0x01}},
    {"Store Version, bad label", {0xD0, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}, B(3),
     {0xD0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0xFF}},
    {"Load Version, out of memory", {0xD1, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}, B(1),
     {0xD1, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF, 0xFF}},
    {"Delete Version, other error", {0xD2, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}, B(0) | B(1),
     {0xD2, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0xFF, 0xFF}},
    {"Get Versions response has no row", {0x26, 1, 2, 3, 4, 5, 6, 7}, 0, {}},
    {"Soft key activation has no row", {0x00, 1, 2, 3, 4, 5, 6, 7}, B(0), {}},
    {"Working set maintenance has no row", {0xFF, 1, 2, 3, 4, 5, 6, 7}, 0, {}},
};

// Starts each test from default settings, because rows such as Get Hardware and Get Number of Soft
// Keys expect fixed numbers that come from them. TearDown also runs after a failed ASSERT has left
// a test early, so a memory callback set by one test can't reach the next.
class ResponseMakerTest : public ::testing::Test {
protected:
    void SetUp() override { VTMetricsReset(); }
    void TearDown() override { VTResponseMakerSetMemoryProc(nullptr); }

    VTResponseMaker maker;
};

// One maker answers the rows in turn, so a byte left over from one request would show up in a
// later one. A result of 0 goes with a rewritten buffer and a reversed kind; 1 means that there is
// no response, and then both buffer and kind must be as they were.
TEST_F(ResponseMakerTest, EveryFunctionCodeGetsItsIsoResponse)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        VTLargeMessage message = Request(row.request);
        const int result = maker.MakeResponse(&message, row.errors);
        if (row.response.empty()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Of(message), row.request);
            EXPECT_EQ(message.GetKind(), VT_MSG_KIND_ECU_TO_VT);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Of(message), row.response);
            EXPECT_EQ(message.GetKind(), VT_MSG_KIND_VT_TO_ECU);
        }
    }
    // A null message is reported like a code without a response.
    EXPECT_EQ(maker.MakeResponse(nullptr, 0), 1);
}

// Expected values are read from the settings instead of being written out, so a changed default
// doesn't break this test. The requests carry zeros where the answer has 0xFF, which proves that
// the maker fills those bytes itself.
TEST_F(ResponseMakerTest, TechnicalDataComesFromTheSettings)
{
    VTLargeMessage fonts = Request({0xC3, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(maker.MakeResponse(&fonts, 0), 0);
    EXPECT_EQ(Of(fonts), (Bytes{0xC3, 0xFF, 0xFF, 0xFF, 0xFF, VTMetricsGetSmallFontSizeMask(),
                                 VTMetricsGetLargeFontSizeMask(), VTMetricsGetFontStyleMask()}));
    // The last byte is 0x5A because this answer hands it back from the request; a maker that
    // filled it with 0xFF would be caught.
    VTLargeMessage lines = Request({0xC4, 0, 0, 0, 0, 0, 0, 0x5A});
    ASSERT_EQ(maker.MakeResponse(&lines, 0), 0);
    EXPECT_EQ(Of(lines), (Bytes{0xC4, 0xFF, VTMetricsGetSupportedMaxLineWidth(), VTMetricsGetSupportedLineArt(),
                                 VTMetricsGetSupportedFillPattern(), VTMetricsGetSupportedShapePattern(),
                                 VTMetricsGetSupportedFillPolygon(), 0x5A}));
    // A request cut short is answered in eight bytes, never written past.
    VTSmallMessage shortRequest;
    // Only the code and the low byte of the object id are present. The missing high byte must come
    // out as 0xFF, while error bit 5 still gives 0x01 in byte 3.
    const std::uint8_t bytes[] = {0xA6, 0x0A};
    shortRequest.SetData(bytes, sizeof bytes, VT_MSG_KIND_ECU_TO_VT);
    ASSERT_EQ(maker.MakeResponse(&shortRequest, B(5)), 0);
    EXPECT_EQ(Of(shortRequest), (Bytes{0xA6, 0x0A, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// TestMemory has no state of its own, so the amount it reports is passed through this variable,
// which must be set before the request is made.
std::uint64_t g_available = 0;
bool TestMemory(std::uint64_t* available)
{
    *available = g_available;
    return true;
}

// Byte 2 of the answer is 0 when the memory suffices and 1 when it doesn't. For 0x100000 bytes the
// need is 5 * 1048576 + 8388608 = 13631488, so exactly that much is enough and one byte less is
// refused.
TEST_F(ResponseMakerTest, GetMemoryKeepsEightMebibytesBesideFiveTimesTheRequest)
{
    VTResponseMakerSetMemoryProc(&TestMemory);
    struct Case {
        std::uint32_t requested;
        std::uint64_t available;
        std::uint32_t source;
        Bytes response;
    };
    // The need must also fit in 32 bits, however much is available. 0x33199999 gives 4286578685 +
    // 8388608 = 4294967293, just under the limit of 4294967295; one byte more gives 4294967298 and
    // is refused. The last case repeats the first one's amounts, so the 0x33 in byte 1 can come
    // only from its source.
    const Case cases[] = {
        {0x100000, 13631488, 40, {0xC0, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x100000, 13631487, 40, {0xC0, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        // The largest request never fits, whatever the host reports.
        {0xFFFFFFFF, ~0ull, 40, {0xC0, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x3319999A, ~0ull, 40, {0xC0, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x33199999, ~0ull, 40, {0xC0, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x100000, 13631488, 3205, {0xC0, 0x33, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " of " << c.available);
        g_available = c.available;
        // The size travels in bytes 2 to 5, lowest byte first; the casts keep the low eight bits
        // of each shift. 0x3319999A is sent as 9A 99 19 33.
        VTLargeMessage message = Request({0xC0, 0xFF, std::uint8_t(c.requested), std::uint8_t(c.requested >> 8),
                                          std::uint8_t(c.requested >> 16), std::uint8_t(c.requested >> 24), 0xFF,
                                          0xFF},
                                         c.source);
        ASSERT_EQ(maker.MakeResponse(&message, 0), 0);
        EXPECT_EQ(Of(message), c.response);
    }
    // Without the test's callback the result must still not depend on the machine: this size is
    // over the 32-bit limit, so it is refused on a host with plenty of memory too.
    VTResponseMakerSetMemoryProc(nullptr);
    VTLargeMessage largest = Request({0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(maker.MakeResponse(&largest, 0), 0);
    EXPECT_EQ(largest.GetUCHAR(2), 1);
}

TEST(ResponseMakerMaintenance, ExpiresAtThePoolTimeOutAndTheFirstCheckWipes)
{
    VTMetricsReset();
    // Recorded times, and whether a first check has been made, outlive a test. Without this reset
    // the first check below might not be the first.
    VTResponseMakerResetForTest();
    SteppedClock clock(5000);
    TimerServiceSetClock(&clock);
    testsupport::OutputCapture output;

    VTResponseMaker::RecordMaintenance(40);
    clock.Advance(10000);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));  // recorded before the first check

    // Recorded anew after the first check, so the limit now counts from this call.
    VTResponseMaker::RecordMaintenance(40);
    clock.Advance(2998);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));  // 2998 ms: the clock moves in 2 ms steps
    // Jump reaches the odd millisecond that the 2 ms steps of Advance would pass over.
    clock.Jump(1);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));  // 2999 ms
    clock.Jump(1);
    EXPECT_TRUE(VTResponseMaker::IsMaintenanceExpired(40));  // 3000 ms
    EXPECT_TRUE(output.Contains("Working Set Maintenance Message Expired!"));

    VTResponseMaker::ClearMaintenance(40);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));
    VTResponseMaker::RecordMaintenance(300);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(300));
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(41));
    // The steps above are built on this 3000 ms, so a different default moves them as well.
    EXPECT_EQ(VTResponseMaker::GetPoolTimeOut(), 3000u);
    EXPECT_EQ(VTResponseMaker::GetAuxTimeOut(), 300u);
    // The clock is a local object and must be unhooked before it goes out of scope. The test uses
    // EXPECT throughout, so a failure doesn't skip this line.
    TimerServiceSetClock(nullptr);
}

// A time recorded before the first check, or restarted, is not dropped: a
// working set that is silent from then on expires a pool time-out later.
TEST(ResponseMakerMaintenance, ATimeRecordedBeforeTheFirstCheckOrRestartedStillExpires)
{
    VTMetricsReset();
    VTResponseMakerResetForTest();
    SteppedClock clock(5000);
    TimerServiceSetClock(&clock);
    testsupport::OutputCapture output;

    VTResponseMaker::RecordMaintenance(40);
    clock.Advance(10000);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));  // the first check: judged from now on
    clock.Advance(2998);
    clock.Jump(1);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(40));  // 2999 ms after the first check
    clock.Jump(1);
    EXPECT_TRUE(VTResponseMaker::IsMaintenanceExpired(40));

    VTResponseMaker::RecordMaintenance(41);
    clock.Advance(2000);
    // Replaces the time recorded 2000 ms earlier. Had the old one stayed in force, the source
    // would have expired 1000 ms from here, not 3000.
    VTResponseMaker::RestartMaintenance(41);
    clock.Advance(2998);
    clock.Jump(1);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(41));  // 4999 ms after its record, 2999 after the restart
    clock.Jump(1);
    EXPECT_TRUE(VTResponseMaker::IsMaintenanceExpired(41));

    // A source with no time keeps none; one out of range is left alone.
    VTResponseMaker::RestartMaintenance(42);
    VTResponseMaker::RestartMaintenance(300);
    // Far beyond the time-out, so if a restart had created a time for 42, it would have expired by
    // now.
    clock.Advance(10000);
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(42));
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(300));
    TimerServiceSetClock(nullptr);
}

} // namespace
