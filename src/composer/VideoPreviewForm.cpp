/*
 * Shows a modal-style player window around one VideoPlayer. Showing it arms a short one-shot timer
 * whose timeout runs the same slot as the play button and opens VideoFile, so that member has to
 * be set beforehand. From then on the player drives the window through its signals: file opened
 * sets up the bar, position moves it, new pictures go to the black panel, and state changes blank
 * the panel or rewind. Hiding the window, by whatever route, stops the timer and the player.
 */
#include "composer/VideoPreviewForm.h"

#include "common/Language.h"
#include "composer/ImageTrackBar.h"
#include "platform/Prompter.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

TVideoPanel::TVideoPanel(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoPanel::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TVideoPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Filled before the null check, so a cleared panel turns black and a smaller picture gets
    // black borders.
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull()) {
        return;
    }
    // The player scales to the panel; a picture of another size (the panel
    // was resized while paused) is fitted in here.
    QSize shown = m_picture.size();
    // Pictures are only ever shrunk here; a smaller one keeps its size. A 1600x1200 picture in an
    // 800x450 panel becomes 600x450 and is centred with 100 pixels of black on either side.
    if (shown.width() > width() || shown.height() > height()) {
        shown.scale(size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}

TFVideoPreview::TFVideoPreview(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FVideoPreview"));
    setWindowTitle(QStringLiteral("VideoPreview"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(846, 591);

    Panel1 = new TVideoPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    TrackBar1 = new TImageTrackBar(this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setSliderTransparent(true);
    TrackBar1->setMax(350);
    btnOpen = new QPushButton(this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnStop = new QPushButton(this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnPause = new QPushButton(this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    StartPlayTimer = new QTimer(this);
    StartPlayTimer->setInterval(50);
    StartPlayTimer->setSingleShot(true);
    FFPlayer = new VideoPlayer(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(TrackBar1, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(btnOpen);
    bottom->addWidget(btnStop);
    bottom->addWidget(btnPause);
    bottom->addSpacing(16);
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addWidget(Panel1, 1);
    layout->addLayout(bottom);

    connect(btnOpen, &QPushButton::clicked, this, &TFVideoPreview::btnOpenClick);
    connect(btnStop, &QPushButton::clicked, this, &TFVideoPreview::btnStopClick);
    connect(btnPause, &QPushButton::clicked, this, &TFVideoPreview::btnPauseClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TFVideoPreview::CloseBtnClick);
    connect(StartPlayTimer, &QTimer::timeout, this, &TFVideoPreview::btnOpenClick);
    connect(FFPlayer, &VideoPlayer::fileOpened, this, &TFVideoPreview::FFPlayerFileOpen);
    connect(FFPlayer, &VideoPlayer::positionChanged, this, &TFVideoPreview::FFPlayerPosition);
    connect(FFPlayer, &VideoPlayer::stateChanged, this, &TFVideoPreview::FFPlayerState);
    connect(
        FFPlayer, &VideoPlayer::pictureChanged, this, [this] { Panel1->setPicture(FFPlayer->picture()); });
}

TFVideoPreview::~TFVideoPreview()
{
    // The player is a child object and is deleted only later, by the base class destructor.
    // Stopping it here lets a state signal still reach a complete window.
    FFPlayer->stop();
}

void TFVideoPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    btnOpen->setText(LangText(1008));
    btnPause->setText(LangText(1009));
    btnStop->setText(LangText(1010));
    CloseBtn->setText(LangText(4801));
    // Cleared at each showing, so the flag speaks only of the latest one.
    m_closedByButton = false;
    TrackBar1->setPosition(0);
    StartPlayTimer->start();
}

void TFVideoPreview::hideEvent(QHideEvent* event)
{
    // A window hidden within the timer's 50 milliseconds would otherwise still open the file and
    // play it unseen.
    StartPlayTimer->stop();
    FFPlayer->stop();
    QDialog::hideEvent(event);
}

void TFVideoPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(222, 230, 246));
    gradient.setColorAt(1, QColor(142, 160, 196));
    p.fillRect(rect(), gradient);
}

void TFVideoPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FFPlayer->setDisplaySize(Panel1->size());
}

void TFVideoPreview::btnOpenClick()
{
    // The player gets the panel size before opening, as it scales the pictures to it.
    FFPlayer->setDisplaySize(Panel1->size());
    QString error;
    if (!FFPlayer->open(VideoFile, &error)) {
        Prompter::current().showMessage(error);
    }
}

void TFVideoPreview::FFPlayerFileOpen(qint64 duration)
{
    FFPlayer->setDisplaySize(Panel1->size());
    // One bar step per pixel of its width; FFPlayerPosition scales to this maximum.
    TrackBar1->setMax(TrackBar1->width());
    TrackBar1->setSliderVisible(duration > 0);
    MediaDuration = duration;
    TrackBar1->setPosition(0);
}

void TFVideoPreview::FFPlayerPosition(qint64 position)
{
    // A file whose length is not known leaves the bar alone (its slider is hidden).
    if (position < 0 || MediaDuration <= 0) {
        return;
    }
    // Multiplied before dividing, as position / MediaDuration alone would be 0 until the end. With
    // a maximum of 350, 15 s of 60 s gives 350 * 15000000 / 60000000 = 87; the product,
    // 5250000000, needs 64 bits.
    const qint64 bar = qint64(TrackBar1->Max()) * position / MediaDuration;
    TrackBar1->setPosition(int(std::clamp<qint64>(bar, TrackBar1->Min(), TrackBar1->Max())));
}

void TFVideoPreview::FFPlayerState(PlayerState state)
{
    if (state == PlayerState::Stopped) {
        Panel1->setPicture(QImage());
        Panel1->repaint();
    } else if (state == PlayerState::Ended) {
        // The end is answered with a rewind and a pause, not a stop, which would blank the panel.
        FFPlayer->seekToStart();
        FFPlayer->pause();
    }
}

void TFVideoPreview::btnPauseClick()
{
    if (FFPlayer->isPaused()) {
        FFPlayer->resume();
    } else {
        FFPlayer->pause();
    }
}

void TFVideoPreview::btnStopClick()
{
    FFPlayer->stop();
}

void TFVideoPreview::CloseBtnClick()
{
    // Set before hide() and done(), so a caller waiting on the dialog finds it true. Closing by
    // the title bar or Esc leaves it false.
    m_closedByButton = true;
    hide();
    done(QDialog::Accepted);
}

} // namespace vx
