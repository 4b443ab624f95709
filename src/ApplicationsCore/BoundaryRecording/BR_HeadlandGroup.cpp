/*
 * Construction relies on the default member initializers in the class.
 */
#include "BoundaryRecording/BR_HeadlandGroup.hpp"

BR_HeadlandGroup::BR_HeadlandGroup() = default;

BR_HeadlandGroup::~BR_HeadlandGroup() = default;
