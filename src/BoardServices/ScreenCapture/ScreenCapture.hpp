#pragma once

#include <cstdint>

#include "OSWrapper/StatusCodes.hpp"

// Writes the screen's frame buffer of 8-bit palette indexes as an RLE8
// compressed bitmap file. The terminal's graphics start-up hands over its back
// buffer once; a snapshot or a debug dump then captures it into a file.

// One colour as the graphics layer keeps it.
struct ScreenPaletteEntry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t flags;
};
static_assert(sizeof(ScreenPaletteEntry) == 4);

constexpr std::uint32_t SCREEN_PALETTE_ENTRIES = 256;

// The bitmap file's two headers, as written (little-endian on every host).
constexpr std::uint32_t BMP_FILE_HEADER_SIZE = 14;
constexpr std::uint32_t BMP_INFO_HEADER_SIZE = 40;
constexpr std::uint32_t BMP_PALETTE_SIZE = SCREEN_PALETTE_ENTRIES * 4;
constexpr std::uint32_t BMP_PIXEL_DATA_OFFSET = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE + BMP_PALETTE_SIZE;
static_assert(BMP_PIXEL_DATA_OFFSET == 1078);

// The least buffer compressImageToRLE8 accepts: the longest absolute run with
// its pad byte, an end of line and the end of the bitmap, plus one byte (a
// call never fills its buffer to the last byte). A smaller buffer could never
// take a long absolute run, so a caller looping on "buffer full" would spin.
constexpr std::uint32_t RLE8_MIN_BUFFER_SIZE = 263;

// Stores the frame buffer (8-bit pixels, top row first; stride bytes per row)
// and its 256-entry palette. 37 (SC_PARAMETER_ERROR) for any zero or null
// argument, else 0. The buffer must stay valid for the rest of the run.
StatusCode CaptureScreenInit(const std::uint8_t* frameBuffer, std::uint32_t width, std::uint32_t stride,
                             std::uint32_t height, const ScreenPaletteEntry* palette);

// Encodes the stored frame buffer as RLE8 bitmap data (bottom row first) into
// buffer, going on from (currX, currY) and moving them on; bytesReturned gets
// the bytes produced. Returns 1 when the buffer is full (call again with a
// fresh one), 0 when the image is complete or the arguments are refused.
// Start with currX 0 and currY height - 1. A call never writes size bytes or
// more: at most size - 1.
int compressImageToRLE8(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* currX, std::uint32_t* currY,
                        std::uint32_t* bytesReturned);

// An 8-bit image of palette indexes, top row first, stride bytes per row.
struct RLE8Image {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t stride;
    std::uint32_t height;
};

// As above, over that image instead of the stored frame buffer: for a
// drawing surface that is not what the window shows.
int compressImageToRLE8(const RLE8Image& image, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* currX,
                        std::uint32_t* currY, std::uint32_t* bytesReturned);

// Writes the screen into a new bitmap file at hostPath (a host path; callers
// translate the device's paths). 37 for a null path or when the file cannot be
// created; 0 otherwise, also when nothing was captured because
// CaptureScreenInit has not been called yet.
StatusCode CaptureScreenToFile(const char* hostPath);

// The frame buffer's owner draws whole frames under its own lock; a capture
// takes it through this hook so that a file never mixes two frames. Null
// (the default) captures unlocked.
using CaptureFrameLock = void (*)(bool lock);
void CaptureScreenSetFrameLock(CaptureFrameLock lock);

// Forgets the stored frame buffer, as before CaptureScreenInit (tests).
void CaptureScreenReset();
