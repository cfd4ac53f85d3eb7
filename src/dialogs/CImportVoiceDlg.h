#pragma once

#include "device/VoiceCopy.h"

#include <QDialog>

#include <memory>

class BankVector;
class CColorTable;
class CMidiPatchEdit;
class IPanelDevice;
class QCheckBox;
class QComboBox;

/// The "Voice Copier" dialog: the user picks a voice of the instrument and what of it goes into
/// the current performance. The voice selector is a patch selector without an address over the
/// given voice banks: every choice selects the voice on the instrument at once (bank select and
/// program change on channel 1), so the voice edit buffer always holds the voice shown; opening
/// the dialog selects the first voice of the first bank. The dialog sends nothing else.
///
/// Every run starts from the same defaults: every check on, part "1". After exec() returned
/// QDialog::Accepted, Settings() holds the chosen voice and options. UI thread; run modally.
class CImportVoiceDlg final : public QDialog
{
    Q_OBJECT

  public:
    /// mode 1 (the main window) offers four target parts, any other mode sixteen; mode 3 also
    /// hides "Import Voice Name". device selects the voices and names the banks; voiceBanks are
    /// the banks offered; colors paint the selector (null: the default scheme). None is owned;
    /// all must outlive the dialog.
    CImportVoiceDlg(int mode, IPanelDevice &device, const BankVector &voiceBanks,
                    const CColorTable *colors, QWidget *parent = nullptr);
    ~CImportVoiceDlg() override;

    /// The choices read when OK was pressed; before that the defaults (no voice).
    const VoiceCopyOptions &Settings() const { return m_settings; }

    CMidiPatchEdit *VoiceSelector() const;
    QCheckBox *ImportVoiceNameCheck() const { return m_importName; }
    QCheckBox *ImportVoiceCheck() const { return m_importVoice; }
    QComboBox *PartCombo() const { return m_part; }
    QCheckBox *ImportSystemEffectsCheck() const { return m_importEffects; }
    QCheckBox *ImportInsertEffectsCheck() const { return m_importInsert; }
    QCheckBox *ImportArpeggiosCheck() const { return m_importArpeggios; }

  public slots:
    void accept() override;

  private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    VoiceCopyOptions m_settings;
    QCheckBox *m_importName = nullptr;      // owned through Qt
    QCheckBox *m_importVoice = nullptr;     // owned through Qt
    QComboBox *m_part = nullptr;            // owned through Qt
    QCheckBox *m_importEffects = nullptr;   // owned through Qt
    QCheckBox *m_importInsert = nullptr;    // owned through Qt
    QCheckBox *m_importArpeggios = nullptr; // owned through Qt
};
