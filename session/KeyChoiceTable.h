#pragma once

#include "KeyChoices.h"

#include <QTableWidget>

// The key table of the Transcription Settings dialog: a row for each key slot, with the action
// and its key. Clicking a row (or Enter or Space on it) waits for the next key pressed, which
// becomes the row's key unless KeyChoices refuses it; Escape ends the wait and changes nothing.
// A stored text that is not a key shows as no key with the reason.
class KeyChoiceTable : public QTableWidget {
    Q_OBJECT

public:
    explicit KeyChoiceTable(QWidget* parent);

    QList<KeyChoices::Choice> Choices() const { return choices_; }
    void SetChoices(const QList<KeyChoices::Choice>& choices);
    // Takes the key of the current row away.
    void ClearCurrent();

    // Rows as high as their text. The table scrolls: its least height shows MinimumRows, and it
    // asks for room for ShownRows, so that the dialog fits a small screen at a large font with
    // its buttons in reach.
    static constexpr int MinimumRows = 5;
    static constexpr int ShownRows = 12;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A row's key changed.
    void Changed();
    // The table waits for a key (true) or no longer does (false). While it waits, the program's
    // global keys must let keys through, or the typist could not choose one of them again.
    void Choosing(bool choosing);
    // A key pressed while waiting cannot be the row's key; the text says why.
    void Refused(const QString& reason);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The table's height with rows rows showing.
    int HeightFor(int rows) const;
    void StartChoosing(int row);
    void StopChoosing();
    void ShowRow(int row);

    QList<KeyChoices::Choice> choices_;
    int choosing_ = -1;
};
