#pragma once

#include "TestSupport/TaskDataAccessorTest.hpp"
