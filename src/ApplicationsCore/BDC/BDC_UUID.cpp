/*
 * Makes, parses and prints 128-bit ids, kept both as raw bytes and as separate fields. Composing
 * writes the fields into the bytes and decomposing does the reverse, so each path that changes one
 * side ends by bringing the other in step. A new id joins the current second, a 14-bit sequence
 * and the device's serial number. The sequence is shared by all callers under one lock and kept in
 * a file, so that ids stay distinct within a second and across restarts.
 */
#include "BDC/BDC_UUID.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSourceFile = "applicationscore\\bdc\\BDC_UUID";
// Lies above the 14-bit mask, so it can't be mistaken for a sequence in use.
constexpr std::uint16_t kUnknownSequence = 0xFFFF;
constexpr std::uint16_t kSequenceMask = 0x3FFF;
constexpr std::size_t kClockFileSize = 1024;

// Ids are made by every task that creates entities; the state below decides
// uniqueness, so one lock covers reading and advancing it.
std::mutex s_generatorLock;
std::uint16_t s_cachedSequence = kUnknownSequence;
// Read only once a sequence is cached, so the starting 0 is never compared with the clock.
std::uint64_t s_lastSecond = 0;
// The sequence the current second began with: coming back to it means all
// 16384 sequences of the second are used.
std::uint16_t s_firstSequenceOfSecond = 0;

std::string ClockFile() { return FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "UUIDGen", "UUIDGen.bin"); }

bool IsHexText(const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Checks nothing itself: the characters must have passed IsHexText, and more than 8 digits would
// overflow the result. Setting bit 0x20 folds capitals into small letters, so "1F" gives 1, then 1
// * 16 + 15 = 31.
std::uint32_t HexValue(const char* text, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        const std::uint32_t digit = c <= '9' ? std::uint32_t(c - '0') : std::uint32_t((c | 0x20) - 'a' + 10);
        value = value << 4 | digit;
    }
    return value;
}

std::uint32_t CurrentSecond() { return DateTime::Now().GetSeconds(); }

}  // namespace

BDC_UUID::BDC_UUID() { std::memset(m_id, 0, sizeof(m_id)); }

BDC_UUID::BDC_UUID(const BDC_ERID& erid)
{
    std::memcpy(m_id, erid.GetID(), sizeof(m_id));
    DecomposeID();
}

BDC_UUID::BDC_UUID(const std::uint8_t* rawID)
{
    std::memcpy(m_id, rawID, sizeof(m_id));
    DecomposeID();
}

// The bytes are zeroed first, so they stay all zero when Parse refuses the text.
BDC_UUID::BDC_UUID(const char* text) : BDC_UUID() { Parse(text); }

BDC_UUID::BDC_UUID(const std::string& text) : BDC_UUID() { Parse(text.c_str()); }

// Packs the fields into four words, masking each so that an oversized value can't spill into its
// neighbour. The 24-bit m_oui straddles the last two words. With variant 1, sequence 5, m_oui
// 0xE1E1E1, serial 2 and extension 0, w2 is 0x4005E1E1 and w3 is 0xE1000010.
void BDC_UUID::ComposeID()
{
    const std::uint32_t w0 = m_timeLow;
    const std::uint32_t w1 = std::uint32_t(m_timeMid) << 16 | std::uint32_t(m_version & 0xF) << 12 | (m_timeHigh & 0xFFF);
    const std::uint32_t w2 =
        std::uint32_t(m_variant & 0x3) << 30 | std::uint32_t(m_clockSequence & 0x3FFF) << 16 | ((m_oui & 0xFFFFFF) >> 8);
    const std::uint32_t w3 = (m_oui & 0xFF) << 24 | (m_serial & 0x1FFFFF) << 3 | (m_serialExtension & 0x7);
    std::memcpy(m_id, BDC_ERID::FromWords(w0, w1, w2, w3).GetID(), sizeof(m_id));
}

// Must mirror the shifts and masks of ComposeID exactly, or an id would change when read and
// composed again.
void BDC_UUID::DecomposeID()
{
    const BDC_ERID erid(m_id);
    const std::uint32_t w1 = erid.GetWord(1);
    const std::uint32_t w2 = erid.GetWord(2);
    const std::uint32_t w3 = erid.GetWord(3);
    m_timeLow = erid.GetWord(0);
    m_timeMid = static_cast<std::uint16_t>(w1 >> 16);
    m_version = static_cast<std::uint8_t>((w1 >> 12) & 0xF);
    m_timeHigh = static_cast<std::uint16_t>(w1 & 0xFFF);
    m_variant = static_cast<std::uint8_t>(w2 >> 30);
    m_clockSequence = static_cast<std::uint16_t>((w2 >> 16) & 0x3FFF);
    m_oui = (w2 & 0xFFFF) << 8 | w3 >> 24;
    m_serial = (w3 >> 3) & 0x1FFFFF;
    m_serialExtension = static_cast<std::uint8_t>(w3 & 0x7);
}

