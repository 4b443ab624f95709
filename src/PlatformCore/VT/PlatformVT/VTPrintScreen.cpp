/*
 * Answers a screen request by compressing the back buffer behind a short header and handing the
 * result to the CAN transport. One buffer serves both the compression and the sending, so
 * PrintScreen first asks IsStillSending whether the last session still reads it. The bus and
 * address of the last requester are kept for that question.
 */
#include "PlatformVT/VTPrintScreen.hpp"

#include <new>

#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace {

constexpr std::uint32_t kVtToEcuPgn = 0xE600;
constexpr std::uint8_t kPrintScreenCode = 0x7F;
constexpr std::uint8_t kFormat = 0x48;

}  // namespace

void VTPrintScreen::PrintScreen(const VTMessage& key, const VTGALWin32& backBuffer)
{
    if (!m_buffer) {
        // Allocated on the first request and kept for later ones; after a failure this request is
        // dropped and the next one tries again.
        m_buffer.reset(new (std::nothrow) std::uint8_t[kHeaderSize + MAX_CAN_SCREEN_CAPTURE_DATA]);
        if (!m_buffer) {
            DebugPrintf("VT: WARNING - not enough RAM to support CAN screen captures.\n");
            return;
        }
    }
    // The transport reads the previous capture until its session ends: a new
    // one now would hand that requester parts of two screens.
    if (IsStillSending()) {
        DebugPrintf("VT: WARNING - couldn't transmit PrintScreen Data response. Try again later.\n");
        return;
    }
    const auto width = static_cast<std::uint32_t>(backBuffer.GetWidth());
    const auto height = static_cast<std::uint32_t>(backBuffer.GetHeight());
    std::uint8_t* header = m_buffer.get();
    header[0] = kPrintScreenCode;
    // Low byte first: a width of 480 (0x01E0) is stored as 0xE0, 0x01.
    header[1] = static_cast<std::uint8_t>(width);
    header[2] = static_cast<std::uint8_t>(width >> 8);
    header[3] = static_cast<std::uint8_t>(height);
    header[4] = static_cast<std::uint8_t>(height >> 8);
    header[5] = kFormat;

    std::uint32_t x = 0;
    std::uint32_t y = height - 1;
    std::uint32_t compressed = 0;
    VTGALWin32::LockBackBuffer(true);
    const RLE8Image image{backBuffer.GetPixels(), width, static_cast<std::uint32_t>(backBuffer.GetStride()), height};
    const int incomplete = compressImageToRLE8(image, m_buffer.get() + kHeaderSize, MAX_CAN_SCREEN_CAPTURE_DATA, &x, &y,
                                               &compressed);
    VTGALWin32::LockBackBuffer(false);
    // An image that does not fit is only logged; the capture still goes out with the size the
    // compressor reported.
    if (incomplete != 0)
        DebugPrintf("VT: WARNING - compressed image too big for buffer, increase MAX_CAN_SCREEN_CAPTURE_DATA.\n");
    m_size = kHeaderSize + compressed;

    std::uint8_t bus = 0;
    std::uint8_t destination = 0;
    // Without a requester in the key message the capture stays readable through GetCaptureBuffer,
    // but nothing is sent and the last destination is unchanged.
    if (!key.GetKeyPressPrintScreenDest(bus, destination))
        return;
    m_lastBus = bus;
    m_lastDestination = destination;
    if (SendCANMsgPrintScreenData(bus, destination, m_buffer.get(), m_size.load()) != 0)
        DebugPrintf("VT: WARNING - couldn't transmit PrintScreen Data response. Try again later.\n");
}

bool VTPrintScreen::IsStillSending() const
{
    // 0xFF, the value before the first send and after Release, names no bus, so nothing counts as
    // sending.
    if (m_lastBus > 1)
        return false;
    const std::uint8_t node = m_lastBus == 1 ? VTCanGetImplementHandle() : VTCanGetVehicleHandle();
    return node != ISO_NO_NODE && ISOIsTransmitSessionActive(kVtToEcuPgn, m_lastDestination, node);
}

void VTPrintScreen::Release()
{
    m_size = 0;
    m_buffer.reset();
    m_lastBus = 0xFF;
}
