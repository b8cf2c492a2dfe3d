/*
 * A tool window that shows how one protocol engine's transfer is going: file name, size, bytes
 * done, rate, time left, errors, a progress bar and, once it ends, the result text. attach() ties
 * the window to an engine's statusChanged signal and finish event, and starts a timer that
 * re-reads the engine's status while it runs, so the figures move between status events.
 * showStatus fills every field from a TransferStatus, and showFinished stops the timer, disables
 * Cancel and shows the result. Brief mode hides every detail row but the file name and is kept
 * through SettingsStore.
 */
#include "comms/ui/ProtocolStatusWindow.h"

#include "base/settings/SettingsStore.h"
#include "comms/transfer/ProtocolEngine.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bar counts in thousandths of the file whatever its size, e.g. 500,000 of 2,000,000 bytes
// gives 250.
constexpr int progressSteps = 1000;
// Between the engine's status events the shown figures follow it at this pace.
constexpr int refreshIntervalMs = 250;
// Width of the file name field; longer names are shortened in the middle.
constexpr int fileNameChars = 44;

// The label is parented to the window, which owns it, and its text can be selected with the mouse
// so figures can be copied.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Digits are grouped by the user's locale, e.g. 1234567 may show as "1,234,567".
QString bytesText(qint64 bytes)
{
    return QLocale().toString(bytes);
}

} // namespace

ProtocolStatusWindow::ProtocolStatusWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ProtocolStatus"));
    fileName_ = valueLabel(QStringLiteral("fileName"), this);
    // A fixed width keeps long names from resizing the window; showStatus elides the name to this
    // width.
    fileName_->setFixedWidth(fontMetrics().averageCharWidth() * fileNameChars);
    fileSize_ = valueLabel(QStringLiteral("fileSize"), this);
    bytesDone_ = valueLabel(QStringLiteral("bytesDone"), this);
    rate_ = valueLabel(QStringLiteral("rate"), this);
    timeLeft_ = valueLabel(QStringLiteral("timeLeft"), this);
    errors_ = valueLabel(QStringLiteral("errors"), this);
    errors_->setWordWrap(true);
    result_ = valueLabel(QStringLiteral("result"), this);
    // Stays hidden until showFinished has a result to show.
    result_->hide();

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, progressSteps);
    progress_->setValue(0);

    briefBox_ = new QCheckBox(QStringLiteral("&Brief"), this);
    briefBox_->setObjectName(QStringLiteral("brief"));
    connect(briefBox_, &QCheckBox::toggled, this, &ProtocolStatusWindow::setBrief);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // showStatus enables it only while an attached engine is in progress.
    cancel_->setEnabled(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // engine_ is null while no engine is attached.
        if (engine_)
            engine_->cancel();
    });

    details_ = new QFormLayout;
    details_->addRow(QStringLiteral("File name:"), fileName_);
    details_->addRow(QStringLiteral("File size:"), fileSize_);
    details_->addRow(QStringLiteral("Bytes transferred:"), bytesDone_);
    details_->addRow(QStringLiteral("Bytes per second:"), rate_);
    details_->addRow(QStringLiteral("Time left:"), timeLeft_);
    details_->addRow(QStringLiteral("Errors:"), errors_);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(briefBox_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(details_);
    layout->addWidget(progress_);
    layout->addWidget(result_);
    layout->addLayout(buttons);
    // With a fixed size constraint the window shrinks or grows to fit whenever brief mode hides
    // rows or the result label appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    refreshTimer_.setInterval(refreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &ProtocolStatusWindow::refresh);

    updateTitle(false);
    // Fills the labels from an empty status before any engine is attached.
    showStatus({});
}

void ProtocolStatusWindow::attach(ProtocolEngine *engine)
{
    // Only one engine drives the window: the old one's signals and finish handler are dropped
    // before the new one is taken.
    if (engine_)
        disconnect(engine_, nullptr, this, nullptr);
    finishWatch_.reset();
    refreshTimer_.stop();
    engine_ = engine;
    result_->clear();
    result_->hide();
    // With a null engine the window stays idle, the timer stopped and the result hidden.
    if (!engine)
        return;
    connect(engine, &ProtocolEngine::statusChanged, this, &ProtocolStatusWindow::showStatus);
    finishWatch_ = engine->events().finish.attach(HandlerStage::Watchers, [this](int code) {
        showFinished(code);
        return false;
    });
    // Shows the current figures at once instead of waiting for the first signal or timer tick.
    showStatus(engine->status());
    refreshTimer_.start();
}