// Prints the fields, not the raw bytes. The size limit is that of the braced form in both cases,
// so the caller's buffer must have room for the chosen form and its terminating null.
std::size_t BDC_UUID::ToString(char* outputString, bool withBraces) const
{
    if (outputString == nullptr) {
        AssertionFailed("NULL != outputString", kSourceFile, __LINE__);
        return 0;
    }
    const char* format = withBraces ? "{%08x-%04x-%04x-%04x-%06x%06x}" : "%08x-%04x-%04x-%04x-%06x%06x";
    const int written =
        std::snprintf(outputString, UUID_STRING_LEN_W_BRACES + 1, format, unsigned(m_timeLow), unsigned(m_timeMid),
                      unsigned((m_timeHigh & 0xFFF) | (m_version & 0xF) << 12),
                      unsigned((m_clockSequence & 0x3FFF) | (m_variant & 0x3) << 14), unsigned(m_oui & 0xFFFFFF),
                      unsigned((m_serial & 0x1FFFFF) << 3 | (m_serialExtension & 0x7)));
    return written > 0 ? std::size_t(written) : 0;
}

std::string BDC_UUID::ToString(bool withBraces) const
{
    char text[UUID_STRING_LEN_W_BRACES + 1];
    return std::string(text, ToString(text, withBraces));
}

// Accepts exactly two forms, with or without braces, in either letter case. Every check comes
// before the first assignment, so refused text leaves the object as it was.
bool BDC_UUID::Parse(const char* inputString)
{
    if (inputString == nullptr) {
        AssertionFailed("NULL != inputString", kSourceFile, __LINE__);
        return false;
    }
    const std::size_t length = std::strlen(inputString);
    const char* text = inputString;
    if (text[0] == '{') {
        if (length != UUID_STRING_LEN_W_BRACES || text[UUID_STRING_LEN_W_BRACES - 1] != '}')
            return false;
        // Past the brace, the group offsets are the same for both forms.
        ++text;
    } else if (length != UUID_STRING_LEN_NO_BRACES) {
        return false;
    }
    // The constants give where a group starts, so its dash is one character before.
    for (std::size_t dash : {UUID_START_TIME_MID, UUID_START_TIME_HIGH, UUID_START_VARIANT_CLOCK, UUID_START_OUI_SERIAL})
        if (text[dash - 1] != '-')
            return false;
    if (!IsHexText(text, 8) || !IsHexText(text + UUID_START_TIME_MID, 4) || !IsHexText(text + UUID_START_TIME_HIGH, 4) ||
        !IsHexText(text + UUID_START_VARIANT_CLOCK, 4) || !IsHexText(text + UUID_START_OUI_SERIAL, 12))
        return false;

    m_timeLow = HexValue(text, 8);
    m_timeMid = static_cast<std::uint16_t>(HexValue(text + UUID_START_TIME_MID, 4));
    const std::uint32_t group3 = HexValue(text + UUID_START_TIME_HIGH, 4);
    m_version = static_cast<std::uint8_t>(group3 >> 12);
    m_timeHigh = static_cast<std::uint16_t>(group3 & 0xFFF);
    const std::uint32_t group4 = HexValue(text + UUID_START_VARIANT_CLOCK, 4);
    m_variant = static_cast<std::uint8_t>(group4 >> 14);
    m_clockSequence = static_cast<std::uint16_t>(group4 & 0x3FFF);
    // The last 12 digits are 48 bits, too many for one HexValue call, so they are read as two
    // halves. A second half of 000010 gives serial 2 and extension 0.
    m_oui = HexValue(text + UUID_START_OUI_SERIAL, 6);
    const std::uint32_t serialPart = HexValue(text + UUID_START_OUI_SERIAL + 6, 6);
    m_serial = serialPart >> 3;
    m_serialExtension = static_cast<std::uint8_t>(serialPart & 0x7);
    ComposeID();
    return true;
}

