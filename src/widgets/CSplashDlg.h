#pragma once

#include <QPixmap>
#include <QWidget>

/// The start-up picture: a frameless window on top of the others that shows a picture, closes
/// itself after a while and at once when clicked, and deletes itself when closed.
class CSplashDlg : public QWidget
{
  public:
    static constexpr int kDefaultLifetimeMs = 2000;

    explicit CSplashDlg(const QPixmap &picture, int lifetimeMs = kDefaultLifetimeMs);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    QPixmap m_picture;
};
