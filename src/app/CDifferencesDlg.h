#pragma once

#include "binding/PerformanceDump.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

/// The "Differences" window: every parameter the remembered version A and the current edits
/// differ in, by name, with its value in both ("(absent)" where a version lacks it). A row can be
/// taken over from A. The window asks for the comparison each time it refreshes; it does not
/// talk to the device itself. Non-modal; owned by its parent (Qt).
class CDifferencesDlg final : public QDialog
{
    Q_OBJECT

  public:
    using Compare = std::function<PerformanceComparison()>;
    using TakeOver = std::function<void(const DumpParameter &fromA)>;

    CDifferencesDlg(QWidget *parent, Compare compare, TakeOver takeOver);

    /// Lists the differences again.
    void Refresh();
    /// The rows as caldera-cli diff prints them ("NAME: TEXT_A -> TEXT_B").
    QStringList Lines() const;
    QTreeWidget *Table() const { return m_table; }
    QPushButton *TakeOverButton() const { return m_takeOver; }

  private:
    void TakeOverSelected();

    Compare m_compare;
    TakeOver m_takeOverRow;
    PerformanceComparison m_comparison;
    QLabel *m_summary = nullptr;       // owned through Qt
    QTreeWidget *m_table = nullptr;    // owned through Qt
    QPushButton *m_takeOver = nullptr; // owned through Qt
};
