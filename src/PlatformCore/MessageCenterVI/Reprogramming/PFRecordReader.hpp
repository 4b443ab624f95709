#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Record formats of a controller's program data.
enum : std::uint16_t {
    PF_FORMAT_HEX = 1,         // Intel HEX text
    PF_FORMAT_SREC = 2,        // Motorola S-record text
    PF_FORMAT_HEX_BINARY = 3,  // Intel HEX records in binary
    PF_FORMAT_SREC_BINARY = 5, // S-records in binary
};

// Results of the reader beside RPG_OK.
constexpr std::uint32_t PF_READ_END = 10;        // the file has no further record
constexpr std::uint32_t PF_READ_SHORT = 14;      // a record is cut short or malformed
constexpr std::uint32_t PF_READ_NO_FILE = 37;    // nothing is open
constexpr std::uint32_t PF_READ_CHECKSUM = 44;   // a record's checksum does not add up
constexpr std::uint32_t PF_READ_BAD_FORMAT = 81; // a record format this system does not send

// The session's reader: one record of the data part at a time, as the text
// that goes to the controller ("..." CR LF). A record never grows past
// kMaxRecord characters, whatever the file holds.
class PFRecordReader {
public:
    static constexpr std::size_t kMaxRecord = 526;

    PFRecordReader() = default;
    ~PFRecordReader() { Close(); }
    PFRecordReader(const PFRecordReader&) = delete;
    PFRecordReader& operator=(const PFRecordReader&) = delete;

    // Opens a device path for binary reading at the data offset.
    bool Open(const std::string& path, std::uint32_t offset);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // The next record in the format: RPG_OK, PF_READ_END at the file's end,
    // PF_READ_SHORT, PF_READ_NO_FILE or PF_READ_BAD_FORMAT. Also adds the
    // record's characters to the sum.
    std::uint32_t Next(std::uint16_t format);
    const std::string& Record() const { return m_record; }
    std::size_t Position() const { return m_position; }
    void SetPosition(std::size_t position) { m_position = position; }
    std::uint32_t Sum() const { return m_sum; }

    // Checks the record just read, byte count and checksum: RPG_OK,
    // PF_READ_SHORT or PF_READ_CHECKSUM.
    std::uint32_t Check(std::uint16_t format) const;

private:
    std::uint32_t ReadText(std::size_t count);
    std::uint32_t ReadBytes(std::uint8_t* into, std::size_t count);
    std::uint32_t NextHex();
    std::uint32_t NextSrec();
    std::uint32_t NextHexBinary();
    std::uint32_t NextSrecBinary();

    std::FILE* m_file = nullptr;
    std::string m_record;
    std::size_t m_position = 0;
    std::uint32_t m_sum = 0;
};

// The whole data part of a file checked before anything goes on the bus:
// every record's syntax, byte count and checksum, and the data offset and
// size against the file's length (a size of 0 is not checked). RPG_OK, or
// the reader's code of the first fault, with what it is (a constant text)
// and the record it is in (0 for the offset and size), and how many
// records it found whole.
struct PFScanFault {
    const char* text = "";
    std::uint32_t record = 0;
    std::uint32_t records = 0;  // the records found whole
};
std::uint32_t PFPreScan(const std::string& path, std::uint16_t format, std::uint32_t offset, std::uint32_t size,
                        PFScanFault& fault);
