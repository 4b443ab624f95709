#pragma once

#include <cstdint>

// The LCD service: the task "LCDServ" ramps the backlight brightness in steps
// of at most 5 percent every 50 ms (or jumps, when asked to be immediate) and
// switches the backlight on and off. Commands reach it through "LCDServQ".

// 0, or 1 when the backlight, the queue or the task cannot be set up. When
// already running it only refreshes the current percent from the backlight.
std::uint32_t LCD_Init();
void LCD_Exit();
// 0; 1 before LCD_Init; 2 for a percent above 100; 3 when the send fails.
std::uint32_t LCD_SetBrightness(std::uint32_t percent, bool immediate);
// 0; 1 before LCD_Init; 2 for a value other than 0 or 1; 3 when the send fails.
std::uint32_t LCD_SetOnOff(std::uint32_t onFlag);
std::uint32_t LCD_GetBrightness();
// False while a ramp runs.
bool LCD_IsBrightnessSettled();
std::uint32_t LCD_BacklightOn();
std::uint32_t LCD_BacklightOff();
