#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "VIObjects/VIInputButton.hpp"

struct VIAPIContext;
class VIObjectPool;

// What the copy screens need of the program: the file-system service's
// commands (published by "PlatformUI"), the system manager and the
// terminal's stored pools.
struct PlatformFSUIHost {
    // One command message, laid out as the service reads it.
    std::function<void(void* message)> sendCommand;
    std::function<std::uint32_t()> mediaState;
    std::function<void(std::uint32_t watchdog)> resetWatchdog;
    // Deletes the terminal's stored object pools (and logs the outcome).
    std::function<void()> deleteStoredPools;
};

// The debug-file copy screens' hooks; each does nothing here.
class PlatformFSUIBase {
public:
    PlatformFSUIBase() = default;
    virtual ~PlatformFSUIBase() = default;
    virtual std::uint32_t Init() { return 0; }
    virtual std::uint32_t OnButtonPressed(std::uint16_t) { return 0; }
    virtual std::uint32_t OnButtonReleased(std::uint16_t) { return 0; }
    virtual std::uint32_t OnMediaAbsent() { return 0; }
    virtual std::uint32_t OnMediaPresent() { return 0; }
    virtual std::uint32_t OnCopyStarted() { return 0; }
    virtual std::uint32_t OnCopyProgress(std::uint8_t) { return 0; }
    virtual std::uint32_t OnCopyComplete() { return 0; }
    virtual std::uint32_t OnCopyCancelled() { return 0; }
    virtual std::uint32_t OnStatus11() { return 0; }
    virtual std::uint32_t OnStatus9() { return 0; }
    virtual std::uint32_t OnStatus10() { return 0; }
    virtual std::uint32_t OnDirectoryDeleted() { return 0; }
    virtual std::uint32_t OnContinueRequest() { return 0; }
    // The service unloaded the applications data for the copy or the delete
    // (status 0): it waits for the start.
    virtual std::uint32_t OnSessionReady() { return 0; }

    // The media state, the file-system status and the apps-data messages
    // of the system manager and the service.
    void HandleMessage(const std::uint8_t* message, std::uint32_t length);
    bool Copying() const { return m_copying.load() != 0; }

protected:
    // Set by the copy button on the terminal's message pump, read and
    // cleared by the task that takes the service's statuses.
    std::atomic<std::uint32_t> m_copying{0};
};

// A button of the message center's pool whose activations go to the copy
// screens.
class PlatformUIInputButton : public VIInputButton {
public:
    PlatformUIInputButton(VIObjectPool* pool, std::uint16_t id, PlatformFSUIBase* ui);
    std::uint32_t OnKeyPressed(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode) override;
    std::uint32_t OnKeyReleased(std::uint16_t objectId, std::uint16_t parentId, std::uint8_t keyCode) override;

private:
    PlatformFSUIBase* m_ui;
};

// Copies "DebugFiles" to the card through the file-system service, with the
// progress page 1340, the finished page 1360 and the settings page 1334.
class PlatformFSUIKX3 : public PlatformFSUIBase {
public:
    static constexpr std::uint16_t kCopyButton = 1336;
    static constexpr std::uint16_t kCancelButton = 1358;
    static constexpr std::uint16_t kFinishedButton = 1374;
    static constexpr std::uint16_t kCancelAndBackButton = 1390;
    static constexpr std::uint16_t kDeletePoolsButton = 1445;
    static constexpr std::uint16_t kKeepPoolsButton = 1446;
    static constexpr std::uint16_t kAskDeletePoolsButton = 1451;
    static constexpr std::uint16_t kProgressNumber = 1355;
    static constexpr std::uint16_t kSettingsMask = 1334;
    static constexpr std::uint16_t kProgressMask = 1340;
    static constexpr std::uint16_t kFinishedMask = 1360;
    static constexpr std::uint16_t kCannotGoOnMask = 1376;
    static constexpr std::uint16_t kDeletePoolsMask = 1439;
    static constexpr const char* kDebugFolder = "DebugFiles";

    // Without a pool the buttons are not wrapped (the caller drives them).
    PlatformFSUIKX3(VIAPIContext* context, VIObjectPool* pool, PlatformFSUIHost host);

    std::uint32_t Init() override;
    std::uint32_t OnButtonReleased(std::uint16_t id) override;
    std::uint32_t OnMediaAbsent() override;
    std::uint32_t OnMediaPresent() override;
    std::uint32_t OnCopyStarted() override;
    std::uint32_t OnCopyProgress(std::uint8_t value) override;
    std::uint32_t OnCopyComplete() override;
    std::uint32_t OnCopyCancelled() override;
    std::uint32_t OnStatus11() override;
    std::uint32_t OnStatus9() override;
    std::uint32_t OnStatus10() override;
    std::uint32_t OnDirectoryDeleted() override;
    std::uint32_t OnContinueRequest() override;
    std::uint32_t OnSessionReady() override;

private:
    void Mask(std::uint16_t mask);
    void Command(std::int32_t command);
    void EndCopy(bool cancel);
    void ShowMediaState();

    VIAPIContext* m_context;
    VIObjectPool* m_pool;
    bool m_wrapped = false;
    PlatformFSUIHost m_host;
};
