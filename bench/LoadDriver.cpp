// The program's window through one real load, for measuring peak memory from
// outside: "loggerview_load --write FILE RECORDS" writes a generated
// recording, "loggerview_load FILE" starts the window, loads FILE through the
// load command, lets the window paint and ends.

#include "Fixtures.h"
#include "Windows.h"

#include "ErrorMessage.h"
#include "Form1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        bench::WriteRecording(argv[2], std::stoul(argv[3]));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --write FILE RECORDS\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // A failed load must end the run with a message, not wait in a modal box.
    QStringList failures;
    ErrorMessage::setCapture(&failures);
    Form1 window;
    window.show();
    // Load once the window is on screen, as a user would; end after it painted.
    bool loaded = false;
    QTimer::singleShot(0, &window, [&] {
        loaded = bench::LoadThroughDialog(window, file);
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    app.exec();
    if (!loaded) {
        std::fprintf(stderr, "loggerview_load: %s was not loaded: %s\n", file.c_str(),
                     qPrintable(failures.join(u' ')));
        return 1;
    }
    return 0;
}
