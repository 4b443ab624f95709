#pragma once

#include "FileServer/ISOFSClientTable.hpp"

#include <cstdint>
#include <memory>

class DebugHistory;
class ISOProcessDataMessage;

// "ISO File Server Communication Task": the communication side's history,
// registered on first use.
DebugHistory& ISOFSCommLog();

// Where the communication side's work goes: answers and status to the bus,
// commands and close lists to the file task, and its status timer.
class ISOFSCommOutput {
public:
    virtual ~ISOFSCommOutput() = default;
    virtual void SendMessage(const ISOProcessDataMessage& message) = 0;
    // False when the file task's queue refused it; the command stays the
    // caller's then.
    virtual bool ForwardCommand(ISOFSCommand* command) = 0;
    // The list passes to the file task; false when its queue refused it.
    virtual bool SendCloseHandles(std::uint32_t count, std::unique_ptr<std::uint8_t[]> list) = 0;
    // type 1 one-shot, 2 periodic; starting a running timer restarts it.
    virtual void StartStatusTimer(std::uint32_t type, std::uint32_t durationMs) = 0;
    virtual void StopStatusTimer() = 0;
};

// The file server's side that faces its clients, without a thread: requests
// from the bus, commands handed back by the file task, the file task's
// volume reports and the status timer drive it. It keeps one record per
// client, checks each request, hands what passes to the file task and
// answers, sends the server status, and drops clients that fall silent
// while holding open files.
class ISOFSRequestHandler {
public:
    static constexpr std::uint32_t kStatusPgn = 0xAB00;
    static constexpr std::uint32_t kRequestPgn = 0xAA00;
    static constexpr std::uint32_t kPriority = 7;
    static constexpr std::uint8_t kGlobal = 255;
    static constexpr std::uint32_t kFirstStatusMs = 6000;
    static constexpr std::uint32_t kStatusPeriodMs = 2000;
    // A client holding handles is dropped once this long without maintenance.
    static constexpr std::uint16_t kClientTimeoutMs = 5999;
    static constexpr std::uint8_t kBusyReading = 0x01;
    static constexpr std::uint8_t kBusyWriting = 0x02;

    explicit ISOFSRequestHandler(ISOFSCommOutput& output);
    ~ISOFSRequestHandler();
    ISOFSRequestHandler(const ISOFSRequestHandler&) = delete;
    ISOFSRequestHandler& operator=(const ISOFSRequestHandler&) = delete;

    // Requests are taken only while ready (between the task's start and stop).
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }
    // The task's start: requests wait for the file task's next report.
    void MarkVolumeUnusable() { m_volumeState = 1; }

    // A request from the bus: source is the sender's node index.
    void HandleRequest(const ISOProcessDataMessage& request);
    // A command the file task handed back.
    void OnCommandDone(ISOFSCommand* command);
    void OnVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState);
    void OnStatusTimer();

    std::uint8_t GetBusyFlags() const { return m_busyFlags; }
    std::uint8_t GetOpenFileCount() const { return m_openFileCount; }
    std::uint32_t GetVolumeState() const { return m_volumeState; }
    const ISOFSClientTable& Clients() const { return m_clients; }

private:
    enum class Kind { None, Reading, Writing };
    enum class Check { CurrentDirectory, Path, MoveSourceThenDestination, Handle };
    struct CommandRule {
        std::int32_t functionCode;
        Kind kind;
        bool createsClient;
        Check check;
        std::int32_t invalidPathError;
    };
    static const CommandRule kCommandRules[];
    static const CommandRule* FindRule(std::int32_t functionCode);

    void HandleCommand(const CommandRule& rule, const ISOProcessDataMessage& request);
    void CheckCommand(const CommandRule& rule, ISOFSClient& client, ISOFSCommand& command) const;
    void SendProperties(std::uint8_t node);
    void SendErrorResponse(std::int32_t functionCode, std::uint8_t node, std::uint8_t tan, std::int32_t error);
    void SendCommandResponse(ISOFSCommand& command);
    void SendStatusMessage();
    void SetBusy(Kind kind, bool up);
    void DropClient(ISOFSClient& client);
    void SendCloseHandles(const std::vector<std::uint8_t>& handles);
    void TickClients();

    ISOFSCommOutput& m_output;
    ISOFSClientTable m_clients;
    std::uint8_t m_capabilities = 0;
    std::uint8_t m_openFileCount = 0;
    std::uint8_t m_busyFlags = 0;
    std::uint32_t m_volumeState = 1;
    bool m_ready = false;
    bool m_timerPeriodic = false;
    std::uint8_t m_readingCount = 0;
    std::uint8_t m_writingCount = 0;
};
