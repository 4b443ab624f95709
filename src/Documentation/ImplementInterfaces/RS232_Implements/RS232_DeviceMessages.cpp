/*
 * Turns commands and status into the byte frames of several serial devices and turns received
 * bytes back into typed values. The classes share the inherited Data and Length: a composer clears
 * them and appends its frame, a parser reads them in place. The Bogballe, Amatron and VariraRadedi
 * parsers reset their result fields first and fill them only once the checks pass, so a failed
 * Parse leaves the defaults. The LH Technology parser stores nothing; its getters decode Data on
 * each call, so they mean something only after Parse has accepted the message.
 */
#include "RS232_Implements/RS232_DeviceMessages.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t kBogballeOpen = 0x7B;
constexpr std::uint8_t kBogballeClose = 0x7D;
constexpr std::uint8_t kBogballeSubstitute = 0x55;

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kDle = 0x10;

constexpr std::uint8_t kCarriageReturn = 13;

// Frame and Unstuff both rely on this one set: a byte added here would be escaped on sending and
// accepted after a DLE on receiving.
bool IsAmatronControl(std::uint8_t byte)
{
    return byte == kStx || byte == kEot || byte == kDle;
}

// A float pattern as an unsigned number of centimetres; what cannot be one
// (negative, not a number, too large) is 0.
std::uint16_t MetresToCentimetres(float metres)
{
    const double cm = static_cast<double>(metres) * 100.0;
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // range is checked before the cast because converting an out-of-range double to an integer is
    // undefined.
    if (!(cm >= 0.0) || cm >= 4294967296.0)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(cm));
}

