#pragma once

#include <cstdint>
#include <vector>

class ImplementBase;

// What the rate-controller and air cart masters and the task-controller
// device manager need of the implement manager: they register and unregister
// their own model objects and devices and ask for a status check. They sit
// below the implement interfaces task's library, so they reach the manager
// through this interface and never link it.
class IImplementManager {
public:
    using ImplementList = std::vector<ImplementBase*>;

    virtual ~IImplementManager() = default;

    // Appends the implement (the caller keeps owning it) and hands it the
    // current unit system; returns it.
    virtual ImplementBase* AddImplement(ImplementBase* implement) = 0;
    // Takes the implement out of the list without deleting it; it must be
    // registered (ask IsImplementPresent when not sure).
    virtual void RemoveImplement(ImplementBase* implement) = 0;
    virtual bool IsImplementPresent(const ImplementBase* implement) const = 0;
    virtual void CheckForImplementStatusChange(bool forced) = 0;
    virtual const ImplementList& GetImplementList() const = 0;
    // The controller model code a published equipment record carries.
    virtual std::uint32_t GetEquipmentModelCode(const ImplementBase& implement) const = 0;
};
