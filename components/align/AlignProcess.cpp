#include "AlignProcess.h"

#include "AlignProtocol.h"
#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace {

// Kills the child and its process group. Before the child has made its group (just after the
// fork), the group does not exist yet, but then the child has started nothing either.
void KillGroup(QProcess* process) {
    const qint64 pid = process->processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process->kill();
}

struct Answer {
    QStringList skipped;
    QList<QByteArray> found;
    QByteArray refused;
};

// The lines of the tool's standard output; nothing for a line the protocol does not have.
std::optional<Answer> ReadAnswer(const QByteArray& output) {
    Answer answer;
    QList<QByteArray> lines = output.split('\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray kind = line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (kind == AlignProtocol::SkippedLine && !rest.isEmpty())
            answer.skipped.append(QString::fromUtf8(rest));
        else if (kind == AlignProtocol::FoundLine)
            answer.found = rest.split(' ');
        else if (kind == AlignProtocol::RefusedLine)
            answer.refused = rest;
        else
            return std::nullopt;
    }
    return answer;
}

} // namespace

AlignProcess::AlignProcess(QString program, int timeoutMs, QObject* parent)
    : AlignSource(parent), program_(std::move(program)) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(timeoutMs);
    connect(&deadline_, &QTimer::timeout, this, &AlignProcess::TimeOut);
}

// Killed and waited for (it ends at once), so that no recogniser outlives the program.
AlignProcess::~AlignProcess() {
    if (!process_)
        return;
    process_->disconnect(this);
    KillGroup(process_);
    process_->waitForFinished();
}

QString AlignProcess::DefaultProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/auralis-align");
}

void AlignProcess::Find(const QString& fileName, double windowStart, double windowEnd,
                        const QString& sentence) {
    Stop();
    const QByteArray text = sentence.toUtf8();
    if (text.size() > AlignProtocol::MaxSentenceBytes)
        return RefuseLater(tr("The sentence is too long to look for."));
    process_ = new QProcess(this);
    process_->setProgram(program_);
    process_->setArguments({QStringLiteral("--"), fileName, QString::number(windowStart, 'f', 3),
                            QString::number(windowEnd, 'f', 3)});
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(process_, &QProcess::started, process_, [process = process_.data(), text] {
        process->write(text);
        process->closeWriteChannel();
    });
    connect(process_, &QProcess::finished, this, &AlignProcess::Finish);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        deadline_.stop();
        process_->deleteLater();
        RefuseLater(tr("The sentence finder %1 cannot be started.").arg(program_));
    });
    deadline_.start();
    process_->start();
}

void AlignProcess::Stop() {
    ++generation_;
    deadline_.stop();
    if (!process_)
        return;
    // Not waited for: deleted once it has ended.
    QProcess* process = std::exchange(process_, nullptr);
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    KillGroup(process);
}

void AlignProcess::TimeOut() {
    Stop();
    RefuseLater(tr("Finding the sentence took longer than %1 seconds; try a shorter stretch.")
                    .arg(deadline_.interval() / 1000));
}

void AlignProcess::Finish(int exitCode, QProcess::ExitStatus status) {
    deadline_.stop();
    const QByteArray output = process_->readAllStandardOutput();
    const QString message = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
    process_->deleteLater();
    if (status != QProcess::NormalExit)
        return Q_EMIT Refused(tr("The sentence finder stopped unexpectedly."));
    if (exitCode == ToolCommandLine::ExitFailed || exitCode == ToolCommandLine::ExitUsage) {
        // "auralis-align: Cannot read ...": the reason without the program's name.
        const QString reason =
            message.section(QLatin1Char('\n'), -1).section(QStringLiteral(": "), 1);
        return Q_EMIT Refused(reason.isEmpty() ? tr("The sentence finder failed.") : reason);
    }
    const std::optional<Answer> answer = ReadAnswer(output);
    if (answer && exitCode == 0 && answer->found.size() == 2) {
        bool ok[2] = {};
        const double start = answer->found[0].toDouble(&ok[0]);
        const double score = answer->found[1].toDouble(&ok[1]);
        if (ok[0] && ok[1] && start >= 0)
            return Q_EMIT Found(start, score, answer->skipped);
    }
    if (answer && exitCode == AlignProtocol::ExitRefused) {
        if (answer->refused == AlignProtocol::RefusedNotFound)
            return Q_EMIT Refused(tr("The sentence was not found near this position."));
        if (answer->refused == AlignProtocol::RefusedNoWords)
            return Q_EMIT Refused(
                answer->skipped.isEmpty()
                    ? tr("The sentence is too short to find: it needs at least %1 words.")
                          .arg(AlignProtocol::MinWords)
                    : tr("The sentence is too short to find without the words the speech "
                         "recogniser does not know (%1).")
                          .arg(answer->skipped.join(QStringLiteral(", "))));
    }
    Q_EMIT Refused(tr("The sentence finder gave an answer that cannot be read."));
}

void AlignProcess::RefuseLater(const QString& reason) {
    QTimer::singleShot(0, this, [this, reason, generation = generation_] {
        if (generation == generation_)
            Q_EMIT Refused(reason);
    });
}
