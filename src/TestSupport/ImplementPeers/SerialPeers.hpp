#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A serial rate controller, seed monitor, crop sensor or dosing unit on the
// far side of one of the display's serial ports, as far as the display's
// conversation with it goes: a sentence console (18, its maker's variant 28),
// the crop sensor (25), the step drives (19, 23), the seed monitors (20, 22),
// the polled controllers (21, 24, 26) and the dosing unit (27), by the
// display's controller type.
//
// Thread-free: the owner hands it the bytes the display sent (Receive) and
// moves its clock (Tick); it answers and sends its periodic messages through
// the sender it was given, one call per message. Its bytes are written here
// from the devices' wire formats, not with the display's message classes, so
// a test of the display against it checks both sides.
class SerialPeer {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Sender = std::function<void(const Bytes&)>;

    struct Options {
        std::uint32_t type = 18;
        // The step drives' channel (1 or 2).
        std::uint8_t channel = 2;
        // Falls silent (answers and sends nothing) this long after its start;
        // 0 never.
        std::uint32_t silentAfterMs = 0;
        // Sends malformed messages (wrong checksums, over-long and broken
        // frames, noise) before each good one.
        bool badBytes = false;
        std::uint32_t periodMs = 1000;
    };

    // Null for a type that is no serial device.
    static std::unique_ptr<SerialPeer> Make(const Options& options, Sender sender);
    static bool IsKnownType(std::uint32_t type);

    virtual ~SerialPeer() = default;

    void Receive(const Bytes& bytes);
    void Tick(std::uint32_t ms);
    bool IsSilent() const;
    // Each message the display sent, as the device understood it, in a
    // printable form ("$R,RC,1\r\n" as "$R,RC,1\\r\\n", binary as hex).
    const std::vector<std::string>& Heard() const { return m_heard; }
    // Each message it sent, in the same form.
    const std::vector<std::string>& Said() const { return m_said; }
    const Options& GetOptions() const { return m_options; }

protected:
    SerialPeer(const Options& options, Sender sender) : m_options(options), m_sender(std::move(sender)) {}

    virtual void OnByte(std::uint8_t byte) = 0;
    virtual void OnPeriod() {}
    void Send(const Bytes& bytes);
    void Send(const std::string& text) { Send(Bytes(text.begin(), text.end())); }
    void Heard(const Bytes& message, bool text);
    // What a device sends before each good message with --bad-bytes.
    virtual void SendBad() {}
    bool BadBytes() const { return m_options.badBytes; }
    // Whether the device's messages print as text or as hex.
    void SetText(bool text) { m_text = text; }

private:
    Options m_options;
    Sender m_sender;
    std::uint32_t m_now = 0;
    std::uint32_t m_lastPeriod = 0;
    std::vector<std::string> m_heard;
    std::vector<std::string> m_said;
    bool m_text = true;
};

}  // namespace testsupport
