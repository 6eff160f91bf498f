#pragma once

#include "CommonDialog.h"
#include "mod_AuralisAPI.h"

#include <QStringList>

// The opening routines wired to recorders in place of the main window: what reached the file box,
// what was reported as a failure and which names were opened. window parents the routines'
// dialogs and may be null.
struct OpeningRecorder {
    explicit OpeningRecorder(QWidget* window = nullptr) : context{cmndlg, {}, {}, {}, window, {}} {
        context.WriteFileBox = [this](const QString& name) { fileBox << name; };
        context.ReportFailure = [this](const QString& reason) { failures << reason; };
        context.NameOpened = [this](const QString& name) { opened << name; };
    }
    OpeningRecorder(const OpeningRecorder&) = delete;
    OpeningRecorder& operator=(const OpeningRecorder&) = delete;

    void Clear() {
        fileBox.clear();
        failures.clear();
        opened.clear();
        cmndlg.FileName.clear();
    }

    CommonDialog cmndlg;
    QStringList fileBox;
    QStringList failures;
    QStringList opened;
    mod_AuralisAPI::OpeningContext context;
};
