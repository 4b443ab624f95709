// The snapshot's RLE8 encoder on frames of any size and content, in buffers of
// any size it accepts, checked by decoding its output independently: the
// decoded image must be the frame, and no call may fill its buffer.
#include "FuzzSupport.hpp"
#include "ScreenCapture/ScreenCapture.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Bitmap RLE8 as the file format defines it, bottom row first.
bool Decode(const std::vector<std::uint8_t>& code, std::uint32_t width, std::uint32_t height,
            std::vector<std::uint8_t>& image)
{
    image.assign(static_cast<std::size_t>(width) * height, 0);
    std::uint32_t x = 0;
    std::uint32_t row = 0;  // counted from the bottom
    std::size_t i = 0;
    auto put = [&](std::uint8_t value) {
        if (x >= width || row >= height)
            return false;
        image[static_cast<std::size_t>(height - 1 - row) * width + x++] = value;
        return true;
    };
    while (i + 1 < code.size()) {
        const std::uint8_t count = code[i];
        const std::uint8_t value = code[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                if (!put(value))
                    return false;
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return i == code.size();  // nothing may follow the end of the bitmap
        } else if (value == 2) {
            return false;  // the encoder never skips pixels
        } else {
            if (i + value > code.size())
                return false;
            for (int k = 0; k < value; ++k)
                if (!put(code[i + k]))
                    return false;
            i += value + (value & 1);
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    if (size < 4)
        return 0;
    const std::uint32_t width = 1 + data[0] % 64 + (data[1] & 1) * 200;
    const std::uint32_t height = 1 + data[1] % 16;
    const std::uint32_t stride = width + data[2] % 4;
    const std::uint32_t bufferSize = RLE8_MIN_BUFFER_SIZE + data[3] % 64;
    static std::vector<std::uint8_t> frame;
    frame.assign(static_cast<std::size_t>(stride) * height, 0);
    // The pixels: the rest of the input, repeated, with runs where it repeats a byte.
    for (std::size_t k = 0; k < frame.size() && size > 4; ++k)
        frame[k] = data[4 + k % (size - 4)];
    static const std::array<ScreenPaletteEntry, SCREEN_PALETTE_ENTRIES> palette{};
    CaptureScreenReset();
    if (CaptureScreenInit(frame.data(), width, stride, height, palette.data()) != SC_SUCCESS)
        fuzzsupport::Fail("a valid frame was refused");

    std::vector<std::uint8_t> code;
    std::vector<std::uint8_t> buffer(bufferSize, 0xCD);
    std::uint32_t x = 0;
    std::uint32_t y = height - 1;
    for (int calls = 0;; ++calls) {
        if (calls > 100000)
            fuzzsupport::Fail("the encoder does not end");
        std::uint32_t produced = 0;
        const int more = compressImageToRLE8(buffer.data(), bufferSize, &x, &y, &produced);
        if (produced >= bufferSize)
            fuzzsupport::Fail("a call filled its whole buffer");
        code.insert(code.end(), buffer.begin(), buffer.begin() + produced);
        if (more == 0)
            break;
    }
    std::vector<std::uint8_t> image;
    if (!Decode(code, width, height, image))
        fuzzsupport::Fail("the output is not well-formed RLE8");
    for (std::uint32_t row = 0; row < height; ++row)
        if (!std::equal(image.begin() + static_cast<std::ptrdiff_t>(row * width),
                        image.begin() + static_cast<std::ptrdiff_t>((row + 1) * width),
                        frame.begin() + static_cast<std::ptrdiff_t>(row * stride)))
            fuzzsupport::Fail("the decoded image differs from the frame");
    return 0;
}
