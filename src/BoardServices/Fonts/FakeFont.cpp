/*
 * Text layout with made-up metrics, so that expected widths and pixels can be worked out by hand
 * and no font file is read. The factory hands a copy of its metrics to each font it makes, so a
 * font does not depend on the factory staying alive. Measuring and drawing both step through a run
 * with Advance, which keeps the boxes drawn in line with the width reported.
 */
#include "Fonts/Font.hpp"

#include <algorithm>

namespace {

class FakeFont final : public Font {
public:
    // m_width is computed from m_horizontalSize, so the members must stay declared in this order.
    // A size of 384 gives (384 + 32) / 64 = 6 pixels.
    FakeFont(const FontRequest& request, const FakeFontMetrics& metrics)
        : m_metrics(metrics), m_height(request.height),
          m_horizontalSize(request.horizontalSize > 0 ? request.horizontalSize : request.height * 64),
          m_width((m_horizontalSize + 32) / 64)
    {
    }

    std::int32_t HorizontalSize() const override { return m_horizontalSize; }

    TextExtent Extent(const char16_t* text, std::size_t length) const override
    {
        TextExtent extent{0, m_height};
        for (std::size_t i = 0; i < length; ++i)
            extent.width += Advance(text, i);
        return extent;
    }

    void Draw(const char16_t* text, std::size_t length, std::int32_t x, std::int32_t y, std::uint8_t colour,
              const TextTarget& target) const override
    {
        const std::int32_t left = std::max(target.clipX, 0), top = std::max(target.clipY, 0);
        const std::int32_t right = std::min(target.clipX + target.clipWidth, target.width);
        const std::int32_t bottom = std::min(target.clipY + target.clipHeight, target.height);
        std::int64_t pen = x;
        for (std::size_t i = 0; i < length; ++i) {
            const std::int32_t advance = Advance(text, i);
            // The box follows the kerning: it starts where the pen stands
            // after the pair's adjustment.
            const std::int64_t start = pen + (advance - Width(text[i]));
            // A space still moves the pen below. The box leaves its last column and row unset, so
            // neighbouring boxes stay apart: width 6 and height 10 fill 5 x 9 pixels.
            if (text[i] != u' ' && target.pixels != nullptr)
                for (std::int64_t r = std::max<std::int64_t>(y, top); r < std::min<std::int64_t>(y + m_height - 1, bottom);
                     ++r)
                    for (std::int64_t c = std::max<std::int64_t>(start, left);
                         c < std::min<std::int64_t>(start + Width(text[i]) - 1, right); ++c)
                        target.pixels[r * target.stride + c] = colour;
            pen += advance;
        }
    }

private:
    std::int32_t Width(char16_t c) const
    {
        // The range test comes first because the table holds 128 entries. Zero or a negative entry
        // means the font's own width.
        return c < 128 && m_metrics.widths[c] > 0 ? m_metrics.widths[c] : m_width;
    }

    // The character's width, plus the kerning when it follows the pair's first.
    std::int32_t Advance(const char16_t* text, std::size_t i) const
    {
        // With width 6 and kerning -2, "AV" measures 6 + 4 = 10, while "VA" stays at 12.
        const bool kerned = i > 0 && text[i - 1] == m_metrics.kernFirst && text[i] == m_metrics.kernSecond;
        return Width(text[i]) + (kerned ? m_metrics.kerning : 0);
    }

    FakeFontMetrics m_metrics;
    std::int32_t m_height;
    std::int32_t m_horizontalSize;
    std::int32_t m_width;
};

class FakeFactory final : public FontFactory {
public:
    explicit FakeFactory(const FakeFontMetrics& metrics) : m_metrics(metrics) {}
    std::unique_ptr<Font> CreateFont(const FontRequest& request) override
    {
        // The same refusal as the FreeType factory gives for a height that is not positive.
        if (request.height <= 0)
            return nullptr;
        return std::make_unique<FakeFont>(request, m_metrics);
    }

private:
    FakeFontMetrics m_metrics;
};

}  // namespace

std::unique_ptr<FontFactory> MakeFakeFontFactory(const FakeFontMetrics& metrics)
{
    return std::make_unique<FakeFactory>(metrics);
}
