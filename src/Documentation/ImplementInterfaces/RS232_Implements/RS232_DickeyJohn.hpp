#pragma once

#include "RS232_Implements/RS232_Implement.hpp"
#include "RS232_Implements/RS232_SentenceFields.hpp"

#include <cstdint>

// A seed monitor (controller types 20 and 22): after the display's setup
// sentence "$DJS" it sends data sentences "$DJD" with the seeding rate and
// the working width in inches, each closed by a checksum byte that makes the
// byte sum 0x55, and a carriage return. The display sends it no rates.
class RS232_DickeyJohn : public RS232_Implement {
public:
    static constexpr std::size_t MAX_FIELDS = 5;
    using Fields = RS232_SentenceFields<MAX_FIELDS>;

    explicit RS232_DickeyJohn(const FDSRControllerParameters& configuration);

    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter*, double) override {}
    bool CreateMeters() override;
    bool CheckConfiguration() override;

    // The checksum byte that makes the bytes' sum, with it, 0x55.
    static std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t length);
    bool SendSetup();

    double GetRateMultiplier() const { return RateMultiplier; }

protected:
    void OnPortData(const RS232_MessageBase& message) override;
    void OnProcessCurrentState() override;
    void HandleSentence();
    void HandleData();

    std::uint8_t ReceiveState = 0;
    double RateMultiplier = 1.0;
    Fields SentenceFields;
};
