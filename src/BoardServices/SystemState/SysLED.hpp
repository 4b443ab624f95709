#pragma once

#include <cstdint>

// The two-colour system LED on the outputs of "PIO1:". Colour 0 lights output
// B, colour 1 output A, colour 2 both. The LED task "SSLEDServ" owns the LED;
// these calls only post commands to its queue "LEDServQ".

constexpr std::uint32_t LED_COLOR_B = 0;
constexpr std::uint32_t LED_COLOR_A = 1;
constexpr std::uint32_t LED_COLOR_BOTH = 2;

// 0, or 81 (SC_FAIL) when the driver, the queue or the task cannot be set up.
std::uint32_t SysLED_Init();
void SysLED_Exit();
// 0, or 81 before SysLED_Init, for a colour above 2, or when the send fails.
std::uint32_t SysLED_SetOnOff(bool on);
std::uint32_t SysLED_SetColor(std::uint32_t colour);
// 0 stops blinking.
std::uint32_t SysLED_SetBlink(std::uint32_t periodMs);
