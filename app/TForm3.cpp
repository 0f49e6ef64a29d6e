#include "app/TForm3.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "ui/HandlerGuard.h"

// The pictures are compiled into a static library; referencing its resources keeps the
// linker from dropping them.
static void loadPictures() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

TForm3::TForm3(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), owner_(owner) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("正在与超慢的网速搏斗....."));
    setAttribute(Qt::WA_QuitOnClose, false);
    // The frame and caption are drawn here, as the skinned forms do, so the outer size is the
    // widget's own size on every platform and window manager.
    setFixedSize(kWidth, kHeight);

    bsSkinLinkImage1 = new QLabel(this);
    bsSkinLinkImage1->setObjectName(QStringLiteral("bsSkinLinkImage1"));
    bsSkinLinkImage1->setCursor(Qt::PointingHandCursor);
    bsSkinLinkImage1->setGeometry(kBorder, kCaption, kPictureWidth, kPictureHeight);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimeout);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, vt::guarded([this] { Timer1Timer(); }));
}

void TForm3::Show() {
    show();  // runs FormShow through showEvent when the splash was hidden
    raise();
    activateWindow();
}

void TForm3::showEvent(QShowEvent* event) {
    vt::runGuarded([&] {
        if (bsSkinLinkImage1->pixmap().isNull()) {
            loadPictures();
            bsSkinLinkImage1->setPixmap(QPixmap(QStringLiteral(":/splash.png")));
        }
    });
    QWidget::showEvent(event);
    if (!event->spontaneous()) vt::runGuarded([this] { FormShow(); });
}

void TForm3::FormShow() {
    // The fixed size holds the picture's size plus the frame to 334 by 268.
    resize(bsSkinLinkImage1->width() + 2 * kBorder,
           bsSkinLinkImage1->height() + kCaption + kBorder);
    if (owner_) {
        // The main window's bounds as it keeps them itself (position and size, the same values
        // its settings store). Integer halving truncates toward zero, also for a main window
        // narrower than the splash.
        move(owner_->x() + (owner_->width() - width()) / 2,
             owner_->y() + (owner_->height() - height()) / 2);
    }
    if (!Timer1->isActive()) Timer1->start();  // a running count is not restarted
}

void TForm3::Timer1Timer() {
    Timer1->stop();
    close();
}

void TForm3::CloseIfShowing() {
    if (isVisible()) close();
}

void TForm3::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, QColor(0x3a, 0x5f, 0x8f));
    painter.fillRect(outer.adjusted(kBorder, kCaption, -kBorder, -kBorder), palette().window());
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(kBorder + 4, 0, outer.width() - 2 * kBorder - 8, kCaption),
                     Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
}

void TForm3::mousePressEvent(QMouseEvent* event) {
    // The drawn caption moves the window like a real one.
    if (event->button() == Qt::LeftButton && event->position().y() < kCaption && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}
