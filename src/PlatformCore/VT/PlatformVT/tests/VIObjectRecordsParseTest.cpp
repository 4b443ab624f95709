#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport/OutputCapture.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIAlarmMask.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIFillAttribute.hpp"
#include "VIObjects/VIInputBoolean.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"
#include "VIObjects/VIInputNumber.hpp"
#include "VIObjects/VILine.hpp"
#include "VIObjects/VILineAttribute.hpp"
#include "VIObjects/VINumberVariable.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIPictureGraphic.hpp"
#include "VIObjects/VIPointer.hpp"
#include "VIObjects/VIRectangle.hpp"
#include "VIObjects/VISoftKey.hpp"
#include "VIObjects/VIStringVariable.hpp"
#include "VIObjects/VIWorkingSet.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"

// The records a client's creating constructors write are read by the
// terminal's own object classes, which write them back byte for byte.

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Record(const VIObjectPool& pool)
{
    return Bytes(pool.GetPoolData() + 1, pool.GetPoolData() + 1 + pool.GetPoolDataSize());
}

// The terminal's record of an object: id, type, then its Emit.
Bytes Emitted(VTObject& object)
{
    Bytes bytes(object.GetSerializedSize());
    if (bytes.size() < 3)
        return {};
    bytes[0] = static_cast<std::uint8_t>(object.GetObjectId());
    bytes[1] = static_cast<std::uint8_t>(object.GetObjectId() >> 8);
    bytes[2] = object.GetType();
    bytes.resize(3 + object.Emit(bytes.data() + 3));
    return bytes;
}

TEST(VIObjectRecordsParse, TheTerminalReadsAndWritesBackEveryCreatedRecord)
{
    testsupport::OutputCapture quiet;
    const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const VIChildList children = {{20, 4, 5}, {21, -3, 60}};
    const std::vector<VIMacroRef> macros = {{1, 7}, {10, 8}};
    struct Case {
        const char* name;
        std::function<void(VIObjectPool&)> build;
    };
    const Case cases[] = {
        {"working set", [&](VIObjectPool& p) { new VIWorkingSet(&p, 100, 3, 1, 1000, children, macros, "ende"); }},
        {"alarm mask", [&](VIObjectPool& p) { new VIAlarmMask(&p, 101, 4, 0xFFFF, 1, 2, children, macros); }},
        {"container", [&](VIObjectPool& p) { new VIContainer(&p, 102, 200, 100, 1, children, macros); }},
        {"soft key", [&](VIObjectPool& p) { new VISoftKey(&p, 103, 5, 7, children, macros); }},
        {"button", [&](VIObjectPool& p) { new VIInputButton(&p, 104, 80, 40, 6, 0, 9, 1, children, macros); }},
        {"input boolean", [&](VIObjectPool& p) { new VIInputBoolean(&p, 105, 1, 24, 5000, 0xFFFF, 1, 1, macros); }},
        {"input number", [&](VIObjectPool& p) {
             new VIInputNumber(&p, 106, 90, 30, 1, 5000, 2, 0xFFFF, 42, 0, 1000, -5, 0.5f, 2, 0, 1, 1, macros);
         }},
        {"input list", [&](VIObjectPool& p) { new VIInputList(&p, 107, 90, 30, 0xFFFF, 1, 1, children, macros); }},
        {"output string", [&](VIObjectPool& p) {
             new VIOutputString(&p, 108, 120, 20, 1, 5000, 1, 0xFFFF, 1, 5, "Hello", macros);
         }},
        {"line", [&](VIObjectPool& p) { new VILine(&p, 109, 5001, 30, 40, 1, macros); }},
        {"rectangle", [&](VIObjectPool& p) { new VIRectangle(&p, 110, 5001, 30, 40, 2, 5002, macros); }},
        {"picture graphic", [&](VIObjectPool& p) {
             new VIPictureGraphic(&p, 111, 8, 4, 4, 2, 0, 1, std::uint32_t(raw.size()), raw.data(), macros);
         }},
        {"number variable", [&](VIObjectPool& p) { new VINumberVariable(&p, 112, 0x01020304); }},
        {"string variable", [&](VIObjectPool& p) { new VIStringVariable(&p, 113, 3, "abc"); }},
        {"line attribute", [&](VIObjectPool& p) { new VILineAttribute(&p, 114, 2, 9, 0xF0F0, macros); }},
        {"fill attribute", [&](VIObjectPool& p) { new VIFillAttribute(&p, 115, 2, 10, 0xFFFF, macros); }},
        {"pointer", [&](VIObjectPool& p) { new VIPointer(&p, 116, 108); }},
    };
    for (const Case& c : cases) {
        VIObjectPool client;
        c.build(client);
        const Bytes record = Record(client);
        ASSERT_GE(record.size(), 3u) << c.name;

        VTObjectPool terminal(40);
        ASSERT_EQ(terminal.ParseObjects(record.data(), std::uint32_t(record.size())), 0u) << c.name;
        const std::uint16_t id = std::uint16_t(record[0] | record[1] << 8);
        VTObject* object = terminal.FindObject(id);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->GetType(), client.GetObjectMap().at(id)->GetType()) << c.name;
        EXPECT_EQ(Emitted(*object), record) << c.name;
    }
}

} // namespace
