#include "MfgInfo/NorFlash.hpp"

#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

bool InArea(const void* buffer, int bsize, std::uint32_t foffset)
{
    if (buffer == nullptr || bsize <= 0 || foffset < NOR_AREA_START)
        return false;
    // Computed wide so that a huge size cannot wrap past the end of the area.
    const std::uint64_t last = std::uint64_t{foffset} + static_cast<std::uint64_t>(bsize) - 1;
    return last < NOR_AREA_END;
}

bool Control(std::uint32_t code, const void* buffer, std::uint32_t size, std::uint32_t foffset, bool* opened)
{
    BoardDevice nrf;
    *opened = nrf.Open("NRF1:");
    if (!*opened)
        return false;
    NorRequest request{foffset, const_cast<void*>(buffer), size};
    return nrf.IoControl(code, &request, sizeof request, nullptr, 0);
}

}  // namespace

std::uint32_t norFlashInit()
{
    return SC_SUCCESS;
}

std::uint32_t norFlashRead(void* buffer, int bsize, std::uint32_t foffset)
{
    if (!InArea(buffer, bsize, foffset)) {
        DebugPrintf("norFlashRead: ERROR - Invalid parameter, buffer=%p, bsize=%d, foffset=0x%x\n", buffer, bsize,
                    foffset);
        return SC_FAIL;
    }
    bool opened = false;
    if (!Control(IOCTL_NOR_READ, buffer, static_cast<std::uint32_t>(bsize), foffset, &opened)) {
        if (!opened)
            DebugPrintf("norFlashRead: ERROR - NrfOpen() failed\n");
        else
            DebugPrintf("norFlashRead: ERROR - NrfRead() failed, buffer=%p, bsize=%d, foffset=0x%x\n", buffer, bsize,
                        foffset);
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

std::uint32_t norFlashWrite(const void* buffer, int bsize, std::uint32_t foffset)
{
    if (!InArea(buffer, bsize, foffset)) {
        DebugPrintf("norFlashWrite: ERROR - Invalid parameter, buffer=%p, bsize=%d, foffset=0x%x\n", buffer, bsize,
                    foffset);
        return SC_FAIL;
    }
    bool opened = false;
    if (!Control(IOCTL_NOR_WRITE, buffer, static_cast<std::uint32_t>(bsize), foffset, &opened)) {
        if (!opened)
            DebugPrintf("norFlashWrite: ERROR - NrfOpen() failed\n");
        else
            DebugPrintf("norFlashWrite: ERROR - NrfWrite() failed, buffer=%p, bsize=%d, foffset=0x%x\n", buffer,
                        bsize, foffset);
        return SC_FAIL;
    }
    return SC_SUCCESS;
}

std::uint32_t norFlashSectorErase(std::uint32_t foffset)
{
    if (foffset < NOR_AREA_START || std::uint64_t{foffset} + 0xFFFF > NOR_AREA_END - 1) {
        DebugPrintf("norFlashSectorErase: ERROR - Invalid parameter, foffset=0x%x\n", foffset);
        return SC_FAIL;
    }
    const std::uint32_t sector = foffset & ~(NOR_SECTOR_SIZE - 1);
    bool opened = false;
    if (!Control(IOCTL_NOR_ERASE, nullptr, NOR_SECTOR_SIZE, sector, &opened)) {
        if (!opened)
            DebugPrintf("norFlashSectorErase: ERROR - NrfOpen() failed\n");
        else
            DebugPrintf("norFlashSectorErase: ERROR - NrfErase() failed, foffset=0x%x\n", foffset);
        return SC_FAIL;
    }
    return SC_SUCCESS;
}
