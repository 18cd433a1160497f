#include "OpenFileDialog.h"

#include <QFileDialog>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Outer optional: is an answer queued; inner: the file name, or a cancel.
std::optional<std::optional<QString>> nextAnswer;
std::optional<OpenFileDialog::Settings> lastShown;

// "*.*" means every file; on Linux it would hide names without a dot. The
// dialog matches patterns regardless of case, so "*.bin" also finds "X.BIN".
QString widenPattern(const QString &pattern)
{
    return pattern == u"*.*" ? u"*"_s : pattern;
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
        QFileDialog dialog(parent);
        setUpDialog(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().constFirst();
    }
    if (!answer)
        return !settings.cancelError;
    chosen = *answer;
    return true;
}

void OpenFileDialog::setUpDialog(QFileDialog &dialog) const
{
    dialog.setWindowTitle(settings.title);
    // The toolkit's own dialog, the same on every desktop.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!settings.entries.isEmpty())
        dialog.setNameFilters(nameFilters(settings.entries));
}

void OpenFileDialog::setNextAnswer(std::optional<QString> fileName)
{
    nextAnswer = std::move(fileName);
}

std::optional<OpenFileDialog::Settings> OpenFileDialog::lastShownSettings()
{
    return lastShown;
}
