#pragma once

#include "FileServer/ISOFSCommand.hpp"
#include "FileServer/ISOFSMessages.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One client of the file server, known by the CAN stack's node index of the
// sender (so it keeps its identity when its address changes): its current
// directory, its latest command, the handles it opened and how long it has
// been silent.
class ISOFSClient {
public:
    explicit ISOFSClient(std::uint8_t key) : m_key(key) {}
    ISOFSClient(const ISOFSClient&) = delete;
    ISOFSClient& operator=(const ISOFSClient&) = delete;

    std::uint8_t GetKey() const { return m_key; }
    const std::string& GetCurrentDirectory() const { return m_currentDirectory; }
    void SetCurrentDirectory(const std::string& directory) { m_currentDirectory = directory; }

    ISOFSCommand* GetCurrentCommand() const { return m_command.get(); }
    // The request's bytes as they came, so that a request under its
    // transaction number is told apart from a repetition.
    const std::vector<std::uint8_t>& GetCurrentRequest() const { return m_request; }
    // The previous command is deleted: the caller makes sure the file task
    // does not hold it.
    void SetCurrentCommand(std::unique_ptr<ISOFSCommand> command, std::vector<std::uint8_t> request)
    {
        m_command = std::move(command);
        m_request = std::move(request);
        m_commandOut = false;
    }
    // Between forwarding the current command and getting it back the file
    // task holds it; nothing here may delete or touch it meanwhile.
    bool IsCommandOut() const { return m_commandOut; }
    void SetCommandOut(bool out) { m_commandOut = out; }

    const std::vector<std::uint8_t>& GetOpenHandles() const { return m_openHandles; }
    bool HoldsHandle(std::uint8_t handle) const;
    void AddHandle(std::uint8_t handle) { m_openHandles.push_back(handle); }
    void RemoveHandle(std::uint8_t handle);
    void ForgetHandles() { m_openHandles.clear(); }

    std::uint16_t GetAge() const { return m_ageMs; }
    void SetAge(std::uint16_t ageMs) { m_ageMs = ageMs; }
    bool IsConnected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }

private:
    std::uint8_t m_key;
    std::string m_currentDirectory = kISOFSVolumeName;
    std::unique_ptr<ISOFSCommand> m_command;
    std::vector<std::uint8_t> m_request;
    bool m_commandOut = false;
    std::vector<std::uint8_t> m_openHandles;
    std::uint16_t m_ageMs = 0;
    bool m_connected = true;
};
