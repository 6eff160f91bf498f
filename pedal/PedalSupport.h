#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class ActionTable;
class FootPedal;
class PedalActions;
class frmFootPedal;
class QWidget;

// The foot pedal in the program: reads the pedals (FootPedal), runs their actions through the
// action table (PedalActions) and shows the Foot Pedal dialog. Lives on the GUI thread.
class PedalSupport : public QObject {
    Q_OBJECT

public:
    // actions must outlive this object. window parents the dialog, which is then the window's; it
    // is used from Start on and may go before this object.
    PedalSupport(ActionTable& actions, QWidget* window);
    ~PedalSupport() override;

    // Looks for pedals once the window has been shown and the event loop runs, so start-up never
    // waits for it.
    void Start();

    // Shows the Foot Pedal dialog over the window, not modal, or brings it forward when it is
    // already shown; returns at once.
    void ShowDialog();

Q_SIGNALS:
    // A pedal problem the typist should be told about, as FootPedalSource::Problem.
    void Problem(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartSoon();

    QWidget* window_;
    std::unique_ptr<FootPedal> pedal_;
    std::unique_ptr<PedalActions> actions_;
    QPointer<frmFootPedal> dialog_;
};
