/*
 * Takes client requests through checking, execution by the file task and the answer, and keeps the
 * server's busy state and client timeouts in step with them. HandleRequest answers simple codes
 * itself and sends the rest through a rule table to HandleCommand, which stores the command in the
 * client's record before lending it to the file task. OnCommandDone takes it back, updates the
 * record and answers. The volume state gates requests, status messages and answers alike. A record
 * whose command is out must stay until that command returns, so dropping a client can take two
 * steps.
 */
#include "FileServer/ISOFSRequestHandler.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSCommandFactory.hpp"
#include "FileServer/ISOFSFileCommands.hpp"
#include "FileServer/ISOFSPathCommands.hpp"
#include "FileServer/ISOFSPaths.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr std::int32_t kConnectionMaintenance = 0x00;
constexpr std::int32_t kGetProperties = 0x01;
// Volume Status carries no transaction number and answers in a layout of its
// own: status, time before removal, then the error in byte 3.
constexpr std::int32_t kVolumeStatus = 0x02;
constexpr std::uint8_t kVersion = 0x01;
constexpr std::uint8_t kMaxOpenFiles = 0x14;
constexpr char kForwardFailed[] = "ISO File Server - Unable to forward Reference to FS Command for execution";

// The array reference makes the compiler insist on exactly eight bytes. Nothing is copied when
// SetDataLength returns 0.
void FillMessage(ISOProcessDataMessage& message, std::uint8_t destination, const std::uint8_t (&bytes)[8])
{
    message.priority = ISOFSRequestHandler::kPriority;
    message.pgn = ISOFSRequestHandler::kStatusPgn;
    message.destination = destination;
    if (message.SetDataLength(sizeof bytes) != 0)
        std::memcpy(message.GetData(), bytes, sizeof bytes);
}

}  // namespace

