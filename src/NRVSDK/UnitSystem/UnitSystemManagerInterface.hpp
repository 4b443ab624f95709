#pragma once

#include <string>

// What other subsystems need of the unit catalogue's identity: its language
// and the versions of the loaded files.
class UnitSystemManagerInterface {
public:
    virtual void SetLanguage(std::string language) = 0;
    virtual std::string GetLanguage() = 0;
    virtual std::string GetReservedText1() = 0;
    virtual std::string GetReservedText2() = 0;
    virtual std::string GetSchemaVersionMajor() = 0;
    virtual std::string GetSchemaVersionMinor() = 0;
    virtual std::string GetContentVersionMajor() = 0;
    virtual std::string GetContentVersionMinor() = 0;

protected:
    ~UnitSystemManagerInterface() = default;
};
