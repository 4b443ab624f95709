/*
 * Carries one straight line and its spacing from a writer to readers as a shared data object. The
 * record keeps its fields private and befriends the two accessor classes, which reach them through
 * m_record. The writer derives from the reader, so a producer can read back what it has set.
 */
#pragma once

#include <cstdint>

#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Track 0 of the current straight line and the spacing, for the guidance map.
class GuidanceMappingTrackZero : public IPCCommonDataObject {
public:
    GuidanceMappingTrackZero() { Reset(); }
    explicit GuidanceMappingTrackZero(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) { Reset(); }

    void Reset();
    // Preparing a new message wipes the line and the spacing, so a producer has to set both again
    // each time or readers see the reset values.
    void PrepareUpdateMessage() override { Reset(); }
    std::uint32_t GetMessageType() const override { return MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0; }
    std::uint32_t GetObjectSize() const override { return sizeof(GuidanceMappingTrackZero); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

private:
    friend class GuidanceMappingTrackZeroReader;
    friend class GuidanceMappingTrackZeroWriter;

    ABLine TrackZeroLine;
    double TrackZeroSpacing = 0.0;
};

class GuidanceMappingTrackZeroReader : public IPCDataObjectAccessor {
public:
    explicit GuidanceMappingTrackZeroReader(GuidanceMappingTrackZero* object)
        : IPCDataObjectAccessor(object), m_record(object)
    {
    }
    // The base is built first and sets m_object, which the cast then reads. An object of another
    // type gives a null m_record, and the getters fall back to their defaults.
    explicit GuidanceMappingTrackZeroReader(const std::uint8_t* updateMessage)
        : IPCDataObjectAccessor(updateMessage), m_record(dynamic_cast<GuidanceMappingTrackZero*>(m_object))
    {
    }
    ~GuidanceMappingTrackZeroReader() override { m_record = nullptr; }

    bool IsLineValid() const { return m_record != nullptr && m_record->TrackZeroLine.IsValid(); }
    GPSPosition GetPointA() const;
    GPSPosition GetPointB() const;
    // -1.0 unless the line holds both points.
    float GetHeading() const { return IsLineValid() ? m_record->TrackZeroLine.GetHeading() : -1.0f; }
    // 0.0 stands both for no record and for a spacing not set since the last reset.
    double GetTrackSpacing() const { return m_record != nullptr ? m_record->TrackZeroSpacing : 0.0; }

protected:
    // The same object the base holds, seen by its own type; null when there is none.
    GuidanceMappingTrackZero* m_record = nullptr;
};

class GuidanceMappingTrackZeroWriter : public GuidanceMappingTrackZeroReader {
public:
    using GuidanceMappingTrackZeroReader::GuidanceMappingTrackZeroReader;

    int SetLine(const ABLine& line);
    bool SetTrackSpacing(double spacing);
};
