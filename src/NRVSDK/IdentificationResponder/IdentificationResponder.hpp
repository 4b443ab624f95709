#pragma once

#include <cstdint>
#include <string>

// Answers identification and a few diagnostic requests for one internal ISO
// 11783 node. The owner registers it once the node has claimed its address.
class IdentificationResponder {
public:
    IdentificationResponder();
    virtual ~IdentificationResponder();
    IdentificationResponder(const IdentificationResponder&) = delete;
    IdentificationResponder& operator=(const IdentificationResponder&) = delete;

    // 0, or 81 when a request callback cannot be registered. A limited
    // responder leaves out the proprietary identification and the DM groups.
    std::uint32_t Register(std::uint8_t nodeHandle, const char* tag, bool limited);
    void Unregister();
    void ClearRegistered() { m_registered = false; }

    bool IsRegistered() const { return m_registered; }
    std::uint8_t NodeHandle() const { return m_node; }
    const std::uint8_t* ProprietaryId() const { return m_proprietaryId; }

private:
    friend void IdentificationAnswer(std::uint32_t, std::uint8_t, std::uint8_t);
    std::uint8_t m_node;
    bool m_registered;
    bool m_limited;
    std::uint8_t m_proprietaryId[8];
    std::uint8_t m_certification[8];
    bool m_certificationValid;
};

// Builds the software identification from the component registry; once, at
// the cold boot, before any responder registers.
void BuildSoftwareIdentification();

// The shared texts, as answered (tests and diagnostics).
std::string IdentificationEcuText();
std::string IdentificationSoftwareText();  // without the field-count byte
std::uint8_t IdentificationSoftwareFieldCount();
// Forgets both texts (tests): the next registration builds the ECU text again.
void IdentificationResetTexts();
