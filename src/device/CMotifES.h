#pragma once

#include "base/MidiWord.h"
#include "device/BankVector.h"
#include "device/CMidiDevice.h"
#include "device/CPlgBoards.h"
#include "device/IDumpReaderHost.h"
#include "device/IMotifDumpInfo.h"
#include "device/IMotifSender.h"
#include "device/MotifTemplates.h"
#include "device/VoiceCopy.h"

#include <map>
#include <string>

/// The Yamaha Motif ES (models ES6, ES7, ES8): identity detection, the four message templates,
/// the memory map of its banks, the store sequence, Master and mode selection, and its bank,
/// PLG board and category lists.
///
/// The message layouts are in device/MotifTemplates.h.
///
/// The device is also what the bank reader (IDumpReaderHost, IMotifDumpInfo), the panels'
/// controls (IParameterSink, through CMidiDevice) and the whole-performance operations
/// (IMotifSender, through GetMotifSender) work with.
class CMotifES : public CMidiDevice, public IDumpReaderHost, public IMotifDumpInfo
{
  public:
    static constexpr const char *kParameterChangeTemplate = kMotifParameterChangeTemplate;
    static constexpr const char *kParameterRequestTemplate = kMotifParameterRequestTemplate;
    static constexpr const char *kBulkBlockTemplate = kMotifBulkBlockTemplate;
    static constexpr const char *kBulkRequestTemplate = kMotifBulkRequestTemplate;

    static constexpr const char *kDefaultModelName = "Motif ES";
    static constexpr int kManufacturerYamaha = 0x43;
    static constexpr const char *kModelIdText = "7F 00";
    /// The interval until the "Delay" setting is read when the ports open.
    static constexpr int kInitialIntervalMs = 2;

    static constexpr int kMasterSelectAddress = 0x0A0000;
    static constexpr int kModeAddress = 0x0A0001;
    static constexpr int kMasterSelectPauseMs = 300;
    static constexpr int kModeChangePauseMs = 250;
    /// High byte of a bulk header and of a bulk footer address; the memory location follows.
    static constexpr int kBulkHeaderHigh = 0x0E;
    static constexpr int kBulkFooterHigh = 0x0F;
    /// Fixed memory locations of the edit buffers.
    static constexpr int kPerformanceEditBuffer = 0x4F00;
    static constexpr int kVoiceEditBuffer = 0x0F00;

    static constexpr int kValueListResource = 150;
    static constexpr int kEffectPagesResource = 174;

    /// Builds the device in this order: generic device; empty PLG, Masters, category and memory
    /// lists; model name, manufacturer and model identifier; the device folder (created with its
    /// parents when deviceFolder is not empty, existing folders are fine); the memory-base map; the
    /// 2 ms interval; value lists (resource "INI" 150) and effect pages ("XML" 174); PLG boards;
    /// bank lists; category list. deviceFolder is where the device keeps its own files ("" for
    /// none, as in tests that must not touch the disk).
    CMotifES(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
             const IResources &resources, const std::string &deviceFolder,
             MidiErrorCallback onError = {}, CSendQueue::Sleeper sleeper = {});
    ~CMotifES() override;

    // CMidiDevice --------------------------------------------------------------------------

