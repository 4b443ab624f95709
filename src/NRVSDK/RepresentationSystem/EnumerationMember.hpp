#pragma once

#include "RepresentationSystem/Representation.hpp"

// One value of an enumerated type: its domain tag is the member's numeric
// value and its name the text shown for it.
class EnumerationMember : public Representation {
public:
    EnumerationMember();
    ~EnumerationMember() override;
};
