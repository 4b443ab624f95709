#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <sys/socket.h>
#include <vector>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CopyDataChannel/CopyDataChannel.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/FileDescriptor.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

struct CopyDataFixture : ::testing::Test {
    testsupport::TempDir dir{"copydata"};
    std::string path = dir.Str() + "/run/KX3 Display";
    CopyDataServer server;
    std::vector<CopyDataCommand> received;

    void SetUp() override { ASSERT_TRUE(server.Open(path)); }

    // Serves exactly one connection on a thread while the client sends.
    CopyDataSendStatus Send(std::uint32_t id, const std::u16string* arg, int* result, int answer = 7)
    {
        std::thread serving([&] {
            server.ServeOne(
                [&](const CopyDataCommand& c) {
                    received.push_back(c);
                    return answer;
                },
                5000);
        });
        auto status = CopyDataSend(id, arg, result, path);
        serving.join();
        return status;
    }
};

}  // namespace

TEST_F(CopyDataFixture, CommandIdAndArgumentArriveAndResultReturns)
{
    std::u16string arg = u"0x00008000 00000000";
    int result = 0;
    EXPECT_EQ(Send(46, &arg, &result, 1), CopyDataSendStatus::Sent);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, 46u);
    EXPECT_TRUE(received[0].hasData);
    EXPECT_EQ(received[0].argument, arg);
}

TEST_F(CopyDataFixture, EmptyArgumentSendsNoData)
{
    std::u16string empty;
    int result = 0;
    EXPECT_EQ(Send(24, &empty, &result), CopyDataSendStatus::Sent);
    EXPECT_EQ(Send(24, nullptr, &result), CopyDataSendStatus::Sent);
    ASSERT_EQ(received.size(), 2u);
    for (const auto& c : received) {
        EXPECT_FALSE(c.hasData);
        EXPECT_TRUE(c.argument.empty());
    }
}

TEST_F(CopyDataFixture, WhatTheCommandPrintsComesBackWithItsResult)
{
    // Longer than one console write (255 characters) and than the shell's
    // buffer, with an 8-bit character.
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += "line " + std::to_string(i) + std::string(100, 'x') + "\xb0\n";
    CopyDataReply reply;
    std::thread serving([&] {
        server.ServeOne(
            [&](const CopyDataCommand&) {
                for (std::size_t at = 0; at < expected.size(); at += 200)
                    DebugPrintf("%s", expected.substr(at, 200).c_str());
                return 1;
            },
            5000);
    });
    testsupport::OutputCapture console;
    ASSERT_EQ(CopyDataSend(24, nullptr, &reply, path), CopyDataSendStatus::Sent);
    serving.join();
    EXPECT_EQ(reply.result, 1);
    EXPECT_EQ(reply.output, expected);
    EXPECT_EQ(console.Text(), expected) << "the console still gets it";
}

// A UNIX socket bound at path; invalid when the bind failed.
static FileDescriptor BoundSocket(const std::string& path)
{
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        fd.Reset();
    return fd;
}

// A server that accepts but never answers (a program stuck elsewhere) ends
// the sender's wait at its time-out.
TEST(CopyDataChannel, SilentServerTimesOut)
{
    testsupport::TempDir dir{"copydata"};
    const std::string path = dir.Str() + "/silent";
    FileDescriptor listener = BoundSocket(path);
    ASSERT_TRUE(listener.Valid());
    ASSERT_EQ(::listen(listener.Get(), 1), 0);
    CopyDataReply reply;
    EXPECT_EQ(CopyDataSend(24, nullptr, &reply, path, 200), CopyDataSendStatus::TimedOut);
}

TEST_F(CopyDataFixture, SecondServerOnTheSameSocketIsRefusedAndTheFirstStaysReachable)
{
    CopyDataServer second;
    std::string error;
    EXPECT_FALSE(second.Open(path, &error));
    EXPECT_NE(error.find("in use by process " + std::to_string(::getpid())), std::string::npos) << error;
    second.Close();
    int result = 0;
    EXPECT_EQ(Send(24, nullptr, &result, 5), CopyDataSendStatus::Sent);
    EXPECT_EQ(result, 5);
}

