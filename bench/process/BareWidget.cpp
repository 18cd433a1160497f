// The least a Qt Widgets program costs to start: one empty QWidget at the
// size of the program's window, nothing else. The whole-process benchmark
// starts it the same way as the program.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // The program's client area at 96 dpi: 17415 by 10695 twips.
    window.resize(1161, 713);
    window.show();
    return app.exec();
}
