// The manufacturing block and the boot configuration as the NOR flash holds
// them, of any content: the first input byte says whether the block gets a
// correct version and check value (so that its fields are used), the next
// 8192 bytes are the block and the rest the boot configuration. Every getter
// writes into a buffer of exactly the documented size.
#include "Board/Board.hpp"
#include "FuzzSupport.hpp"
#include "MfgInfo/BootConfig.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "MfgInfo/NorFlash.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

void Flash(std::uint32_t offset, std::vector<std::uint8_t> bytes)
{
    if (norFlashSectorErase(offset) != 0 ||
        norFlashWrite(bytes.data(), static_cast<int>(bytes.size()), offset) != 0)
        fuzzsupport::Fail("the simulated flash cannot be written");
}

void PutLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static const bool board = BoardInit(std::filesystem::path(fuzzsupport::DataRoot()) / "sys");
    if (!board)
        fuzzsupport::Fail("the simulated board cannot start");
    if (size == 0)
        return 0;
    const bool sealed = data[0] & 1;
    ++data;
    --size;

    std::vector<std::uint8_t> block(MFG_INFO_BLOCK_SIZE, 0xFF);
    const std::size_t blockBytes = std::min<std::size_t>(size, block.size());
    std::copy(data, data + blockBytes, block.begin());
    if (sealed) {
        PutLE32(block.data(), MFG_INFO_BLOCK_VERSION);
        PutLE32(block.data() + 4, MfgInfoComputeCRC(block.data()));
    }
    std::vector<std::uint8_t> boot(BOOT_CONFIG_SIZE, 0xFF);
    if (size > blockBytes)
        std::copy(data + blockBytes, data + std::min<std::size_t>(size, blockBytes + boot.size()), boot.begin());
    Flash(MFG_INFO_OFFSET, block);
    Flash(BOOT_CONFIG_OFFSET, boot);

    MfgInfoExit();
    if (MfgInfoInit() != 0)
        fuzzsupport::Fail("the manufacturing information did not start");
    std::vector<char> partNumber(21);
    std::vector<char> pin(20);
    MfgInfoGetPartNumber(partNumber.data());
    MfgInfoGetPIN(pin.data());
    if (std::find(partNumber.begin(), partNumber.end(), '\0') == partNumber.end() ||
        std::find(pin.begin(), pin.end(), '\0') == pin.end())
        fuzzsupport::Fail("a text of the block came out without its terminator");
    std::uint32_t word = 0;
    std::int32_t value = 0;
    MfgInfoGetSerialNumber(&word);
    MfgInfoGetHWVersion(&word);
    MfgInfoGetOrigVehModel(&value);
    MfgInfoGetOrigVehSerial(&value);
    MfgInfoGetTouchScreenPresentFlag(&value);
    MFG_INFO_BLOCK copy{};
    MfgInfoGetBlock(&copy);
    MfgInfoShow();

    BootConfig config{};
    if (ReadBootConfig(&config)) {
        for (const BootConfigEntry* e : {&config.operatingSystem, &config.bootBlock, &config.miniOS})
            if (strnlen(e->firstText, sizeof e->firstText) == sizeof e->firstText ||
                strnlen(e->secondText, sizeof e->secondText) == sizeof e->secondText)
                fuzzsupport::Fail("a boot configuration text came out without its terminator");
    }
    return 0;
}
