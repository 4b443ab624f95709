#pragma once

#include <cstdint>

#include "IPC/IPCTaskBase.hpp"
#include "PlatformUI/PlatformFSUI.hpp"
#include "ReprogrammingUI/ReprogrammingUI.hpp"

class PlatformVIKX3;

// "PlatformUI" (0x0404000A): the user interfaces of the platform's
// background jobs on the message center's pages. It takes the reprogramming
// tasks' messages, the file-system service's status and the media state and
// hands each to the software update page or the debug-file copy screens.
class PlatformUI : public IPCTaskBase {
public:
    static constexpr const char* kQueueName = "PlatformUI";
    static constexpr std::int32_t kQueueDepth = 30;
    static constexpr std::int32_t kMaxMessage = 72;

    // The application may be null (the screens then draw nothing); the
    // host's entries may be empty.
    PlatformUI(VIAPIContext* context, VIObjectPool* pool, ReprogrammingUI::DisplayRow display, PlatformFSUIHost host);
    ~PlatformUI() override;

    ReprogrammingUI& Reprogramming() { return m_reprogramming; }
    PlatformFSUIKX3& Copy() { return m_copy; }
    // The copy screens' buttons, from the terminal's thread.
    void OnButtonPressed(std::uint16_t id) { m_copy.OnButtonPressed(id); }
    void OnButtonReleased(std::uint16_t id) { m_copy.OnButtonReleased(id); }

protected:
    std::uint32_t InitializeTask() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    void ToReprogrammingTask(const std::uint8_t* bytes, std::uint32_t length);
    void SendFileSystemCommand(void* message);

    VIObjectPool* m_pool;
    ReprogrammingUI m_reprogramming;
    PlatformFSUIKX3 m_copy;
};

// The running task object, null when none runs.
PlatformUI* PlatformUITask();

// Spawns "PlatformUI" for the message center; deleteStoredPools deletes the
// terminal's stored pools. SC_SUCCESS or SC_FAIL.
std::uint32_t PlatformUISpawn(PlatformVIKX3* app, void (*deleteStoredPools)());
