/*
 * Turns bank and program numbers, parameter references and mode changes into the instrument's
 * System Exclusive messages and passes them to the generic device for sending. A bank and program
 * first become a memory location through the map filled in the constructor; bulk requests then put
 * that location behind the header byte 0E. Incoming identity replies choose the model name.
 * Whole-performance operations reach the device through a small sender adapter and a few
 * forwarding methods. Construction order matters: the value lists come first, because the boards,
 * the bank lists and the categories are all read from them.
 */
#include "device/CMotifES.h"

#include "device/CMotifES_Buffer.h"
#include "device/CPerformanceTransfer.h"
#include "device/DumpReader.h"
#include "device/IMidiAppWnd.h"
#include "device/ParameterAddress.h"
#include "device/PerformanceInit.h"
#include "templates/ValueList.h"

#include <filesystem>
#include <system_error>

namespace {

/// Bank key -> memory base of the banks whose memory locations the editor reads and writes.
constexpr std::pair<int, int> kMemoryBases[] = {
    {0x3F00, 0x0000}, // PRE1 voices
    {0x3F01, 0x0100}, // PRE2 voices
    {0x3F02, 0x0200}, // PRE3 voices
    {0x3F03, 0x0300}, // PRE4 voices
    {0x3F04, 0x0400}, // PRE5 voices
    {0x3F05, 0x0500}, // PRE6 voices
    {0x0000, 0x0600}, // GM voices
    {0x3F08, 0x0800}, // USER1 voices
    {0x3F09, 0x0900}, // USER2 voices
    {0x3F0A, 0x0A00}, // bank 63/10
    {0x3F18, 0x1800}, // PLG1 user voices
    {0x3F19, 0x1900}, // PLG2 user voices
    {0x3F1A, 0x1A00}, // PLG3 user voices
    {0x3F28, 0x2800}, // user drum voices
    {0x3F40, 0x4000}, // user performances
    {0x3F41, 0x4100}, // bank 63/65
    {kMastersBankKey, 0x7000},
};

// Identity reply: F0 7E dd 06 02 43 f1 f2 m1 m2 …   m1 m2 = model (69/6A/6B 05 for ES6/ES7/ES8)
constexpr std::size_t kIdentityMinLength = 10;
// Indexes count from F0 at 0, which puts the manufacturer at 5, m1 at 8 and m2 at 9. The minimum
// length of 10 is what makes index 9 readable.
constexpr std::size_t kIdentityManufacturerIndex = 5;
constexpr std::size_t kIdentityModelIndex = 8;
constexpr std::size_t kIdentityFamilyIndex = 9;
constexpr std::uint8_t kIdentityFamily = 0x05;

/// A one-byte parameter change value as data text.
std::string OneByteValue(int value)
{
    return HexGroups(value, 1, false, false);
}

} // namespace

CMotifES::CMotifES(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                   const IResources &resources, const std::string &deviceFolder,
                   MidiErrorCallback onError, CSendQueue::Sleeper sleeper)
    : CMidiDevice(service, dispatcher, settings, resources, std::move(onError), std::move(sleeper))
{
    m_deviceName = kDefaultModelName;
    m_manufacturerId = kManufacturerYamaha;
    m_modelId = kModelIdText;

    if (!deviceFolder.empty()) {
        std::error_code error; // an existing folder is fine; a missing one only loses the files
        std::filesystem::create_directories(deviceFolder, error);
    }
    // Must be set before LoadBoards and LoadBanks run, since both read it; an empty folder makes
    // LoadBoards do nothing.
    m_dataFolder = deviceFolder;

    for (const auto &[bankKey, base] : kMemoryBases) {
        m_memoryBases[bankKey] = base;
    }
    m_intervalMs = kInitialIntervalMs;

    m_valueLists.LoadResource(m_resources, kValueListResource);
    AddTemplateResource(kEffectPagesResource);
    LoadBoards();
    // A virtual call inside a constructor cannot reach an override in a derived class, and the
    // qualified name makes that plain. It follows LoadBoards because the PLG bank lists are taken
    // from the store that the board files were read into.
    CMotifES::LoadBanks();
    LoadValueList(m_categories, m_valueLists, "CATEGORIES");
}

