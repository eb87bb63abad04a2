#include "composer/DVDForm.h"

#include "common/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Runs `f` in the window's thread; dropped when the window is gone.
template <class F> void inWindow(QWidget* window, F f)
{
    QPointer<QWidget> guard(window);
    QMetaObject::invokeMethod(
        window,
        [guard, f = std::move(f)]() mutable {
            if (guard) {
                f();
            }
        },
        Qt::QueuedConnection);
}

QString closeCaption()
{
    const QString& language = CurrentLanguage();
    if (language == kGerman) {
        return QStringLiteral("Fertig");
    }
    if (language == kItalian) {
        return QStringLiteral("Fatto");
    }
    if (language == kSpain) {
        return QStringLiteral("Finalizado");
    }
    if (language == kFrance) {
        return QStringLiteral("Opération terminée");
    }
    return QStringLiteral("Complete");
}

QString shutdownCaption()
{
    const QString& language = CurrentLanguage();
    if (language == kGerman) {
        return QStringLiteral("Computer nach Fertigstellung herunterfahren");
    }
    if (language == kItalian) {
        return QStringLiteral("Calcolatore di arresto dopo la rifinitura");
    }
    if (language == kSpain) {
        return QStringLiteral("Apagar el equipo después de terminar");
    }
    if (language == kFrance) {
        return QStringLiteral("Arrêt de l ordinateur après avoir terminé");
    }
    return QStringLiteral("Shutdown Computer after Finishing");
}

} // namespace

TDVDForm::TDVDForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DVDForm"));
    resize(592, 494);
    StatusLabel = new QLabel(LangText(2400), this);
    QFont bold = StatusLabel->font();
    bold.setBold(true);
    StatusLabel->setFont(bold);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("background: black; color: white;"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProzentLabel = new QLabel(QStringLiteral("0%"), this);
    ArbeiteLabel = new QLabel(LangText(2401), this);
    ArbeiteLabel->hide();
    VideoBitBtn = new QPushButton(LangText(2402), this);
    CloseBitBtn = new QPushButton(closeCaption(), this);
    AbortBitBtn = new QPushButton(LangText(2404), this);
    AbortBitBtn->hide();
    ChkShutPC = new QCheckBox(shutdownCaption(), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(ProzentLabel);
    bottom->addWidget(ArbeiteLabel);
    bottom->addWidget(ChkShutPC);
    bottom->addWidget(VideoBitBtn);
    bottom->addWidget(AbortBitBtn);
    bottom->addWidget(CloseBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    connect(AbortBitBtn, &QPushButton::clicked, this, &TDVDForm::AbortBitBtnClick);
    connect(CloseBitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(ChkShutPC, &QCheckBox::toggled, this, [this](bool on) {
        if (m_run) {
            m_run->ChkShutPC = on;
        }
    });
}

TDVDForm::~TDVDForm()
{
    if (m_run) {
        m_run->AbortBitBtnClick();
        m_run->wait();
    }
}

bool TDVDForm::isRunning() const
{
    return m_run && m_run->isRunning();
}

void TDVDForm::MakeVideo(const ShowModel::Snapshot& show, const ExportFormat& format)
{
    if (isRunning()) {
        return;
    }
    if (m_run) {
        m_run->wait();
    }
    TargetName = format.TargetName;
    m_run = std::make_unique<VideoExport>(show, format);
    FrameWidth = m_run->FrameWidth();
    FrameHeight = m_run->FrameHeight();
    m_run->BurnAfterMake = BurnAfterMake;
    m_run->ChkShutPC = ChkShutPC->isChecked();
    m_makeFailed = false;
    m_finished = false;

    Memo1->clear();
    ProgressBar1->setValue(0);
    ProzentLabel->setText(QStringLiteral("0%"));
    VideoBitBtn->show();
    ArbeiteLabel->show();
    CloseBitBtn->setEnabled(false);
    VideoBitBtn->setEnabled(false);
    AbortBitBtn->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    VideoExport::Callbacks& c = m_run->callbacks;
    c.status = [this](const QString& text) { inWindow(this, [this, text] { StatusLabel->setText(text); }); };
    c.memo = [this](const QString& line) { inWindow(this, [this, line] { Memo1->appendPlainText(line); }); };
    c.progress = [this](int bar, const QString& label) {
        inWindow(this, [this, bar, label] {
            ProgressBar1->setValue(bar);
            ProzentLabel->setText(label);
        });
    };
    c.encoderStarted = [this] { inWindow(this, [this] { AbortBitBtn->show(); }); };
    c.beep = [this] { inWindow(this, [] { QApplication::beep(); }); };
    c.burn = burn;
    c.powerAction = powerAction;
    c.finished = [this](ExportEnd end) { inWindow(this, [this, end] { runEnded(end); }); };
    m_run->start();
}

void TDVDForm::AbortBitBtnClick()
{
    if (!isRunning()) {
        return;
    }
    if (confirmAbort && !confirmAbort()) {
        return;
    }
    m_run->AbortBitBtnClick();
}

void TDVDForm::runEnded(ExportEnd end)
{
    if (m_run) {
        m_run->wait();
        VideoFile = m_run->VideoFile();
    }
    QApplication::restoreOverrideCursor();
    AbortBitBtn->setEnabled(false);
    AbortBitBtn->hide();
    ArbeiteLabel->hide();
    CloseBitBtn->setEnabled(true);
    VideoBitBtn->setEnabled(end == ExportEnd::Completed);
    if (end == ExportEnd::Completed) {
        ProzentLabel->clear();
    }
    m_makeFailed = end == ExportEnd::Failed;
    m_finished = true;
    emit finished(end);
    if (onFinished) {
        onFinished(end);
    }
}

} // namespace vx
