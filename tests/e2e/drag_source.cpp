// A second program for the end-to-end test: a small window that, when
// pressed, drags the one URL given on its command line through the X server
// as a file manager or browser would, offering to copy, move or link it, and
// prints how the drop was taken ("copy", "move", "link") or that it was
// refused ("ignored"); it quits a little later.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <utility>

using namespace Qt::Literals::StringLiterals;

class DragSource : public QWidget {
public:
    explicit DragSource(QUrl url) : m_url(std::move(url))
    {
        setWindowTitle(u"drag source"_s);
        resize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *urls = new QMimeData;
        urls->setUrls({m_url});
        // Owned by the toolkit, which serves the data from it after the drop.
        auto *drag = new QDrag(this);
        drag->setMimeData(urls);
        // Without a default, QDrag proposes the move.
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        std::printf("%s\n", action == Qt::CopyAction   ? "copy"
                            : action == Qt::MoveAction ? "move"
                            : action == Qt::LinkAction ? "link"
                                                       : "ignored");
        std::fflush(stdout);
        // The target fetches the data after the drop: stay for it, as any
        // program the user drags from does.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QUrl m_url;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drag_source URL\n");
        return 2;
    }
    DragSource source(QUrl::fromEncoded(argv[1]));
    source.show();
    return app.exec();
}
