#pragma once

// The wait splash: a small tool window with a picture that asks the user to wait while a web
// page loads. It stands over the middle of the main window and goes away when the browser pane
// reports a loaded document or five seconds after it was shown. Closing it only hides it.

#include <QWidget>

class QLabel;
class QTimer;

class TForm3 : public QWidget {
    Q_OBJECT
  public:
    // Owned by the main window but a window of its own (a tool window over the main window).
    explicit TForm3(QWidget* owner);

    static constexpr int kWidth = 334;  // outer size, fixed
    static constexpr int kHeight = 268;
    static constexpr int kBorder = 4;    // frame width on the left, right and bottom
    static constexpr int kCaption = 24;  // caption bar height, frame included
    static constexpr int kTimeout = 5000;
    // The picture (splash.png) is 324 by 243; it is decoded when the splash is first shown,
    // not while the program starts.
    static constexpr int kPictureWidth = 324;
    static constexpr int kPictureHeight = 243;

    QLabel* bsSkinLinkImage1;
    QTimer* Timer1;

    // The non-modal show: makes the splash visible and active; FormShow runs only when it was
    // hidden, otherwise it is just brought to the front.
    void Show();

  public slots:
    // The browser pane's document-complete: close the splash if it is showing; the timer is
    // left alone.
    void CloseIfShowing();
    void Timer1Timer();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void FormShow();

    QWidget* owner_;
};
