#pragma once

#include <cstdint>

#include "ISO11783/ISOClient.hpp"
#include "VI/CKXD4EAppSettings.hpp"
#include "VI/CKXD4EVI.hpp"

// The emulator while its main task "KXD4EMain" runs: settings, detection of
// a real older display, the terminal client and the firmware.
class CKXD4EmulatorApp {
public:
    static constexpr std::uint8_t kKXD4Address = 128;
    static constexpr std::uint32_t kProprietaryA = 0xEF00;

    CKXD4EmulatorApp() = default;
    virtual ~CKXD4EmulatorApp();
    CKXD4EmulatorApp(const CKXD4EmulatorApp&) = delete;
    CKXD4EmulatorApp& operator=(const CKXD4EmulatorApp&) = delete;

    // 0, or 1 (receiver not created).
    std::uint32_t InitISO();
    // 0 (no KXD4 answered: emulate), 2 (answer callback not registered) or
    // -1 (the system shut down, or the program quit, while one was attached).
    std::int32_t DetectKXD4();
    // 0 or the failed step: 1 data path, 2 terminal connection, 3 firmware.
    std::uint32_t Startup();
    void Run();
    void Shutdown();

    CKXD4EAppSettings& Settings() { return m_settings; }
    CKXD4EVI& Client() { return m_client; }
    std::uint32_t ReceiverQueue() const { return m_receiverQueue; }

private:
    static void OnProprietaryA(const std::uint8_t* data, const CANFrame* frame);

    CKXD4EVI m_client;
    CKXD4EAppSettings m_settings;
    ISOReceiverHandle m_receiver = nullptr;
    std::uint32_t m_receiverQueue = 0;
};

// Where detection reads the power state and the sleep request (the system
// manager unless a test scripts them).
struct KXD4EPowerSystem {
    std::uint32_t (*powerState)();
    bool (*sleepRequestActive)();
};
// nullptr: back to the system manager.
void KXD4EmulatorSetPowerSystem(const KXD4EPowerSystem* system);

// The start hook: spawns "KXD4EMain"; 0 whatever happens.
std::uint32_t KXD4EmulatorStartHook();
void KXD4EmulatorMain(void* unused);
// The program quits: every wait of the emulator ends, the firmware stops.
void KXD4EmulatorQuit();
// Forgets a previous quit (tests run the emulator more than once).
void KXD4EmulatorReset();
CKXD4EmulatorApp* KXD4EmulatorTheApp();
