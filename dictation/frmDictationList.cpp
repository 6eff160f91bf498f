/*
 * Shows the dictations in a window and turns the typist's clicks into calls on list_. The table
 * views list_.Filter(), and the chosen dictation is looked up by its row's path for each action
 * rather than stored. Changes come back as signals: a new current row or changed data leads to
 * ChosenChanged, which sets the buttons, priority and note, and changed rows lead to
 * ShowEmptyText. Where a call returns an error text, Warn shows it; the folder fields are then
 * filled from list_ again, so they show what it holds, not what was asked for.
 */
#include "frmDictationList.h"

#include "DictationList.h"
#include "DictationSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// How far the typist got, as a bar with the percent on it.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A negative percent means there is no progress to draw; such a cell is painted as plain
        // text.
        const int percent = index.data(DictationModel::PercentRole).toInt();
        if (percent < 0)
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent;
        bar.text = index.data().toString();
        bar.textVisible = true;
        // Qt 6 takes the bar's direction from this flag; without it a style may draw the bar as a
        // vertical one.
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

// A row as high as one line of the table's text and its grid line (the style's default is
// higher, and at another scale lower).
int RowHeight(const QTableView& table) {
    QStyleOptionViewItem option;
    option.initFrom(&table);
    // The style counts the text's height only when the option says that it has text to display.
    // "Ag" reaches both above and below the line.
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    return table.style()
               ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &table)
               .height() +
           (table.showGrid() ? 1 : 0);
}

// Widths that show each column's usual texts whole, the name's most room.
QList<int> DefaultWidths(const QTableView& table) {
    // Widths are measured in the table's own font, so they follow its size and the translated
    // texts; the margin is two average characters.
    const QFontMetrics metrics = table.fontMetrics();
    const int margin = 2 * metrics.averageCharWidth();
    const auto fit = [&metrics, margin](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + margin;
    };
    const auto chars = [&metrics](int count) { return count * metrics.averageCharWidth(); };
    using State = DictationModel::State;
    QList<int> widths(DictationModel::ColumnCount);
    widths[DictationModel::Name] = chars(40);
    // 35999 seconds, one short of ten hours, stands for the longest usual length.
    widths[DictationModel::Length] = fit({DictationModel::LengthText(9 * 3600 + 59 * 60 + 59)});
    widths[DictationModel::Progress] = fit({QStringLiteral("100 %")});
    widths[DictationModel::Priority] =
        fit({DictationModel::tr("urgent"), DictationModel::tr("normal")});
    // A date and time with two digits in day, month, hour and minute, so that shorter ones fit too
    // in the locale's short format.
    widths[DictationModel::Received] = fit(
        {QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat)});
    widths[DictationModel::Status] =
        fit({DictationModel::StateText(State::New), DictationModel::StateText(State::Started),
             DictationModel::StateText(State::Done), DictationModel::StateText(State::Unreadable),
             DictationModel::tr("on recorder")});
    widths[DictationModel::Folder] = chars(20);
    widths[DictationModel::Note] = chars(16);
    widths[DictationModel::Flags] = fit({DictationModel::tr("Flags")});
    // A column is at least as wide as its header needs: texts of 40 pixels under a header of 55
    // give 55.
    for (int column = 0; column < DictationModel::ColumnCount; ++column)
        widths[column] =
            std::max(widths[column], table.horizontalHeader()->sectionSizeHint(column));
    return widths;
}

} // namespace

