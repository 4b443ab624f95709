#pragma once

#include "FileServerRequests.hpp"

#include "FileServer/ISOFSFileIO.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fstest {

// A data root with a card ("Hard Disk") that the file task has taken as its
// volume, and one client talking to it.
class FileServerCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        std::filesystem::create_directories(Card());
        m_io = std::make_unique<ISOFSFileIO>(m_out, [this] { return m_stats; });
        m_io->OnExtMediaStatus(3);
        ASSERT_TRUE(m_io->IsVolumeUsable());
        m_client = std::make_unique<ClientStandIn>(*m_io, m_out);
    }

    std::filesystem::path Card() const { return m_root.Path() / "Hard Disk"; }
    std::filesystem::path Volume() const { return Card() / "FileServer"; }
    void Put(const std::string& relative, const std::string& bytes) const
    {
        testsupport::WriteFileBytes(Volume() / relative, bytes);
    }
    std::string Get(const std::string& relative) const { return testsupport::ReadFileBytes(Volume() / relative); }
    Bytes Run(const Bytes& request) { return m_client->Run(request); }

    testsupport::TempDir m_root{"fileserver"};
    Recorder m_out;
    FSMediaStats m_stats{};
    std::unique_ptr<ISOFSFileIO> m_io;
    std::unique_ptr<ClientStandIn> m_client;
};

}  // namespace fstest