TEST(CopyDataChannel, SocketLeftByAnEndedRunIsReplaced)
{
    testsupport::TempDir dir{"copydata"};
    ASSERT_EQ(::mkdir((dir.Str() + "/run").c_str(), 0700), 0);
    const std::string path = dir.Str() + "/run/KX3 Display";
    {
        // Bound and closed without removal, as after kill -9.
        ASSERT_TRUE(BoundSocket(path).Valid());
    }
    CopyDataServer server;
    std::string error;
    ASSERT_TRUE(server.Open(path, &error)) << error;
    int result = 0;
    std::thread serving([&] { server.ServeOne([](const CopyDataCommand&) { return 3; }, 5000); });
    EXPECT_EQ(CopyDataSend(24, nullptr, &result, path), CopyDataSendStatus::Sent);
    serving.join();
    EXPECT_EQ(result, 3);
}

// The run folder: created private when missing; an existing one is used as it
// is when only we can write it, refused otherwise, and its mode never changes.
TEST(CopyDataChannel, RunFolderModes)
{
    struct Case {
        const char* name;
        int existingMode;  // -1: the folder does not exist
        bool opens;
        mode_t modeAfter;
    } cases[] = {
        {"missing", -1, true, 0700},
        {"private", 0700, true, 0700},
        {"readable by others", 0755, true, 0755},
        {"shared like /tmp", 01777, false, 01777},
        {"group-writable", 0770, false, 0770},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir{"copydata"};
        const std::string folder = dir.Str() + "/run";
        if (c.existingMode >= 0) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        CopyDataServer server;
        std::string error;
        EXPECT_EQ(server.Open(folder + "/KX3 Display", &error), c.opens) << error;
        if (!c.opens) {
            EXPECT_NE(error.find("can be written by other users"), std::string::npos) << error;
        }
        struct stat st{};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
    }
}

TEST(CopyDataChannel, NoServerMeansNotFound)
{
    testsupport::TempDir dir{"copydata"};
    int result = -1;
    EXPECT_EQ(CopyDataSend(35, nullptr, &result, dir.Str() + "/none"), CopyDataSendStatus::NotFound);
}

TEST_F(CopyDataFixture, PeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Even with the folder opened up, the socket's peer check refuses a stranger.
    ASSERT_EQ(::chmod((dir.Str() + "/run").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.Str().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    bool ran = false;
    std::thread serving([&] {
        server.ServeOne(
            [&](const CopyDataCommand&) {
                ran = true;
                return 1;
            },
            5000);
    });
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int result = 0;
        auto status = CopyDataSend(35, nullptr, &result, path);
        ::_exit(status == CopyDataSendStatus::Sent ? 0 : 1);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    serving.join();
    EXPECT_FALSE(ran);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1);
}

namespace {

int ConnectRaw(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Peers that connect and then send nothing, or one byte now and then, must not
// hold the loop that serves the window: a valid command that comes after them
// is answered while they are still at it.
TEST_F(CopyDataFixture, SlowAndSilentPeersDoNotHoldUpAValidCommand)
{
    std::atomic<bool> stop{false};
    std::thread window([&] {
        while (!stop)
            server.ServeOne([](const CopyDataCommand& c) { return static_cast<int>(c.id) + 1; }, 20);
    });

    std::vector<int> silent;
    for (int i = 0; i < 20; ++i)
        silent.push_back(ConnectRaw(path));
    // A request of the largest size, one byte every 300 ms: with a time-out
    // per read instead of one for the whole request it would hold the loop
    // for hours.
    std::thread trickler([&] {
        int fd = ConnectRaw(path);
        const unsigned char header[8] = {1, 0, 0, 0, 0, 0, 1, 0};
        for (int i = 0; i < 40 && !stop; ++i) {
            if (::send(fd, header + (i < 8 ? i : 0), 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ::close(fd);
    });

    auto answer = std::async(std::launch::async, [&] {
        int result = 0;
        return CopyDataSend(41, nullptr, &result, path) == CopyDataSendStatus::Sent ? result : -1;
    });
    const bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    stop = true;
    for (int fd : silent)
        ::close(fd);
    trickler.join();
    window.join();
    // A sender still waiting is let go rather than left hanging.
    server.Close();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.get(), 42);
    for (int fd : silent)
        EXPECT_GE(fd, 0);
}