// list is kept by reference and must outlive the window. Members are initialised in the order the
// class declares them, and lblEmpty_ is made on the table's viewport, so tblDictations_ has to be
// declared before it.
frmDictationList::frmDictationList(DictationList& list, QWidget* parent)
    : QWidget(parent, Qt::Window), list_(list), cmbShow_(new QComboBox(this)),
      tblDictations_(new QTableView(this)), lstFolders_(new QListWidget(this)),
      cmdAddFolder_(new QPushButton(tr("&Add Folder..."), this)),
      cmdRemoveFolder_(new QPushButton(tr("&Remove Folder"), this)),
      txtDoneFolder_(new QLineEdit(this)), txtTypist_(new QLineEdit(this)),
      cmdDoneFolder_(new QPushButton(tr("Done &Folder..."), this)),
      cmdNoDoneFolder_(new QPushButton(tr("N&o Done Folder"), this)),
      lblEmpty_(new QLabel(tblDictations_->viewport())),
      cmdMarkDone_(new QPushButton(tr("Mark &Done"), this)), cmbPriority_(new QComboBox(this)),
      txtNote_(new QLineEdit(this)), cmdImport_(new QPushButton(tr("&Import"), this)),
      lblProblems_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmDictationList"));
    setWindowTitle(tr("Dictation List"));
    cmbShow_->setObjectName(QStringLiteral("cmbShow"));
    tblDictations_->setObjectName(QStringLiteral("tblDictations"));
    lstFolders_->setObjectName(QStringLiteral("lstFolders"));
    cmdAddFolder_->setObjectName(QStringLiteral("cmdAddFolder"));
    cmdRemoveFolder_->setObjectName(QStringLiteral("cmdRemoveFolder"));
    txtDoneFolder_->setObjectName(QStringLiteral("txtDoneFolder"));
    txtTypist_->setObjectName(QStringLiteral("txtTypist"));
    cmdDoneFolder_->setObjectName(QStringLiteral("cmdDoneFolder"));
    cmdNoDoneFolder_->setObjectName(QStringLiteral("cmdNoDoneFolder"));
    lblEmpty_->setObjectName(QStringLiteral("lblEmpty"));
    cmdMarkDone_->setObjectName(QStringLiteral("cmdMarkDone"));
    cmbPriority_->setObjectName(QStringLiteral("cmbPriority"));
    txtNote_->setObjectName(QStringLiteral("txtNote"));
    cmdImport_->setObjectName(QStringLiteral("cmdImport"));
    lblProblems_->setObjectName(QStringLiteral("lblProblems"));

    // Each choice carries its Show value as item data, so the entries can be reordered or renamed
    // without changing what they filter. Setting the index here, before the connects below, only
    // shows the filter's state and does not set it again.
    cmbShow_->addItem(tr("Not done"), int(DictationFilter::Show::NotDone));
    cmbShow_->addItem(tr("All"), int(DictationFilter::Show::All));
    cmbShow_->addItem(tr("New"), int(DictationFilter::Show::New));
    cmbShow_->addItem(tr("Started"), int(DictationFilter::Show::Started));
    cmbShow_->addItem(tr("Done"), int(DictationFilter::Show::Done));
    cmbShow_->setCurrentIndex(cmbShow_->findData(int(list_.Filter().Shown())));
    // The positions count: 0 is normal and 1 urgent, both in ChosenChanged and where a choice is
    // passed to SetUrgent.
    cmbPriority_->addItem(tr("Normal"));
    cmbPriority_->addItem(tr("Urgent"));
    txtNote_->setPlaceholderText(tr("Note"));
    txtNote_->setMaxLength(int(SessionState::MaxNoteLength));
    lblProblems_->setWordWrap(true);
    lblProblems_->hide();
    txtDoneFolder_->setReadOnly(true);
    txtDoneFolder_->setPlaceholderText(tr("None: done dictations stay where they are"));
    txtTypist_->setMaxLength(DictationSettings::MaxTypistNameLength);
    txtTypist_->setText(DictationSettings::Typist());
    txtTypist_->setToolTip(
        tr("What other typists of a shared folder see on the dictations you are typing"));
    // Has to come before the connects and the resize below: setting the model gives the table the
    // selection model connected to, and the window's width is taken from the column widths.
    BuildTable();

    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(tr("Show:"), this));
    show->addWidget(cmbShow_);
    show->addStretch();
    // Beside the filter, where the row has room to spare.
    auto* typistLabel = new QLabel(tr("&Your name in a shared folder:"), this);
    typistLabel->setBuddy(txtTypist_);
    show->addWidget(typistLabel);
    show->addWidget(txtTypist_);
    auto* work = new QHBoxLayout;
    work->addWidget(cmdMarkDone_);
    work->addWidget(cmbPriority_);
    work->addWidget(txtNote_, 1);
    work->addWidget(cmdImport_);
    auto* folderButtons = new QVBoxLayout;
    folderButtons->addWidget(cmdAddFolder_);
    folderButtons->addWidget(cmdRemoveFolder_);
    folderButtons->addStretch();
    auto* folders = new QHBoxLayout;
    folders->addWidget(lstFolders_, 1);
    folders->addLayout(folderButtons);
    // About five lines of text, so that the folders leave the height to the table.
    lstFolders_->setMaximumHeight(fontMetrics().height() * 5);
    auto* done = new QHBoxLayout;
    done->addWidget(new QLabel(tr("Done folder:"), this));
    done->addWidget(txtDoneFolder_, 1);
    done->addWidget(cmdDoneFolder_);
    done->addWidget(cmdNoDoneFolder_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(show);
    layout->addWidget(tblDictations_, 1);
    layout->addLayout(work);
    layout->addWidget(lblProblems_);
    layout->addLayout(folders);
    layout->addLayout(done);
    // Wide enough for the columns and 40 pixels more, but at least 760: columns of 900 give 940,
    // columns of 700 give 760. A saved geometry then replaces this size; without one,
    // restoreGeometry leaves it as it is.
    resize(std::max(760, tblDictations_->horizontalHeader()->length() + 40), 480);
    restoreGeometry(DictationSettings::WindowGeometry());

    // The empty text depends on the choice itself, so it is set here too: going from one empty
    // selection to another inserts and removes no rows, and no signal of the filter would renew
    // it.
    connect(cmbShow_, &QComboBox::currentIndexChanged, this, [this] {
        list_.Filter().SetShow(DictationFilter::Show(cmbShow_->currentData().toInt()));
        ShowEmptyText();
    });
    // A double click or Enter opens a dictation, except one still on a recorder, which has to be
    // imported first, and one that is unreadable.
    connect(tblDictations_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const QString path = index.data(DictationModel::PathRole).toString();
        if (!index.data(DictationModel::RecorderRole).toBool() &&
            index.data(DictationModel::StatusRole).toInt() !=
                int(DictationModel::State::Unreadable))
            Q_EMIT OpenRequested(path);
    });
    connect(tblDictations_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmDictationList::ChosenChanged);
    // The chosen dictation can change while its row stays current, for example when work on it
    // starts or ends; the controls then have to follow.
    connect(&list_.Filter(), &QAbstractItemModel::dataChanged, this,
            &frmDictationList::ChosenChanged);
    connect(cmdAddFolder_, &QPushButton::clicked, this, &frmDictationList::AddFolder);
    connect(cmdRemoveFolder_, &QPushButton::clicked, this, &frmDictationList::RemoveFolder);
    connect(cmdDoneFolder_, &QPushButton::clicked, this, &frmDictationList::ChooseDoneFolder);
    connect(cmdNoDoneFolder_, &QPushButton::clicked, this, [this] { SetDoneFolder({}); });
    connect(lstFolders_, &QListWidget::itemSelectionChanged, this,
            [this] { cmdRemoveFolder_->setEnabled(!lstFolders_->selectedItems().isEmpty()); });
    connect(cmdMarkDone_, &QPushButton::clicked, this, &frmDictationList::MarkDone);
    connect(cmdImport_, &QPushButton::clicked, this, &frmDictationList::Import);
    // activated comes from the typist's own choice alone. With currentIndexChanged, ChosenChanged
    // showing another row's priority would write it back through SetUrgent.
    connect(cmbPriority_, &QComboBox::activated, this,
            [this](int choice) { list_.SetUrgent(ChosenPath(), choice == 1); });
    // editingFinished comes on Enter and again when the field loses focus; comparing with the kept
    // note saves an unchanged one no second time.
    connect(txtNote_, &QLineEdit::editingFinished, this, [this] {
        if (!ChosenPath().isEmpty() && txtNote_->text() != list_.Model().MarkOf(ChosenPath()).note)
            list_.SetNote(ChosenPath(), txtNote_->text());
    });
    connect(txtTypist_, &QLineEdit::editingFinished, this, [this] {
        // Compared with outer spaces removed and inner runs made one, so that "Desk  2" typed over
        // "Desk 2" counts as no change.
        if (txtTypist_->text().simplified() == DictationSettings::Typist())
            return;
        if (const QString error = list_.SetTypist(txtTypist_->text()); !error.isEmpty())
            Warn(error);
        // Shows the name as the settings now hold it, whether the change was taken, altered or
        // refused.
        txtTypist_->setText(DictationSettings::Typist());
    });
    connect(&list_, &DictationList::FolderProblem, this, &frmDictationList::FolderProblem);
    connect(&list_, &DictationList::ImportFailed, this, &frmDictationList::Warn);
    ShowFolders();
    ShowDoneFolder();
    // Nothing need be chosen yet; this first call gives the buttons and fields their state for
    // that case.
    ChosenChanged();
}

