#pragma once

#include "GDRBusinessLogic/GDRBLModeShell.hpp"

// The automatic-steering unit's logic on the business logic's side.
class GDRBLHelmsure : public GDRBLModeShell {
public:
    explicit GDRBLHelmsure(GDRBusinessLogicTask* task)
        : GDRBLModeShell(task, "Business logic Debug Log Helmsure", "Business logic Periodic data Log Helmsure")
    {
    }

    void Initialize() {}
    void Start() {}
    void Stop() {}
    void HandleNoSteeringUnit() {}
    // Whether the timer was one of its own.
    bool HandleTimer(std::uint32_t) { return false; }
};
