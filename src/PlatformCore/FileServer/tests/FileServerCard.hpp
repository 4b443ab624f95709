#pragma once

#include "FileServerRequests.hpp"

#include "FileServer/ISOFSFileIO.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <memory>

namespace fstest {

// 2024-03-15 13:45:30 as directory entries pack it: the year from 1980 in
// bits 15-9, the month in 8-5, the day in 4-0; the hour in 15-11, the minute
// in 10-5, the second halved in 4-0.
constexpr std::uint16_t kPackedDate = 44 << 9 | 3 << 5 | 15;
constexpr std::uint16_t kPackedTime = 13 << 11 | 45 << 5 | 15;

// Sets the write time of a file or folder so that the display's clock, which
// runs in the host's zone as it is now, reads it as that local time.
inline void SetLocalWriteTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                              int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    const std::time_t now = std::time(nullptr);
    std::tm zone{};
    ::localtime_r(&now, &zone);
    const std::time_t utc = ::timegm(&fields) - zone.tm_gmtoff;
    const struct timespec times[2] = {{utc, 0}, {utc, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

inline void SetExampleWriteTime(const std::filesystem::path& path)
{
    SetLocalWriteTime(path, 2024, 3, 15, 13, 45, 30);
}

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
