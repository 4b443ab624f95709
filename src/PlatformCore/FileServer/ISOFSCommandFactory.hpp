#pragma once

#include <memory>

class ISOFSClient;
class ISOFSCommand;
class ISOProcessDataMessage;

// The command object of a request, of the class its function code (byte 0)
// names, built from the client and the request's bytes. Null for a code that
// makes no command (0x00, 0x01 and codes the server does not know) and when
// the object cannot be had.
std::unique_ptr<ISOFSCommand> ISOFSMakeCommand(ISOFSClient* client, const ISOProcessDataMessage& request);
