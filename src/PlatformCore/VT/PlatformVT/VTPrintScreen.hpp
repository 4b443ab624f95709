#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class VTGALWin32;
class VTMessage;

// The screen for a node that asked for it (proprietary request 0x7F on
// either bus): the back buffer as 8-bit run-length data, bottom row first,
// after a 6-byte header, answered on PGN 0xE600 to the requester. The
// transport reads the capture while it sends, window by window.
class VTPrintScreen {
public:
    static constexpr std::uint32_t kHeaderSize = 6;
    static constexpr std::uint32_t MAX_CAN_SCREEN_CAPTURE_DATA = 200000;

    VTPrintScreen() = default;
    VTPrintScreen(const VTPrintScreen&) = delete;
    VTPrintScreen& operator=(const VTPrintScreen&) = delete;

    // For the key press that carries the requester's bus (byte 6) and
    // address (byte 7). Runs on the second-stage thread.
    void PrintScreen(const VTMessage& key, const VTGALWin32& backBuffer);

    // The message of the last request; null until the first.
    const std::uint8_t* GetCaptureBuffer() const { return m_buffer.get(); }
    std::uint32_t GetCaptureSize() const { return m_size.load(); }
    // When the terminal is destroyed.
    void Release();

private:
    bool IsStillSending() const;

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::atomic<std::uint32_t> m_size{0};
    // Where the last capture went; its session reads the buffer until done.
    std::uint8_t m_lastBus = 0xFF;
    std::uint8_t m_lastDestination = 0xFF;
};
