#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class CMidiEdit;
class QObject;

/// What screen readers see of an edit control (through Qt's accessibility, AT-SPI on Linux): a
/// spin box, or a combo box for lists, named with its panel's spoken name and its title
/// ("Part 2 Volume"), whose value is the shown text ("103") and whose number can be read and set
/// within the range; setting it sends the value as a gesture would.
class CMidiEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
  public:
    explicit CMidiEditAccessible(CMidiEdit *edit);

    /// Makes the interface for an edit control (and, as CMidiControlAccessible, for a check box,
    /// text field, range or patch selector), null for anything else; for
    /// QAccessible::installFactory.
    static QAccessibleInterface *Factory(const QString &className, QObject *object);
    /// Installs Factory once per program.
    static void Install();

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    CMidiEdit *Edit() const;
};
