#include "FileServer/ISOFSCommandFactory.hpp"

#include "FileServer/ISOFSFileCommands.hpp"
#include "FileServer/ISOFSPathCommands.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <algorithm>
#include <new>

namespace {

struct Maker {
    std::int32_t functionCode;
    ISOFSCommand* (*make)(ISOFSClient* client, const ISOProcessDataMessage& request);
};

template <typename C> ISOFSCommand* Make(ISOFSClient* client, const ISOProcessDataMessage& request)
{
    return new (std::nothrow) C(client, request);
}

constexpr Maker kMakers[] = {
    {ISOFS_FC_GET_CURRENT_DIRECTORY, &Make<ISOFSCmdGetCurrentDirectory>},
    {ISOFS_FC_CHANGE_CURRENT_DIRECTORY, &Make<ISOFSCmdChangeCurrentDirectory>},
    {ISOFS_FC_OPEN_FILE, &Make<ISOFSCmdOpenFile>},
    {ISOFS_FC_SEEK_FILE, &Make<ISOFSCmdSeekFile>},
    {ISOFS_FC_READ_FILE, &Make<ISOFSCmdReadFile>},
    {ISOFS_FC_WRITE_FILE, &Make<ISOFSCmdWriteFile>},
    {ISOFS_FC_CLOSE_FILE, &Make<ISOFSCmdCloseFile>},
    {ISOFS_FC_MOVE_FILE, &Make<ISOFSCmdMoveFile>},
    {ISOFS_FC_DELETE_FILE, &Make<ISOFSCmdDeleteFile>},
    {ISOFS_FC_GET_FILE_ATTRIBUTES, &Make<ISOFSCmdGetFileAttributes>},
    {ISOFS_FC_SET_FILE_ATTRIBUTES, &Make<ISOFSCmdSetFileAttributes>},
    {ISOFS_FC_GET_FILE_DATE_AND_TIME, &Make<ISOFSCmdGetFileDateAndTime>},
    {ISOFS_FC_INITIALIZE_VOLUME, &Make<ISOFSCmdInitializeVolume>},
};

}  // namespace

std::unique_ptr<ISOFSCommand> ISOFSMakeCommand(ISOFSClient* client, const ISOProcessDataMessage& request)
{
    if (request.GetData() == nullptr || request.dataLength == 0)
        return nullptr;
    const std::int32_t code = request.GetData()[0];
    const auto* maker = std::find_if(std::begin(kMakers), std::end(kMakers),
                                     [code](const Maker& m) { return m.functionCode == code; });
    return maker != std::end(kMakers) ? std::unique_ptr<ISOFSCommand>(maker->make(client, request)) : nullptr;
}