// Called once, from the constructor. Sets up the table over the filter, its sorting, its column
// widths and the label shown in place of rows.
void frmDictationList::BuildTable() {
    DictationFilter& filter = list_.Filter();
    tblDictations_->setModel(&filter);
    tblDictations_->setItemDelegateForColumn(DictationModel::Progress,
                                             new ProgressDelegate(tblDictations_));
    tblDictations_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDictations_->setSelectionMode(QAbstractItemView::SingleSelection);
    tblDictations_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a row, cut where it is too long, so that a row stays as high as its text.
    tblDictations_->setWordWrap(false);
    tblDictations_->verticalHeader()->hide();
    // The style's own minimum could be higher than the row height set next and would keep the rows
    // from being that low.
    tblDictations_->verticalHeader()->setMinimumSectionSize(1);
    tblDictations_->verticalHeader()->setDefaultSectionSize(RowHeight(*tblDictations_));
    // The list's own order, shown and changed by a click on a column's header; the view's
    // sorting switch would first sort by the header's own default (the name, descending).
    QHeaderView* header = tblDictations_->horizontalHeader();
    // Set before the connect below: setSortIndicator emits sortIndicatorChanged, which would
    // otherwise hand the order just read from the filter back to SetSort.
    header->setSortIndicator(filter.sortColumn(), filter.sortOrder());
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                if (const QString error = list_.SetSort(column, order); !error.isEmpty())
                    Warn(error);
            });
    // An empty list means that no widths are saved. Saved ones are in the order of the model's
    // columns, as hideEvent writes them.
    QList<int> widths = DictationSettings::ColumnWidths();
    if (widths.isEmpty())
        widths = DefaultWidths(*tblDictations_);
    for (int column = 0; column < widths.size(); ++column)
        header->resizeSection(column, widths[column]);

    lblEmpty_->setWordWrap(true);
    lblEmpty_->setAlignment(Qt::AlignCenter);
    // The label lies over the viewport; clicks and the wheel pass through it to the table.
    lblEmpty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* emptyPlace = new QVBoxLayout(tblDictations_->viewport());
    emptyPlace->addWidget(lblEmpty_);
    // The signals after which the filter may have another number of rows; ShowEmptyText counts
    // them afresh each time, so it does not matter which one came.
    for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&filter, changed, this, &frmDictationList::ShowEmptyText);
    connect(&filter, &QAbstractItemModel::modelReset, this, &frmDictationList::ShowEmptyText);
    connect(&filter, &QAbstractItemModel::layoutChanged, this, &frmDictationList::ShowEmptyText);
}

