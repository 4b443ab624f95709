#pragma once

#include <cstdint>

#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/SearchCurvedTrack.hpp"

// Finds the segment of one stored AB-curve track that the vehicle is beside.
// Every segment of the track is scanned, at most 149 per call so that a long
// track is searched over several fixes, and then the two straight virtual
// extensions beyond the track's ends, whose length grows with the number of
// extensions the navigator has made. When the vehicle is on no track the
// mode walks other tracks in a fixed order of candidates (the neighbours, the
// track found last and its neighbours, track 0 and its neighbours, the
// outermost tracks). Track-and-error thread only.
class SearchABCurves : public SearchCurvedTrack {
public:
    static constexpr std::uint32_t kSegmentsPerCall = 149;
    static constexpr double kExtensionUnit = 91440.0;

    SearchABCurves();
    ~SearchABCurves() override = default;

    // The along-track test takes any segment the vehicle lies beside (or in
    // the gap outside a corner of); without it the vehicle must be in the
    // search band of the segment.
    bool SearchTrack(std::uint32_t pointCount, double north, double east, double spacing,
                     CurvedTrackLineSegment& out, std::uint8_t extensionCount, bool alongTrackTest);
    bool SearchExtensive(std::uint32_t pointCount, double north, double east, double spacing,
                         CurvedTrackLineSegment& out, std::int32_t& track, std::uint8_t extensionCount);
    bool NextExtensiveCandidate(std::int32_t current, std::int32_t lastFound, std::int32_t negativeTracks,
                                std::int32_t positiveTracks, std::int32_t& out);
    void ClearScan();
    void ClearExtensiveSearch();
    bool IsScanInProgress() const { return m_scanInProgress; }
    void SetExtensiveSearchRequested(bool requested) { m_extensiveRequested = requested; }
    bool IsExtensiveSearchRequested() const { return m_extensiveRequested; }
    std::int32_t GetCandidateTrack() const { return m_candidateTrack; }

private:
    bool ScanRealSegments(double north, double east, double spacing, bool signChangeTest, bool spacingTest);
    bool ScanVirtualSegments(double north, double east, double spacing, bool spacingTest,
                             std::uint8_t extensionCount);
    bool ChooseBestSegment(CurvedTrackLineSegment& out) const;

    CurvedTrackLineSegment m_bestReal;
    double m_bestRealCross = 0.0;
    double m_previousAlong = 0.0;
    bool m_realFound = false;
    CurvedTrackLineSegment m_bestVirtual;
    double m_bestVirtualCross = 0.0;
    bool m_virtualFound = false;
    bool m_scanInProgress = false;
    std::uint8_t m_candidatePhase = 0;
    std::uint8_t m_candidateStep = 0;
    bool m_extensiveRequested = false;
    std::int32_t m_candidateTrack = 0;
};
