/*
 * Builds a small set of units in memory, so that tests can work without unit files. The
 * constructor registers the systems first, then the types with their scalar units, and last the
 * composite representations, because each step looks up what the earlier ones registered. The
 * helpers create the objects with new and hand them to the manager, a type or a representation;
 * the struct itself deletes none of them. The tests then use the manager directly or through the
 * short lookup.
 */
#pragma once

#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <string>

// A catalogue built in code, the way the loader builds one from a file, for
// tests of the in-memory classes.
struct SmallCatalogue {
    UnitSystemManager manager;
    UnitOfMeasureSystem* metric = nullptr;
    UnitOfMeasureSystem* english = nullptr;
    UnitOfMeasureSystem* mixed = nullptr;

    SmallCatalogue()
    {
        // The systems must exist before the first unit, as Scalar adds each unit to mixed and to
        // the systems passed in.
        metric = AddSystem("umsMetric", "Metric");
        english = AddSystem("umsEnglish", "English");
        mixed = AddSystem("umsMixed", "Mixed");

        UnitRepresentation* length = AddPlain("utLength", "length");
        Scalar(length, "m", "m", "metre", "metres", 1.0, 0.0, metric);
        Scalar(length, "km", "km", "kilometre", "kilometres", 1000.0, 0.0, metric);
        Scalar(length, "mm", "mm", "millimetre", "millimetres", 0.001, 0.0, metric);
        Scalar(length, "ft", "ft", "foot", "feet", 0.3048, 0.0, english);
        Scalar(length, "mi", "mi", "mile", "miles", 1609.344, 0.0, english);
        UnitRepresentation* time = AddPlain("utTime", "time");
        Scalar(time, "sec", "s", "second", "seconds", 1.0, 0.0, metric, english);
        Scalar(time, "hr", "hr", "hour", "hours", 3600.0, 0.0, metric, english);
        // The scales count square metres, yet no scalar unit here has scale 1. The base of this
        // type comes from the composite representation areaByLength below.
        UnitRepresentation* area = AddPlain("utArea", "area");
        Scalar(area, "ha", "ha", "hectare", "hectares", 10000.0, 0.0, metric);
        Scalar(area, "ac", "ac", "acre", "acres", 4046.8564224, 0.0, english);
        UnitRepresentation* volume = AddPlain("utVolume", "volume");
        Scalar(volume, "l", "l", "litre", "litres", 1.0, 0.0, metric);
        Scalar(volume, "gal", "gal", "US gallon", "US gallons", 3.785411784, 0.0, english);
        Scalar(volume, "floz", "fl oz", "US fluid ounce", "US fluid ounces", 0.0295735295625, 0.0, english);
        UnitRepresentation* temperature = AddPlain("utTemperature", "temperature");
        Scalar(temperature, "C", "C", "degree Celsius", "degrees Celsius", 1.0, 0.0, metric);
        // A value is multiplied by the scale and then the offset is added to reach the base: 212 F
        // gives 1060/9 - 160/9 = 100 C.
        Scalar(temperature, "F", "F", "degree Fahrenheit", "degrees Fahrenheit", 5.0 / 9.0, -160.0 / 9.0,
               english);
        UnitRepresentation* ratio = AddPlain("utRatio", "ratio");
        Scalar(ratio, "ratio", "ratio", "ratio", "ratios", 1.0, 0.0, metric, english);
        Scalar(ratio, "prcnt", "%", "percent", "percent", 0.01, 0.0, metric, english);

        // These come last because Composite finds its base units by id, and m, sec, l and ha must
        // be registered by then.
        Composite("utArea", "areaByLength", {{"utLength", 2.0, "m"}});
        Composite("utSpeed", "speed", {{"utLength", 1.0, "m"}, {"utTime", -1.0, "sec"}});
        Composite("utVolumePerArea", "volumePerArea", {{"utVolume", 1.0, "l"}, {"utArea", -1.0, "ha"}});
    }

    UnitOfMeasureSystem* AddSystem(const char* id, const char* name)
    {
        auto* system = new UnitOfMeasureSystem(&manager, id, name, name);
        // Id and label are registered by separate calls; lookup by label depends on the second
        // one.
        manager.AddUnitOfMeasureSystem(system);
        manager.AddUnitOfMeasureSystemLabel(system);
        return system;
    }

    // Finds the type or creates it, so that utArea can get a plain and a composite representation
    // under one type, while utSpeed is created on first mention. The name is the id without its
    // first two characters, utLength giving Length, so an id needs at least two characters or
    // substr throws.
    UnitType* Type(const std::string& id)
    {
        if (UnitType* type = manager.FindUnitType(id))
            return type;
        auto* type = new UnitType(&manager, id.substr(2), id);
        manager.AddUnitType(type);
        return type;
    }

    UnitRepresentation* AddPlain(const std::string& typeId, const std::string& repId)
    {
        UnitType* type = Type(typeId);
        auto* rep = new UnitRepresentation(&manager, type, repId);
        type->AddUnitRepresentation(rep);
        return rep;
    }

    UnitOfMeasureScalar* Scalar(UnitRepresentation* rep, const char* id, const char* label, const char* name,
                                const char* plural, double scale, double offset, UnitOfMeasureSystem* s1,
                                UnitOfMeasureSystem* s2 = nullptr)
    {
        // The constructor takes label, name, id, while this helper takes id, label, name. All are
        // plain strings, so a mix-up would compile.
        auto* unit = new UnitOfMeasureScalar(&manager, rep, label, name, id, plural, scale, offset);
        rep->AddUnitOfMeasure(unit);
        manager.AddUnitOfMeasure(unit);
        manager.AddUnitOfMeasureLabel(unit);
        unit->SetLanguage("en");
        // The first system is required and used unchecked; the second may be null for units that
        // belong to one system besides mixed.
        s1->AddUnitOfMeasure(unit);
        if (s2)
            s2->AddUnitOfMeasure(unit);
        mixed->AddUnitOfMeasure(unit);
        return unit;
    }

    // One factor of a composite representation: a unit type, its power, and the id of an already
    // registered unit to stand for it.
    struct Ref {
        const char* typeId;
        double power;
        const char* baseUnit;
    };
    CompositeUnitRepresentation* Composite(const std::string& typeId, const std::string& repId,
                                           std::initializer_list<Ref> refs)
    {
        UnitType* type = Type(typeId);
        // Scale 1 and offset 0 make the plain product of the base units the base of the type, for
        // example m per sec for utSpeed.
        auto* rep = new CompositeUnitRepresentation(&manager, type, repId, 1.0, 0.0);
        // Each entry gives a unit component and a type component with the same power: utSpeed gets
        // m to 1 and sec to -1 beside utLength to 1 and utTime to -1.
        for (const Ref& r : refs)
            rep->AddComponent(UnitOfMeasureComponent(manager.FindUnitOfMeasure(r.baseUnit), r.power),
                              UnitTypeComponent(Type(r.typeId), r.power));
        type->AddUnitRepresentation(rep);
        return rep;
    }

    UnitOfMeasure* U(const std::string& id) { return manager.FindUnitOfMeasure(id); }
};
