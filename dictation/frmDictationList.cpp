#include "frmDictationList.h"

#include "DictationList.h"
#include "SettingsAccess.h"

#include <QApplication>
#include <QComboBox>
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

namespace {

// How far the typist got, as a bar with the percent on it.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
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
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

} // namespace

frmDictationList::frmDictationList(DictationList& list, QWidget* parent)
    : QWidget(parent, Qt::Window), list_(list), cmbShow_(new QComboBox(this)),
      tblDictations_(new QTableView(this)), lstFolders_(new QListWidget(this)),
      cmdAddFolder_(new QPushButton(tr("&Add Folder..."), this)),
      cmdRemoveFolder_(new QPushButton(tr("&Remove Folder"), this)),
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
    cmdMarkDone_->setObjectName(QStringLiteral("cmdMarkDone"));
    cmbPriority_->setObjectName(QStringLiteral("cmbPriority"));
    txtNote_->setObjectName(QStringLiteral("txtNote"));
    cmdImport_->setObjectName(QStringLiteral("cmdImport"));
    lblProblems_->setObjectName(QStringLiteral("lblProblems"));

    cmbShow_->addItem(tr("Not done"), int(DictationFilter::Show::NotDone));
    cmbShow_->addItem(tr("All"), int(DictationFilter::Show::All));
    cmbShow_->addItem(tr("New"), int(DictationFilter::Show::New));
    cmbShow_->addItem(tr("Started"), int(DictationFilter::Show::Started));
    cmbShow_->addItem(tr("Done"), int(DictationFilter::Show::Done));
    cmbShow_->setCurrentIndex(cmbShow_->findData(int(list_.Filter().Shown())));
    cmbPriority_->addItem(tr("Normal"));
    cmbPriority_->addItem(tr("Urgent"));
    txtNote_->setPlaceholderText(tr("Note"));
    txtNote_->setMaxLength(int(SessionState::MaxNoteLength));
    lblProblems_->setWordWrap(true);
    lblProblems_->hide();

    tblDictations_->setModel(&list_.Filter());
    tblDictations_->setItemDelegateForColumn(DictationModel::Progress,
                                             new ProgressDelegate(tblDictations_));
    tblDictations_->setSortingEnabled(true);
    tblDictations_->sortByColumn(list_.Filter().sortColumn(), list_.Filter().sortOrder());
    tblDictations_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblDictations_->setSelectionMode(QAbstractItemView::SingleSelection);
    tblDictations_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblDictations_->verticalHeader()->hide();
    tblDictations_->horizontalHeader()->setStretchLastSection(true);

    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(tr("Show:"), this));
    show->addWidget(cmbShow_);
    show->addStretch();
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
    lstFolders_->setMaximumHeight(fontMetrics().height() * 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(show);
    layout->addWidget(tblDictations_, 1);
    layout->addLayout(work);
    layout->addWidget(lblProblems_);
    layout->addLayout(folders);
    resize(760, 480);
    restoreGeometry(QByteArray::fromBase64(
        SettingsSchema::Read(SettingsSchema::DictationListGeometry).toLatin1()));

    connect(cmbShow_, &QComboBox::currentIndexChanged, this, [this] {
        list_.Filter().SetShow(DictationFilter::Show(cmbShow_->currentData().toInt()));
    });
    connect(tblDictations_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const QString path = index.data(DictationModel::PathRole).toString();
        if (!index.data(DictationModel::RecorderRole).toBool() &&
            index.data(DictationModel::StatusRole).toInt() !=
                int(DictationModel::State::Unreadable))
            Q_EMIT OpenRequested(path);
    });
    connect(tblDictations_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmDictationList::ChosenChanged);
    connect(&list_.Filter(), &QAbstractItemModel::dataChanged, this,
            &frmDictationList::ChosenChanged);
    connect(cmdAddFolder_, &QPushButton::clicked, this, &frmDictationList::AddFolder);
    connect(cmdRemoveFolder_, &QPushButton::clicked, this, &frmDictationList::RemoveFolder);
    connect(lstFolders_, &QListWidget::itemSelectionChanged, this,
            [this] { cmdRemoveFolder_->setEnabled(!lstFolders_->selectedItems().isEmpty()); });
    connect(cmdMarkDone_, &QPushButton::clicked, this, &frmDictationList::MarkDone);
    connect(cmdImport_, &QPushButton::clicked, this, &frmDictationList::Import);
    connect(cmbPriority_, &QComboBox::activated, this,
            [this](int choice) { list_.SetUrgent(ChosenPath(), choice == 1); });
    connect(txtNote_, &QLineEdit::editingFinished, this, [this] {
        if (!ChosenPath().isEmpty() && txtNote_->text() != list_.Model().MarkOf(ChosenPath()).note)
            list_.SetNote(ChosenPath(), txtNote_->text());
    });
    connect(&list_, &DictationList::FolderProblem, this, &frmDictationList::FolderProblem);
    connect(&list_, &DictationList::ImportFailed, this, &frmDictationList::Warn);
    ShowFolders();
    ChosenChanged();
}

QString frmDictationList::ChosenPath() const {
    const QModelIndex current = tblDictations_->currentIndex();
    return current.isValid() ? current.data(DictationModel::PathRole).toString() : QString();
}

void frmDictationList::hideEvent(QHideEvent* event) {
    SettingsSchema::Batch()
        .Set(SettingsSchema::DictationListGeometry, QString::fromLatin1(saveGeometry().toBase64()))
        .Save();
    QWidget::hideEvent(event);
}

void frmDictationList::ShowFolders() {
    lstFolders_->clear();
    lstFolders_->addItems(list_.WatchedFolders());
    cmdRemoveFolder_->setEnabled(false);
}

void frmDictationList::ChosenChanged() {
    const QString path = ChosenPath();
    const std::optional<DictationEntry> entry = list_.Model().EntryOf(path);
    const bool usable = entry && entry->readable;
    const bool idle = list_.Model().WorkOf(path) == DictationModel::Work::None;
    cmdMarkDone_->setEnabled(usable && idle && !entry->fromRecorder);
    cmdImport_->setEnabled(usable && idle && entry->fromRecorder);
    cmbPriority_->setEnabled(usable);
    txtNote_->setEnabled(usable);
    const DictationMark mark = list_.Model().MarkOf(path);
    cmbPriority_->setCurrentIndex(mark.urgent ? 1 : 0);
    if (!txtNote_->hasFocus())
        txtNote_->setText(mark.note);
}

void frmDictationList::AddFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Add a Folder of Dictations"));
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
    if (const QString error = list_.RemoveFolder(chosen.front()->text()); !error.isEmpty())
        Warn(error);
    ShowFolders();
}

void frmDictationList::MarkDone() {
    if (const QString error = list_.MarkDone(ChosenPath()); !error.isEmpty())
        Warn(error);
}

void frmDictationList::Import() {
    if (const QString error = list_.Import(ChosenPath()); !error.isEmpty())
        Warn(error);
}

void frmDictationList::FolderProblem(const QString& folder, const QString& text) {
    if (text.isEmpty())
        problems_.remove(folder);
    else
        problems_.insert(folder, text);
    QStringList texts = problems_.values();
    texts.sort();
    lblProblems_->setText(texts.join(QLatin1Char('\n')));
    lblProblems_->setVisible(!texts.isEmpty());
}

void frmDictationList::Warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text);
}
