#pragma once

#include <cstdint>

class CurvedTrackLineSegment;
class GuidanceRecordedDataRead;

// Finds the recorded segment the vehicle drives beside: within the expected
// distance of it and within 45 degrees of its line. A recording may hold
// thousands of segments and the search runs inside the per-fix cycle, so one
// call tests at most 145 of them: the start of the recording, windows around
// the segment navigated last and at the newest segments (moving by 20 per
// unsuccessful call), and 75 more of an exhaustive sweep that goes on where
// the last call stopped. Segment k joins recorded points k and k + 1.
class SearchCurvedTrack {
public:
    SearchCurvedTrack() = default;
    SearchCurvedTrack(const SearchCurvedTrack&) = delete;
    SearchCurvedTrack& operator=(const SearchCurvedTrack&) = delete;
    virtual ~SearchCurvedTrack();

    // North and east in the track's millimetre plane, heading in compass
    // degrees. True with the found recorded segment in out.
    virtual bool Search(double north, double east, double spacing, float heading, CurvedTrackLineSegment& out);

    bool TestSegment(std::uint32_t id, double north, double east, double spacing, float heading,
                     CurvedTrackLineSegment& out);
    // On the recorded pass itself in on-track mode; else about one spacing
    // beside it.
    bool IsInSearchBand(double spacing, double cross) const;
    // a - b with the line's direction folded away: -90 to 90.
    static float LineHeadingDifference(float a, float b);

    void SetOnTrackMode(bool onTrack);
    bool GetOnTrackMode() const { return m_onTrackMode; }
    void SetRecordedData(GuidanceRecordedDataRead* reader) { m_recordedData = reader; }
    void SetLastNavigatedSegment(std::uint32_t id) { m_lastNavigatedSegment = id; }
    std::uint32_t GetLastNavigatedSegment() const { return m_lastNavigatedSegment; }
    std::uint32_t GetExhaustiveCursor() const { return m_exhaustiveCursor; }
    std::uint8_t GetSearchRound() const { return m_searchRound; }
    void ResetSearch();

protected:
    GuidanceRecordedDataRead* GetRecordedData() const { return m_recordedData; }
    void SetExhaustiveCursor(std::uint32_t cursor) { m_exhaustiveCursor = cursor; }

private:
    std::uint32_t m_exhaustiveCursor = 0;
    GuidanceRecordedDataRead* m_recordedData = nullptr;
    std::uint8_t m_searchRound = 0;
    std::uint32_t m_lastNavigatedSegment = 0;
    bool m_onTrackMode = false;
};
