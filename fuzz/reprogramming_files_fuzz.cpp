// The files a reprogramming card brings and the answers controllers give
// about themselves. The first byte chooses what the rest is:
//   0     the card's update manifest, read as the task reads it;
//   1     a target file's text;
//   2..5  a controller's program data in the record format (HEX, S-record,
//         binary HEX, binary S-record), read record by record and scanned
//         whole;
//   6     a run of identification answers (length byte, answer).
// Checked: no target file gives more than six entries or a name longer than
// a line, and no record read is longer than the reader's buffer.
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "Reprogramming/ManifestFile.hpp"
#include "Reprogramming/PFRecordReader.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "Reprogramming/RpgDevices.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace {

void ReadManifest(std::string_view body)
{
    const std::filesystem::path card = std::filesystem::path(fuzzsupport::DataRoot()) / "Hard Disk";
    std::filesystem::create_directories(card);
    fuzzsupport::WriteFile((card / ManifestFile::kFileName).string(), body);
    ManifestFile manifest;
    if (manifest.ReadFromCard() == RPG_OK) {
        manifest.IsVersionNewer();
        manifest.CheckHardware();
    }
}

void ReadTargets(std::string_view body)
{
    std::uint8_t row = 0;
    for (const RpgTargetEntry& e : RpgParseTargetFile(std::string(body), row))
        if (e.name.size() > 53)
            fuzzsupport::Fail("a target name longer than its line");
    if (RpgParseTargetFile(std::string(body), row).size() > 6)
        fuzzsupport::Fail("more than six targets from one file");
}

void ReadRecords(std::uint16_t format, std::string_view body)
{
    const std::string path = (std::filesystem::path(fuzzsupport::DataRoot()) / "program.dat").string();
    fuzzsupport::WriteFile(path, body);
    PFRecordReader reader;
    if (!reader.Open(path, 0))
        return;
    for (int n = 0; n < 100000 && reader.Next(format) == RPG_OK; ++n) {
        if (reader.Record().size() > PFRecordReader::kMaxRecord)
            fuzzsupport::Fail("a record longer than the reader's buffer");
        reader.Check(format);
    }
    reader.Close();
    PFScanFault fault;
    PFPreScan(path, format, 0, 0, fault);
    PFPreScan(path, format, static_cast<std::uint32_t>(body.size() / 2), static_cast<std::uint32_t>(body.size()), fault);
}

void StoreAnswers(const std::uint8_t* data, std::size_t size)
{
    RpgDevice device;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        RpgStoreInformation(device, data + at + 1, static_cast<std::uint32_t>(length));
        at += length + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    FSSetDataRoot(fuzzsupport::DataRoot());
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    static constexpr std::uint16_t formats[] = {PF_FORMAT_HEX, PF_FORMAT_SREC, PF_FORMAT_HEX_BINARY, PF_FORMAT_SREC_BINARY};
    switch (data[0] % 7) {
    case 0: ReadManifest(body); break;
    case 1: ReadTargets(body); break;
    case 6: StoreAnswers(data + 1, size - 1); break;
    default: ReadRecords(formats[data[0] % 7 - 2], body); break;
    }
    return 0;
}