// Reads four bytes, low byte first. The shifts make the result independent of the host's byte
// order, and memcpy reinterprets the bits without an aliasing violation. Bytes 00 00 C0 40 give
// 0x40C00000, which is 6.0.
float FloatOf(const std::uint8_t* bytes)
{
    std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

// --- Bogballe ---------------------------------------------------------------

std::uint8_t RS232_BogballeMessage_T::Checksum(const std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum ^= bytes[i];
    // Frame and Parse both go through this substitution, so a replaced checksum still compares
    // equal on receipt. For "SD250" the XOR is 0x20 and is sent unchanged.
    return sum == 0 || sum == kBogballeOpen || sum == kBogballeClose ? kBogballeSubstitute : sum;
}

void RS232_BogballeMessage_T::Frame(const char* command, const char* data)
{
    Clear();
    Append(kBogballeOpen);
    for (const char* c = command; *c != '\0'; ++c)
        Append(static_cast<std::uint8_t>(*c));
    for (const char* c = data; *c != '\0'; ++c)
        Append(static_cast<std::uint8_t>(*c));
    // Starts after the opening brace and covers what has been appended so far, so it has to run
    // after the data and before the closing brace.
    Append(Checksum(Data.data() + 1, Length - 1));
    Append(kBogballeClose);
}

void RS232_BogballeMessage_T::ComposeSetRate(double rate)
{
    // Clamped before the cast, since an out-of-range double has no defined unsigned value; NaN
    // fails the first test and becomes 0. A rate of 7.9 is sent as "  7", padded to three
    // characters.
    const unsigned value = !(rate > 0.0) ? 0U : rate >= 9999.0 ? 9999U : static_cast<unsigned>(rate);
    char text[8];
    std::snprintf(text, sizeof(text), value <= 999 ? "%3u" : "%4u", value);
    Frame("SD", text);
}

void RS232_BogballeMessage_T::ComposeRequest(char what)
{
    const char command[] = {'R', what, '\0'};
    Frame(command, "");
}

bool RS232_BogballeMessage_T::Parse()
{
    m_letters[0] = m_letters[1] = 0;
    m_actualRate = 0.0;
    m_workingWidth = 0;
    m_workState = false;
    // "{", two letters, "}" at the least.
    if (Length < 4 || Data[0] != kBogballeOpen || Data[Length - 1] != kBogballeClose)
        return false;
    const char first = static_cast<char>(Data[1]);
    const char second = static_cast<char>(Data[2]);
    if (first == 'A' && second == 'D') {
        m_letters[0] = first;
        m_letters[1] = second;
        return true;
    }
    // A "W" reply needs at least five bytes: two braces, two letters and the checksum. "AD" has
    // already returned above, before any checksum is looked at.
    if (first != 'W' || (second != 'A' && second != 'B' && second != 'P') || Length < 5)
        return false;
    // The checksum sits just before the closing brace, so the data runs from index 3 up to
    // checksumAt, and the summed bytes (letters and data) number checksumAt - 1.
    const std::size_t checksumAt = Length - 2u;
    if (Data[checksumAt] != Checksum(Data.data() + 1, checksumAt - 1))
        return false;
    // The controller's digits are taken as they come: its checksum is what
    // vouches for them.
    double number = 0.0;
    for (std::size_t i = 3; i < checksumAt; ++i)
        number = number * 10.0 + (static_cast<int>(Data[i]) - 0x30);
    switch (second) {
    case 'A':
        m_actualRate = number;
        break;
    case 'B': {
        const double decimetres = number * 10.0;
        // A reported 24 becomes 240. The range test comes before the cast, and a result outside 16
        // bits is stored as 0.
        m_workingWidth = decimetres > 0.0 && decimetres < 65536.0 ? static_cast<std::uint16_t>(decimetres) : 0;
        break;
    }
    // Only 'P' gets here, as the other letters were refused above. The state is the third data
    // character, at index 5, so the checksum can be no earlier than index 6; any character but '0'
    // counts as working.
    default:
        if (checksumAt < 6)
            return false;
        m_workState = Data[5] != '0';
        break;
    }
    m_letters[0] = first;
    m_letters[1] = second;
    return true;
}

// --- Amatron ----------------------------------------------------------------

void RS232_AmatronMessage_T::Frame(std::uint16_t code, const std::uint8_t* data, std::uint8_t length)
{
    // Room for the largest payload: two code bytes and the length, 255 data bytes, and the
    // checksum.
    std::uint8_t payload[3 + 255 + 1];
    std::size_t n = 0;
    payload[n++] = static_cast<std::uint8_t>(code & 0xFF);
    payload[n++] = static_cast<std::uint8_t>(code >> 8);
    payload[n++] = length;
    for (std::uint8_t i = 0; i < length; ++i)
        payload[n++] = data[i];
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum = static_cast<std::uint8_t>(sum + payload[i]);
    // The two's complement of the sum, taken before stuffing. The start-up request has payload 01
    // 03 00, sum 4, so the checksum is 0xFC and the total wraps to 0.
    payload[n++] = static_cast<std::uint8_t>(0x100 - sum);
    Clear();
    Append(kStx);
    // The checksum is stuffed like the rest. Code 0x0220 with selector 1 goes out as 02 20 10 02
    // 03 01 00 00 DA 04: the code's high byte 02 gets a DLE, the framing STX and EOT do not.
    for (std::size_t i = 0; i < n; ++i) {
        if (IsAmatronControl(payload[i]))
            Append(kDle);
        Append(payload[i]);
    }
    Append(kEot);
}

void RS232_AmatronMessage_T::ComposeSetRate(std::uint8_t selector, std::uint32_t rateBits)
{
    const std::uint8_t data[7] = {selector,
                                  0,
                                  0,
                                  static_cast<std::uint8_t>(rateBits),
                                  static_cast<std::uint8_t>(rateBits >> 8),
                                  static_cast<std::uint8_t>(rateBits >> 16),
                                  static_cast<std::uint8_t>(rateBits >> 24)};
    Frame(CODE_SET_RATE, data, sizeof(data));
}

void RS232_AmatronMessage_T::ComposeSelector(std::uint16_t code, std::uint8_t selector)
{
    const std::uint8_t data[3] = {selector, 0, 0};
    Frame(code, data, sizeof(data));
}

void RS232_AmatronMessage_T::ComposeRequest0301()
{
    Frame(CODE_STARTUP_REQUEST, nullptr, 0);
}

// Removes the framing bytes and the escapes. The output is at most Length - 2 bytes, and payload
// must have room for that. The caller checks that the first and last bytes really are STX and EOT.
bool RS232_AmatronMessage_T::Unstuff(std::uint8_t* payload, std::size_t& length) const
{
    length = 0;
    if (Length < 2)
        return false;
    bool escaped = false;
    for (std::size_t i = 1; i + 1 < Length; ++i) {
        const std::uint8_t byte = Data[i];
        if (!escaped && byte == kDle) {
            escaped = true;
            continue;
        }
        if (escaped && !IsAmatronControl(byte))
            return false;
        escaped = false;
        payload[length++] = byte;
    }
    // A DLE still pending here had no byte to escape before the final EOT, so the frame is
    // refused.
    return !escaped;
}

bool RS232_AmatronMessage_T::Parse()
{
    m_code = 0;
    m_actualRate = 0.0;
    m_workingWidth = 0;
    m_workState = false;
    m_startupValue = 0;
    if (Length < 2 || Data[0] != kStx || Data[Length - 1] != kEot)
        return false;
    std::uint8_t payload[MAX_SIZE_OF_RS232PORT_BUFFER];
    std::size_t length = 0;
    // Four bytes is the smallest payload: two for the code, the data length and the checksum.
    if (!Unstuff(payload, length) || length < 4)
        return false;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum = static_cast<std::uint8_t>(sum + payload[i]);
    // The checksum byte is part of the sum, so an intact payload adds up to 0 modulo 256.
    if (sum != 0)
        return false;
    const std::uint16_t code = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
    const std::uint8_t n = payload[2];
    const std::uint8_t* data = payload + 3;
    switch (code) {
    case CODE_ACTUAL_RATE:
        // Both lengths must agree: 7 data bytes plus code, length byte and checksum make 11. The
        // value occupies the last four data bytes, after three that are not read.
        if (n != 7 || length != 11)
            return false;
        m_actualRate = static_cast<double>(FloatOf(data + 3));
        break;
    case CODE_WORKING_WIDTH:
        if (n != 7 || length != 11)
            return false;
        m_workingWidth = MetresToCentimetres(FloatOf(data + 3));
        // The work state must be taken before the 0 is replaced by 10, or it would be on for every
        // width. A width that MetresToCentimetres turns into 0, such as a negative one, ends up
        // the same way.
        m_workState = m_workingWidth != 0;
        if (m_workingWidth == 0)
            m_workingWidth = 10;
        break;
    case CODE_STARTUP_REPLY:
        if (n != 2 || length != 6)
            return false;
        // The second byte counts hundreds: 12 and 3 give 312. The largest result, 255 + 25500,
        // fits in 16 bits.
        m_startupValue = static_cast<std::uint16_t>(data[0] + 100 * data[1]);
        break;
    default:
        return false;
    }
    m_code = code;
    return true;
}

// --- LH Technology ----------------------------------------------------------

void RS232_LHTechMessage_T::Compose(std::uint8_t command, std::uint8_t sub, const std::uint8_t* data,
                                    std::uint8_t length)
{
    Clear();
    Append(command);
    Append(sub);
    Append(length);
    for (std::uint8_t i = 0; i < length; ++i)
        Append(data[i]);
    // Sums everything appended so far, so it must follow the data and precede its own Append. The
    // keep-alive becomes 5C 00 00 5C.
    std::uint8_t sum = 0;
    for (std::uint16_t i = 0; i < Length; ++i)
        sum = static_cast<std::uint8_t>(sum + Data[i]);
    Append(sum);
}

void RS232_LHTechMessage_T::ComposeSetRate(std::uint32_t rate)
{
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(rate), static_cast<std::uint8_t>(rate >> 8),
                                  static_cast<std::uint8_t>(rate >> 16), static_cast<std::uint8_t>(rate >> 24)};
    Compose(0xD2, 0x00, data, sizeof(data));
}

