#include "InstallLayout/InstallLayout.hpp"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string InstallPrefixOfThisProgram()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : InstallPrefixOf(self.string());
}

std::string InstallPrefixOf(const std::string& executablePath)
{
    if (executablePath.empty())
        return {};
    const fs::path folder = fs::path(executablePath).lexically_normal().parent_path();
    if (folder.empty() || !folder.has_parent_path() || folder == folder.root_path())
        return {};
    return folder.parent_path().string();
}

std::string InstalledPath(const std::string& prefix, const std::string& relative)
{
    if (prefix.empty())
        return {};
    std::error_code ec;
    const fs::path path = fs::path(prefix) / relative;
    return fs::exists(path, ec) ? path.string() : std::string();
}
