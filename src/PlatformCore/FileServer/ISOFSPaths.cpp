/*
 * Turns the path bytes a client sent into one absolute upper-case path on the volume, and judges
 * whether the result may be used. ISOFSResolvePath joins the raw path to the current directory and
 * lets Normalise fold the dot parts. It reports no error of its own, so its result has to go
 * through ISOFSValidatePath, which refuses the empty string left by a climb above the root.
 */
#include "FileServer/ISOFSPaths.hpp"

#include "FileServer/ISOFSMessages.hpp"

#include <string_view>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Removes "." parts (each with the separator before it) and every ".." with
// the part before it. The separators that stay are kept as they are.
std::string Normalise(const std::string& candidate)
{
    const std::string root = std::string(kISOFSVolumeName) + "\\";
    // The bare volume name is shorter than the root and leaves here unchanged, as does any foreign
    // prefix, which validation refuses later.
    if (candidate.compare(0, root.size(), root) != 0)
        return candidate;
    struct Part {
        char separator;
        std::string_view name;
    };
    std::vector<Part> parts;
    const std::string_view rest = std::string_view(candidate).substr(root.size());
    char separator = '\\';
    std::size_t start = 0;
    // Runs one step past the last character so that the final part is stored too. "A\..\B" stores
    // A, drops it at "..", then stores B.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !IsSeparator(rest[i]))
            continue;
        const std::string_view name = rest.substr(start, i - start);
        if (name == "..") {
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (name != ".") {
            // An empty name counts as a part, so a trailing separator survives and validation
            // refuses it.
            parts.push_back(Part{separator, name});
        }
        if (i < rest.size())
            separator = rest[i];
        start = i + 1;
    }
    std::string out = kISOFSVolumeName;
    for (const Part& p : parts) {
        out.push_back(p.separator);
        out.append(p.name);
    }
    return out;
}

}  // namespace

std::string ISOFSUpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ISOFSResolvePath(const std::string& currentDirectory, const std::string& rawPath)
{
    const std::string q = ISOFSUpperCase(rawPath);
    std::string candidate;
    if (q.size() >= 3) {
        if (q == kISOFSVolumeName || q.compare(0, 2, "\\\\") == 0)
            candidate = q;
        else if (q.compare(0, 2, ".\\") == 0)
            candidate = currentDirectory + q.substr(1);
        else
            candidate = currentDirectory + "\\" + q;
    } else if (q == "." || q == ".\\") {
        candidate = currentDirectory;
    } else {
        candidate = currentDirectory + "\\" + q;
    }
    return Normalise(candidate);
}

bool ISOFSValidatePath(const std::string& candidate)
{
    if (candidate.empty())
        return false;
    for (char ch : candidate) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || (c >= 0x7F && c <= 0xA0))
            return false;
    }
    if (candidate.compare(0, kISOFSVolumeNameLength, kISOFSVolumeName) != 0)
        return false;
    if (candidate.size() > kISOFSVolumeNameLength && candidate[kISOFSVolumeNameLength] != '\\')
        return false;
    return !IsSeparator(candidate.back());
}
