#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz entry point shares. An entry point is
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
// and is built twice: with libFuzzer to search for inputs, and with the replay
// main that the test suite runs over the kept inputs.
namespace fuzzsupport {

// Called first by every entry point: a private data root for the whole run
// (removed at exit), debug output dropped (printing would slow the search
// down by orders), and every failed assertion a crash, so that an input
// reaching one is kept.
void Prepare();
const std::string& DataRoot();
// Points the file system at the data root, filled once with the shipped
// content (for entry points that read one file of it in the program's setting).
void UseShippedContent();
// A shipped file, by its path under content/.
const std::string& ShippedFile(const std::string& relativePath);

// Splits the input at the first occurrence of separator: what comes before
// steers the entry point, what comes after is the file or message.
struct Split {
    std::string_view head;
    std::string_view body;
};
Split SplitAt(const std::uint8_t* data, std::size_t size, char separator);

// The input read as a stream of steps, a byte at a time; past its end every
// byte reads as 0.
class StepReader {
public:
    StepReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void WriteFile(const std::string& hostPath, std::string_view bytes);
std::string ReadFile(const std::string& hostPath);

// Ends the run as a crash with a message, for an oracle that failed.
[[noreturn]] void Fail(const char* what);

} // namespace fuzzsupport
