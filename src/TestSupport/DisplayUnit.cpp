#include "TestSupport/DisplayUnit.hpp"

#include <gtest/gtest.h>

#include "Board/Board.hpp"
#include "MfgInfo/MfgInfo.hpp"

namespace testsupport {

DisplayUnit::DisplayUnit(bool advanced)
{
    EXPECT_TRUE(BoardInit(m_root.Path()));
    EXPECT_EQ(MfgInfoInit(), 0u);
    EXPECT_EQ(MfgInfoSetPersonality(advanced), 0u);
    MfgInfoExit();
    EXPECT_EQ(MfgInfoInit(), 0u);
}

DisplayUnit::~DisplayUnit()
{
    MfgInfoExit();
    BoardRelease();
}

} // namespace testsupport
