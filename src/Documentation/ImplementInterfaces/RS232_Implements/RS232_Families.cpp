#include "RS232_Implements/RS232_Families.hpp"

#include "RS232_Implements/RS232_Raven.hpp"

RS232_Implement* CreateRS232Implement(const FDSRControllerParameters& parameters)
{
    switch (parameters.ControllerType) {
    case RS232_CONTROLLER_RAVEN:
        return new RS232_Raven(parameters);
    case RS232_CONTROLLER_QUENBY_ZUZ:
        return new RS232_QuenbyZUZ(parameters);
    default:
        return nullptr;
    }
}

RS232_Implement* CreateRS232CropSensor(const FDSRControllerParameters& parameters)
{
    return new RS232_Greenseeker(parameters);
}
