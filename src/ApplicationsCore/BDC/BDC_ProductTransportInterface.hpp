/*
 * Declares the read side of a product transport: its product class and product reference, through
 * output parameters.
 */
#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_TransportBaseType.hpp"

class DefinedTypeValue;

class BDC_ProductTransportInterface : public BDC_TransportBaseType {
public:
    virtual OperationResult GetProductClass(DefinedTypeValue& value) const = 0;
    virtual OperationResult GetProductRef(BDC_ERID& erid) const = 0;
};
