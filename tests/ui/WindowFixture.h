#pragma once

#include "window/ErrorMessage.h"
#include "window/Form1.h"
#include "window/OpenFileDialog.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

// What the window tests share: a scratch folder and a shown window for each
// test, and the error messages the window would have shown.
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
        return std::exchange(messages, {});
    }
};
