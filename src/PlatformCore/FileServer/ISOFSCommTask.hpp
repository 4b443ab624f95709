#pragma once

#include "FileServer/ISOFSRequestHandler.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>
#include <memory>

// The file server's setting: on unless NetworkSettings.sdm's [ISOFileServer]
// Enabled says 0.
bool ISOFSIsEnabled();

// Sets both tasks' enabled bits and starts the communication task (row
// 0/3850 "ISOFSComm") and the file task (0/6600 "ISOFSFIO"), whether the
// server is enabled or not: 0, or 81 when a spawn failed.
std::uint32_t ISOFSStartTasks();

// What the communication task uses of the network: the node, the requests it
// posts to the task's queue and the sending. The running program's is the
// network binding; tests give their own.
class ISOFSNetwork {
public:
    virtual ~ISOFSNetwork() = default;
    // Returns once the node is claimed; false when it could not be.
    virtual bool Initialize(std::uint32_t commQueueId) = 0;
    virtual bool Start(bool coldBoot) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual void Send(const ISOProcessDataMessage& message) = 0;
    virtual std::uint8_t Node() const = 0;
};

// The half of the file server that faces the network: requests from the
// receiver, commands and volume reports from the file task, and the status
// timer drive its request handling; answers and status go out through the
// network, commands and close lists to the file task.
class ISOFSCommTask : public IPCTaskBase, private ISOFSCommOutput {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 28;
    static constexpr std::uint32_t kStatusTimerId = 1701;

    // Null: the network binding.
    explicit ISOFSCommTask(std::unique_ptr<ISOFSNetwork> network = nullptr);
    ~ISOFSCommTask() override;

    // For tests: read on the task's own thread only, or once it has stopped.
    const ISOFSRequestHandler& Handler() const { return m_handler; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    void SendMessage(const ISOProcessDataMessage& message) override;
    bool ForwardCommand(ISOFSCommand* command) override;
    bool SendCloseHandles(std::uint32_t count, std::unique_ptr<std::uint8_t[]> list) override;
    void StartStatusTimer(std::uint32_t type, std::uint32_t durationMs) override;
    void StopStatusTimer() override;

    std::unique_ptr<ISOFSNetwork> m_network;
    bool m_enabled = false;
    IdentificationResponder m_identification;
    NRVTimer m_statusTimer;
    ISOFSRequestHandler m_handler{*this};
};
