#pragma once

#include <cstdint>

// Moves the thumb of a scroll bar drawn from pool objects beside a list
// view. Only the difference to what was last sent goes to the terminal.
class UIScrollBar {
public:
    // Width of the track the thumb runs in, in pixels.
    static constexpr int kTrackWidth = 60;
    // The terminal moves a child by at most 127 pixels per command.
    static constexpr int kMaxStep = 127;

    // firstRowMode: the position becomes the first visible row wherever the
    // list allows, instead of the least scroll that shows it.
    UIScrollBar(std::uint16_t parentId, int trackHeight, std::uint16_t thumbId, bool firstRowMode);
    virtual ~UIScrollBar() = default;

    void Update(int position, int itemCount, int visibleRows);
    void SetThumbHeight(std::uint16_t height);
    void MoveThumbTo(int offset);
    std::uint16_t GetThumbHeight() const { return m_thumbHeight; }
    int GetThumbOffset() const { return m_thumbOffset; }
    int GetTopRow() const { return m_topRow; }

private:
    // A bar without a thumb object (0xFFFF) keeps its figures but draws nothing.
    bool HasThumb() const { return m_thumb != 0xFFFF; }

    std::uint16_t m_parent;
    int m_trackHeight;
    bool m_firstRowMode;
    std::uint16_t m_thumb;
    std::uint16_t m_thumbHeight = 0xFFFF;
    int m_thumbOffset = 0;
    int m_topRow = 0;
};
