#pragma once

#include "DictationEntry.h"
#include "SessionState.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <optional>

// The dictation list as a table: a row per listed file, with its length (once read), how far
// the typist got (the kept position against the length), priority, note and status from the kept
// state, and whether it is the file the player has loaded. Reads the state it is given at the
// start and whenever told to (StateChanged), into tables by path, so that painting and sorting
// thousands of rows never search the state. GUI thread (or the one thread of a --list run).
class DictationModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Name,
        Length,
        Progress,
        Priority,
        Received,
        Status,
        Folder,
        Note,
        // How many flags the typist left in the dictation; empty for none.
        Flags,
        ColumnCount
    };
    enum Role {
        // A value to sort the column by: the priority column sorts urgent first, then the oldest.
        SortRole = Qt::UserRole + 1,
        PathRole,
        StatusRole,
        // Whole percent, -1 while the length is not known.
        PercentRole,
        RecorderRole,
    };
    enum class State { New, Started, Done, Unreadable };

    // state must outlive the model; its address is kept (StateStore::State() keeps its own).
    explicit DictationModel(const SessionState& state, QObject* parent = nullptr);

    // Adds the entries, or replaces those with their paths; new rows in one insertion.
    void Put(const QList<DictationEntry>& entries);
    void Remove(const QString& path);
    // The length read for a recording; a changed file's new recording is another key.
    void SetLength(const FileKey& key, std::optional<double> seconds);
    // The canonical path of the file the player has loaded (its WAVE file for a VOX file); empty
    // for none.
    void SetLoaded(const QString& canonicalPath);
    // The kept state has changed: progress, status, priority and notes are read again.
    void StateChanged();
    // Who else is typing each dictation (the claims of other typists, by listed path): the
    // status of one not done says "taken by NAME".
    void SetClaimants(const QHash<QString, QString>& byPath);
    // Empty when no other typist has claimed it.
    QString ClaimantOf(const QString& path) const { return claimants_.value(path); }
    // The listed paths, in no order.
    QStringList Paths() const { return index_.keys(); }
    // What a worker is doing with a file; its status says so meanwhile.
    enum class Work { None, MovingToDone, Importing };
    void SetWork(const QString& path, Work work);
    Work WorkOf(const QString& path) const { return working_.value(path, Work::None); }

    // Nothing for a path not listed.
    std::optional<DictationEntry> EntryOf(const QString& path) const;
    // For a listed path; nothing while the length is not known or cannot be.
    std::optional<double> LengthOf(const QString& path) const;
    State StateOf(const QString& path) const;
    int PercentOf(const QString& path) const;
    // Where playback of the listed dictation stood when last kept (a VOX file's: its WAVE
    // file's, when converted since the VOX file last changed); nothing when none is kept.
    std::optional<double> PositionOf(const QString& path) const;
    DictationMark MarkOf(const QString& path) const;
    // The listed path of the loaded file; empty when it is not listed.
    QString LoadedPath() const;

    // "new", "started", "done", "unreadable".
    static QString StateName(State state);
    // The same for the typist, translated.
    static QString StateText(State state);
    static QString LengthText(std::optional<double> seconds);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        DictationEntry entry;
        std::optional<double> length;
    };
    int RowOf(const QString& path) const;
    DictationMark MarkOf(const Row& row) const;
    std::optional<double> PositionOf(const Row& row) const;
    bool IsLoaded(const Row& row) const;
    State StateOf(const Row& row) const;
    int PercentOf(const Row& row) const;
    QVariant SortValue(const Row& row, int column) const;
    void RowsChanged(int first, int last);

    const SessionState& state_;
    // The state's marks and positions by path, as of the last StateChanged.
    QHash<QString, QPair<FileKey, DictationMark>> marks_;
    QHash<QString, QPair<FileKey, double>> positions_;
    QList<Row> rows_;
    QHash<QString, int> index_;
    QString loaded_;
    QHash<QString, Work> working_;
    QHash<QString, QString> claimants_;
};

// The rows shown: by status (at first, every one not done) and sorted by any column's SortRole.
class DictationFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    enum class Show { NotDone, All, New, Started, Done };

    explicit DictationFilter(QObject* parent = nullptr);
    void SetShow(Show show);
    Show Shown() const { return show_; }

    // The path of each row shown, in the order shown.
    QStringList Paths() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    Show show_ = Show::NotDone;
};
