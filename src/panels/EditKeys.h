#pragma once

#include "binding/ValueStepping.h"

#include <QKeyEvent>

#include <optional>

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
