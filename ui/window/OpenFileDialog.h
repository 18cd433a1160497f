#pragma once

#include <QList>
#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// A file-open dialog set up by title, cancel behaviour and a filter of the
// form "description|pattern|description|pattern...". A value class: the
// toolkit dialog exists only while showOpen() runs.
class OpenFileDialog {
public:
    struct FilterEntry {
        QString description; // shown exactly as given
        QString pattern;     // as given, e.g. "*.bin" or "*.*"; ';' separates several
        friend bool operator==(const FilterEntry &, const FilterEntry &) = default;
    };

    // What showOpen() was set up with, for tests.
    struct Settings {
        QString title;
        bool cancelError = false;
        QList<FilterEntry> entries;
        friend bool operator==(const Settings &, const Settings &) = default;
    };

    void setDialogTitle(const QString &title) { m_settings.title = title; }
    void setCancelError(bool cancelError) { m_settings.cancelError = cancelError; }
    void setFilter(const QString &filter);

    QString dialogTitle() const { return m_settings.title; }
    bool cancelError() const { return m_settings.cancelError; }
    QList<FilterEntry> filterEntries() const { return m_settings.entries; }

    // Blocks until the user chooses a file or cancels. false is a failure: a
    // cancel counts as one when cancelError is set, and so does a dialog
    // refused for too few file descriptors (shortOfDescriptors()).
    bool showOpen(QWidget *parent = nullptr);
    bool shortOfDescriptors() const { return m_shortOfDescriptors; }
    // Full path of the chosen file; empty after a cancel.
    QString fileName() const { return m_chosen; }

    // Sets a toolkit dialog up as showOpen() shows it.
    void setUpDialog(QFileDialog &dialog) const;

    // The toolkit's name filters for the entries: the description stays
    // visible as it is; "*.*" becomes "*", which on Linux also matches names
    // without a dot.
    static QStringList nameFilters(const QList<FilterEntry> &entries);

    // Test seam: the next showOpen() takes this answer instead of showing the
    // dialog (nullopt: the user cancels) and records its settings.
    static void setNextAnswer(std::optional<QString> fileName);
    static std::optional<Settings> lastShownSettings();

private:
    Settings m_settings;
    QString m_chosen;
    bool m_shortOfDescriptors = false;
};
