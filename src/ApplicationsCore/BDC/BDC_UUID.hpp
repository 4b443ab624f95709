#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"

constexpr std::size_t UUID_STRING_LEN_NO_BRACES = 36;
constexpr std::size_t UUID_STRING_LEN_W_BRACES = 38;
constexpr std::size_t UUID_START_TIME_MID = 9;
constexpr std::size_t UUID_START_TIME_HIGH = 14;
constexpr std::size_t UUID_START_VARIANT_CLOCK = 19;
constexpr std::size_t UUID_START_OUI_SERIAL = 24;

// A time-based entity id, its fields and its text form. The 16 bytes are the
// same as a BDC_ERID's.
class BDC_UUID {
public:
    BDC_UUID();
    explicit BDC_UUID(const BDC_ERID& erid);
    explicit BDC_UUID(const std::uint8_t* rawID);
    // Through Parse; a text that does not parse leaves the all-zero id.
    explicit BDC_UUID(const char* text);
    explicit BDC_UUID(const std::string& text);

    // A new id that no earlier call of this program, nor of an earlier run
    // with the same UUIDGen.bin, has handed out.
    BDC_UUID& Generate();

    // Writes the text form into a buffer of at least 39 bytes; the number of
    // characters written.
    std::size_t ToString(char* outputString, bool withBraces) const;
    std::string ToString(bool withBraces) const;
    // With or without braces, either case. False (and nothing changed) for a
    // text of the wrong length, brace, dash or digit.
    bool Parse(const char* inputString);

    void ComposeID();
    void DecomposeID();

    const std::uint8_t* GetID() const { return m_id; }
    BDC_ERID GetERID() const { return BDC_ERID(m_id); }
    std::uint16_t GetClockSequence() const { return m_clockSequence; }

    // UUIDGen.bin in the system medium's persistent "UUIDGen" folder.
    static std::uint16_t LoadClockSequence();
    static bool StoreClockSequence(std::uint16_t sequence);
    // Back to the state at program start: the next Generate reads the file.
    static void ForgetGeneratorState();

private:
    std::uint8_t m_id[16];
    std::uint32_t m_timeLow = 0;
    std::uint16_t m_timeMid = 0;
    std::uint8_t m_version = 0;
    std::uint16_t m_timeHigh = 0;
    std::uint8_t m_variant = 0;
    std::uint16_t m_clockSequence = 0;
    std::uint32_t m_oui = 0;
    std::uint32_t m_serial = 0;
    std::uint8_t m_serialExtension = 0;
};
