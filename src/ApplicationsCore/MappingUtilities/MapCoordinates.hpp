#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/FieldContextKey.hpp"
#include "IPC/ClientAssociation.hpp"

#include <cstdint>

class GPSPosition;
class DebugHistory;

// The messages a change of reference point sends.
constexpr std::uint32_t MT_MAP_REFERENCE = 0x02010020;              // to "UIKX3Task", 40 bytes
constexpr std::uint32_t MT_RELOAD_GUIDANCE_LINES = 0x02010073;      // to "GdMapSupportQ", 24 bytes
constexpr std::int32_t BR_COMMAND_REBUILD_MAP_LAYERS = 12;

// Turns geographic positions into the field's map frame: metres east (x) and
// north (y) of the field's reference point, as floats. The reference point,
// the scales and the current field are shared by every converter in every
// task, so all of them give the same answer; "MapCoordinatorLock" serialises
// them. The first fixing conversion in a field fixes its reference point for
// good and stores it in "CD_MAPS.BIN".
class MapCoordinates {
public:
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    MapCoordinates();
    virtual ~MapCoordinates();
    MapCoordinates(const MapCoordinates&) = delete;
    MapCoordinates& operator=(const MapCoordinates&) = delete;

    // Makes the lock (once; it is kept for the program's life) and registers
    // the history. Conversions before it make the lock themselves.
    static void Initialize();

    void ConvertPosition(const BDC_ERID& fieldId, const GPSPosition& position, Point& point, Point& direction,
                         bool fix);
    void ConvertLonLat(const BDC_ERID& fieldId, const double& longitude, const double& latitude, Point& point,
                       bool fix);
    void ConvertPoint(const BDC_ERID& fieldId, const GPSPosition& position, Point& point, bool fix);

    static double GetEastScaleCm();
    static double GetNorthScaleCm();
    // The next fixing conversion in the current field fixes a new reference
    // point; until then the old one stays in use.
    static void InvalidateContext();
    // Both unsigned keys from "KX3BHardware" of "GlobalSettings.sdm"; false
    // (and the second not read) when the file or a key is missing.
    static bool ReadHardwareLimits(const char* key1, void* out1, std::uint32_t size1, const char* key2, void* out2,
                                   std::uint32_t size2);

    // The direction vector of a compass heading in degrees.
    static Point DirectionOf(float headingDegrees);

    static DebugHistory& History();
    // How long a notification may wait for room in its queue.
    static constexpr std::uint32_t kNotifyTimeoutMs = 100;

private:
    struct Notices {
        bool reference = false;
        double latitude = 0.0;
        double longitude = 0.0;
        bool fixed = false;
    };

    void Convert(const BDC_ERID& fieldId, double longitude, double latitude, Point& point, bool fix);
    // Under the lock: what the conversion has to tell once the lock is
    // given back.
    void ChangeReference(const BDC_ERID& fieldId, double longitude, double latitude, bool fix, Notices& notices);
    void LocalFrame(double longitude, double latitude, Point& point) const;
    void Send(const Notices& notices);

    FieldContextKey m_fileKey;
    FieldContextKey m_queryKey;
    ComponentContextData m_store;
    ClientAssociation m_userInterface;
    ClientAssociation m_mapSupport;
};

void MapCoordinatorLockCreate(void* unused);
