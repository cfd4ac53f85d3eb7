#include "sim/CVirtualMotifESService.h"

#include "sim/CVirtualMotifES.h"

#include <cstdio>
#include <fstream>

namespace {

/// F0 43 0n 7F 00 00 00 11 00 00 cs F7: the bulk block that writes the memories to flash.
bool IsWriteToFlash(std::span<const std::uint8_t> message)
{
    return message.size() == 12 && message[0] == 0xF0 && message[1] == 0x43 &&
           (message[2] & 0xF0) == 0x00 && message[7] == 0x11 && message[8] == 0x00 &&
           message[9] == 0x00;
}

} // namespace

CVirtualMotifESService::CVirtualMotifESService(const SimOptions &options, SimDelivery delivery)
    : m_host(options, delivery, [this](std::span<const std::uint8_t> message) {
          return m_service.Emit(kVirtualMotifESPortName, message);
      })
{
    m_service.AddPortPair(kVirtualMotifESPortName, &m_watch);
}

CVirtualMotifESService::~CVirtualMotifESService()
{
    m_host.Stop();
    SaveState();
}

void CVirtualMotifESService::CFlashWatch::OnMessageFromProgram(
    std::span<const std::uint8_t> message)
{
    m_owner.m_host.OnMessageFromProgram(message);
    if (IsWriteToFlash(message)) {
        m_owner.SaveState();
    }
}

bool CVirtualMotifESService::KeepStateIn(const std::string &path)
{
    bool loaded = true; // a first run: the file comes with the first save
    if (std::ifstream(path, std::ios::binary).good()) {
        m_host.Access([&](CVirtualMotifES &model) { loaded = model.LoadStateFile(path); });
    }
    // A file that does not load is left as it is rather than overwritten by the initial state.
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    m_statePath = loaded ? path : std::string();
    return loaded;
}

bool CVirtualMotifESService::SaveState()
{
    const std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_statePath.empty()) {
        return true;
    }
    // Written beside the file and then put in its place, so a run that ends half-way through the
    // write leaves the previous state whole.
    const std::string written = m_statePath + ".new";
    bool saved = false;
    m_host.Access([&](CVirtualMotifES &model) { saved = model.SaveStateFile(written); });
    return saved && std::rename(written.c_str(), m_statePath.c_str()) == 0;
}
