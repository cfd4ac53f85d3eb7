#pragma once

#include "binding/ControlKind.h"

#include <QRect>

#include <string>

class CMidiBuffer;
class QWidget;
struct ItemInfo;

/// The interface of every control on a panel, so that the panel treats them alike: created from
/// an item description at a rectangle, offered every received message, asked to request its
/// parameter, and told about hot keys, learned notes and controller moves. UI thread only.
class IMidiWnd
{
  public:
    virtual ~IMidiWnd() = default;

    /// Copies the description, places the control's window in parent at rect (widget pixels)
    /// with the control id; edits then load their value list. Returns false when the window
    /// cannot be made.
    virtual bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) = 0;
    /// Takes the shared font (bold when the description says so) and the tooltip.
    virtual void Initialize() = 0;
    /// The control's window (the control itself).
    virtual QWidget *GetWindow() = 0;
    virtual ControlKind GetKind() const = 0;
    /// The control's copy of its description.
    virtual const ItemInfo &GetInfo() const = 0;

    /// Takes the value from a message that carries the control's parameter.
    virtual void Receive(const CMidiBuffer &message) = 0;
    /// A key the main window passes on (key code of the hot-key convention).
    virtual void OnHotKey(int keyCode) = 0;
    /// Asks the instrument for the control's parameter(s) unless no request is set.
    virtual void Request() = 0;
    /// A note-on from the instrument while the control may be learning.
    virtual void LearnNote(int note, int velocity) = 0;
    /// A control change from the instrument.
    virtual void ControlChange(int controller, int value) = 0;
    /// The value other controls are enabled by: the current value of an edit, 1 or 0 for a check
    /// box, -1 for kinds that have none.
    virtual int EnablingValue() const = 0;
    /// The control's title and shown value in words ("Volume 103") when it holds the parameter
    /// at effectiveAddress; "" otherwise, and for kinds that do not say.
    virtual std::string EditWords(int effectiveAddress) const
    {
        static_cast<void>(effectiveAddress);
        return {};
    }
};
