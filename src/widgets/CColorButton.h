#pragma once

#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

/// A push button that shows a colour as a swatch and lets the user pick another one. Clicking
/// it (mouse, Space, or Enter while it has the focus) asks its picker for a colour; the stock
/// picker is the system's colour dialog. Colours are 0x00BBGGRR integers.
class CColorButton : public QPushButton
{
    Q_OBJECT

  public:
    /// Asks the user for a colour, starting from `current`; std::nullopt when the user gave up.
    using Picker =
        std::function<std::optional<int>(QWidget *parent, int current, const QString &title)>;

    explicit CColorButton(QWidget *parent = nullptr);

    int Color() const { return m_color; }
    /// Shows `color` (bits above the 24 colour bits are dropped); emits ColorChanged when it
    /// differs from the colour shown before.
    void SetColor(int color);

    /// Replaces the picker (tests give one that answers at once). An empty function restores
    /// the stock picker.
    void SetPicker(Picker picker);
    /// The title of the picker's window, normally the name of what the colour is for.
    void SetPickerTitle(const QString &title) { m_pickerTitle = title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void ColorChanged(int color);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void Pick();
    static std::optional<int> PickWithColorDialog(QWidget *parent, int current,
                                                  const QString &title);

    int m_color = 0;
    Picker m_picker;
    QString m_pickerTitle;
};
