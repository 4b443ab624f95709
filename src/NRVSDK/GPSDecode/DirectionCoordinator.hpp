#pragma once

#include <cstdint>

// One direction value: 0 forward, 1 reverse, anything else undetermined.
class Direction {
public:
    explicit Direction(std::uint32_t initial = 4) : m_value(initial) {}
    virtual ~Direction() = default;

    std::uint32_t Get() const { return m_value; }
    bool IsKnown() const { return m_value == 0 || m_value == 1; }
    // True when the value changed.
    bool Set(std::uint32_t value);

protected:
    std::uint32_t m_value;
};

// The direction of travel told from the course over ground: a receiver's
// course turns by half a circle when the machine backs up, so a jump of more
// than 90 degrees between two validated fixes flips it.
class CourseBasedDirection : public Direction {
public:
    CourseBasedDirection() : Direction(0) {}
    ~CourseBasedDirection() override = default;

    bool UpdateFromCourse(float course);
    void ToggleGear();
    bool SetFromContext(std::uint32_t gear, float course);

private:
    float m_previousCourse = -1.0f;
};

// A course counts only once the machine has moved for a while: at a crawl or
// standing still a receiver's course wanders.
class CourseValidator {
public:
    virtual ~CourseValidator() = default;

    bool Validate(bool speedValid, float speed, bool courseValid, float course);
    void ForceValid();
    void Reset();
    void SetRequiredCount(std::uint8_t count) { m_required = count; }
    std::uint8_t GetCount() const { return m_count; }
    bool GetResult() const { return m_result != 0; }

private:
    std::uint8_t m_latched = 0;
    std::uint8_t m_count = 0;
    std::uint8_t m_required = 4;
    std::uint8_t m_result = 0;
};

// When the last direction event was, in program milliseconds.
class TransmissionBasedDirectionSync {
public:
    TransmissionBasedDirectionSync();
    virtual ~TransmissionBasedDirectionSync() = default;

    void Touch();
    bool IsStale() const;

private:
    std::uint32_t m_lastEvent;
};

// Decides, per fix, which way the machine travels: from the course, pulled
// into line by the receiver's own navigation direction and the steering
// controller's transmission direction. One per receiver handler, used under
// the handler's lock.
class DirectionCoordinator {
public:
    DirectionCoordinator() = default;
    virtual ~DirectionCoordinator() = default;

    void Update(bool speedValid, float speed, bool courseValid, float course);
    std::uint32_t GetInternalDirection() const { return m_internal.Get(); }
    std::uint32_t GetTransmissionDirection() const { return m_transmission.Get(); }
    std::uint32_t GetNavDirection() const { return m_navigation.Get(); }
    void SetTransmissionDirection(std::uint32_t value);
    void SetNavDirection(std::uint32_t value);
    void ToggleInternalDirection() { m_internal.ToggleGear(); }
    // 1 forward, 2 reverse, 3 toggle.
    void SetDirection(std::uint32_t command);
    bool SetFromContext(std::uint32_t gear, float course);
    void SetRequiredCount(std::uint8_t count) { m_validator.SetRequiredCount(count); }
    void ResetCourseValidation();

private:
    void SyncWithTransmission();
    void SyncWithNavDirection(bool changed);
    void CheckStandstill(bool speedValid, float speed);

    Direction m_navigation;
    Direction m_transmission;
    CourseBasedDirection m_internal;
    CourseValidator m_validator;
    std::uint32_t m_navigationCounter = 0;
    TransmissionBasedDirectionSync m_syncTimer;
    bool m_neverMoved = true;
};

// The derivative of its input through a first-order low-pass (0.075 s) at 5
// fixes a second, discretised by the bilinear rule: turns the accumulated
// course into a yaw rate.
class Differentiator {
public:
    virtual ~Differentiator() = default;
    double Update(double x);
    void Reset();

private:
    double m_previousInput = 0.0;
    double m_output = 0.0;
};
