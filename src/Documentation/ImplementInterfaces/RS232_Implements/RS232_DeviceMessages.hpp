#pragma once

#include "RS232_Implements/RS232_MessageBase.hpp"

#include <cstdint>

// The messages of the serial rate controllers, each in its maker's own
// framing: built empty to compose what the display sends (each composer
// fills the bytes and the length), or from received bytes to Parse them into
// typed fields. The serial families decide when to send what.

// Bogballe: ASCII "{", two command letters, data, checksum, "}". The checksum
// is the XOR of the letters and the data; 0x00, "{" and "}" would end or
// open a frame, so they are sent as 0x55.
class RS232_BogballeMessage_T : public RS232_MessageBase {
public:
    RS232_BogballeMessage_T() = default;
    explicit RS232_BogballeMessage_T(const RS232_MessageBase& received) : RS232_MessageBase(received) {}

    static std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t length);

    // "SD" with the rate truncated: "%3u" up to 999, else "%4u" capped at
    // 9999.
    void ComposeSetRate(double rate);
    void ComposeRequestB() { ComposeRequest('B'); }
    void ComposeRequestS() { ComposeRequest('S'); }
    void ComposeRequestA() { ComposeRequest('A'); }

    // "AD" is valid as it stands; "WA", "WB" and "WP" need a checksum that
    // holds ("WP" at least three data characters).
    bool Parse();
    char GetFirstLetter() const { return m_letters[0]; }
    char GetSecondLetter() const { return m_letters[1]; }
    double GetActualRate() const { return m_actualRate; }
    // The number × 10: the spreader reports its width in decimetres.
    std::uint16_t GetWorkingWidth() const { return m_workingWidth; }
    bool GetWorkState() const { return m_workState; }

private:
    void ComposeRequest(char what);
    void Frame(const char* command, const char* data);

    char m_letters[2] = {0, 0};
    double m_actualRate = 0.0;
    std::uint16_t m_workingWidth = 0;
    bool m_workState = false;
};

// Amatron: STX, the payload with every STX, EOT and DLE byte preceded by a
// DLE, EOT. Payload: code (low byte first), data length, data, and a
// checksum that makes all payload bytes add up to 0.
class RS232_AmatronMessage_T : public RS232_MessageBase {
public:
    static constexpr std::uint16_t CODE_SET_RATE = 0x0100;
    static constexpr std::uint16_t CODE_ACTUAL_RATE = 0x0120;
    static constexpr std::uint16_t CODE_REQUEST_ACTUAL_RATE = 0x0220;
    static constexpr std::uint16_t CODE_WORKING_WIDTH = 0x0140;
    static constexpr std::uint16_t CODE_REQUEST_WORKING_WIDTH = 0x0240;
    static constexpr std::uint16_t CODE_STARTUP_REPLY = 0x0300;
    static constexpr std::uint16_t CODE_STARTUP_REQUEST = 0x0301;

    RS232_AmatronMessage_T() = default;
    explicit RS232_AmatronMessage_T(const RS232_MessageBase& received) : RS232_MessageBase(received) {}

    // rateBits: the 32-bit pattern of the rate as the caller gives it.
    void ComposeSetRate(std::uint8_t selector, std::uint32_t rateBits);
    void ComposeCommand0240(std::uint8_t selector) { ComposeSelector(CODE_REQUEST_WORKING_WIDTH, selector); }
    void ComposeCommand0220(std::uint8_t selector) { ComposeSelector(CODE_REQUEST_ACTUAL_RATE, selector); }
    void ComposeRequest0301();

    bool Parse();
    std::uint16_t GetCode() const { return m_code; }
    double GetActualRate() const { return m_actualRate; }
    // Centimetres; a reported 0 is taken as 10 with the work state off.
    std::uint16_t GetWorkingWidth() const { return m_workingWidth; }
    bool GetWorkState() const { return m_workState; }
    std::uint16_t GetStartupValue() const { return m_startupValue; }

private:
    void ComposeSelector(std::uint16_t code, std::uint8_t selector);
    void Frame(std::uint16_t code, const std::uint8_t* data, std::uint8_t length);
    // The payload without its stuffing; false for a DLE before anything but
    // STX, EOT or DLE.
    bool Unstuff(std::uint8_t* payload, std::size_t& length) const;

    std::uint16_t m_code = 0;
    double m_actualRate = 0.0;
    std::uint16_t m_workingWidth = 0;
    bool m_workState = false;
    std::uint16_t m_startupValue = 0;
};

