#pragma once

#include <string>

class UnitOfMeasure;

// A rectangle of a projection: its four sides and the unit they are in.
class IExtent {
public:
    virtual ~IExtent() = default;

    virtual double GetNorth() const = 0;
    virtual double GetSouth() const = 0;
    virtual double GetEast() const = 0;
    virtual double GetWest() const = 0;
    virtual void SetNorth(double value) = 0;
    virtual void SetSouth(double value) = 0;
    virtual void SetEast(double value) = 0;
    virtual void SetWest(double value) = 0;
    virtual UnitOfMeasure* GetUnitOfMeasure() const = 0;
    virtual void SetUnitOfMeasure(UnitOfMeasure* unit) = 0;
    // An id the unit system does not know leaves the extent without a unit.
    virtual void SetUnitOfMeasureById(const std::string& domainId) = 0;
    virtual bool HasUnitOfMeasure() const = 0;
};
