#pragma once

#include <cstdint>

class VTObject;

// A new object of the class a record's type selects, or null for a type
// whose class the terminal does not have.
VTObject* VTCreateObject(std::uint8_t type);
