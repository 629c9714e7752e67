#include "capture/ScreenSource.h"

namespace glyphwell {

// Windows has one screen source: the screen's device context.
ScreenSource CurrentScreenSource() {
    return ScreenSource::Direct;
}

}  // namespace glyphwell
