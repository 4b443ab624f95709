/*
 * Reads a controller's program data one record at a time and hands each on as hex text, turning
 * the binary formats into the same text form. Open() places the file at the data offset, then
 * Next() picks the reader for the format, which fills m_record, and adds the finished text to a
 * running sum. Check() verifies the record that Next() left, so both must get the same format.
 * PFPreScan() runs this pair over a whole file with a reader of its own, leaving a session's
 * reader untouched.
 */
#include "Reprogramming/PFRecordReader.hpp"

#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "Reprogramming/RpgCommon.hpp"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";


// Needs two characters from `at` on and takes the high digit first: "3A" gives 3 * 16 + 10 = 58.
// `value` is unchanged on failure.
bool HexByte(const std::string& text, std::size_t at, std::uint8_t& value)
{
    if (at + 1 >= text.size())
        return false;
    const int high = RpgHexValue(text[at]);
    const int low = RpgHexValue(text[at + 1]);
    if (high < 0 || low < 0)
        return false;
    value = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

void AppendHex(std::string& text, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kHexDigits[bytes[i] >> 4]);
        text.push_back(kHexDigits[bytes[i] & 0x0F]);
    }
}

// The bytes written as hex pairs from `from` up to the record's CR LF.
bool RecordBytes(const std::string& record, std::size_t from, std::vector<std::uint8_t>& bytes)
{
    // The length test comes first, as `size() - 2` would wrap for a shorter record. `from` skips
    // the ':' of a HEX record (1) or the 'S' and type digit of an S-record (2).
    if (record.size() < from + 2 || record.compare(record.size() - 2, 2, "\r\n") != 0)
        return false;
    const std::size_t end = record.size() - 2;
    if ((end - from) % 2 != 0)
        return false;
    for (std::size_t at = from; at < end; at += 2) {
        std::uint8_t value = 0;
        if (!HexByte(record, at, value))
            return false;
        bytes.push_back(value);
    }
    return true;
}

// Bytes in the address field for each record type. 0 marks a type that Check() refuses, such as
// '4'.
std::size_t SrecAddressLength(char type)
{
    switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
    }
}

}  // namespace

bool PFRecordReader::Open(const std::string& path, std::uint32_t offset)
{
    // A reader can be opened again without closing it first. The sum is cleared only here, so it
    // runs over all records read since the last Open().
    Close();
    m_file = FSOpenFile(path.c_str(), "rb");
    if (m_file == nullptr)
        return false;
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        Close();
        return false;
    }
    m_record.clear();
    m_position = 0;
    m_sum = 0;
    return true;
}

void PFRecordReader::Close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    // The cleared pointer makes a second Close() harmless, as when the destructor follows an
    // explicit one.
    m_file = nullptr;
}

std::uint32_t PFRecordReader::ReadText(std::size_t count)
{
    // Bounds the read by the local buffer as well as the record. The longest text a count byte of
    // 255 can ask for is 523 characters for HEX and 516 for S-records, both below kMaxRecord.
    if (m_record.size() + count > kMaxRecord)
        return PF_READ_SHORT;
    char buffer[kMaxRecord];
    const std::size_t got = std::fread(buffer, 1, count, m_file);
    m_record.append(buffer, got);
    return got == count ? RPG_OK : PF_READ_SHORT;
}

std::uint32_t PFRecordReader::ReadBytes(std::uint8_t* into, std::size_t count)
{
    return std::fread(into, 1, count, m_file) == count ? RPG_OK : PF_READ_SHORT;
}

std::uint32_t PFRecordReader::Next(std::uint16_t format)
{
    if (m_file == nullptr)
        return PF_READ_NO_FILE;
    m_record.clear();
    m_position = 0;
    std::uint32_t result = PF_READ_BAD_FORMAT;
    switch (format) {
    case PF_FORMAT_HEX: result = NextHex(); break;
    case PF_FORMAT_SREC: result = NextSrec(); break;
    case PF_FORMAT_HEX_BINARY: result = NextHexBinary(); break;
    case PF_FORMAT_SREC_BINARY: result = NextSrecBinary(); break;
    default: break;
    }
    // A failed read leaves an empty record, never a partial one, and adds nothing to the sum.
    if (result != RPG_OK) {
        m_record.clear();
        return result;
    }
    for (char c : m_record)
        m_sum += static_cast<unsigned char>(c);
    return RPG_OK;
}

std::uint32_t PFRecordReader::NextHex()
{
    const int first = std::fgetc(m_file);
    // A read error also yields EOF. It is told apart here so that a failing medium is not taken
    // for the regular end of the data.
    if (first == EOF)
        return std::ferror(m_file) ? PF_READ_SHORT : PF_READ_END;
    if (first != ':')
        return PF_READ_SHORT;
    m_record.push_back(':');
    // The eight characters are the count, the four address digits and the type.
    if (ReadText(8) != RPG_OK)
        return PF_READ_SHORT;
    std::uint8_t count = 0;
    if (!HexByte(m_record, 1, count))
        return PF_READ_SHORT;
    // What remains is `count` data pairs, the checksum pair and CR LF. A count of 16 asks for 36
    // characters, making a record of 45.
    return ReadText(2u * (count + 2u));
}

std::uint32_t PFRecordReader::NextSrec()
{
    const int first = std::fgetc(m_file);
    if (first == EOF)
        return std::ferror(m_file) ? PF_READ_SHORT : PF_READ_END;
    if (first != 'S')
        return PF_READ_SHORT;
    m_record.push_back('S');
    if (ReadText(3) != RPG_OK)
        return PF_READ_SHORT;
    std::uint8_t count = 0;
    if (!HexByte(m_record, 2, count))
        return PF_READ_SHORT;
    // An S-record's count already includes address and checksum, so only CR LF is added: a count
    // of 19 asks for 40 characters, making a record of 44.
    return ReadText(2u * (count + 1u));
}

