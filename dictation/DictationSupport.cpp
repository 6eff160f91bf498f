#include "DictationSupport.h"

#include "ActionTable.h"
#include "DictationList.h"
#include "frmDictationList.h"

DictationSupport::DictationSupport(StateStore& store, ActionTable& actions) : store_(store) {
    actions.Handle(ActionTable::ShowList, [this] {
        ShowList();
        return true;
    });
    actions.Handle(ActionTable::MarkDone, [this] { return MarkChosenDone(); });
    actions.Handle(ActionTable::MarkDoneNext, [this] { return MarkDoneAndNext(); });
    actions.Handle(ActionTable::NextDictation, [this] { return OpenNext(); });
}

DictationSupport::~DictationSupport() = default;

void DictationSupport::Start() {
    Dictations();
}

void DictationSupport::SetLoaded(const QString& name) {
    loaded_ = name;
    if (list_)
        list_->SetLoaded(name);
}

void DictationSupport::Finish() {
    window_.reset();
    list_.reset();
}

DictationList& DictationSupport::Dictations() {
    if (!list_) {
        list_ = std::make_unique<DictationList>(store_);
        connect(list_.get(), &DictationList::MoveFailed, this, &DictationSupport::Notice);
        connect(list_.get(), &DictationList::Moved, this,
                [this](const QString& from, const QString& to) {
                    if (loaded_ == from)
                        loaded_ = to;
                    Q_EMIT Moved(from, to);
                });
        list_->SetLoaded(loaded_);
    }
    return *list_;
}

void DictationSupport::ShowList() {
    if (!window_) {
        window_ = std::make_unique<frmDictationList>(Dictations());
        connect(window_.get(), &frmDictationList::OpenRequested, this,
                &DictationSupport::OpenRequested);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool DictationSupport::MarkChosenDone() {
    return MarkDone(window_ && window_->isActiveWindow() ? window_->ChosenPath()
                                                         : Dictations().LoadedPath());
}

bool DictationSupport::MarkDoneAndNext() {
    return MarkDone(Dictations().LoadedPath()) && OpenNext();
}

bool DictationSupport::MarkDone(const QString& path) {
    if (path.isEmpty()) {
        Q_EMIT Hint(tr("The loaded file is not in the dictation list."));
        return false;
    }
    if (const QString problem = Dictations().MarkDone(path); !problem.isEmpty()) {
        Q_EMIT Notice(problem);
        return false;
    }
    return true;
}

bool DictationSupport::OpenNext() {
    const std::optional<QString> next = Dictations().NextDictation();
    if (!next) {
        Q_EMIT Hint(tr("No dictation is waiting in the dictation list."));
        return false;
    }
    Q_EMIT OpenRequested(*next);
    return true;
}