// Empty when no row is current. The path, unlike a row number, stays right when the filter sorts
// or hides rows, so it is what the calls on list_ are given.
QString frmDictationList::ChosenPath() const {
    const QModelIndex current = tblDictations_->currentIndex();
    return current.isValid() ? current.data(DictationModel::PathRole).toString() : QString();
}

// Closing the window hides it, so the geometry and widths are saved both then and when it is
// merely hidden.
void frmDictationList::hideEvent(QHideEvent* event) {
    QList<int> widths;
    for (int column = 0; column < DictationModel::ColumnCount; ++column)
        widths.append(tblDictations_->columnWidth(column));
    DictationSettings::SaveWindow(saveGeometry(), widths);
    QWidget::hideEvent(event);
}

// Filling the list again drops its selection, so there is nothing to remove until the typist
// chooses a folder. The empty text is renewed because it depends on whether a folder is watched.
void frmDictationList::ShowFolders() {
    lstFolders_->clear();
    lstFolders_->addItems(list_.WatchedFolders());
    cmdRemoveFolder_->setEnabled(false);
    ShowEmptyText();
}

void frmDictationList::ShowDoneFolder() {
    txtDoneFolder_->setText(list_.DoneFolder());
    cmdNoDoneFolder_->setEnabled(!list_.DoneFolder().isEmpty());
}

