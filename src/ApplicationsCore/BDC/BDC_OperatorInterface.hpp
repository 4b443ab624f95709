/*
 * Adds abstract licence access to a participant and inherits its constructors, so a subclass
 * passes name, ERID and parent straight through.
 */
#pragma once

#include "BDC/BDC_Participant.hpp"

class BDC_OperatorInterface : public BDC_Participant {
public:
    using BDC_Participant::BDC_Participant;
    virtual OperationResult GetOperatorLicense(std::string& license) const = 0;
    virtual OperationResult SetOperatorLicense(const std::string& license) = 0;
};
