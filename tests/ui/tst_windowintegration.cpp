#include "DesktopIdentity.h"
#include "Form1.h"

#include <QGuiApplication>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// The window's ties to the desktop.
class tst_WindowIntegration : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void desktopIdentity();

private:
    std::unique_ptr<Form1> form;
};

void tst_WindowIntegration::init()
{
    form = std::make_unique<Form1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void tst_WindowIntegration::cleanup()
{
    form.reset();
}

void tst_WindowIntegration::desktopIdentity()
{
    SetUpDesktopIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), u"loggerview"_s);
    const QIcon icon = form->windowIcon();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        QCOMPARE(pixmap.size(), QSize(size, size));
        // Built in, not an empty stand-in: the corner is clear, the middle is not.
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
}

QTEST_MAIN(tst_WindowIntegration)
#include "tst_windowintegration.moc"
