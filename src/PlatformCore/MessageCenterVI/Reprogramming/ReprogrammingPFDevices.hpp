#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "IPC/IPCTaskBase.hpp"
#include "Reprogramming/PFSession.hpp"
#include "TimerService/NRVTimer.hpp"

// Messages of the controllers' sessions ("PlReprogPF").
constexpr std::uint32_t MT_RPG_START_APP_SESSION = 0x02040018;
constexpr std::uint32_t MT_RPG_START_LANG_SESSION = 0x02040019;
constexpr std::uint32_t MT_RPG_DEVICE_RESPONSE = 0x0204001A;
// Lengths: the file name's pointer at 40 is pointer width.
constexpr std::uint32_t kRpgStartAppLength = 64;
constexpr std::uint32_t kRpgStartLanguageLength = 40 + sizeof(void*);
constexpr std::uint32_t kRpgDeviceResponseLength = 44;

// Sends one session frame; true when it went out.
using PFFrameSender = std::function<bool(bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8])>;

// "RpgPF": up to 255 controller sessions at once, one per address, each
// moved on by its controller's answers, with a 10 s supervision of
// their silence. It reports each session's status and the overall progress
// to its consumers.
class ReprogrammingPFDevices : public IPCTaskBase, private PFSessionLink {
public:
    static constexpr const char* kQueueName = "PlReprogPF";
    static constexpr std::uint32_t kSupervisionMs = 10000;
    static constexpr std::uint32_t kSupervisionTimer = 1;

    // Without a sender the frames go from the reprogramming nodes.
    explicit ReprogrammingPFDevices(PFFrameSender sender = {});
    ~ReprogrammingPFDevices() override;

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    bool SendFrame(bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8]) override;
    void PublishStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value) override;
    void SessionProgress(std::uint32_t percent) override;
    void Pause(std::uint32_t ms) override;

    PFSession& Session(std::uint8_t address);
    void StartApplication(const IPCMessage& message);
    void StartLanguage(const IPCMessage& message);
    void OnResponse(const IPCMessage& message);
    // A start message in full for a known address starts its session; a
    // refused start is reported as status 8 with its code.
    void Begin(bool whole, std::uint8_t address, bool noFile, const std::function<std::uint32_t()>& start);

    PFFrameSender m_sender;
    std::array<std::unique_ptr<PFSession>, 255> m_sessions;
    std::unique_ptr<NRVTimer> m_timer;
    PFProgress m_progress;
};

// "RpgPF" (row 0/3500).
void ReprogrammingPFDevicesMain(void* unused);
// Sets the task's enabled bit and spawns it: 0, or 81.
std::uint32_t ReprogrammingPFDevicesSpawn();