DebugHistory& ISOFSCommLog()
{
    static DebugHistory history("ISO File Server Communication Task", 256, true, true);
    static std::once_flag registered;
    // call_once keeps the history from being registered twice when several threads ask for it
    // first.
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

// Each row gives the function code, the busy count it moves, whether an unknown sender gets a
// record, the check, and the error for a bad path. Only Check::Path reads that last column: the
// move check names its source or destination error itself, and the other checks have no path from
// the client to refuse.
const ISOFSRequestHandler::CommandRule ISOFSRequestHandler::kCommandRules[] = {
    {ISOFS_FC_GET_CURRENT_DIRECTORY, Kind::Reading, true, Check::CurrentDirectory, ISOFS_SUCCESS},
    {ISOFS_FC_CHANGE_CURRENT_DIRECTORY, Kind::Reading, true, Check::Path, ISOFS_INVALID_DESTINATION_NAME},
    {ISOFS_FC_OPEN_FILE, Kind::Writing, true, Check::Path, ISOFS_INVALID_DESTINATION_NAME},
    {ISOFS_FC_SEEK_FILE, Kind::Reading, false, Check::Handle, ISOFS_SUCCESS},
    {ISOFS_FC_READ_FILE, Kind::Reading, false, Check::Handle, ISOFS_SUCCESS},
    {ISOFS_FC_WRITE_FILE, Kind::Writing, false, Check::Handle, ISOFS_SUCCESS},
    {ISOFS_FC_CLOSE_FILE, Kind::Writing, false, Check::Handle, ISOFS_SUCCESS},
    {ISOFS_FC_MOVE_FILE, Kind::Writing, true, Check::MoveSourceThenDestination, ISOFS_INVALID_SOURCE_NAME},
    {ISOFS_FC_DELETE_FILE, Kind::Writing, true, Check::Path, ISOFS_INVALID_SOURCE_NAME},
    {ISOFS_FC_GET_FILE_ATTRIBUTES, Kind::Reading, true, Check::Path, ISOFS_INVALID_SOURCE_NAME},
    {ISOFS_FC_SET_FILE_ATTRIBUTES, Kind::Writing, true, Check::Path, ISOFS_INVALID_SOURCE_NAME},
    {ISOFS_FC_GET_FILE_DATE_AND_TIME, Kind::Reading, true, Check::Path, ISOFS_INVALID_SOURCE_NAME},
    {ISOFS_FC_INITIALIZE_VOLUME, Kind::Writing, true, Check::Path, ISOFS_INVALID_SOURCE_NAME},
};

ISOFSRequestHandler::ISOFSRequestHandler(ISOFSCommOutput& output) : m_output(output) {}

ISOFSRequestHandler::~ISOFSRequestHandler() = default;

const ISOFSRequestHandler::CommandRule* ISOFSRequestHandler::FindRule(std::int32_t functionCode)
{
    const auto* rule = std::find_if(std::begin(kCommandRules), std::end(kCommandRules),
                                    [functionCode](const CommandRule& r) { return r.functionCode == functionCode; });
    return rule != std::end(kCommandRules) ? rule : nullptr;
}

void ISOFSRequestHandler::HandleRequest(const ISOProcessDataMessage& request)
{
    // Such requests get no answer at all. The volume state starts at 1, so nothing is served until
    // OnVolumeStatus brings 0. The data tests must come before the first byte is read below.
    if (!m_ready || m_volumeState != 0 || request.GetData() == nullptr || request.dataLength == 0)
        return;
    const std::int32_t code = request.GetData()[0];
    // Maintenance only resets the age of a client already on record; it neither creates a record
    // nor gets an answer.
    if (code == kConnectionMaintenance) {
        if (ISOFSClient* client = m_clients.Find(request.source))
            client->SetAge(0);
        return;
    }
    if (code == kGetProperties) {
        m_clients.FindOrCreate(request.source);
        SendProperties(request.source);
        return;
    }
    if (const CommandRule* rule = FindRule(code)) {
        HandleCommand(*rule, request);
        return;
    }
    if (code == kVolumeStatus) {
        // Not offered by this version of the server; no volume name follows.
        ISOProcessDataMessage message;
        FillMessage(message, request.source,
                    {static_cast<std::uint8_t>(kVolumeStatus), 0xFF, 0xFF,
                     static_cast<std::uint8_t>(ISOFS_NOT_SUPPORTED), 0x00, 0x00, 0xFF, 0xFF});
        m_output.SendMessage(message);
        return;
    }
    // A one-byte request has no transaction number, so the answer carries 0 in its place.
    const std::uint8_t tan = request.dataLength > 1 ? request.GetData()[1] : 0;
    SendErrorResponse(code, request.source, tan, ISOFS_NOT_SUPPORTED);
}

// Raises the busy count first and lowers it at the bottom for every outcome but one: a forwarded
// command returns early and stays counted until OnCommandDone. A new branch must therefore reach
// the last line unless it hands the command out.
void ISOFSRequestHandler::HandleCommand(const CommandRule& rule, const ISOProcessDataMessage& request)
{
    SetBusy(rule.kind, true);
    ISOFSClient* client = rule.createsClient ? m_clients.FindOrCreate(request.source) : m_clients.Find(request.source);
    std::unique_ptr<ISOFSCommand> command = ISOFSMakeCommand(client, request);
    const std::uint8_t tan = request.dataLength > 1 ? request.GetData()[1] : 0;
    ISOFSCommand* current = client != nullptr ? client->GetCurrentCommand() : nullptr;
    // The whole request is kept with the command, so that a later one under the same transaction
    // number can be compared byte for byte.
    const std::vector<std::uint8_t> bytes(request.GetData(), request.GetData() + request.dataLength);
    if (command == nullptr) {
        SendErrorResponse(rule.functionCode, request.source, tan, ISOFS_OUT_OF_MEMORY);
    } else if (client == nullptr) {
        // A record that could not be made; or, for the handle codes, only a
        // client that opened a handle can name it: one the server has
        // dropped (its handles closed with it) or never knew holds none.
        SendErrorResponse(rule.functionCode, request.source, tan,
                          rule.createsClient ? ISOFS_OUT_OF_MEMORY : ISOFS_INVALID_HANDLE);
    } else if (!client->IsConnected()) {
        // Dropped while its command runs: it is gone once that returns.
    } else if (current != nullptr && current->GetTAN() == tan) {
        // The client did not hear the answer and asks again: it is sent
        // again, never executed twice. Anything else under that number is
        // not a repetition and is not executed either.
        if (client->GetCurrentRequest() != bytes)
            SendErrorResponse(rule.functionCode, request.source, tan, ISOFS_TAN_ERROR);
        else if (current->IsResponseSent())
            SendCommandResponse(*current);
    } else if (client->IsCommandOut()) {
        // The file task still holds the client's previous command, which
        // must stay alive until it comes back; a client waits for each
        // answer, so one that does not is told the server cannot serve it.
        SendErrorResponse(rule.functionCode, request.source, tan, ISOFS_OTHER_ERROR);
    } else {
        // Replaces the client's previous command, which the branch above has shown is no longer
        // with the file task. The pointer in current must not be used after this, so the accepted
        // command is fetched again.
        client->SetCurrentCommand(std::move(command), bytes);
        ISOFSCommand& accepted = *client->GetCurrentCommand();
        CheckCommand(rule, *client, accepted);
        if (accepted.GetErrorCode() == ISOFS_SUCCESS) {
            if (m_output.ForwardCommand(&accepted)) {
                // OnCommandDone recognises the command by this flag, and while it is set neither a
                // new request nor a timeout may remove the command.
                client->SetCommandOut(true);
                return;
            }
            DebugHistoryLog(&ISOFSCommLog(), kForwardFailed);
        } else {
            SendCommandResponse(accepted);
        }
    }
    SetBusy(rule.kind, false);
}

// Reports through the command's error code: left at ISOFS_SUCCESS, the command may be forwarded;
// any other value is answered at once. Paths that pass are replaced by their resolved form, so the
// file task gets absolute ones.
void ISOFSRequestHandler::CheckCommand(const CommandRule& rule, ISOFSClient& client, ISOFSCommand& command) const
{
    auto* pathCommand = dynamic_cast<ISOFSPathCommand*>(&command);
    if (rule.check == Check::CurrentDirectory && pathCommand != nullptr)
        pathCommand->SetPath(client.GetCurrentDirectory());
    if (!command.IsRequestValid()) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    switch (rule.check) {
    case Check::CurrentDirectory:
        break;
    case Check::Path: {
        if (pathCommand == nullptr) {
            command.SetErrorCode(ISOFS_OTHER_ERROR);
            break;
        }
        // With the current directory \\CFCARD\A, the raw path "..\b.txt" becomes \\CFCARD\B.TXT.
        const std::string resolved = ISOFSResolvePath(client.GetCurrentDirectory(), pathCommand->GetPath());
        if (ISOFSValidatePath(resolved))
            pathCommand->SetPath(resolved);
        else
            command.SetErrorCode(rule.invalidPathError);
        break;
    }
    case Check::MoveSourceThenDestination: {
        auto* move = dynamic_cast<ISOFSCmdMoveFile*>(&command);
        if (move == nullptr) {
            command.SetErrorCode(ISOFS_OTHER_ERROR);
            break;
        }
        // The source is judged first, so a request with two bad names is answered with the source
        // error. Neither path is replaced until both have passed.
        const std::string source = ISOFSResolvePath(client.GetCurrentDirectory(), move->GetSourcePath());
        if (!ISOFSValidatePath(source)) {
            command.SetErrorCode(ISOFS_INVALID_SOURCE_NAME);
            break;
        }
        const std::string destination = ISOFSResolvePath(client.GetCurrentDirectory(), move->GetDestinationPath());
        if (!ISOFSValidatePath(destination)) {
            command.SetErrorCode(ISOFS_INVALID_DESTINATION_NAME);
            break;
        }
        move->SetSourcePath(source);
        move->SetDestinationPath(destination);
        break;
    }
    case Check::Handle: {
        auto* handleCommand = dynamic_cast<ISOFSHandleCommand*>(&command);
        // The handle must be in this client's own record; one that another client opened is
        // refused as well.
        if (handleCommand == nullptr || !client.HoldsHandle(handleCommand->GetHandle()))
            command.SetErrorCode(ISOFS_INVALID_HANDLE);
        break;
    }
    }
}

// Ends the loan begun in HandleCommand. The pointer is only compared until a record matches, and
// is read after that, so an unknown or already returned command does nothing. What follows depends
// on whether the volume is still there and whether the client is still connected.
void ISOFSRequestHandler::OnCommandDone(ISOFSCommand* command)
{
    // Only a command this side handed out and has not had back is taken.
    ISOFSClient* client = nullptr;
    m_clients.ForEach([&client, command](ISOFSClient& c) {
        if (c.IsCommandOut() && c.GetCurrentCommand() == command)
            client = &c;
    });
    if (client == nullptr)
        return;
    client->SetCommandOut(false);
    const CommandRule* rule = FindRule(command->GetFunctionCode());
    // Taken now because SetBusy needs it at the end, when Remove may have destroyed the command
    // with its client's record.
    const Kind kind = rule != nullptr ? rule->kind : Kind::None;
    const bool succeeded = command->GetErrorCode() == ISOFS_SUCCESS;
    const auto* open = dynamic_cast<const ISOFSCmdOpenFile*>(command);
    if (m_volumeState != 0) {
        // The volume went while the file task held the command: the
        // client's files went with it and nobody is answered.
        m_clients.Remove(client->GetKey());
    } else if (client->IsConnected()) {
        // The record follows successful commands only: a failed open adds no handle and a failed
        // change leaves the current directory as it was.
        if (succeeded) {
            if (open != nullptr)
                client->AddHandle(open->GetNewHandle());
            if (const auto* close = dynamic_cast<const ISOFSCmdCloseFile*>(command))
                client->RemoveHandle(close->GetHandle());
            if (const auto* cd = dynamic_cast<const ISOFSCmdChangeCurrentDirectory*>(command))
                client->SetCurrentDirectory(cd->GetNewCurrentDirectory());
        }
        SendCommandResponse(*command);
    } else {
        // Works on a copy, since a file opened after the client was dropped is known only from the
        // command and has to be added to the list to be closed.
        std::vector<std::uint8_t> handles = client->GetOpenHandles();
        if (open != nullptr && succeeded)
            handles.push_back(open->GetNewHandle());
        if (!handles.empty())
            SendCloseHandles(handles);
        m_clients.Remove(client->GetKey());
    }
    SetBusy(kind, false);
}

void ISOFSRequestHandler::OnVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState)
{
    // Taken from each report, even when the state has not changed, because the status message
    // sends it. Only the low byte is kept.
    m_openFileCount = static_cast<std::uint8_t>(openHandles);
    if (volumeState == m_volumeState)
        return;
    m_volumeState = volumeState;
    // Losing the volume clears the records, the busy state and the timer together, without a
    // status message. The counts go to zero here, and SetBusy leaves a zero count alone when a
    // command comes back later.
    if (volumeState == 1) {
        // A client whose command the file task holds stays, unanswered and
        // without the files the volume took, until the command is back.
        m_clients.ForEach([this](ISOFSClient& client) {
            if (client.IsCommandOut()) {
                client.SetConnected(false);
                client.ForgetHandles();
            } else {
                m_clients.Remove(client.GetKey());
            }
        });
        m_busyFlags = 0;
        m_readingCount = 0;
        m_writingCount = 0;
        m_output.StopStatusTimer();
        m_timerPeriodic = false;
        return;
    }
    // One-shot at first: the first status goes out 6000 ms after the volume is reported, then
    // OnStatusTimer switches to a period, giving 8000, 10000 and so on.
    m_output.StartStatusTimer(1, kFirstStatusMs);
    m_timerPeriodic = false;
}