    /// Without the map the Masters bank has no name (""); otherwise as every device.
    std::string GetBankName(int bankKey, bool useMap) const override;
    /// Sends the bulk dump request of the bank's memory location for program. False when the
    /// bank or program is outside the memory map.
    bool RequestLocation(int program, const MidiWord &bank) override;
    /// Bulk header naming the location, every block unchanged and without pauses, the bulk footer,
    /// then one interval. done follows the footer's pause.
    bool StoreLocation(int program, const MidiWord &bank, const MidiBufferVector *blocks,
                       DoneCallback done = {}) override;
    std::vector<std::uint8_t> BuildParameterRequest(const ParameterRef &parameter) const override;
    std::vector<std::uint8_t> BuildParameterChange(const ParameterRef &parameter,
                                                   long long value) const override;
    /// The Masters bank selects the Master with a parameter change to 0A 00 00 followed by 300 ms;
    /// every other bank by bank select and program change.
    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel = 0) override;
    /// Voices, performances, Masters, then the bank lists of the PLG slots.
    void LoadBanks() override;
    std::unique_ptr<CMidiBuffer> CreateBuffer() const override;
    /// F0 7E dd 06 02 43 f1 f2 m1 05 …: m1 69, 6A, 6B name the ES6, ES7, ES8.
    bool CheckIdentity(std::span<const std::uint8_t> reply) override;

    // Whole-performance operations ---------------------------------------------------------

    /// The device as the whole-performance operations see it (IMotifSender): its template
    /// properties, a single message queued without a pause, a paced run, its capture vector.
    /// An adapter rather than a base class, so that its SendHex and SendHexList do not compete
    /// with the device's own overloads.
    IMotifSender &GetMotifSender() { return m_sender; }
    /// Replaces the instrument's performance edit buffer with the neutral performance.
    void SendInitialPerformance();
    /// Empties the capture vector and captures the voice blocks of memory location hh ll.
    void SetVoiceCaptureList(int location);
    /// Sends the parameter changes that copy the captured voice into the performance.
    void CopyVoiceToPart(const VoiceCopyOptions &options);

    // IDumpReaderHost ----------------------------------------------------------------------

    using CMidiDevice::AddDumpReader;
    using CMidiDevice::RemoveDumpReader;
    void AddDumpReader(DumpReader *reader) override;
    void RemoveDumpReader(DumpReader *reader) override;
    void SetReceiveDispatch(bool on) override { CMidiDevice::SetReceiveDispatch(on); }
    const std::string &GetDataFolder() const override { return CMidiDevice::GetDataFolder(); }
    const IBankNames &GetBankNames() const override { return *this; }
    /// Passed to the main window when one is attached.
    void OnDumpFinished() override;
    const CMidiDevice *GetMidiDevice() const override { return this; }

    // Memory, bulk messages, mode ----------------------------------------------------------

    /// Memory base of the bank + program, or -1 when the bank is not a valid pair, the program is
    /// outside 0..127 or the bank is not in the memory map.
    int FindMemoryLocation(int program, const MidiWord &bank) const override;
    /// A bulk block of address with the data text ("%02X " groups); with no data it is a bulk
    /// header or footer.
    std::string BuildBulkBlock(int address, const std::string &dataText) const;
    /// Queues BuildBulkBlock followed by pauseMs; nothing (and false) when the address is none.
    bool SendBulkBlock(int address, const std::string &dataText, int pauseMs = 0,
                       DoneCallback done = {});
    /// The bulk dump request of a memory location (0E hh ll).
    std::string BuildBulkRequest(int memoryLocation) const;
    /// Instrument mode (0 voice, 1 performance, 2 pattern, 3 song) by a parameter change to
    /// 0A 00 01, followed by 250 ms.
    void SetMode(int mode, DoneCallback done = {});
    /// Asks for the instrument's mode: the parameter request of 0A 00 01. The answer is a
    /// parameter change of that address holding the mode.
    void RequestMode();

    // Lists --------------------------------------------------------------------------------

    /// Reads the installed PLG board files of the data folder into the value-list store and
    /// takes the board names.
    void LoadBoards();
    /// Fills the bank list of each PLG slot from its list "PLG1" .. "PLG3".
    void LoadBoardBanks();
    /// "Motif ES" until an identity reply names the model.
    const std::string &GetModelName() const { return m_deviceName; }
    /// Board name of a 0-based PLG slot.
    const std::string &GetBoardName(int slotIndex) const
    {
        return m_plgBoards.GetBoardName(slotIndex);
    }
    BankVector &GetPlgBanks(int slotIndex) { return m_plgBoards.GetBanks(slotIndex); }
    BankVector &GetMasterBanks() { return m_masterBanks; }
    const MidiValueVector &GetCategories() const override { return m_categories; }
    /// The memory-base map: bank key -> memory base.
    const std::map<int, int> &GetMemoryBases() const { return m_memoryBases; }

  private:
    /// The device's side of IMotifSender.
    class CSender final : public IMotifSender
    {
      public:
        explicit CSender(CMotifES &device) : m_device(device) {}
        SysexDeviceProperties GetSysexProperties() const override;
        bool SendHex(const std::string &text) override;
        void SendHexList(const std::string &text) override;
        MidiBufferVector &GetCaptureVector() override;

      private:
        CMotifES &m_device; // the owner
    };

    CSender m_sender{*this};
    CPlgBoards m_plgBoards;
    BankVector m_masterBanks;
    MidiValueVector m_categories;
    std::map<int, int> m_memoryBases;
};