std::uint32_t PFRecordReader::NextHexBinary()
{
    std::uint8_t head[4];
    const int first = std::fgetc(m_file);
    if (first == EOF)
        return std::ferror(m_file) ? PF_READ_SHORT : PF_READ_END;
    head[0] = static_cast<std::uint8_t>(first);
    if (ReadBytes(head + 1, 3) != RPG_OK)
        return PF_READ_SHORT;
    std::uint8_t rest[256];
    // The data bytes and the checksum: at most 255 + 1, which just fills `rest`.
    const std::size_t more = head[0] + 1u;
    if (ReadBytes(rest, more) != RPG_OK)
        return PF_READ_SHORT;
    m_record.push_back(':');
    AppendHex(m_record, head, 4);
    AppendHex(m_record, rest, more);
    m_record += "\r\n";
    return RPG_OK;
}

std::uint32_t PFRecordReader::NextSrecBinary()
{
    std::uint8_t head[4];
    const int first = std::fgetc(m_file);
    if (first == EOF)
        return std::ferror(m_file) ? PF_READ_SHORT : PF_READ_END;
    head[0] = static_cast<std::uint8_t>(first);
    // The count includes the two address bytes already in `head`. A count below 2 would make the
    // subtraction below wrap to a huge length.
    if (ReadBytes(head + 1, 3) != RPG_OK || head[1] < 2)
        return PF_READ_SHORT;
    std::uint8_t rest[256];
    const std::size_t more = head[1] - 2u;
    if (ReadBytes(rest, more) != RPG_OK)
        return PF_READ_SHORT;
    m_record.push_back('S');
    // Only the low four bits of the type byte are used, so 0x03 and the character '3' (0x33) both
    // give "S3".
    m_record.push_back(kHexDigits[head[0] & 0x0F]);
    AppendHex(m_record, head + 1, 3);
    AppendHex(m_record, rest, more);
    m_record += "\r\n";
    return RPG_OK;
}

std::uint32_t PFRecordReader::Check(std::uint16_t format) const
{
    std::vector<std::uint8_t> bytes;
    if (format == PF_FORMAT_HEX || format == PF_FORMAT_HEX_BINARY) {
        // Count, two address bytes, type and checksum make 5 bytes beside the data, hence count +
        // 5. The size is tested before bytes[0] is used.
        if (m_record.empty() || m_record[0] != ':' || !RecordBytes(m_record, 1, bytes) || bytes.size() < 5 ||
            bytes.size() != bytes[0] + 5u)
            return PF_READ_SHORT;
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes)
            sum = static_cast<std::uint8_t>(sum + b);
        // The checksum is the two's complement of the other bytes, so all of them add up to 0 in
        // eight bits. ":00000001FF" gives 0x01 + 0xFF = 0x100, which is 0.
        return sum == 0 ? RPG_OK : PF_READ_CHECKSUM;
    }
    if (format == PF_FORMAT_SREC || format == PF_FORMAT_SREC_BINARY) {
        if (m_record.size() < 2 || m_record[0] != 'S')
            return PF_READ_SHORT;
        const std::size_t address = SrecAddressLength(m_record[1]);
        // The count leaves out only itself, hence count + 1, and must cover at least the address
        // and the checksum.
        if (address == 0 || !RecordBytes(m_record, 2, bytes) || bytes.empty() || bytes.size() != bytes[0] + 1u ||
            bytes[0] < address + 1)
            return PF_READ_SHORT;
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes)
            sum = static_cast<std::uint8_t>(sum + b);
        // Here the checksum is the one's complement, so the bytes add up to 0xFF: "S9030000FC"
        // gives 0x03 + 0xFC = 0xFF.
        return sum == 0xFF ? RPG_OK : PF_READ_CHECKSUM;
    }
    return PF_READ_BAD_FORMAT;
}

std::uint32_t PFPreScan(const std::string& path, std::uint16_t format, std::uint32_t offset, std::uint32_t size,
                        PFScanFault& fault)
{
    fault = {};
    const std::int64_t length = FSGetFileSize(path.c_str());
    PFRecordReader reader;
    if (length < 0 || !reader.Open(path, offset)) {
        fault.text = "the file cannot be read";
        return RPG_ERR_OPEN;
    }
    if (offset >= static_cast<std::uint64_t>(length)) {
        fault.text = "the data offset lies beyond the file";
        return PF_READ_SHORT;
    }
    // Added in 64 bits, as offset and size together could wrap in 32 bits and slip under the
    // file's length.
    if (size != 0 && static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(length)) {
        fault.text = "the data size runs past the file";
        return PF_READ_SHORT;
    }
    for (std::uint32_t record = 1;; ++record) {
        std::uint32_t result = reader.Next(format);
        // The end is a success only after at least one record; `record` then numbers the one that
        // was not there, so one less was found whole.
        if (result == PF_READ_END && record > 1) {
            fault.records = record - 1;
            return RPG_OK;
        }
        if (result == RPG_OK)
            result = reader.Check(format);
        if (result == RPG_OK)
            continue;
        fault.record = record;
        fault.text = result == PF_READ_END          ? "the data part holds no record"
                     : result == PF_READ_CHECKSUM   ? "a record has a wrong checksum"
                     : result == PF_READ_BAD_FORMAT ? "the record format is unknown"
                                                    : "a record is cut short or malformed";
        // The end code is turned into PF_READ_SHORT, so a caller never gets PF_READ_END as the
        // reason for a refusal.
        return result == PF_READ_END ? PF_READ_SHORT : result;
    }
}
