// A context file of any content, then the store's promise: after a save that
// reports success, a load of that key returns what was saved, and the other
// key saved before it is still there. The first input byte picks the file:
// records of a test key class, or the power-down records with their own key.
//
// The file's header carries a CRC of the whole file. This entry point writes
// the right one into a file long enough for a header, so that the search
// reaches the records; built with NRV_FUZZ_RAW (context_data_raw) it leaves
// the file as it is, for the header checks and the files whose CRC is 0
// (unchecked).
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "ContextFuzzSupport.hpp"
#include "ContextTestRecords.hpp"
#include "FileSystem/FSPaths.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::unique_ptr<ContextKey> MakeKey(bool powerDown, std::int32_t id)
{
    if (powerDown)
        return std::make_unique<PowerDownContextKey>(id);
    return std::make_unique<IdKey>(id);
}

StatusCode Save(std::int32_t type, bool powerDown, std::int32_t id, const std::string& text)
{
    auto query = MakeKey(powerDown, id);
    auto fileKey = MakeKey(powerDown, id);
    TextData data(text);
    ComponentContextData store(type, query.get(), fileKey.get(), &data);
    return store.Save(true);
}

bool LoadsAs(std::int32_t type, bool powerDown, std::int32_t id, const std::string& text)
{
    auto query = MakeKey(powerDown, id);
    auto fileKey = MakeKey(powerDown, 0);
    TextData data("<nothing>");
    ComponentContextData store(type, query.get(), fileKey.get(), &data);
    return store.Load(true) == SC_SUCCESS && data.m_text == text;
}

std::uint32_t Word(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The whole records of a sound file (header and check value right) whose key
// this program cannot read: a save must keep them as they are.
std::vector<std::string> ForeignRecords(std::string_view image, bool powerDown)
{
    std::vector<std::string> records;
    if (image.size() < CONTEXT_FILE_HEADER_SIZE || Word(image, 0) != CONTEXT_FILE_HEADER_SIZE)
        return records;
    const std::uint32_t crc = Word(image, 12);
    if (crc != 0 && crc != ContextDataComputeCrc(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()))
        return records;
    std::size_t at = CONTEXT_FILE_HEADER_SIZE;
    while (at + 4 <= image.size()) {
        const std::size_t start = at;
        const std::uint32_t keyLength = Word(image, at);
        if (keyLength < 4 || keyLength > image.size() - at - 4)
            break;
        const std::uint32_t version = Word(image, at + 4);
        at += 4 + keyLength;
        if (at + 4 > image.size() || Word(image, at) > image.size() - at - 4)
            break;
        at += 4 + Word(image, at);
        if (powerDown ? version != PowerDownContextKey::VERSION : version > 1)
            records.emplace_back(image.substr(start, at - start));
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::PrepareContextStore();
    if (size == 0)
        return 0;
    const bool powerDown = data[0] & 1;
    const std::int32_t type = powerDown ? CONTEXT_DATA_POWER_DOWN : CONTEXT_DATA_UNITTEST;
    const std::string path = fuzzsupport::ContextFilePath(type);
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
#ifndef NRV_FUZZ_RAW
    fuzzsupport::MakeCrcRight(file);
#endif
    const std::string_view image(file);
    fuzzsupport::WriteFile(path, image);
    const std::vector<std::string> foreign = ForeignRecords(image, powerDown);

    // Whatever the file holds, loading never fails in another way than "not found".
    {
        auto query = MakeKey(powerDown, 2);
        auto fileKey = MakeKey(powerDown, 0);
        TextData found("");
        ComponentContextData store(type, query.get(), fileKey.get(), &found);
        const StatusCode rc = store.Load(true);
        if (rc != SC_SUCCESS && rc != SC_FILE_FIND_ERROR)
            fuzzsupport::Fail("a load failed with an unexpected status");
    }
    if (Save(type, powerDown, 2, "first") != SC_SUCCESS)
        return 0;
    if (!LoadsAs(type, powerDown, 2, "first"))
        fuzzsupport::Fail("a saved record does not load back");
    if (Save(type, powerDown, 4, "a longer second record") != SC_SUCCESS)
        return 0;
    if (!LoadsAs(type, powerDown, 4, "a longer second record"))
        fuzzsupport::Fail("a second saved record does not load back");
    if (!LoadsAs(type, powerDown, 2, "first"))
        fuzzsupport::Fail("a second save lost the first record");
    if (Save(type, powerDown, 2, "changed size") != SC_SUCCESS)
        return 0;
    if (!LoadsAs(type, powerDown, 2, "changed size") || !LoadsAs(type, powerDown, 4, "a longer second record"))
        fuzzsupport::Fail("a rewrite lost a record");
    const std::string after = fuzzsupport::ReadFile(path);
    for (const std::string& record : foreign)
        if (after.find(record) == std::string::npos)
            fuzzsupport::Fail("a record of a newer key layout was not kept");
    return 0;
}
