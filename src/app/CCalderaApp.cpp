#include "app/CCalderaApp.h"

#include "app/AppArt.h"
#include "app/CCalderaDlg.h"
#include "app/CommandLine.h"
#include "binding/TemplateCheck.h"
#include "device/ISettingsStore.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/Folders.h"
#include "platform/MidiServices.h"
#include "platform/QtResources.h"
#include "platform/QtSettingsStore.h"
#include "platform/SingleInstance.h"
#include "platform/StopSignals.h"
#include "sim/CVirtualMotifESService.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {
// Reads the user's templates now, so that a faulty one is reported before the window opens.
void ReportUserTemplates(const CUserTemplateResources &resources)
{
    for (const int number : {181, 174}) {
        resources.IsReplaced(number);
    }
    if (resources.Reports().empty()) {
        return;
    }
    QString text = QStringLiteral("These templates of yours have problems, so the built-in "
                                  "templates are used instead:\n\n");
    for (const std::string &report : resources.Reports()) {
        std::cerr << report << '\n';
        text += QString::fromStdString(report) + QLatin1Char('\n');
    }
    QMessageBox::warning(nullptr, QString::fromUtf8(CCalderaApp::kTitle), text);
}

bool HasSwitch(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

bool CCalderaApp::UseVirtualInstrumentIfUnset(ISettingsStore &settings)
{
    if (!settings.GetString("", "MidiIn", "").empty() ||
        !settings.GetString("", "MidiOut", "").empty()) {
        return false;
    }
    const bool in = settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    const bool out = settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    return in && out;
}

void CCalderaApp::ShowAboutBox(QWidget *parent)
{
    QMessageBox about(parent);
    about.setWindowTitle(QString::fromUtf8(kTitle));
    about.setIconPixmap(AppArt::IconPixmap(64));
    about.setText(
        QStringLiteral("%1 v%2").arg(QString::fromUtf8(kTitle), QString::fromUtf8(kVersion)));
    about.setStandardButtons(QMessageBox::Ok);
    about.exec();
}

int CCalderaApp::Run(int argc, char **argv)
{
    if (const auto code = AnswerInfoSwitch(argc, argv, std::cout)) {
        return *code;
    }
    if (HasSwitch(argc, argv, kUseVirtualSwitch)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QString::fromUtf8(kCompany));
        CQtSettingsStore settings;
        const bool unset = settings.GetString("", "MidiIn", "").empty() &&
                           settings.GetString("", "MidiOut", "").empty();
        if (unset && !UseVirtualInstrumentIfUnset(settings)) {
            std::fprintf(stderr, "caldera: %s: cannot write the settings\n", kUseVirtualSwitch);
            return 1;
        }
        return 0;
    }

    // The rest of the command line is parsed by the toolkit.
    QApplication app(argc, argv);
    // Settings go below the company key, in the key named after the executable.
    QCoreApplication::setOrganizationName(QString::fromUtf8(kCompany));
    const QString programFolder = ProgramFolder();

    CSingleInstance instance(QString::fromUtf8(kProductCode));
    if (instance.TryAcquire() == CSingleInstance::Status::HeldByOther) {
        // Another instance of this user's session runs: its window comes to the front.
        instance.ActivateHolder();
        std::fprintf(stderr, "%s is already running\n", kTitle);
        return 0;
    }

    Q_INIT_RESOURCE(caldera);
    QApplication::setWindowIcon(AppArt::ApplicationIcon());

    // Members in the order they must outlive each other: the services and the dispatcher outlive
    // the window and its device.
    std::unique_ptr<CMidiServices> services = MakeMidiServices();
    CQtUiDispatcher dispatcher;
    CQtSettingsStore settings;
    CQtResources builtInResources;
    const std::string deviceFolder =
        DeviceFolder(QStringLiteral("Motif ES")).value_or(QString()).toStdString();
    // The virtual instrument keeps its memories in the device folder between runs.
    if (!deviceFolder.empty() &&
        !services->VirtualInstrument().KeepStateIn(deviceFolder + "/Virtual Motif ES.syx")) {
        qWarning("The virtual instrument's memory file in %s does not load; it starts empty "
                 "and leaves the file alone.",
                 deviceFolder.c_str());
    }
    // Templates in the device folder replace the built-in ones of the same name.
    const CUserTemplateResources resources(builtInResources, deviceFolder);
    ReportUserTemplates(resources);

    CCalderaDlg::Options options;
    options.programFolder = programFolder;
    {
        CCalderaDlg editor(services->Service(), dispatcher, settings, resources, deviceFolder,
                           options);
        // SIGINT and SIGTERM close the window, so the ports are closed on the way out; they ask
        // nothing (a logout must not hang on a question).
        const CStopSignals stopSignals([&editor] { editor.CloseWithoutQuestion(); });
        instance.ListenForActivation([&editor] {
            editor.setWindowState((editor.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            editor.show();
            editor.raise();
            editor.activateWindow();
        });
        editor.Run();
        instance.StopListening();
    }
    return 0;
}