bool RS232_LHTechMessage_T::IsComplete() const
{
    // The 4 stands for command, sub byte, length byte and checksum. Length is tested before
    // Data[2] is read, and bytes beyond the announced length do not make a message incomplete.
    return Length == 1 || (Length >= 3 && Length >= Data[2] + 4u);
}

// Separate from Parse, which does not call it. A single-byte message has no checksum and gives
// false here although IsComplete accepts it.
bool RS232_LHTechMessage_T::IsChecksumValid() const
{
    if (Length < 4 || Length < Data[2] + 4u)
        return false;
    const std::size_t n = Data[2] + 3u;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum = static_cast<std::uint8_t>(sum + Data[i]);
    return sum == Data[n];
}

// A lone byte is its own code, so 0x5C is the keep-alive 92; otherwise the first two bytes form it
// high byte first, 01 1E giving 286. An empty message gives 0xFFFF, which Parse does not know.
std::uint16_t RS232_LHTechMessage_T::GetCode() const
{
    if (Length == 0)
        return 0xFFFF;
    return Length == 1 ? Data[0] : static_cast<std::uint16_t>(Data[0] * 256 + Data[1]);
}

// Reads the first four data bytes, which Parse guarantees for the actual rate. Bytes 00 03 D0 90
// are 250000, which GetActualRate scales to 250.0.
std::uint32_t RS232_LHTechMessage_T::GetDataU32() const
{
    return (static_cast<std::uint32_t>(GetByte(3)) << 24) | (static_cast<std::uint32_t>(GetByte(4)) << 16) |
           (static_cast<std::uint32_t>(GetByte(5)) << 8) | GetByte(6);
}

