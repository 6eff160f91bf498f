#pragma once

#include "TimeEntry.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// Actions > Go to Time...: a time typed as TimeEntry reads it. OK with a text that is not a time
// keeps the dialog open and says why under the field; with a time it closes, and Target() holds
// it. Built in code.
class frmGoToTime : public QDialog {
    Q_OBJECT

public:
    explicit frmGoToTime(QWidget* parent = nullptr);

    // The accepted time; nothing before OK has accepted one.
    std::optional<TimeEntry::Target> Target() const { return m_target; }

    void accept() override;

private:
    std::optional<TimeEntry::Target> m_target;
    QLineEdit* txtTime = nullptr;
    QLabel* lblMessage = nullptr;
};
