#pragma once

#include <cstdint>
#include <mutex>

class DebugHistory;

// The external lightbar driver: keeps the settings the business logic and the
// terminal give it and turns each request into an LED pattern for the bar.
// One object for the program; the business logic drives it from its thread
// and the terminal sets night mode from its own, so every operation takes the
// object's one lock, the hand-over to the sink included.
class ExternalLightbar {
public:
    static constexpr std::uint32_t MAX_LED_INDEX = 13;

    enum class PatternKind : std::uint8_t { AllOff, OrientationCheck, Error };
    enum class Side : std::uint8_t { None, Left, Right };

    // What the bar is to show, with the settings in force when it was asked for.
    struct LedPattern {
        PatternKind kind = PatternKind::AllOff;
        Side side = Side::None;
        std::uint32_t index = 0;  // LEDs out from the centre, error patterns only
        std::uint32_t steerStyle = 0;
        std::uint8_t balance = 0;  // the day or the night balance, whichever is in force
        bool operator==(const LedPattern&) const = default;
    };

    // Where the patterns go. Called under the lightbar's lock.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void Show(const LedPattern& pattern) = 0;
    };

    // The patterns SendLedPattern(Pattern) sends.
    enum Pattern : std::uint32_t { ALL_OFF = 0, ORIENTATION_CHECK = 1 };

    static ExternalLightbar& GetInstance();

    // Error per LED step, in the track data's length unit. Kept as a whole
    // number: below 1 it is 0 and every error shows all LEDs off.
    void SetAccuracyStep(double step);
    void SetSteerStyle(std::uint32_t style);
    // Set when the bar is mounted reversed: left and right swap.
    void SetReversed(bool reversed);
    void SetBalances(std::uint8_t day, std::uint8_t night);
    // The display's night flag: 0 day, 1 night.
    void SetNightMode(std::uint8_t night);

    std::uint32_t GetAccuracyStep() const;
    std::uint32_t GetSteerStyle() const;
    bool IsReversed() const;
    std::uint8_t GetBalanceInForce() const;

    void SendLedPattern(Pattern pattern);
    // The error display: LED index = truncated |error| / step, at most 13; left
    // for a positive error (left of the track), right for a negative one,
    // swapped when reversed. Invalid or not finite: all LEDs off.
    void SendLedPattern(double error, bool valid);

    // Replaces where the patterns go; null restores the program's own sink
    // (the "External Lightbar" history). Returns the sink replaced.
    Sink* SetSink(Sink* sink);

    static DebugHistory& Log();

private:
    ExternalLightbar();
    void ShowLocked(PatternKind kind, Side side, std::uint32_t index);
    std::uint8_t BalanceLocked() const { return m_night != 0 ? m_nightBalance : m_dayBalance; }

    mutable std::mutex m_lock;
    Sink* m_sink;
    std::uint32_t m_step = 0;
    std::uint32_t m_steerStyle = 0;
    bool m_reversed = false;
    std::uint8_t m_dayBalance = 0;
    std::uint8_t m_nightBalance = 0;
    std::uint8_t m_night = 0;
    bool m_zeroStepLogged = false;
};
