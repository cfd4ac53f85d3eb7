#pragma once

#include "binding/CParameterValue.h"
#include "binding/ItemInfo.h"

#include <memory>
#include <string>
#include <vector>

class CMidiBuffer;
class IBindingPanel;
class IParameterSink;
class ITimerService;

/// The logic of a text field without pixels: n characters, character i a one-byte parameter at
/// the field's address + i. Received characters replace their place in the text (padded with
/// blanks to n first); a committed text is sent one character per parameter, blanks beyond its
/// end, and then read back. Not copyable; UI thread only.
class CStringBinding
{
  public:
    /// sink (the device) and panel may be null; neither is owned and both must outlive this. A
    /// text field sends on commit; timers is taken for the same shape as the other bindings.
    CStringBinding(StringInfo info, IParameterSink *sink, IBindingPanel *panel,
                   ITimerService *timers = nullptr);
    CStringBinding(const CStringBinding &) = delete;
    CStringBinding &operator=(const CStringBinding &) = delete;

    const StringInfo &Info() const { return m_info; }
    /// The number of characters, 0 when the field binds nothing.
    int Chars() const { return m_info.chars > 0 ? m_info.chars : 0; }
    /// The text as shown (the window text); empty until a character arrives or a text is set.
    const std::string &Text() const { return m_text; }
    std::string AccessibleText() const { return m_text; }

    /// The one-byte parameter of character index (no address when the field has none).
    ParameterRef CharacterParameter(int index) const;

    /// Takes every character the message carries: the text is padded with blanks to n
    /// characters, then character i becomes the received value. Returns whether any was carried.
    bool Receive(const CMidiBuffer &message);

    /// The user's text (cut to n characters): marks modified, sends the n characters (a blank
    /// 0x20 beyond the text's end, not shown in the status bar), then requests the n characters.
    void Commit(const std::string &text);

    /// Asks for the n characters one by one unless no request is set or there is no address.
    void Request();

  private:
    bool HasAddress() const;
    CParameterValue &Character(int index) { return *m_characters[static_cast<std::size_t>(index)]; }
    const CParameterValue &Character(int index) const
    {
        return *m_characters[static_cast<std::size_t>(index)];
    }

    StringInfo m_info;
    IParameterSink *m_sink = nullptr;                           // not owned
    IBindingPanel *m_panel = nullptr;                           // not owned
    std::vector<std::unique_ptr<CParameterValue>> m_characters; // one per character
    std::string m_text;
};
