// The least a Qt Widgets program with a chart costs to start: one empty
// QChartView at the size of the program's window, nothing else. The
// whole-process benchmark starts it the same way as the program.

#include <QApplication>
#include <QChartView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QChartView view;
    // The program's client area at 96 dpi: 17415 by 10695 twips.
    view.resize(1161, 713);
    view.show();
    return app.exec();
}
