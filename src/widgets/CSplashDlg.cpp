/*
 * Sizes a frameless window to its picture and centres it on the primary screen. A one-shot timer
 * or a click closes it, and closing deletes it, so it must be created with new.
 */
#include "widgets/CSplashDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

CSplashDlg::CSplashDlg(const QPixmap &picture, int lifetimeMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QSize size = m_picture.deviceIndependentSize().toSize();
    setFixedSize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    // Counts from construction, not from show(); deletion by an earlier click drops the timer.
    QTimer::singleShot(lifetimeMs, this, &QWidget::close);
}

void CSplashDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void CSplashDlg::mousePressEvent(QMouseEvent *)
{
    close();
}
