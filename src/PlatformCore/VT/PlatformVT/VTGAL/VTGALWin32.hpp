#pragma once

#include "MessageLibrary/VTRect.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class Font;
class FontFactory;

struct VTPoint {
    std::int32_t x;
    std::int32_t y;
};

// One drawing surface of the terminal: 8-bit palette indexes, rows top-down,
// each row width rounded up to 4 bytes. The back buffer is one 800 x 480
// surface; picture graphics, fill patterns and map layers are others.
//
// Pixel primitives clip to the pixel clip; text clips to the text clip (both
// set by SetClipRect, only the pixel clip by SetPixelClipRect). No primitive
// reads or writes outside a surface, whatever it is given. A surface without
// pixels (before a successful Create) logs the primitive's line and draws
// nothing. Surfaces are not thread-safe: the render thread draws into the back
// buffer while it holds LockBackBuffer.
class VTGALWin32 {
public:
    VTGALWin32() = default;
    virtual ~VTGALWin32() = default;
    VTGALWin32(const VTGALWin32&) = delete;
    VTGALWin32& operator=(const VTGALWin32&) = delete;
    VTGALWin32(VTGALWin32&&) = default;
    VTGALWin32& operator=(VTGALWin32&&) = default;

    // Once per program, before the first surface and after the last.
    static void InitializeShared();
    static void DestroyShared();

    // (Re)creates the pixels (0 counts as 1) and copies stride x height bytes
    // of initialPixels when given; false (and no pixels) when it cannot.
    bool Create(std::int32_t width, std::int32_t height, const std::uint8_t* initialPixels = nullptr);
    bool IsValid() const { return m_pixels != nullptr; }
    std::int32_t GetWidth() const { return m_width; }
    std::int32_t GetHeight() const { return m_height; }
    std::int32_t GetStride() const { return m_stride; }
    std::uint8_t* GetPixels() { return m_pixels.get(); }
    const std::uint8_t* GetPixels() const { return m_pixels.get(); }
    // The pixel, or 0 outside the surface.
    std::uint8_t GetPixel(std::int32_t x, std::int32_t y) const;

    void SetClipRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void SetPixelClipRect(const VTRect& clip);
    void IntersectPixelClipRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    const VTRect& GetClipRect() const { return m_clip; }
    const VTRect& GetTextClipRect() const { return m_textClip; }

