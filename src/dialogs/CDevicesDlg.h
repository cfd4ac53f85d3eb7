#pragma once

#include <QDialog>

#include <array>

class CMidiPort;
class CMidiPorts;
class QComboBox;
class QLineEdit;

/// The ports and the interval the "MIDI Setup" dialog edits. Nothing is owned; everything must
/// outlive the dialog.
struct MidiSetupPorts
{
    const CMidiPorts &inNames;  ///< installed input ports, in index order
    const CMidiPorts &outNames; ///< installed output ports, in index order
    CMidiPort &midiIn;          ///< the instrument's input
    CMidiPort &midiOut;         ///< the instrument's output
    CMidiPort &aux1In;          ///< controller 1, passed through to the instrument
    CMidiPort &aux2In;          ///< controller 2
    int &intervalMs;            ///< pause after each System Exclusive message, 0 .. 250
};

/// The "MIDI Setup" dialog: the instrument's input and output, two controller inputs ("(none)"
/// first in their lists) and the interval between System Exclusive messages. It shows the ports
/// by name; OK checks the interval (an integer from 0 to 250), then gives each list's text to its
/// port (a list without selection leaves its port's name alone) and the interval to the caller's
/// value. Cancel changes nothing. It neither opens nor closes ports. UI thread; run with exec().
class CDevicesDlg final : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int kMinIntervalMs = 0;
    static constexpr int kMaxIntervalMs = 250;

    CDevicesDlg(const MidiSetupPorts &ports, QWidget *parent = nullptr);
    ~CDevicesDlg() override;

    enum List
    {
        MidiIn = 0,
        MidiOut = 1,
        Controller1 = 2,
        Controller2 = 3
    };
    QComboBox *Combo(List list) const { return m_combos[static_cast<std::size_t>(list)]; }
    QLineEdit *IntervalEdit() const { return m_interval; }

    /// The message OK shows for an interval text, or "" when the text is a valid interval.
    static QString IntervalProblem(const QString &text);

  public slots:
    void accept() override;

  private:
    MidiSetupPorts m_ports;
    std::array<QComboBox *, 4> m_combos{}; // owned through Qt
    QLineEdit *m_interval = nullptr;       // owned through Qt
};