std::uint16_t RS232_LHTechMessage_T::GetDataU16() const
{
    return static_cast<std::uint16_t>((GetByte(3) << 8) | GetByte(4));
}

bool RS232_LHTechMessage_T::Parse()
{
    if (!IsComplete())
        return false;
    const std::uint16_t code = GetCode();
    const std::uint8_t n = Length == 1 ? 0 : Data[2];
    switch (code) {
    // The minimum data lengths match what the getters read: two bytes for the width, four for the
    // rate, one for the work state.
    case CODE_WORKING_WIDTH:
        return n >= 2;
    case CODE_ACTUAL_RATE:
        return n >= 4;
    case CODE_WORK_STATE:
        return n >= 1;
    case CODE_ACKNOWLEDGE:
    case CODE_KEEP_ALIVE:
    case 210:
    case 288:
    case 290:
        return true;
    default:
        return false;
    }
}

// --- Rawson -----------------------------------------------------------------

RS232_RawsonMessage_T::RS232_RawsonMessage_T(std::uint8_t received)
{
    Append(received);
}

void RS232_RawsonMessage_T::ComposeRateIndex(std::uint8_t channel, std::uint8_t index)
{
    Clear();
    // Channel 2 with index 5 gives 128 + 64 + 5 = 0xC5. The masks keep a larger index from
    // spilling into the flag bits.
    Append(static_cast<std::uint8_t>(((channel - 1) & 1) * 128 + 0x40 + (index & 0x1F)));
}

// --- VariraRadedi -----------------------------------------------------------

bool RS232_VariraRadediMessage_T::Parse()
{
    m_switch = m_level = 0;
    m_rate = 0;
    const auto digit = [&](std::size_t i) { return i < Length && Data[i] >= '0' && Data[i] <= '9'; };
    if (Length < 2 || (Data[0] != '0' && Data[0] != '1') || Data[1] != ',')
        return false;
    // One or two level digits, then the comma the rate follows.
    std::size_t at = 2;
    unsigned level = 0;
    // Stops after two digits. In "1,45,120" it reads 45 and leaves at on the second comma; a third
    // level digit would stand where that comma must be, and the line is refused.
    while (at < 4 && at < Length && Data[at] != ',') {
        if (!digit(at))
            return false;
        level = level * 10 + (Data[at++] - '0');
    }
    if (at == 2 || at >= Length || Data[at] != ',')
        return false;
    unsigned rate = 0;
    for (std::size_t i = at + 1; i <= 7 && i < Length && Data[i] != kCarriageReturn; ++i) {
        if (!digit(i))
            return false;
        rate = rate * 10 + (Data[i] - '0');
    }
    // The rate can reach four digits when the level has one: "0,5,1234" reads as 1234 and is
    // refused here.
    if (level > 99 || rate > 999)
        return false;
    m_switch = static_cast<std::uint8_t>(Data[0] - '0');
    m_level = static_cast<std::uint8_t>(level);
    m_rate = static_cast<std::uint16_t>(rate);
    return true;
}

void RS232_VariraRadediMessage_T::FormatStatusLine(std::uint32_t systemActive, std::uint32_t cutLength,
                                                   std::uint32_t header, std::uint32_t material,
                                                   std::uint32_t throughput, std::uint32_t moistureType,
                                                   std::uint32_t moisture)
{
    char text[96];
    // At their largest the seven fields, commas and line end take 65 characters, so the line fits
    // in text. The test line comes out as "1,12,1,1,1515,1,485" plus carriage return and line
    // feed.
    const int length = std::snprintf(text, sizeof(text), "%u,%u,%u,%u,%u,%u,%u\r\n", systemActive, cutLength, header,
                                     material, throughput > 9999 ? 9999U : throughput, moistureType,
                                     moisture > 999 ? 999U : moisture);
    Clear();
    for (int i = 0; i < length && i < static_cast<int>(sizeof(text)); ++i)
        Append(static_cast<std::uint8_t>(text[i]));
}
