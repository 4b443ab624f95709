#pragma once

#include <cstdint>
#include <string>

class VTObjectPool;

// What the terminal's own pools do to their objects, each as the working set's
// command would do it (second stage only: the pool itself is the sender), so
// that redraws and events follow as for any pool.
void VTPoolEnableObject(VTObjectPool& pool, std::uint16_t objectId, bool enabled);
// Change Active Mask of the pool's working set, as the working set would ask.
void VTPoolChangeActiveMask(VTObjectPool& pool, std::uint16_t maskId);
// Change Attribute of one of the pool's objects.
void VTPoolChangeAttribute(VTObjectPool& pool, std::uint16_t objectId, std::uint8_t attribute, std::uint32_t value);
// An output number's scale, offset and decimals (Change Attribute).
void VTPoolSetNumberFormat(VTObjectPool& pool, std::uint16_t objectId, float scale, std::int32_t offset,
                           std::uint8_t decimals);
void VTPoolSetNumberValue(VTObjectPool& pool, std::uint16_t objectId, std::uint32_t value);
// Change Numeric Value of any object that has one (object pointers, bar
// graphs, input booleans, number variables among them).
void VTPoolChangeNumericValue(VTObjectPool& pool, std::uint16_t objectId, std::uint32_t value);
// The own text of an output string or the value of a string variable, whole:
// trailing blanks are kept.
void VTPoolSetText(VTObjectPool& pool, std::uint16_t objectId, const std::string& text);
void VTPoolShowContainer(VTObjectPool& pool, std::uint16_t objectId, bool shown);
bool VTPoolIsContainerHidden(const VTObjectPool& pool, std::uint16_t objectId);
