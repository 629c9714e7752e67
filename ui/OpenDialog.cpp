/*
 * Runs a file dialog built afresh for each call and destroyed before the call returns, so only the
 * filter and the last folder carry over.
 */
#include "ui/OpenDialog.h"

namespace glyphwell {

void TOpenDialog::SetFilter(const QString& name, const QString& patterns) {
    // "Images" and "*.jpg *.png" become "Images (*.jpg *.png)"; Qt takes the patterns from the
    // parentheses.
    filter_ = name + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

std::optional<QString> TOpenDialog::Execute(QWidget* owner) {
    dialog_ = std::make_unique<QFileDialog>(owner);
    dialog_->setObjectName(QStringLiteral("OpenDialog1"));
    dialog_->setNameFilter(filter_);
    // A typed name need not exist: opening it then reports why it cannot be read.
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    if (!lastFolder_.isEmpty()) {
        dialog_->setDirectory(lastFolder_);
    }
    const bool accepted = dialog_->exec() == QDialog::Accepted;
    const QStringList chosen = dialog_->selectedFiles();
    // Read before the dialog is destroyed and before the result is checked, so a cancelled run
    // also updates the folder.
    lastFolder_ = dialog_->directory().absolutePath();
    dialog_.reset();
    if (!accepted || chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.constFirst();
}

}  // namespace glyphwell
