#include "OpenFileDialog.h"

#include <QFileDialog>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Outer optional: is an answer queued; inner: the file name, or a cancel.
std::optional<std::optional<QString>> nextAnswer;
std::optional<OpenFileDialog::Settings> lastShown;

// One pattern as the toolkit must see it to match what the user expects.
QString widenPattern(const QString &pattern)
{
    // "*.*" means every file; on Linux it would hide names without a dot.
    if (pattern == u"*.*")
        return u"*"_s;
    // Extensions are matched regardless of case, so "*.bin" finds "X.BIN".
    QString widened;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            widened += u'[' + c.toLower() + c.toUpper() + u']';
        else
            widened += c;
    }
    return widened;
}

} // namespace

void OpenFileDialog::setFilter(const QString &filter)
{
    settings.entries.clear();
    const QStringList parts = filter.split(u'|');
    // A trailing description without pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        settings.entries.append({parts[i], parts[i + 1]});
}

QStringList OpenFileDialog::nameFilters(const QList<FilterEntry> &entries)
{
    QStringList filters;
    for (const FilterEntry &entry : entries) {
        QStringList patterns;
        for (const QString &pattern : entry.pattern.split(u';', Qt::SkipEmptyParts))
            patterns.append(widenPattern(pattern.trimmed()));
        // The dialog takes the last parenthesised group as the patterns and,
        // with HideNameFilterDetails, shows only what stands before it; so a
        // description that itself ends in parentheses stays whole.
        filters.append(entry.description + u" ("_s + patterns.join(u' ') + u')');
    }
    return filters;
}

bool OpenFileDialog::showOpen(QWidget *parent)
{
    chosen.clear();
    lastShown = settings;
    std::optional<QString> answer;
    if (nextAnswer) {
        answer = *nextAnswer;
        nextAnswer.reset();
    } else {
        // The toolkit's own dialog, the same on every desktop.
        QFileDialog dialog(parent, settings.title);
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!settings.entries.isEmpty())
            dialog.setNameFilters(nameFilters(settings.entries));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().constFirst();
    }
    if (!answer)
        return !settings.cancelError;
    chosen = *answer;
    return true;
}

void OpenFileDialog::setNextAnswer(std::optional<QString> fileName)
{
    nextAnswer = std::move(fileName);
}

std::optional<OpenFileDialog::Settings> OpenFileDialog::lastShownSettings()
{
    return lastShown;
}
