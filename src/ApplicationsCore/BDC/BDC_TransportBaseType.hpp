/*
 * Holds one text note for the classes derived from it, set and read through virtual calls that
 * report success for any text, empty included.
 */
#pragma once

#include <string>

#include "BDC/BDC_Types.hpp"

// What a task's transports share: the operator's note on the machine.
class BDC_TransportBaseType {
public:
    BDC_TransportBaseType() = default;
    virtual ~BDC_TransportBaseType() = default;
    BDC_TransportBaseType(const BDC_TransportBaseType&) = delete;
    BDC_TransportBaseType& operator=(const BDC_TransportBaseType&) = delete;

    virtual OperationResult GetMachineNote(std::string& note) const
    {
        note = m_machineNote;
        return BDC_SUCCESS;
    }
    virtual OperationResult SetMachineNote(const std::string& note)
    {
        m_machineNote = note;
        return BDC_SUCCESS;
    }

protected:
    // Refers to the stored string itself, so it shows later changes and must not outlive the
    // object.
    const std::string& MachineNote() const { return m_machineNote; }

private:
    std::string m_machineNote;
};
