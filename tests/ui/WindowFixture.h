#pragma once

#include "LoggerFixture.h"

#include "chart/DataChart.h"
#include "window/ErrorMessage.h"
#include "window/Form1.h"
#include "window/LocalPath.h"
#include "window/OpenFileDialog.h"
#include "window/StatusPanelBar.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <utility>

// What the window tests share: a scratch folder and a shown window for each
// test, the error messages the window would have shown, and the user's
// actions on the window.
struct WindowFixture {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Form1> form;
    QStringList messages;

    void captureMessages() { ErrorMessage::setCapture(&messages); }

    // For init(): false when the folder or the window could not be made.
    [[nodiscard]] bool openWindow()
    {
        dir = std::make_unique<QTemporaryDir>();
        form = std::make_unique<Form1>();
        form->show();
        return dir->isValid() && QTest::qWaitForWindowExposed(form.get());
    }

    // For cleanup(): the messages no test took, after closing the window.
    QStringList closeWindow()
    {
        form.reset();
        dir.reset();
        OpenFileDialog::setNextAnswer(std::nullopt);
        return takeMessages();
    }

    QStringList takeMessages() { return std::exchange(messages, {}); }

    template <typename T>
    T *control(const QString &name) const
    {
        return form->findChild<T *>(name);
    }
    DataChart *chart() const { return control<DataChart>(QStringLiteral("chart")); }
    StatusPanelBar *bar() const { return control<StatusPanelBar>(QStringLiteral("bar")); }
    QCheckBox *box(const QString &name) const { return control<QCheckBox>(name); }
    QString caption() const { return form->windowHandle()->title(); }
    QString loadedPathText() const { return LocalPathText(form->lastLoadedPath()); }

    // A name in the scratch folder as the window writes paths (with
    // backslashes on Windows).
    QString scratchPath(const QString &name) const
    {
        return QDir::toNativeSeparators(dir->filePath(name));
    }

    // A file of the scratch folder with these bytes; its path.
    QString fixture(const QString &name, const QByteArray &bytes) const
    {
        const QString path = scratchPath(name);
        if (!LoggerFixture::writeFile(path, bytes))
            qFatal("cannot write a fixture file");
        return path;
    }

    // A click on "Datei Laden" whose open dialog answers with the path, or
    // is cancelled (nullopt).
    void loadThroughDialog(std::optional<QString> answer)
    {
        OpenFileDialog::setNextAnswer(std::move(answer));
        QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    }

    void clickBox(const QString &name)
    {
        QCheckBox *checkBox = box(name);
        // On the indicator, which every style counts as part of the box.
        QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(4, checkBox->height() / 2));
    }
};
