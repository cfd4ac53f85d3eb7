// caldera-docs: makes the pictures and the manual that are installed with the editor, at build
// time, with Qt alone:
//   caldera-docs icons DIR                 the program's icon as DIR/SIZExSIZE/apps/caldera.png
//   caldera-docs screenshots DIR           the editor window against the in-process virtual
//                                          instrument, grabbed offscreen, as DIR/*.png
//   caldera-docs pdf MANUAL.md DIR OUT.pdf the manual as PDF; its pictures are read from DIR and
//                                          every "## " section starts on a page of its own
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Exit codes: 0 done, 1 failed, 2 usage.

#include "app/AppArt.h"
#include "app/CCalderaDlg.h"
#include "device/CMotifES.h"
#include "device/MemorySettingsStore.h"
#include "platform/CQtUiDispatcher.h"
#include "platform/QtResources.h"
#include "sim/CVirtualMotifESService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

/// The sizes of the icon in the hicolor theme.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
/// Widest picture in the PDF, in the document's pixels (the text width of an A4 page).
constexpr double kMaxPictureWidth = 620;

bool Fail(const QString &message)
{
    std::fprintf(stderr, "caldera-docs: %s\n", qPrintable(message));
    return false;
}

bool SavePixmap(const QPixmap &pixmap, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !pixmap.save(path, "PNG")) {
        return Fail(QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool WriteIcons(const QString &folder)
{
    for (const int size : kIconSizes) {
        const QString path = QStringLiteral("%1/%2x%2/apps/caldera.png").arg(folder).arg(size);
        if (!SavePixmap(AppArt::IconPixmap(size), path)) {
            return false;
        }
    }
    return true;
}

/// Runs the event loop until done() or the time-out; false on time-out.
template <class F> bool SpinUntil(F done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool WriteScreenshots(const QString &folder)
{
    CVirtualMotifESService sim(SimOptions{}, SimDelivery::Synchronous);
    CQtUiDispatcher dispatcher;
    CMemorySettingsStore settings;
    settings.WriteString("", "MidiIn", kVirtualMotifESPortName);
    settings.WriteString("", "MidiOut", kVirtualMotifESPortName);
    settings.WriteInt("", "Delay", 1);
    CQtResources resources;
    CCalderaDlg::Options options;
    options.showSplash = false;
    CCalderaDlg window(sim.Service(), dispatcher, settings, resources, "", options);
    window.Start();
    // The window as a musician sees it: connected, with the performance received. The virtual
    // instrument answers both identity requests, so the performance comes twice: wait until
    // the device has had nothing to send for a few turns.
    CMotifES &device = window.Device();
    const auto settled = [&] {
        return device.GetSendQueue().IsIdle() && !window.IsWatchdogArmed();
    };
    bool received = SpinUntil([&] { return device.GetConnectionState() == 3; }, 20000);
    for (int quiet = 0; received && quiet < 3;) {
        received = SpinUntil(settled, 20000);
        QElapsedTimer pause;
        pause.start();
        SpinUntil([&] { return pause.elapsed() >= 200; }, 1000);
        quiet = settled() ? quiet + 1 : 0;
    }
    if (!received) {
        return Fail(QStringLiteral("the window did not receive the performance"));
    }
    const bool saved = SavePixmap(window.grab(), folder + QStringLiteral("/main-window.png"));
    window.SelectPage(1);
    QCoreApplication::processEvents();
    const bool page = SavePixmap(window.grab(), folder + QStringLiteral("/part-page-2.png"));
    window.close();
    return saved && page;
}

/// Pictures from the folder, no wider than the page; every "## " heading starts a new page.
bool PreparePages(QTextDocument &document, const QString &pictureFolder)
{
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 2) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                pictures.push_back({fragment.position(), fragment.length(),
                                    fragment.charFormat().toImageFormat()});
            }
        }
    }
    bool ok = true;
    for (Picture &picture : pictures) {
        const QString name = picture.format.name();
        const QString path = QDir(pictureFolder).filePath(QFileInfo(name).fileName());
        const QImage image(path);
        if (image.isNull()) {
            ok = Fail(QStringLiteral("cannot read the picture %1").arg(path));
            continue;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), QVariant::fromValue(image));
        const double width = std::min<double>(image.width(), kMaxPictureWidth);
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    return ok;
}

bool WritePdf(const QString &markdownPath, const QString &pictureFolder, const QString &pdfPath)
{
    QFile markdown(markdownPath);
    if (!markdown.open(QIODevice::ReadOnly)) {
        return Fail(QStringLiteral("cannot read %1").arg(markdownPath));
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(markdown.readAll()));
    if (!PreparePages(document, pictureFolder)) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(pdfPath).absolutePath())) {
        return Fail(QStringLiteral("cannot make the folder of %1").arg(pdfPath));
    }
    QPdfWriter writer(pdfPath);
    writer.setTitle(QStringLiteral("Caldera manual"));
    writer.setCreator(QStringLiteral("caldera-docs"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    document.print(&writer);
    if (!QFileInfo(pdfPath).isFile() || QFileInfo(pdfPath).size() == 0) {
        return Fail(QStringLiteral("cannot write %1").arg(pdfPath));
    }
    return true;
}

void PrintUsage(FILE *out)
{
    std::fprintf(out, "usage: caldera-docs icons DIR\n"
                      "       caldera-docs screenshots DIR\n"
                      "       caldera-docs pdf MANUAL.md PICTURE-DIR OUT.pdf\n");
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(stdout);
        return kExitOk;
    }
    const bool known = (args.size() == 2 && (args[0] == "icons" || args[0] == "screenshots")) ||
                       (args.size() == 4 && args[0] == "pdf");
    if (!known) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(caldera);
    const auto arg = [&](std::size_t i) { return QString::fromStdString(args[i]); };
    bool ok = false;
    if (args[0] == "icons") {
        ok = WriteIcons(arg(1));
    } else if (args[0] == "screenshots") {
        ok = WriteScreenshots(arg(1));
    } else {
        ok = WritePdf(arg(1), arg(2), arg(3));
    }
    return ok ? kExitOk : kExitFailed;
}
