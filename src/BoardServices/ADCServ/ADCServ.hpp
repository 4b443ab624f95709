#pragma once

#include <cstdint>

// The board's analogue inputs, sampled by the CAN co-processor: the program's
// input ids are mapped to the co-processor's channels and the raw samples
// scaled to hundredths of a volt (or of a degree Celsius).

enum ADCInputId : std::uint32_t {
    ADCIN_VCAN_HI = 0,
    ADCIN_VCAN_LO = 1,
    ADCIN_ICAN_HI = 2,
    ADCIN_ICAN_LO = 3,
    ADCIN_CCD_HI = 8,
    ADCIN_CCD_LO = 9,
    ADCIN_PWR_UNSWITCHED = 10,
    ADCIN_PWR_SWITCHED = 11,
    ADCIN_TEMPERATURE = 15,
    ADCIN_AUDIO = 18,
    ADCIN_COMM_MODE = 19,
    ADCIN_CPOL = 20,
    ADCIN_CPHASE = 21,
};

constexpr std::uint32_t ADC_NUM_INPUTS = 13;
constexpr std::uint32_t ADC_INVALID_CHANNEL = 22;
constexpr std::int16_t ADC_NO_TEMPERATURE_OVERRIDE = static_cast<std::int16_t>(0x8000);

struct ADCInputRow {
    std::uint32_t id;
    const char* name;
    std::uint32_t channel;
    float slope;
    float offset;
    float multiplier;
};
// The 13 rows in table order.
extern const ADCInputRow ADCInputTable[ADC_NUM_INPUTS];

// Reads one raw 16-bit sample of a co-processor channel; false on failure.
using ADCRawReader = bool (*)(std::uint32_t channel, std::uint16_t* raw);
// Replaces the reader (nullptr: the controller service's raw-analogue input,
// the default); returns the old one.
ADCRawReader ADC_SetRawReader(ADCRawReader reader);

std::uint32_t ADC_Init();
std::uint32_t ADC_Exit();
bool ADC_IsReady();
// 0 with the scaled value; 1 when not ready or the raw read fails; 2 for no
// output or an id that is not in the table.
std::uint32_t ADC_ReadInput(std::uint32_t id, std::int16_t* value);
std::uint32_t ADC_InputToChannel(std::uint32_t id);
// Debug command adcServSetTemp: tenths of a degree, returned as the
// temperature (in hundredths) from now on.
void ADC_SetTemperatureOverride(std::int32_t tenths);
// Back to the measured temperature.
void ADC_ClearTemperatureOverride();
void ADC_Show();