CMotifES::~CMotifES() = default;

std::string CMotifES::GetBankName(int bankKey, bool useMap) const
{
    // Only the unmapped lookup hides the name; with useMap set the Masters bank takes the same
    // path as the others.
    if (!useMap && bankKey == kMastersBankKey) {
        return {};
    }
    return CMidiDevice::GetBankName(bankKey, useMap);
}

int CMotifES::FindMemoryLocation(int program, const MidiWord &bank) const
{
    // The cast folds both range checks into one: a negative program such as -1 becomes a huge
    // unsigned number and fails the comparison with 127.
    if (!bank.IsValid() || static_cast<unsigned>(program) > 127u) {
        return -1;
    }
    const auto it = m_memoryBases.find(bank.GetBankKey());
    // Program 5 of USER2 (key 3F09, base 0x0900) gives location 0x0905. An unknown bank gives -1,
    // which callers test as "below zero" because 0 is a real location, the first PRE1 voice.
    return it == m_memoryBases.end() ? -1 : it->second + program;
}

std::string CMotifES::BuildBulkBlock(int address, const std::string &dataText) const
{
    return BuildSysex(kBulkBlockTemplate, {address, dataText});
}

bool CMotifES::SendBulkBlock(int address, const std::string &dataText, int pauseMs,
                             DoneCallback done)
{
    // The callback is handed on even though no message goes out, so the caller's done is not
    // simply dropped with the refused block.
    if (address == kNoAddress) {
        NothingQueued(std::move(done));
        return false;
    }
    return SendBytes(BuildSysexBytes(kBulkBlockTemplate, {address, dataText}), pauseMs,
                     std::move(done)) > 0;
}

std::string CMotifES::BuildBulkRequest(int memoryLocation) const
{
    // Location 0x4F00 becomes address 0x0E4F00: the header byte goes above the 16 bits of the
    // location.
    return BuildSysex(kBulkRequestTemplate, {(kBulkHeaderHigh << 16) | memoryLocation});
}

bool CMotifES::RequestLocation(int program, const MidiWord &bank)
{
    const int location = FindMemoryLocation(program, bank);
    if (location < 0) {
        return false;
    }
    return SendBytes(BuildSysexBytes(kBulkRequestTemplate, {(kBulkHeaderHigh << 16) | location})) >
           0;
}

bool CMotifES::StoreLocation(int program, const MidiWord &bank, const MidiBufferVector *blocks,
                             DoneCallback done)
{
    // The null test has to stand first, because Empty is called through the pointer. Missing
    // blocks, an empty list and an unmapped bank all end in -1 and so share one failure path.
    const int location =
        blocks == nullptr || blocks->Empty() ? -1 : FindMemoryLocation(program, bank);
    if (location < 0) {
        NothingQueued(std::move(done));
        return false;
    }
    CPerformanceTransfer transfer(*this);
    return transfer.StoreBlocks(*blocks, location, StorePacing::Burst, std::move(done)) > 0;
}

std::vector<std::uint8_t> CMotifES::BuildParameterRequest(const ParameterRef &parameter) const
{
    return BuildSysexBytes(kParameterRequestTemplate, {parameter.EffectiveAddress()});
}

std::vector<std::uint8_t> CMotifES::BuildParameterChange(const ParameterRef &parameter,
                                                         long long value) const
{
    return BuildSysexBytes(kParameterChangeTemplate,
                           {parameter.EffectiveAddress(), parameter.ValueToDataText(value)});
}

void CMotifES::SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel)
{
    // zeroBasedChannel has no effect for a Master: the message holds just the select address and
    // the program as one data byte.
    if (bank.IsValid() && bank.GetBankKey() == kMastersBankKey) {
        // The instrument needs time to switch to the Master before the next message.
        SendBytes(BuildSysexBytes(kParameterChangeTemplate,
                                  {kMasterSelectAddress, OneByteValue(program)}),
                  kMasterSelectPauseMs);
        return;
    }
    CMidiDevice::SelectProgram(program, bank, zeroBasedChannel);
}

