#pragma once

#include "CommonDialog.h"
#include "mod_AuralisAPI.h"

#include <QStringList>

// The opening routines wired to recorders in place of the main window: what reached the file box
// and what was reported as a failure. window parents the routines' dialogs and may be null.
struct OpeningRecorder {
    explicit OpeningRecorder(QWidget* window = nullptr) : context{cmndlg, {}, {}, window, {}} {
        context.WriteFileBox = [this](const QString& name) { fileBox << name; };
        context.ReportFailure = [this](const QString& reason) { failures << reason; };
    }
    OpeningRecorder(const OpeningRecorder&) = delete;
    OpeningRecorder& operator=(const OpeningRecorder&) = delete;

    void Clear() {
        fileBox.clear();
        failures.clear();
        cmndlg.FileName.clear();
    }

    CommonDialog cmndlg;
    QStringList fileBox;
    QStringList failures;
    mod_AuralisAPI::OpeningContext context;
};
