/*
 * Lets callers read and change a prescription layer reference without depending on the class that
 * stores it. There is no setter for the ERID, so it cannot be changed through this interface.
 */
#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"

class BDC_PrescriptionLayerRefInterface {
public:
    BDC_PrescriptionLayerRefInterface() = default;
    // Copying is deleted here, which also rules out default copying in derived classes.
    BDC_PrescriptionLayerRefInterface(const BDC_PrescriptionLayerRefInterface&) = delete;
    BDC_PrescriptionLayerRefInterface& operator=(const BDC_PrescriptionLayerRefInterface&) = delete;
    virtual ~BDC_PrescriptionLayerRefInterface() = default;
    virtual OperationResult GetERID(BDC_ERID& erid) const = 0;
    virtual OperationResult GetOperationID(std::int32_t& id) const = 0;
    virtual OperationResult GetRepresentation(std::string& representation) const = 0;
    virtual OperationResult SetOperationID(std::int32_t id) = 0;
    virtual OperationResult SetRepresentation(const std::string& representation) = 0;
};
