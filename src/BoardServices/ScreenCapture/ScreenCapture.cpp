/*
 * Writes the 8-bit frame buffer to disk as an RLE8-compressed BMP file. CaptureScreenInit stores
 * the buffer's address, its dimensions and a converted palette; CaptureScreenToFile then pulls
 * compressed chunks from compressImageToRLE8 until it reports the end, and fills in the headers
 * last, when the data size is known. The encoder is resumable: its position lives in the caller's
 * currX and currY. One mutex guards the stored state, while an optional hook holds the frame still
 * during encoding.
 */
#include "ScreenCapture/ScreenCapture.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>

#include "OSWrapper/DebugPrint.hpp"

namespace {

// Run lengths are stored in a single byte, so longer runs are split.
constexpr std::uint32_t kMaxRun = 255;
// Must exceed the largest single packet with its end marks, 2 + 255 + 1 + 4 = 262 bytes. A packet
// that did not fit an empty chunk would make the encoder return 1 with no progress, over and over.
constexpr std::uint32_t kChunkSize = 1024;

struct CaptureState {
    // Not owned: the buffer must stay valid for as long as captures may read it. Null means that
    // nothing has been set up.
    const std::uint8_t* frameBuffer = nullptr;
    std::uint32_t width = 0;
    std::uint32_t stride = 0;
    std::uint32_t height = 0;
    // File order: blue, green, red, 0.
    std::array<std::uint8_t, BMP_PALETTE_SIZE> palette{};
};

std::mutex g_stateLock;  // guards g_state; the pixels are read under the frame lock
CaptureState g_state;
std::atomic<CaptureFrameLock> g_frameLock{nullptr};

// Returns a copy, so the mutex is held only for the copying and not while pixels are encoded or a
// file is written.
CaptureState State()
{
    std::lock_guard<std::mutex> guard(g_stateLock);
    return g_state;
}

// The two headers of the file, in file order.
#pragma pack(push, 1)
struct BmpHeaders {
    // Packing removes the two bytes of padding that would otherwise follow this field and move
    // fileSize from offset 2 to 4. The assertions below pin the offsets, because Serialise uses
    // them as file positions.
    std::uint16_t signature;
    std::uint32_t fileSize;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t pixelDataOffset;
    std::uint32_t headerSize;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t imageSize;
    std::int32_t horizontalResolution;
    std::int32_t verticalResolution;
    std::uint32_t coloursUsed;
    std::uint32_t importantColours;
};
#pragma pack(pop)
static_assert(sizeof(BmpHeaders) == BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE);
static_assert(offsetof(BmpHeaders, fileSize) == 2);
static_assert(offsetof(BmpHeaders, reserved1) == 6);
static_assert(offsetof(BmpHeaders, reserved2) == 8);
static_assert(offsetof(BmpHeaders, pixelDataOffset) == 10);
static_assert(offsetof(BmpHeaders, headerSize) == 14);
static_assert(offsetof(BmpHeaders, width) == 18);
static_assert(offsetof(BmpHeaders, height) == 22);
static_assert(offsetof(BmpHeaders, planes) == 26);
static_assert(offsetof(BmpHeaders, bitsPerPixel) == 28);
static_assert(offsetof(BmpHeaders, compression) == 30);
static_assert(offsetof(BmpHeaders, imageSize) == 34);
static_assert(offsetof(BmpHeaders, horizontalResolution) == 38);
static_assert(offsetof(BmpHeaders, verticalResolution) == 42);
static_assert(offsetof(BmpHeaders, coloursUsed) == 46);
static_assert(offsetof(BmpHeaders, importantColours) == 50);

constexpr std::uint32_t BI_RLE8 = 1;

template <typename T>
void PutLE(std::uint8_t* out, std::size_t offset, T value)
{
    // Writes the low byte first whatever the host's byte order: 0x4D42 comes out as 42 4D, the
    // letters "BM". Signed values keep their two's complement bits.
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, sizeof(BmpHeaders)> Serialise(const BmpHeaders& h)
{
    std::array<std::uint8_t, sizeof(BmpHeaders)> out{};
// Takes the offset and the width from the field itself, so the two cannot drift apart.
#define NRV_PUT(field) PutLE(out.data(), offsetof(BmpHeaders, field), h.field)
    NRV_PUT(signature);
    NRV_PUT(fileSize);
    NRV_PUT(reserved1);
    NRV_PUT(reserved2);
    NRV_PUT(pixelDataOffset);
    NRV_PUT(headerSize);
    NRV_PUT(width);
    NRV_PUT(height);
    NRV_PUT(planes);
    NRV_PUT(bitsPerPixel);
    NRV_PUT(compression);
    NRV_PUT(imageSize);
    NRV_PUT(horizontalResolution);
    NRV_PUT(verticalResolution);
    NRV_PUT(coloursUsed);
    NRV_PUT(importantColours);
#undef NRV_PUT
    return out;
}

}  // namespace

StatusCode CaptureScreenInit(const std::uint8_t* frameBuffer, std::uint32_t width, std::uint32_t stride,
                             std::uint32_t height, const ScreenPaletteEntry* palette)
{
    // A stride below the width would make rows overlap and the encoder read
    // past the buffer's end.
    if (frameBuffer == nullptr || width == 0 || stride == 0 || height == 0 || palette == nullptr || stride < width) {
        DebugPrintf("CaptureScreenInit: ERROR - invalid param.");
        return SC_PARAMETER_ERROR;
    }
    // Filled in completely before the mutex is taken, so a reader gets either the old setup or the
    // new one, not a mixture. The palette is copied, but the pixels are only pointed to.
    CaptureState state;
    state.frameBuffer = frameBuffer;
    state.width = width;
    state.stride = stride;
    state.height = height;
    for (std::uint32_t i = 0; i < SCREEN_PALETTE_ENTRIES; ++i) {
        state.palette[i * 4 + 0] = palette[i].blue;
        state.palette[i * 4 + 1] = palette[i].green;
        state.palette[i * 4 + 2] = palette[i].red;
        state.palette[i * 4 + 3] = 0;
    }
    std::lock_guard<std::mutex> guard(g_stateLock);
    g_state = state;
    return SC_SUCCESS;
}

void CaptureScreenSetFrameLock(CaptureFrameLock lock) { g_frameLock = lock; }

// Forgets the frame buffer, after which CaptureScreenToFile answers that the system is not ready.
// The frame lock hook stays installed.
void CaptureScreenReset()
{
    std::lock_guard<std::mutex> guard(g_stateLock);
    g_state = CaptureState{};
}

int compressImageToRLE8(std::uint8_t* buffer, std::uint32_t size, std::uint32_t* currX, std::uint32_t* currY,
                        std::uint32_t* bytesReturned)
{
    const CaptureState s = State();
    return compressImageToRLE8(RLE8Image{s.frameBuffer, s.width, s.stride, s.height}, buffer, size, currX, currY,
                               bytesReturned);
}

// Encodes from *currX, *currY until the buffer is full or the image ends. Returns 1 when there is
// more, with the position moved to the next pixel, and 0 at the end or on bad arguments. Start at
// x 0 in the last row, since a BMP stores rows bottom-up and y counts down to 0.
int compressImageToRLE8(const RLE8Image& s, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* currX,
                        std::uint32_t* currY, std::uint32_t* bytesReturned)
{
    if (buffer == nullptr || size < RLE8_MIN_BUFFER_SIZE) {
        DebugPrintf("DESIGN ERROR - invalid buffer (%p size=%d) in compressImageToRLE8().\n",
                    static_cast<void*>(buffer), static_cast<int>(size));
        if (bytesReturned != nullptr)
            *bytesReturned = 0;
        return 0;
    }
    if (currX == nullptr || currY == nullptr || bytesReturned == nullptr) {
        DebugPrintf("DESIGN ERROR - parameter error (currX=%p, currY=%p, bytesReturned=%p) in compressImageToRLE8().\n",
                    static_cast<void*>(currX), static_cast<void*>(currY), static_cast<void*>(bytesReturned));
        if (bytesReturned != nullptr)
            *bytesReturned = 0;
        return 0;
    }
    *bytesReturned = 0;
    if (s.pixels == nullptr || s.stride < s.width)
        return 0;
    if (*currX >= s.width || *currY >= s.height) {
        DebugPrintf("DESIGN ERROR - parameter error (currX=%p, currY=%p, bytesReturned=%p) in compressImageToRLE8().\n",
                    static_cast<void*>(currX), static_cast<void*>(currY), static_cast<void*>(bytesReturned));
        return 0;
    }

    const std::uint32_t w = s.width;
    std::uint32_t n = 0;
    for (;;) {
        const std::uint32_t y = *currY;
        const std::uint32_t x = *currX;
        const std::uint8_t* row = s.pixels + static_cast<std::size_t>(y) * s.stride;

        // The defaults cover the last pixel of a row, which has no neighbour and goes out as a run
        // of one.
        bool encoded = true;
        std::uint32_t length = 1;
        if (x + 1 < w) {
            if (row[x + 1] == row[x]) {
                length = 2;
                while (x + length < w && length < kMaxRun && row[x + length] == row[x])
                    ++length;
            } else {
                // Absolute codes need at least 3 pixels (0, 1 and 2 are escapes),
                // and a pair of equal pixels is cheaper as an encoded run.
                length = 2;
                // Extends the literal until two neighbours are equal, then gives back the first of
                // that pair. For 1 2 3 4 4 it stops at length 3, giving 00 03 01 02 03 00, and the
                // next round encodes 02 04.
                while (x + length < w && length < kMaxRun) {
                    if (row[x + length] == row[x + length - 1]) {
                        --length;
                        break;
                    }
                    ++length;
                }
                if (length < 3)
                    length = 1;
                else
                    encoded = false;
            }
        }

        const bool endsRow = x + length == w;
        // A literal needs its two-byte prefix, its pixels and a padding byte if odd: 3 pixels take
        // 6 bytes. The end marks are included so that a packet and its marks land in the same
        // chunk.
        std::uint32_t needed = encoded ? 2 : 2 + length + (length & 1u);
        if (endsRow)
            needed += y == 0 ? 4 : 2;
        // Checked before anything is written or the position moves, so the next call produces this
        // same packet at the start of a fresh buffer.
        if (n + needed >= size) {
            *bytesReturned = n;
            return 1;
        }

        if (encoded) {
            buffer[n++] = static_cast<std::uint8_t>(length);
            buffer[n++] = row[x];
        } else {
            buffer[n++] = 0;
            buffer[n++] = static_cast<std::uint8_t>(length);
            for (std::uint32_t i = 0; i < length; ++i)
                buffer[n++] = row[x + i];
            // RLE8 requires literal data to fill whole 16-bit words.
            if (length & 1u)
                buffer[n++] = 0;
        }

        if (!endsRow) {
            *currX = x + length;
            continue;
        }
        buffer[n++] = 0;  // end of line
        buffer[n++] = 0;
        *currX = 0;
        if (y == 0) {
            buffer[n++] = 0;  // end of bitmap
            buffer[n++] = 1;
            *bytesReturned = n;
            // The position is now 0, 0, which is still a valid pixel, so the caller must stop on
            // the return value and not on the position.
            return 0;
        }
        *currY = y - 1;
    }
}

StatusCode CaptureScreenToFile(const char* hostPath)
{
    const CaptureState s = State();
    if (hostPath == nullptr) {
        DebugPrintf("CaptureScreenToFile: ERROR - couldn't open file '%s'\n", "");
        return SC_PARAMETER_ERROR;
    }
    if (s.frameBuffer == nullptr) {
        DebugPrintf("CaptureScreenToFile: System not ready for screen captures yet.\n");
        // Not being set up counts as success, and no file is created.
        return SC_SUCCESS;
    }
    std::FILE* file = std::fopen(hostPath, "wb");
    if (file == nullptr) {
        DebugPrintf("CaptureScreenToFile: ERROR - couldn't open file '%s'\n", hostPath);
        return SC_PARAMETER_ERROR;
    }
    DebugPrintf("******* Screen Capture Begin (%s) *******\n", hostPath);

    bool ok = true;
    // Reserves the header space with zeros, because the file and image sizes are unknown until the
    // pixels have been encoded.
    const std::array<std::uint8_t, sizeof(BmpHeaders)> placeholder{};
    ok = ok && std::fwrite(placeholder.data(), 1, placeholder.size(), file) == placeholder.size();
    ok = ok && std::fwrite(s.palette.data(), 1, s.palette.size(), file) == s.palette.size();

    // A buffer per call: a snapshot and a dump may capture at the same time.
    std::array<std::uint8_t, kChunkSize> chunk;
    std::uint32_t x = 0;
    std::uint32_t y = s.height - 1;
    std::uint32_t dataBytes = 0;
    int more = 1;
    // Loaded once, so the same function is called to lock and to unlock even if the hook is
    // replaced meanwhile.
    const CaptureFrameLock frameLock = g_frameLock.load();
    if (frameLock != nullptr)
        frameLock(true);
    // A failed write ends the loop instead of returning, so the unlock below is still reached.
    while (ok && more == 1) {
        std::uint32_t produced = 0;
        more = compressImageToRLE8(chunk.data(), kChunkSize, &x, &y, &produced);
        ok = std::fwrite(chunk.data(), 1, produced, file) == produced;
        dataBytes += produced;
    }
    if (frameLock != nullptr)
        frameLock(false);

    BmpHeaders h{};
    h.signature = 0x4D42;  // "BM"
    h.fileSize = dataBytes + BMP_PIXEL_DATA_OFFSET;
    h.pixelDataOffset = BMP_PIXEL_DATA_OFFSET;
    h.headerSize = BMP_INFO_HEADER_SIZE;
    h.width = static_cast<std::int32_t>(s.width);
    h.height = static_cast<std::int32_t>(s.height);  // positive: bottom-up
    h.planes = 1;
    h.bitsPerPixel = 8;
    h.compression = BI_RLE8;
    h.imageSize = dataBytes;
    h.horizontalResolution = 1;
    h.verticalResolution = 1;
    h.coloursUsed = SCREEN_PALETTE_ENTRIES;
    h.importantColours = SCREEN_PALETTE_ENTRIES;
    const auto bytes = Serialise(h);
    ok = ok && std::fseek(file, 0, SEEK_SET) == 0;
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after an earlier error, and its own result counts
    // because buffered data may fail to reach the disk only then.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        // A half-written picture would pass for a capture; leave none.
        std::remove(hostPath);
        DebugPrintf("CaptureScreenToFile: ERROR - couldn't write file '%s'\n", hostPath);
        return SC_FILE_WRITE_ERROR;
    }
    DebugPrintf("******* Screen Capture End *******\n");
    return SC_SUCCESS;
}
