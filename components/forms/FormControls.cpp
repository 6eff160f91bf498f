/*
 * Creates labels, buttons and message boxes with a name, a font and a place, and makes a window
 * taller when its layout needs it. The widgets are owned by the parent they are given.
 */
#include "FormControls.h"

#include "Twips.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace FormControls {
namespace {

QLabel* NewLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(Twips::FormFont());
    return label;
}

} // namespace

QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text,
                 const QPoint& place) {
    // Given a point only, the label takes the size of its text. The overload with a rectangle
    // keeps that size and wraps the text inside it.
    QLabel* label = NewLabel(parent, objectName, text);
    label->move(place);
    label->adjustSize();
    return label;
}

QLabel* AddLabel(QWidget* parent, const char* objectName, const QString& text, const QRect& place) {
    QLabel* label = NewLabel(parent, objectName, text);
    label->setWordWrap(true);
    label->setGeometry(place);
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* objectName, const QString& caption,
                       const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFont(Twips::FormFont(QStringLiteral("MS Sans Serif")));
    // In a dialog, push buttons are auto-default by Qt's own choice, and Enter could then press
    // one that merely has the focus.
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

QMessageBox* ShowMessage(QWidget* parent, const char* objectName, QMessageBox::Icon icon,
                         const QString& title, const QString& text, Qt::WindowModality modality,
                         const QString& details) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QLatin1String(objectName));
    // Before it is shown, so that it is placed at its full size.
    box->setInformativeText(details);
    // The box deletes itself when closed, so the returned pointer is good only until then. show()
    // returns at once and does not wait for an answer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(modality);
    box->show();
    return box;
}

// Changes the height only, and never makes the window smaller; without a layout it does nothing.
void GrowToFit(QWidget& window) {
    QLayout* layout = window.layout();
    if (layout == nullptr)
        return;
    // Brings the layout up to date before it is measured. Where wrapped text makes the height
    // depend on the width, the height is asked for at the window's present width.
    layout->activate();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(window.width())
                                                   : layout->totalSizeHint().height();
    if (needed > window.height())
        window.resize(window.width(), needed);
}

} // namespace FormControls
