// The editor's panels, built from the table of panels the main window and the dump share, list the
// same value controls with the same addresses as the panel plan and as caldera-cli dump.

#include "PanelTestSupport.h"
#include "binding/CEditBinding.h"
#include "binding/EditorPanels.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceInit.h"
#include "midi/MidiBufferVector.h"
#include "panels/CMidiButton.h"
#include "panels/CMidiEdit.h"
#include "panels/CPanelDlg.h"
#include "panels/IMidiWnd.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

/// One value control as a panel lists it.
struct Listed
{
    std::string section;
    int part = -1;
    std::string title;
    std::string kind; ///< "edit", "check", "range", "string" or "patch"
    int address = kNoAddress;
    bool operator==(const Listed &) const = default;
};

QString Describe(const Listed &listed)
{
    return QString::fromStdString(listed.section + "[" + std::to_string(listed.part) + "]/" +
                                  listed.title + " " + listed.kind + " @" +
                                  AddressText(listed.address));
}

const char *KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
        return "edit";
    case ControlKind::Check:
        return "check";
    case ControlKind::Range:
        return "range";
    case ControlKind::String:
        return "string";
    case ControlKind::Patch:
        return "patch";
    default:
        return nullptr;
    }
}

/// The address the dump lists a control under: a range its low end, an edit its effective one.
int ListedAddress(ControlKind kind, const ItemInfo &info)
{
    return kind == ControlKind::Range ? info.low.EffectiveAddress()
                                      : info.parameter.EffectiveAddress();
}

/// The value controls of a built panel, read from its widgets.
std::vector<Listed> FromWidgets(const CPanel &panel, const std::string &section, int part)
{
    std::vector<Listed> listed;
    for (int i = 0; i < panel.ControlCount(); ++i) {
        const IMidiWnd *control = panel.Control(i);
        const char *kind = control != nullptr ? KindName(control->GetKind()) : nullptr;
        if (kind == nullptr) {
            continue;
        }
        int address = ListedAddress(control->GetKind(), control->GetInfo());
        if (const auto *edit = dynamic_cast<const CMidiEdit *>(control)) {
            address = edit->Binding()->EffectiveAddress();
        }
        listed.push_back({section, part, control->GetInfo().title, kind, address});
    }
    return listed;
}

/// The value controls of the plan the dump walks.
std::vector<Listed> FromPlan(CXmlDocument &document, const std::string &section, int part)
{
    PanelSource source;
    source.section = section;
    source.part = part;
    CPanelPlan plan;
    plan.Build(&document, source);
    std::vector<Listed> listed;
    for (const PlannedControl &control : plan.Controls()) {
        if (const char *kind = KindName(control.kind)) {
            listed.push_back({section, part, control.info.title, kind,
                              ListedAddress(control.kind, control.info)});
        }
    }
    return listed;
}

} // namespace

class TestEditorPanels : public QObject
{
    Q_OBJECT

  private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void panelsAndDumpListTheSameControls();
};

/// Builds every panel of the table as the editor shows it (the main window's strips on one line,
/// the pages through the common panel's buttons), then checks that the plan lists the same
/// controls in the same order, and that the dump of the neutral performance lists, in order, a
/// part of them that covers every address of a value control.
void TestEditorPanels::panelsAndDumpListTheSameControls()
{
    ShippedTemplates shipped;
    FakeDevice device;
    const PanelServices services = device.Services(&shipped.document, &shipped.valueLists);
    QWidget window;
    std::vector<std::unique_ptr<CPanel>> panels;
    std::vector<std::unique_ptr<CPanelDlg>> pages;
    const CPanel *common = nullptr;
    std::vector<Listed> widgets;
    for (const EditorPanel &entry : kEditorPanels) {
        const bool strip =
            entry.place == PanelPlace::PartStrips || entry.place == PanelPlace::PlgStrips;
        for (int part = entry.partCount == 0 ? -1 : 0; part < std::max(entry.partCount, 0);
             ++part) {
            const CPanel *built = nullptr;
            if (entry.place == PanelPlace::Page) {
                QVERIFY(common != nullptr);
                const IMidiWnd *opener = nullptr;
                for (int i = 0; i < common->ControlCount() && opener == nullptr; ++i) {
                    const IMidiWnd *control = common->Control(i);
                    if (control != nullptr && control->GetKind() == ControlKind::Button &&
                        control->GetInfo().section == entry.section) {
                        opener = control;
                    }
                }
                QVERIFY2(opener != nullptr, entry.section);
                pages.push_back(std::make_unique<CPanelDlg>(&window, services));
                // The offscreen platform cannot raise the page it shows.
                QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
                QVERIFY(pages.back()->Open(opener->GetInfo(), kNoAddress, ""));
                built = &pages.back()->Panel();
            } else {
                panels.push_back(std::make_unique<CPanel>(services));
                CPanel &panel = *panels.back();
                panel.Init(&window, 0, 0, strip ? 32 : 24, 100);
                panel.SetGridMode(!strip);
                panel.BuildByName(entry.section, part, "");
                if (entry.place == PanelPlace::Common) {
                    common = &panel;
                }
                built = &panel;
            }
            const std::vector<Listed> fromWidgets = FromWidgets(*built, entry.section, part);
            const std::vector<Listed> fromPlan = FromPlan(shipped.document, entry.section, part);
            QCOMPARE(fromWidgets.size(), fromPlan.size());
            for (std::size_t i = 0; i < fromPlan.size(); ++i) {
                QCOMPARE(Describe(fromWidgets[i]), Describe(fromPlan[i]));
            }
            widgets.insert(widgets.end(), fromWidgets.begin(), fromWidgets.end());
        }
    }
    QVERIFY(!widgets.empty());

    MidiBufferVector messages;
    messages.FromHexText(BuildInitialPerformanceText({}), CMotifESBufferFactory());
    const std::vector<DumpParameter> dump =
        DumpPerformance(shipped.document, shipped.valueLists, messages);
    std::set<std::pair<std::string, int>> dumped;
    auto next = widgets.begin();
    for (const DumpParameter &parameter : dump) {
        if (std::none_of(kEditorPanels.begin(), kEditorPanels.end(),
                         [&](const EditorPanel &e) { return parameter.section == e.section; })) {
            continue; // an effect page a selector opened
        }
        const Listed listed{parameter.section, parameter.part, parameter.title,
                            parameter.key.substr(0, parameter.key.find(' ')), parameter.address};
        next = std::find(next, widgets.end(), listed);
        QVERIFY2(next != widgets.end(), qPrintable(Describe(listed) + " is not shown in order"));
        dumped.insert({listed.kind, listed.address});
    }
    for (const Listed &listed : widgets) {
        if (listed.address != kNoAddress) {
            QVERIFY2(dumped.count({listed.kind, listed.address}) == 1,
                     qPrintable(Describe(listed) + " is not dumped"));
        }
    }
}

QTEST_MAIN(TestEditorPanels)
#include "tst_EditorPanels.moc"
