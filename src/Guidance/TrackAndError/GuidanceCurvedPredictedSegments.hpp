#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

class GuidanceRecordedDataRead;

// The predicted path ahead and the extensions beyond a recorded curve's ends,
// in the curve's millimetre frame, with the recorded points behind them, for
// the guidance map. The reader pointers are only good inside this process.
class GuidanceCurvedPredictedSegments : public IPCCommonDataObject {
public:
    static constexpr std::uint32_t MaxPredictedSegments = 98;
    static constexpr std::uint32_t MaxExtensionSegments = 60;

    GuidanceCurvedPredictedSegments() { Reset(); }
    explicit GuidanceCurvedPredictedSegments(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) { Reset(); }

    void Reset();
    void PrepareUpdateMessage() override { Reset(); }
    std::uint32_t GetMessageType() const override { return MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS; }
    std::uint32_t GetObjectSize() const override { return sizeof(GuidanceCurvedPredictedSegments); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

private:
    friend class GuidanceCurvedPredictedSegmentsReader;
    // Its writer belongs to the recorded guidance data.
    friend class GuidanceCurvedPredictedSegmentsWriter;

    std::array<CurvedTrackLineSegment, MaxPredictedSegments> PredictedSegments;
    std::array<CurvedTrackLineSegment, MaxExtensionSegments> ExtensionSegments;
    std::uint32_t NumPredictedSegments = 0;
    GPSPosition CurvedOrigin{GPSPosition::UNITS_CENTIMETRES};
    GuidanceRecordedDataRead* CurvedTrackRecordedData = nullptr;
    std::uint32_t NumRecordedPoints = 0;
    std::uint8_t RefreshRecordedPath = 0;
    std::uint8_t FieldTag[16] = {};
    std::uint32_t NumABCurvePositiveTracks = 0;
    std::uint32_t NumABCurveNegativeTracks = 0;
    GuidanceRecordedDataRead* ABCurveRecordedData = nullptr;
    std::uint8_t CurvedTrackUpdateFlag = 0;
    std::uint8_t NumExtensionSegments = 0;
};

class GuidanceCurvedPredictedSegmentsReader : public IPCDataObjectAccessor {
public:
    explicit GuidanceCurvedPredictedSegmentsReader(GuidanceCurvedPredictedSegments* object)
        : IPCDataObjectAccessor(object), m_record(object)
    {
    }
    explicit GuidanceCurvedPredictedSegmentsReader(const std::uint8_t* updateMessage)
        : IPCDataObjectAccessor(updateMessage), m_record(dynamic_cast<GuidanceCurvedPredictedSegments*>(m_object))
    {
    }
    ~GuidanceCurvedPredictedSegmentsReader() override { m_record = nullptr; }

    std::uint32_t GetNumPredictedSegments() const { return m_record ? m_record->NumPredictedSegments : 0; }
    // 0.0 beyond the last slot.
    double GetPredictedStartEast(std::uint32_t index) const;
    double GetPredictedStartNorth(std::uint32_t index) const;
    double GetPredictedEndEast(std::uint32_t index) const;
    double GetPredictedEndNorth(std::uint32_t index) const;
    double GetExtensionStartEast(std::uint32_t index) const;
    double GetExtensionStartNorth(std::uint32_t index) const;
    double GetExtensionEndEast(std::uint32_t index) const;
    double GetExtensionEndNorth(std::uint32_t index) const;
    GPSPosition GetCurvedOrigin() const;
    GuidanceRecordedDataRead* GetCurvedTrackRecordedData() const
    {
        return m_record ? m_record->CurvedTrackRecordedData : nullptr;
    }
    GuidanceRecordedDataRead* GetABCurveRecordedData() const { return m_record ? m_record->ABCurveRecordedData : nullptr; }
    std::uint32_t GetNumRecordedPoints() const { return m_record ? m_record->NumRecordedPoints : 0; }
    std::uint8_t GetRefreshRecordedPath() const { return m_record ? m_record->RefreshRecordedPath : 0; }
    BDC_ERID GetFieldTag() const;
    std::uint32_t GetNumABCurvePositiveTracks() const { return m_record ? m_record->NumABCurvePositiveTracks : 0; }
    std::uint32_t GetNumABCurveNegativeTracks() const { return m_record ? m_record->NumABCurveNegativeTracks : 0; }
    std::uint8_t GetCurvedTrackUpdateFlag() const { return m_record ? m_record->CurvedTrackUpdateFlag : 0; }
    std::uint8_t GetNumExtensionSegments() const { return m_record ? m_record->NumExtensionSegments : 0; }

protected:
    const CurvedTrackLineSegment* Predicted(std::uint32_t index) const;
    const CurvedTrackLineSegment* Extension(std::uint32_t index) const;

    GuidanceCurvedPredictedSegments* m_record = nullptr;
};
