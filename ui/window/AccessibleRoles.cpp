#include "AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

QAccessibleInterface *windowPartInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == u"Form1"_s)
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == u"StatusPanelBar"_s)
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowPartInterface);
        return true;
    }();
    Q_UNUSED(installed)
}
