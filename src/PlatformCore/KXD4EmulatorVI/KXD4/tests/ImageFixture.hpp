#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Board/Board.hpp"
#include "KXD4/Eeprom.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "TestSupport/TempDir.hpp"

// A board with its manufacturing information (part number "WQ613097" with
// revision C, serial 004711) and the EEPROM image file in a folder of its
// own, not yet created.
class ImageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BoardInit(m_sys.Path()));
        ASSERT_EQ(MfgInfoInit(), 0u);
        ASSERT_EQ(MfgInfoRepair("WQ613097", "ABCDEFG004711", 0x03050000, 2, 0, 1), 0u);
        m_file = (m_dir.Path() / "KXD4EEPROM.dat").string();
        EeSetPath(m_file.c_str());
    }
    void TearDown() override
    {
        MfgInfoExit();
        BoardRelease();
    }
    std::string File() const { return testsupport::ReadFileBytes(m_file); }

    testsupport::TempDir m_sys;
    testsupport::TempDir m_dir;
    std::string m_file;
};