    // The back buffer's lock: true waits for it, false gives it back.
    static void LockBackBuffer(bool lock);
    // Copies a rectangle of a surface into the window's frame buffer under its
    // draw lock and marks just that rectangle for the next paint. False when
    // no frame buffer is registered or nothing lies inside both.
    static bool BlitToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             const VTGALWin32& source, std::int32_t sourceX, std::int32_t sourceY);

    // --- Pixels, fills, blends, blits ---

    bool Point(std::uint8_t colour, std::int32_t x, std::int32_t y);
    // With a pattern surface anchored at the surface origin: pixel (x, y)
    // takes pattern pixel (x mod pattern width, y mod pattern height).
    void FillRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  const VTGALWin32* pattern = nullptr);
    void AlphaBlendRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Sets the pixels whose x + y is odd.
    void DitherRect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Rows of the surface's width, each rounded up to 4 bytes, from the top
    // left; size is the buffer's length, which must cover every row.
    void Blit(const std::uint8_t* buffer, std::size_t size);
    void Blit(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const VTGALWin32& source,
              std::int32_t sourceX, std::int32_t sourceY, bool transparent = false, std::uint8_t key = 0);
    // Nearest-sample scaling in 16.16 steps; samples outside the source are
    // skipped.
    void StretchBlit(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const VTGALWin32& source,
                     std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth, std::int32_t sourceHeight,
                     bool transparent = false, std::uint8_t key = 0);

    // --- Lines, outlines and borders ---

    // Line art: 32 bits read from bit 31, one bit per width pixels; -1 solid,
    // 0 nothing. The width grows right and down from the centre line.
    void Line(std::uint8_t colour, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
              std::int32_t width, std::uint32_t art);
    // Suppression bits: 1 top, 2 right, 4 bottom, 8 left.
    void Rect(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
              std::int32_t lineWidth, std::uint32_t art, std::uint32_t suppression);
    void Polyline(std::uint8_t colour, std::int32_t offsetX, std::int32_t offsetY, std::int32_t count,
                  const VTPoint* points, bool closed, std::int32_t width, std::uint32_t art);
    void BevelFrame(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void ButtonBorder(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void ButtonBorderLatched(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height);
    // Clips a centre line to the clip edges; false when nothing of it is left.
    bool ClipLine(std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) const;

    // --- Ellipses and arcs ---

    // Angles in degrees, counter-clockwise from the positive x axis with y
    // growing upwards. Types: 0 closed ellipse, 1 open arc, 2 closed segment
    // (arc and two radii), 3 closed section (arc and chord). Options: bit 0
    // outline, bit 1 fill. Ellipse line art is read from bit 0, one bit per
    // width points of the walk.
    void Ellipse(std::uint8_t lineColour, std::uint8_t fillColour, std::int32_t x, std::int32_t y,
                 std::int32_t width, std::int32_t height, double startAngle, double endAngle, int type,
                 std::uint32_t options, std::int32_t lineWidth, std::uint32_t art,
                 const VTGALWin32* pattern = nullptr);
    void ArchedBarGraphBorder(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, double startAngle, double endAngle, std::int32_t borderWidth);
    // The straight line closing an arched border of that width at an angle.
    void ArcEndLine(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    double angle, std::int32_t borderWidth);
    void RadialTicks(std::uint8_t colour, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::int32_t count, std::int32_t length, double startAngle, double endAngle);
    // The point at a parametric angle (degrees), offsets truncated toward 0.
    static VTPoint GetEllipsePoint(std::int32_t centreX, std::int32_t centreY, std::int32_t width,
                                   std::int32_t height, double angle);
    // The parametric angle of the ellipse point seen at a polar angle.
    static double ToEllipseAngle(std::int32_t width, std::int32_t height, double angle);
    static VTPoint GetEllipsePointAtAngle(std::int32_t centreX, std::int32_t centreY, std::int32_t width,
                                          std::int32_t height, double angle);

    // --- Triangles, polygons, line sampling ---

    // Rows from the top vertex up to but not including the bottom one; spans
    // from the left edge up to but not including the right one.
    void FillOrAlphaBlendTriangle(std::uint8_t colour, const VTPoint& a, const VTPoint& b, const VTPoint& c);
    // A strip: triangles (0, 1, 2), (1, 2, 3), ...
    void FillOrAlphaBlendTriangle(std::uint8_t colour, std::int32_t count, const VTPoint* vertices);
    // Remaps the covered pixels through a blend table: 10 lime, 9 slate,
    // 214 pink, any other colour white.
    void AlphaBlendTriangle(std::uint8_t colour, const VTPoint& a, const VTPoint& b, const VTPoint& c);
    void AlphaBlendTriangle(std::uint8_t colour, std::int32_t count, const VTPoint* vertices);
    // Even-odd fill of up to 512 points; spans include their right column and
    // start leftInset pixels right of their left edge.
    void FillPolygon(std::uint8_t colour, std::int32_t offsetX, std::int32_t offsetY, std::int16_t count,
                     const VTPoint* points, std::int32_t leftInset, const VTGALWin32* pattern = nullptr);
    // Fills a row of this surface with the source pixels met along the line
    // (source pixels); columns whose samples fall outside the source keep
    // their pixels.
    void SampleLine(const VTGALWin32& source, float x1, float y1, float x2, float y2, std::int32_t row);

    // --- Text ---

    // Cell sizes of the font sizes 0 to 14; 0 for any other size.
    static std::int32_t GetFontWidth(std::int32_t size);
    static std::int32_t GetFontHeight(std::int32_t size);
    // The ISO 8859 code page of a font type; 0 (the system's ANSI page) for
    // types without one.
    static std::uint32_t GetCodePage(std::int32_t fontType);
    static bool IsSupportedFontType(std::int32_t fontType);
    // A byte of a font type's text as UTF-16; U+FFFD where its code page
    // leaves the byte undefined.
    static char16_t ToWide(std::int32_t fontType, std::uint8_t byte);
    // The faces every font is made from: FreeType's Liberation fonts unless
    // given another (tests give a fixed-metric fake). Empties the font cache.
    static void SetFontFactory(std::unique_ptr<FontFactory> factory);
    // The program-wide highlight colour; labels take their background from it.
    static void SetHighlightColour(std::uint8_t colour);
    static std::uint8_t GetHighlightColour();

    // Style bits: 0 bold, 1 strike-out, 2 underline, 3 italic (7, a
    // transparent background, only for DrawText). Null when the font cannot
    // be made; otherwise it is selected for TextOutToScreen.
    const Font* GetFont(std::int32_t size, std::int32_t fontType, std::uint32_t style);
    void SetTextColours(std::uint8_t textColour, std::uint8_t backgroundColour);
    void GetTextExtent(VTRect& extent, const char* text, std::int32_t length, std::int32_t size,
                       std::int32_t fontType, std::uint32_t style);
    // Measured in runs of at most 255 characters, all of them counted.
    virtual void GetRenderedTextSizeFromFontHandle(VTRect& extent, const char* text, std::int32_t length,
                                                   std::int32_t fontType, const Font* font);
    // One run in the selected font; at most its first 255 characters.
    void TextOutToScreen(std::int32_t x, std::int32_t y, const char* text, std::int32_t length,
                         std::int32_t fontType);
    // Justification: 0 left, 1 centre, 2 right. The box is filled with the
    // background first unless style bit 7 is set.
    void DrawText(const char* text, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  std::int32_t size, std::int32_t fontType, std::uint8_t fontColour, std::uint8_t backgroundColour,
                  std::uint32_t style, std::int32_t justification, bool wrap, bool keepBackspace);
    // A hint label under (or, near the bottom, above) an anchor rectangle.
    void DrawLabel(VTRect& box, const char* text, std::int32_t length, const VTRect& anchor);

    // The text as it is drawn: printable characters of the font type's code
    // page, CR, LF and (when kept) backspace; justified text loses its outer
    // spaces. The result lives in a buffer shared by all surfaces.
    static const std::string& FilterText(const char* text, std::int32_t fontType, std::int32_t justification,
                                         bool keepBackspace);
    struct TextLine {
        bool more = false;          // text follows the line
        std::int32_t width = 0;
        std::int32_t advance = 0;   // how far the next line starts below this one
        std::int32_t consumed = 0;  // characters of the line, its end included
    };
    static TextLine LayoutTextLine(const Font* font, std::int32_t fontType, std::int32_t size, const char* text,
                                   std::int32_t boxWidth, bool wrap);

    // --- Busy cursor (the program's one, shared with the client engine) ---

    static void BusyCursor(bool busy);
    static void SetBusyCursorEnabled(bool enabled);
    static bool IsBusyCursorShown();
    static void UpdateBusyCursor();

private:
    std::uint8_t* Row(std::int32_t y) { return m_pixels.get() + m_rowOffsets[y]; }
    const std::uint8_t* Row(std::int32_t y) const { return m_pixels.get() + m_rowOffsets[y]; }
    // The rectangle clipped to the pixel clip; empty when nothing is left.
    // Inline on the edges kept beside the clip: the primitives ask this once
    // per run or pixel.
    VTRect Clipped(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const
    {
        if (width <= 0 || height <= 0)
            return VTRect();
        const std::int64_t left = std::max<std::int64_t>(x, m_drawEdges[0]);
        const std::int64_t top = std::max<std::int64_t>(y, m_drawEdges[1]);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, m_drawEdges[2]);
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, m_drawEdges[3]);
        if (right <= left || bottom <= top)
            return VTRect();
        return VTRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
    }
    void SetEdges();
    void HorizontalLine(std::uint8_t colour, std::int32_t x1, std::int32_t x2, std::int32_t y, std::int32_t width,
                        std::uint32_t art);
    void VerticalLine(std::uint8_t colour, std::int32_t x, std::int32_t y1, std::int32_t y2, std::int32_t width,
                      std::uint32_t art);
    // One-pixel solid pieces of the borders.
    void ThinRow(std::uint8_t colour, std::int32_t y, std::int32_t x1, std::int32_t x2);
    void ThinColumn(std::uint8_t colour, std::int32_t x, std::int32_t y1, std::int32_t y2);
    void Points(std::uint8_t colour, std::initializer_list<VTPoint> points);
    void WideLine(std::uint8_t colour, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::int32_t width, std::uint32_t art);

    struct EllipseJob;
    struct EllipseLimit;
    void EllipseSectorFill(const EllipseJob& job, int quadrant, const EllipseLimit* limit);
    void EllipseOutline(const EllipseJob& job, unsigned quadrants, const EllipseLimit* limit);
    void EllipseRun(std::uint8_t colour, const VTGALWin32* pattern, std::int32_t row, std::int64_t from,
                    std::int64_t to, const EllipseLimit* limit, bool thin);
    void EllipseArc(const EllipseJob& job, double start, double end, int type);
    void EllipseSection(const EllipseJob& job, double start, double end);
    void Triangle(std::uint8_t colour, VTPoint a, VTPoint b, VTPoint c, bool blend);
    void DrawTextLine(const Font* font, std::int32_t fontType, std::int32_t size, const char* text,
                      const TextLine& line, std::int32_t x, std::int32_t y, std::int32_t boxWidth,
                      std::int32_t justification);
    void DrawRun(const Font* font, std::int32_t fontType, const char* text, std::int32_t length, std::int32_t x,
                 std::int32_t y);
    const Font* SelectedFont() const;

    std::unique_ptr<std::uint8_t[]> m_pixels;
    std::unique_ptr<std::int32_t[]> m_rowOffsets;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_stride = 0;
    VTRect m_clip;
    // The pixel clip as top, left, right (exclusive), bottom (exclusive).
    std::int32_t m_clipEdges[4] = {};
    // The pixel clip within the surface as left, top, right, bottom
    // (exclusive); all 0 when they share no pixel.
    std::int64_t m_drawEdges[4] = {};
    VTRect m_textClip;
    const Font* m_font = nullptr;
    std::uint64_t m_fontGeneration = 0;  // m_font holds only while the cache has not been emptied
    std::uint8_t m_textColour = 0;
    std::uint8_t m_backgroundColour = 1;
};
