#pragma once

#include "ISOTaskData/BaseDataElement.hpp"
#include "NRVUtilities/DateTime.hpp"

// A start or stop as the task data elements give it: the date and time and
// whether the element has one.
using OptionalDateTime = OptionalValue<DateTime>;
