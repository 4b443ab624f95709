/*
 * Lets callers read the ERID of a transport's user-defined type instance without knowing the
 * concrete class.
 */
#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_TransportBaseType.hpp"

class BDC_OtherTransportInterface : public BDC_TransportBaseType {
public:
    virtual OperationResult GetUserDefinedTypeInstanceRef(BDC_ERID& erid) const = 0;
};
