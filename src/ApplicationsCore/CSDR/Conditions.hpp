#pragma once

#include <cstddef>
#include <string>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The field conditions the operator recorded.
class Conditions {
public:
    static constexpr std::size_t CROP_GROWTH_SIZE = 21;

    // The three enumerated conditions get their types; the numbers stay
    // empty until the object gives them their defaults.
    Conditions();
    virtual ~Conditions() = default;
    Conditions(const Conditions&) = default;
    Conditions& operator=(const Conditions&) = default;

    // Wind speed 0 km/h, air and soil temperature 0 F, humidity 0 %, the
    // enumerated conditions without a member, no crop growth stage.
    void SetDefaults();

    VariableNumber GetWindSpeed() const { return m_windSpeed; }
    DefinedTypeValue GetWindDirection() const { return m_windDirection; }
    VariableNumber GetTemperature() const { return m_temperature; }
    DefinedTypeValue GetSkyCondition() const { return m_skyCondition; }
    VariableNumber GetHumidity() const { return m_humidity; }
    const char* GetCropGrowth() const { return m_cropGrowth; }
    VariableNumber GetSoilTemperature() const { return m_soilTemperature; }
    DefinedTypeValue GetSoilMoisture() const { return m_soilMoisture; }

    void SetWindSpeed(VariableNumber value) { m_windSpeed = value; }
    void SetWindDirection(DefinedTypeValue value) { m_windDirection = value; }
    void SetTemperature(VariableNumber value) { m_temperature = value; }
    void SetSkyCondition(DefinedTypeValue value) { m_skyCondition = value; }
    void SetHumidity(VariableNumber value) { m_humidity = value; }
    // Cut to 20 characters.
    void SetCropGrowth(std::string text);
    void SetSoilTemperature(VariableNumber value) { m_soilTemperature = value; }
    void SetSoilMoisture(DefinedTypeValue value) { m_soilMoisture = value; }

private:
    VariableNumber m_windSpeed;
    DefinedTypeValue m_windDirection;
    VariableNumber m_temperature;
    DefinedTypeValue m_skyCondition;
    VariableNumber m_humidity;
    char m_cropGrowth[CROP_GROWTH_SIZE];
    VariableNumber m_soilTemperature;
    DefinedTypeValue m_soilMoisture;
};
