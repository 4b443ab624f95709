/*
 * Defines the record data's virtual destructor, defaulted, out of line.
 */
#include "ContextData/ContextData.hpp"

ContextData::~ContextData() = default;