void ISOFSRequestHandler::OnStatusTimer()
{
    if (m_volumeState != 0)
        return;
    SendStatusMessage();
    // The first expiry only starts the periodic timer. Clients are aged from the second one on,
    // when a full period has passed.
    if (!m_timerPeriodic) {
        m_output.StartStatusTimer(2, kStatusPeriodMs);
        m_timerPeriodic = true;
        return;
    }
    TickClients();
}

void ISOFSRequestHandler::TickClients()
{
    // Only maintenance messages keep a connection alive; reads do not. A
    // client holding no file is aged too: once its connection has closed, a
    // client starting again at that address begins a new one, and must not
    // find its first transaction number taken by the old connection's last.
    m_clients.ForEach([this](ISOFSClient& client) {
        // Ages run 2000, 4000, 6000 after the last maintenance message, so the third tick passes
        // the 5999 limit. The cap keeps the 16-bit age from wrapping back to a small value, which
        // matters for a dropped client that stays on record while its command is out.
        const std::uint32_t age = std::min<std::uint32_t>(client.GetAge() + kStatusPeriodMs, 0xFFFF);
        client.SetAge(static_cast<std::uint16_t>(age));
        if (age > kClientTimeoutMs)
            DropClient(client);
    });
}

// With a command out, only the connected mark is cleared; OnCommandDone then closes the files and
// removes the record. Later ticks may come here again for the same client and change nothing more.
void ISOFSRequestHandler::DropClient(ISOFSClient& client)
{
    client.SetConnected(false);
    if (client.IsCommandOut())
        return;
    if (!client.GetOpenHandles().empty())
        SendCloseHandles(client.GetOpenHandles());
    m_clients.Remove(client.GetKey());
}

