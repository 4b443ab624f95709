/*
 * Turns an analogue input id into a reading in hundredths. ADC_ReadInput finds the id's row in the
 * table, fetches a raw sample of that row's channel through the current reader and scales it with
 * the row's factors. A temperature override short-circuits this path before the reader is called.
 * Ready flag, override and reader are separate atomics, and reads are refused until ADC_Init has
 * run. ADC_Exit clears just the ready flag, so an override or a replaced reader outlives it.
 */
#include "ADCServ/ADCServ.hpp"

#include <algorithm>
#include <atomic>

#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

const ADCInputRow ADCInputTable[ADC_NUM_INPUTS] = {
    {ADCIN_VCAN_HI, "ADCIN_VCAN_HI", 0, 0.0064458190f, 0.0f, 100.0f},
    {ADCIN_VCAN_LO, "ADCIN_VCAN_LO", 1, 0.0064458190f, 0.0f, 100.0f},
    {ADCIN_ICAN_HI, "ADCIN_ICAN_HI", 2, 0.0064458190f, 0.0f, 100.0f},
    {ADCIN_ICAN_LO, "ADCIN_ICAN_LO", 3, 0.0064458190f, 0.0f, 100.0f},
    {ADCIN_CCD_HI, "ADCIN_CCD_HI", 11, 0.0193359368f, 0.0f, 100.0f},
    {ADCIN_CCD_LO, "ADCIN_CCD_LO", 12, 0.0193359368f, 0.0f, 100.0f},
    {ADCIN_PWR_UNSWITCHED, "ADCIN_PWR_UNSWITCHED", 8, 0.0507053509f, 0.4f, 100.0f},
    {ADCIN_PWR_SWITCHED, "ADCIN_PWR_SWITCHED", 9, 0.0507043973f, 0.0f, 100.0f},
    {ADCIN_TEMPERATURE, "ADCIN_TEMPERATURE", 7, 0.0032226562f, -0.5f, 10000.0f},
    {ADCIN_AUDIO, "ADCIN_AUDIO", 10, 0.0370846502f, 0.0f, 100.0f},
    {ADCIN_COMM_MODE, "ADCIN_COMM_MODE", 4, 0.0032226562f, 0.0f, 100.0f},
    {ADCIN_CPOL, "ADCIN_CPOL", 5, 0.0032226562f, 0.0f, 100.0f},
    {ADCIN_CPHASE, "ADCIN_CPHASE", 6, 0.0032226562f, 0.0f, 100.0f},
};

namespace {

constexpr std::uint32_t kMaxInputId = 21;
constexpr std::uint32_t kNotReady = 1;
constexpr std::uint32_t kBadInput = 2;

std::atomic<bool> g_ready{false};
std::atomic<std::int16_t> g_temperatureOverride{ADC_NO_TEMPERATURE_OVERRIDE};
// The co-processor's samples come through its controller service, which the
// ISO 11783 stack opens at board start.
bool ReadThroughControllerService(std::uint32_t channel, std::uint16_t* raw)
{
    return InfineonServGetRawADCInput(channel, raw) == 0;
}

std::atomic<ADCRawReader> g_reader{&ReadThroughControllerService};

const ADCInputRow* FindRow(std::uint32_t id, std::uint32_t* rowNumber = nullptr)
{
    // The ids have gaps (3 is followed by 8), so the id cannot serve as the row index and the
    // table is searched.
    for (std::uint32_t i = 0; i < ADC_NUM_INPUTS; ++i)
        if (ADCInputTable[i].id == id) {
            if (rowNumber)
                *rowNumber = i;
            return &ADCInputTable[i];
        }
    return nullptr;
}

std::int16_t Scale(const ADCInputRow& row, std::uint16_t raw)
{
    // The converter's 10 significant bits are the top of the 16-bit sample.
    // Computed in single precision, as the board's code does, so the results
    // match its truncation to the hundredth.
    const float counts = static_cast<float>(raw >> 6);
    // Switched power at 98 counts: 98 x 0.0507 is 4.969, times 100 is 496.9, cut to 496. The
    // largest result, temperature at 1023 counts, is 27967 and still fits 16 bits.
    const float value = (counts * row.slope + row.offset) * row.multiplier;
    return static_cast<std::int16_t>(value);
}

}  // namespace

ADCRawReader ADC_SetRawReader(ADCRawReader reader)
{
    return g_reader.exchange(reader != nullptr ? reader : &ReadThroughControllerService);
}

std::uint32_t ADC_Init()
{
    g_ready = true;
    return SC_SUCCESS;
}

std::uint32_t ADC_Exit()
{
    g_ready = false;
    return SC_SUCCESS;
}

bool ADC_IsReady()
{
    std::uint16_t raw = 0;
    // Being ready takes a real sample of channel 0; before ADC_Init the reader is not called at
    // all.
    return g_ready && g_reader.load()(0, &raw);
}

std::uint32_t ADC_ReadInput(std::uint32_t id, std::int16_t* value)
{
    if (!g_ready)
        return kNotReady;
    const ADCInputRow* row = id > kMaxInputId ? nullptr : FindRow(id);
    if (value == nullptr || row == nullptr)
        return kBadInput;
    // Loaded once, so the value tested is the value returned even if another thread clears the
    // override in between.
    const std::int16_t override = g_temperatureOverride.load();
    if (id == ADCIN_TEMPERATURE && override != ADC_NO_TEMPERATURE_OVERRIDE) {
        *value = override;
        return SC_SUCCESS;
    }
    std::uint16_t raw = 0;
    if (!g_reader.load()(row->channel, &raw))
        return kNotReady;
    *value = Scale(*row, raw);
    return SC_SUCCESS;
}

std::uint32_t ADC_InputToChannel(std::uint32_t id)
{
    const ADCInputRow* row = FindRow(id);
    return row != nullptr ? row->channel : ADC_INVALID_CHANNEL;
}

void ADC_SetTemperatureOverride(std::int32_t tenths)
{
    // Kept inside what the 16-bit hundredths can hold, so a typing slip gives
    // an extreme temperature rather than one of the wrong sign; 0x8000 itself
    // is never a multiple of ten and cannot be set by accident.
    const std::int32_t hundredths = std::clamp(tenths, -3276, 3276) * 10;
    g_temperatureOverride = static_cast<std::int16_t>(hundredths);
    DebugPrintf("New Temperature = %.2f C\n", hundredths * 0.01);
}

void ADC_ClearTemperatureOverride()
{
    g_temperatureOverride = ADC_NO_TEMPERATURE_OVERRIDE;
}

void ADC_Show()
{
    DebugPrintf("Current Analog Input values:\n");
    for (std::uint32_t i = 0; i < ADC_NUM_INPUTS; ++i) {
        std::int16_t value = 0;
        if (ADC_ReadInput(ADCInputTable[i].id, &value) != SC_SUCCESS)
            continue;
        // The printed id is the row number, not the input id: temperature shows as 08 although its
        // id is 15.
        if (ADCInputTable[i].id == ADCIN_TEMPERATURE)
            DebugPrintf("  %s: id=%02d, value=%.2f C\n", ADCInputTable[i].name, static_cast<int>(i), value * 0.01);
        else
            DebugPrintf("  %s: id=%02d, value=%.2f V\n", ADCInputTable[i].name, static_cast<int>(i), value * 0.01);
    }
}