std::uint16_t BDC_UUID::LoadClockSequence()
{
    FSCreateDirectoryTree(ClockFile().c_str(), true);
    std::FILE* file = FSOpenFile(ClockFile().c_str(), "rb");
    if (file == nullptr)
        return kUnknownSequence;
    std::uint8_t bytes[kClockFileSize];
    const std::size_t read = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    // A file of the wrong length counts as no stored sequence, even if its first two bytes could
    // be read.
    if (read != kClockFileSize)
        return kUnknownSequence;
    // Low byte first, matching StoreClockSequence: bytes 34 12 in hex give 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool BDC_UUID::StoreClockSequence(std::uint16_t sequence)
{
    // Rewritten in place once the file exists: truncating first would leave
    // a short file after a cut, and the next run would guess a sequence at
    // random. Only the first two bytes ever change.
    const std::string path = ClockFile();
    FSCreateDirectoryTree(path.c_str(), true);
    std::FILE* file = FSOpenFile(path.c_str(), "r+b");
    if (file == nullptr || FSGetFileSize(path.c_str()) != std::int64_t(kClockFileSize)) {
        if (file != nullptr)
            std::fclose(file);
        file = FSOpenFile(path.c_str(), "wb");
    }
    if (file == nullptr)
        return false;
    std::uint8_t bytes[kClockFileSize] = {};
    bytes[0] = static_cast<std::uint8_t>(sequence);
    bytes[1] = static_cast<std::uint8_t>(sequence >> 8);
    const bool written = std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
    // The close comes first in the expression, so the file is closed even after a short write, and
    // a failure while flushing counts as a failed store.
    return std::fclose(file) == 0 && written;
}

// Makes the next Generate start like a new run, reading the file again. It takes the generator
// lock, which isn't recursive, so it can't be called with that lock held.
void BDC_UUID::ForgetGeneratorState()
{
    std::lock_guard<std::mutex> hold(s_generatorLock);
    s_cachedSequence = kUnknownSequence;
    s_lastSecond = 0;
    s_firstSequenceOfSecond = 0;
}

BDC_UUID& BDC_UUID::Generate()
{
    std::memset(m_id, 0, sizeof(m_id));
    m_version = 1;
    m_variant = 1;
    m_timeMid = 0;
    m_timeHigh = 0;
    m_oui = 0xE1E1E1;
    m_serial = 0;
    m_serialExtension = 0;

    // Held to the end of the function, through file access and any wait for a new second, so other
    // callers queue meanwhile.
    std::lock_guard<std::mutex> hold(s_generatorLock);
    std::uint32_t now = CurrentSecond();
    if (s_cachedSequence == kUnknownSequence) {
        // A run's first id takes the stored sequence plus one and stores it,
        // so a restart within the same second never repeats the last run's ids.
        std::uint16_t stored = LoadClockSequence();
        if (stored == kUnknownSequence)
            stored = static_cast<std::uint16_t>(std::random_device{}() & kSequenceMask);
        s_cachedSequence = static_cast<std::uint16_t>((stored + 1) & kSequenceMask);
        StoreClockSequence(s_cachedSequence);
        s_lastSecond = now;
        s_firstSequenceOfSecond = s_cachedSequence;
    } else if (std::uint64_t(now) == s_lastSecond || std::uint64_t(now) < s_lastSecond) {
        std::uint16_t next = static_cast<std::uint16_t>((s_cachedSequence + 1) & kSequenceMask);
        // If the second began with sequence 10, this holds once 9 is in use and 10 would be next.
        // The new second then starts with 9, which is free there, so nothing needs storing.
        if (std::uint64_t(now) == s_lastSecond && next == s_firstSequenceOfSecond) {
            // Every sequence of this second is taken: the next id must wait
            // for a new second (at most one).
            while (CurrentSecond() == now)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            now = CurrentSecond();
            s_lastSecond = now;
            s_firstSequenceOfSecond = s_cachedSequence;
        } else {
            // The same second, or a clock set back: only a new sequence keeps
            // the id new.
            s_cachedSequence = next;
            StoreClockSequence(s_cachedSequence);
            if (std::uint64_t(now) < s_lastSecond) {
                // Moving back to the clock's new time makes later ids count as the same second.
                // Otherwise the test for a used-up second, which needs equal times, couldn't hold
                // until the clock caught up.
                s_lastSecond = now;
                s_firstSequenceOfSecond = s_cachedSequence;
            }
        }
    } else {
        // A later second already makes the id new, so the sequence stays and the file isn't
        // written.
        s_lastSecond = now;
        s_firstSequenceOfSecond = s_cachedSequence;
    }

    m_timeLow = now;
    m_clockSequence = s_cachedSequence;
    std::uint32_t serial = 0;
    // Any result but 0 is taken as no serial number, and the id is still made, with serial 0.
    if (MfgInfoGetSerialNumber(&serial) != 0)
        serial = 0;
    // Keeps the low 21 bits, the room ComposeID has for it: 0x200001 becomes 1.
    m_serial = serial & 0x1FFFFF;
    ComposeID();
    return *this;
}