// Copies the handles into an array of their own, because the file task takes the list over while
// the caller may remove the record right afterwards. When memory is short, the count still goes
// out, with a null list.
void ISOFSRequestHandler::SendCloseHandles(const std::vector<std::uint8_t>& handles)
{
    std::unique_ptr<std::uint8_t[]> list(new (std::nothrow) std::uint8_t[handles.size()]);
    if (list != nullptr)
        std::copy(handles.begin(), handles.end(), list.get());
    if (!m_output.SendCloseHandles(static_cast<std::uint32_t>(handles.size()), std::move(list)))
        DebugHistoryLog(&ISOFSCommLog(), kForwardFailed);
}

void ISOFSRequestHandler::SendProperties(std::uint8_t node)
{
    ISOProcessDataMessage message;
    FillMessage(message, node, {static_cast<std::uint8_t>(kGetProperties), kVersion, kMaxOpenFiles, m_capabilities,
                                0xFF, 0xFF, 0xFF, 0xFF});
    m_output.SendMessage(message);
}

// Answers requests that were not accepted as a client's current command. Nothing is remembered, so
// the same request sent again is examined afresh.
void ISOFSRequestHandler::SendErrorResponse(std::int32_t functionCode, std::uint8_t node, std::uint8_t tan,
                                            std::int32_t error)
{
    ISOProcessDataMessage message;
    FillMessage(message, node, {static_cast<std::uint8_t>(functionCode), tan, static_cast<std::uint8_t>(error), 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF});
    m_output.SendMessage(message);
}

