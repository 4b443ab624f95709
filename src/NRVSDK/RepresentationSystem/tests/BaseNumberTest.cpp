#include <gtest/gtest.h>

#include "RepresentationSystem/BaseNumber.hpp"

TEST(BaseNumber, HeaderCompiles) { SUCCEED(); }
