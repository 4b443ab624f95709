#pragma once

// The business logic's name for the guidance vocabulary's field reader.
#include "GuidanceData/MessageField.hpp"