void frmDictationList::ChooseDoneFolder() {
    // Starts in the present done folder, else in the first watched folder; with neither, the
    // dialog picks its own starting place.
    const QString start = !list_.DoneFolder().isEmpty()       ? list_.DoneFolder()
                          : !list_.WatchedFolders().isEmpty() ? list_.WatchedFolders().front()
                                                              : QString();
    auto* dialog = new QFileDialog(this, tr("Choose the Done Folder"), start);
    dialog->setObjectName(QStringLiteral("dlgDoneFolder"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QFileDialog::fileSelected, this, &frmDictationList::SetDoneFolder);
    // open() returns at once, so the choice arrives later through fileSelected and the dialog
    // deletes itself when closed. Cancelling emits no fileSelected and leaves the done folder
    // alone.
    dialog->open();
}

// An empty folder means none, as the button for no done folder passes it. The field is filled from
// list_ after a failure as well, so a refused folder never stays shown.
void frmDictationList::SetDoneFolder(const QString& folder) {
    if (const QString error = list_.SetDoneFolder(folder); !error.isEmpty())
        Warn(error);
    ShowDoneFolder();
}

void frmDictationList::ShowEmptyText() {
    const bool empty = list_.Filter().rowCount() == 0;
    lblEmpty_->setVisible(empty);
    if (!empty)
        return;
    // With three dictations, all of them done, "Not done" says that none is waiting, while "New"
    // suggests choosing All. The hint to add a folder needs both an empty model and no watched
    // folder.
    if (list_.Model().rowCount() == 0 && list_.WatchedFolders().isEmpty())
        lblEmpty_->setText(tr("No dictations yet: add a folder with Add Folder..."));
    else if (list_.Model().rowCount() == 0 ||
             list_.Filter().Shown() == DictationFilter::Show::NotDone)
        lblEmpty_->setText(tr("No dictation is waiting: new files in the watched folders are "
                              "listed as they arrive."));
    else
        lblEmpty_->setText(tr("No dictation has this status: choose All under Show to see "
                              "every one."));
}

void frmDictationList::ChosenChanged() {
    const QString path = ChosenPath();
    const std::optional<DictationEntry> entry = list_.Model().EntryOf(path);
    // Without an entry usable is false, and the tests below then stop before they read through
    // entry.
    const bool usable = entry && entry->readable;
    const bool idle = list_.Model().WorkOf(path) == DictationModel::Work::None;
    // A recording on a recorder can be imported but not marked done, any other the reverse, and
    // neither while work on it is under way. Priority and note stay open to change during that
    // work.
    cmdMarkDone_->setEnabled(usable && idle && !entry->fromRecorder);
    cmdImport_->setEnabled(usable && idle && entry->fromRecorder);
    cmbPriority_->setEnabled(usable);
    txtNote_->setEnabled(usable);
    const DictationMark mark = list_.Model().MarkOf(path);
    cmbPriority_->setCurrentIndex(mark.urgent ? 1 : 0);
    // A change of data may call this while the typist is writing; setting the text then would wipe
    // out what is typed but not yet saved.
    if (!txtNote_->hasFocus())
        txtNote_->setText(mark.note);
}

void frmDictationList::AddFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Add a Folder of Dictations"));
    // The dialog returns an empty text when it is cancelled.
    if (folder.isEmpty())
        return;
    if (const QString error = list_.AddFolder(folder); !error.isEmpty())
        Warn(error);
    ShowFolders();
}

void frmDictationList::RemoveFolder() {
    // Only a folder the typist has chosen: a current item without a selection is none.
    const QList<QListWidgetItem*> chosen = lstFolders_->selectedItems();
    if (chosen.isEmpty())
        return;
    // The item's text is the watched folder itself, as ShowFolders put it there, so it can be
    // handed back unchanged.
    if (const QString error = list_.RemoveFolder(chosen.front()->text()); !error.isEmpty())
        Warn(error);
    ShowFolders();
}

// Nothing is refreshed here: what the call changes in the filter's rows comes back through its
// signals to ChosenChanged and ShowEmptyText.
void frmDictationList::MarkDone() {
    if (const QString error = list_.MarkDone(ChosenPath()); !error.isEmpty())
        Warn(error);
}

// Failures reach the typist in two ways: as the text returned here, and through the ImportFailed
// signal, which is connected to Warn.
void frmDictationList::Import() {
    if (const QString error = list_.Import(ChosenPath()); !error.isEmpty())
        Warn(error);
}

// Keeps one problem a folder: a new text replaces the folder's last one, and an empty text says
// that its problem is over.
void frmDictationList::FolderProblem(const QString& folder, const QString& text) {
    if (text.isEmpty())
        problems_.remove(folder);
    else
        problems_.insert(folder, text);
    QStringList texts = problems_.values();
    // Sorted so that the order of the lines depends on the texts alone; the label takes no room
    // once none is left.
    texts.sort();
    lblProblems_->setText(texts.join(QLatin1Char('\n')));
    lblProblems_->setVisible(!texts.isEmpty());
}

// Blocks until the typist closes the message, so a caller's next lines, such as filling a field
// again, run after that.
void frmDictationList::Warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}
