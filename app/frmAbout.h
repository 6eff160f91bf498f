#pragma once

#include <QDialog>


// The About box: title, version, a description and a notice, and a button that starts the
// system's System Information program. Not modal; deletes itself when closed.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent);

    // Reads a value of the read-only system registry into value: strings as they are, 32-bit
    // numbers in decimal, other types leave value as passed. False, with value emptied, when
    // nothing (or an empty string) could be read.
    static bool GetKeyValue(const QString& root, const QString& keyName, const QString& valueName,
                            QString& value);

    // Starts the System Information program, or tells the typist it is unavailable.
    void StartSysInfo();

private:
    void BuildControls();
    bool Start(const QString& program);
    void ShowUnavailable();
};
