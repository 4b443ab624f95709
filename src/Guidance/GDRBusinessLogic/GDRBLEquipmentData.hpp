#pragma once

#include <mutex>
#include <string>

#include "BDC/BDC_ERID.hpp"

class IPCMessage;

// The business logic's copy of the current setup data: field, implement and
// the widths and offsets guidance needs. No task publishes the current setup
// data yet, so the copy keeps the values it is given (Preset) and hands them
// out on each update.
class GDRBLEquipmentData {
public:
    struct Values {
        BDC_ERID fieldId;
        BDC_ERID implementId;
        std::string implementName = "Undefined";
        double workingWidth = 9144.0;
        double implementWidth = 9144.0;
        double lateralOffset = 0.0;
        std::uint32_t lateralOffsetType = 1;
    };

    virtual ~GDRBLEquipmentData() = default;

    // True when the update could be read.
    bool ReadFromCurrentSetupData(const IPCMessage&)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_current = m_preset;
        return true;
    }
    const Values& Current() const { return m_current; }
    void Preset(const Values& values)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_preset = values;
    }

private:
    std::mutex m_lock;
    Values m_preset;
    Values m_current;  // the task's thread only
};
