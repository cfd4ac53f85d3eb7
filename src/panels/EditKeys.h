#pragma once

#include "binding/ValueStepping.h"

#include <QKeyEvent>

#include <optional>
#include <set>

/// The value key of a key press: Home, End, the arrows, Page Up/Down and the keypad's + and -.
/// nullopt for every other key (the main keyboard's + and - included).
inline std::optional<EditKey> ToEditKey(const QKeyEvent &event)
{
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    switch (event.key()) {
    case Qt::Key_Home:
        return EditKey::Home;
    case Qt::Key_End:
        return EditKey::End;
    case Qt::Key_Up:
        return EditKey::Up;
    case Qt::Key_Down:
        return EditKey::Down;
    case Qt::Key_Left:
        return EditKey::Left;
    case Qt::Key_Right:
        return EditKey::Right;
    case Qt::Key_PageUp:
        return EditKey::PageUp;
    case Qt::Key_PageDown:
        return EditKey::PageDown;
    case Qt::Key_Plus:
        return keypad ? std::optional<EditKey>(EditKey::Plus) : std::nullopt;
    case Qt::Key_Minus:
        return keypad ? std::optional<EditKey>(EditKey::Minus) : std::nullopt;
    default:
        return std::nullopt;
    }
}

/// The value keys held down, so that a key press knows whether its partner key is held too.
class CHeldKeys
{
  public:
    /// A press of key: remembers it (an auto-repeat is already known) and answers whether its
    /// partner key is held.
    bool Press(const QKeyEvent &event, EditKey key)
    {
        if (!event.isAutoRepeat()) {
            m_keys.insert(key);
        }
        return m_keys.count(PartnerKey(key)) != 0;
    }
    /// A release: forgets its value key.
    void Release(const QKeyEvent &event)
    {
        if (const auto key = ToEditKey(event); key && !event.isAutoRepeat()) {
            m_keys.erase(*key);
        }
    }
    /// Focus lost: nothing is held any more.
    void Clear() { m_keys.clear(); }

  private:
    std::set<EditKey> m_keys;
};

/// Wheel turns in whole notches of 120: keeps what is left between events and calls onNotch(up)
/// once per notch.
class CWheelNotches
{
  public:
    template <class OnNotch> void Turn(int angleDelta, OnNotch onNotch)
    {
        m_remainder += angleDelta;
        while (m_remainder >= kNotch || m_remainder <= -kNotch) {
            const bool up = m_remainder > 0;
            m_remainder += up ? -kNotch : kNotch;
            onNotch(up);
        }
    }

  private:
    static constexpr int kNotch = 120;
    int m_remainder = 0;
};