// LH Technology: command byte, sub byte, data length n, n data bytes, and
// the 8-bit sum of all before as checksum. Numbers in replies are high byte
// first, in the rate command low byte first.
class RS232_LHTechMessage_T : public RS232_MessageBase {
public:
    static constexpr std::uint16_t CODE_ACKNOWLEDGE = 0;
    static constexpr std::uint16_t CODE_KEEP_ALIVE = 92;
    static constexpr std::uint16_t CODE_WORKING_WIDTH = 286;
    static constexpr std::uint16_t CODE_ACTUAL_RATE = 287;
    static constexpr std::uint16_t CODE_WORK_STATE = 289;

    RS232_LHTechMessage_T() = default;
    explicit RS232_LHTechMessage_T(const RS232_MessageBase& received) : RS232_MessageBase(received) {}

    // rate: the target rate × 1000.
    void ComposeSetRate(std::uint32_t rate);
    void ComposeRequest1E() { Compose(0x1E, 0x01, nullptr, 0); }
    void ComposeRequest1F() { Compose(0x1F, 0x01, nullptr, 0); }
    void ComposeRequest21() { Compose(0x21, 0x01, nullptr, 0); }
    void ComposeKeepAlive() { Compose(0x5C, 0x00, nullptr, 0); }

    // Complete: a single byte, or at least n + 4 bytes.
    bool IsComplete() const;
    bool IsChecksumValid() const;
    // A complete message of a code the display knows (the replies it reads
    // and those it accepts and ignores: 0, 210, 288 and 290).
    bool Parse();
    std::uint16_t GetCode() const;
    std::uint32_t GetDataU32() const;
    std::uint16_t GetDataU16() const;
    std::uint8_t GetDataByte() const { return GetByte(3); }
    double GetActualRate() const { return GetDataU32() * 0.001; }
    std::uint16_t GetWorkingWidth() const { return GetDataU16(); }
    bool GetWorkState() const { return GetDataByte() != 0; }

private:
    void Compose(std::uint8_t command, std::uint8_t sub, const std::uint8_t* data, std::uint8_t length);
};

// Rawson step drive: one byte a message. Bit 7 the channel − 1, bit 6 from
// the display always 1 and from the drive "takes rate commands", bit 5 from
// the drive "drive off", bits 4-0 the rate step index.
class RS232_RawsonMessage_T : public RS232_MessageBase {
public:
    RS232_RawsonMessage_T() = default;
    explicit RS232_RawsonMessage_T(std::uint8_t received);

    // channel 1 or 2.
    void ComposeRateIndex(std::uint8_t channel, std::uint8_t index);

    bool Parse() { return Length == 1; }
    std::uint8_t GetChannel() const { return static_cast<std::uint8_t>((Data[0] >> 7) + 1); }
    bool IsRateValid() const { return (Data[0] & 0x40) != 0; }
    bool IsDriveOff() const { return (Data[0] & 0x20) != 0; }
    std::uint8_t GetRateIndex() const { return Data[0] & 0x1F; }
};

// The inoculant dosing unit: it sends lines "s,pp,vvv" ended by a carriage
// return (switch 0 or 1, level 0-99, dosing rate 0-999); the display sends
// it the harvester's status as seven decimal fields.
class RS232_VariraRadediMessage_T : public RS232_MessageBase {
public:
    RS232_VariraRadediMessage_T() = default;
    explicit RS232_VariraRadediMessage_T(const RS232_MessageBase& received) : RS232_MessageBase(received) {}

    // A line whose fields are all digits in their ranges; the rate is read
    // no further than the line's eighth character.
    bool Parse();
    std::uint8_t GetSwitchValue() const { return m_switch; }
    std::uint8_t GetLevelValue() const { return m_level; }
    std::uint16_t GetDosingRate() const { return m_rate; }

    // Throughput capped at 9999, moisture at 999.
    void FormatStatusLine(std::uint32_t systemActive, std::uint32_t cutLength, std::uint32_t header,
                          std::uint32_t material, std::uint32_t throughput, std::uint32_t moistureType,
                          std::uint32_t moisture);
    // A status line of fixed values for trying a dosing unit.
    void FormatTestStatusLine() { FormatStatusLine(1, 12, 1, 1, 1515, 1, 485); }

private:
    std::uint8_t m_switch = 0;
    std::uint8_t m_level = 0;
    std::uint16_t m_rate = 0;
};
