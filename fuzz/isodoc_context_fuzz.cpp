// The operator's documentation choices, kept across power cycles in
// "CD_ISODOC.BIN", on bytes of any content. The first input byte picks what
// reads them: 0 the data of the record, anything else a whole file (its
// header's CRC made right first, so that the search reaches the records).
// The promises:
//  - a record that reads serialises into the size it reserves, and what it
//    writes reads again and writes the same bytes;
//  - whatever the file holds, the documentation task's load ends with a
//    record it can keep (a failed load starts from the defaults, as the task
//    does), and a save afterwards loads back as saved.
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "IPC/IPCSerialize.hpp"
#include "ISODocumentation/TaskContextData.hpp"

#include <string>
#include <string_view>

namespace {

std::string Serialized(const TaskContextData& record)
{
    std::string bytes(record.GetSerializedSize(), '\0');
    IPCSerialize serializer(bytes.data(), bytes.size());
    if (record.Serialize(serializer) != SC_SUCCESS || serializer.Remaining() != 0)
        fuzzsupport::Fail("a record does not serialise into the size it reserves");
    return bytes;
}

std::uint32_t Deserialize(TaskContextData& record, std::string_view bytes)
{
    std::string copy(bytes);
    IPCSerialize serializer(copy.data(), copy.size());
    return record.Deserialize(serializer);
}

void CheckRecord(std::string_view bytes)
{
    TaskContextData first;
    if (Deserialize(first, bytes) != SC_SUCCESS)
        return;
    const std::string written = Serialized(first);
    TaskContextData second;
    if (Deserialize(second, written) != SC_SUCCESS)
        fuzzsupport::Fail("what was written does not read back");
    if (Serialized(second) != written)
        fuzzsupport::Fail("what was written reads back as something else");
}

StatusCode Load(TaskContextData& record)
{
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    PowerDownContextKey fileKey(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &record);
    return store.Load(true);
}

void CheckFile(std::string file)
{
    if (file.size() >= CONTEXT_FILE_HEADER_SIZE) {
        const std::uint32_t crc =
            ContextDataComputeCrc(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
        for (int i = 0; i < 4; ++i)
            file[12 + i] = static_cast<char>(crc >> (8 * i));
    }
    const std::string folder = FSHostPath(FSGetPath(0, 1, "ContextData", nullptr));
    fuzzsupport::WriteFile(folder + "/" + ContextDataFileName(CONTEXT_DATA_ISODOC), file);

    TaskContextData record;
    if (Load(record) != SC_SUCCESS)
        record.Reset();
    // The task changes its choices and keeps them at the next power-down.
    record.note += "+";
    const std::string kept = Serialized(record);
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    PowerDownContextKey fileKey(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &record);
    if (store.Save(true) != SC_SUCCESS)
        return;
    TaskContextData read;
    if (Load(read) != SC_SUCCESS || Serialized(read) != kept)
        fuzzsupport::Fail("a saved record does not load back as saved");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static const bool initialised = [] {
        FSSetDataRoot(fuzzsupport::DataRoot());
        ContextDataInitialize();
        return true;
    }();
    (void)initialised;
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] == 0)
        CheckRecord(bytes);
    else
        CheckFile(std::string(bytes));
    return 0;
}
