#pragma once

#include <QObject>
#include <QString>
#include <memory>

class ActionTable;
class DictationList;
class StateStore;
class frmDictationList;

// The dictation list as the program wires it: the list (made when first needed, its marks kept
// in the session's store), its window, and the actions show-list, mark-done, mark-done-next and
// next-dictation registered as the action table's handlers. What the typist must be told, and
// what is to be opened, goes out as signals. GUI thread.
class DictationSupport : public QObject {
    Q_OBJECT

public:
    // store and actions must outlive this.
    DictationSupport(StateStore& store, ActionTable& actions);
    ~DictationSupport() override;

    // Starts reading the dictation folders; after the window is shown.
    void Start();
    // The name the player has loaded now; empty when an opening failed.
    void SetLoaded(const QString& name);
    // Ends the window and the list; moves that have finished keep their marks.
    void Finish();

Q_SIGNALS:
    // A dictation chosen in the list window, or the next one waiting, is to be opened.
    void OpenRequested(const QString& path);
    // In passing (an action that did nothing, and why), and for the typist to read (a failure).
    void Hint(const QString& text);
    void Notice(const QString& text);
    // Mark Done moved a file: whatever shows or keeps its name follows it.
    void Moved(const QString& from, const QString& to);

private:
    DictationList& Dictations();
    void ShowList();
    // The dictation chosen in the list window while that is in front, else the loaded one.
    bool MarkChosenDone();
    // The loaded dictation marked done, then the next one waiting opened.
    bool MarkDoneAndNext();
    // Marks a listed dictation done, or tells the typist why not; true when it was.
    bool MarkDone(const QString& path);
    bool OpenNext();

    StateStore& store_;
    QString loaded_;
    std::unique_ptr<DictationList> list_;
    std::unique_ptr<frmDictationList> window_;
};
