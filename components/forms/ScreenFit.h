#pragma once

#include <QObject>

class QWidget;

// Keeps every window of the program inside its screen's available area (the screen less the
// desktop's panels) as it is shown: a window larger than the area (a size kept from a larger
// screen, a dialog's natural size at a large font or a scale of 2) is made as large as the area
// and its own minimum allow, and a window placed partly off the area is moved onto it. Menus,
// tooltips and other popups are left to Qt, which places them itself. Installed once on the
// application; GUI thread.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    explicit ScreenFit(QObject* parent = nullptr);

    // Fits one window now.
    static void Fit(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
