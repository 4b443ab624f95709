#pragma once

#include "GPSDecode/GpsReceiverBase.hpp"

#include <cstdint>

class GPSDataObjectWriter;

// A receiver sending NMEA 0183 on one of the RS232 ports: sentences are
// assembled byte by byte, checked, and GGA, GSA and RMC of one cycle make
// one fix.
class GpsSerialHandler : public GpsReceiverBase {
public:
    static constexpr std::uint32_t SENTENCE_LENGTH = 90;
    static constexpr std::uint32_t MAX_FIELDS = 20;
    static constexpr std::uint32_t BAUD_RATE = 19200;

    explicit GpsSerialHandler(std::uint32_t timerId);
    ~GpsSerialHandler() override;

    void Initialize() override;
    void HandleRS232Message(const IPCMessage& message) override;
    void Reset() override;
    void PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix) override;
    std::uint32_t ConvertGAI(std::uint8_t raw) override { return raw; }
    std::uint32_t ConvertDifferentialType(std::uint8_t raw) override { return raw; }
    std::uint32_t ConvertPositionMode(std::uint8_t raw) override { return raw; }

    void SetPort(std::uint32_t port);
    std::uint32_t GetPort() const { return m_port; }

    // The byte-stream decoder: true when ch completed a good sentence.
    bool PushChar(char ch);
    // Decodes the completed sentence into the record and readies the parser
    // for the next one.
    void ProcessSentence(GPSDataObjectWriter& writer);

private:
    enum SentenceType : std::uint32_t { UNKNOWN = 0, GGA = 1, GSA = 2, RMC = 3 };

    bool ParseSentence();
    void ClearParser();
    const char* Field(std::uint32_t i) const;
    void ProcessGPGGAMessage(GPSDataObjectWriter& writer);
    void ProcessGPGSAMessage(GPSDataObjectWriter& writer);
    void ProcessGPRMCMessage(GPSDataObjectWriter& writer);
    void HandleData(const IPCMessage& message);
    void SendPortSettings(std::uint32_t port);

    std::uint32_t m_port = 0;
    char m_sentence[SENTENCE_LENGTH + 1] = {};
    std::uint32_t m_length = 0;
    std::uint32_t m_fieldStart[MAX_FIELDS] = {};
    std::uint32_t m_fieldCount = 0;
    std::uint32_t m_type = UNKNOWN;
    std::uint8_t m_checksum = 0;
    bool m_checksumGood = false;
    bool m_complete = false;
    // When the receiver's last sentence was decoded.
    std::uint32_t m_lastSentence = 0;
};
