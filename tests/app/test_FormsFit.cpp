// Every text of the forms fits its place, at the logical DPI of the offscreen platform's screen.
// CTest runs this binary once for each of several values, each with a configuration file that
// sets it and named in AURALIS_FORMS_DPI, and with Qt's own scaling off: with it on, the program
// always sees 96 DPI and a device-pixel ratio; with it off, as some desktops set it, the forms
// see the screen's DPI, and their places must follow it as the fonts do.

#include "FakeMediaPlayer.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmOpenURL.h"
#include "frmProfile.h"
#include "open/OpeningRecorder.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Shown(QString text) {
    return text.remove(QLatin1Char('&'));
}

// What does not fit on the form, one line each.
QStringList Misfits(const QWidget& form) {
    QStringList misfits;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->window() != &form)
            continue;
        const QRect place = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const bool fits =
            label->wordWrap()
                ? label->heightForWidth(place.width()) <= label->height()
                : metrics.horizontalAdvance(Shown(label->text())) <= place.width() &&
                      metrics.height() <= place.height();
        if (!fits)
            misfits << label->objectName() + QStringLiteral(": text cut");
        // A label sized to its text must leave the controls beside it alone.
        for (const QObject* sibling : label->parentWidget()->children()) {
            const auto* widget = qobject_cast<const QWidget*>(sibling);
            if (widget != nullptr && widget != label && !widget->isWindow() &&
                widget->isVisibleTo(&form) && widget->geometry().intersects(label->geometry()))
                misfits << label->objectName() + QStringLiteral(" overlaps ") +
                               widget->objectName();
        }
    }
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->window() != &form)
            continue;
        // Room for the button's frame on either side.
        const QFontMetrics metrics = button->fontMetrics();
        const int frame = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) / 3;
        if (metrics.horizontalAdvance(Shown(button->text())) + 2 * frame > button->width() ||
            metrics.height() > button->height())
            misfits << button->objectName() + QStringLiteral(": text cut");
    }
    return misfits;
}

} // namespace

class TestFormsFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_STATE_HOME", config_.filePath("state").toUtf8());
        // The DPI really is the one the platform was set up with.
        const QByteArray asked = qgetenv("AURALIS_FORMS_DPI");
        if (!asked.isEmpty())
            QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), asked.toDouble());
    }

    void textsFitTheirPlaces() {
        frmMain main(new FakeMediaPlayer, QString());
        OpeningRecorder opening(&main);
        const QList<QWidget*> forms{&main, new frmProfile(&main), new frmAbout(&main),
                                    new frmOpenURL(opening.context)};
        QStringList misfits;
        for (QWidget* form : forms) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            for (const QString& misfit : Misfits(*form))
                misfits << form->objectName() + QStringLiteral(": ") + misfit;
        }
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
    }

private:
    QTemporaryDir config_;
};

QTEST_MAIN(TestFormsFit)
#include "test_FormsFit.moc"
