// A client's requests of any content, one after another, through the command
// objects, their checks, path resolution and execution on a card whose
// volume holds links out of it and a FIFO. Every descriptor the file task
// opens must lie beneath the volume folder, and nothing outside may change.
// Input: requests, each as a 16-bit little-endian length and that many bytes.
#include "FileServerRequests.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "OSWrapper/HostFile.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string g_volume;  // canonical host path of the volume folder

bool Beneath(const std::string& path)
{
    return path == g_volume || path.rfind(g_volume + "/", 0) == 0;
}

fs::path Outside() { return fs::path(fuzzsupport::DataRoot()) / "outside"; }

// The card as every input finds it.
void MakeCard()
{
    const fs::path volume = fs::path(fuzzsupport::DataRoot()) / "Hard Disk" / "FileServer";
    std::error_code ec;
    fs::remove_all(volume, ec);
    fs::remove_all(Outside(), ec);
    fs::create_directories(volume / "LOGS" / "Old", ec);
    fs::create_directories(Outside() / "inner", ec);
    fuzzsupport::WriteFile((Outside() / "SECRET.TXT").string(), "secret");
    fuzzsupport::WriteFile((volume / "LOGS" / "a.txt").string(), "0123456789");
    fuzzsupport::WriteFile((volume / "TOP.BIN").string(), "top");
    fs::create_directory_symlink(Outside(), volume / "OUT", ec);
    fs::create_directory_symlink(Outside() / "inner", volume / "LINK", ec);
    fs::create_symlink(Outside() / "SECRET.TXT", volume / "FILE.LNK", ec);
    ::mkfifo((volume / "PIPE").c_str(), 0600);
    g_volume = fs::canonical(volume).string();
}

bool OutsideUntouched()
{
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(Outside(), ec)) {
        (void)e;
        ++count;
    }
    return count == 2 && fuzzsupport::ReadFile((Outside() / "SECRET.TXT").string()) == "secret";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    FSSetDataRoot(fuzzsupport::DataRoot());
    MakeCard();
    HostSetOpenBeneathHook([](const std::string& path) {
        if (!Beneath(path))
            fuzzsupport::Fail("the file task opened something outside its volume");
    });
    {
        fstest::Recorder out;
        ISOFSFileIO io(out, [] { return FSMediaStats{1, 1u << 20, 1u << 30, 0}; });
        io.OnExtMediaStatus(3);
        if (!io.IsVolumeUsable())
            fuzzsupport::Fail("the volume is not usable");
        fstest::ClientStandIn client(io, out);
        std::size_t at = 0;
        while (at + 2 <= size) {
            const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
            at += 2;
            fstest::Bytes request(data + at, data + at + length);
            at += length;
            if (request.empty())
                continue;
            const fstest::Bytes response = client.Run(request);
            if (!response.empty() && (response.size() < 8 || response[0] != request[0]))
                fuzzsupport::Fail("a response that does not answer its request");
            if (!ISOFSValidatePath(client.currentDirectory))
                fuzzsupport::Fail("the current directory left the volume");
        }
    }
    HostSetOpenBeneathHook({});
    if (!OutsideUntouched())
        fuzzsupport::Fail("something outside the volume changed");
    return 0;
}
