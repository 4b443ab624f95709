#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "OSWrapper/TaskDB.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VIAPI/VIConnection.hpp"

class VIObjectPool;
class VTMessage;

// An internal application that draws through the display's own terminal: a
// working set with its own node. Connect claims the address, finds the
// terminal and starts the client's two threads: the message thread handles
// every terminal message (all handlers of the VI, its pool and objects run
// on it), the maintenance thread sends Working Set Maintenance each second.
class VI {
public:
    VI();
    // Stops the client's threads when they still run and waits for them. A
    // subclass's handlers run on those threads: an application ends them
    // first (VIAPI_StopClient or the engine's stop, then
    // VIAPI_WaitForShutdown) and destroys its VI after.
    virtual ~VI();
    VI(const VI&) = delete;
    VI& operator=(const VI&) = delete;

    // Returns the number of 50 ms waits until the start-up requests went
    // out; the waits end early when the engine or the client is stopped.
    virtual std::uint32_t Connect(const VIConnection& connection, std::uint32_t receiver);
    virtual std::uint32_t Reconnect(bool wait);
    virtual std::uint32_t HandleMessage(VTMessage* message);
    virtual std::uint32_t GetMemory(std::uint32_t size);
    virtual std::uint32_t OnGetMemoryResponse(std::uint8_t version, bool notEnoughMemory);
    virtual std::uint32_t GetNumberOfSoftKeys();
    virtual std::uint32_t OnGetNumberOfSoftKeysResponse(std::uint8_t b4, std::uint8_t b5, std::uint8_t b6,
                                                        std::uint8_t b7);
    virtual std::uint32_t GetTextFontData();
    virtual std::uint32_t OnGetTextFontDataResponse(std::uint8_t b5, std::uint8_t b6, std::uint8_t b7);
    virtual std::uint32_t GetHardware();
    virtual std::uint32_t OnGetHardwareResponse(std::uint8_t graphicType, std::uint8_t hardware, std::uint16_t width,
                                                std::uint16_t height);
    virtual std::uint32_t OnVTChangeActiveMask(std::uint16_t maskId, std::uint8_t errorCode, std::uint16_t objectId,
                                               std::uint16_t parentId);
    virtual std::uint32_t OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                            std::uint8_t busyCodes, std::uint8_t functionCode);
    virtual std::uint32_t OnDTCStatus(std::uint8_t command, std::uint16_t valueLow, std::uint16_t valueHigh,
                                      std::uint8_t byte);
    virtual std::uint32_t SendWorkingSetMaintenance();
    virtual VIObjectPool* GetObjectPool();
    virtual void SetObjectPool(VIObjectPool* pool);
    virtual void InitializeConnectionData();
    virtual std::uint32_t OnLanguageChange(const char* code, bool sendEndOfPool, bool force);
    // 0 wake, 2 sleep imminent.
    virtual std::uint32_t OnPowerChange(std::uint8_t powerState);

    // Sends the pool and waits until the stack has taken all of it (the bus
    // path); then, when asked, End of Object Pool.
    void TransferPoolAndWait(VIObjectPool* pool, bool sendEnd);
    // The terminal's Enter click for this client's objects.
    std::uint32_t SendAttribute206(bool on);
    // The application's address-claim callback, called with the claim flags.
    void SetAddressClaimCallback(VIAPIAddressClaimNotify callback);
    std::vector<std::uint16_t> GetVisibleMasks(bool includeActive);
    // A mask just put on the terminal: listed as visible until the terminal
    // itself first lists it, since its reports may predate the command.
    void AddVisibleMask(std::uint16_t id);
    std::uint16_t GetVisibleMaskId();

    VIAPIContext& GetContext() { return m_context; }
    const VIAPIContext& GetContext() const { return m_context; }

protected:
    // Stops the client and waits for its two threads. A client whose pool or
    // handlers are its own members calls it first in its destructor: the
    // threads call into them until they have ended.
    void EndClientThreads();

private:
    static void MessageThread(void* self);
    static void MaintenanceThread(void* self);
    bool Running() const;
    // Waits on the time base until done() holds, ms have passed or the
    // client stops, waking on each change of the context. True while the
    // client runs.
    template <typename Done> bool WaitFor(std::uint32_t ms, Done done);

    std::uint8_t m_destroying = 0;
    VIAPIContext m_context;
    VIObjectPool* m_pool = nullptr;
    // Guards the visible mask id and both lists: the message thread changes
    // them, application threads read and add.
    std::mutex m_maskLock;
    std::uint16_t m_visibleMaskId = 0xFFFF;
    std::vector<std::uint16_t> m_listA;
    std::vector<std::uint16_t> m_listB;
    std::uint8_t m_fillingB = 1;
    // Added and not yet seen in a list the terminal completed.
    std::uint16_t m_announcedMask = 0xFFFF;
    std::uint8_t m_lastMaster = 255;
    std::uint8_t m_masterRepeated = 0;
    ThreadHandle m_messageThread = nullptr;
    ThreadHandle m_maintenanceThread = nullptr;
};
