#pragma once

#include <cstdint>
#include <string>

// Told on the task controller thread what one working set reports while its
// pool is active (task state changes are passed on only then as well).
class TCE_WorkingSetDataUpdateInterface {
public:
    virtual ~TCE_WorkingSetDataUpdateInterface() = default;

    virtual void OnDesignatorChanged(std::uint16_t objectId, std::string designator)
    {
        (void)objectId;
        (void)designator;
    }
    virtual void OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value)
    {
        (void)elementNumber;
        (void)ddi;
        (void)value;
    }
    virtual void OnPDNACK(std::uint16_t elementNumber, std::uint16_t ddi, std::uint32_t errorCodes)
    {
        (void)elementNumber;
        (void)ddi;
        (void)errorCodes;
    }
    virtual void OnTaskStateChanged(std::uint32_t taskState) { (void)taskState; }
};
