#pragma once

#include <cstddef>
#include <cstdint>

// Device I/O control codes of the board's drivers. The program relies only on
// these codes, their inputs and their results; the simulated devices of this
// module answer them the way the board's drivers do.

// "PIO1:" digital I/O.
constexpr std::uint32_t IOCTL_PIO_GET_IGNITION = 0x80002004;  // out: u32, 1 = ignition off
constexpr std::uint32_t IOCTL_PIO_GET_INPUT = 0x8000200C;     // out: u32, the implement switch's input word
constexpr std::uint32_t IOCTL_PIO_SET_OUTPUT_A = 0x80002018;  // in: u32 0 or 1
constexpr std::uint32_t IOCTL_PIO_SET_OUTPUT_B = 0x8000201C;  // in: u32 0 or 1

// "GPT1:" general-purpose timer: the radar's pulse input. The start sequence
// sends the configuration steps, reads the timer clock once and starts the
// capture; the pulse frequency is the clock divided by the capture's value.
constexpr std::uint32_t IOCTL_GPT_CONFIGURE_A = 0x8000202C;   // in: u32 1
constexpr std::uint32_t IOCTL_GPT_CONFIGURE_B = 0x80002030;   // in: u32 2
constexpr std::uint32_t IOCTL_GPT_GET_CLOCK = 0x80002028;     // out: u32 timer clock
constexpr std::uint32_t IOCTL_GPT_CONFIGURE_C = 0x80002018;   // in: u32 1
constexpr std::uint32_t IOCTL_GPT_START_A = 0x80002008;
constexpr std::uint32_t IOCTL_GPT_START_B = 0x80002010;
constexpr std::uint32_t IOCTL_GPT_START_C = 0x80002020;
constexpr std::uint32_t IOCTL_GPT_STOP_A = 0x8000200C;
constexpr std::uint32_t IOCTL_GPT_STOP_B = 0x80002014;
constexpr std::uint32_t IOCTL_GPT_GET_DIVISOR = 0x80002024;   // out: u32, clock / this = pulses per second
constexpr std::uint32_t IOCTL_GPT_GET_COUNT = 0x80002034;     // out: u32 pulses since the count was set
constexpr std::uint32_t IOCTL_GPT_SET_COUNT = 0x80002038;     // in: u32 count

// "IGN1:" ignition controller.
constexpr std::uint32_t IOCTL_IGN_SET_WAKE_SOURCES = 0x80002008;  // in: u32 mask
constexpr std::uint32_t IOCTL_IGN_GET_WAKE_REASON = 0x8000200C;   // out: u32 reason
constexpr std::uint32_t IOCTL_IGN_READ_LOG = 0x8000201C;   // no buffer: bytes returned = log size; else the log
constexpr std::uint32_t IOCTL_IGN_CLEAR_LOG = 0x80002020;

// Wake-source mask bits and wake reasons of "IGN1:". Reason 1 asks the
// program to power off instead of resuming.
constexpr std::uint32_t IGN_WAKE_SOURCE_IGNITION = 0x2;
constexpr std::uint32_t IGN_WAKE_REASON_NONE = 0;
constexpr std::uint32_t IGN_WAKE_REASON_POWER_OFF = 1;
constexpr std::uint32_t IGN_WAKE_REASON_IGNITION = 2;

// "BKL1:" backlight: the power-management control with a device power state.
constexpr std::uint32_t IOCTL_POWER_SET = 0x002A1008;  // in: u32 device power state
constexpr std::uint32_t DEVICE_POWER_D0 = 0;           // full on
constexpr std::uint32_t DEVICE_POWER_D4 = 4;           // off

// "NRF1:" NOR flash; each takes one NorRequest as input.
constexpr std::uint32_t IOCTL_NOR_READ = 0x80002000;
constexpr std::uint32_t IOCTL_NOR_WRITE = 0x80002004;
constexpr std::uint32_t IOCTL_NOR_ERASE = 0x80002008;

// The request passed to "NRF1:". The buffer address is pointer width on this
// host; the other fields keep their order.
struct NorRequest {
    std::uint32_t flashOffset;
    void* buffer;
    std::uint32_t size;
};
static_assert(offsetof(NorRequest, flashOffset) == 0);
static_assert(offsetof(NorRequest, buffer) == 8);
static_assert(offsetof(NorRequest, size) == 16);
static_assert(sizeof(NorRequest) == 24);

// "CCD1:" CCD bus driver: 32-bit words in and out; messages of 1 to 30 bytes
// are written and read whole.
constexpr std::uint32_t IOCTL_CCD_STATUS = 4;       // out: status value (changes with bus traffic)
constexpr std::uint32_t IOCTL_CCD_RESET = 6;        // in: 0
constexpr std::uint32_t IOCTL_CCD_COUNTER_1 = 7;    // out: 16-bit counter
constexpr std::uint32_t IOCTL_CCD_COUNTER_2 = 8;
constexpr std::uint32_t IOCTL_CCD_COUNTER_3 = 9;
constexpr std::uint32_t IOCTL_CCD_RESTART = 10;     // in: 0
constexpr std::uint32_t IOCTL_CCD_ENABLE_ID = 11;   // in: message id
constexpr std::uint32_t IOCTL_CCD_DISABLE_ID = 12;  // in: message id
constexpr std::uint32_t IOCTL_CCD_DRIVER_WORD = 13; // out: a value
constexpr std::uint32_t CCD_MAX_MESSAGE = 30;
