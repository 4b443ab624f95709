#pragma once

#include <cstdint>

#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"

class ISODocManager;

// Takes the connected implement's values on the task controller thread: the
// setpoint rate goes to the manager, the totals into the data log value
// cache, anything else is dropped.
class ISODocDataUpdateHandler : public TCE_WorkingSetDataUpdateInterface {
public:
    explicit ISODocDataUpdateHandler(ISODocManager* owner = nullptr) : m_owner(owner) {}

    void OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value) override;

private:
    ISODocManager* m_owner;
};
