#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

#include "PreviewBitmap.h"

namespace glyphwell {

// The region capture overlay. (Skeleton: the capture work fills this in.)
class TfrmLayered : public QDialog {
public:
    explicit TfrmLayered(QWidget* parent = nullptr);

    // Receives the captured picture (the main window's preview).
    std::function<void(PreviewBitmap)> onCapture;
};

std::int32_t TotalMonitorWidth();
std::int32_t MaxMonitorHeight();

}  // namespace glyphwell