void CMotifES::SetMode(int mode, DoneCallback done)
{
    SendBytes(BuildSysexBytes(kParameterChangeTemplate, {kModeAddress, OneByteValue(mode)}),
              kModeChangePauseMs, std::move(done));
}

void CMotifES::RequestMode()
{
    // Nothing is returned here; the answer arrives later as an ordinary incoming message. The
    // normal interval follows the request, not the longer mode-change pause.
    SendBytes(BuildSysexBytes(kParameterRequestTemplate, {kModeAddress}), m_intervalMs);
}

void CMotifES::LoadBanks()
{
    CMidiDevice::LoadBanks();
    m_masterBanks.Load(m_valueLists, kMasterBanksList, m_bankNames, m_dataFolder);
    LoadBoardBanks();
}

void CMotifES::LoadBoards()
{
    // Without a folder there are no installed board files to read.
    if (!m_dataFolder.empty()) {
        m_plgBoards.LoadBoards(m_valueLists, m_dataFolder);
    }
}

void CMotifES::LoadBoardBanks()
{
    m_plgBoards.LoadBoardBanks(m_valueLists, m_bankNames, m_dataFolder);
}

std::unique_ptr<CMidiBuffer> CMotifES::CreateBuffer() const
{
    return std::make_unique<CMotifES_Buffer>();
}

bool CMotifES::CheckIdentity(std::span<const std::uint8_t> reply)
{
    // The length test comes first so that short-circuit evaluation keeps the index reads inside
    // the span.
    if (reply.size() < kIdentityMinLength ||
        reply[kIdentityManufacturerIndex] != m_manufacturerId ||
        reply[kIdentityFamilyIndex] != kIdentityFamily) {
        return false;
    }
    // A reply with m1 = 6A sets "Motif ES7". An unknown model returns false and leaves the name as
    // it was.
    switch (reply[kIdentityModelIndex]) {
    case 0x69:
        m_deviceName = "Motif ES6";
        return true;
    case 0x6A:
        m_deviceName = "Motif ES7";
        return true;
    case 0x6B:
        m_deviceName = "Motif ES8";
        return true;
    default:
        return false;
    }
}

SysexDeviceProperties CMotifES::CSender::GetSysexProperties() const
{
    return m_device.GetSysexProperties();
}

bool CMotifES::CSender::SendHex(const std::string &text)
{
    // The device reports a number; the sender interface wants only whether it was positive.
    return m_device.SendHex(text) > 0;
}

void CMotifES::CSender::SendHexList(const std::string &text)
{
    m_device.SendHexList(text);
}

MidiBufferVector &CMotifES::CSender::GetCaptureVector()
{
    return m_device.GetCaptureVector();
}

// The leading :: selects the free function. Without it the name would find this method, which
// takes no argument, and the call would not compile.
void CMotifES::SendInitialPerformance()
{
    ::SendInitialPerformance(m_sender);
}

// Fills the device's own capture vector, the same one that CPerformanceCommands later reads the
// voice from.
void CMotifES::SetVoiceCaptureList(int location)
{
    ::SetVoiceCaptureList(GetCaptureVector(), location);
}

void CMotifES::CopyVoiceToPart(const VoiceCopyOptions &options)
{
    ::CopyVoiceToPart(m_sender, options);
}

void CMotifES::AddDumpReader(DumpReader *reader)
{
    // Converting to the receiver base needs the full definition of DumpReader, so its header must
    // stay included.
    CMidiDevice::AddDumpReader(static_cast<IDumpReceiver *>(reader));
}

void CMotifES::RemoveDumpReader(DumpReader *reader)
{
    CMidiDevice::RemoveDumpReader(static_cast<IDumpReceiver *>(reader));
}

void CMotifES::OnDumpFinished()
{
    if (m_appWnd != nullptr) {
        m_appWnd->OnDumpFinished();
    }
}
