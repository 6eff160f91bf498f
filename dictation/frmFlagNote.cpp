/*
 * Builds a small dialog with a label naming the spot, one line edit, and OK and Cancel buttons
 * that end it through accept and reject; the text stays in the line edit until Note reads it.
 */
#include "frmFlagNote.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A note says what is unclear, not what was said: a line of a cue, not a paragraph.
constexpr int MaxNoteLength = 200;

} // namespace

frmFlagNote::frmFlagNote(const QString& spot, QWidget* parent)
    : QDialog(parent), note_(new QLineEdit(this)) {
    setWindowTitle(tr("Flag with Note"));
    auto* label = new QLabel(tr("&Note for the flag at %1:").arg(spot), this);
    label->setBuddy(note_);
    note_->setMaxLength(MaxNoteLength);
    note_->setMinimumWidth(note_->fontMetrics().averageCharWidth() * 40);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(note_);
    layout->addWidget(buttons);
}

QString frmFlagNote::Note() const {
    // White space is trimmed at both ends and each inner run becomes one blank, so a note of
    // blanks alone comes back empty.
    return note_->text().simplified();
}
