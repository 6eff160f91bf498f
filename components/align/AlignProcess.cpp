/*
 * Each request travels from Find through a child's standard input to Finish, which turns exit
 * status and output into one Found or Refused signal. The child serving the request sits in
 * process_, the one started ahead in spare_; Find moves a running spare into process_, and Finish
 * refills the empty place before it answers. Stop kills only the child in process_ and raises
 * generation_, which also voids refusals still queued by RefuseLater. Find and TimeOut both go
 * through Stop first, so whatever they queue afterwards carries the new generation.
 */
#include "AlignProcess.h"

#include "AlignProtocol.h"
#include "FileNames.h"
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
    // processId() is 0 once the child has ended, which happens here when Stop meets a process_
    // that Finish has only scheduled for deletion. kill() with 0 would signal this program's own
    // group.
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
    // Output ending in a newline splits into one empty last piece, which is no line. An empty line
    // anywhere else makes the answer unreadable.
    if (lines.back().isEmpty())
        lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype space = line.indexOf(' ');
        // For "found 12.340 0.87" kind is "found" and rest "12.340 0.87", which splits into two
        // fields. Without a space, left(-1) is empty, so the line matches no kind.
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

// Killed and waited for (they end at once), so that no recogniser outlives the program.
AlignProcess::~AlignProcess() {
    for (QProcess* process : {process_.data(), spare_.data()}) {
        if (!process)
            continue;
        // Without this, the wait below could deliver finished to Finish while this object is being
        // destroyed.
        process->disconnect();
        KillGroup(process);
        process->waitForFinished();
    }
}

QString AlignProcess::DefaultProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/auralis-align");
}

void AlignProcess::Find(const QString& fileName, double windowStart, double windowEnd, double near,
                        const QString& sentence) {
    Stop();
    const QByteArray text = sentence.toUtf8();
    if (text.size() > AlignProtocol::MaxSentenceBytes)
        return RefuseLater(tr("The sentence is too long to look for."));
    // A spare that has ended (it could not load its model) fails this request the same way when
    // started again, and then says why.
    if (spare_ && spare_->state() == QProcess::Running) {
        process_ = std::exchange(spare_, nullptr);
        // Removes the self-deletion that StartSpare connected; from here on Finish or Stop
        // disposes of the process.
        process_->disconnect(process_);
    } else {
        process_ = Start();
    }
    connect(process_, &QProcess::finished, this, &AlignProcess::Finish);
    // A child that fails to start never sends finished, so Finish would not run and the request
    // has to be answered here. A crash does send finished and is left to Finish.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        deadline_.stop();
        process_->deleteLater();
        RefuseLater(tr("The sentence finder %1 cannot be started.").arg(program_));
    });
    // 12.5, 132.5 and 60 give "12.500 132.500 60.000". Percent-encoding keeps a newline in the
    // file name from ending its line early.
    const QByteArray request = QByteArray::number(windowStart, 'f', 3) + ' ' +
                               QByteArray::number(windowEnd, 'f', 3) + ' ' +
                               QByteArray::number(near, 'f', 3) + '\n' +
                               FileNames::Encode(fileName).toPercentEncoding() + '\n' + text;
    // Holds copies, as it may run after Find has returned. Closing the channel is what marks the
    // end of the sentence, which has no terminator of its own.
    const auto send = [process = process_.data(), request] {
        process->write(request);
        process->closeWriteChannel();
    };
    // A spare taken over has sent started already, so waiting for that signal would never send the
    // request.
    if (process_->state() == QProcess::Running)
        send();
    else
        connect(process_, &QProcess::started, process_, send);
    deadline_.start();
}

QProcess* AlignProcess::Start() {
    auto* process = new QProcess(this);
    process->setProgram(program_);
    // Runs in the child before the program is loaded. The new group's number equals the child's
    // pid, which is what KillGroup relies on.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    process->start();
    return process;
}

void AlignProcess::StartSpare() {
    spare_ = Start();
    // Gone, with nothing to report, when it ends before a request comes for it.
    connect(spare_, &QProcess::finished, spare_, &QObject::deleteLater);
    connect(spare_, &QProcess::errorOccurred, spare_, [spare = spare_.data()] {
        if (spare->state() == QProcess::NotRunning)
            spare->deleteLater();
    });
}

void AlignProcess::Stop() {
    ++generation_;
    deadline_.stop();
    if (!process_)
        return;
    // Not waited for: deleted once it has ended.
    QProcess* process = std::exchange(process_, nullptr);
    // Cuts only the connections to this object, so the killed child's end cannot reach Finish and
    // be taken for an answer to a later request.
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
    if (!spare_)
        StartSpare();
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
    // The generation is copied when the refusal is queued and compared when it fires, so a Find or
    // Stop in between silences it.
    QTimer::singleShot(0, this, [this, reason, generation = generation_] {
        if (generation == generation_)
            Q_EMIT Refused(reason);
    });
}
