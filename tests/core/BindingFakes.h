#pragma once

#include "device/CMotifES_Buffer.h"
#include "device/IParameterSink.h"
#include "device/ITimerService.h"
#include "device/ParameterAddress.h"
#include "templates/XmlDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// Records every call a control makes on its device and panel as one line of text, in order, so
/// a test states the complete expected conversation and any unexpected call fails it.
class CBindingLog
{
  public:
    void Add(std::string line) { m_lines.push_back(std::move(line)); }
    /// The lines so far, cleared.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

  private:
    std::vector<std::string> m_lines;
};

/// A device that records "change ADDRESS VALUE[ show]", "request ADDRESS", "modified",
/// "refresh ID" and "sent ADDRESS"; it knows one symbolic name, "VOLUME", at 310D0E.
class CFakeSink final : public IParameterSink
{
  public:
    explicit CFakeSink(CBindingLog &log) : m_log(log) {}

    int ResolveAddress(const std::string &text) const override
    {
        return text == "VOLUME" ? 0x310D0E : kNoAddress;
    }
    void SendParameterChange(const ParameterRef &parameter, long long value, bool show) override
    {
        m_log.Add("change " + AddressText(parameter.EffectiveAddress()) + " " +
                  std::to_string(value) + (show ? " show" : ""));
    }
    void SendParameterRequest(const ParameterRef &parameter) override
    {
        m_log.Add("request " + AddressText(parameter.EffectiveAddress()));
    }
    void OnModified() override { m_log.Add("modified"); }
    void RequestAllPanels(int requestId) override
    {
        m_log.Add("refresh " + std::to_string(requestId));
    }
    void OnParameterSent(int effectiveAddress) override
    {
        m_log.Add("sent " + AddressText(effectiveAddress));
    }

  private:
    CBindingLog &m_log;
};

/// A panel that records "enables TITLE", "group G ID" and "in use 0/1".
class CFakePanel final : public IBindingPanel
{
  public:
    explicit CFakePanel(CBindingLog &log) : m_log(log) {}

    void UpdateEnables(const std::string &title) override { m_log.Add("enables " + title); }
    void RequestAll(int group, int requestId) override
    {
        m_log.Add("group " + std::to_string(group) + " " + std::to_string(requestId));
    }
    bool CountsForModified() const override { return countsForModified; }
    void SetInUse(bool inUse) override { m_log.Add(inUse ? "in use 1" : "in use 0"); }

    bool countsForModified = true;

  private:
    CBindingLog &m_log;
};

/// One-shot timers the test runs out by hand; it knows each running timer's delay.
class CManualTimers final : public ITimerService
{
  public:
    void StartTimer(ITimerTarget &target, int timerId, int delayMs) override
    {
        m_running[{&target, timerId}] = delayMs;
    }
    void StopTimer(ITimerTarget &target, int timerId) override
    {
        m_running.erase({&target, timerId});
    }
    /// The delays of the running timers, in milliseconds.
    std::vector<int> RunningDelays() const
    {
        std::vector<int> delays;
        for (const auto &[key, delayMs] : m_running) {
            delays.push_back(delayMs);
        }
        return delays;
    }
    /// Runs out every running timer (each stops before its target hears of it).
    void FireAll()
    {
        const auto running = m_running;
        m_running.clear();
        for (const auto &[key, delayMs] : running) {
            key.first->OnTimer(key.second);
        }
    }

  private:
    std::map<std::pair<ITimerTarget *, int>, int> m_running;
};

/// A parameter change message from the instrument: F0 43 10 7F 00 ah am al data… F7.
inline CMotifES_Buffer ParameterChangeMessage(int address, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes = {0xF0,
                                       0x43,
                                       0x10,
                                       0x7F,
                                       0x00,
                                       AddressHigh(address),
                                       AddressMid(address),
                                       AddressLow(address)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(0xF7);
    return CMotifES_Buffer(bytes);
}

/// A template holding one element, e.g. R"(<edit title="Volume" address="31xx0E"/>)".
inline std::unique_ptr<CXmlDocument> ElementDocument(const std::string &text)
{
    auto document = std::make_unique<CXmlDocument>();
    document->Load(text);
    return document;
}
