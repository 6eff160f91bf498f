/*
 * Prints the dictations of the watched folders as text, without opening a window. Each folder's
 * scan is joined in memory with its claims and shared marks, the merged marks go into a
 * DictationModel, and a DictationFilter over that model gives the order of the lines. The model
 * gets the entries first and their lengths after. A folder or state file that fails is reported
 * and the run goes on, so the lines show what could be read and the exit status tells that
 * something was missing.
 */
#include "DictationPrint.h"

#include "ClaimStore.h"
#include "DictationModel.h"
#include "DictationSettings.h"
#include "FileNames.h"
#include "LengthReader.h"
#include "PoolMarks.h"
#include "SessionState.h"

#include <QCoreApplication>
#include <cerrno>

namespace DictationPrint {
namespace {

// The backslash is doubled first: done last, that step would double the backslashes the other two
// add.
QByteArray Escaped(const QString& path) {
    QByteArray bytes = FileNames::Encode(path);
    bytes.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
    return bytes;
}

void Report(FILE* errors, const QString& text) {
    std::fprintf(errors, "Auralis2000: %s\n", FileNames::Encode(text).constData());
}

} // namespace

int PrintList(FILE* out, FILE* errors, const QString& stateFolder, const QString& lengthTool) {
    int status = 0;
    StateFile file(stateFolder);
    const StateStorage::Result read = file.Read();
    // Without a readable state the run starts from an empty one, so marks then come from the
    // shared folders alone.
    if (!read.state) {
        Report(errors, read.error);
        status = 1;
    }
    SessionState state = read.state.value_or(SessionState());
    QList<DictationEntry> entries;
    // Every claim counts, this typist's running program's too: this run holds none.
    QHash<QString, QString> claimants;
    for (const QString& folder : DictationSettings::Folders()) {
        QString error;
        const QList<DictationEntry> found = DictationFiles::ScanFolder(folder, error);
        if (!error.isEmpty()) {
            Report(errors, QStringLiteral("%1: %2").arg(folder, error));
            status = 1;
            continue;
        }
        const QHash<QString, ClaimStore::Claim> claims = ClaimStore::ClaimsIn(folder, {});
        QString marksError;
        const QHash<QString, SharedMark> marks = SharedMarks::Read(folder, marksError);
        // Trouble with the shared marks does not drop the folder, as a failed scan does.
        if (!marksError.isEmpty())
            Report(errors, marksError);
        for (const DictationEntry& entry : found) {
            if (entry.convertedWave)
                continue;
            entries.append(entry);
            const QString name = entry.Name();
            if (const auto claim = claims.constFind(name); claim != claims.cend())
                claimants.insert(entry.path, PoolMarks::Claimant(claim->typist));
            if (const auto shared = marks.constFind(name);
                entry.key && shared != marks.cend() && PoolMarks::Matches(*shared, entry))
                state.KeepMark(*entry.key, PoolMarks::Merged(state.MarkOf(*entry.key), *shared));
        }
    }
    DictationModel model(state);
    model.Put(entries);
    // One slot per entry, by index; an entry without a key keeps its empty slot.
    QList<std::optional<double>> lengths(entries.size());
    QList<qsizetype> forTool;
    QStringList toolPaths;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].key)
            continue;
        // Files whose size does not give the length go to the tool in one call. If entries 1 and 4
        // are left, forTool is {1, 4} and toolLengths[1] lands in lengths[4], so the tool must
        // answer in the order of toolPaths.
        lengths[i] = LengthReader::LengthFromSize(entries[i].path, entries[i].size);
        if (!lengths[i]) {
            forTool.append(i);
            toolPaths.append(entries[i].key->path);
        }
    }
    const QList<std::optional<double>> toolLengths = LengthTool(lengthTool).Lengths(toolPaths);
    for (qsizetype i = 0; i < forTool.size(); ++i)
        lengths[forTool[i]] = toolLengths[i];
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].key)
            model.SetLength(*entries[i].key, lengths[i]);

    DictationFilter order;
    order.SetShow(DictationFilter::Show::All);
    order.setSourceModel(&model);
    for (const QString& path : order.Paths()) {
        const std::optional<double> length = model.LengthOf(path);
        const int percent = model.PercentOf(path);
        // A missing value leaves its field empty but keeps its tab, so each line has six fields; a
        // length of 83.46 prints as 83.5.
        const QByteArray line = Escaped(path) + '\t' +
                                (length ? QByteArray::number(*length, 'f', 1) : QByteArray()) +
                                '\t' + (percent < 0 ? QByteArray() : QByteArray::number(percent)) +
                                '\t' + DictationModel::StateName(model.StateOf(path)).toLatin1() +
                                '\t' + (model.MarkOf(path).urgent ? "urgent" : "normal") + '\t' +
                                Escaped(claimants.value(path)) + '\n';
        // The result is not tested here: a failed write sets the stream's error flag, which ferror
        // finds after the loop.
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    }
    // A list cut short (a full disk, a closed pipe) must not pass for the whole list.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        Report(errors,
               QCoreApplication::translate("DictationPrint", "the list cannot be written (%1)")
                   .arg(qt_error_string(errno)));
        return 1;
    }
    return status;
}

} // namespace DictationPrint
