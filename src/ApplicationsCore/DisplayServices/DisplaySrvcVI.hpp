#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "IPC/ClientAssociation.hpp"
#include "VIAPI/VI.hpp"

class VTMessage;

// The terminal client of the operator's user interface: every message of its
// working set goes to the command router first, then to the client engine;
// it follows the terminal's language, date format and unit system.
class DisplaySrvcVI : public VI {
public:
    DisplaySrvcVI();
    ~DisplaySrvcVI() override;

    std::uint32_t HandleMessage(VTMessage* message) override;
    // The bytes of one terminal message: the command router, then the engine.
    std::uint32_t OnVTMessage(const std::uint8_t* bytes, std::uint32_t length);
    std::uint32_t OnVTChangeActiveMask(std::uint16_t maskId, std::uint8_t errorCode, std::uint16_t objectId,
                                       std::uint16_t parentId) override;
    std::uint32_t OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                    std::uint8_t busyCodes, std::uint8_t functionCode) override;
    std::uint32_t OnDTCStatus(std::uint8_t command, std::uint16_t valueLow, std::uint16_t valueHigh,
                              std::uint8_t byte) override;
    std::uint32_t OnLanguageChange(const char* code, bool sendEndOfPool, bool force) override;
    std::uint32_t OnPowerChange(std::uint8_t powerState) override;

    std::uint32_t LanguageChangeUpdate(const char* code, bool sendEndOfPool, bool force)
    {
        return OnLanguageChange(code, sendEndOfPool, force);
    }

    // The end of the start: RUNNING, unless a sleep has begun. The terminal
    // tells its clients of a sleep as it begins, and a client that came up
    // after that notice never hears it.
    void SetRunningAfterStart();

    std::string GetCurrentLanguage() const;
    std::uint16_t GetLastActiveMask() const { return m_lastActiveMask.load(); }

    // The first language change since program start tells the setup task
    // nothing; tests start a program anew.
    static void ResetFirstLanguageChange();

private:
    // The start's own language comes on the display services task, the
    // terminal's Language command on the message thread: one change at a
    // time, so that neither sees the other half done.
    std::mutex m_changeLock;
    mutable std::mutex m_languageLock;
    char m_currentLanguage[3] = {};
    std::atomic<std::uint16_t> m_lastActiveMask{0x0FE0};
    std::atomic<std::uint16_t> m_lastActiveMaskCopy{0x0FE0};
    std::atomic<bool> m_sleeping{false};
    // The start's RUNNING and the terminal's power notices, one at a time.
    std::mutex m_runningLock;
    ClientAssociation m_setupTask;
};
