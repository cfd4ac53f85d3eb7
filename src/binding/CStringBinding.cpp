/*
 * Keeps a text and one parameter per character in step. The constructor builds the parameters with
 * CharacterParameter, and the other methods walk them by index. Receive writes arriving characters
 * into m_text; Commit goes the other way and then requests them, so that the answers can reach the
 * text through Receive.
 */
#include "binding/CStringBinding.h"

#include "device/IParameterSink.h"
#include "device/ParameterLocate.h"

namespace {
constexpr char kBlank = ' ';
} // namespace

CStringBinding::CStringBinding(StringInfo info, IParameterSink *sink, IBindingPanel *panel,
                               ITimerService *timers)
    : m_info(std::move(info)), m_sink(sink), m_panel(panel)
{
    // Chars and CharacterParameter read m_info, so it must be set before this loop.
    for (int i = 0; i < Chars(); ++i) {
        m_characters.push_back(
            std::make_unique<CParameterValue>(CharacterParameter(i), 0, sink, timers, nullptr));
    }
}

ParameterRef CStringBinding::CharacterParameter(int index) const
{
    ParameterRef parameter = m_info.parameter;
    // Adding an index to kNoAddress would make a missing address look like a real one.
    if (parameter.address != kNoAddress) {
        parameter.address += index;
    }
    parameter.size = 1;
    parameter.nibble = false;
    parameter.signedValue = false;
    return parameter;
}

bool CStringBinding::HasAddress() const
{
    return m_info.parameter.EffectiveAddress() != kNoAddress;
}

bool CStringBinding::Receive(const CMidiBuffer &message)
{
    if (!HasAddress()) {
        return false;
    }
    bool carried = false;
    for (int i = 0; i < Chars(); ++i) {
        const std::optional<long long> value = Character(i).Read(message);
        if (!value) {
            continue;
        }
        carried = true;
        // A committed text may be shorter than the field, so the write below needs this padding to
        // stay inside the string.
        if (m_text.size() < static_cast<std::size_t>(Chars())) {
            m_text.resize(static_cast<std::size_t>(Chars()), kBlank);
        }
        m_text[static_cast<std::size_t>(i)] = static_cast<char>(*value);
    }
    return carried;
}

void CStringBinding::Commit(const std::string &text)
{
    m_text = text.substr(0, static_cast<std::size_t>(Chars()));
    if (m_sink == nullptr) {
        return;
    }
    if (m_panel == nullptr || m_panel->CountsForModified()) {
        m_sink->OnModified();
    }
    if (!HasAddress()) {
        return;
    }
    for (int i = 0; i < Chars(); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // The cast keeps codes above 127 positive. In a field of 4, AB goes out as 65, 66, 32, 32.
        const unsigned char c =
            at < m_text.size() ? static_cast<unsigned char>(m_text[at]) : kBlank;
        Character(i).SendChange(c, false);
    }
    // A separate loop, so that nothing is requested until every character has been sent.
    for (int i = 0; i < Chars(); ++i) {
        Character(i).Request();
    }
}

void CStringBinding::Request()
{
    if (m_info.noRequest != 0 || !HasAddress()) {
        return;
    }
    for (int i = 0; i < Chars(); ++i) {
        Character(i).Request();
    }
}
