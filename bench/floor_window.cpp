// auralis-bench-floor-window: the least a Qt Widgets program does to show a window (a main window
// holding one label), built like the program, so that bench/startup can time the toolkit's own
// floor beside Auralis 2000 in the same run.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setCentralWidget(new QLabel(QStringLiteral("Auralis 2000"), &window));
    window.show();
    return QApplication::exec();
}
