/*
 * Shows one row for each key slot and runs the wait for a key as a small state machine. choosing_
 * holds the waiting row, or -1 when there is none, and choices_ holds one entry per row.
 * StartChoosing and StopChoosing move between the two states and report it through Choosing; while
 * a row waits, event sends key presses straight to keyPressEvent, which ends the wait with a new
 * key, a refusal or no change. ShowRow draws a row from both members, so it has to run after they
 * change.
 */
#include "KeyChoiceTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {

constexpr int ActionColumn = 0;
constexpr int KeyColumn = 1;

// Keys that do not end the wait: on the way to Ctrl+F, Ctrl arrives first as a key press of its
// own.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyChoiceTable::KeyChoiceTable(QWidget* parent) : QTableWidget(int(KeyChoices::Slots().size()), 2, parent) {
    setHorizontalHeaderLabels({tr("Action"), tr("Key")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    for (int row = 0; row < rowCount(); ++row) {
        setItem(row, ActionColumn, new QTableWidgetItem(KeyChoices::Slots()[row].caption));
        setItem(row, KeyColumn, new QTableWidgetItem);
    }
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    resizeColumnToContents(ActionColumn);
    connect(this, &QTableWidget::cellClicked, this, [this](int row) { StartChoosing(row); });
}

QSize KeyChoiceTable::minimumSizeHint() const {
    return {QTableWidget::minimumSizeHint().width(), HeightFor(MinimumRows)};
}

QSize KeyChoiceTable::sizeHint() const {
    return {QTableWidget::sizeHint().width(), HeightFor(ShownRows)};
}

int KeyChoiceTable::HeightFor(int rows) const {
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    // A table with fewer rows than asked for is measured by the rows it has: 12 asked of 9 adds up
    // 9.
    for (int row = 0; row < std::min(rows, rowCount()); ++row)
        height += sizeHintForRow(row);
    return height;
}

void KeyChoiceTable::SetChoices(const QList<KeyChoices::Choice>& choices) {
    StopChoosing();
    choices_ = choices;
    // Keeps one entry per row, as choices_[row] relies on: a shorter list is filled up with empty
    // choices, a longer one cut.
    choices_.resize(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        ShowRow(row);
}

void KeyChoiceTable::ClearCurrent() {
    const int row = currentRow();
    StopChoosing();
    // currentRow is -1 when no cell is current.
    if (row < 0)
        return;
    choices_[row] = {};
    ShowRow(row);
    Q_EMIT Changed();
}

void KeyChoiceTable::ShowRow(int row) {
    const KeyChoices::Choice& choice = choices_[row];
    QTableWidgetItem* key = item(row, KeyColumn);
    // The wait comes first, so the prompt also covers a stored problem until the wait ends.
    if (row == choosing_) {
        key->setText(tr("Press a key... (Esc: no change)"));
        key->setToolTip({});
    } else if (!choice.problem.isEmpty()) {
        key->setText(tr("(none) %1").arg(choice.problem));
        key->setToolTip(choice.problem);
    } else {
        key->setText(KeyChoices::Text(choice.key));
        key->setToolTip({});
    }
}

void KeyChoiceTable::StartChoosing(int row) {
    // Ends a wait on another row first, so that its prompt gives way to its key again.
    StopChoosing();
    choosing_ = row;
    setCurrentCell(row, KeyColumn);
    ShowRow(row);
    setFocus();
    Q_EMIT Choosing(true);
}

void KeyChoiceTable::StopChoosing() {
    if (choosing_ < 0)
        return;
    const int row = choosing_;
    // Reset before ShowRow, which would otherwise still find the row waiting and draw the prompt
    // again.
    choosing_ = -1;
    ShowRow(row);
    Q_EMIT Choosing(false);
}

// While waiting, Tab and the like are keys to choose, not moves to the next control, and keys
// that are shortcuts of the dialog (Alt+O) are keys to choose, not presses of its buttons.
bool KeyChoiceTable::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut.
    if (choosing_ >= 0 && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Goes round the base class, whose event handling would use Tab to move the focus before
    // keyPressEvent saw it.
    if (choosing_ >= 0 && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QTableWidget::event(event);
}

void KeyChoiceTable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (choosing_ < 0) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            currentRow() >= 0)
            StartChoosing(currentRow());
        else if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            ClearCurrent();
        else
            QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (IsModifierKey(key))
        return;
    // Without the keypad flag, 5 on the keypad and 5 in the main row are the same choice.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Only a bare Escape cancels; Ctrl+Escape goes on to be checked as a choice.
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        StopChoosing();
        return;
    }
    const QKeyCombination chosen(modifiers, Qt::Key(key));
    // Copied because StopChoosing sets choosing_ back to -1, while the row is still needed below.
    const int row = choosing_;
    const QString refusal = KeyChoices::Refusal(chosen, row, choices_);
    StopChoosing();
    if (!refusal.isEmpty()) {
        Q_EMIT Refused(refusal);
        return;
    }
    choices_[row] = {chosen, QString()};
    ShowRow(row);
    Q_EMIT Changed();
}

void KeyChoiceTable::focusOutEvent(QFocusEvent* event) {
    // A wait cannot outlast the focus, so listeners get Choosing(false) even when the typist
    // clicks elsewhere.
    StopChoosing();
    QTableWidget::focusOutEvent(event);
}
