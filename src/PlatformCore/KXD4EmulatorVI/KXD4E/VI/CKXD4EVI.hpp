#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "IdentificationResponder/IdentificationResponder.hpp"
#include "VI/CKXD4EAudio.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIPictureGraphic.hpp"

class CKXD4EVI;

// Picture 1001 of the pool with its 200 x 320 pixel buffer (one byte a
// pixel) in the shared region "KXD4EDisplayPage" the terminal reads.
class CKXD4EDisplayPage : public VIPictureGraphic {
public:
    static constexpr std::uint32_t kBufferBytes = 200u * 320u;

    CKXD4EDisplayPage(VIObjectPool* pool, std::uint16_t id);
    ~CKXD4EDisplayPage() override = default;
    std::uint8_t* Buffer() const { return m_buffer; }
    // The firmware's page drawn into the buffer, under the region's content
    // lock: the terminal copies the picture out on another task whenever a
    // refresh it answered at once comes to its turn.
    void Draw(const std::uint8_t* videoMemory, std::uint32_t pageOffset);

private:
    std::uint8_t* m_buffer = nullptr;
};

// One key of the emulated display.
class CKXD4EButton : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    ~CKXD4EButton() override = default;
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override;
    // The firmware's key code of a button (0 for none).
    static std::uint8_t KeyCodeOf(std::uint16_t buttonId);
};

class CKXD4EObjectPool : public VIObjectPool {
public:
    ~CKXD4EObjectPool() override = default;

    // 0, or the failed step 1-4.
    std::uint32_t Load(VIAPIContext* context, const char* language);
    // 0, 1 (a button) or 2 (the page).
    std::uint32_t CreatePageAndButtons();
    void SendPool(VIAPIContext* context);
    void ChangeLanguage(VIAPIContext* context, const char* language);
    CKXD4EDisplayPage* DisplayPage() const { return m_page; }

private:
    CKXD4EDisplayPage* m_page = nullptr;
};

// The emulator's terminal client "KXD4E": its own node (network function 4),
// pool and tone task. Its handlers run on the client engine's threads and
// hand over to the firmware only single bytes and words.
class CKXD4EVI : public VI {
public:
    static constexpr std::uint16_t kDataMask = 257;
    static constexpr std::uint16_t kAlarmMask = 1053;
    static constexpr std::uint16_t kWorkingSet = 256;

    CKXD4EVI();
    ~CKXD4EVI() override;

    // 0, 1 (connection failed) or 2 (audio task not started).
    std::uint32_t ConnectVT(std::uint32_t receiverQueue, std::uint8_t preferredAddress, std::uint32_t canChannel,
                            bool soundOn);
    // 0 or 1.
    std::uint32_t InitializeConnection(std::uint32_t receiverQueue, std::uint8_t preferredAddress,
                                       std::uint32_t canChannel);
    void Shutdown();
    void RefreshDisplayPage();
    void SelectMask(bool normalPage, std::uint8_t preferredAddress);
    // show: enqueue the message-center alarm of that kind (1 or 2) and value,
    // else dequeue it.
    void MessageCenterAlarm(bool show, std::uint8_t kind, std::uint16_t value);
    // The firmware's screen into the picture's buffer, when that page is shown.
    void Render(const std::uint8_t* videoMemory, std::uint32_t pageOffset, std::uint32_t shownOffset);
    // The terminal's language command as the eight bytes the firmware takes,
    // waiting up to limitMs for the client engine to receive it; none when
    // it did not come (or the client stops).
    std::optional<std::array<std::uint8_t, 8>> AwaitLanguageData(std::uint32_t limitMs);

    std::uint32_t OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                    std::uint8_t busyCodes, std::uint8_t functionCode) override;
    std::uint32_t OnLanguageChange(const char* code, bool sendEndOfPool, bool force) override;
    std::uint32_t OnPowerChange(std::uint8_t powerState) override;

    std::uint8_t GetActiveMaster() const { return m_activeMaster.load(); }
    std::string GetLanguage() const;
    // None while the terminal has sent no language command.
    const std::optional<std::array<std::uint8_t, 8>>& GetLanguageData() const { return m_languageData; }
    void SetLanguage(const char* code);
    void SetLanguageData(const std::array<std::uint8_t, 8>& data) { m_languageData = data; }
    std::uint32_t GetNode() const { return m_node; }
    std::uint16_t GetCurrentMask() const { return m_currentMask; }
    CKXD4EObjectPool& Pool() { return m_pool; }
    CKXD4EAudio& Audio() { return m_audio; }

private:
    static void OnAddressClaim(std::uint32_t flags);
    // With m_poolLock held.
    void StoreLanguage(const char* code);

    CKXD4EObjectPool m_pool;
    CKXD4EAudio m_audio;
    IdentificationResponder m_responder;
    std::uint32_t m_node = 254;
    bool m_connected = false;
    std::atomic<std::uint8_t> m_activeMaster{255};
    std::atomic<std::uint16_t> m_visibleMask{0xFFFF};
    // The pool and the language it is loaded in belong to whichever thread
    // holds this: the connection while it loads the pool, the message pump
    // while a language command of the terminal reloads its language part.
    mutable std::mutex m_poolLock;
    char m_language[3] = {};
    std::optional<std::array<std::uint8_t, 8>> m_languageData;
    std::uint16_t m_currentMask = kDataMask;
};
