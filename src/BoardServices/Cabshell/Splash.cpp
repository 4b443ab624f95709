/*
 * Draws the start-up picture and its progress bar into the frame buffer and remembers how far the
 * bar has come. The free functions forward to the installed Splash; without one they do nothing
 * except print the progress text. Position and fill colour are guarded by m_lock, the pixels by
 * the frame's draw lock.
 */
#include "Cabshell/Splash.hpp"

#include <atomic>

#include "OSWrapper/DebugPrint.hpp"

namespace {

// These are indexes into the display palette: 230 is the cube colour (255, 255, 204), and 240 is
// the display's own (34, 34, 34).
constexpr std::uint8_t kBackground = 230;
constexpr std::uint8_t kBandDark = 237;
constexpr std::uint8_t kBandLight = 235;
constexpr std::uint8_t kLogo = 240;

// The atomic covers the pointer, not the object: an installed Splash must outlive calls still
// running on other threads.
std::atomic<Splash*> g_splash{nullptr};

// A plain picture of our own: a light field with a darker band across its top
// rows (which the side bands repeat) and a simple block mark above the bar.
bool InLogo(int x, int y)
{
    if (y < 150 || y >= 250 || x < 220 || x >= 420)
        return false;
    // Splits the area into 10 by 5 blocks of 20 pixels and paints the diagonals whose sum divides
    // by 3: (240, 190) is block (1, 2), sum 3, so it is painted.
    int cx = (x - 220) / 20, cy = (y - 150) / 20;
    return ((cx + cy) % 3) == 0;
}

}  // namespace

std::uint8_t Splash::PicturePixel(int x, int y)
{
    if (y < 24)
        return (x % 16) < 8 ? kBandDark : kBandLight;
    if (InLogo(x, y))
        return kLogo;
    return kBackground;
}

// Paints a three-pixel border and an empty inside, which wipes any earlier fill. The caller holds
// the draw lock.
void Splash::DrawBarFrame()
{
    for (int row = 0; row < kBarHeight; ++row) {
        int y = kBarY + row;
        bool border = row < 3 || row >= kBarHeight - 3;
        if (border) {
            m_frame.FillRect(kBarX, y, kBarWidth, 1, kBorderIndex);
        } else {
            m_frame.FillRect(kBarX, y, 3, 1, kBorderIndex);
            m_frame.FillRect(kBarX + 3, y, kFillWidth, 1, kInnerIndex);
            m_frame.FillRect(kBarX + 3 + kFillWidth, y, 3, 1, kBorderIndex);
        }
    }
}

void Splash::DrawFill(int target)
{
    // The extra column makes the bar visible even at 0; at 100 it would run one column past the
    // end, hence the limit.
    int width = target * kFillWidth / 100 + 1;
    if (width > kFillWidth)
        width = kFillWidth;
    m_frame.FillRect(kFillX, kFillY, width, kFillRows, m_fillIndex);
}

void Splash::Redraw(bool drawBar)
{
    // The order is m_lock, then the draw lock, as in SetProgress; taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> state(m_lock);
    std::lock_guard<std::mutex> guard(m_frame.DrawLock());
    std::uint8_t* pixels = m_frame.Pixels();
    for (int y = 0; y < FrameBuffer::kHeight; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * FrameBuffer::kStride;
        for (int x = 0; x < kPictureX; ++x) {
            // Row 0 lies in the striped top band, so the side bands get its stripes down the full
            // height.
            row[x] = PicturePixel(x, 0);
            row[kPictureX + kPictureWidth + x] = PicturePixel(x, 0);
        }
        for (int x = 0; x < kPictureWidth; ++x)
            row[kPictureX + x] = PicturePixel(x, y);
    }
    if (drawBar) {
        DrawBarFrame();
        m_frame.Invalidate({kBarX, kBarY, kBarWidth, kBarHeight});
    } else {
        m_frame.InvalidateAll();
    }
}

void Splash::SetProgress(int phase, int value, const char* text)
{
    if (text != nullptr)
        DebugPrintf("%s\n", text);

    std::lock_guard<std::mutex> state(m_lock);
    bool haveTarget = false;
    bool haveResult = true;
    int target = value;
    switch (phase) {
    case 1:
        // Maps 0 to 100 onto 25 to 40: a value of 40 gives 6 + 25 = 31.
        target = value * 15 / 100 + 25;
        haveTarget = true;
        break;
    case 2:
        if (value < 100) {
            // Maps 0 to 99 onto 45 to 94, leaving the last stretch to phase 3.
            target = value * 50 / 100 + 45;
            haveTarget = true;
        } else {
            // Here target still holds the raw value, so without this a value of 100 would switch
            // the fill colour too early.
            haveResult = false;
        }
        break;
    case 3:
        target = 100;
        haveTarget = true;
        break;
    default:
        break;
    }

    // The bar never moves back: a target at or below the position draws nothing.
    if (haveTarget && target > m_position) {
        if (m_position != 100) {
            std::lock_guard<std::mutex> guard(m_frame.DrawLock());
            DrawFill(target);
            if (target == 100)
                m_frame.InvalidateAll();
            else
                m_frame.Invalidate({kFillX, kFillY, kFillWidth, kFillRows});
        }
        m_position = target;
    }
    // The finished bar leaves the start-up colours behind: a later redraw
    // (sleep, shut-down) shows its fill in the reset colour.
    if (haveResult && target == 100)
        m_fillIndex = kResetFillIndex;
}

int Splash::Position() const
{
    std::lock_guard<std::mutex> state(m_lock);
    return m_position;
}

std::uint8_t Splash::FillIndex() const
{
    std::lock_guard<std::mutex> state(m_lock);
    return m_fillIndex;
}

// Going back to 0 lets a new run draw from the start, since SetProgress ignores targets that are
// not above the position. Nothing is repainted here.
void Splash::ResetProgress()
{
    std::lock_guard<std::mutex> state(m_lock);
    m_position = 0;
    m_fillIndex = kResetFillIndex;
}

void SplashInstall(Splash* splash) { g_splash = splash; }

void SplashSetProgress(int phase, int value, const char* text)
{
    if (Splash* s = g_splash.load())
        s->SetProgress(phase, value, text);
    else if (text != nullptr)
        DebugPrintf("%s\n", text);
}

void SplashRedraw(bool drawBar)
{
    if (Splash* s = g_splash.load())
        s->Redraw(drawBar);
}

void SplashResetProgress()
{
    if (Splash* s = g_splash.load())
        s->ResetProgress();
}
