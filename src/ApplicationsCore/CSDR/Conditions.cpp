/*
 * Keeps the recorded field conditions as values with units, enumerated values and a fixed text
 * buffer; construction binds only the enumerated types, and SetDefaults then replaces every value.
 */
#include "CSDR/Conditions.hpp"

#include <cstring>

#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CSDR/Resources.hpp"

Conditions::Conditions()
{
    m_windDirection.SetRepresentation(CSDR_DT_WIND_DIRECTION);
    m_skyCondition.SetRepresentation(CSDR_DT_SKY_CONDITION);
    m_soilMoisture.SetRepresentation(CSDR_DT_SOIL_MOISTURE);
    // A plain char array starts with indeterminate bytes, so zeroing it makes GetCropGrowth return
    // an empty string before anything is set.
    std::memset(m_cropGrowth, 0, sizeof(m_cropGrowth));
}

void Conditions::SetDefaults()
{
    m_windSpeed = CSDRMakeNumber(65, "km1hr-1", 0.0);
    m_windDirection = CSDRMakeDefined(CSDR_DT_WIND_DIRECTION);
    m_temperature = CSDRMakeNumber(64, "F", 0.0);
    m_skyCondition = CSDRMakeDefined(CSDR_DT_SKY_CONDITION);
    m_humidity = CSDRMakeNumber(63, "prcnt", 0.0);
    std::memset(m_cropGrowth, 0, sizeof(m_cropGrowth));
    m_soilTemperature = CSDRMakeNumber(66, "F", 0.0);
    m_soilMoisture = CSDRMakeDefined(CSDR_DT_SOIL_MOISTURE);
}

// Passing the buffer's size, 21, leaves room for 20 characters and the terminator.
void Conditions::SetCropGrowth(std::string text) { CSDRCopyText(m_cropGrowth, sizeof(m_cropGrowth), text); }
