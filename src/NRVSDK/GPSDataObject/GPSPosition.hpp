#pragma once

class DebugHistory;

// A latitude and longitude on the WGS-84 ellipsoid with a compass heading and
// the two local scale factors (length units per degree of latitude and of
// longitude) that turn degree differences into plane distances around the
// position. Lengths are centimetres or millimetres, chosen per position.
//
// "Set" (both coordinates non-zero) is what every getter and every geometric
// operation tests; the valid flag is only carried along. A plain value: fixed
// size, no heap, no lock.
class GPSPosition {
public:
    static constexpr int UNITS_CENTIMETRES = 0;
    static constexpr int UNITS_MILLIMETRES = 1;

    // The system's pi has eleven decimals; every conversion uses it so that
    // stored headings and offsets agree across the system to the last bit.
    static constexpr double PI = 3.14159265359;
    static constexpr double DEGREES_PER_RADIAN = 180.0 / PI;
    static constexpr double WGS84_A = 6378137.0;
    static constexpr double WGS84_E2 = 0.00669437999014132;
    static constexpr double WGS84_E2_HALF = 0.0033471899950706587;
    static constexpr double WGS84_A_ONE_MINUS_E2 = 6335439.3272928195;
    static constexpr double SMALL_SINE = 0.0001;
    static constexpr double CENTIMETRE_SCALE = 1.745329251994;
    static constexpr double MILLIMETRE_SCALE = 17.45329251994;

    GPSPosition() = default;
    explicit GPSPosition(int units);
    GPSPosition(const GPSPosition& other) = default;
    // Keeps this position's unit and converts the copied factors into it.
    GPSPosition& operator=(const GPSPosition& other);
    virtual ~GPSPosition() = default;

    bool IsLatLonSet() const { return m_latitude != 0.0 && m_longitude != 0.0; }
    bool IsValidFlag() const { return m_valid; }
    int GetUnits() const { return m_units; }

    bool SetLatitude(double degrees);
    bool SetLongitude(double degrees);
    bool SetHeading(float degrees);
    bool GetLatitude(double& degrees) const;
    bool GetLongitude(double& degrees) const;
    bool GetHeading(float& degrees) const;
    bool GetDistancePerDegreeLatitude(double& value) const;
    bool GetDistancePerDegreeLongitude(double& value) const;
    void SetUnits(int selector);
    void Invalidate();

    // In this position's unit; -1.0 when either position is not set.
    double GetDistanceTo(const GPSPosition& other) const;
    // [0, 360); 0 when either position is not set.
    float GetHeadingTo(const GPSPosition& other) const;
    bool GetNorthEastOffsetTo(const GPSPosition& other, double& north, double& east) const;
    bool OffsetBy(GPSPosition& out, double north, double east) const;
    bool OffsetAlongHeading(GPSPosition& out, double distance, float heading) const;
    bool OffsetAcrossHeading(GPSPosition& out, double distance, float heading, bool toTheRight) const;

    static double HeadingToMathAngle(float heading);
    static float MathAngleToHeading(double radians);

    void Log(DebugHistory* history) const;

    // The factors at any latitude in this position's unit, without changing
    // the position.
    void ComputeDistancePerDegree(double latitude, double& perDegreeLongitude, double& perDegreeLatitude) const;

private:
    void ComputeDistancePerDegree(double latitude);
    bool HasFactors() const { return m_perDegreeLatitude != 0.0 && m_perDegreeLongitude != 0.0; }

    double m_latitude = 0.0;
    double m_longitude = 0.0;
    float m_heading = 0.0f;
    double m_perDegreeLatitude = 1.0;
    double m_perDegreeLongitude = 1.0;
    bool m_valid = false;
    int m_units = UNITS_CENTIMETRES;
    double m_unitScale = CENTIMETRE_SCALE;
};
