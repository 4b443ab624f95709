/*
 * Chooses the class that drives a serial device from the controller type and returns it as a new
 * object, which the caller then owns.
 */
#include "RS232_Implements/RS232_Families.hpp"

#include "RS232_Implements/RS232_DickeyJohn.hpp"
#include "RS232_Implements/RS232_PolledControllers.hpp"
#include "RS232_Implements/RS232_Raven.hpp"
#include "RS232_Implements/RS232_Rawson.hpp"
#include "RS232_Implements/RS232_VariraRadedi.hpp"

// The two Dickey John types, 20 and 22, share one class. Type 25, the Greenseeker, has no case and
// gives null here, so a caller must test the result before using it.
RS232_Implement* CreateRS232Implement(const FDSRControllerParameters& parameters)
{
    switch (parameters.ControllerType) {
    case RS232_CONTROLLER_RAVEN:
        return new RS232_Raven(parameters);
    case RS232_CONTROLLER_RAWSON:
        return new RS232_Rawson(parameters);
    case RS232_CONTROLLER_DICKEY_JOHN:
    case RS232_CONTROLLER_DICKEY_JOHN_2:
        return new RS232_DickeyJohn(parameters);
    case RS232_CONTROLLER_LH_TECH:
        return new RS232_LHTech(parameters);
    case RS232_CONTROLLER_NEW_LEADER:
        return new RS232_NewLeader(parameters);
    case RS232_CONTROLLER_AMATRON:
        return new RS232_Amatron(parameters);
    case RS232_CONTROLLER_BOGBALLE:
        return new RS232_Bogballe(parameters);
    case RS232_CONTROLLER_VARIRA_RADEDI:
        return new RS232_VariraRadedi(parameters);
    case RS232_CONTROLLER_QUENBY_ZUZ:
        return new RS232_QuenbyZUZ(parameters);
    default:
        return nullptr;
    }
}

// Does not look at ControllerType: the caller has already decided that a crop sensor is wanted.
RS232_Implement* CreateRS232CropSensor(const FDSRControllerParameters& parameters)
{
    return new RS232_Greenseeker(parameters);
}
