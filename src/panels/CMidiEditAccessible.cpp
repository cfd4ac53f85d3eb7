/*
 * Presents the panels' controls to Qt's accessibility layer. Install registers Factory with Qt,
 * which calls it for objects that need an interface, and Factory picks the wrapper by the object's
 * C++ type. Edit controls get the class implemented here: it reads name, value and range from the
 * control's binding at the moment of each call, keeps no copy, and sets a new value through the
 * control's own SetValue.
 */
#include "panels/CMidiEditAccessible.h"

#include "panels/CMidiCheckBox.h"
#include "panels/CMidiControlAccessible.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiRange.h"
#include "panels/CMidiString.h"

#include <QAccessible>

// The role is chosen once, at construction: an edit that has no binding at that moment becomes a
// spin box and stays one, even if it is bound to a list later.
CMidiEditAccessible::CMidiEditAccessible(CMidiEdit *edit)
    : QAccessibleWidget(edit, edit->Binding() != nullptr && edit->Binding()->IsCombo()
                                  ? QAccessible::ComboBox
                                  : QAccessible::SpinBox)
{}

QAccessibleInterface *CMidiEditAccessible::Factory(const QString &className, QObject *object)
{
    static_cast<void>(className);
    // Edits carry no meta-object of their own, so they are recognised by type.
    if (auto *edit = dynamic_cast<CMidiEdit *>(object)) {
        return new CMidiEditAccessible(edit);
    }
    if (auto *box = dynamic_cast<CMidiCheckBox *>(object)) {
        return new CMidiControlAccessible(box, *box, box->Panel(), QAccessible::CheckBox);
    }
    if (auto *text = dynamic_cast<CMidiString *>(object)) {
        return new CMidiControlAccessible(text, *text, text->Panel(), QAccessible::EditableText);
    }
    if (auto *range = dynamic_cast<CMidiRange *>(object)) {
        return new CMidiControlAccessible(range, *range, range->Panel(), QAccessible::Slider);
    }
    if (auto *patch = dynamic_cast<CMidiPatchEdit *>(object)) {
        return new CMidiControlAccessible(patch, *patch, patch->Panel(), QAccessible::ComboBox);
    }
    // Null lets Qt go on to the other installed factories.
    return nullptr;
}

void CMidiEditAccessible::Install()
{
    // A function-local static is initialised on the first call only, so control constructors can
    // call this every time.
    static const bool installed = [] {
        QAccessible::installFactory(&CMidiEditAccessible::Factory);
        return true;
    }();
    static_cast<void>(installed);
}

CMidiEdit *CMidiEditAccessible::Edit() const
{
    // The cast needs no check because the constructor accepts nothing but a CMidiEdit.
    return static_cast<CMidiEdit *>(widget());
}

QString CMidiEditAccessible::text(QAccessible::Text t) const
{
    const CMidiEdit *edit = Edit();
    const CEditBinding *binding = edit->Binding();
    if (binding == nullptr) {
        return QAccessibleWidget::text(t);
    }
    switch (t) {
    case QAccessible::Name: {
        // With no panel or an empty spoken name the title stands alone, without a leading space:
        // "Volume" instead of "Part 2 Volume".
        const std::string spoken =
            edit->Panel() != nullptr ? edit->Panel()->SpokenName() : std::string();
        const std::string &title = binding->Info().title;
        return QString::fromStdString(spoken.empty() ? title : spoken + " " + title);
    }
    case QAccessible::Value:
        return QString::fromStdString(binding->DisplayText());
    case QAccessible::Description:
        return edit->toolTip();
    default:
        return QAccessibleWidget::text(t);
    }
}

void *CMidiEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface) {
        // The caller receives a void pointer, so the conversion to the second base must happen
        // here; a plain "this" would point at the wrong part of the object.
        return static_cast<QAccessibleValueInterface *>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QVariant CMidiEditAccessible::currentValue() const
{
    const CEditBinding *binding = Edit()->Binding();
    // A value of -1 is reported as an empty QVariant, so that it is not read out as a number.
    return binding != nullptr && binding->Value() != -1 ? QVariant(binding->Value()) : QVariant();
}

void CMidiEditAccessible::setCurrentValue(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    // Input that does not convert to an integer, such as "abc", leaves ok false and sends nothing.
    if (ok && Edit()->Binding() != nullptr) {
        Edit()->SetValue(number, true);
    }
}

QVariant CMidiEditAccessible::maximumValue() const
{
    const CEditBinding *binding = Edit()->Binding();
    return binding != nullptr ? QVariant(binding->Max()) : QVariant();
}

QVariant CMidiEditAccessible::minimumValue() const
{
    const CEditBinding *binding = Edit()->Binding();
    return binding != nullptr ? QVariant(binding->Min()) : QVariant();
}

QVariant CMidiEditAccessible::minimumStepSize() const
{
    return 1;
}
