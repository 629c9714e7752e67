#include "LayeredWindow.h"

namespace glyphwell {

TfrmLayered::TfrmLayered(QWidget* parent) : QDialog(parent) {}

std::int32_t TotalMonitorWidth() { return 0; }
std::int32_t MaxMonitorHeight() { return 0; }

}  // namespace glyphwell
