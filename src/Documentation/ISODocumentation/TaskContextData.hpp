#pragma once

#include <cstdint>
#include <string>

#include "ContextData/ContextData.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"

// The operator's documentation choices kept across power cycles: one record
// in "CD_ISODOC.BIN" under the power-down key of type 10.
//
// Version 1, little-endian: the version word, the six ids, the rate's unit
// designator (a counted string), decimals (1 byte), value (a double) and
// flag (1 byte), then the note (a counted string). Its size is that of its
// content; each text is stored with at most 100 characters, a longer one is
// cut there and the cut logged. Of the rate only those four fields are kept:
// the others start from the record's defaults after a load.
class TaskContextData : public ContextData {
public:
    static constexpr std::uint32_t VERSION = 1;
    static constexpr std::uint32_t FIXED_SIZE = 46;

    TaskContextData() : ContextData(VERSION) {}

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    // A record of another version reads as the defaults, with success.
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    // The defaults, the note emptied.
    void Reset();

    std::int32_t taskId = 0;
    std::int32_t workerId = 0;
    std::int32_t cropGroupId = 0;
    std::int32_t cropProductId = 0;
    std::int32_t productGroupId = 0;
    std::int32_t productId = 0;
    TaskDataDisplayRecord rate;
    std::string note;

private:
    void SetDefaultsButNote();
};
