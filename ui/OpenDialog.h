#pragma once

#include <QFileDialog>
#include <QString>
#include <memory>
#include <optional>

namespace glyphwell {

// The file-open dialog of the main window. The dialog itself is made each time it is
// shown, so start-up does not pay for building it (it is the costliest widget there is).
class TOpenDialog {
public:
    TOpenDialog() = default;

    // One filter entry: its name and its patterns, e.g. "图片文件" and "*.jpg *.png *.gif".
    void SetFilter(const QString& name, const QString& patterns);

    // Shows the dialog modally over `owner`. The chosen (or typed) file name, or nothing
    // when the user cancels.
    std::optional<QString> Execute(QWidget* owner);

    // The dialog while Execute() shows it, null otherwise.
    QFileDialog* Dialog() const { return dialog_.get(); }

private:
    QString filter_;
    QString lastFolder_;  // the next run opens where the last one ended
    std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace glyphwell
