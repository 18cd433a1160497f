#include "OpenFileDialog.h"

#include "DescriptorReserve.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <new>
#include <numeric>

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

// The toolkit sizes the dialog, its side bar and its columns for short
// English texts; German ones ("Verzeichnis", "Computer", a date with its
// year) were cut. Widened to fit them, the dialog as a whole fits the screen.
void sizeForTexts(QFileDialog &dialog)
{
    auto *sidebar = dialog.findChild<QListView *>(u"sidebar"_s);
    auto *splitter = dialog.findChild<QSplitter *>(u"splitter"_s);
    auto *details = dialog.findChild<QTreeView *>(u"treeView"_s);
    if (!sidebar || !splitter || !details)
        return;
    const QFontMetrics metrics(details->font());
    const int padding = 2 * details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin)
                        + metrics.averageCharWidth();
    const auto fitting = [&](int column, const QStringList &samples) {
        const QString title = details->model()->headerData(column, Qt::Horizontal).toString();
        int width = metrics.horizontalAdvance(title)
                    + 2 * details->style()->pixelMetric(QStyle::PM_HeaderMargin) + padding;
        for (const QString &sample : samples)
            width = std::max(width, metrics.horizontalAdvance(sample) + padding);
        return width;
    };
    const QLocale locale = QLocale::system();
    const QAbstractFileIconProvider *icons = dialog.iconProvider();
    const QStringList types = icons ? QStringList{icons->type(QFileInfo(QDir::homePath())),
                                                  icons->type(QFileInfo(u"aufnahme.bin"_s))}
                                    : QStringList{};
    const std::array columns{
        fitting(1, {locale.formattedDataSize(1023 * 1024 + 1023),
                    locale.formattedDataSize(999 * 1024 * 1024)}),
        fitting(2, types),
        fitting(3, {locale.toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)),
                                    QLocale::ShortFormat)})};
    for (std::size_t i = 0; i < columns.size(); ++i)
        details->header()->resizeSection(static_cast<int>(i) + 1, columns[i]);
    const int nameWidth = details->header()->sectionSize(0);

    const int sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + padding;
    const int detailsWidth = nameWidth + std::accumulate(columns.begin(), columns.end(), 0)
                             + 2 * details->frameWidth()
                             + details->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    splitter->setSizes({sidebarWidth, detailsWidth});

    const QSize natural = dialog.sizeHint();
    const int chrome = natural.width() - splitter->sizeHint().width();
    QSize size(sidebarWidth + splitter->handleWidth() + detailsWidth + chrome, natural.height());
    if (const QScreen *screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

// The toolkit's dialog reads its history, last folder and column widths from
// the user's settings when it is made and writes them back when it closes,
// and nothing turns that off. The program keeps no state from one run to the
// next, so the dialog's settings go where no file can ever be made: a folder
// inside /dev/null. Reading finds nothing, writing fails without a word.
// Windows keeps native settings in the registry, which takes no path, so
// there the settings are INI files, in a folder inside the program's file.
void keepNoDialogSettings()
{
    static const bool kept = [] {
#ifdef Q_OS_WIN
        QSettings::setDefaultFormat(QSettings::IniFormat);
        const QString nowhere = QCoreApplication::applicationFilePath() + u"/settings"_s;
#else
        const QString nowhere = u"/dev/null"_s;
#endif
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)kept;
}

// Types and icons by name alone. The toolkit's own provider looks into a
// file whose name does not settle its type (and .bin does not): a file such
// as /proc/kmsg blocks that read for good, and the dialog with it.
class NameOnlyIcons final : public QFileIconProvider {
public:
    // Both run on the dialog's thread that gathers file information, where
    // an exception would end the program: short of memory, no icon, no type.
    QIcon icon(const QFileInfo &info) const override
    {
        try {
            return iconOf(info);
        } catch (const std::bad_alloc &) {
            return {};
        }
    }
    using QFileIconProvider::icon;

    QString type(const QFileInfo &info) const override
    {
        try {
            // Folders, devices and pipes are named without reading them.
            if (info.isRoot() || info.isDir() || (info.exists() && !info.isFile()))
                return QFileIconProvider::type(info);
            const QMimeType mime = byName(info);
            return mime.comment().isEmpty() ? mime.name() : mime.comment();
        } catch (const std::bad_alloc &) {
            return {};
        }
    }

private:
    QIcon iconOf(const QFileInfo &info) const
    {
        if (info.isRoot())
            return QFileIconProvider::icon(Drive);
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        const QMimeType mime = byName(info);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }

    static QMimeType byName(const QFileInfo &info)
    {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// The dialog's child, made after its file model: destroyed after it.
class IconsOfDialog final : public QObject {
public:
    using QObject::QObject;
    NameOnlyIcons icons;
};

} // namespace

void OpenFileDialog::setFilter(const QString &filter)
{
    m_settings.entries.clear();
    const QStringList parts = filter.split(u'|');
    // A trailing description without pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        m_settings.entries.append({parts[i], parts[i + 1]});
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
    m_chosen.clear();
    m_shortOfDescriptors = false;
    lastShown = m_settings;
    // The dialog starts a thread, watches its folder and lists it, each with
    // a descriptor of its own, from the reserve while it is shown.
    const DescriptorReserve::Lent room;
    if (!DescriptorReserve::hasRoom(DescriptorReserve::DialogNeeds)) {
        m_shortOfDescriptors = true;
        return false;
    }
    std::optional<QString> answer;
    if (nextAnswer) {
        answer = *nextAnswer;
        nextAnswer.reset();
    } else {
        keepNoDialogSettings();
        QFileDialog dialog(parent);
        setUpDialog(dialog);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().constFirst();
    }
    if (!answer)
        return !m_settings.cancelError;
    m_chosen = *answer;
    return true;
}

void OpenFileDialog::setUpDialog(QFileDialog &dialog) const
{
    dialog.setWindowTitle(m_settings.title);
    // The toolkit's own dialog, the same on every desktop.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails
                      | QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&(new IconsOfDialog(&dialog))->icons);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!m_settings.entries.isEmpty())
        dialog.setNameFilters(nameFilters(m_settings.entries));
    sizeForTexts(dialog);
}

void OpenFileDialog::setNextAnswer(std::optional<QString> fileName)
{
    nextAnswer = std::move(fileName);
}

std::optional<OpenFileDialog::Settings> OpenFileDialog::lastShownSettings()
{
    return lastShown;
}