// Builds the answer from the stored command each time, which is how a repeated request gets its
// answer without a second execution. The command counts as answered even when BuildResponse
// returns false and nothing is sent.
void ISOFSRequestHandler::SendCommandResponse(ISOFSCommand& command)
{
    ISOProcessDataMessage message;
    message.priority = kPriority;
    message.pgn = kStatusPgn;
    message.destination = command.GetClient() != nullptr ? command.GetClient()->GetKey() : kGlobal;
    if (command.BuildResponse(message))
        m_output.SendMessage(message);
    command.SetResponseSent(true);
}

void ISOFSRequestHandler::SendStatusMessage()
{
    ISOProcessDataMessage message;
    FillMessage(message, kGlobal, {0x00, m_busyFlags, m_openFileCount, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    m_output.SendMessage(message);
}

// Counts the commands of each kind and sends a status only when a count leaves or reaches zero.
// Two overlapping reads go 1, 2, 1, 0, and only the first and last steps send one. A request
// refused at once also raises and lowers its count, so it can cause two status messages.
void ISOFSRequestHandler::SetBusy(Kind kind, bool up)
{
    if (kind == Kind::None)
        return;
    std::uint8_t& count = kind == Kind::Reading ? m_readingCount : m_writingCount;
    const std::uint8_t bit = kind == Kind::Reading ? kBusyReading : kBusyWriting;
    if (up) {
        // A full count stays at 255 instead of wrapping to 0, which would make a busy server look
        // idle.
        if (count == 0xFF)
            return;
        if (count++ == 0) {
            m_busyFlags |= bit;
            SendStatusMessage();
        }
        return;
    }
    if (count == 0)
        return;
    if (--count == 0) {
        m_busyFlags = static_cast<std::uint8_t>(m_busyFlags & ~bit);
        SendStatusMessage();
    }
}
