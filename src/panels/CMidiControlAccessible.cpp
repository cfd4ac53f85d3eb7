/*
 * Answers accessibility queries by asking the concrete control behind the IMidiWnd reference.
 * Dynamic casts choose the case, so a kind not handled here gets an empty value and the base
 * class's state and actions. Nothing is cached: names, values and the checked state are read when
 * asked for, and toggling goes through the check box's own Click.
 */
#include "panels/CMidiControlAccessible.h"

#include "panels/CMidiCheckBox.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiRange.h"
#include "panels/CMidiString.h"
#include "panels/CPanel.h"

CMidiControlAccessible::CMidiControlAccessible(QWidget *widget, IMidiWnd &control, CPanel *panel,
                                               QAccessible::Role role)
    : QAccessibleWidget(widget, role), m_control(control), m_panel(panel)
{}

QString CMidiControlAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const std::string spoken = m_panel != nullptr ? m_panel->SpokenName() : std::string();
        const std::string &title = m_control.GetInfo().title;
        // An empty title gives the panel's name alone and an empty spoken name the title alone, so
        // no stray space is read out.
        if (title.empty()) {
            return QString::fromStdString(spoken);
        }
        return QString::fromStdString(spoken.empty() ? title : spoken + " " + title);
    }
    case QAccessible::Value:
        if (const auto *text = dynamic_cast<const CMidiString *>(&m_control)) {
            return text->Text();
        }
        if (const auto *range = dynamic_cast<const CMidiRange *>(&m_control)) {
            const CRangeBinding *binding = range->Binding();
            // Without both a binding and values there is no range to put into words.
            if (binding == nullptr || !binding->HasValues()) {
                return QString();
            }
            return QString::fromStdString(binding->DisplayText(RangeEnd::Low) + " to " +
                                          binding->DisplayText(RangeEnd::High));
        }
        if (const auto *patch = dynamic_cast<const CMidiPatchEdit *>(&m_control)) {
            return patch->Binding() != nullptr
                       ? QString::fromStdString(patch->Binding()->AccessibleText())
                       : QString();
        }
        // A check box ends up here with no text; state() reports its setting instead.
        return QString();
    case QAccessible::Description:
        return widget()->toolTip();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State CMidiControlAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto *box = dynamic_cast<const CMidiCheckBox *>(&m_control)) {
        state.checkable = true;
        state.checked = box->IsChecked();
    }
    if (dynamic_cast<const CMidiString *>(&m_control) != nullptr) {
        state.editable = true;
    }
    return state;
}

QStringList CMidiControlAccessible::actionNames() const
{
    if (dynamic_cast<const CMidiCheckBox *>(&m_control) != nullptr) {
        return {toggleAction()};
    }
    return QAccessibleWidget::actionNames();
}

void CMidiControlAccessible::doAction(const QString &actionName)
{
    // Press is accepted as well as toggle, although actionNames lists just toggle. This branch
    // returns before the base class call, so one action is one Click, and a disabled box ignores
    // it.
    if (auto *box = dynamic_cast<CMidiCheckBox *>(&m_control);
        box != nullptr && (actionName == toggleAction() || actionName == pressAction())) {
        if (box->isEnabled()) {
            box->Click();
        }
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
