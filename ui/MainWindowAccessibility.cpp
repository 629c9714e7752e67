#include "ui/MainWindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/Unit1.h"

namespace glyphwell {
namespace {

// Asked with the name of each class of the object, from the object's own class upwards.
QAccessibleInterface* MainWindowInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(TForm1::staticMetaObject.className()) ||
        !object->isWidgetType()) {
        return nullptr;
    }
    // The window's caption is the name: QAccessibleWidget names a top-level widget so.
    // Only Qt's accessibility cache may delete an interface (its destructor is protected),
    // and it takes this one over on return.
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void InstallMainWindowAccessibility() {
    QAccessible::installFactory(MainWindowInterface);  // a second install is ignored
}

}  // namespace glyphwell
