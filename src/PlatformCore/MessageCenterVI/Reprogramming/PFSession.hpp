#pragma once

#include <cstdint>
#include <string>

#include "Reprogramming/PFRecordReader.hpp"

// What a start message asks for, with the file's device path already
// resolved and copied: the session owns it from then on.
struct PFApplicationStart {
    std::uint8_t address = 0;
    std::uint32_t total = 0;
    std::uint16_t format = 0;
    std::uint16_t offset = 0;
    std::uint32_t size = 0;
    std::uint8_t sizeCommand = 0;
    std::uint8_t eraseVariant = 0;
    std::string path;
};

struct PFLanguageStart {
    std::uint8_t address = 0;
    std::uint32_t total = 0;
    std::uint16_t language = 0;
    std::uint16_t lastLanguage = 0;
    std::uint32_t size = 0;
    std::uint16_t offset = 0;
    std::uint8_t countInProgress = 0;
    std::uint8_t selectLanguage = 0;
    std::string path;
};

// Session states.
enum : std::uint32_t {
    PF_SESSION_IDLE = 0,
    PF_SESSION_STARTED = 1,
    PF_SESSION_ERASING = 2,
    PF_SESSION_SENDING = 3,
    PF_SESSION_FAILED = 4,
};

// Device status values a session reports.
enum : std::uint32_t {
    PF_STATUS_APPLICATION_DATA = 3,
    PF_STATUS_LANGUAGE_DATA = 5,
    PF_STATUS_DONE = 6,
    PF_STATUS_FAILED = 8,
};

constexpr std::uint32_t PF_ERR_TIMEOUT = 61;

// What a session needs of its owner: frames on the bus (language frames go
// from the keycard node, the others from the download node), the status
// reports, the progress and a short pause.
class PFSessionLink {
public:
    virtual ~PFSessionLink() = default;
    virtual bool SendFrame(bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8]) = 0;
    virtual void PublishStatus(std::uint8_t address, std::uint32_t status, std::uint32_t value) = 0;
    // A session's percent changed.
    virtual void SessionProgress(std::uint32_t percent) = 0;
    virtual void Pause(std::uint32_t ms) = 0;
};

// One controller's data session, moved on by the controller's responses and
// by the time the owner gives it (ms of the time base).
class PFSession {
public:
    static constexpr std::uint32_t kTimeoutMs = 20000;
    static constexpr std::uint32_t kSizePauseMs = 100;

    PFSession(std::uint8_t address, PFSessionLink& link) : m_address(address), m_link(link) {}

    // 0 when the start frame went out or could not be sent (the time-out
    // then ends the session), else the code to report with status 8: the
    // file cannot be opened (12), fails its pre-scan, or has an unknown
    // format (81).
    std::uint32_t StartApplication(const PFApplicationStart& start, std::uint32_t now);
    std::uint32_t StartLanguage(const PFLanguageStart& start, std::uint32_t now);
    // The 8 data bytes of a controller response.
    void OnResponse(const std::uint8_t (&d)[8], std::uint32_t now);
    // True when the session ran out of time now.
    bool CheckTimeout(std::uint32_t now);

    std::uint32_t State() const { return m_state; }
    std::uint32_t Percent() const { return m_percent; }
    std::uint32_t LastActivity() const { return m_lastActivity; }

private:
    std::uint32_t Open(const std::string& path, std::uint16_t format, std::uint32_t offset, std::uint32_t size,
                       const char* failure);
    void Erase(std::uint32_t now);
    void NextRecord();
    void NextLanguageRecord();
    void SendRecord();
    void Count(std::uint32_t units);
    bool EndedEarly();
    void Finish();
    void Fail(std::uint32_t code);
    bool Send(bool keycard, const std::uint8_t (&frame)[8]);

    std::uint8_t m_address;
    PFSessionLink& m_link;
    std::uint32_t m_state = PF_SESSION_IDLE;
    bool m_languageSession = false;
    PFApplicationStart m_application;
    PFLanguageStart m_language;
    std::uint32_t m_lastActivity = 0;
    PFRecordReader m_reader;
    std::uint32_t m_recordsChecked = 0;
    std::uint32_t m_recordsRead = 0;
    std::uint32_t m_percent = 0;
    std::uint32_t m_unitsSent = 0;
    std::uint32_t m_totalUnits = 0;
};

// The code of a controller response that ends its session.
std::uint32_t PFResponseError(const std::uint8_t (&d)[8]);

// The overall progress: the smallest nonzero percent of the sessions, at
// most the percent of the one that moved. The first value is only taken as
// the last published one; afterwards a higher value is published, and after
// 100 the count starts again from 0.
class PFProgress {
public:
    // True with the value to publish.
    bool Update(std::uint32_t smallestNonzero, std::uint32_t trigger, std::uint32_t& publish);

private:
    bool m_first = true;
    std::uint32_t m_last = 0;
};
