// A context file of any content, then the store's promise: after a save that
// reports success, a load of that key returns what was saved, and the other
// key saved before it is still there. The first input byte picks the file:
// records of a test key class, or the power-down records with their own key.
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "ContextTestRecords.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "IPC/IPCSerialize.hpp"

#include <memory>
#include <string>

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
    const bool powerDown = data[0] & 1;
    const std::int32_t type = powerDown ? CONTEXT_DATA_POWER_DOWN : CONTEXT_DATA_UNITTEST;
    const std::string name = ContextDataFileName(type);
    const std::string folder = FSHostPath(FSGetPath(0, 1, "ContextData", nullptr));
    fuzzsupport::WriteFile(folder + "/" + name, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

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
    return 0;
}