void ProtocolStatusWindow::refresh()
{
    // Polls only while running, so figures left by a finished transfer stay on screen.
    if (engine_ && engine_->inProgress())
        showStatus(engine_->status());
}

void ProtocolStatusWindow::setBrief(bool brief)
{
    // setChecked below emits toggled, which calls setBrief again; this check ends that second
    // call, so briefChanged is emitted once per real change.
    if (brief == brief_)
        return;
    brief_ = brief;
    briefBox_->setChecked(brief);
    // The file name stays in both forms.
    for (int row = 1; row < details_->rowCount(); ++row)
        details_->setRowVisible(row, !brief);
    emit briefChanged(brief);
}

void ProtocolStatusWindow::loadBrief(SettingsStore &settings)
{
    setBrief(settings.read(Setting::BriefProtocol));
}

void ProtocolStatusWindow::saveBrief(SettingsStore &settings) const
{
    settings.write(Setting::BriefProtocol, brief_);
}

void ProtocolStatusWindow::updateTitle(bool sending)
{
    if (!engine_) {
        setWindowTitle(QStringLiteral("Protocol Status"));
        return;
    }
    const QString protocol = protocolDisplayName(engine_->protocolType());
    setWindowTitle(
        sending ? QStringLiteral("%1 upload").arg(protocol) : QStringLiteral("%1 download").arg(protocol));
}

void ProtocolStatusWindow::showStatus(const TransferStatus &status)
{
    // Running is taken from the engine, not the status, so Cancel and the busy bar follow the live
    // transfer.
    const bool running = engine_ && engine_->inProgress();
    updateTitle(status.sending);
    cancel_->setEnabled(running);
    fileName_->setText(
        fileName_->fontMetrics().elidedText(status.fileName, Qt::ElideMiddle, fileName_->width()));
    fileName_->setToolTip(status.fileName);
    fileSize_->setText(status.fileSize >= 0 ? bytesText(status.fileSize) : QStringLiteral("unknown"));
    bytesDone_->setText(bytesText(status.bytesDone));
    rate_->setText(bytesText(status.bytesPerSecond));
    timeLeft_->setText(timeLeftText(status));
    // With a last error the text reads e.g. "3 (CRC error)", otherwise just the count.
    errors_->setText(status.lastError.isEmpty()
            ? QString::number(status.errorCount)
            : QStringLiteral("%1 (%2)").arg(status.errorCount).arg(status.lastError));
    // A known size maps bytes onto 0..1000, clamped so a count past the size still shows a full
    // bar.
    if (status.fileSize > 0) {
        progress_->setRange(0, progressSteps);
        const qint64 steps = status.bytesDone * progressSteps / status.fileSize;
        progress_->setValue(static_cast<int>(qBound(qint64(0), steps, qint64(progressSteps))));
    } else if (running && status.fileSize < 0) {
        // A running transfer of unknown size gets a busy indicator, since a zero range makes the
        // bar animate.
        progress_->setRange(0, 0); // size unknown: busy
    } else {
        progress_->setRange(0, progressSteps);
        // A named empty file counts as complete; no file or a stopped unknown size shows an empty
        // bar.
        progress_->setValue(status.fileSize == 0 && !status.fileName.isEmpty() ? progressSteps : 0);
    }
}

void ProtocolStatusWindow::showFinished(int code)
{
    refreshTimer_.stop();
    cancel_->setEnabled(false);
    // A busy bar from an unknown size is turned back into a normal range so the final value can
    // show.
    if (progress_->maximum() == 0)
        progress_->setRange(0, progressSteps);
    // Only success fills the bar; other results leave it where the transfer stopped.
    if (code == TransferResult::Success)
        progress_->setValue(progressSteps);
    result_->setText(transferResultText(code));
    result_->show();
}

QString ProtocolStatusWindow::timeLeftText(const TransferStatus &status)
{
    // Unknown size or no measured rate gives no estimate.
    if (status.fileSize < 0 || status.bytesPerSecond <= 0)
        return QStringLiteral("--:--");
    // Remaining bytes are clamped at zero, so a count past the size shows 0:00. Example: 7,384 s
    // gives h 2, m 3, s 4, shown as "2:03:04"; 125 s gives "2:05".
    const qint64 seconds = qMax<qint64>(0, status.fileSize - status.bytesDone) / status.bytesPerSecond;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
