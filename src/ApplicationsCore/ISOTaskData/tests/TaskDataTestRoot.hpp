#pragma once

#include "TestSupport/TaskDataTestRoot.hpp"
